// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <cstdint>
#include <vector>

/// A Width x Height map of 32-bit integers, stored row by row in one array (the kernel
/// resampler's weight table). Resizing does not keep the values: a new map is all zero.
class TIntegerMap : public TCustomMap {
  public:
    std::string ClassName() const override { return "TIntegerMap"; }

    /// True when the map holds no values.
    bool Empty() const override { return values_.empty(); }
    /// Address of the value at (x, y): the start of the array + x + y * Width. No bounds
    /// check.
    std::int32_t* ValPtr(int x, int y) { return values_.data() + x + std::ptrdiff_t(y) * width_; }
    std::int32_t Value(int x, int y) const { return values_[std::size_t(x + y * width_)]; }
    void SetValue(int x, int y, std::int32_t value) { *ValPtr(x, y) = value; }

  protected:
    void ResizeStorage(int& width, int& height, int newWidth, int newHeight) override;

  private:
    std::vector<std::int32_t> values_;
};
