// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one cell: its library picture fitted to the (enlarged) cell, colourised,
// given its 3D effect, and merged into the result through the mask and the overlay.
#include "Engine.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "cells/CellEffects.h"
#include "cells/CellFitting.h"
#include "cells/CellRendering.h"
#include "common/PictureFilters.h"

#include <algorithm>
#include <limits>

namespace {

// The values follow options.effectIndex, 0 for none through 6 for emboss; ApplyCellEffect switches
// on them and ColumnsDrawApart tests for kRipple.
enum Effect { kNone, kRipple, kButtonizeSquare, kButtonizeCircle, kShadow, kWave, kEmboss };
constexpr int kWhiteRed = 224; // "Merge white": redder cell pixels show the result beneath

// c := (c x weight + other x (100 - weight)) div 100 for each channel.
void Mix(std::uint8_t* c, const std::uint8_t* other, int weight)
{
    // A weight of 100 keeps c and 0 gives other, truncating each channel; for example, c 200,
    // other 100 and weight 40 give (8000 + 6000) / 100 = 140.
    for (int i = 0; i < 3; ++i)
        c[i] = std::uint8_t((c[i] * weight + other[i] * (100 - weight)) / 100);
}

void Colorize(Bitmap24& cell, Rgb8 mean, int weight)
{
    // The mean is laid out blue, green, red to match the pixel bytes, so weight 100 leaves the
    // cell as it is and 0 paints it flat in the mean colour.
    const std::uint8_t bgr[3] = {mean.b, mean.g, mean.r};
    for (int y = 0; y < cell.Height(); ++y) {
        std::uint8_t* p = cell.ScanLine(y);
        for (int x = 0; x < cell.Width(); ++x, p += 3)
            Mix(p, bgr, weight);
    }
}

// Cell pixels whose red is above 224 take the pixel of `result` beneath them.
void MergeWhite(Bitmap24& cell, const Bitmap24& result, int x0, int y0)
{
    for (int y = 0; y < cell.Height(); ++y) {
        // Rows beyond the result have nothing beneath them and keep the cell's own pixels.
        if (y0 + y < 0 || y0 + y >= result.Height())
            continue;
        std::uint8_t* p = cell.ScanLine(y);
        const std::uint8_t* beneath = result.ScanLine(y0 + y);
        // p[2] is red in blue-green-red order; the test is strict, so only red 225..255 is
        // replaced, and pixels whose column falls outside the result keep their colour.
        for (int x = 0; x < cell.Width(); ++x, p += 3)
            if (p[2] > kWhiteRed && x0 + x >= 0 && x0 + x < result.Width())
                std::copy_n(beneath + 3 * (x0 + x), 3, p);
    }
}

std::uint8_t Channel(std::int32_t value)
{
    // The grid stores means as 32-bit integers; clamping turns out-of-range values into 0 or 255
    // instead of letting the byte cast wrap.
    return std::uint8_t(std::clamp(value, 0, 255));
}

} // namespace

// Looks first in the part's own cache, by library number, and then asks FittedLibraryPictures with
// the raw index, its file name and the enlarged size; a null result tells LoadCellPicture to read
// the file.
const Bitmap24* Engine::FittedCellPicture(const CellRenderContext& context, int column,
                                          int row) const
{
    const int index = CellGrid[GridIndex(kLibraryNumber, column, row)];
    const auto& cache = context.fittedPictures;
    if (index >= 0 && std::size_t(index) < cache.size() && !cache[std::size_t(index)].IsEmpty())
        return &cache[std::size_t(index)];
    // The clamp only keeps the name lookup in range; a negative or too-large index is still passed
    // on, and LoadCellPicture rejects it.
    const std::string& name =
        CellFileNames[std::size_t(std::clamp(index, 0, EngineLimits::kLibraryPictures))];
    return FittedLibraryPictures.Find(index, name, context.cellWidth, context.cellHeight);
}

