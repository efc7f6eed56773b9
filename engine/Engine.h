// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "Canvas.h"
#include "EngineHost.h"
#include "ZeroedArray.h"

#include <array>
#include <cstdint>
#include <string>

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
    CellSize,           ///< ComboBox3
    PrintSize,          ///< ComboBox4
    Density,            ///< ComboBox5
    MixerSize,          ///< ComboBox23
    RandomPattern,      ///< CheckBox12: "Random pattern"
    Pattern,            ///< CheckBox33: "Pattern"
    RandomPatternGauge, ///< GaugeBar3
    PatternGauge,       ///< GaugeBar17
};

/// Which open button asked `SourceFileRead` for a picture.
enum class SourceButton {
    Creator,    ///< SpeedButton4, Creator tab: the source picture
    Background, ///< SpeedButton19, Special tab: the background picture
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
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> CandidateScores{};
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> CandidateIndices{};
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> UsageCount{};
    /// Pixel-comparison samples: per library picture 48 x 48 samples of red, green,
    /// blue and a mask flag, with a sort key and an index per picture.
    ZeroedArray<std::uint8_t> ComparisonSamples;
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> ComparisonKeys{};
    std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> ComparisonIndex{};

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
    std::array<std::int32_t, EngineLimits::kSplitParts + 1> SplitBoundaries{};
    /// Factors F1..F4 of the four mask lists, by list position 0..99.
    struct MaskFactors {
        std::array<std::array<float, EngineLimits::kMaskListEntries>, 4> alphaMask{}, overlay{},
            sourceMask{}, overlay32{};
    } MaskFactorTables;
    std::array<std::uint8_t, EngineLimits::kPrefilterSteps + 1> PrefilterSequence{};
    int PrefilterCount = 0;

    // --- Scalars ----------------------------------------------------------------------
    bool EngineBusy = false;
    bool AbortRequested = false;
    std::uint8_t PreviewMode = 0; ///< 0 normal, 1 preview run, 2 restoring after a preview
    bool LibraryDirty = false;
    std::uint8_t AnalysisMethod = 1; ///< 1 colour analysis, 2 pixel comparison
    bool SingleCellMode = false;
    int LibraryCount = 0;
    int VariationCount = 0;
    int AccuracyValue = 66;
    int PatternKind = 0;
    int ResultWidth = 0, ResultHeight = 0, FullResultWidth = 0;
    int CellsAcross = 0, CellsDown = 0;
    int CellWidth = 48, CellHeight = 48; ///< 1..255
    int CellDivisions = 15;
    int HalfCellShiftX = 0, HalfCellShiftY = 0;
    int ResultMegabytes = 0;
    int SplitLimitMegabytes = 45;
    int PartCount = 1, CurrentPart = 1;
    int PartOverlap = 0;
    int PreviewBoxWidth = 0, PreviewBoxHeight = 0;
    double RunStartTime = 0;
    Rgb8 CanvasColor{255, 255, 255};
    int MaskIndex = 0, OverlayIndex = 0, SourceMaskIndex = 0;
    int ShadowOffsetX = 5, ShadowOffsetY = 5;
    float MemoryMatchFactor = 1.0f;
    float ProcessSpeed = 1.0f;
    float JpegSaveEstimate = 0;
    double MatchSum = 0;
    bool KeepResultBackground = false;
    bool PaintBoardMapped = false;
    int SourceLoaded = 0;
    bool StartupComplete = false;
    bool SettingsLoading = false;
    bool BlendBlurReady = false;
    bool JpegProgressActive = false;
    int GaugeFullWidth = 100;
    std::string SourceFileName, ResultFileName, ResultFolder, LogBaseName, VideoFolder;
    std::string ApplicationTitle = "Quorvex 6.0";
    /// Folder of the alpha masks and overlays, with a trailing "/".
    std::string MasksFolder;
    /// Full path of the settings file.
    std::string SettingsFile;
    /// The font of the text printed under results.
    FontSpec ResultTextFont;
    /// JPEG quality of the result, from the "Jpg quality" gauge.
    int ResultJpegQuality = 90;

    // --- Work bitmaps -----------------------------------------------------------------
    Bitmap24 SourceCopy, SourceBitmap, ScaledSource, ResultBitmap, PostResult, SubPictureSource,
        ResultThumbnail, MaskBitmap, PreviewBitmap, BlurredSource, CellBitmap;

    // --- Result size, cell layout and time estimates -----------------------------------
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

    EngineHost& Host() { return host_; }
    ProgressGauge Gauge() { return {host_, GaugeFullWidth}; }

  private:
    int BaseCellSide(const MosaicOptions& options) const;
    void ApplyPatternShape(int side);
    void ComputeCellCounts(const MosaicOptions& options, int width, int height);
    bool FitGridLimits(MosaicOptions& options, int width, int height);
    void EstimateJpegTime(const MosaicOptions& options);
    void ShowSplitDecision();
    void ShowZoomPreview(const MosaicOptions& options);
    void PlaceRandomly(int k, int resultSide, int cellSide, ZeroedArray<std::int16_t>& origins);
    void ShowSourceThumbnail(const MosaicOptions& options);
    Bitmap24 LoadCellMask(const MosaicOptions& options);
    void SampleCell(int k, const Bitmap24& mask, int stepX, int stepY);

    EngineHost& host_;
};

/// The red, green and blue of a window colour as a 32-bit colour with alpha 255
/// (alpha in bits 24-31, red 16-23, green 8-15, blue 0-7).
std::uint32_t Col24ToCol32(Rgb8 colour);
