// SPDX-License-Identifier: GPL-3.0-or-later
// Laying the source picture over the finished mosaic: at the blend gauge's share,
// through the source mask as a per-pixel share, through a blurred copy of the source,
// or (for "Recolorize") through the source reduced to one flat colour per cell.
#include "Engine.h"

#include "NumberText.h"
#include "PictureFile.h"
#include "common/PictureFilters.h"

#include <algorithm>

namespace {

// The source's share of a pixel when the source mask is the alpha: white in the mask
// shows the mosaic, black the pure source.
int MaskShare(std::uint8_t maskRed)
{
    return TruncToInt(100 - maskRed * 100 / 255.0);
}

bool Covers(const Bitmap24& picture, int width, int height)
{
    return picture.Width() >= width && picture.Height() >= height;
}

} // namespace

void Engine::BlendMosaic(Bitmap24& source, Bitmap24& mosaic)
{
    const MosaicOptions options = host_.Options();
    // A blend is never started from a handler that runs inside another one's pump.
    if ((!options.blend && !options.useAsAlpha) || blending_)
        return;
    host_.SetStatus(" Blending...");
    host_.PumpMessages();
    const int share = (100 - std::clamp(options.blendGauge, 0, 100)) / 2;
    if (options.coloredCanvas && !options.useAsAlpha)
        DrawScaledSource();
    const bool perPixel = options.useAsAlpha && options.sourceMaskIndex > 0 &&
                          LoadBlendMask(options, source.Width(), source.Height());

    // The flat-colour version replaces the source only for this blend.
    Bitmap24 unflattened;
    if (recolorizing_) {
        unflattened = source;
        RecolorizeByCell(source);
    }
    blending_ = true;
    const bool finished = BlendRows(BlendPicture(options, source), mosaic, share, perPixel);
    blending_ = false;
    if (recolorizing_)
        source = std::move(unflattened);
    if (!finished)
        return;
    Gauge().Clear();
    host_.SetStatus(" Ready");
}

// The source mask as per-pixel alpha in `MaskBitmap`, `width` x `height`: from the
// masks folder for a whole picture, or, in a split run, the strip of the mask picture
// the Masker page shows that lies under the part from `PartLeft` on. False, with a log
// line, when there is no mask to use.
bool Engine::LoadBlendMask(const MosaicOptions& options, int width, int height)
{
    if (PartCount > 1) {
        const double scale = double(SourceMaskPicture.Width()) / std::max(FullResultWidth, 1);
        const PixelRect strip{TruncToInt(PartLeft * scale), 0,
                              TruncToInt((PartLeft + width) * scale), SourceMaskPicture.Height()};
        if (strip.IsEmpty() || !CellBitmap.SetSize(strip.Width(), strip.Height())) {
            RunLog.push_back("ERR: Source mask not used for blending: the Masker page shows "
                             "no source mask for this part");
            return false;
        }
        CopyRect(CellBitmap, 0, 0, SourceMaskPicture, strip);
    } else {
        const std::string file = MasksFolder + options.sourceMaskName + ".bmp";
        const PictureLoad load = LoadAnyFile(file, CellBitmap);
        if (!load.Loaded() || CellBitmap.IsEmpty()) {
            RunLog.push_back("ERR: Source mask not used for blending: " +
                             (load.error.empty() ? file : load.error));
            return false;
        }
    }
    if (!MaskBitmap.SetSize(width, height))
        return false;
    StretchDraw(MaskBitmap, CellBitmap);
    return true;
}

// Every cell of `source` takes the colour of one of its own pixels: the picture is
// reduced to one pixel per cell and stretched back, both nearest-pixel.
void Engine::RecolorizeByCell(Bitmap24& source)
{
    if (CellsAcross < 1 || CellsDown < 1 || source.IsEmpty())
        return;
    Bitmap24 perCell(CellsAcross, CellsDown);
    StretchDraw(perCell, source);
    StretchDraw(source, perCell);
}

// The picture laid over the mosaic: `source`, or its blurred copy when blurring is on.
// The copy is made once and reused until it is marked stale or belongs to another
// source (a later split part, a recolorized source, another size).
const Bitmap24& Engine::BlendPicture(const MosaicOptions& options, const Bitmap24& source)
{
    if (!options.alwaysBlur || options.blurAmount <= 0)
        return source;
    const BlurredSourceKey key{CurrentPart, source.Width(), source.Height(), recolorizing_};
    if (!BlendBlurReady || !(blurredKey_ == key)) {
        host_.SetStatus(" Creating initial blur...");
        host_.PumpMessages();
        BlurredSource = source;
        BlurRepeat(BlurredSource, options.blurAmount, Gauge());
        BlendBlurReady = true;
        blurredKey_ = key;
        host_.SetStatus(" Blending...");
        host_.PumpMessages();
    }
    return BlurredSource;
}

// Mosaic := (picture x a + mosaic x (100 - a)) / 100 per channel, over the area both
// cover. The gauge moves every 100 pixels; messages are pumped once per row, which
// keeps the window live at a fraction of the cost of pumping per pixel. Returns false
// when it stopped early: on an abort, or when a handler run by the pump resized one of
// the pictures under it.
bool Engine::BlendRows(const Bitmap24& picture, Bitmap24& mosaic, int share, bool perPixel)
{
    int width = std::min(picture.Width(), mosaic.Width());
    int height = std::min(picture.Height(), mosaic.Height());
    if (perPixel) {
        width = std::min(width, MaskBitmap.Width());
        height = std::min(height, MaskBitmap.Height());
    }
    const double total = double(width) * height;
    std::int64_t counter = 0;
    for (int y = 0; y < height; ++y) {
        if (AbortRequested)
            return false;
        const std::uint8_t* over = picture.ScanLine(y);
        const std::uint8_t* mask = perPixel ? MaskBitmap.ScanLine(y) : nullptr;
        std::uint8_t* under = mosaic.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int a = mask ? MaskShare(mask[3 * x + 2]) : share;
            for (int c = 3 * x; c < 3 * x + 3; ++c)
                under[c] = std::uint8_t((over[c] * a + under[c] * (100 - a)) / 100);
            if (++counter % 100 == 0)
                Gauge().Set(double(counter), total);
        }
        host_.PumpMessages();
        if (!Covers(picture, width, height) || !Covers(mosaic, width, height) ||
            (perPixel && !Covers(MaskBitmap, width, height)))
            return false;
    }
    return true;
}
