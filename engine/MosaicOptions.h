// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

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

    // Library and matching
    int libraryIndex = 0;         ///< ComboBox2: the chosen library
    bool pixelComparison = false; ///< RadioButton4: "Pixel comparison"
    bool colorImpression =
        false; ///< RadioButton6: "Color impression" (else RadioButton5 "Average colors")
    bool blurForAnalysis = false;         ///< CheckBox40: "Blur for color analysis"
    bool randomPixels = false;            ///< CheckBox24: "Use random pixels for bitmap analysis"
    std::string randomPixelCount = "100"; ///< Edit8: how many random pixels, as typed
    bool useEveryPicture = false;         ///< CheckBox19: "Use every picture"
    bool randomizeEvery = false;          ///< CheckBox29: "Randomize"
    bool minimumDistance = false; ///< CheckBox38: "Minimum distance between the same cells:"
    int distanceGauge = 6;        ///< GaugeBar19: that distance, 0..11
    bool colorize = false;        ///< RadioButton3: "Colorize" overlay type
    bool singleCell = false;      ///< CheckBox15: "Use a single cell"

    // "Quorvex " page: the sub-picture
    std::string subPictureFile;          ///< ComboBox7: the current item, a full path
    int subCellSizeIndex = 6;            ///< ComboBox14: piece side, index into the cell size table
    int divisionsGauge = 25;             ///< GaugeBar9: pieces across, 5..150
    int subPictureBoxWidth = 160;        ///< Image16: width of the sub-picture thumbnail box
    int subPictureBoxHeight = 120;       ///< Image16: height of the sub-picture thumbnail box
    bool subCellPrefixOn = false;        ///< CheckBox18: "Sub-cell file name prefix:"
    std::string subCellPrefix = "Temp_"; ///< Edit5: that prefix
    std::vector<std::string> libraryItems; ///< ComboBox2: every library item, in order

    // Library-building tab
    std::string newLibraryName;            ///< Edit17 of the library name dialog
    std::vector<std::string> libraryFiles; ///< ListBox2: the pictures of the library being built
    std::string scanFolder; ///< DirectoryListBox1: the folder chosen, without a trailing "/"
    bool includeSubfolders = false; ///< CheckBox31: "Include all sub-directories"
    bool resizeLibrary = false;     ///< CheckBox2: "Resize"
    int resizeIndex = 1;            ///< RadioGroup1 " Resize to: ": "48 x 48" .. "196 x 196"
    bool multiFile = false;         ///< CheckBox17: "Apply multi-file quorvexing"
    int cellsPerFileIndex = 2;      ///< ComboBox8: "minimum of 3 x 3 = 9" .. "... 10 x 10 = 100"
    int overviewWidth = 420;        ///< Image17: width of the overview on the "Quorvex " page
    int overviewHeight = 400;       ///< Image17: height of that overview

    // Masks, overlays and effects
    int alphaMaskIndex = 0;               ///< ComboBox13: alpha mask list position
    std::string alphaMaskName = "m_None"; ///< ComboBox13: the current item's text
    int overlayIndex = 0;                 ///< ComboBox16: overlay list position
    int effectIndex = 0;                  ///< ComboBox15: 3D effect
    int sourceMaskIndex = 0;              ///< ComboBox20: source mask list position
    std::string sourceMaskName;           ///< ComboBox20: the current item's text

    // Blending
    bool blend = false;      ///< CheckBox4: "Blend"
    int blendGauge = 50;     ///< GaugeBar6: 0..100; the source's share is (100 - it) / 2 %
    bool useAsAlpha = false; ///< CheckBox25: "Use as Alpha" (the source mask as blend share)
    bool alwaysBlur = false; ///< CheckBox39: "Always blur the blending picture. Default amount:"
    int blurAmount = 25;     ///< GaugeBar21: that amount, 0..100

    // Cell rendering
    std::string overlayName = "o_None"; ///< ComboBox16: the current item's text
    bool averageMix = true;             ///< RadioButton1: overlay type "Average mix"
    int effectGauge1 = 3;               ///< GaugeBar1: 3D parameter 1, 1..10
    int effectGauge2 = 4;               ///< GaugeBar2: 3D parameter 2, 1..10
    int effectStyleIndex = 0;           ///< ComboBox17: the effect's sub-type
    std::string effectStyle; ///< ComboBox17: the sub-type's text ("Rimmed", "Round", ...)
    bool colorizeCells =
        false; ///< CheckBox20: "Colorize each target cell with average color of a source cell (%):"
    std::string colorizeAmount = "25"; ///< Edit7: the colourize percentage, as typed
    bool mergeWhite = false;           ///< CheckBox37: "Merge white"
    bool coloredCanvas = false;        ///< CheckBox22: "Start with colored canvas"
    int backgroundIndex = 0;           ///< ComboBox21: 0 = "No background picture"
    std::string backgroundFile;        ///< ComboBox21: the current item's text, a path
    bool rotateMasks = false;          ///< CheckBox41: "Rotate each mask between:"
    std::string rotateFrom = "-30";    ///< Edit10: first angle, as typed
    std::string rotateTo = "30";       ///< Edit11: last angle, as typed
    std::string rotateMinScale = "50"; ///< Edit12: smallest mask size in percent, as typed
    bool saveVideo = false;            ///< CheckBox35: "Save every bitmap for video sequence"
    int videoSizeIndex = 1; ///< ComboBox23: video frame size ("240 x 160" .. "1024 x 768")

    // Texts of the current items, for the run log
    std::string libraryItem;                         ///< ComboBox2: the chosen library's name
    std::string cellSizeItem = "48 x 48";            ///< ComboBox3
    std::string printSizeItem = "A4 (210 x 297 mm)"; ///< ComboBox4
    std::string densityItem = "300 dpi";             ///< ComboBox5
    std::string patternItem = "Square";              ///< ComboBox6
    std::string effectItem = "None";                 ///< ComboBox15
    int overlay32Index = 0;                          ///< ComboBox18: 32-bit overlay, 0 = none
    std::string overlay32Name = "o32_none";          ///< ComboBox18: the current item's text
    bool randomMaskSize = false;                     ///< CheckBox42: random mask size

    // Text and logo under the result, and where results go
    bool printTextOn = false; ///< CheckBox8: "Print this text at the bottom of the result:"
    std::string printText;    ///< Edit3: that text
    bool printLogoOn = false; ///< CheckBox9: "Print this logo at the bottom of the result:"
    bool differentSaveLocation = false; ///< CheckBox7: "Use a different default save location:"
    std::string saveLocation;           ///< Edit2: that location

    // Saving
    bool saveAsJpg = true; ///< RadioButton10: "Save as jpg      Quality:"
    int jpgQuality = 90;   ///< JPGQuality: the "Jpg quality" gauge, 1..100
    bool autosave = false; ///< CheckBox27: "Autosave"

    // Pre-Processing tab and post stage: filter strengths, each 1..10
    int sharpenStrength = 3;        ///< GaugeBar10: post sharpen / un-sharpen
    int postContrastStrength = 2;   ///< GaugeBar11: post contrast
    int postLightenStrength = 2;    ///< GaugeBar12: post lighten / darken
    int postSaturationStrength = 3; ///< GaugeBar13: post saturation
    int preContrastStrength = 2;    ///< GaugeBar14: pre-filter contrast
    int preLightenStrength = 2;     ///< GaugeBar15: pre-filter lighten / darken
    int preSaturationStrength = 3;  ///< GaugeBar16: pre-filter saturation
    int editWindowSizeIndex = 3;    ///< ComboBox12: cell editor size ("320 x 240 pixels" ..
                                    ///< "Full screen")

    // Special tab: cell placement
    bool patternOn = false;           ///< CheckBox33: "Pattern"
    int patternGauge = 3;             ///< GaugeBar17: pattern cell scale, 0..11
    bool randomPattern = false;       ///< CheckBox12: "Random pattern"
    int randomPatternGauge = 0;       ///< GaugeBar3: random pattern amount
    bool autoRebuild = false;         ///< CheckBox11: "Auto rebuild"
    bool patternComboFocused = false; ///< ComboBox6 has the keyboard focus

    // Paintbrush page
    int activePage = 0;             ///< PageControl1: the page in front
    bool paintOnBackground = false; ///< RadioButton7: "Load background" (else "No background")
    bool paintOver = false;         ///< CheckBox36: "Over", paint over painted cells
    int boardZoom = 100;            ///< GaugeBar18: the board's scale in percent, 10..200
    int boardWidth = 560;           ///< DrawBoard: width of the board in pixels
    int boardHeight = 440;          ///< DrawBoard: height of the board in pixels

    // Mixer page
    std::string mixLeftFile;  ///< ComboBox9: the left picture, the selected item's text
    int mixLeftIndex = -1;    ///< ComboBox9: the selected item, -1 when none
    std::string mixRightFile; ///< ComboBox10: the right picture, the selected item's text
    int mixRightIndex = -1;   ///< ComboBox10: the selected item, -1 when none
    int mixDivisions = 7;     ///< GaugeBar7: "No. of divisions", 3..30
    int mixRatio = 0;         ///< GaugeBar8: portrait (< 0) or landscape (> 0) ratio, -3..3
    /// RadioGroup2 " Mix shape ": 0 "Vertical bars", 1 "Horizontal bars", 2 "Rectangles"
    int mixShape = 1;
    int mixType = 0;            ///< RadioGroup3 " Mix type ": 0 "Replace", 1 "Stretch"
    int mixPreviewWidth = 150;  ///< Image12: width of the mix preview
    int mixPreviewHeight = 150; ///< Image12: height of the mix preview
    int mixResultWidth = 220;   ///< Image14: width of the mix result view
    int mixResultHeight = 165;  ///< Image14: height of the mix result view

    // Display
    bool showPreviewWindow = true; ///< CheckBox26: "Show the preview window   (color:"
    bool showGrid = false; ///< CheckBox13: "Show the grid when the photo mosaic size is chosen"
    bool autoCharacterize =
        false; ///< CheckBox3: "Automatically characterize the library and source picture"
};