// On failure it sets CellFileMissing and logs, and RenderCell then skips the cell but still counts
// it as handled by returning true.
bool Engine::LoadCellPicture(CellRenderContext& context, int column, int row, Bitmap24& cell)
{
    if (const Bitmap24* fitted = FittedCellPicture(context, column, row)) {
        cell = *fitted;
        return true;
    }
    const int index = CellGrid[GridIndex(kLibraryNumber, column, row)];
    const std::string& name =
        CellFileNames[std::size_t(std::clamp(index, 0, EngineLimits::kLibraryPictures))];
    auto& cache = context.fittedPictures;
    // Valid numbers run from 0 to kLibraryPictures inclusive, which is why the cache is sized
    // kLibraryPictures + 1.
    if (index < 0 || index > EngineLimits::kLibraryPictures || !FileExists(name)) {
        CellFileMissing = true;
        RunLog.push_back("ERR: Cell file " + std::to_string(index) + " does not exist");
        return false;
    }
    Bitmap24 picture;
    if (const PictureLoad load = LoadAnyFile(name, picture); !load.Loaded() || picture.IsEmpty()) {
        CellFileMissing = true;
        RunLog.push_back("ERR: Cell file " + std::to_string(index) +
                         " cannot be read: " + load.error);
        return false;
    }
    // The picture is fitted once here and cached only while the budget allows: with a 600-byte
    // stride, a 200-row cell costs 120000 bytes, so 512 MiB (536870912) holds about 4473. A
    // picture over budget is still returned, and smaller ones may still be cached after it.
    cell = FitToCell(picture, context.cellWidth, context.cellHeight);
    const std::size_t bytes = cell.Stride() * std::size_t(cell.Height());
    if (context.fittedBytes + bytes <= CellRenderContext::kFittedCacheBytes) {
        // The first insertion grows the vector to every library slot; the slots left empty fail
        // the IsEmpty test in FittedCellPicture.
        if (cache.size() <= std::size_t(index))
            cache.resize(std::size_t(EngineLimits::kLibraryPictures) + 1);
        cache[std::size_t(index)] = cell;
        context.fittedBytes += bytes;
    }
    return true;
}

bool Engine::RenderCell(const MosaicOptions& options, CellRenderContext& context,
                        const ResultWindow& window, int column, int row, int counter,
                        Bitmap24& cell)
{
    int k = counter;
    // Random builds number cells down the columns from 1; with 5 cells down, k 12 gives row 2 and
    // column (12 - 2) / 5 + 1 = 3, while k 10 gives row 5 and column 2.
    if (options.randomBuild) {
        k = RandomBuildOrder[std::size_t(counter)];
        row = k % CellsDown == 0 ? CellsDown : k % CellsDown;
        column = (k - row) / CellsDown + 1;
    }
    // The cell lies where the whole result has it, less the window's left edge.
    const int wholeX = CellOriginX[std::size_t(k)], y = CellOriginY[std::size_t(k)];
    // False only here, when neither the cell nor its shadow reaches the window; every later exit
    // returns true even if nothing was drawn.
    if (!context.Reaches(window, wholeX))
        return false;
    const int x = wholeX - window.left;
    // Index 0 means no source mask.
    if (options.sourceMaskIndex > 0 &&
        !SourceMaskAllows(options.sourceMaskIndex, window, wholeX, y))
        return true;
    if (!LoadCellPicture(context, column, row, cell))
        return true;
    if (context.colorizing) {
        const Rgb8 mean{Channel(CellGrid[GridIndex(kMeanRed, column, row)]),
                        Channel(CellGrid[GridIndex(kMeanGreen, column, row)]),
                        Channel(CellGrid[GridIndex(kMeanBlue, column, row)])};
        Colorize(cell, mean, context.colorizeWeight);
    }
    // The effect runs before merging; its shadow flag matters only on the mask path below, since
    // kShadow yields true only with a mask.
    const bool shadow = ApplyCellEffect(options, context, cell);

    // Without mask or overlay, the cell is copied at its origin with no margin offset, and only
    // here does "Merge white" apply.
    if (!context.hasMask && !context.hasOverlay) {
        if (options.mergeWhite)
            MergeWhite(cell, ResultBitmap, x, y);
        CopyRect(ResultBitmap, x, y, cell, cell.Bounds());
        return true;
    }
    // The shadow is drawn first, so the cell blended next picks up the darkened result as its
    // background.
    if (shadow)
        DrawShadow(context, x, y);
    BlendCellIntoResult(options, context, column, row, x, y, cell);
    return true;
}

