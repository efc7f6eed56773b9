// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

/// The controls the engine and the windows' handlers address, written once: each
/// row gives the control's name (the `Control` value and the widget's objectName,
/// identical), its documented name (the numbered name the program's documentation
/// uses, see docs/MainWindowControls.md), its kind and the window that holds it.
/// Radio groups' buttons are "<group>_<index>" and not listed.
#define QUORVEX_CONTROLS(X)                                                                        \
    X(SourceOpen, "SpeedButton4", Button, MainWindow)                                              \
    X(SourceFile, "ComboBox1", ComboBox, MainWindow)                                               \
    X(SourceThumbnail, "Image1", Picture, MainWindow)                                              \
    X(SourceSize, "Label18", Label, MainWindow)                                                    \
    X(Library, "ComboBox2", ComboBox, MainWindow)                                                  \
    X(LibraryNew, "SpeedButton7", Button, MainWindow)                                              \
    X(LibraryEntries, "Label17", Label, MainWindow)                                                \
    X(CellSize, "ComboBox3", ComboBox, MainWindow)                                                 \
    X(PrintSize, "ComboBox4", ComboBox, MainWindow)                                                \
    X(Density, "ComboBox5", ComboBox, MainWindow)                                                  \
    X(Pattern, "ComboBox6", ComboBox, MainWindow)                                                  \
    X(PatternPicture, "Image8", Picture, MainWindow)                                               \
    X(Split, "CheckBox1", CheckBox, MainWindow)                                                    \
    X(ResultThumbnail, "Image2", Picture, MainWindow)                                              \
    X(ZoomPreview, "Image22", Picture, MainWindow)                                                 \
    X(CreatorAlphaMask, "Image6", Picture, MainWindow)                                             \
    X(ResultCells, "Label8", Label, MainWindow)                                                    \
    X(ResultGrid, "Label9", Label, MainWindow)                                                     \
    X(ResultPixels, "Label10", Label, MainWindow)                                                  \
    X(ResultMegabytes, "Label11", Label, MainWindow)                                               \
    X(RenderTime, "Label32", Label, MainWindow)                                                    \
    X(JpegTimeEstimate, "Label135", Label, MainWindow)                                             \
    X(Create, "BitBtn3", Button, MainWindow)                                                       \
    X(CreateCaption, "Label19", Label, MainWindow)                                                 \
    X(Preview, "BitBtn6", Button, MainWindow)                                                      \
    X(PreviewCaption, "Label64", Label, MainWindow)                                                \
    X(MatchProbe, "BitBtn5", Button, MainWindow)                                                   \
    X(AverageColors, "RadioButton5", RadioButton, MainWindow)                                      \
    X(ColorImpression, "RadioButton6", RadioButton, MainWindow)                                    \
    X(PixelComparison, "RadioButton4", RadioButton, MainWindow)                                    \
    X(UseEveryPicture, "CheckBox19", CheckBox, MainWindow)                                         \
    X(RandomizeEvery, "CheckBox29", CheckBox, MainWindow)                                          \
    X(NoColorMatchWarning, "Label61", Label, MainWindow)                                           \
    X(QualityCaption, "Label13", Label, MainWindow)                                                \
    X(Quality, "GaugeBar5", Gauge, MainWindow)                                                     \
    X(QualityValue, "Label16", Label, MainWindow)                                                  \
    X(QualityDemo, "Image5", Picture, MainWindow)                                                  \
    X(Variation, "GaugeBar4", Gauge, MainWindow)                                                   \
    X(VariationValue, "Label22", Label, MainWindow)                                                \
    X(RepeatDistance, "GaugeBar19", Gauge, MainWindow)                                             \
    X(RepeatDistanceValue, "Label136", Label, MainWindow)                                          \
    X(Blend, "CheckBox4", CheckBox, MainWindow)                                                    \
    X(BlendAmount, "GaugeBar6", Gauge, MainWindow)                                                 \
    X(BlendAmountValue, "Label15", Label, MainWindow)                                              \
    X(BlendDemo, "Image4", Picture, MainWindow)                                                    \
    X(PrefilterOriginal, "Image30", Picture, MainWindow)                                           \
    X(PrefilterPreview, "Image32", Picture, MainWindow)                                            \
    X(PreContrastStep, "UpDown9", StepControl, MainWindow)                                         \
    X(PreContrast, "GaugeBar14", Gauge, MainWindow)                                                \
    X(PreContrastValue, "Label102", Label, MainWindow)                                             \
    X(PreLightenStep, "UpDown7", StepControl, MainWindow)                                          \
    X(PreLighten, "GaugeBar15", Gauge, MainWindow)                                                 \
    X(PreLightenValue, "Label103", Label, MainWindow)                                              \
    X(PreSaturationStep, "UpDown8", StepControl, MainWindow)                                       \
    X(PreSaturation, "GaugeBar16", Gauge, MainWindow)                                              \
    X(PreSaturationValue, "Label104", Label, MainWindow)                                           \
    X(PrefilterReset, "SpeedButton17", Button, MainWindow)                                         \
    X(ProfileSource, "Image38", Picture, MainWindow)                                               \
    X(ProfileLibrary, "Image34", Picture, MainWindow)                                              \
    X(GetProfiles, "SpeedButton16", Button, MainWindow)                                            \
    X(ProfileCoverage, "Label107", Label, MainWindow)                                              \
    X(PostFilters, "GroupBox15", GroupBox, MainWindow)                                             \
    X(PostSharpenStep, "UpDown4", StepControl, MainWindow)                                         \
    X(PostSharpenPreview, "Image31", Picture, MainWindow)                                          \
    X(PostSharpen, "GaugeBar10", Gauge, MainWindow)                                                \
    X(PostSharpenValue, "Label89", Label, MainWindow)                                              \
    X(PostContrastStep, "UpDown3", StepControl, MainWindow)                                        \
    X(PostContrastPreview, "Image33", Picture, MainWindow)                                         \
    X(PostContrast, "GaugeBar11", Gauge, MainWindow)                                               \
    X(PostContrastValue, "Label90", Label, MainWindow)                                             \
    X(PostLightenStep, "UpDown1", StepControl, MainWindow)                                         \
    X(PostLightenPreview, "Image35", Picture, MainWindow)                                          \
    X(PostLighten, "GaugeBar12", Gauge, MainWindow)                                                \
    X(PostLightenValue, "Label91", Label, MainWindow)                                              \
    X(PostSaturationStep, "UpDown2", StepControl, MainWindow)                                      \
    X(PostSaturationPreview, "Image37", Picture, MainWindow)                                       \
    X(PostSaturation, "GaugeBar13", Gauge, MainWindow)                                             \
    X(PostSaturationValue, "Label92", Label, MainWindow)                                           \
    X(PostActions, "GroupBox24", GroupBox, MainWindow)                                             \
    X(PostAntiAlias, "SpeedButton1", Button, MainWindow)                                           \
    X(PostReblend, "SpeedButton3", Button, MainWindow)                                             \
    X(PostRecolorize, "SpeedButton23", Button, MainWindow)                                         \
    X(EditMosaic, "SpeedButton2", Button, MainWindow)                                              \
    X(PostReset, "SpeedButton14", Button, MainWindow)                                              \
    X(ColoredCanvas, "CheckBox30", CheckBox, MainWindow)                                           \
    X(CanvasColour, "Shape1", Swatch, MainWindow)                                                  \
    X(CanvasColourChoose, "SpeedButton18", Button, MainWindow)                                     \
    X(SpecialRandomBuild, "CheckBox34", CheckBox, MainWindow)                                      \
    X(SpecialPattern, "CheckBox33", CheckBox, MainWindow)                                          \
    X(SpecialPatternAmount, "GaugeBar17", Gauge, MainWindow)                                       \
    X(BackgroundOpen, "SpeedButton19", Button, MainWindow)                                         \
    X(Background, "ComboBox21", ComboBox, MainWindow)                                              \
    X(AlphaMask, "ComboBox13", ComboBox, MainWindow)                                               \
    X(AlphaMaskPicture, "Image19", Picture, MainWindow)                                            \
    X(MaskerPattern, "ComboBox19", ComboBox, MainWindow)                                           \
    X(MaskerPatternPicture, "Image20", Picture, MainWindow)                                        \
    X(RotateMasks, "CheckBox41", CheckBox, MainWindow)                                             \
    X(RotateFrom, "Edit10", Edit, MainWindow)                                                      \
    X(RotateTo, "Edit11", Edit, MainWindow)                                                        \
    X(RandomMaskSize, "CheckBox42", CheckBox, MainWindow)                                          \
    X(MaskMinimumSize, "Edit12", Edit, MainWindow)                                                 \
    X(Overlay, "ComboBox16", ComboBox, MainWindow)                                                 \
    X(OverlayPicture, "Image21", Picture, MainWindow)                                              \
    X(OverlayAverageMix, "RadioButton1", RadioButton, MainWindow)                                  \
    X(OverlayTransparent, "RadioButton2", RadioButton, MainWindow)                                 \
    X(OverlayColorize, "RadioButton3", RadioButton, MainWindow)                                    \
    X(Overlay32, "ComboBox18", ComboBox, MainWindow)                                               \
    X(Overlay32Picture, "Image23", Picture, MainWindow)                                            \
    X(Overlay32Colours, "Image26", Picture, MainWindow)                                            \
    X(Effect, "ComboBox15", ComboBox, MainWindow)                                                  \
    X(EffectPicture, "Image15", Picture, MainWindow)                                               \
    X(EffectDepthCaption, "Label72", Label, MainWindow)                                            \
    X(EffectDepth, "GaugeBar1", Gauge, MainWindow)                                                 \
    X(EffectDepthValue, "Label74", Label, MainWindow)                                              \
    X(EffectAmountCaption, "Label71", Label, MainWindow)                                           \
    X(EffectAmount, "GaugeBar2", Gauge, MainWindow)                                                \
    X(EffectAmountValue, "Label75", Label, MainWindow)                                             \
    X(EffectStyleCaption, "Label73", Label, MainWindow)                                            \
    X(EffectStyle, "ComboBox17", ComboBox, MainWindow)                                             \
    X(ShadowXStep, "UpDown5", StepControl, MainWindow)                                             \
    X(ShadowX, "Label76", Label, MainWindow)                                                       \
    X(ShadowYStep, "UpDown6", StepControl, MainWindow)                                             \
    X(ShadowY, "Label77", Label, MainWindow)                                                       \
    X(SourceMask, "ComboBox20", ComboBox, MainWindow)                                              \
    X(SourceMaskPicture, "Image24", Picture, MainWindow)                                           \
    X(SourceMaskFull, "Image27", Picture, MainWindow)                                              \
    X(UseAsAlpha, "CheckBox25", CheckBox, MainWindow)                                              \
    X(RandomBuild, "CheckBox10", CheckBox, MainWindow)                                             \
    X(RandomPattern, "CheckBox12", CheckBox, MainWindow)                                           \
    X(RandomPatternAmount, "GaugeBar3", Gauge, MainWindow)                                         \
    X(StartColoredCanvas, "CheckBox22", CheckBox, MainWindow)                                      \
    X(MaskerCanvasColour, "Shape2", Swatch, MainWindow)                                            \
    X(MergeWhite, "CheckBox37", CheckBox, MainWindow)                                              \
    X(AutoRebuild, "CheckBox11", CheckBox, MainWindow)                                             \
    X(MaskerPreview, "BitBtn7", Button, MainWindow)                                                \
    X(MaskerReset, "BitBtn8", Button, MainWindow)                                                  \
    X(MaskSettings, "BitBtn13", Button, MainWindow)                                                \
    X(SubPictureOpen, "SpeedButton8", Button, MainWindow)                                          \
    X(SubPictureFile, "ComboBox7", ComboBox, MainWindow)                                           \
    X(SubPictureThumbnail, "Image16", Picture, MainWindow)                                         \
    X(SubPictureSize, "Label34", Label, MainWindow)                                                \
    X(SubCellSize, "ComboBox14", ComboBox, MainWindow)                                             \
    X(SubOverlap, "GaugeBar9", Gauge, MainWindow)                                                  \
    X(SubCells, "Label49", Label, MainWindow)                                                      \
    X(SubOverlapText, "Label50", Label, MainWindow)                                                \
    X(SingleCell, "CheckBox15", CheckBox, MainWindow)                                              \
    X(SubCanvasColourChoose, "SpeedButton13", Button, MainWindow)                                  \
    X(SubCanvasColour, "Shape3", Swatch, MainWindow)                                               \
    X(Quorvexize, "BitBtn1", Button, MainWindow)                                                   \
    X(SubCellMap, "Image17", Picture, MainWindow)                                                  \
    X(DrawBoard, "DrawBoard", ImageView, MainWindow)                                               \
    X(PaintStart, "SpeedButton24", Button, MainWindow)                                             \
    X(PaintColourMap, "BitBtn11", Button, MainWindow)                                              \
    X(PaintRemapNeeded, "Label129", Label, MainWindow)                                             \
    X(PaintSize, "Label119", Label, MainWindow)                                                    \
    X(PenThickness, "PenThickness", StepControl, MainWindow)                                       \
    X(PenThicknessValue, "Label121", Label, MainWindow)                                            \
    X(PaintPosition, "Label122", Label, MainWindow)                                                \
    X(PaintScale, "GaugeBar18", Gauge, MainWindow)                                                 \
    X(PaintScaleValue, "Label125", Label, MainWindow)                                              \
    X(PaintLoadBackground, "RadioButton7", RadioButton, MainWindow)                                \
    X(PaintNoBackground, "RadioButton8", RadioButton, MainWindow)                                  \
    X(Pencil, "ToolButton1", Button, MainWindow)                                                   \
    X(Eraser, "ToolButton2", Button, MainWindow)                                                   \
    X(PaintOver, "CheckBox36", CheckBox, MainWindow)                                               \
    X(PaintCanvasColour, "SpeedButton22", Button, MainWindow)                                      \
    X(PaintSave, "BitBtn12", Button, MainWindow)                                                   \
    X(MixLeftOpen, "SpeedButton9", Button, MainWindow)                                             \
    X(MixLeftFile, "ComboBox9", ComboBox, MainWindow)                                              \
    X(MixLeftThumbnail, "Image10", Picture, MainWindow)                                            \
    X(MixLeftSize, "Label40", Label, MainWindow)                                                   \
    X(MixRightOpen, "SpeedButton10", Button, MainWindow)                                           \
    X(MixRightFile, "ComboBox10", ComboBox, MainWindow)                                            \
    X(MixRightThumbnail, "Image11", Picture, MainWindow)                                           \
    X(MixRightSize, "Label41", Label, MainWindow)                                                  \
    X(MixPattern, "Image13", Picture, MainWindow)                                                  \
    X(SaveVideo, "CheckBox35", CheckBox, MainWindow)                                               \
    X(VideoSize, "ComboBox23", ComboBox, MainWindow)                                               \
    X(MixDivisions, "GaugeBar7", Gauge, MainWindow)                                                \
    X(MixRatio, "GaugeBar8", Gauge, MainWindow)                                                    \
    X(MixShape, "RadioGroup2", RadioGroup, MainWindow)                                             \
    X(MixType, "RadioGroup3", RadioGroup, MainWindow)                                              \
    X(Mix, "BitBtn2", Button, MainWindow)                                                          \
    X(MixSizeWarning, "Label94", Label, MainWindow)                                                \
    X(MixPreview, "Image12", Picture, MainWindow)                                                  \
    X(MixResult, "Image14", Picture, MainWindow)                                                   \
    X(Drive, "DriveComboBox1", ComboBox, MainWindow)                                               \
    X(FolderTree, "DirectoryListBox1", FolderTree, MainWindow)                                     \
    X(IncludeSubfolders, "CheckBox31", CheckBox, MainWindow)                                       \
    X(LibraryFiles, "ListBox2", ListBox, MainWindow)                                               \
    X(FolderFiles, "FileListBox1", ListBox, MainWindow)                                            \
    X(FilePreview, "Image28", Picture, MainWindow)                                                 \
    X(BitmapCount, "Label30", Label, MainWindow)                                                   \
    X(SmallestSize, "Label28", Label, MainWindow)                                                  \
    X(LargestSize, "Label85", Label, MainWindow)                                                   \
    X(AnalyzeDir, "BitBtn10", Button, MainWindow)                                                  \
    X(AddLibrary, "BitBtn4", Button, MainWindow)                                                   \
    X(ResizeLibrary, "CheckBox2", CheckBox, MainWindow)                                            \
    X(ResizeTo, "RadioGroup1", RadioGroup, MainWindow)                                             \
    X(MultiFile, "CheckBox17", CheckBox, MainWindow)                                               \
    X(CellsPerFileCaption, "Label36", Label, MainWindow)                                           \
    X(CellsPerFile, "ComboBox8", ComboBox, MainWindow)                                             \
    X(CellEstimate, "Label38", Label, MainWindow)                                                  \
    X(FirstUseHint, "Label27", Label, MainWindow)                                                  \
    X(Preset, "ComboBox22", ComboBox, MainWindow)                                                  \
    X(PresetSave, "SpeedButton20", Button, MainWindow)                                             \
    X(PresetLoad, "SpeedButton21", Button, MainWindow)                                             \
    X(OpenHelp, "SpeedButton12", Button, MainWindow)                                               \
    X(OpenIniManager, "SpeedButton15", Button, MainWindow)                                         \
    X(OpenAbout, "SpeedButton11", Button, MainWindow)                                              \
    X(RunLog, "ListBox1", ListBox, MainWindow)                                                     \
    X(SaveAsJpg, "RadioButton10", RadioButton, MainWindow)                                         \
    X(JpgQuality, "JPGQuality", Gauge, MainWindow)                                                 \
    X(JpgQualityValue, "Label131", Label, MainWindow)                                              \
    X(SaveAsBitmap, "RadioButton9", RadioButton, MainWindow)                                       \
    X(Autosave, "CheckBox27", CheckBox, MainWindow)                                                \
    X(AlwaysBlend, "CheckBox14", CheckBox, MainWindow)                                             \
    X(DefaultBlend, "Edit6", Edit, MainWindow)                                                     \
    X(ColorizeCells, "CheckBox20", CheckBox, MainWindow)                                           \
    X(ColorizeAmount, "Edit7", Edit, MainWindow)                                                   \
    X(RandomPixels, "CheckBox24", CheckBox, MainWindow)                                            \
    X(RandomPixelCount, "Edit8", Edit, MainWindow)                                                 \
    X(MinimumDistance, "CheckBox38", CheckBox, MainWindow)                                         \
    X(MinimumDistanceNear, "Label137", Label, MainWindow)                                          \
    X(MinimumDistanceAmount, "GaugeBar20", Gauge, MainWindow)                                      \
    X(MinimumDistanceFar, "Label138", Label, MainWindow)                                           \
    X(AlwaysBlur, "CheckBox39", CheckBox, MainWindow)                                              \
    X(BlurAmount, "GaugeBar21", Gauge, MainWindow)                                                 \
    X(BlurAmountValue, "Label139", Label, MainWindow)                                              \
    X(BlurForAnalysis, "CheckBox40", CheckBox, MainWindow)                                         \
    X(EmptyCanvas, "CheckBox23", CheckBox, MainWindow)                                             \
    X(AutoCharacterize, "CheckBox3", CheckBox, MainWindow)                                         \
    X(ShowGrid, "CheckBox13", CheckBox, MainWindow)                                                \
    X(DeleteTemporaryCells, "CheckBox16", CheckBox, MainWindow)                                    \
    X(LoadDefaultPreset, "CheckBox32", CheckBox, MainWindow)                                       \
    X(SplitSizeLimit, "CheckBox28", CheckBox, MainWindow)                                          \
    X(SplitSizeMegabytes, "Edit9", Edit, MainWindow)                                               \
    X(ResizeEditWindow, "CheckBox21", CheckBox, MainWindow)                                        \
    X(EditWindowSize, "ComboBox12", ComboBox, MainWindow)                                          \
    X(ShowPreviewWindow, "CheckBox26", CheckBox, MainWindow)                                       \
    X(PreviewColourName, "Label86", Label, MainWindow)                                             \
    X(PreviewColourSwatches, "Image29", Picture, MainWindow)                                       \
    X(ProgressColourName, "Label83", Label, MainWindow)                                            \
    X(ProgressColourSwatches, "Image25", Picture, MainWindow)                                      \
    X(AddSourceToHistory, "CheckBox5", CheckBox, MainWindow)                                       \
    X(LimitHistory, "CheckBox6", CheckBox, MainWindow)                                             \
    X(HistoryLimit, "Edit1", Edit, MainWindow)                                                     \
    X(SubCellPrefixOn, "CheckBox18", CheckBox, MainWindow)                                         \
    X(SubCellPrefix, "Edit5", Edit, MainWindow)                                                    \
    X(DifferentSaveLocation, "CheckBox7", CheckBox, MainWindow)                                    \
    X(SaveLocation, "Edit2", Edit, MainWindow)                                                     \
    X(PrintTextOn, "CheckBox8", CheckBox, MainWindow)                                              \
    X(PrintText, "Edit3", Edit, MainWindow)                                                        \
    X(PrintTextFont, "SpeedButton6", Button, MainWindow)                                           \
    X(PrintLogoOn, "CheckBox9", CheckBox, MainWindow)                                              \
    X(PrintLogo, "Edit4", Edit, MainWindow)                                                        \
    X(PrintLogoChoose, "SpeedButton5", Button, MainWindow)                                         \
    X(PrintLogoPicture, "Image9", Picture, MainWindow)                                             \
    X(StatusBar, "StatusBar1", Panel, MainWindow)                                                  \
    X(Memory, "RAM", Panel, MainWindow)                                                            \
    X(Status, "Panel3", Panel, MainWindow)                                                         \
    X(ProgressPanel, "Panel4", Panel, MainWindow)                                                  \
    X(Gauge, "Gauge", Panel, MainWindow)                                                           \
    X(Clock, "Panel5", Panel, MainWindow)                                                          \
    X(Pages, "PageControl1", PageControl, MainWindow)                                              \
    X(CreatorPage, "TabSheet1", Page, MainWindow)                                                  \
    X(CreatorPages, "PageControl2", PageControl, MainWindow)                                       \
    X(ColorMatchPage, "TabSheetColorMatch", Page, MainWindow)                                      \
    X(PreProcessingPage, "TabSheetPreProcessing", Page, MainWindow)                                \
    X(PostProcessingPage, "TabSheetPostProcessing", Page, MainWindow)                              \
    X(SpecialPage, "TabSheetSpecial", Page, MainWindow)                                            \
    X(MaskerPage, "TabSheet2", Page, MainWindow)                                                   \
    X(QuorvexPage, "TabSheet3", Page, MainWindow)                                                  \
    X(PaintbrushPage, "TabSheet4", Page, MainWindow)                                               \
    X(MixerPage, "TabSheet5", Page, MainWindow)                                                    \
    X(LibraryPage, "TabSheet6", Page, MainWindow)                                                  \
    X(SettingsPage, "TabSheet7", Page, MainWindow)                                                 \
    X(SettingsPages, "PageControl3", PageControl, MainWindow)                                      \
    X(QualitySettingsPage, "TabSheetQuality", Page, MainWindow)                                    \
    X(ProgramControlPage, "TabSheetControl", Page, MainWindow)                                     \
    X(FileLocationPage, "TabSheetLocation", Page, MainWindow)                                      \
    X(PreviewFrame, "pwin", Frame, MainWindow)                                                     \
    X(ReplacementPosition, "Label2", Label, CellReplacementWindow)                                 \
    X(ReplacementOldId, "Label3", Label, CellReplacementWindow)                                    \
    X(ReplacementOldCell, "Image1", Picture, CellReplacementWindow)                                \
    X(ReplacementNewCell, "Image3", Picture, CellReplacementWindow)                                \
    X(ReplacementNewId, "Label5", Label, CellReplacementWindow)                                    \
    X(ReplacementSheet, "Image2", Picture, CellReplacementWindow)                                  \
    X(ReplacementProgress, "ProgressBar1", ProgressBar, CellReplacementWindow)                     \
    X(ViewerPicture, "ImgViewer", ImageView, ViewerWindow)

