// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "BusyWork.h"
#include "Canvas.h"
#include "EngineHost.h"
#include "ProcessInfo.h"
#include "ZeroedArray.h"
#include "library/FittedPictures.h"
#include "library/LibraryPictures.h"
#include "run/BlurStrips.h"
#include "run/PartGeometry.h"
#include "run/PrintFiles.h"
#include "run/RunLogFile.h"
#include "run/RunLogLines.h"
#include "run/RunTime.h"
#include "run/TimeModel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class StretchedPatchReader;
struct CandidateRange;
struct ResultWindow;
struct CellCandidates;
struct ComparedLibrary;
struct QueryCell;
struct PatchColour;
enum class ColourScoring;

/// Capacities of the engine's tables.
namespace EngineLimits {
inline constexpr int kLibraryPictures = 5000; ///< pictures 1..5000; slot 0: single-cell mode
inline constexpr int kLibraryLists = 51;      ///< library list paths 0..50
inline constexpr int kGridColumns = 2000;
inline constexpr int kGridRows = 2000;
inline constexpr int kCells = 4'000'000;     ///< cells 1..4,000,000
inline constexpr int kMaskListEntries = 100; ///< mask list positions 0..99
inline constexpr int kSplitParts = 48;
inline constexpr int kPrefilterSteps = 255;
inline constexpr int kCellSideMax = 255;   ///< a cell side is at most 255 pixels
inline constexpr int kOriginMax = 32767;   ///< cell origins are 16-bit
inline constexpr int kComparisonSide = 48; ///< pixel-comparison samples per side
} // namespace EngineLimits

/// Which control's change asked `RecalculateSize` for a new size.
enum class SizeSender {
    CellSize,           ///< `CellSize`
    PrintSize,          ///< `PrintSize`
    Density,            ///< `Density`
    MixerSize,          ///< `VideoSize`
    RandomPattern,      ///< `RandomPattern`: "Random pattern"
    Pattern,            ///< `SpecialPattern`: "Pattern"
    RandomPatternGauge, ///< `RandomPatternAmount`
    PatternGauge,       ///< `SpecialPatternAmount`
};

struct CellRenderContext;

/// Which control asked `MixFileRead` for a picture of the photo mixer.
enum class MixSender {
    LeftButton,  ///< `MixLeftOpen`: "Left..."
    RightButton, ///< `MixRightOpen`: "Right..."
    LeftList,    ///< `MixLeftFile`: the left picture's history list
    RightList,   ///< `MixRightFile`: the right picture's history list
};

/// Who asks `SearchSimilar` for similar pictures.
enum class SimilarityCaller {
    Probe,      ///< `MatchProbe`, "Match Probe"
    CellEditor, ///< the cell editor's replacement window
};

/// Which open button asked `SourceFileRead` for a picture.
enum class SourceButton {
    Creator,    ///< `SourceOpen`, Creator tab: the source picture
    Background, ///< `BackgroundOpen`, Special tab: the background picture
};

/// Which start button was clicked.
enum class StartButton {
    Create,     ///< `Create`: "Create !", a mosaic run
    Quorvexize, ///< `Quorvexize`: "Quorvexize !", the sub-picture decomposition
};

/// Which button asked `PostEnhancement` for a post-stage action.
enum class PostAction {
    AntiAlias,  ///< `PostAntiAlias`: "Anti-alias"
    Reblend,    ///< `PostReblend`: " Re-blend "
    Recolorize, ///< `PostRecolorize`: "Recolorize"
    Refresh,    ///< the main window itself: show, autosave and log the post result
};

/// The step control released over `FiltersMouse` (or the paint board's pen speed).
enum class FilterStep {
    PostLighten,    ///< `PostLightenStep`, post: lighten / darken
    PostSaturation, ///< `PostSaturationStep`, post: saturate / de-saturate
    PostContrast,   ///< `PostContrastStep`, post: contrast
    PostSharpen,    ///< `PostSharpenStep`, post: sharpen / un-sharpen
    ShadowX,        ///< `ShadowXStep`, cell effect: shadow left / right
    ShadowY,        ///< `ShadowYStep`, cell effect: shadow up / down
    PreLighten,     ///< `PreLightenStep`, pre-filter: lighten / darken
    PreSaturation,  ///< `PreSaturationStep`, pre-filter: saturate / de-saturate
    PreContrast,    ///< `PreContrastStep`, pre-filter: contrast
    PenThickness,   ///< the paint board's "Draw speed:" stepper
};

/// The filter strength gauge whose change `ShowFilterValues` shows, named as its control.
enum class StrengthGauge {
    PostSharpen,    ///< post sharpen
    PostContrast,   ///< post contrast
    PostLighten,    ///< post lighten / darken
    PostSaturation, ///< post saturation
    PreContrast,    ///< pre-filter contrast
    PreLighten,     ///< pre-filter lighten / darken
    PreSaturation,  ///< pre-filter saturation
};

/// The mosaic engine: its whole state, with fixed capacities, and the operations on
/// it. One object lives for the whole process; runs overwrite what earlier runs left,
/// and no run allocates table memory. Everything runs on the GUI thread.
///
/// Indexing, shared by every operation: library pictures 1..`LibraryCount` (slot 0 is
/// the single-cell picture); cells by column 1..`CellsAcross` and row 1..`CellsDown`,
/// numbered k = (col - 1) x `CellsDown` + row in the per-cell planes.
class Engine {
  public:
    explicit Engine(EngineHost& host);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Library tables -------------------------------------------------------------
    std::array<std::string, EngineLimits::kLibraryPictures + 1> CellFileNames;
    std::array<std::string, EngineLimits::kLibraryLists> LibraryPathTable;
    /// Per library picture (index 1..5000; index 0 unused): mean red, green, blue
    /// (0..255), hue (degrees), lightness and saturation (0..1).
    struct ColorPlanes {
        std::array<float, EngineLimits::kLibraryPictures + 1> red{}, green{}, blue{}, hue{},
            lightness{}, saturation{};
    } LibraryColorPlanes;
    std::array<std::int32_t, 256> MeanRedLookup{};
    /// The red plane is in non-decreasing order over positions 1 up to this one, as the
    /// mean-red sort leaves it (0 before any sort).
    int RedInOrderThrough = 0;
    /// Trunc(mean red x 10000) per library position, the key of the mean-red sort;
    /// position 0 holds 0.
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> LibraryRedKeys{};
    /// After a sort, position i holds the old position of the picture now at i.
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> LibrarySortOrder{};
    /// Pictures whose file was missing or unreadable at the last analysis: they carry a
    /// neutral signature and are never chosen for a cell.
    std::array<bool, EngineLimits::kLibraryPictures + 1> PictureMissing{};
    /// The library pictures the last analysis fitted to the cell, kept for drawing.
    FittedPictures FittedLibraryPictures;
    /// Library pictures a decomposition has just written, by library position, decoded
    /// from the very bytes written: the next analysis takes those whose path is still
    /// at their position instead of reading the files, and nothing keeps them after it.
    std::vector<DecodedPicture> DecodedPieces;
    /// A library file was missing during the last analysis; cleared after its warning.
    bool MissingFileFlag = false;
    /// Columns and rows of the pixel-comparison sample grid (at most 48 each).
    int SampleGridColumns = 0, SampleGridRows = 0;
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> CandidateScores{};
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> CandidateIndices{};
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> UsageCount{};
    /// Pixel-comparison samples: per library picture 48 x 48 samples of red, green,
    /// blue and a mask flag, with a sort key and an index per picture.
    ZeroedArray<std::uint8_t> ComparisonSamples;
    /// Bytes of one sample grid: 48 columns of 48 entries of red, green, blue, flag,
    /// column by column. Grid i starts at i x kComparisonGridBytes; grid 0 is not used.
    static constexpr std::size_t kComparisonGridBytes =
        std::size_t(EngineLimits::kComparisonSide) * EngineLimits::kComparisonSide * 4;
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> ComparisonKeys{};
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> ComparisonIndex{};

    /// Library lists: how many are registered, the most read from one list, the
    /// picture the cell-effect previews use, and the folder a new library comes from
    /// (empty: none waiting to be saved).
    int LibraryListCount = 0;
    /// The position in the library combo of the library in `CellFileNames`, -1 while
    /// none is loaded.
    int LoadedLibraryIndex = -1;
    static constexpr int LibraryReadLimit = EngineLimits::kLibraryPictures;
    int EffectPreviewPicture = 1;
    std::string NewLibraryFolder;

