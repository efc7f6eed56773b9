// SPDX-License-Identifier: GPL-3.0-or-later
// Laying the source picture over the finished mosaic: at the blend gauge's share,
// through the source mask as a per-pixel share, through a blurred copy of the source,
// or (for "Recolorize") through the source reduced to one flat colour per cell.
#include "Engine.h"

#include "NumberText.h"
#include "PictureFile.h"
#include "PoolWork.h"
#include "ResultWindow.h"
#include "common/PictureFilters.h"
#include "matching/PatchSampling.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

// The source's share of a pixel when the source mask is the alpha, by the mask's red:
// white in the mask shows the mosaic, black the pure source. It is 100 - red x 100 / 255
// truncated; that quotient is whole where 255 divides it and at least 1/255 away from
// a whole number elsewhere, so the truncation is 100 minus the quotient rounded up.
constexpr std::array<std::uint8_t, 256> kMaskShares = [] {
    std::array<std::uint8_t, 256> shares{};
    for (int red = 0; red < 256; ++red)
        shares[std::size_t(red)] = std::uint8_t(100 - (red * 100 + 254) / 255);
    return shares;
}();

// Pixels whose shares `BlendRow` spreads to their bytes at once, in a buffer on the stack.
constexpr int kShareStretch = 256;

// under := (over x a + under x (100 - a)) / 100 for the first `width` pixels of one row,
// per channel, where a is `share`, or, with `mask`, the pixel's share from its mask red.
// The shares are spread to bytes a stretch at a time, so that the blend itself is one
// loop over bytes in 16 bits (the sum is at most 25,500), which the compiler vectorises,
// division by 100 included. Bytes past the pixels (the row's padding) are not touched.
void BlendRow(const std::uint8_t* over, const std::uint8_t* mask, std::uint8_t* under, int width,
              int share)
{
    std::array<std::uint8_t, 3 * kShareStretch> shares;
    if (!mask)
        shares.fill(std::uint8_t(share));
    for (int first = 0; first < width; first += kShareStretch) {
        const int count = std::min(kShareStretch, width - first);
        if (mask)
            for (int x = 0; x < count; ++x) {
                const std::uint8_t a = kMaskShares[mask[3 * (first + x) + 2]];
                shares[std::size_t(3 * x)] = shares[std::size_t(3 * x + 1)] =
                    shares[std::size_t(3 * x + 2)] = a;
            }
        const std::uint8_t* in = over + 3 * first;
        std::uint8_t* out = under + 3 * first;
        for (int i = 0; i < 3 * count; ++i) {
            const std::uint8_t a = shares[std::size_t(i)];
            out[i] = std::uint8_t(std::uint16_t(in[i] * a + out[i] * std::uint8_t(100 - a)) / 100);
        }
    }
}

// One row of a band, its pointers taken by the thread that owns the pictures.
struct BlendRowJob {
    const std::uint8_t* over;
    const std::uint8_t* mask;
    std::uint8_t* under;
};

bool Covers(const Bitmap24& picture, int width, int height)
{
    return picture.Width() >= width && picture.Height() >= height;
}

// Row `y` of what `reader` reads, a picture `width` pixels wide, into `bytes`.
void ScaledRow(const StretchedPatchReader& reader, int width, int y, std::uint8_t* bytes)
{
    Bitmap24 row(width, 1);
    reader.CopyPatch(0, y, row);
    std::copy_n(row.ScanLine(0), 3 * std::size_t(width), bytes);
}

// The source stretched over the whole result with every cell of the whole grid one
// flat colour, that of one of its own pixels: the picture reduced to one pixel per cell
// and stretched back, both nearest-pixel. Every window of it is cut from the same
// whole, so a part of a split run is flattened as the run of one part is.
class FlatCellSource {
  public:
    explicit FlatCellSource(const PartGeometry& geometry)
        : width_(geometry.window.wholeWidth), height_(geometry.window.height),
          cells_(CellColours(geometry)), reader_(cells_, width_, height_, {0, 0, width_, height_})
    {
    }
    // Row `y` of the whole flattened source into `bytes`.
    void Row(int y, std::uint8_t* bytes) const { ScaledRow(reader_, width_, y, bytes); }
    // Without a grid or a source there is nothing to flatten.
    bool IsEmpty() const { return cells_.IsEmpty(); }
    // `picture` := `window`'s columns of the whole flattened source.
    void DrawWindow(Bitmap24& picture, const ResultWindow& window) const
    {
        StretchDraw(picture, window.WholeOnPicture(), cells_, cells_.Bounds());
    }

