// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShapeDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

// 4 x 4 samples per pixel, so shape coverage comes in steps of 1/16.
constexpr int kSamplesPerSide = 4;
constexpr int kSamples = kSamplesPerSide * kSamplesPerSide;

// Weighted average, rounded to nearest, with `to` weighted weight/total. Example: from 0, to 255,
// weight 8 of 16 gives (2040 + 8) / 16 = 128.
std::uint8_t Mix(std::uint8_t from, std::uint8_t to, int weight, int total)
{
    return std::uint8_t((from * (total - weight) + to * weight + total / 2) / total);
}

void MixPixel(Bitmap24& picture, int x, int y, Rgb8 colour, int weight, int total)
{
    const Rgb8 old = picture.Pixel(x, y);
    picture.SetPixel(x, y,
                     {Mix(old.r, colour.r, weight, total), Mix(old.g, colour.g, weight, total),
                      Mix(old.b, colour.b, weight, total)});
}

// The sign tells which side of the directed edge a→b the point p lies on; it is 0 on the line.
double Cross(double au, double av, double bu, double bv, double pu, double pv)
{
    return (bu - au) * (pv - av) - (bv - av) * (pu - au);
}

} // namespace

double Clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Gives 0 for t ≤ 0, 1 for t ≥ 1 and 0.5 at t = 0.5, with a flat slope at both ends.
double SmoothStep(double t)
{
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

double SegmentDistance(double u, double v, double u0, double v0, double u1, double v1)
{
    const double du = u1 - u0, dv = v1 - v0;
    const double lengthSquared = du * du + dv * dv;
    // The projection is clamped, so the nearest point stays on the segment. A zero-length segment
    // gives the distance to (u0, v0).
    const double t =
        lengthSquared > 0 ? Clamp01(((u - u0) * du + (v - v0) * dv) / lengthSquared) : 0;
    const double eu = u - (u0 + t * du), ev = v - (v0 + t * dv);
    return std::sqrt(eu * eu + ev * ev);
}

// Shapes are tested in unit coordinates (u = x / width), so the same shape fits any picture size.
// The colour is mixed in by the fraction of the 16 samples that hit, and pixels with no hit stay
// as they are.
void PaintShape(Bitmap24& picture, const ShapeTest& inside, Rgb8 colour)
{
    const double w = picture.Width(), h = picture.Height();
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamplesPerSide; ++sy)
                for (int sx = 0; sx < kSamplesPerSide; ++sx)
                    hits += inside((x + (sx + 0.5) / kSamplesPerSide) / w,
                                   (y + (sy + 0.5) / kSamplesPerSide) / h);
            if (hits > 0)
                MixPixel(picture, x, y, colour, hits, kSamples);
        }
}

void PaintLevel(Bitmap24& picture, const LevelFunction& level, Rgb8 colour)
{
    const double w = picture.Width(), h = picture.Height();
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // Example: level 0.5 gives weight 128, so the colour is mixed in at 128/255; levels
            // outside 0..1 are clamped first.
            const int weight = int(std::lround(255 * Clamp01(level((x + 0.5) / w, (y + 0.5) / h))));
            if (weight > 0)
                MixPixel(picture, x, y, colour, weight, 255);
        }
}

Bitmap24 GreyPicture(int side, const LevelFunction& level)
{
    // On black, painting white with weight w gives exactly grey w, so each pixel is lround(255 ×
    // level).
    Bitmap24 picture(side, side, {0, 0, 0});
    PaintLevel(picture, level, {255, 255, 255});
    return picture;
}

ShapeTest Circle(double centreU, double centreV, double radius)
{
    return [=](double u, double v) {
        const double du = u - centreU, dv = v - centreV;
        // Squared distances avoid a square root; points on the circle count as inside.
        return du * du + dv * dv <= radius * radius;
    };
}

ShapeTest Ring(double centreU, double centreV, double innerRadius, double outerRadius)
{
    return [=](double u, double v) {
        const double du = u - centreU, dv = v - centreV;
        // Squared distance is kept between the squared radii; both bounds are inclusive.
        const double d = du * du + dv * dv;
        return d <= outerRadius * outerRadius && d >= innerRadius * innerRadius;
    };
}

ShapeTest RoundedRect(double left, double top, double right, double bottom, double radius)
{
    return [=](double u, double v) {
        if (u < left || u > right || v < top || v > bottom)
            return false;
        // Nearest point of the rectangle shrunk by `radius`. Away from the corners du or dv is 0,
        // so only corner points are tested against a circle.
        const double cu = std::clamp(u, left + radius, right - radius);
        const double cv = std::clamp(v, top + radius, bottom - radius);
        const double du = u - cu, dv = v - cv;
        return du * du + dv * dv <= radius * radius;
    };
}

ShapeTest ThickLine(double u0, double v0, double u1, double v1, double halfWidth)
{
    return [=](double u, double v) { return SegmentDistance(u, v, u0, v0, u1, v1) <= halfWidth; };
}

ShapeTest Triangle(double u0, double v0, double u1, double v1, double u2, double v2)
{
    return [=](double u, double v) {
        const double a = Cross(u0, v0, u1, v1, u, v);
        const double b = Cross(u1, v1, u2, v2, u, v);
        const double c = Cross(u2, v2, u0, v0, u, v);
        // Accepts all non-negative or all non-positive, so the vertex order does not matter;
        // points on an edge count as inside.
        return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
    };
}

ShapeTest Hexagon(double centreU, double centreV, double radius)
{
    // sqrt(3) / 2: the distance from the centre to a flat side, per unit of radius.
    constexpr double kApothem = 0.8660254037844386;
    return [=](double u, double v) {
        const double du = std::abs(u - centreU), dv = std::abs(v - centreV);
        // The first test cuts flat top and bottom sides at the apothem; the second cuts the
        // slanted sides, so the corners lie at ±radius on the horizontal axis.
        return dv <= kApothem * radius && kApothem * du + 0.5 * dv <= kApothem * radius;
    };
}

ShapeTest Diamond(double centreU, double centreV, double radius)
{
    // A square turned by 45°, with its corners `radius` away from the centre along the axes.
    return
        [=](double u, double v) { return std::abs(u - centreU) + std::abs(v - centreV) <= radius; };
}