bool Engine::ColumnsDrawApart(const MosaicOptions& options, const CellRenderContext& context,
                              const ResultWindow& window) const
{
    // Masks and overlays read the result beneath a cell and may draw shadows past it;
    // random ripples, random builds and video frames depend on the order of the cells.
    if (context.hasMask || context.hasOverlay || options.effectIndex == kRipple ||
        options.randomBuild || options.saveVideo)
        return false;
    // reached is the rightmost edge drawn by earlier columns; starting right at it lets a column
    // with no cells in the window keep it.
    int reached = std::numeric_limits<int>::min();
    for (int column = 1, k = 1; column <= CellsAcross; ++column) {
        int left = std::numeric_limits<int>::max(), right = reached;
        for (int row = 1; row <= CellsDown; ++row, ++k) {
            if (!context.Reaches(window, CellOriginX[std::size_t(k)]))
                continue;
            // A picture read from its file logs when it cannot be read.
            if (!FittedCellPicture(context, column, row))
                return false;
            left = std::min<int>(left, CellOriginX[std::size_t(k)]);
            // Only the no-mask, no-overlay path gets here, and it copies a cell over its origin to
            // its origin plus cellWidth, so that is the span tested. With width 40 and column
            // origins 0 and 40, left 40 is not below reached 40, so the columns are apart.
            right = std::max(right, CellOriginX[std::size_t(k)] + context.cellWidth);
        }
        if (left < reached)
            return false;
        reached = right;
    }
    return true;
}

// Applies the chosen 3D effect to `cell`. Returns true when it made a shadow to draw.
bool Engine::ApplyCellEffect(const MosaicOptions& options, CellRenderContext& context,
                             Bitmap24& cell)
{
    const int p1 = options.effectGauge1, p2 = options.effectGauge2;
    switch (options.effectIndex) {
    case kRipple:
        // The amplitude is the gauge's percentage of the cell height, truncated: height 120 at 25
        // gives 30.
        Ripple(cell, TruncToInt(context.cellHeight * p1 / 100.0), options.effectStyleIndex);
        return false;
    case kButtonizeSquare:
        // Width 100 at gauge 10 gives 100 × 10 / 25 = 40; the second gauge is multiplied by 20.
        ButtonizeSquare(cell, std::uint8_t(TruncToInt(context.cellWidth * p1 / 25.0)), p2 * 20);
        return false;
    case kButtonizeCircle:
        ButtonizeCircle(cell, std::uint8_t(TruncToInt(context.cellWidth * p1 / 25.0)), p2 * 20,
                        options.effectStyle);
        return false;
    case kShadow:
        // Without a mask there is nothing to cast the shadow from, so no shadow is drawn.
        if (!context.hasMask)
            return false;
        CastShadow(context.maskCell, context.shadowPicture, p1, ShadowOffsetY, ShadowOffsetX, p2);
        // The preview is shown only for the first shadowed cell of a part; the flag is reset with
        // the context.
        if (!context.shadowShown) {
            host_.ShowPicture(Control::EffectPicture, context.shadowPicture);
            context.shadowShown = true;
        }
        // The cell itself is left unchanged; the true result asks RenderCell to darken the result
        // under the shadow.
        return true;
    case kWave:
        WaveRows(cell, p1, p2, options.effectStyleIndex);
        return false;
    case kEmboss:
        Emboss(cell);
        return false;
    default:
        return false;
    }
}

// A cell is drawn only where the source mask, scaled over the whole result, is at least
// as red as the source mask's threshold.
bool Engine::SourceMaskAllows(int sourceMaskIndex, const ResultWindow& window, int x,
                              int y) const
{
    const Bitmap24& mask = SourceMaskPicture;
    // An empty mask or a window with no width or height lets every cell through.
    if (mask.IsEmpty() || window.wholeWidth <= 0 || window.height <= 0)
        return true;
    const double maskWidth = mask.Width(), maskHeight = mask.Height();
    // The mask is stretched over the whole result: a mask 100 wide over a result 1000 wide maps
    // column 455 to 45.5, truncated to 45.
    const int mx = TruncToInt(maskWidth / window.wholeWidth * x);
    const int my = TruncToInt(maskHeight / window.height * y);
    const Rgb8 pixel =
        mask.Pixel(std::clamp(mx, 0, mask.Width() - 1), std::clamp(my, 0, mask.Height() - 1));
    const float threshold =
        MaskFactorTables.sourceMask[0][std::size_t(std::clamp(sourceMaskIndex, 0, 99))];
    return pixel.r >= threshold;
}