  private:
    // One pixel per cell: the scaled source's pixel that a nearest-pixel reduction of
    // the whole result to the grid's size picks. Empty without a grid or a source.
    static Bitmap24 CellColours(const PartGeometry& geometry)
    {
        const int width = geometry.window.wholeWidth, height = geometry.window.height;
        if (geometry.cellsAcross < 1 || geometry.cellsDown < 1 || geometry.source.IsEmpty() ||
            width < 1 || height < 1)
            return {};
        const StretchedPatchReader scaled(geometry.source, width, height, {0, 0, width, height});
        Bitmap24 cells(geometry.cellsAcross, geometry.cellsDown);
        std::vector<std::uint8_t> row(3 * std::size_t(width));
        for (int j = 0; j < cells.Height(); ++j) {
            ScaledRow(scaled, width, NearestSourceIndex(j, height, cells.Height()), row.data());
            std::uint8_t* out = cells.ScanLine(j);
            for (int i = 0; i < cells.Width(); ++i)
                std::copy_n(row.data() +
                                3 * std::size_t(NearestSourceIndex(i, width, cells.Width())),
                            3, out + 3 * i);
        }
        return cells;
    }

    int width_, height_;
    Bitmap24 cells_;
    StretchedPatchReader reader_;
};

} // namespace

bool Engine::BlendsSource(const MosaicOptions& options)
{
    return options.blend || options.useAsAlpha;
}

bool Engine::BlursBlendPicture(const MosaicOptions& options)
{
    return BlendsSource(options) && options.alwaysBlur && options.blurAmount > 0;
}

void Engine::BlendMosaic(Bitmap24& source, Bitmap24& mosaic)
{
    BlendMosaic(source, mosaic,
                PartGeometryOf(ResultWindow::Whole(mosaic.Width(), mosaic.Height())));
}

void Engine::BlendMosaic(Bitmap24& source, Bitmap24& mosaic, const PartGeometry& geometry)
{
    BlendInWindow(source, mosaic, geometry, false);
}

std::string Engine::BlendInWindow(Bitmap24& source, Bitmap24& mosaic, const PartGeometry& geometry,
                                  bool flatSource)
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return {};
    const MosaicOptions options = Options();
    if (!BlendsSource(options))
        return {};
    host_.SetStatus(" Blending...");
    PumpMessages();
    const int share = (100 - std::clamp(options.blendGauge, 0, 100)) / 2;
    if (options.coloredCanvas && !options.useAsAlpha) {
        geometry.DrawSource(source);
        flatSource = false;
    }
    const bool perPixel = options.useAsAlpha && options.sourceMaskIndex > 0 &&
                          LoadBlendMask(options, geometry.window);

    // The rows of the whole picture whose window `source` holds, for a blur of it.
    const ResultWindow& window = geometry.window;
    const StretchedPatchReader scaled(geometry.source, window.wholeWidth, window.height,
                                      {0, 0, window.wholeWidth, window.height});
    std::optional<FlatCellSource> flattened;
    // The flat-colour version replaces the source only for this blend.
    Bitmap24 unflattened;
    if (recolorizing_ && !source.IsEmpty()) {
        flattened.emplace(geometry);
        if (flattened->IsEmpty()) {
            flattened.reset();
        } else {
            unflattened = source;
            flattened->DrawWindow(source, window);
        }
    }
    const PictureRows wholeRows = [&](int y, std::uint8_t* bytes) {
        if (flattened)
            flattened->Row(y, bytes);
        else
            ScaledRow(scaled, window.wholeWidth, y, bytes);
    };
    std::string error;
    const Bitmap24* picture = BlendPicture(options, source, geometry, wholeRows, flatSource, error);
    const bool finished = picture && BlendRows(*picture, mosaic, share, perPixel);
    if (flattened)
        source = std::move(unflattened);
    if (!error.empty()) {
        RunLog.push_back("ERR: " + error);
        return error;
    }
    if (!finished)
        return {};
    Gauge().Clear();
    host_.SetStatus(" Ready");
    return {};
}

// The source mask as per-pixel alpha in `MaskBitmap`, the window's size: the masks
// folder's file stretched over the whole result, cut at the window. False, with a log
// line, when there is no mask to use.
bool Engine::LoadBlendMask(const MosaicOptions& options, const ResultWindow& window)
{
    const std::string file = MasksFolder + options.sourceMaskName + ".bmp";
    const PictureLoad load = LoadAnyFile(file, CellBitmap);
    if (!load.Loaded() || CellBitmap.IsEmpty()) {
        RunLog.push_back("ERR: Source mask not used for blending: " +
                         (load.error.empty() ? file : load.error));
        return false;
    }
    if (!MaskBitmap.SetSize(window.width, window.height))
        return false;
    StretchDraw(MaskBitmap, window.WholeOnPicture(), CellBitmap, CellBitmap.Bounds());
    return true;
}