/// What a control is; the windows' tests check each control's widget against it.
enum class ControlKind {
    // Rows whose documented names are SpeedButtonN or BitBtnN, plus Pencil and Eraser, documented
    // as ToolButton1 and ToolButton2: a click-only kind whatever the documented prefix.
    Button,
    // Rows documented as CheckBoxN, across the creator, special, masker, library and settings
    // pages; the row's kind, not its prefix, is what the windows' tests compare against the
    // widget.
    CheckBox,
    // Only the standalone buttons documented as RadioButtonN; the buttons inside a RadioGroup are
    // named "<group>_<index>" and have no rows, so they never get this kind or any Control value.
    RadioButton,
    // MixShape, MixType and ResizeTo (RadioGroup1 to RadioGroup3); their buttons are addressed
    // through the "<group>_<index>" names rather than through rows of their own.
    RadioGroup,
    // Rows documented as ComboBoxN, plus Drive, documented as DriveComboBox1, which shares the
    // kind despite its different prefix.
    ComboBox,
    // Rows documented as EditN, the settings and masker text fields such as RotateFrom,
    // HistoryLimit or SaveLocation.
    Edit,
    // Rows documented as LabelN, including value readouts beside gauges (QualityValue) and step
    // controls (ShadowX, ShadowY), and labels of the cell replacement window.
    Label,
    // Rows documented as ImageN, in the main window and in the cell replacement window; the viewer
    // window's picture is ImageView instead.
    Picture,
    // Rows documented as GaugeBarN, plus JpgQuality, documented as "JPGQuality"; the row named
    // Gauge is a Panel, not this kind.
    Gauge,
    // Rows documented as UpDownN, plus PenThickness, whose documented name equals its objectName.
    StepControl,
    // RunLog, LibraryFiles and FolderFiles, documented as ListBox1, ListBox2 and FileListBox1.
    ListBox,
    // Held only by the FolderTree row, documented as DirectoryListBox1.
    FolderTree,
    // PostFilters and PostActions, documented as GroupBox15 and GroupBox24, the containers of the
    // post-processing controls.
    GroupBox,
    // The colour shapes CanvasColour, MaskerCanvasColour and SubCanvasColour, documented as
    // Shape1, Shape2 and Shape3.
    Swatch,
    // The status bar and its parts: StatusBar, Memory ("RAM"), Status, ProgressPanel, Gauge and
    // Clock; the row named Gauge takes this kind.
    Panel,
    // Held only by PreviewFrame, documented as "pwin".
    Frame,
    // DrawBoard in the main window and ViewerPicture ("ImgViewer"), the viewer window's only row.
    ImageView,
    // Held only by ReplacementProgress, in the cell replacement window.
    ProgressBar,
    // Pages, CreatorPages and SettingsPages, documented as PageControl1 to PageControl3, each
    // holding Page rows.
    PageControl,
    // The tab pages, documented as TabSheetN or TabSheet plus a page name.
    Page,
};