// Darkens the result under the shadow picture, which is centred on the enlarged cell.
void Engine::DrawShadow(const CellRenderContext& context, int x, int y)
{
    // The shadow picture is centred on the enlarged cell, so it starts both margins left of and
    // above the cell origin.
    const int left = x - context.marginX - context.shadowMarginX;
    const int top = y - context.marginY - context.shadowMarginY;
    const int width =
        std::min(context.shadowPicture.Width(), context.cellWidth + 2 * context.shadowMarginX);
    const int height =
        std::min(context.shadowPicture.Height(), context.cellHeight + 2 * context.shadowMarginY);
    // Rows and columns are clipped to the result on both sides, so a shadow near an edge is drawn
    // in part.
    for (int j = std::max(0, -top); j < height && top + j < ResultBitmap.Height(); ++j) {
        const std::uint8_t* shade = context.shadowPicture.ScanLine(j);
        std::uint8_t* out = ResultBitmap.ScanLine(top + j);
        for (int i = std::max(0, -left); i < width && left + i < ResultBitmap.Width(); ++i) {
            // Only the shadow picture's red is read as light: 255 keeps the pixel, 0 blackens it,
            // and 128 turns 200 into 200 - 25400 / 255 = 101.
            const int light = shade[3 * i + 2];
            for (int c = 0; c < 3; ++c) {
                std::uint8_t& v = out[3 * (left + i) + c];
                v = ClampByte(v - v * (255 - light) / 255);
            }
        }
    }
}

void Engine::BlendCellIntoResult(const MosaicOptions& options, const CellRenderContext& context,
                                 int column, int row, int x, int y, Bitmap24& cell)
{
    // The enlarged cell reaches each margin past the origin, so it is placed there.
    const int left = x - context.marginX, top = y - context.marginY;
    Bitmap24 background = context.backgroundCell;
    // background is the context's background picture with the result under the enlarged cell laid
    // over it, so the mask and overlay blend with what is already drawn.
    CopyRect(background, 0, 0, ResultBitmap, {left, top, left + cell.Width(), top + cell.Height()});
    // With a parity of 1, the cell at column 2, row 3 has (2 + 3) mod 2 = 1 and takes the
    // alternate mask.
    const bool alternate =
        !context.alternateMask.IsEmpty() && (column + row) % 2 == context.alternateParity;
    const Bitmap24& mask = alternate ? context.alternateMask : context.maskCell;
    const bool averageMix = context.hasOverlay && options.averageMix;
    const bool multiply = context.hasOverlay && !options.averageMix;
    for (int j = 0; j < cell.Height(); ++j) {
        std::uint8_t* p = cell.ScanLine(j);
        const std::uint8_t* under = background.ScanLine(j);
        const std::uint8_t* m = context.hasMask ? mask.ScanLine(j) : nullptr;
        const std::uint8_t* o = context.hasOverlay ? context.overlayCell.ScanLine(j) : nullptr;
        for (int i = 0; i < cell.Width(); ++i, p += 3, under += 3) {
            // The mask's red is the cell's share: 255 keeps the cell, 0 shows the background, and
            // 128 gives 50.
            if (m)
                Mix(p, under, m[3 * i + 2] * 100 / 255);
            if (averageMix) {
                const int red = o[3 * i + 2];
                // An overlay red above the threshold sets the cell's share (red 204 gives 80%
                // cell, 20% overlay); at or below it the weight is 0 and the overlay pixel
                // replaces the cell.
                Mix(p, o + 3 * i, red > context.overlayThreshold ? red * 100 / 255 : 0);
            } else if (multiply) {
                // This darkens the pixel by the overlay's red, with the same formula DrawShadow
                // uses.
                for (int c = 0; c < 3; ++c)
                    p[c] = ClampByte(p[c] - p[c] * (255 - o[3 * i + 2]) / 255);
            }
        }
    }
    CopyRect(ResultBitmap, left, top, cell, cell.Bounds());
}
