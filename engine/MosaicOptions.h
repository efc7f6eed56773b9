// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

/// The main window's control values that the engine reads, named by meaning. Each
/// member names its control; the window fills the struct whenever the engine asks,
/// tests fill it by hand. Defaults are the controls' initial states.
struct MosaicOptions {
    // Creator tab: size
    int cellSizeIndex = 8;    ///< `CellSize`: cell size, index into the cell size table
    int printSizeIndex = 1;   ///< `PrintSize`: print size ("A4 (210 x 297 mm)")
    int densityIndex = 10;    ///< `Density`: print density ("300 dpi")
    int quality = 50;         ///< `Quality`: "Quality", 0..100
    bool randomBuild = false; ///< `RandomBuild`: "Random build"

    // Source picture
    std::string sourceFile;          ///< `SourceFile`: the current item, a full path
    int sourceFileIndex = -1;        ///< `SourceFile`: the current item's index, -1 for none
    std::string historyLimit = "10"; ///< `HistoryLimit`: the source history limit, as typed
    bool addSourceToHistory =
        true; ///< `AddSourceToHistory`: "Always add the source file to the history list"
    std::string sourceFolder;    ///< "Source Path" of the settings' "Directories"
    int sourceBoxWidth = 200;    ///< `SourceThumbnail`: width of the source thumbnail box
    int sourceBoxHeight = 200;   ///< `SourceThumbnail`: height of the source thumbnail box
    int gridBoxWidth = 200;      ///< `ResultThumbnail`: width of the result thumbnail
    int gridBoxHeight = 200;     ///< `ResultThumbnail`: height of the result thumbnail
    int zoomPreviewWidth = 150;  ///< `ZoomPreview`: width of the zoom preview
    int zoomPreviewHeight = 150; ///< `ZoomPreview`: height of the zoom preview

    // Library and matching
    int libraryIndex = 0;         ///< `Library`: the chosen library
    bool pixelComparison = false; ///< `PixelComparison`: "Pixel comparison"
    bool colorImpression =
        false; ///< `ColorImpression`: "Color impression" (else `AverageColors` "Average colors")
    bool blurForAnalysis = false; ///< `BlurForAnalysis`: "Blur for color analysis"
    bool randomPixels = false;    ///< `RandomPixels`: "Use random pixels for bitmap analysis"
    std::string randomPixelCount = "100"; ///< `RandomPixelCount`: how many random pixels, as typed
    bool useEveryPicture = false;         ///< `UseEveryPicture`: "Use every picture"
    bool randomizeEvery = false;          ///< `RandomizeEvery`: "Randomize"
    bool minimumDistance = false; ///< `MinimumDistance`: "Minimum distance between the same cells:"
    int distanceGauge = 6;        ///< `RepeatDistance`: that distance, 0..11
    bool colorize = false;        ///< `OverlayColorize`: "Colorize" overlay type
    bool singleCell = false;      ///< `SingleCell`: "Use a single cell"

    // "Quorvex " page: the sub-picture
    std::string subPictureFile;   ///< `SubPictureFile`: the current item, a full path
    int subCellSizeIndex = 6;     ///< `SubCellSize`: piece side, index into the cell size table
    int divisionsGauge = 25;      ///< `SubOverlap`: pieces across, 5..150
    int subPictureBoxWidth = 160; ///< `SubPictureThumbnail`: width of the sub-picture thumbnail box
    int subPictureBoxHeight =
        120; ///< `SubPictureThumbnail`: height of the sub-picture thumbnail box
    bool subCellPrefixOn = false;          ///< `SubCellPrefixOn`: "Sub-cell file name prefix:"
    std::string subCellPrefix = "Temp_";   ///< `SubCellPrefix`: that prefix
    std::vector<std::string> libraryItems; ///< `Library`: every library item, in order

