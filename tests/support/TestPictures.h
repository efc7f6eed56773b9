// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <random>

/// A picture of random pixels, the same for the same seed.
inline Bitmap24 MakeNoise(int width, int height, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             Rgb8{std::uint8_t(byte(random)), std::uint8_t(byte(random)),
                                  std::uint8_t(byte(random))});
    return picture;
}