    // --- Per-cell tables --------------------------------------------------------------
    /// Four planes [column][row] of 2000 x 2000: the chosen library number, then the
    /// mean red, green and blue of the cell's source area. Use `GridIndex`.
    ZeroedArray<std::int32_t> CellGrid;
    enum GridPlane { kLibraryNumber = 0, kMeanRed = 1, kMeanGreen = 2, kMeanBlue = 3 };
    static std::size_t GridIndex(GridPlane plane, int col, int row)
    {
        return (std::size_t(plane) * EngineLimits::kGridColumns + std::size_t(col - 1)) *
                   EngineLimits::kGridRows +
               std::size_t(row - 1);
    }
    /// Cell k (1-based) of the per-cell planes.
    ZeroedArray<std::int16_t> CellOriginX, CellOriginY;
    ZeroedArray<std::int16_t> PaintCellState; ///< -1 excluded, 0 empty, 1 painted
    ZeroedArray<std::int16_t> CellMeanR, CellMeanG, CellMeanB;
    ZeroedArray<std::int32_t> RandomBuildOrder; ///< a permutation of 1..n
    ZeroedArray<std::int32_t> RandomBuildKeys;

    // --- Run tables -------------------------------------------------------------------
    /// Factors F1..F4 of the four mask lists, by list position 0..99.
    struct MaskFactors {
        std::array<std::array<float, EngineLimits::kMaskListEntries>, 4> alphaMask{}, overlay{},
            sourceMask{}, overlay32{};
    } MaskFactorTables;
    std::array<std::uint8_t, EngineLimits::kPrefilterSteps + 1> PrefilterSequence{};
    int PrefilterCount = 0;

    // --- Scalars ----------------------------------------------------------------------
    /// Set while a long operation holds the engine through a `BusyWork`: a run or a
    /// preview, a library read, analysis or index, a decomposition, the multi-file cut,
    /// a library scan or build, the similarity search, the paint board's colour map, the
    /// mixer, a cell redraw, the spectra and the colour map, and every handler that
    /// pauses for input (a source load, a pattern or mask change, a preset's last
    /// pause). Their pauses pump messages; the engine refuses work started in them, and
    /// the window lets no input through meanwhile (app/mainwindow/BusyGate.h).
    bool EngineBusy = false;
    /// The guard of every long operation and the one way to pause it for input
    /// (engine/BusyWork.h).
    using BusyWork = ::BusyWork;
    /// Whether the host now waits for the user on the engine's behalf: busy work's pause
    /// for input, or a message box or file dialog the engine shows. Whatever is called
    /// meanwhile came from that input, a timer or a signal, and would change the tables
    /// under the work that waits. So every member function that changes the engine
    /// refuses it: a long operation through its `BusyWork`, the others by returning at
    /// once when this is true. Only the stop request of `StartProcess` acts in a pause.
    bool PausedForInput() const { return host_.PausedForInput(); }
    /// Whether a click on a start button now stops the busy work: the outermost work
    /// is a run, a preview or a decomposition, and can still be stopped (a preview's
    /// reload of the user's source after its run cannot).
    bool StartButtonStops() const { return EngineBusy && startButtonStops_ && PreviewMode != 2; }
    /// Called when the outermost long operation has ended; the window runs what waited.
    std::function<void()> IdleHook;
    /// Set by a click on the start button during a run; also read by the save of an
    /// earlier part running on another core.
    std::atomic<bool> AbortRequested = false;
    std::uint8_t PreviewMode = 0; ///< 0 normal, 1 preview run, 2 restoring after a preview
    bool LibraryDirty = false;
    std::uint8_t AnalysisMethod = 1; ///< 1 colour analysis, 2 pixel comparison
    bool SingleCellMode = false;
    int LibraryCount = 0;
    int VariationCount = 0;
    int AccuracyValue = 66;
    int PatternKind = 0;
    /// The whole result's size in pixels and its cells; a part of a split run is given its
    /// window on it (`ResultWindow`).
    int ResultWidth = 0, ResultHeight = 0;
    int CellsAcross = 0, CellsDown = 0;
    int CellWidth = 48, CellHeight = 48; ///< 1..255
    int CellDivisions = 15;
    int HalfCellShiftX = 0, HalfCellShiftY = 0;
    int ResultMegabytes = 0;
    int SplitLimitMegabytes = 45;
    /// The parts of the run in progress (or of the last run) and the one being built (the
    /// last once the run has ended). Where a picture lies in the whole result is never
    /// read from here: a part is given its `ResultWindow`, the post stage keeps its own
    /// `PartGeometry`.
    int PartCount = 1, CurrentPart = 1;
    /// The source picture fitted into the Creator page's thumbnail box: the box the
    /// result thumbnail fills and the scale of the zoom frame over it. A preview's result
    /// fills a box of its own, `kPreviewThumbnailSide` pixels square.
    int PreviewBoxWidth = 0, PreviewBoxHeight = 0;
    static constexpr int kPreviewThumbnailSide = 420;
    /// `Milliseconds()` when the mosaic run in progress started; empty between runs.
    std::optional<std::int64_t> RunStartTime;
    /// Seconds since the mosaic run in progress started; nullopt while none runs (cell
    /// edits, decompositions, searches and library analyses are no mosaic runs).
    std::optional<double> RenderSeconds() const;
    /// The canvas colour the user chose; a run paints it only with "Start with colored
    /// canvas" on (see `RunCanvasColor`).
    Rgb8 CanvasColor{255, 255, 255};
    /// The canvas of a run made with `options`: `CanvasColor` with "Start with colored
    /// canvas" on, else white (the canvas a mask's own F4 asks for). The choice itself is
    /// kept for the next run, the swatches and the presets.
    Rgb8 RunCanvasColor(const MosaicOptions& options) const;
    int MaskIndex = 0, OverlayIndex = 0, SourceMaskIndex = 0;
    int ShadowOffsetX = 5, ShadowOffsetY = 5;
    /// The saving and processing speeds the last run measured, kept in the settings
    /// file; the estimates come from the recorded runs below.
    float MemoryMatchFactor = 1.0f;
    float ProcessSpeed = 1.0f;
    /// What recent runs took, kept in the settings file: processing seconds by result
    /// megabytes (divided by the options' `RenderTimeFactor`; the library analysis, the
    /// blend and its blur left out), saving seconds by the save's `SaveWork`, library
    /// analysis seconds by the library's pictures, blending seconds by the whole
    /// result's megapixels (blurring left out) and blurring seconds by `BlurWork`, both
    /// passes over every pixel without fixed costs. A term learns only from the runs
    /// that did its work.
    TimeModel ProcessTimes, SaveTimes, AnalysisTimes;
    TimeModel BlendTimes{TimeModel::Costs::Growing}, BlurTimes{TimeModel::Costs::Growing};
    /// What a finished run measured, in seconds.
    struct MeasuredRun {
        double analysis = 0;       ///< the library analysis; 0 when the run did not analyse
        /// The rest up to the last part's output: the saves of earlier parts, the
        /// blending and the blurring left out.
        double processing = 0;
        double saving = 0;         ///< the last part's output with its save; 0 without one
        double savedMegabytes = 0; ///< the size of the picture that save wrote
        double blending = 0;       ///< the blends of all parts, their blur left out
        double blurring = 0;       ///< the blurs of the blending picture in the run
    };
    /// Learns from a finished normal run of the current sizes and options: the recorded
    /// runs and the speed factors, written to the settings file, and the estimate labels
    /// shown afresh. A result under 1 MB teaches nothing.
    void LearnRunTimes(const MeasuredRun& run);
    /// Seconds a run of the current sizes and `options` is expected to take: the
    /// library analysis when one is due, the processing, the blend and its blur when
    /// the options ask for them, and the saves (with "Autosave", or of every part of a
    /// split run). Before a term has a recorded run, the speeds of a current four-core
    /// machine stand in for it.
    double EstimatedRunSeconds(const MosaicOptions& options) const;
    /// The parts a run of the current sizes is made in: by the split limit, and more
    /// when the memory the system can still give holds no part that large. Above
    /// `EngineLimits::kSplitParts`, or above the columns of cells, the run is refused.
    int PlannedParts() const;
    /// Sets the split limit to `megabytes` and, between works, shows the parts and the
    /// time estimates it gives. A run reads the limit at its start.
    void SetSplitLimit(int megabytes);
    /// The work of blurring the blending picture of a run with `options` over
    /// `megapixels`: passes (the blur amount + 1) x megapixels; 0 when the run does not
    /// blur it.
    static double BlurWork(const MosaicOptions& options, double megapixels);
    float JpegSaveEstimate = 0;
    /// The files of the print the last run saved, at their final names in part order;
    /// empty when it saved none or was cut short.
    std::vector<std::string> SavedPrintFiles;
    /// The last query's running sum of the chosen candidates' mean colour differences.
    double MatchSum = 0;
    bool KeepResultBackground = false;
    bool PaintBoardMapped = false;
    int SourceLoaded = 0;
    bool StartupComplete = false;
    bool SettingsLoading = false;
    bool BlendBlurReady = false;
    bool JpegProgressActive = false;
    int GaugeFullWidth = 100;
    /// The Creator's source picture as loaded into `SourceCopy`: runs are made of it, and
    /// their results and log are named after it. Only a source load changes it.
    std::string SourceFileName;
    std::string ResultFileName, ResultFolder, LogBaseName, VideoFolder;
    std::string ApplicationTitle = "Quorvex 6.0";
    /// Folder of the alpha masks and overlays, with a trailing "/".
    std::string MasksFolder;
    /// Folder of the library list files, with a trailing "/".
    std::string LibrariesFolder;
    /// The run log: one line per event, saved beside the result; every line shows in
    /// the window's log list as soon as it is added.
    RunLogLines RunLog;
    /// Full path of the settings file.
    std::string SettingsFile;
    /// The font of the text printed under results.
    FontSpec ResultTextFont;
    /// Whether the user chose the size of `ResultTextFont` since the source was loaded;
    /// until then the text is sized for each result it is printed on.
    bool ResultTextSizeChosen = false;
    /// JPEG quality of the result, from the "Jpg quality" gauge.
    int ResultJpegQuality = 90;
    /// Print density of the result in dots per inch, from the density it was made at;
    /// its saved files carry it.
    int ResultDotsPerInch = 0;
    /// Whether reading and analysing a library seed the random generator from the
    /// clock; tests clear it to replay the draws of a seed set with SetRandomSeed.
    bool SeedFromClock = true;
    /// The memory the system can still give, in megabytes (0: unknown); it bounds the
    /// size of a source picture. Tests replace it.
    std::function<int()> AvailableMemory = AvailableMemoryMegabytes;
    /// The steady milliseconds a run's steps and learned times are measured in (see
    /// `NowMs`). Tests replace it to count work instead of time.
    std::function<std::int64_t()> Milliseconds = NowMs;