    // Library-building tab
    std::string newLibraryName; ///< `LibraryName` of the library name dialog
    std::vector<std::string>
        libraryFiles;               ///< `LibraryFiles`: the pictures of the library being built
    std::string scanFolder;         ///< `FolderTree`: the folder chosen, without a trailing "/"
    bool includeSubfolders = false; ///< `IncludeSubfolders`: "Include all sub-directories"
    bool resizeLibrary = false;     ///< `ResizeLibrary`: "Resize"
    int resizeIndex = 1;            ///< `ResizeTo` " Resize to: ": "48 x 48" .. "196 x 196"
    bool multiFile = false;         ///< `MultiFile`: "Apply multi-file quorvexing"
    int cellsPerFileIndex = 2; ///< `CellsPerFile`: "minimum of 3 x 3 = 9" .. "... 10 x 10 = 100"
    int overviewWidth = 420;   ///< `SubCellMap`: width of the overview on the "Quorvex " page
    int overviewHeight = 400;  ///< `SubCellMap`: height of that overview

    // Masks, overlays and effects
    int alphaMaskIndex = 0;               ///< `AlphaMask`: alpha mask list position
    std::string alphaMaskName = "m_None"; ///< `AlphaMask`: the current item's text
    int overlayIndex = 0;                 ///< `Overlay`: overlay list position
    int effectIndex = 0;                  ///< `Effect`: 3D effect
    int sourceMaskIndex = 0;              ///< `SourceMask`: source mask list position
    std::string sourceMaskName;           ///< `SourceMask`: the current item's text

    // Blending
    bool blend = false;      ///< `Blend`: "Blend"
    int blendGauge = 50;     ///< `BlendAmount`: 0..100; the source's share is (100 - it) / 2 %
    bool useAsAlpha = false; ///< `UseAsAlpha`: "Use as Alpha" (the source mask as blend share)
    bool alwaysBlur = false; ///< `AlwaysBlur`: "Always blur the blending picture. Default amount:"
    int blurAmount = 25;     ///< `BlurAmount`: that amount, 0..100

    // Cell rendering
    std::string overlayName = "o_None"; ///< `Overlay`: the current item's text
    bool averageMix = true;             ///< `OverlayAverageMix`: overlay type "Average mix"
    int effectGauge1 = 3;               ///< `EffectDepth`: 3D parameter 1, 1..10
    int effectGauge2 = 4;               ///< `EffectAmount`: 3D parameter 2, 1..10
    int effectStyleIndex = 0;           ///< `EffectStyle`: the effect's sub-type
    std::string effectStyle;    ///< `EffectStyle`: the sub-type's text ("Rimmed", "Round", ...)
    bool colorizeCells = false; ///< `ColorizeCells`: "Colorize each target cell with average color
                                ///< of a source cell (%):"
    std::string colorizeAmount = "25"; ///< `ColorizeAmount`: the colourize percentage, as typed
    bool mergeWhite = false;           ///< `MergeWhite`: "Merge white"
    bool coloredCanvas = false;        ///< `StartColoredCanvas`: "Start with colored canvas"
    int backgroundIndex = 0;           ///< `Background`: 0 = "No background picture"
    std::string backgroundFile;        ///< `Background`: the current item's text, a path
    bool rotateMasks = false;          ///< `RotateMasks`: "Rotate each mask between:"
    std::string rotateFrom = "-30";    ///< `RotateFrom`: first angle, as typed
    std::string rotateTo = "30";       ///< `RotateTo`: last angle, as typed
    std::string rotateMinScale =
        "50";               ///< `MaskMinimumSize`: smallest mask size in percent, as typed
    bool saveVideo = false; ///< `SaveVideo`: "Save every bitmap for video sequence"
    int videoSizeIndex = 1; ///< `VideoSize`: video frame size ("240 x 160" .. "1024 x 768")

    // Texts of the current items, for the run log
    std::string libraryItem;                         ///< `Library`: the chosen library's name
    std::string cellSizeItem = "48 x 48";            ///< `CellSize`
    std::string printSizeItem = "A4 (210 x 297 mm)"; ///< `PrintSize`
    std::string densityItem = "300 dpi";             ///< `Density`
    std::string patternItem = "Square";              ///< `Pattern`
    std::string effectItem = "None";                 ///< `Effect`
    int overlay32Index = 0;                          ///< `Overlay32`: 32-bit overlay, 0 = none
    std::string overlay32Name = "o32_none";          ///< `Overlay32`: the current item's text
    bool randomMaskSize = false;                     ///< `RandomMaskSize`: random mask size

