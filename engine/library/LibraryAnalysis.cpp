// SPDX-License-Identifier: GPL-3.0-or-later
// The colour signature of every library picture, the mean-red order of the library
// and the lookup table that narrows the matcher's search to nearby mean reds.
//
// Decoding is what users wait for, so pictures are decoded, blurred and fitted to the
// cell on all cores, a batch at a time. Everything else (random draws, sampling, the
// run log, the windows) happens on the calling thread in library order, so the result
// is the same bit for bit as a sequential analysis.
#include "Engine.h"

#include "NumberText.h"
#include "Random.h"
#include "cells/CellFitting.h"
#include "common/ColourConversions.h"
#include "common/ShellSortWithIndex.h"
#include "library/LibraryOrder.h"
#include "library/LibraryPictures.h"
#include "matching/PatchSampling.h"

#include <QThreadPool>

#include <algorithm>

namespace {

constexpr int kMaskGreenThreshold = 10;
constexpr int kGaugeEvery = 10;
// Fitted pictures are small; batches of pictures kept at full size (random-pixel
// sampling) are one per core, so that memory stays bounded by the core count.
constexpr int kFittedBatch = 64;
constexpr double kSignatureScale = 10000;

// What a missing or unreadable picture carries: the matchers skip such pictures, so
// this only decides its place in the mean-red order.
const PatchColour kNeutralGrey = PatchColourOf(128, 128, 128);

/// Mean red, green, blue, hue, lightness and saturation, each Trunc(x * 10000).
struct Signature {
    std::int32_t r = 0, g = 0, b = 0, h = 0, l = 0, s = 0;
};

std::int32_t Scaled(double value)
{
    return TruncToInt(value * kSignatureScale);
}

Signature SignatureOf(const PatchColour& mean)
{
    return {Scaled(mean.r),     Scaled(mean.g),     Scaled(mean.b),
            Scaled(mean.hls.h), Scaled(mean.hls.l), Scaled(mean.hls.s)};
}

struct AnalysisSettings {
    PictureFitting fitting;
    int stepX = 1, stepY = 1;
    bool randomPixels = false;
    int randomPixelCount = 0;
    Bitmap24 mask; ///< at cell size; empty: every pixel counts
};

/// Takes the signature of every library picture into `signatures` (positions 1..n),
/// keeping the neutral one for pictures that cannot be read, and their keys into
/// `LibraryRedKeys`.
class LibrarySigner {
  public:
    LibrarySigner(Engine& engine, const BusyWork& busy, AnalysisSettings settings,
                  std::vector<DecodedPicture> decoded)
        : engine_(engine), busy_(busy), settings_(std::move(settings)),
          decoded_(std::move(decoded))
    {
    }

    /// False when the user aborted.
    bool Run(std::vector<Signature>& signatures)
    {
        const int n = engine_.LibraryCount;
        const int batchSize = settings_.randomPixels
                                  ? std::max(QThreadPool::globalInstance()->maxThreadCount(), 1)
                                  : kFittedBatch;
        for (int first = 1; first <= n; first += batchSize) {
            const int last = std::min(n, first + batchSize - 1);
            std::vector<PreparedPicture> batch = PrepareBatch(first, last);
            if (engine_.AbortRequested)
                return false;
            for (int i = first; i <= last; ++i)
                Sign(i, batch[std::size_t(i - first)], signatures[std::size_t(i)]);
            busy_.PumpMessages();
            if (engine_.AbortRequested)
                return false;
        }
        return true;
    }

  private:
    std::vector<PreparedPicture> PrepareBatch(int first, int last)
    {
        const std::span<const std::string> paths(&engine_.CellFileNames[std::size_t(first)],
                                                 std::size_t(last - first + 1));
        std::vector<Bitmap24> decoded(paths.size());
        for (int i = first; i <= last && std::size_t(i) < decoded_.size(); ++i)
            if (decoded_[std::size_t(i)].path == paths[std::size_t(i - first)])
                decoded[std::size_t(i - first)] = std::move(decoded_[std::size_t(i)].picture);
        // The window stays alive while the batch is decoded, and an abort stops it
        // after the pictures in progress.
        return PreparePictures(
            paths, settings_.fitting,
            [this] {
                busy_.PumpMessages();
                return !engine_.AbortRequested;
            },
            decoded);
    }

    void Sign(int i, PreparedPicture& prepared, Signature& signature)
    {
        const std::string& path = engine_.CellFileNames[std::size_t(i)];
        if (prepared.state != PreparedPicture::State::Ready) {
            engine_.MissingFileFlag = true;
            engine_.PictureMissing[std::size_t(i)] = true;
            engine_.RunLog.push_back(PreparationLogLine(path, prepared));
            return;
        }
        const PatchColour mean =
            settings_.randomPixels
                ? RandomPixelsMeanColour(prepared.picture, settings_.randomPixelCount)
                : MaskedMeanColour(prepared.picture, settings_.mask, settings_.stepX,
                                   settings_.stepY, kMaskGreenThreshold);
        signature = SignatureOf(mean);
        engine_.FittedLibraryPictures.Keep(i, path, std::move(prepared.picture));
        engine_.LibraryRedKeys[std::size_t(i)] = signature.r;
        if (i % kGaugeEvery == 0)
            engine_.Host().SetGaugeWidth(
                TruncToInt(double(engine_.GaugeFullWidth) / engine_.LibraryCount * i));
    }