    // --- Work bitmaps -----------------------------------------------------------------
    /// `ScaledSource` is the source stretched to the result (or a part) where a picture
    /// of it is needed: a run's blend, the post stage's re-blend, the paint board. It is
    /// let go when a run ends and when the source is analysed anew; the queries read
    /// the source through `ScaledSourceReader` instead.
    Bitmap24 SourceCopy, SourceBitmap, ScaledSource, ResultBitmap, PostResult, SubPictureSource,
        ResultThumbnail, MaskBitmap, PreviewBitmap, BlurredSource, CellBitmap;

    // --- Result size, cell layout and time estimates -----------------------------------
    /// Brings the window's duplicated option controls in step (the page in front is
    /// copied to the others) before the engine reads them; the window sets the hook.
    void FollowSpecial();
    std::function<void()> FollowSpecialHook;
    /// Recomputes the result's size, the cell layout and the estimates from the size
    /// options and a source picture of `width` x `height` pixels.
    void CalculateSize(int width, int height);
    /// Recomputes the estimated run time label.
    void UpdateRenderTime();
    /// Fills the cell origins (and plots the grid when asked to).
    void ShowCellGrid();
    /// Fills `RandomBuildOrder` with a random permutation of the cells.
    void RandomBuild();
    /// Change handler of the size options.
    void RecalculateSize(SizeSender sender);

    // --- Source picture -------------------------------------------------------------
    /// Loads the source combo's current picture (or, in a preview run, the zoom
    /// preview's detail) and everything that follows from it.
    void LoadPicture();
    /// Click handler of the two open buttons.
    void SourceFileRead(SourceButton sender);
    /// Puts `fileName` first in the source history of the settings file.
    void SourceFileList(const std::string& fileName);
    /// Samples the mean colour of every cell of the scaled source through the alpha mask.
    void AnalyseSource();
    /// Zeroes the library colour planes and the library numbers of the grid.
    void CleanData();

    // --- Sub-picture and single-cell modes ---------------------------------------------
    /// A sub-picture has been loaded into `SubPictureSource`; stays set.
    bool SubPictureLoaded = false;
    /// The picture of the "Quorvex " page, as loaded into `SubPictureSource`: the
    /// picture a decomposition cuts. Never the Creator's source (`SourceFileName`).
    std::string SubPictureFileName;
    /// The grid of pieces the sub-picture is cut into.
    int DivisionsAcross = 0, DivisionsDown = 0;
    /// The fitted size of the sub-picture's thumbnail in `SubPictureThumbnail`.
    int SubPreviewBoxWidth = 0, SubPreviewBoxHeight = 0;
    /// Runs the blend and accuracy handlers again once a decomposition has loaded its
    /// source and library (the accuracy follows the cell size); the window sets it.
    std::function<void()> BlendAndAccuracyHook;
    /// Click on the "Quorvex " page's "Open...": a picture chosen in the dialog (or,
    /// while the settings load, the sub-picture combo's item) becomes the sub-picture;
    /// it joins both source combos and, when asked to, the history of section
    /// "Quorvex".
    void SourceRead();
    /// Loads the sub-picture (the sub-picture combo's item when `fromCombo`, else
    /// `SubPictureFileName`), shows it and its divisions. A file that is missing or cannot
    /// be read is reported and changes nothing.
    void SourceAnalyse(bool fromCombo);
    /// The sub-cell size changed: as many divisions as whole pieces fit across and down.
    void InitiateDivisions();
    /// The divisions gauge changed: pieces across from it, down in the picture's
    /// proportion, and the overlap of neighbouring pieces in percent.
    void SetDivisions();
    /// "Use a single cell" changed: on, the sub-picture becomes the one library picture
    /// (slot 0) and the library combo shows "Single cell Quorvexing"; off, that item
    /// goes and the library selected before comes back.
    void SingleCellMosaic();
    /// Cuts the sub-picture into square pieces saved in the temporary folder, lists
    /// them as the library "Temporary", reads and analyses it and draws its colour map.
    /// A second click on the start button stops it after the current ten pieces.
    void StartQuorvexize();

    // --- Library lists ---------------------------------------------------------------
    /// Reads the library chosen in the library combo into `CellFileNames` and analyses it.
    /// A list that is missing or cannot be read is told, and the combo goes back to the
    /// library still loaded (none selected when there is none).
    void DatabaseRead();
    /// Writes and registers the library collected on the library-building tab (with
    /// "Resize", the list of its resized copies; each file once, where it first comes),
    /// shows its folder on the tab and reads it. Refused with a message: a name that is
    /// no plain file name, a full path table. The list is written aside, the library
    /// registered, and only then the list put in place, so that a program killed at any
    /// point leaves no library or a whole one (`FinishLibrarySaves` settles it at the
    /// next start).
    void SaveLibrary();
    /// At start-up, before the registered libraries are read: a list that a killed save
    /// left aside is put in place when its library was registered, else removed.
    void FinishLibrarySaves();
    /// The steps of `SaveLibrary` after which a kill leaves work half done; tests stop
    /// the save there, as a kill would.
    enum class LibrarySaveStep { ListWrittenAside, Registered };
    std::function<void(LibrarySaveStep)> AfterLibrarySaveStep;
    /// Called before each file operation of a run's print (see `PrintFileStep`), the
    /// writing of its files included; tests make an operation fail there.
    PrintFileStep BeforePrintFileOperation;
    /// At start-up, with the folders locked against other instances: removes the strip
    /// folders that split runs of a killed program left in `TempFolder` (see
    /// `BlurStrips`). Such a folder is recognised by more than its name ("run-" and six
    /// letters or digits): it is ours, made private as mkdtemp makes it, and holds only
    /// strips of ours ("blur_<n>.raw", or an earlier version's "split_<n>.bmp"). Nothing
    /// is removed when `TempFolder` is a link or not ours. Then settles what runs cut
    /// short left in `ResultFolder` (see PrintFiles.h), logged. Returns how many strip
    /// folders were removed (none when refused, see `PausedForInput`).
    int RemoveRunLeftovers();

    // --- Library-building tab ---------------------------------------------------------
    /// A scan is in progress (it pumps messages); a second one does not start.
    bool ScanRunning = false;
    /// The next scan also measures every picture ("Analyze Dir").
    bool MeasureSizes = false;
    /// The folder of the last scan with a trailing "/"; empty before the first.
    std::string LastScannedFolder;
    /// Scans the tab's folder into `LibraryFiles` and shows the count (`BitmapCount`) and, with
    /// multi-file quorvexing on, the cell estimate (`CellEstimate`); after "Analyze Dir" it
    /// also measures the pictures and shows the smallest and largest (`SmallestSize`,
    /// `LargestSize`); a scan of another folder, or a measure that reads no picture, shows
    /// "0 x 0 pix" there. Pictures that cannot be read are logged as "Invalid file: " + path.
    void CountBitmapFiles();
    /// Breadth-first scan of the tab's folder (with "Include all sub-directories" its
    /// sub-folders too, never through symbolic links or into hidden folders) for
    /// ".jpg", ".jpeg" and ".bmp" files, into `LibraryFiles`; at most 5000, with a warning
    /// when there were more. Folders that cannot be read add nothing.
    void SearchBitmapFiles();
    /// "Analyze Dir": scans the folder again and measures its pictures.
    void AnalyseDirectory();
    /// Makes the square copies of a library being saved with "Resize" on: every picture
    /// of `LibraryFiles` scaled to cover the chosen size, its centre cut out and saved as
    /// `NewLibraryFolder` + "/" + its name less the last four characters + ".jpg"
    /// (a file already there is kept and used), and `LibraryFiles` then lists the copies.
    /// Pictures that cannot be read are logged and left out. Nothing without "Resize".
    /// Returns false, with a message, when the folder is missing or a copy cannot be
    /// written, and false when refused (see `BusyWork`).
    bool ResizeLibrary();

