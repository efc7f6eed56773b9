// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <functional>

/// Drawing by per-pixel functions, for the program's default masks and built-in
/// pictures. Positions are given in unit coordinates: (0, 0) is the picture's top-left
/// corner and (1, 1) its bottom-right one, so one drawing serves every picture size.
/// Only basic arithmetic and square roots are used, so the same drawing gives the same
/// bytes on every machine.

/// Whether the unit point (u, v) lies inside a shape.
using ShapeTest = std::function<bool(double u, double v)>;

/// A level 0..1 at the unit point (u, v).
using LevelFunction = std::function<double(double u, double v)>;

/// Paints `colour` over the shape, each pixel weighted by the share of its 4 x 4
/// sample points that lie inside, so edges are smooth.
void PaintShape(Bitmap24& picture, const ShapeTest& inside, Rgb8 colour);

/// Paints `colour` over the picture, each pixel weighted by `level` at its centre.
void PaintLevel(Bitmap24& picture, const LevelFunction& level, Rgb8 colour);

/// A square grey picture: `level` at each pixel centre, 0 black, 1 white.
Bitmap24 GreyPicture(int side, const LevelFunction& level);

/// `value` limited to 0..1.
double Clamp01(double value);

/// The smooth step 3t^2 - 2t^3 of `t` limited to 0..1.
double SmoothStep(double t);

/// Distance from (u, v) to the segment (u0, v0)-(u1, v1).
double SegmentDistance(double u, double v, double u0, double v0, double u1, double v1);

/// Shape tests, in unit coordinates.
ShapeTest Circle(double centreU, double centreV, double radius);
ShapeTest Ring(double centreU, double centreV, double innerRadius, double outerRadius);
/// Rectangle (left, top, right, bottom) with corners rounded by `radius`.
ShapeTest RoundedRect(double left, double top, double right, double bottom, double radius);
/// Points closer than `halfWidth` to the segment.
ShapeTest ThickLine(double u0, double v0, double u1, double v1, double halfWidth);
/// Triangle with the three corners given.
ShapeTest Triangle(double u0, double v0, double u1, double v1, double u2, double v2);
/// Regular hexagon with flat top and bottom, corners `radius` from the centre.
ShapeTest Hexagon(double centreU, double centreV, double radius);
/// Square turned 45 degrees, corners `radius` from the centre.
ShapeTest Diamond(double centreU, double centreV, double radius);
