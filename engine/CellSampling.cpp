// SPDX-License-Identifier: GPL-3.0-or-later
// The mean colour of every cell's area of the scaled source, seen through the alpha
// mask: the figures the library pictures are matched against.
#include "Engine.h"

#include "NumberText.h"
#include "PictureFile.h"

#include <algorithm>

namespace {

constexpr int kMaskGreenThreshold = 10;

struct ChannelSums {
    std::int64_t r = 0, g = 0, b = 0, n = 0;
    void Add(const std::uint8_t* bgr)
    {
        b += bgr[0];
        g += bgr[1];
        r += bgr[2];
        ++n;
    }
};

} // namespace

// The chosen alpha mask at cell size; an empty picture when the mask file is missing
// or unreadable, in which case every pixel counts.
Bitmap24 Engine::LoadCellMask(const MosaicOptions& options)
{
    Bitmap24 mask;
    if (!LoadAnyFile(MasksFolder + options.alphaMaskName + ".bmp", MaskBitmap).Loaded() ||
        MaskBitmap.IsEmpty())
        return mask;
    mask = Bitmap24(CellWidth, CellHeight);
    StretchDraw(mask, MaskBitmap);
    return mask;
}

void Engine::AnalyseSource()
{
    const MosaicOptions options = host_.Options();
    const Bitmap24 mask = LoadCellMask(options);
    SourceBitmap = SourceCopy;

    ScaledSource.SetSize(ResultWidth, ResultHeight);
    if (options.randomBuild)
        RandomBuild();
    StretchDraw(ScaledSource, SourceBitmap);
    if (CellsAcross < 1)
        return;

    const int divisions = std::max(CellDivisions, 1);
    const int stepX = std::max(TruncToInt(double(CellWidth) / divisions + 0.5), 1);
    const int stepY = std::max(TruncToInt(double(CellHeight) / divisions + 0.5), 1);
    const int cells = CellsAcross * CellsDown;
    for (int k = 1; k <= cells; ++k)
        SampleCell(k, mask, stepX, stepY);
}

// Cells shifted by the brick patterns or scattered by "Pattern" may reach past the
// picture: only pixels inside it are sampled. A cell whose mask leaves no sample takes
// its sampling points inside the picture without the mask, and a cell wholly outside
// takes the picture's pixel nearest to its centre, so no cell is left without a colour.
void Engine::SampleCell(int k, const Bitmap24& mask, int stepX, int stepY)
{
    const int x0 = CellOriginX[k], y0 = CellOriginY[k];
    const PixelRect inside{std::max(x0, 0), std::max(y0, 0),
                           std::min(x0 + CellWidth, ScaledSource.Width()),
                           std::min(y0 + CellHeight, ScaledSource.Height())};
    ChannelSums masked, all;
    for (int y = 0; y < CellHeight; y += stepY) {
        if (y0 + y < inside.top || y0 + y >= inside.bottom)
            continue;
        const std::uint8_t* row = ScaledSource.ScanLine(y0 + y);
        for (int x = 0; x < CellWidth; x += stepX) {
            if (x0 + x < inside.left || x0 + x >= inside.right)
                continue;
            const std::uint8_t* pixel = row + 3 * (x0 + x);
            all.Add(pixel);
            if (mask.IsEmpty() || mask.Pixel(x, y).g > kMaskGreenThreshold)
                masked.Add(pixel);
        }
    }
    if (masked.n == 0)
        masked = all;
    if (masked.n == 0 && !ScaledSource.IsEmpty()) {
        const int x = std::clamp(x0 + CellWidth / 2, 0, ScaledSource.Width() - 1);
        const int y = std::clamp(y0 + CellHeight / 2, 0, ScaledSource.Height() - 1);
        masked.Add(ScaledSource.ScanLine(y) + 3 * x);
    }
    if (masked.n == 0)
        return;
    CellMeanR[k] = std::int16_t(masked.r / masked.n);
    CellMeanG[k] = std::int16_t(masked.g / masked.n);
    CellMeanB[k] = std::int16_t(masked.b / masked.n);
}