    // --- Multi-file mode ----------------------------------------------------------------
    /// "Apply multi-file quorvexing" changed: the cells-per-file controls follow it, the
    /// add button becomes "Multi-Quorvexize" or "Add Library", and "Resize" is forced on
    /// (and fixed) or released; when on, the tab's count and estimate are refreshed.
    void ApplyMultiFileQorvexing();
    /// Cuts every picture of `LibraryFiles` into squares, k along its shorter side, saved at
    /// the chosen size as the temporary folder's "MultiQvx_" + n + ".jpg"; they become
    /// the library "MultiQuorvex", which is selected, read and shown as an overview.
    /// Missing, unreadable and too small pictures are skipped (logged).
    void MultiQuorvexize();

    // --- Library analysis -------------------------------------------------------------
    /// Computes every library picture's colour signature, sorts the library by mean red
    /// and builds `MeanRedLookup`. Does nothing unless `LibraryDirty` is set.
    void AnalyseLibrary();
    /// Draws the hue spectra of the source cells and of the library and shows how much
    /// of the source's colours the library covers.
    void CharacterizeLibrary();
    /// Puts the library into the order of `LibrarySortOrder` (position i takes the
    /// picture from old position `LibrarySortOrder[i]`). Every per-picture table moves
    /// with it (paths, colour planes, missing flags, kept pictures), and the picture
    /// numbers in `CellGrid` are renumbered so that every cell keeps its picture. The
    /// sample grids move only with `PermuteCellSamples`: a colour analysis drops them.
    void ReorderLibrary();

    // --- Colour matching --------------------------------------------------------------
    /// Chooses a library picture for every cell by mean colour.
    void QueryLibrary();
    /// Chooses among the `n` best of `count` candidates the one least repeated near
    /// the cell at (column, row), and counts it in `UsageCount`.
    void IntelligentChoice(int count, int column, int row, int n);

    // --- Pixel-comparison matching --------------------------------------------------------
    /// Takes the sample grid of every library picture and sorts the library by mean red.
    void IndexDatabase();
    /// Brings the sample grids into the order of `LibrarySortOrder` after the sort of an
    /// index: every grid i of 1..n is written once, by `write(old, grid)` with `old` =
    /// `LibrarySortOrder[i]` (the position the picture held when it was sampled), or
    /// emptied when the picture is missing. The grids are written on all cores, so
    /// `write` may run on several threads at once.
    void PermuteCellSamples(const std::function<void(int old, std::uint8_t* grid)>& write);
    /// Samples `cell` (a cell's patch) into the sample grid `grid` through `cellMask`
    /// (empty: every point is inside) and returns the mean colour of the points inside.
    PatchColour TileStatistics(const Bitmap24& cell, const Bitmap24& cellMask,
                               std::uint8_t* grid) const;
    /// Chooses a library picture for every cell by comparing sample grids.
    void QueryDatabase();

    // --- Similarity search ----------------------------------------------------------------
    /// Ranks the library by likeness to one library picture and draws the best as a
    /// tile sheet: for `SimilarityCaller::Probe` a random picture and 35 tiles in the
    /// main window, for the cell editor `editorPicture` and 32 tiles in its window.
    void SearchSimilar(SimilarityCaller caller, int editorPicture = 0);

    // --- Run pipeline ------------------------------------------------------------------
    /// Click on a start button: while no run is busy, "Create !" starts a mosaic run
    /// and "Quorvexize !" the sub-picture decomposition; during one, a click asks it
    /// to stop.
    void StartProcess(StartButton sender = StartButton::Create);
    /// Makes a 420 x 420 preview run with small settings and restores every setting
    /// after it. Runs only from a preview button, or on any option change while
    /// "Auto rebuild" is on.
    void ShowPreview(bool fromPreviewButton);
    /// One whole run: analysis, query, cells, blend and output for every part. A run
    /// that runs out of memory ends with a message; the program, the saved results and
    /// the session's library, source and settings stay as they were.
    void CreateMosaic();
    /// Appends the run's parameters to `RunLog`.
    void LogMosaicParameters();
    /// Reads the learned speed factors from the settings file. A missing, non-positive
    /// or non-finite value reads as 1; others are kept within 0.001..1000.
    void ReadSpeedFactors();
    /// Appends the picture usage of the finished grid to `RunLog`.
    void Statistics();
    /// Folder of temporary files (sub-picture and multi-file cells), with a trailing "/".
    std::string TempFolder;
    /// The logo printed under results (`PrintLogoPicture`).
    Bitmap24 LogoPicture;
    /// The result thumbnail of the Creator page, one strip per part.
    Bitmap24 ThumbnailSheet;

    // --- Cell rendering ------------------------------------------------------------------
    /// Draws every cell of the current run or split part into `ResultBitmap`. False,
    /// with a warning and a log line, when a chosen mask, overlay or background picture
    /// cannot be read, and false when refused (see `BusyWork`): then no cell is drawn.
    bool GenerateMosaic();
    /// Draws the one cell at (column, row), cell number `counter` (the paint board).
    /// Returns the chosen mask or overlay file that cannot be read (nothing is drawn),
    /// empty when the cell was drawn or the call was refused (see `PausedForInput`).
    std::string PrepareCellMasks(int column, int row, int counter);
    /// A library picture was missing or unreadable while drawing; its driver reports it.
    bool CellFileMissing = false;
    /// Which checkerboard colour of cells gets the rotated alternate mask (0 or 1);
    /// kept across split parts and runs.
    int AlternateParity = 0;
    /// Number of the last video frame written in this run.
    int VideoFrameNumber = 0;
    /// The source mask as shown on the Masker page: cells are drawn only where it is
    /// red enough.
    Bitmap24 SourceMaskPicture;

    // --- Paint board ------------------------------------------------------------------
    // The board shows `ResultBitmap` through the host (`ShowBoardArea`): every change of
    // the one is shown on the other, so the two always hold the same picture.
    /// "Start the Paintbrush" was pressed; until then the board's background operations
    /// leave `ResultBitmap` (the last result) alone.
    bool PaintBoardStarted = false;
    /// What the pen does: 1 pencil (paints cells), 2 eraser (puts the background back).
    std::uint8_t DrawMode = 1;
    /// The pen in shown (zoomed) pixels from the board picture's top-left corner.
    int PenX = 0, PenY = 0;
    /// Starts the board: `LoadDrawBoard`, then the start button is hidden.
    void StartPaintbrush();
    /// Prepares the started board while its colours are not mapped: on the paint page
    /// "Random build" goes off and the background is loaded; the canvas colour without
    /// background; the zoom that fits the board; the memory panel.
    void LoadDrawBoard();
    /// `ScaledSource` := the source at the result size; with "Load background" it also
    /// becomes the board, and painted cells become empty. Nothing before the start.
    void LoadBackground();
    /// With "No background": the board, at the result size, is filled with the canvas
    /// colour, and painted cells become empty. Nothing before the start.
    void NoBackground();
    /// Analyses the library when needed and queries it for the source, exactly as a run
    /// does, then arms the pen in pencil mode. An aborted query leaves the board unmapped.
    void MapTheColors();
    /// One tick of the paint timer: paints (pencil) or erases the cell under the pen.
    /// Does nothing before the map or outside the picture.
    void DrawMosaic();
    /// The map no longer fits the settings: the pen rests until the user maps again.
    void ForgetPaintMap();

