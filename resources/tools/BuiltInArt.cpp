// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuiltInArt.h"

#include "Canvas.h"
#include "ShapeDrawing.h"

#include <array>

namespace {

// Side of every glyph, demo and pattern picture in this file; "Eye32" and the empty mask set their
// own sides.
constexpr int kSide = 48;
constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgb8 kButtonFace{240, 240, 240};

// Paints a disc of `colour` over a slightly larger disc in the rim colour, so a band 0.04 wide in
// unit coordinates stays rim-coloured; the larger circle must be painted first. Example: colour
// {200, 40, 40} gives the rim {100, 20, 20}.
Bitmap24 RoundBadge(Rgb8 colour)
{
    Bitmap24 picture(kSide, kSide, kButtonFace);
    const Rgb8 rim{std::uint8_t(colour.r / 2), std::uint8_t(colour.g / 2),
                   std::uint8_t(colour.b / 2)};
    PaintShape(picture, Circle(0.5, 0.5, 0.44), rim);
    PaintShape(picture, Circle(0.5, 0.5, 0.40), colour);
    return picture;
}

Bitmap24 CancelGlyph()
{
    // The two white strokes run corner to corner and cross at the centre, giving an X on the red
    // badge.
    Bitmap24 picture = RoundBadge({200, 40, 40});
    PaintShape(picture, ThickLine(0.32, 0.32, 0.68, 0.68, 0.06), kWhite);
    PaintShape(picture, ThickLine(0.68, 0.32, 0.32, 0.68, 0.06), kWhite);
    return picture;
}

Bitmap24 CreateGlyph()
{
    Bitmap24 picture = RoundBadge({40, 150, 60});
    // The apex at u 0.74 makes the triangle point right.
    PaintShape(picture, Triangle(0.38, 0.28, 0.74, 0.5, 0.38, 0.72), kWhite);
    return picture;
}

Bitmap24 MatchGlyph()
{
    // A magnifier: a light lens disc, a dark ring from radius 0.26 to 0.33 around it, and a handle
    // leading from the ring towards the lower right corner.
    Bitmap24 picture(kSide, kSide, kButtonFace);
    PaintShape(picture, Circle(0.42, 0.42, 0.26), {200, 225, 250});
    PaintShape(picture, Ring(0.42, 0.42, 0.26, 0.33), {30, 60, 140});
    PaintShape(picture, ThickLine(0.62, 0.62, 0.86, 0.86, 0.07), {30, 60, 140});
    return picture;
}

// The eye is drawn in unit coordinates, so the 48 and 32 pixel demos are the same art.
bool InEyeWhite(double u, double v)
{
    // The almond is where two large circles overlap.
    return Circle(0.5, 0.95, 0.62)(u, v) && Circle(0.5, 0.05, 0.62)(u, v);
}

Bitmap24 Eye(int side)
{
    // Each PaintShape mixes over what is already there, so the parts are painted back to front:
    // white, iris, pupil, highlight.
    Bitmap24 picture(side, side, {225, 180, 150});
    PaintShape(picture, InEyeWhite, kWhite);
    // The iris is clipped to the almond, so the lids cut off its top and bottom instead of letting
    // it spill onto the skin.
    const auto inIris = [](double u, double v) {
        return InEyeWhite(u, v) && Circle(0.5, 0.5, 0.2)(u, v);
    };
    PaintShape(picture, inIris, {40, 110, 170});
    PaintShape(picture, Circle(0.5, 0.5, 0.09), {10, 10, 10});
    PaintShape(picture, Circle(0.56, 0.44, 0.04), kWhite);
    return picture;
}

// One puppet centred at `centreU`: a string from the top edge, a rounded body from v 0.46 to 0.92,
// then the head and eyes, which are painted last so the head covers the top of the body.
void Puppet(Bitmap24& picture, double centreU, Rgb8 dress)
{
    PaintShape(picture, ThickLine(centreU, 0.0, centreU, 0.18, 0.01), {90, 90, 90});
    PaintShape(picture, RoundedRect(centreU - 0.15, 0.46, centreU + 0.15, 0.92, 0.08), dress);
    PaintShape(picture, Circle(centreU, 0.32, 0.14), {240, 200, 170});
    PaintShape(picture, Circle(centreU - 0.05, 0.30, 0.025), {20, 20, 20});
    PaintShape(picture, Circle(centreU + 0.05, 0.30, 0.025), {20, 20, 20});
}

Bitmap24 Puppets()
{
    Bitmap24 picture(kSide, kSide, {120, 20, 30});
    // Floor band from row 40 down to the bottom, painted before the puppets so that their bodies
    // stand on it.
    FillRect(picture, {0, 40, kSide, kSide}, {110, 70, 40});
    Puppet(picture, 0.28, {230, 190, 30});
    Puppet(picture, 0.72, {40, 120, 200});
    return picture;
}

// One cell pattern: cell size in pixels, and whether rows with an odd index (from 0) move sideways
// or columns with an odd index move down by half a cell.
struct PatternShape {
    const char* name;
    int cellWidth, cellHeight;
    bool shiftEvenRows, shiftEvenColumns;
};

// The six cell patterns: square, landscape and portrait cells, each plain and shifted
// by half a cell on every second row (or column, for portrait cells).
constexpr std::array<PatternShape, 6> kPatternShapes{{
    {"Square", 12, 12, false, false},
    {"Mosaic", 12, 12, true, false},
    {"Rectangle", 12, 8, false, false},
    {"Brick", 12, 8, true, false},
    {"Portrait", 8, 12, false, false},
    {"Fence", 8, 12, false, true},
}};

// Cell fill colours, picked by (column + 2 * row) % 4, so neighbours in a row differ and each row
// starts two shades further on.
constexpr std::array<Rgb8, 4> kCellShades{
    {{250, 200, 120}, {130, 190, 240}, {160, 220, 150}, {240, 150, 150}}};

// For "Fence" the column is found first so that odd columns move down by half a cell before the
// row is computed. Example for "Brick": y = 10 gives row 1, so xShift = 6 and the vertical grid
// lines fall at x = 6, 18, 30, 42.
Bitmap24 PatternPicture(const PatternShape& shape)
{
    Bitmap24 picture(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int column0 = x / shape.cellWidth;
            const int yShift = shape.shiftEvenColumns && column0 % 2 ? shape.cellHeight / 2 : 0;
            const int row = (y + yShift) / shape.cellHeight;
            const int xShift = shape.shiftEvenRows && row % 2 ? shape.cellWidth / 2 : 0;
            const int column = (x + xShift) / shape.cellWidth;
            // A border pixel is offset 0 of its cell in either direction, giving a one-pixel dark
            // grid line.
            const bool border =
                (x + xShift) % shape.cellWidth == 0 || (y + yShift) % shape.cellHeight == 0;
            picture.SetPixel(x, y, border ? Rgb8{60, 60, 60} : kCellShades[(column + 2 * row) % 4]);
        }
    return picture;
}

// An 84 x 84 picture with a one-pixel grey line on each of its four edges; inside pixels keep
// whatever the two-argument Bitmap24 constructor gives.
Bitmap24 EmptyMask()
{
    constexpr int kEmptySide = 84;
    constexpr Rgb8 kEdge{160, 160, 160};
    Bitmap24 picture(kEmptySide, kEmptySide);
    FillRect(picture, {0, 0, kEmptySide, 1}, kEdge);
    FillRect(picture, {0, kEmptySide - 1, kEmptySide, kEmptySide}, kEdge);
    FillRect(picture, {0, 0, 1, kEmptySide}, kEdge);
    FillRect(picture, {kEmptySide - 1, 0, kEmptySide, kEmptySide}, kEdge);
    return picture;
}

} // namespace

// "Eye32" is the same art as "Eye" at 32 pixels, because Eye draws in unit coordinates.
std::vector<BuiltInArt> BuiltInArtPictures()
{
    std::vector<BuiltInArt> pictures{
        {"Cancel", CancelGlyph()}, {"Create", CreateGlyph()}, {"Eye", Eye(kSide)},
        {"Match", MatchGlyph()},   {"Puppets", Puppets()},
    };
    for (const PatternShape& shape : kPatternShapes)
        pictures.push_back({shape.name, PatternPicture(shape)});
    pictures.push_back({"m_Empty", EmptyMask()});
    pictures.push_back({"Eye32", Eye(32)});
    return pictures;
}
