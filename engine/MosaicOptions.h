// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/// The main window's control values that the engine reads, named by meaning. Each
/// member names its control; the window fills the struct whenever the engine asks,
/// tests fill it by hand. Defaults are the controls' initial states.
struct MosaicOptions {
    // Creator tab: size
    int cellSizeIndex = 8;    ///< ComboBox3: cell size, index into the cell size table
    int printSizeIndex = 1;   ///< ComboBox4: print size ("A4 (210 x 297 mm)")
    int densityIndex = 10;    ///< ComboBox5: print density ("300 dpi")
    int quality = 50;         ///< GaugeBar5: "Quality", 0..100
    bool randomBuild = false; ///< CheckBox10: "Random build"

    // Source picture
    std::string sourceFile;          ///< ComboBox1: the current item, a full path
    std::string historyLimit = "10"; ///< Edit1: the source history limit, as typed
    bool addSourceToHistory = true; ///< CheckBox5: "Always add the source file to the history list"
    std::string sourceFolder;       ///< "Source Path" of the settings' "Directories"
    int sourceBoxWidth = 200;       ///< Image1: width of the source thumbnail box
    int sourceBoxHeight = 200;      ///< Image1: height of the source thumbnail box
    int gridBoxWidth = 200;         ///< Image2: width of the result thumbnail
    int gridBoxHeight = 200;        ///< Image2: height of the result thumbnail
    int zoomPreviewWidth = 150;     ///< Image22: width of the zoom preview
    int zoomPreviewHeight = 150;    ///< Image22: height of the zoom preview

    // Masks, overlays and effects
    int alphaMaskIndex = 0;               ///< ComboBox13: alpha mask list position
    std::string alphaMaskName = "m_None"; ///< ComboBox13: the current item's text
    int overlayIndex = 0;                 ///< ComboBox16: overlay list position
    int effectIndex = 0;                  ///< ComboBox15: 3D effect
    int sourceMaskIndex = 0;              ///< ComboBox20: source mask list position

    // Saving
    bool saveAsJpg = true; ///< RadioButton10: "Save as jpg      Quality:"
    int jpgQuality = 90;   ///< JPGQuality: the "Jpg quality" gauge, 1..100

    // Special tab: cell placement
    bool patternOn = false;           ///< CheckBox33: "Pattern"
    int patternGauge = 3;             ///< GaugeBar17: pattern cell scale, 0..11
    bool randomPattern = false;       ///< CheckBox12: "Random pattern"
    int randomPatternGauge = 0;       ///< GaugeBar3: random pattern amount
    bool autoRebuild = false;         ///< CheckBox11: "Auto rebuild"
    bool patternComboFocused = false; ///< ComboBox6 has the keyboard focus

    // Display
    bool showPreviewWindow = true; ///< CheckBox26: "Show the preview window   (color:"
    bool showGrid = false; ///< CheckBox13: "Show the grid when the photo mosaic size is chosen"
    bool autoCharacterize =
        false; ///< CheckBox3: "Automatically characterize the library and source picture"
};