    // --- Blending, pre-filters and the post stage --------------------------------------
    /// Blends `source` into `mosaic` in place, as the blend options say: nothing unless
    /// "Blend" or "Use as Alpha" is checked; the source's share is (100 - blend gauge) / 2
    /// percent, or per pixel 100 - mask red x 100 / 255 through the source mask; the
    /// source may first be blurred (kept in `BlurredSource` while `BlendBlurReady`) or,
    /// during "Recolorize", reduced to one flat colour per cell. Works over the area both
    /// pictures cover. Both hold the whole result. The rows go in
    /// bands of `kBlendBandPixels` pixels (whole rows, at
    /// least one), each blended on all cores; messages are pumped after each band. On
    /// `AbortRequested` it returns before the next band, keeping the bands blended so far
    /// and leaving gauge and status as they are.
    void BlendMosaic(Bitmap24& source, Bitmap24& mosaic);
    /// The same for pictures that hold `geometry.window` of a run's whole result: their
    /// pixels of the source mask and of the blurred source (made from `geometry.source`)
    /// are blended, and "Recolorize" flattens by `geometry`'s cells.
    void BlendMosaic(Bitmap24& source, Bitmap24& mosaic, const PartGeometry& geometry);
    /// Whether `options` blend the source into the mosaic at all ("Blend" or "Use as
    /// Alpha").
    static bool BlendsSource(const MosaicOptions& options);
    /// Whether a run with `options` blends through a blurred copy of the source ("Always
    /// blur the blending picture" with an amount above 0).
    static bool BlursBlendPicture(const MosaicOptions& options);
    /// Pixels blended between two pumps: a band on one core takes well under the 50 ms
    /// the window may wait.
    static constexpr int kBlendBandPixels = 1 << 19;
    /// Work of the blending picture's blur between two pumps, in pixels times passes
    /// (and pixels read back for a part of a split run): `kBlurWorkPerPause`, tens of
    /// milliseconds at most. Tests lower it to see many pauses in a small picture.
    std::int64_t BlurPauseWork = kBlurWorkPerPause;
    /// Post-stage button: anti-alias, re-blend or recolorize `PostResult`, then show
    /// it, autosave it under its name (`ResultJpegName`) with ".jpg", and save the run
    /// log.
    /// Refused silently while a preview or a run is on or a blend is in progress, and
    /// when there is no post result yet. Re-blend and recolorize blend the source the
    /// post result was made from, where its `TakePostResult` geometry places it.
    void PostEnhancement(PostAction action);
    /// The post stage starts again from `result`, a picture of a run that lies where
    /// `geometry` says and was made for `dotsPerInch` (which its saved files carry);
    /// nothing but the next result it takes changes that geometry or density.
    void TakePostResult(const Bitmap24& result, PartGeometry geometry, int dotsPerInch);
    /// A step control was released at `position`: "up" when the position is not below
    /// the control's remembered one (which then follows it by one step), else "down".
    /// Post steps filter `PostResult` and its preview tile; pre-filter steps filter the
    /// pre-filter preview and are recorded in `PrefilterSequence` (at most 255; a
    /// further step is refused with a warning); `ShadowXStep` and `ShadowYStep` move the shadow
    /// offsets. For `PenThickness` only its label shows the position.
    void FiltersMouse(FilterStep control, int position);
    /// Replays the recorded pre-filter steps 0..`PrefilterCount` - 1 on `SourceBitmap`
    /// with the current strength gauges. Callers set `SourceBitmap` from `SourceCopy`
    /// first.
    void PreProcesFiltering();
    /// Forgets the recorded pre-filter steps, shows the unfiltered preview again and
    /// analyses the source and the library's coverage anew.
    void ResetPrefilters();
    /// Shows the position of the strength gauge `gauge` in its label.
    void ShowFilterValues(StrengthGauge gauge);
    /// Opens the cell editor on `ResultBitmap`, sized by the edit window size combo.
    void EditMosaic();
    /// Starts the post stage again from `ResultBitmap` (when the sizes agree), resets the
    /// four post-filter previews, logs it and refreshes the post result.
    void ResetPostProcesses();
    /// The picture the viewer shows and saves: the latest result, preview or post
    /// result; empty while the latest result is a print saved in several files.
    Bitmap24 ResultJpeg;
    /// What `ResultJpeg` holds, as a file name without folder and extension:
    /// "<source> (Result)", "<source> (Preview)" or "<source> (Post-Process Result)",
    /// with ", part n of m" inside the brackets when it holds one part of a split print
    /// only; empty when it holds nothing. The viewer's title and the name its save
    /// suggests.
    std::string ResultJpegName;
    /// The pre-filter previews: the unfiltered source (`PrefilterOriginal`) and the same
    /// with the recorded pre-filter steps applied (`PrefilterPreview`). The source loader
    /// sets both, the source reduced to at most `kPrefilterPreviewSide` pixels a side.
    Bitmap24 PrefilterOriginal, PrefilterPreview;
    static constexpr int kPrefilterPreviewSide = 512;
    /// The 32 x 32 post-filter preview tiles, each showing its filter's steps so far:
    /// sharpen (`PostSharpenPreview`), contrast (`PostContrastPreview`), lighten
    /// (`PostLightenPreview`), saturation (`PostSaturationPreview`).
    /// The picture the post-filter preview tiles start from (32 x 32): the program's
    /// built-in eye, which the window gives the engine at start-up (a flat grey tile
    /// stands for it in an engine without a window).
    Bitmap24 PostPreviewPicture{32, 32, Rgb8{128, 128, 128}};
    Bitmap24 SharpenPreview = PostPreviewPicture, ContrastPreview = PostPreviewPicture,
             LightenPreview = PostPreviewPicture, SaturationPreview = PostPreviewPicture;
    /// The four post-filter preview tiles start again from `PostPreviewPicture` and are
    /// shown.
    void ResetPostPreviews();
    /// The remembered position of each step control, indexed by its `FilterStep` (0..8).
    std::array<int, 9> StepPositions{};

    // --- Cell editing -------------------------------------------------------------------
    /// A cell of the finished grid: 1-based column and row and the library picture it
    /// shows (its `CellGrid` number).
    struct CellLocation {
        int column = 0, row = 0, picture = 0;
        friend bool operator==(const CellLocation&, const CellLocation&) = default;
    };
    /// Distance in result pixels between the grid positions of neighbouring cells: the
    /// cell size, or with the random pattern the wider pitch its cells are scattered
    /// round. (0, 0) while there is no grid.
    struct GridPitch {
        int across = 0, down = 0;
    };
    GridPitch CellPitch() const;
    /// The cell drawn at result pixel (x, y): shifted rows (Mosaic, Brick) or columns
    /// (Fence) are found at their shift. Nullopt outside `ResultBitmap`, outside the
    /// grid, in the gap a shifted row or column leaves at its start, and when the
    /// result no longer has the size of the current layout (options changed since).
    std::optional<CellLocation> LocateCell(int x, int y) const;
    /// Shows library picture `picture` in image `image` stretched to 65 x 65 and
    /// "Cell ID: " and its file name in label `label`. Only ".bmp" and ".jpg" files
    /// are loaded: another kind, or a file that cannot be read, leaves the picture shown
    /// before.
    void ShowCellPicture(int picture, Control image, Control label);
    /// Puts library picture `replacement` into the cell `located`, or with `everyCell`
    /// into every cell that shows `located.picture`, then draws the mosaic
    /// again over the existing result, restarts the post stage from it and shows it in
    /// the cell editor. Returns the number of cells changed; nothing is done (0) for a
    /// picture outside the library or a location outside the grid.
    int ReplaceCell(const CellLocation& located, int replacement, bool everyCell);

    // --- Photo mixer ---------------------------------------------------------------------
    /// Successful loads of either mixer picture since start-up; a mix needs two.
    int MixPicturesLoaded = 0;
    /// Pattern divisions across and down (0: none in that direction) and the pixel size
    /// of one division in the picture being patterned: the left thumbnail for the
    /// preview, the left picture for the full-size mix (wider than 255 pixels there).
    int MixDivisionsAcross = 0, MixDivisionsDown = 0;
    int MixDivisionWidth = 0, MixDivisionHeight = 0;
    /// The thumbnails of the left and right pictures (`MixLeftThumbnail`, `MixRightThumbnail`): the
    /// picture fitted into 151 x 151, blank until one is loaded.
    Bitmap24 MixLeftThumbnail{151, 151}, MixRightThumbnail{151, 151};
    /// The pattern (`MixPattern`) at the left thumbnail's size: black takes the left
    /// picture, white the right one.
    Bitmap24 MixPattern;
    /// Loads the left or right picture, chosen in the open-picture dialog (a button;
    /// cancel does nothing) or selected in its history list, and shows its thumbnail
    /// and size. A picture chosen through a button joins both history lists. A missing
    /// file loads nothing; one that cannot be read loads nothing and is reported. From
    /// the second load on the preview follows; the size warning shows while the two
    /// pictures' sizes differ.
    void MixFileRead(MixSender sender);
    /// Change handler of the shape and type radio groups: `MixPreview`.
    void MixTypeChange();
    /// Builds the pattern and shows the mix of the two thumbnails in `MixPreview`.
    /// "Rectangles" always mixes by "Replace" and sets the type group to it.
    void MixPreview();
    /// Sets the divisions and their sizes from the shape and the two gauges and draws
    /// `MixPattern`: every second column or row of divisions, or a checkerboard.
    void DefineMixer();
    /// "Mix !": mixes the pictures selected in both history lists at full size, shows
    /// the mix in `MixResult` and saves it as the result folder's "Photo-Mix.jpg". Does
    /// nothing before two pictures were loaded or while an abort is pending; a picture
    /// that is missing or unreadable, or a result that cannot be saved, is reported.
    void CreateMix();