    // Text and logo under the result, and where results go
    bool printTextOn = false; ///< `PrintTextOn`: "Print this text at the bottom of the result:"
    std::string printText;    ///< `PrintText`: that text
    bool printLogoOn = false; ///< `PrintLogoOn`: "Print this logo at the bottom of the result:"
    bool differentSaveLocation =
        false;                ///< `DifferentSaveLocation`: "Use a different default save location:"
    std::string saveLocation; ///< `SaveLocation`: that location

    // Saving
    bool saveAsJpg = true; ///< `SaveAsJpg`: "Save as jpg      Quality:"
    int jpgQuality = 90;   ///< `JpgQuality`: the "Jpg quality" gauge, 1..100
    bool autosave = false; ///< `Autosave`: "Autosave"

    // Pre-Processing tab and post stage: filter strengths, each 1..10
    int sharpenStrength = 3;        ///< `PostSharpen`: post sharpen / un-sharpen
    int postContrastStrength = 2;   ///< `PostContrast`: post contrast
    int postLightenStrength = 2;    ///< `PostLighten`: post lighten / darken
    int postSaturationStrength = 3; ///< `PostSaturation`: post saturation
    int preContrastStrength = 2;    ///< `PreContrast`: pre-filter contrast
    int preLightenStrength = 2;     ///< `PreLighten`: pre-filter lighten / darken
    int preSaturationStrength = 3;  ///< `PreSaturation`: pre-filter saturation
    int editWindowSizeIndex = 3;    ///< `EditWindowSize`: cell editor size ("320 x 240 pixels" ..
                                    ///< "Full screen")

    // Special tab: cell placement
    bool patternOn = false;           ///< `SpecialPattern`: "Pattern"
    int patternGauge = 3;             ///< `SpecialPatternAmount`: pattern cell scale, 0..11
    bool randomPattern = false;       ///< `RandomPattern`: "Random pattern"
    int randomPatternGauge = 0;       ///< `RandomPatternAmount`: random pattern amount
    bool autoRebuild = false;         ///< `AutoRebuild`: "Auto rebuild"
    bool patternComboFocused = false; ///< `Pattern` has the keyboard focus

    // Paintbrush page
    int activePage = 0; ///< `Pages`: the page in front
    bool paintOnBackground =
        false;              ///< `PaintLoadBackground`: "Load background" (else "No background")
    bool paintOver = false; ///< `PaintOver`: "Over", paint over painted cells
    int boardZoom = 100;    ///< `PaintScale`: the board's scale in percent, 10..200
    int boardWidth = 560;   ///< DrawBoard: width of the board in pixels
    int boardHeight = 440;  ///< DrawBoard: height of the board in pixels

    // Mixer page
    std::string mixLeftFile;  ///< `MixLeftFile`: the left picture, the selected item's text
    int mixLeftIndex = -1;    ///< `MixLeftFile`: the selected item, -1 when none
    std::string mixRightFile; ///< `MixRightFile`: the right picture, the selected item's text
    int mixRightIndex = -1;   ///< `MixRightFile`: the selected item, -1 when none
    int mixDivisions = 7;     ///< `MixDivisions`: "No. of divisions", 3..30
    int mixRatio = 0;         ///< `MixRatio`: portrait (< 0) or landscape (> 0) ratio, -3..3
    /// `MixShape` " Mix shape ": 0 "Vertical bars", 1 "Horizontal bars", 2 "Rectangles"
    int mixShape = 1;
    int mixType = 0;            ///< `MixType` " Mix type ": 0 "Replace", 1 "Stretch"
    int mixPreviewWidth = 150;  ///< `MixPreview`: width of the mix preview
    int mixPreviewHeight = 150; ///< `MixPreview`: height of the mix preview
    int mixResultWidth = 220;   ///< `MixResult`: width of the mix result view
    int mixResultHeight = 165;  ///< `MixResult`: height of the mix result view

    // Display
    bool showPreviewWindow = true; ///< `ShowPreviewWindow`: "Show the preview window   (color:"
    bool showGrid = false; ///< `ShowGrid`: "Show the grid when the photo mosaic size is chosen"
    bool autoCharacterize =
        false; ///< `AutoCharacterize`: "Automatically characterize the library and source picture"
};
