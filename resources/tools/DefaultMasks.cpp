// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultMasks.h"

#include "Bmp32Writer.h"
#include "ShapeDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Rgb8 kWhite{255, 255, 255};

// Black background with the shape in white; PaintShape's sampling gives the edge pixels grey
// levels in between.
Bitmap24 ShapeMask(const ShapeTest& inside)
{
    Bitmap24 picture(kMaskSide, kMaskSide, {0, 0, 0});
    PaintShape(picture, inside, kWhite);
    return picture;
}

// 0 on the border of the unit square and 0.5 at its centre.
double EdgeDistance(double u, double v)
{
    return std::min({u, 1 - u, v, 1 - v});
}

double CentreDistance(double u, double v)
{
    const double du = u - 0.5, dv = v - 0.5;
    return std::sqrt(du * du + dv * dv);
}

// Soft edge: opaque in the middle, fading out over the outer 18 % of each side, so
// enlarged cells blend into their neighbours.
double SoftEdgeLevel(double u, double v)
{
    // Example: EdgeDistance 0.09 gives t = 0.5 and level 0.5; anything 0.18 or more from every
    // edge is fully white.
    return SmoothStep(EdgeDistance(u, v) / 0.18);
}

double SoftRoundLevel(double u, double v)
{
    // Level 1 within 0.30 of the centre, 0 from 0.50 outwards, so the corners are black. Example:
    // distance 0.40 gives t = 0.5 and level 0.5.
    return 1 - SmoothStep((CentreDistance(u, v) - 0.30) / 0.20);
}

// Overlays darken the cell where they are below white ("Transparent" overlay type), or
// show their own colour where they are not above F2 ("Average mix").
double FrameLevel(double u, double v)
{
    // Three bands: the outer 0.08 at 0.35, the next 0.02 at 0.80, and white inside.
    const double d = EdgeDistance(u, v);
    if (d < 0.08)
        return 0.35;
    return d < 0.10 ? 0.80 : 1.0;
}

double GlassLevel(double u, double v)
{
    // Darkens by 30 % at the very edge and by nothing from 0.15 inward. Example: on the border
    // SmoothStep(0) = 0, so rim = 0.70.
    const double rim = 1 - 0.30 * (1 - SmoothStep(EdgeDistance(u, v) / 0.15));
    // A diagonal streak near the top-left corner, 0.03 wide on each side of the segment, drops to
    // 0.85 of the rim level.
    const double reflex = SegmentDistance(u, v, 0.15, 0.45, 0.45, 0.15) < 0.03 ? 0.85 : 1.0;
    return rim * reflex;
}

double BevelLevel(double u, double v)
{
    // The right band runs from 0.45 at u = 1 to 0.65 at its inner edge, and the bottom band from
    // 0.55 to 0.75; the u > v test splits their shared corner along the diagonal. The top and left
    // bands stay at 1.0 and the face is 0.93.
    constexpr double kBand = 0.12;
    if (1 - u < kBand || 1 - v < kBand)
        return u > v ? 0.45 + 0.2 * (1 - u) / kBand : 0.55 + 0.2 * (1 - v) / kBand;
    return u < kBand || v < kBand ? 1.0 : 0.93;
}

double SourceFrameLevel(double u, double v)
{
    // White only in a band 0.2 wide along every edge, black inside.
    return EdgeDistance(u, v) < 0.2 ? 1.0 : 0.0;
}

// A porthole: a brass ring on a dark blue plate, with a round window (alpha 0, white)
// whose rim fades in, so the picture has transparent, half and fully opaque pixels.
BgraPicture Porthole()
{
    // Bytes are appended row by row from the top, four per pixel in B, G, R, A order.
    BgraPicture picture{kMaskSide, kMaskSide, {}};
    picture.pixels.reserve(std::size_t(kMaskSide) * kMaskSide * 4);
    for (int y = 0; y < kMaskSide; ++y)
        for (int x = 0; x < kMaskSide; ++x) {
            const double u = (x + 0.5) / kMaskSide, v = (y + 0.5) / kMaskSide;
            const double r = CentreDistance(u, v);
            // Light falls from 1 at the top to 0.5 at the bottom, so the brass ring is brighter
            // above.
            const double light = 1 - 0.5 * v;
            Rgb8 colour{30, 50, 90};
            // Window inside radius 0.40, brass ring from 0.40 to 0.48, plate beyond that.
            if (r < 0.40)
                colour = kWhite;
            else if (r < 0.48)
                colour = {std::uint8_t(150 + 90 * light), std::uint8_t(110 + 80 * light), 40};
            // Alpha is 0 inside 0.40 and reaches 255 at 0.43. Example: r = 0.415 gives t = 0.5, so
            // alpha = lround(127.5) = 128.
            const auto alpha = std::uint8_t(std::lround(255 * SmoothStep((r - 0.40) / 0.03)));
            picture.pixels.insert(picture.pixels.end(), {colour.b, colour.g, colour.r, alpha});
        }
    return picture;
}