    EngineHost& Host() { return host_; }
    ProgressGauge Gauge() { return {host_, GaugeFullWidth}; }

  private:
    /// What `BlurredSource` was made from: the columns `left`..`left` + `width` - 1 of
    /// the source stretched over a whole result `wholeWidth` x `height`, flattened by
    /// cell for "Recolorize" or not, blurred at `amount`. A run's flat canvas is never
    /// blurred (a flat picture is its own blur), so the copy is always of the source, and
    /// a later split part, a recolorized source or another amount gets a copy of its own.
    struct BlurredSourceKey {
        int wholeWidth = 0, height = 0, left = 0, width = 0;
        int amount = 0;
        bool recolorized = false;
        friend bool operator==(const BlurredSourceKey&, const BlurredSourceKey&) = default;
    } blurredKey_;
    /// The blurred source of the split run in progress, made once for the whole result
    /// and cut into the parts' strips; null outside split runs that blend blurred.
    std::unique_ptr<BlurStrips> runBlur_;
    friend class ::BusyWork;
    /// Where the draws of the cells of the run in progress start: every part draws the
    /// run's cells with the draws of a run of one part.
    std::uint32_t renderSeed_ = 0;
    /// Open `BusyWork` scopes, and whether the outermost one is stopped by a start button.
    int busyDepth_ = 0;
    bool startButtonStops_ = false;
    /// The busy work opened last and still open; null while the engine is idle.
    const BusyWork* innermostWork_ = nullptr;
    /// The pause of the engine's loops: the message pump of the innermost busy work.
    /// Outside busy work it does not pause, and `BusyWork::PauseOutsideWork` is told.
    void PumpMessages(std::source_location where = std::source_location::current());
    /// The options every step of the engine reads: those a run or the paint board's map
    /// holds while it works (`HeldOptions`), else the window's controls as they stand. A
    /// control that a signal or a timer changes during such work's pause so never
    /// reaches its later steps, which rely on the sizes its first steps laid out.
    MosaicOptions Options() const { return heldOptions_ ? *heldOptions_ : host_.Options(); }
    /// Holds `options` as the engine's options for its life (see `Options`).
    class HeldOptions {
      public:
        HeldOptions(Engine& engine, const MosaicOptions& options)
            : engine_(engine), enclosing_(engine.heldOptions_)
        {
            engine_.heldOptions_ = &options;
        }
        ~HeldOptions() { engine_.heldOptions_ = enclosing_; }
        HeldOptions(const HeldOptions&) = delete;
        HeldOptions& operator=(const HeldOptions&) = delete;

