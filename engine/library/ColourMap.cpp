// SPDX-License-Identifier: GPL-3.0-or-later
// The colour map of the library: every picture as a small tile, hue across and
// lightness down, so the library's spread of colours can be seen at a glance.
#include "Engine.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "common/ColourConversions.h"
#include "common/PictureFilters.h"
#include "common/ShellSortWithIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kTileSide = 24;
constexpr int kMargin = 2;
constexpr double kHueScale = 2.2;       // pixels per degree of hue
constexpr double kLightnessScale = 2.3; // pixels per percent of lightness
// The map is as large as its placement needs; the window fits it into its box.
constexpr int kMapWidth = int(kHueScale * 360) + kMargin + kTileSide;
constexpr int kMapHeight = int(kLightnessScale * 100) + kMargin + kTileSide;

std::uint8_t TruncByte(float value)
{
    return std::uint8_t(std::clamp(std::trunc(value), 0.0f, 255.0f));
}

} // namespace

// The library's own lightness plane keeps its 0..1 scale, which the colour-impression
// matching reads; the map works on its own copies of hue and lightness.
void Engine::ShowColourMap()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    const int n = LibrarySize();
    std::vector<Hls> colours(std::size_t(n) + 1);
    std::vector<std::int32_t> keys(std::size_t(n) + 1, 0), order(std::size_t(n) + 1, 0);
    const ColorPlanes& planes = LibraryColorPlanes;
    for (int i = 1; i <= n; ++i) {
        const std::size_t at = std::size_t(i);
        colours[at] = RGBtoHLS(TruncByte(planes.red[at]), TruncByte(planes.green[at]),
                               TruncByte(planes.blue[at]));
        keys[at] = TruncToInt(10.0 * colours[at].h);
        order[at] = i;
    }
    ShellSortWithIndex(keys, order, n);

    Bitmap24 map(kMapWidth, kMapHeight, kButtonFace);
    Bitmap24 tile(kTileSide, kTileSide);
    for (int i = 1; i <= n && !AbortRequested; ++i) {
        const std::size_t picture = std::size_t(order[std::size_t(i)]);
        Bitmap24 loaded;
        if (!FileExists(CellFileNames[picture]) ||
            !LoadAnyFile(CellFileNames[picture], loaded).Loaded() || loaded.IsEmpty())
            continue;
        ResizeNearest(loaded, tile);
        const int x = TruncToInt(kHueScale * colours[picture].h) + kMargin;
        const int y = TruncToInt(kLightnessScale * (100 * colours[picture].l)) + kMargin;
        CopyRect(map, x, y, tile, tile.Bounds());
        PumpMessages();
    }
    host_.ShowPicture(Control::SubCellMap, map);
}