// The files the main window's 32-bit split makes of `overlay`: the mask grey 255 - alpha
// (as a 32-bit file, opaque), the overlay's colours, and the mask again in 24 bits.
std::vector<DefaultMask> SplitOf(const BgraPicture& overlay)
{
    // The copy is rewritten in place to become the opaque grey mask; the colours and mask24 are
    // read from each pixel before that pixel is overwritten.
    BgraPicture mask32 = overlay;
    Bitmap24 colours(overlay.width, overlay.height), mask24(overlay.width, overlay.height);
    for (int y = 0; y < overlay.height; ++y)
        for (int x = 0; x < overlay.width; ++x) {
            std::uint8_t* p = mask32.pixels.data() + (std::size_t(y) * overlay.width + x) * 4;
            colours.SetPixel(x, y, {p[2], p[1], p[0]});
            // Opaque pixels (alpha 255) give grey 0; the clear window (alpha 0) gives 255.
            const auto grey = std::uint8_t(255 - p[3]);
            mask24.SetPixel(x, y, {grey, grey, grey});
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    // Only the first two files are listed in the settings; the 24-bit copy of the mask is written
    // but not named.
    return {{"m_32BitMask.bmp", MaskKind::AlphaMask, true, "1, 0, 0, 0", mask32},
            {"o_32BitOverlay.bmp", MaskKind::Overlay, true, "1, 0", colours},
            {"o_32BitMask.bmp", MaskKind::Overlay, false, "", mask24}};
}

BgraPicture Transparent()
{
    // Every byte is 0, so every pixel is black with alpha 0.
    return {kMaskSide, kMaskSide,
            std::vector<std::uint8_t>(std::size_t(kMaskSide) * kMaskSide * 4, 0)};
}

} // namespace

std::vector<DefaultMask> DefaultMasks()
{
    using enum MaskKind;
    // The "none" entries of all three 24-bit kinds share this one white picture.
    const Bitmap24 white(kMaskSide, kMaskSide, kWhite);
    const BgraPicture porthole = Porthole();
    // Entries 0, 1 and 2 are the 32-bit mask, the overlay colours and the 24-bit mask. The first
    // two are placed straight after the "none" entry of their kind, so they become the first
    // listed entries.
    std::vector<DefaultMask> split = SplitOf(porthole);
    return {
        {"m_None.bmp", AlphaMask, false, "", white},
        split[0],
        {"m_Round.bmp", AlphaMask, true, "1, 0, 0, 1", ShapeMask(Circle(0.5, 0.5, 0.48))},
        {"m_RoundedSquare.bmp", AlphaMask, true, "1, 0, 0, 0",
         ShapeMask(RoundedRect(0.03, 0.03, 0.97, 0.97, 0.18))},
        {"m_SoftEdge.bmp", AlphaMask, true, "1.2, 0, 0, 0", GreyPicture(kMaskSide, SoftEdgeLevel)},
        {"m_SoftRound.bmp", AlphaMask, true, "1.3, 0, 0, 0",
         GreyPicture(kMaskSide, SoftRoundLevel)},
        {"m_Diamond.bmp", AlphaMask, true, "1.25, 0, 0, 0", ShapeMask(Diamond(0.5, 0.5, 0.5))},
        {"m_Hexagon.bmp", AlphaMask, true, "1.1, 0, 0, 0", ShapeMask(Hexagon(0.5, 0.5, 0.5))},
        {"m_Triangle.bmp", AlphaMask, true, "1, 0, 1, 0",
         ShapeMask(Triangle(0.5, 0.04, 0.96, 0.96, 0.04, 0.96))},
        {"o_None.bmp", Overlay, false, "", white},
        split[1],
        {"o_Frame.bmp", Overlay, true, "1, 128", GreyPicture(kMaskSide, FrameLevel)},
        {"o_Glass.bmp", Overlay, true, "1, 0", GreyPicture(kMaskSide, GlassLevel)},
        {"o_Bevel.bmp", Overlay, true, "1, 0", GreyPicture(kMaskSide, BevelLevel)},
        split[2],
        {"s_None.bmp", SourceMask, false, "", white},
        {"s_Circle.bmp", SourceMask, true, "128, 0", ShapeMask(Circle(0.5, 0.5, 0.45))},
        {"s_Frame.bmp", SourceMask, true, "128, 0", GreyPicture(kMaskSide, SourceFrameLevel)},
        {"o32_none.bmp", Overlay32, false, "", Transparent()},
        {"o32_Porthole.bmp", Overlay32, true, "1, 0", porthole},
    };
}

std::string WriteDefaultMasks(const std::vector<DefaultMask>& masks, const std::string& folder)
{
    // The writer is chosen by which picture type the variant holds. The loop stops at the first
    // failing file, and files written before it stay on disk.
    for (const DefaultMask& mask : masks) {
        const std::string path = folder + "/" + mask.fileName;
        const std::string error = std::holds_alternative<Bitmap24>(mask.picture)
                                      ? SaveBmp(std::get<Bitmap24>(mask.picture), path)
                                      : SaveBmp32(std::get<BgraPicture>(mask.picture), path);
        if (!error.empty())
            return error;
    }
    // An empty string means every file was written.
    return {};
}