      private:
        Engine& engine_;
        const MosaicOptions* enclosing_;
    };
    /// The options a `HeldOptions` holds; null while none does.
    const MosaicOptions* heldOptions_ = nullptr;
    /// Fills the cell origins of the current sizes and clears the paint states.
    void LayOutCells(const MosaicOptions& options);
    /// What a library analysis was made for: the cell geometry, the sampling divisions
    /// and the analysis options (pixel comparison keeps only the first two). A run
    /// analyses the library again when its own key differs.
    struct AnalysisKey {
        int cellWidth = 0, cellHeight = 0, divisions = 0;
        std::string mask, randomPixelCount;
        bool blur = false, randomPixels = false;
        friend bool operator==(const AnalysisKey&, const AnalysisKey&) = default;
    };
    /// Keys of the last complete colour analysis and pixel-comparison index; empty when
    /// there is none for the library as it is.
    std::optional<AnalysisKey> colourAnalysedFor_, comparisonAnalysedFor_;
    AnalysisKey ColourAnalysisKey(const MosaicOptions& options) const;
    AnalysisKey ComparisonKey() const;
    /// Whether a run with `options` analyses the library first: no colour analysis or
    /// pixel-comparison index for that query is at hand. Never in single-cell mode.
    bool AnalysisDue(const MosaicOptions& options) const;
    /// Analyses the library for the query `options` choose when `AnalysisDue`; returns
    /// whether it did.
    bool AnalyseLibraryFor(const MosaicOptions& options);
    bool recolorizing_ = false; ///< a "Recolorize" post action is running
    /// `BlendMosaic` of `mosaic`, which lies in its run's whole result where `geometry`
    /// says; `source` holds the same window. Its pixels of the source mask and of the
    /// blurred source, its cells and the source a coloured canvas draws under it are
    /// those of that place. `flatSource`: the source is one colour over the whole
    /// result (a canvas).
    /// Returns "" when the blend was made or stopped, else why it failed (a strip of the
    /// run's blurred source could not be written or read), already logged.
    std::string BlendInWindow(Bitmap24& source, Bitmap24& mosaic, const PartGeometry& geometry,
                              bool flatSource);
    /// The picture laid over `source`'s window: `source` itself, or its blurred copy
    /// (`BlurredSource`), made from `wholeRows`, the rows of the whole picture `source`
    /// holds the window of. Null when the blur stopped or failed (`error`).
    const Bitmap24* BlendPicture(const MosaicOptions& options, const Bitmap24& source,
                                 const PartGeometry& geometry, const PictureRows& wholeRows,
                                 bool flatSource, std::string& error);
    bool LoadBlendMask(const MosaicOptions& options, const ResultWindow& window);
    /// A pause for a loop that does about `workPerCall` units of work between its calls:
    /// the message pump of the busy work whenever `BlurPauseWork` units were done since
    /// the last one (at every call of a blur told to pause after `BlurPauseWork`);
    /// false, to stop, once `AbortRequested` is set.
    FilterPause PausePer(std::int64_t workPerCall);
    bool BlendRows(const Bitmap24& picture, Bitmap24& mosaic, int share, bool perPixel);
    void ApplyPostStep(FilterStep control, bool up, const MosaicOptions& options);
    void RecordPrefilterStep(FilterStep control, bool up, const MosaicOptions& options);
    void StepShadowOffset(FilterStep control, bool up);
    void ShowPostResult(const MosaicOptions& options);
    bool PostStageBusy() const;
    /// Where the post result lies in its run's whole result, the source under it, and
    /// its print density.
    PartGeometry postGeometry_;
    int postDotsPerInch_ = 0;
    /// The post result's name (see `ResultJpegName`), taken with it from the run that
    /// made it: the source it was made of, and the part it is.
    std::string postName_;
    /// The log base name (`LogBaseName`) of the run that made the post result.
    std::string postLogBaseName_;
    /// The log the post stage's lines belong to: its run's, or while it holds no result
    /// the current source's.
    const std::string& PostLogBaseName() const;
    /// Makes `picture`, named `name` (see `ResultJpegName`), what the viewer shows and
    /// saves.
    void HoldForViewer(const Bitmap24& picture, std::string name);
    struct RunClock {
        std::int64_t start = 0; ///< milliseconds at the start of the run
        std::int64_t step = 0;  ///< milliseconds at the start of the current step
        std::int64_t analysis = 0; ///< milliseconds the library analysis took, if it ran
        /// Milliseconds the parts before the last spent on their output and save, and
        /// every part waiting for the save of the one before.
        std::int64_t earlierSaves = 0;
        std::int64_t blending = 0; ///< milliseconds of the parts' blends, blurs left out
    };
    /// Milliseconds the blurs of the blending picture took since the run in progress
    /// (or the last one) started.
    std::int64_t blurMilliseconds_ = 0;
    struct RunOutcome {
        bool failed = false;   ///< a file could not be written: the run ends cleanly
        bool saved = false;    ///< a result file was written
        double matchTotal = 0; ///< the chosen pictures' colour differences of all parts
        /// The print the run writes, begun with its first save.
        std::optional<NewPrint> print;
        /// The final paths of the result files saved, in part order.
        std::vector<std::string> files;
        bool committed = false; ///< the files have their final names
        /// Where the last part lies, once it is drawn and saved: the post stage takes
        /// it with `ResultBitmap` when the run ends finished and its print is whole.
        std::optional<PartGeometry> lastPart;
    };
    void BuildMosaic();
    /// Ends a run that could not get the memory it needed: frees its work pictures,
    /// restores the source and sizes and closes it as a failed run, with a message.
    void EndRunOutOfMemory();
    /// `parts`, or more when the pictures a run holds at once would not fit in the
    /// memory the system can still give: `kSplitParts` + 1 when even that many would not.
    int PartsTheMemoryHolds(int parts) const;
    void PrepareVideoFolder();
    /// Decides into how many parts the run is split (`PartCount`). Returns why the run
    /// cannot be made, already shown in a message, or "" when it can.
    std::string PlanSplit();
    /// Logs a run refused before it started, for `reason`, and saves the log.
    void LogRefusedRun(const std::string& reason);
    /// Before the run's first result file is written: begins the run's print in the
    /// result folder, which settles what runs cut short left there (logged). False,
    /// with the run failed, a message and the reason logged, when it cannot begin.
    bool BeginPrint(RunOutcome& outcome);
    /// Where the current part's file is written until the print is whole; the test
    /// seam `BeforePrintFileOperation` sees it first.
    std::string PartWritePath(RunOutcome& outcome);
    /// At the end of a run: when every file of the print is saved, the files take their
    /// final names, replacing the earlier print of the source (see PrintFiles.h), logged
    /// and kept in `SavedPrintFiles`; otherwise what the run wrote is removed.
    void FinishPrint(RunOutcome& outcome);
    /// The source's file name without its last four characters: the result files' base.
    std::string ResultBaseName() const;
    /// Part `CurrentPart` of the run, which holds `window` of the whole result; the first
    /// part also matches the whole grid.
    void BuildPart(const MosaicOptions& options, const ResultWindow& window, RunClock& clock,
                   RunOutcome& outcome);
    /// `window` of the run in progress, with its own cells and the source it draws.
    PartGeometry PartGeometryOf(const ResultWindow& window) const;
    /// Draws the (filtered) source, stretched over the whole result, onto `picture`,
    /// which holds `window` of it.
    void DrawScaledSource(Bitmap24& picture, const ResultWindow& window) const;
    /// The cell patches of the source stretched over the whole result, read without
    /// drawing it: what CopyCellPatch would take from such a picture.
    StretchedPatchReader ScaledSourceReader() const;
    /// Whether the run's canvas is one colour: a coloured canvas, or the alpha mask's
    /// own (F4 = 1).
    bool RunCanvasIsFlat(const MosaicOptions& options) const;
    /// `picture` := `window` of the run's canvas: the colour a coloured canvas or the
    /// alpha mask asks for, else the scaled source.
    void DrawRunCanvas(Bitmap24& picture, const MosaicOptions& options,
                       const ResultWindow& window);
    void OutputPart(const MosaicOptions& options, const ResultWindow& window,
                    RunOutcome& outcome);
    /// Saves the result file of the part, with "Autosave". The JPEG of a part followed by
    /// another is encoded and written on another core while the next part is queried.
    void SaveResultFile(const MosaicOptions& options, RunOutcome& outcome);
    struct SaveResult {
        std::string error;
        bool cancelled = false; ///< the save stopped on `AbortRequested`: no file written
        Bitmap24 picture;       ///< a save meanwhile: the picture it took, handed back
    };
    /// The save of the previous part still running, and where its log lines go.
    struct PendingSave {
        std::string fileName, writeTo;
        std::size_t logAt = 0;
        std::future<SaveResult> done;
    };
    std::optional<PendingSave> pendingSave_;
    void SaveJpegMeanwhile(const std::string& writeTo);
    /// Waits for the previous part's save and records how it went, as if it had ended
    /// before this part began.
    void FinishPendingSave(RunOutcome& outcome);
    /// Logs and warns about a save of the file named `fileName` (its final name),
    /// written as `writeTo`, that was aborted or failed, at `logAt` of `RunLog`;
    /// records a save that was made.
    void RecordSave(const SaveResult& result, const std::string& fileName,
                    const std::string& writeTo, std::size_t logAt, RunOutcome& outcome);
    std::string ResultFilePath(const std::string& extension) const;
    void ShowResultThumbnail();
    void CloseRun(const RunClock& clock, const RunOutcome& outcome);
    void LearnSpeedFactors(const RunClock& clock, const RunOutcome& outcome);
    /// Saves `RunLog` as the result folder's "<baseName>.log" (the name of the source
    /// the logged work was made of) after what earlier sessions wrote there, making the
    /// folder when it is missing; a failure is shown as a warning.
    void SaveRunLogBesideResult(const std::string& baseName);
    RunLogFiles runLogFiles_;
    std::string PrepareCellRendering(const MosaicOptions& options, CellRenderContext& context);
    /// Draws the cells that reach into `window` of the whole result into `ResultBitmap`,
    /// which holds that window; see `GenerateMosaic()`.
    bool GenerateMosaic(const ResultWindow& window);
    void FitPartPictures(CellRenderContext& context, const ResultWindow& window);
    /// Draws cell `counter` (at `column`, `row` unless the build is random) with `cell`
    /// as its working picture onto `ResultBitmap`, which holds `window`. Returns false,
    /// drawing nothing, when the cell does not reach into the window.
    bool RenderCell(const MosaicOptions& options, CellRenderContext& context,
                    const ResultWindow& window, int column, int row, int counter, Bitmap24& cell);
    /// True when drawing a cell of `window` touches nothing but its own area of the
    /// result and reads its picture from memory, and the columns' cells do not reach
    /// into one another: then the columns may be drawn side by side on the pool.
    bool ColumnsDrawApart(const MosaicOptions& options, const CellRenderContext& context,
                          const ResultWindow& window) const;
    void RenderColumnBands(const MosaicOptions& options, CellRenderContext& context,
                           const ResultWindow& window);
    void RenderCellsInTurn(const MosaicOptions& options, CellRenderContext& context,
                           const ResultWindow& window, Bitmap24& videoFrame);
    /// The next run's checkerboard follows from the last column's first cell, once the
    /// drawing that holds that column reaches it.
    void CarryParityFromLastColumn(const ResultWindow& window);
    /// The fitted picture of the cell at `column`, `row` already in memory; null when it
    /// must be read from its file.
    const Bitmap24* FittedCellPicture(const CellRenderContext& context, int column, int row) const;
    bool LoadCellPicture(CellRenderContext& context, int column, int row, Bitmap24& cell);
    bool ApplyCellEffect(const MosaicOptions& options, CellRenderContext& context, Bitmap24& cell);
    /// Whether the source mask, stretched over the whole result of `window`, lets a cell
    /// be drawn at whole-result pixel (x, y).
    bool SourceMaskAllows(int sourceMaskIndex, const ResultWindow& window, int x, int y) const;
    void DrawShadow(const CellRenderContext& context, int x, int y);
    void BlendCellIntoResult(const MosaicOptions& options, const CellRenderContext& context,
                             int column, int row, int x, int y, Bitmap24& cell);
    int BaseCellSide(const MosaicOptions& options) const;
    /// The cell side of the grid's pitch: the base side, scaled by "Pattern" when on.
    int PitchCellSide(const MosaicOptions& options) const;
    /// The cell height of a cell of `side` pixels for the pattern kind.
    int CellHeightFor(int side) const;
    int PrintDensity(const MosaicOptions& options) const;
    void ApplyPatternShape(int side);
    /// How much longer than a plain run the options make a run: masks, overlays,
    /// effects and the "Pattern" scale.
    double RenderTimeFactor(const MosaicOptions& options) const;
    /// The saving time the fitted curves over the JPEG quality give for a result of
    /// `megabytes`, before anything learned, and the JPEG compression ratio (1 for
    /// bitmaps).
    struct SaveFormula {
        float ratio = 1.0f;
        double seconds = 0;
    };
    static SaveFormula FormulaSaveTime(const MosaicOptions& options, int megabytes);
    /// The work of saving a picture of `megabytes` with `options`, the size axis of
    /// `SaveTimes`: every megabyte is encoded, and what is written costs more again.
    static double SaveWork(const MosaicOptions& options, double megabytes);
    /// Seconds the saves of the current result with `options` are expected to take,
    /// one for each of its `parts`.
    double ResultSaveSeconds(const MosaicOptions& options, int parts) const;
    /// The parts of the current result by the split limit alone.
    int PartsBySplitLimit() const;
    /// The whole result's pixels in millions.
    double ResultMegapixels() const;
    void ComputeCellCounts(const MosaicOptions& options, int width, int height);
    bool FitGridLimits(MosaicOptions& options, int width, int height);
    void EstimateJpegTime(const MosaicOptions& options);
    void ShowSplitDecision();
    void ShowZoomPreview(const MosaicOptions& options);
    void PlaceRandomly(int k, int resultSide, int cellSide, ZeroedArray<std::int16_t>& origins);
    void ShowSourceThumbnail(const MosaicOptions& options);
    /// The chosen alpha mask (the masks folder's file named after the mask combo's
    /// item) stretched to `width` x `height`, loaded through `MaskBitmap`. Empty when
    /// the file is missing or unreadable: then every pixel counts as inside the mask.
    Bitmap24 LoadAlphaMask(const MosaicOptions& options, int width, int height);
    // Paint board.
    void SwitchOffRandomBuild();
    void StretchSourceToResult();
    /// Shows the whole `ResultBitmap` on the board and forgets the painted cells.
    void ShowNewBoard();
    /// Cell (column, row, k) under the pen; false outside the picture or the grid.
    bool CellUnderPen(const MosaicOptions& options, int& column, int& row, int& k) const;
    void PaintCell(const MosaicOptions& options, int column, int row, int k);
    void EraseCell(const MosaicOptions& options, int k);
    void ShowMemoryUse();
    int lastMissingCell_ = 0;    ///< the cell whose missing picture was logged last
    int lastUnreadableCell_ = 0; ///< the cell whose unreadable mask was reported last

