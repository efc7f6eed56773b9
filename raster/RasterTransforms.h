// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

/// The geometric transformation that the transformer samplers call. A descendant overrides
/// the float forms (and `PrepareMapping` when it keeps derived state); the integer and
/// fixed forms are built on them. "Inverse" maps a destination position to its source,
/// "forward" a source position to its destination.

struct TFixedPoint {
    TFixed16 X = 0;
    TFixed16 Y = 0;
    friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

struct TFloatPoint {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

/// Raised by the float forms of a transformation that does not implement them.
class ETransformNotImplemented : public ERasterError {
  public:
    using ERasterError::ERasterError;
};

class TTransformation : public TNotifiablePersistent {
  public:
    std::string ClassName() const override { return "TTransformation"; }

    /// Marks the mapping as to be prepared again, then notifies as the base does.
    void Changed() override;
    /// False after every change until the point forms have prepared the mapping.
    bool IsPrepared() const { return isPrepared_; }

    /// Brings derived state up to date; nothing in the base.
    virtual void PrepareMapping() {}
    /// InverseMapFixed(x shl 16, y shl 16), each coordinate rounded by FixedToIntRound.
    virtual TPoint InverseMapInt(int x, int y);
    /// InverseMapFloat(x / 65536, y / 65536) converted by FixedFromFloat.
    virtual TFixedPoint InverseMapFixed(TFixed16 x, TFixed16 y);
    /// Throws ETransformNotImplemented "Reverse transformation is not implemented in <class>.".
    virtual TFloatPoint InverseMapFloat(float x, float y);
    virtual TPoint ForwardMapInt(int x, int y);
    virtual TFixedPoint ForwardMapFixed(TFixed16 x, TFixed16 y);
    /// Throws ETransformNotImplemented "Forward transformation is not implemented in <class>.".
    virtual TFloatPoint ForwardMapFloat(float x, float y);
    /// True in the base, where `MappedBounds` returns its argument.
    virtual bool HasMappedBounds() const { return true; }
    virtual TRect MappedBounds(const TRect& r) const { return r; }

    /// The point forms prepare the mapping when it is not prepared, then map the point.
    virtual TPoint InverseMapPoint(const TPoint& p);
    virtual TFixedPoint InverseMapFixedPoint(const TFixedPoint& p);
    virtual TFloatPoint InverseMapFloatPoint(const TFloatPoint& p);
    virtual TPoint ForwardMapPoint(const TPoint& p);
    virtual TFixedPoint ForwardMapFixedPoint(const TFixedPoint& p);
    virtual TFloatPoint ForwardMapFloatPoint(const TFloatPoint& p);

    /// Runs `PrepareMapping` unless prepared, and marks the mapping prepared.
    void EnsurePrepared();

  private:
    bool isPrepared_ = false;
};