FilterPause Engine::PausePer(std::int64_t workPerCall)
{
    return [this, workPerCall, done = std::int64_t{0}]() mutable {
        done += workPerCall;
        if (done >= BlurPauseWork) {
            PumpMessages();
            done = 0;
        }
        return !AbortRequested;
    };
}

// The blurred copy is made once and reused until it is marked stale or another one is
// asked for (see `BlurredSourceKey`). A window of the whole result blurs its picture in
// memory; a part of a split run takes its columns of the whole picture blurred, which
// a run makes once for all its parts (`BlurStrips`) and the post stage row by row.
const Bitmap24* Engine::BlendPicture(const MosaicOptions& options, const Bitmap24& source,
                                     const PartGeometry& geometry, const PictureRows& wholeRows,
                                     bool flatSource, std::string& error)
{
    if (!BlursBlendPicture(options) || flatSource)
        return &source;
    const ResultWindow& window = geometry.window;
    const BlurredSourceKey key{window.wholeWidth, window.height,      window.left,
                               window.width,      options.blurAmount, recolorizing_};
    if (BlendBlurReady && blurredKey_ == key)
        return &BlurredSource;
    BlendBlurReady = false;
    const std::int64_t blurFrom = Milliseconds();
    host_.SetStatus(" Creating initial blur...");
    PumpMessages();
    StripWork made;
    if (window.IsWhole()) {
        BlurredSource = source;
        made.done = BlurRepeat(BlurredSource, options.blurAmount, Gauge(),
                               PausePer(BlurPauseWork), BlurPauseWork);
    } else if (runBlur_ && !recolorizing_) {
        // The first part to blend makes the whole run's blur and keeps its own columns;
        // every later part reads its strip back.
        if (!runBlur_->Made())
            made = runBlur_->Make(TempFolder, wholeRows, options.blurAmount, CurrentPart,
                                  BlurredSource, Gauge(), PausePer(BlurPauseWork), BlurPauseWork);
        else
            made = runBlur_->Read(CurrentPart, BlurredSource, PausePer(window.width));
    } else {
        BlurredSource.SetSize(window.width, window.height);
        made.done = BlurRepeatColumns(window.wholeWidth, window.height, wholeRows, window.left,
                                      BlurredSource, options.blurAmount, Gauge(),
                                      PausePer(BlurPauseWork), BlurPauseWork);
    }
    blurMilliseconds_ += Milliseconds() - blurFrom;
    error = made.error;
    if (!made.done)
        return nullptr;
    BlendBlurReady = true;
    blurredKey_ = key;
    host_.SetStatus(" Blending...");
    PumpMessages();
    return &BlurredSource;
}

// Mosaic := (picture x a + mosaic x (100 - a)) / 100 per channel, over the area all
// the pictures it uses cover. The rows go in bands of about `kBlendBandPixels` pixels,
// each spread over the thread pool; between bands, on this thread, the gauge moves and
// messages are pumped, which keeps the window live at a small cost. Returns false when
// it stopped early: on an abort, or when a handler run by the pump resized one of the
// pictures under it.
bool Engine::BlendRows(const Bitmap24& picture, Bitmap24& mosaic, int share, bool perPixel)
{
    const Bitmap24& mask = MaskBitmap;
    int width = std::min(picture.Width(), mosaic.Width());
    int height = std::min(picture.Height(), mosaic.Height());
    if (perPixel) {
        width = std::min(width, mask.Width());
        height = std::min(height, mask.Height());
    }
    const double total = double(width) * height;
    const int bandRows = std::max(kBlendBandPixels / std::max(width, 1), 1);
    std::vector<BlendRowJob> band;
    for (int top = 0; top < height; top += bandRows) {
        if (AbortRequested)
            return false;
        // The pool threads get row pointers only: the pictures are reached on this
        // thread, and only after the checks below passed since the last pump.
        const int bottom = std::min(top + bandRows, height);
        band.clear();
        for (int y = top; y < bottom; ++y)
            band.push_back(
                {picture.ScanLine(y), perPixel ? mask.ScanLine(y) : nullptr, mosaic.ScanLine(y)});
        ForEachOnPool(int(band.size()), [&band, width, share](int i) {
            const BlendRowJob& row = band[std::size_t(i)];
            BlendRow(row.over, row.mask, row.under, width, share);
        });
        Gauge().Set(double(bottom) * width, total);
        PumpMessages();
        if (!Covers(picture, width, height) || !Covers(mosaic, width, height) ||
            (perPixel && !Covers(mask, width, height)))
            return false;
    }
    return true;
}