    /// Seeds the random generator from the clock unless `SeedFromClock` is clear.
    void SeedRandom();
    /// Appends a library to the settings file, the library combo and slot `slot` of
    /// `LibraryPathTable`.
    void RegisterLibrary(const std::string& name, const std::string& listFile, int slot);
    /// The path-table slot of an item appended to the library combo: after the
    /// registered libraries and after a temporary library the combo may show.
    int NextLibrarySlot(const MosaicOptions& options) const;
    /// Puts `fileName` first in the picture history of settings `section`, shown in
    /// `combo`, keeping at most the history limit + 1 of the 25 slots.
    void UpdateSourceHistory(const char* section, Control combo, const std::string& fileName);

    // Sub-picture and single-cell modes.
    /// The side of a piece: the cell size table at the sub-cell size combo's item.
    int SubCellSide(const MosaicOptions& options) const;
    /// How far apart the pieces of `side` pixels are cut in the current divisions: side
    /// by side while they fit across the picture, closer (overlapping) when they do not.
    int SubPiecePitch(int side) const;
    /// Shows the divisions in `SubCells`.
    void ShowDivisions();
    /// Drops the "Single cell Quorvexing" item of the library combo (when it is the
    /// last) and selects `selected` (nothing when it is no item).
    void DropSingleCellItem(const MosaicOptions& options, int selected);
    struct Decomposition;
    bool CheckDecomposition(const MosaicOptions& options, Decomposition& plan);
    bool WritePieces(const Decomposition& plan, std::vector<std::string>& pieces, int& cut,
                     std::vector<DecodedPicture>& decoded);
    /// Ends a decomposition: not busy, the start button's glyph back, `status` shown.
    void EndDecomposition(std::string_view status);
    /// Selects the temporary library `name` whose list is `listFile` in the library
    /// combo: the item it has, or a new one when a path-table slot is free. False, with
    /// a message, when there is none.
    bool SelectTemporaryLibrary(const MosaicOptions& options, const std::string& name,
                                const std::string& listFile);
    /// Draws every library picture at 24 x 24 by hue across and lightness down in
    /// `SubCellMap`.
    void ShowColourMap();

    // Library-building tab and multi-file mode.
    void MeasurePictures(const std::vector<std::string>& files);
    /// Appends `line` to the run log and shows it.
    void LogLine(const std::string& line);
    bool CutPictureIntoCells(const std::string& path, int k, int cellSide,
                             std::vector<std::string>& cells);
    void ShowMultiFileOverview(const MosaicOptions& options, int cellCount);

    // Photo mixer.
    /// The full-size mix of the shape and type chosen, with the pattern's divisions
    /// sized for `left`; empty when it would be past the picture limits.
    Bitmap24 MixFullSize(const MosaicOptions& options, const Bitmap24& left, const Bitmap24& right);
    /// Saves `mix` as the result folder's "Photo-Mix.jpg"; the error, empty on success.
    std::string SaveMix(const Bitmap24& mix, int quality);

    // Shared by the matchers and the similarity search.
    /// `LibraryCount` limited to the table capacity.
    int LibrarySize() const;
    /// `RefuseEmptyLibrary` when no library picture can be placed (none at all, or every
    /// one missing); returns whether it refused.
    bool RefuseUnusableLibrary();
    /// Warns "Library is empty" and, while the engine is busy, sets `AbortRequested` to
    /// stop the work in progress.
    void RefuseEmptyLibrary();
    /// The mean-red window of a patch for the accuracy gauge position, within 1..N.
    CandidateRange CandidateWindow(int meanRed, int accuracy) const;
    /// How many of the best `count` candidates a cell chooses from (at least 0).
    int ChoiceWindow(int count) const;
    /// The first picture from `from` on, wrapping after `last`, that is not missing; 0
    /// when there is none.
    int NextUsablePicture(int from, int last) const;
    /// "Use every picture": places the running picture (or with `randomize` a random
    /// one from 1..N-1) in the cell and moves `running` on, skipping missing pictures.
    void PlaceEveryPicture(int column, int row, bool randomize, int& running);
    /// Visits the cells column by column for a query. With "Use every picture" each
    /// cell takes the next picture. Otherwise the cells are taken in batches: `score`
    /// gets each cell's patch of the scaled source and ranks its candidates, on all
    /// cores (or, with `scoreInOrder`, on this thread just before the cell's choice,
    /// for scoring that draws random numbers); then `choose` places the cells one by
    /// one in cell order. The window is pumped between batches, which are sized to
    /// take a small part of the pumping interval; an abort ends the query after the
    /// batch. The gauge moves every tenth matched cell.
    void VisitQueryCells(
        const MosaicOptions& options, bool scoreInOrder,
        const std::function<void(const QueryCell&, const Bitmap24& patch, CellCandidates&)>&
            score,
        const std::function<void(const QueryCell&, CellCandidates&)>& choose);
    /// How many of the best of `count` candidates a cell's choice can reach: the choice
    /// window (n = 0 for `wholeLibrary`, see `CellCandidates`), or as far as repeat
    /// avoidance walks when `apart`.
    int ChoiceReach(int count, bool apart, bool wholeLibrary) const;
    /// How many pictures of `window` are not missing.
    int PresentPictures(CandidateRange window) const;
    /// Scores the pictures of `window` that are not missing by `scoring` and ranks the
    /// best of them into `cell` (as many as `reach` asks for the count scored and
    /// whether it is the whole library); when none is left, the whole library instead.
    void RankColourCandidates(const PatchColour& patch, CandidateRange window,
                              ColourScoring scoring, const std::function<int(int, bool)>& reach,
                              CellCandidates& cell) const;
    /// Places one of `cell`'s ranked candidates in the cell `at`: the candidate tables
    /// take the ranked entries, and the cell gets one of the n best at random, or with
    /// `apart` the one `ChooseApart` finds for the distance gauge position `distance`.
    /// Returns the chosen picture's mean colour difference.
    float PlaceRanked(const QueryCell& at, const CellCandidates& cell, bool apart,
                      int distance);
    /// Trunc of the patch's means into the cell's three mean planes of `CellGrid`.
    void SetGridMeans(int column, int row, const PatchColour& patch);

    // Colour matching and repeat avoidance.
    /// `IntelligentChoice` for the distance gauge position `distance`.
    void ChooseApart(int count, int column, int row, int n, int distance);
    int NextCandidate(int current, int count, int n, int cap);

    // Pixel comparison.
    /// Ranks the pictures of the cell's mean-red window that are not missing by their
    /// sample grids against `cellGrid`, at the entries inside its mask. `library` holds
    /// the compared part of every picture's grid, packed by position.
    void RankComparisonCandidates(const std::uint8_t* cellGrid, const ComparedLibrary& library,
                                  int accuracy, CellCandidates& cell) const;

    // Cell editing.
    /// Whether `ResultBitmap` was drawn for the current layout and grid, so that its
    /// cells lie where the layout puts them.
    bool ResultFitsLayout() const;

    // Similarity search.
    /// The body of `SearchSimilar`, run while the engine is busy with it.
    void RankSimilar(SimilarityCaller caller, int editorPicture);
    void DrawTileSheet(SimilarityCaller caller, int count, const PatchColour& target,
                       const MosaicOptions& options);

    EngineHost& host_;
};

/// A canvas colour as the run log and the preset files name it: a standard colour name
/// ("clWhite") or "$" and the window colour value in eight hexadecimal digits.
std::string ColourText(Rgb8 colour);

/// The colour a colour string names: a standard colour name of `ColourText` (any
/// case), "$" and up to eight hexadecimal digits, or decimal digits, of a window colour
/// 00BBGGRR. Nullopt for anything else, including values above $00FFFFFF (system
/// colours, which have no fixed red, green and blue).
std::optional<Rgb8> ColourFromText(std::string_view text);

/// The red, green and blue of a window colour as a 32-bit colour with alpha 255
/// (alpha in bits 24-31, red 16-23, green 8-15, blue 0-7).
std::uint32_t Col24ToCol32(Rgb8 colour);