/// The window a control belongs to, by the window's objectName.
enum class ControlWindow { MainWindow, CellReplacementWindow, ViewerWindow };

// Values follow the catalogue's order from 0, so each value's integer is its row's position in
// kControlRows, which Row relies on; a control is added by one X row in QUORVEX_CONTROLS, and this
// enum and the table stay aligned because both expand the same list.
enum class Control {
// Keeps only the first column of each row, and the #undef below frees the macro name again.
#define QUORVEX_CONTROL_VALUE(name, documented, kind, window) name,
    QUORVEX_CONTROLS(QUORVEX_CONTROL_VALUE)
#undef QUORVEX_CONTROL_VALUE
};

namespace detail {

// One catalogue row: objectName is the enumerator's own name turned into a string, documentedName
// the macro's second column.
struct ControlRow {
    Control control;
    std::string_view objectName, documentedName;
    ControlKind kind;
    ControlWindow window;
};

// Expands the same list in the same order as Control, so the entry at index size_t(c) is c's row;
// an inline constexpr variable gives one table for every translation unit that includes the
// header.
inline constexpr ControlRow kControlRows[] = {
#define QUORVEX_CONTROL_ROW(name, documented, kind, window)                                        \
    {Control::name, #name, documented, ControlKind::kind, ControlWindow::window},
    QUORVEX_CONTROLS(QUORVEX_CONTROL_ROW)
#undef QUORVEX_CONTROL_ROW
};

// Constant-time lookup by the enumerator's integer; the argument must be one of Control's
// enumerators, since any other integer would index past the table.
constexpr const ControlRow& Row(Control control)
{
    // Correct only while kControlRows and Control come from the same expansion, in the same order.
    return kControlRows[std::size_t(control)];
}

} // namespace detail

/// Every control, in the catalogue's order.
inline constexpr auto kAllControls = [] {
    // Sized from the table so that adding a row to the catalogue lengthens the array with it.
    std::array<Control, std::size(detail::kControlRows)> all{};
    // Copies each row's control, giving the controls in catalogue order, which is also Control's
    // numeric order.
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = detail::kControlRows[i].control;
    // The lambda is called at once, and only the resulting array is kept in kAllControls.
    return all;
}();

/// The widget's objectName ("CellSize").
constexpr std::string_view ObjectName(Control control)
{
    // e.g. Control::CellSize gives "CellSize", the stringized enumerator name.
    return detail::Row(control).objectName;
}

/// The documented numbered name ("ComboBox3").
constexpr std::string_view DocumentedName(Control control)
{
    // e.g. Control::CellSize gives "ComboBox3"; JpgQuality gives "JPGQuality", which differs from
    // its objectName only in case.
    return detail::Row(control).documentedName;
}

// Read from the row, not inferred from either name: KindOf(Control::Gauge) is ControlKind::Panel,
// and KindOf(Control::Pencil) is Button despite its "ToolButton1" name.
constexpr ControlKind KindOf(Control control)
{
    // The same row lookup as ObjectName, so it is constant-time and needs the same valid
    // enumerator.
    return detail::Row(control).kind;
}

// e.g. ReplacementSheet gives CellReplacementWindow, ViewerPicture gives ViewerWindow, and every
// row before ReplacementPosition gives MainWindow.
constexpr ControlWindow WindowOf(Control control)
{
    // Reads the row's last column; the window's objectName comes from the ControlWindow overload
    // of ObjectName below.
    return detail::Row(control).window;
}

/// The control of a documented name; nullopt for a name that is none. Names of
/// windows other than the main window are unique only within their window: the
/// main window's control wins.
constexpr std::optional<Control> ControlOfDocumentedName(std::string_view documented)
{
    // Linear scan in catalogue order with an exact, case-sensitive comparison, so the first match
    // wins: main-window rows precede the others, making "Image1" give SourceThumbnail and never
    // ReplacementOldCell, while "Image3" reaches ReplacementNewCell because only that row has it.
    for (const detail::ControlRow& row : detail::kControlRows)
        if (row.documentedName == documented)
            return row.control;
    // Also returned for radio-group button names "<group>_<index>", which have no rows, and for a
    // case mismatch such as "JpgQuality".
    return std::nullopt;
}

/// The objectName of a window ("CellReplacementWindow").
constexpr std::string_view ObjectName(ControlWindow window)
{
    // Covers the three ControlWindow enumerators; a value outside them falls through to the empty
    // view below.
    switch (window) {
    case ControlWindow::MainWindow:
        // Each window's objectName is its enumerator's name spelled out, as with the controls.
        return "MainWindow";
    case ControlWindow::CellReplacementWindow:
        return "CellReplacementWindow";
    case ControlWindow::ViewerWindow:
        return "ViewerWindow";
    }
    // Reached only by a ControlWindow value outside the three cases, which gets an empty view.
    return {};
}