    Engine& engine_;
    const BusyWork& busy_;
    const AnalysisSettings settings_;
    std::vector<DecodedPicture> decoded_; ///< by library position
};

} // namespace

void Engine::SeedRandom()
{
    if (SeedFromClock)
        Randomize();
}

Engine::AnalysisKey Engine::ColourAnalysisKey(const MosaicOptions& options) const
{
    AnalysisKey key = ComparisonKey();
    key.blur = options.blurForAnalysis;
    key.randomPixels = options.randomPixels;
    if (options.randomPixels)
        key.randomPixelCount = options.randomPixelCount;
    else
        key.mask = options.alphaMaskName;
    return key;
}

Engine::AnalysisKey Engine::ComparisonKey() const
{
    AnalysisKey key;
    key.cellWidth = CellWidth;
    key.cellHeight = CellHeight;
    key.divisions = CellDivisions;
    return key;
}

bool Engine::AnalysisDue(const MosaicOptions& options) const
{
    if (SingleCellMode)
        return false;
    if (options.pixelComparison)
        return LibraryDirty || comparisonAnalysedFor_ != ComparisonKey();
    return LibraryDirty || colourAnalysedFor_ != ColourAnalysisKey(options);
}

bool Engine::AnalyseLibraryFor(const MosaicOptions& options)
{
    if (!AnalysisDue(options))
        return false;
    if (options.pixelComparison) {
        IndexDatabase();
    } else {
        LibraryDirty = true; // the colour analysis only works on a library marked dirty
        AnalyseLibrary();
    }
    return true;
}

void Engine::AnalyseLibrary()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    std::vector<DecodedPicture> decoded;
    decoded.swap(DecodedPieces);
    if (!LibraryDirty || SingleCellMode)
        return;
    const int n = LibraryCount;
    if (n <= 0) {
        RefuseEmptyLibrary();
        return;
    }
    host_.SetStatus(" Analysing database...");
    const MosaicOptions options = Options();
    AnalysisSettings settings;
    settings.fitting = {CellWidth, CellHeight, options.blurForAnalysis, !options.randomPixels};
    settings.stepX = SamplingStep(CellWidth, std::max(CellDivisions, 1));
    settings.stepY = SamplingStep(CellHeight, std::max(CellDivisions, 1));
    settings.randomPixels = options.randomPixels;
    settings.randomPixelCount = RandomPixelCount(options.randomPixelCount);
    if (settings.randomPixels)
        SeedRandom();
    else
        settings.mask = LoadAlphaMask(options, CellWidth, CellHeight);

    // Every position has its order entry and key before any picture is read, so a
    // picture that cannot be read keeps its place and its path through the sort.
    const Signature neutral = SignatureOf(kNeutralGrey);
    std::vector<Signature> signatures(std::size_t(n) + 1, neutral);
    LibraryRedKeys[0] = 0;
    LibrarySortOrder[0] = 0;
    for (int i = 1; i <= n; ++i) {
        LibrarySortOrder[std::size_t(i)] = i;
        LibraryRedKeys[std::size_t(i)] = neutral.r;
        PictureMissing[std::size_t(i)] = false;
    }
    MissingFileFlag = false;
    // Unblurred pictures fitted to the cell are what the cells are drawn from.
    FittedLibraryPictures.Start(CellWidth, CellHeight, n,
                                !options.blurForAnalysis && !options.randomPixels);

    if (!LibrarySigner(*this, busy, std::move(settings), std::move(decoded)).Run(signatures))
        return;

    ShellSortWithIndex(LibraryRedKeys, LibrarySortOrder, n);
    // The planes are filled at the pictures' old positions; the reorder moves them
    // together with the paths.
    auto& planes = LibraryColorPlanes;
    for (int i = 1; i <= n; ++i) {
        const Signature& s = signatures[std::size_t(i)];
        planes.red[std::size_t(i)] = float(s.r / kSignatureScale);
        planes.green[std::size_t(i)] = float(s.g / kSignatureScale);
        planes.blue[std::size_t(i)] = float(s.b / kSignatureScale);
        planes.hue[std::size_t(i)] = float(s.h / kSignatureScale);
        planes.lightness[std::size_t(i)] = float(s.l / kSignatureScale);
        planes.saturation[std::size_t(i)] = float(s.s / kSignatureScale);
    }
    ReorderLibrary();
    MeanRedLookup = BuildMeanRedLookup(LibraryRedKeys, n);

    // A dirty library may have changed: an index taken before no longer belongs to it.
    comparisonAnalysedFor_.reset();
    colourAnalysedFor_ = ColourAnalysisKey(options);
    LibraryDirty = false;
    Gauge().Clear();
    if (MissingFileFlag) {
        host_.Warning("Library processed errors (file not found).\r\nPlease check your log file "
                      "for details");
        MissingFileFlag = false;
    }
}
