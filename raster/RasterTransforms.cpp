// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterTransforms.h"

namespace {

// Maps points between destination and source coordinates at three precisions. The integer and
// fixed forms convert their input to the next finer form, call it, and convert the result back, so
// a descendant that overrides only the float forms gets all three. The point forms first call
// EnsurePrepared, which runs PrepareMapping once after each Changed, so they see derived state
// that matches the current settings. This function rounds each fixed coordinate of `p` to an
// integer.
TPoint RoundedFixedPoint(const TFixedPoint& p)
{
    return {FixedToIntRound(p.X), FixedToIntRound(p.Y)};
}

TFixedPoint FixedFromFloatPoint(const TFloatPoint& p)
{
    return {FixedFromFloat(p.X), FixedFromFloat(p.Y)};
}

float FloatFromFixed(TFixed16 value)
{
    // A TFixed16 holds 16 fraction bits, so 98304 becomes 1.5; the division is done in double
    // before narrowing to float.
    return float(double(value) / 65536.0);
}

} // namespace

void TTransformation::Changed()
{
    // The flag is cleared before the base notifies, so anything the notification triggers already
    // sees the mapping as unprepared.
    isPrepared_ = false;
    TNotifiablePersistent::Changed();
}

void TTransformation::EnsurePrepared()
{
    if (isPrepared_)
        return;
    PrepareMapping();
    // The flag is set only after PrepareMapping returns, so a preparation that throws is tried
    // again on the next point call.
    isPrepared_ = true;
}

TPoint TTransformation::InverseMapInt(int x, int y)
{
    return RoundedFixedPoint(InverseMapFixed(FixedFromInt(x), FixedFromInt(y)));
}

TFixedPoint TTransformation::InverseMapFixed(TFixed16 x, TFixed16 y)
{
    return FixedFromFloatPoint(InverseMapFloat(FloatFromFixed(x), FloatFromFixed(y)));
}

TFloatPoint TTransformation::InverseMapFloat(float, float)
{
    throw ETransformNotImplemented("Reverse transformation is not implemented in " + ClassName() +
                                   ".");
}

TPoint TTransformation::ForwardMapInt(int x, int y)
{
    return RoundedFixedPoint(ForwardMapFixed(FixedFromInt(x), FixedFromInt(y)));
}

TFixedPoint TTransformation::ForwardMapFixed(TFixed16 x, TFixed16 y)
{
    return FixedFromFloatPoint(ForwardMapFloat(FloatFromFixed(x), FloatFromFixed(y)));
}

TFloatPoint TTransformation::ForwardMapFloat(float, float)
{
    throw ETransformNotImplemented("Forward transformation is not implemented in " + ClassName() +
                                   ".");
}

TPoint TTransformation::InverseMapPoint(const TPoint& p)
{
    EnsurePrepared();
    // The Int, Fixed and Float forms do not prepare, so a caller that uses them directly gets no
    // preparation.
    return InverseMapInt(p.X, p.Y);
}

TFixedPoint TTransformation::InverseMapFixedPoint(const TFixedPoint& p)
{
    EnsurePrepared();
    return InverseMapFixed(p.X, p.Y);
}

TFloatPoint TTransformation::InverseMapFloatPoint(const TFloatPoint& p)
{
    EnsurePrepared();
    return InverseMapFloat(p.X, p.Y);
}

TPoint TTransformation::ForwardMapPoint(const TPoint& p)
{
    EnsurePrepared();
    return ForwardMapInt(p.X, p.Y);
}

TFixedPoint TTransformation::ForwardMapFixedPoint(const TFixedPoint& p)
{
    EnsurePrepared();
    return ForwardMapFixed(p.X, p.Y);
}

TFloatPoint TTransformation::ForwardMapFloatPoint(const TFloatPoint& p)
{
    EnsurePrepared();
    return ForwardMapFloat(p.X, p.Y);
}
