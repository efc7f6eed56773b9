// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "PictureFile.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

/// A 32-bit BMP file of one row of blue, green, red, alpha pixels.
inline void SaveBmp32(const std::vector<std::array<std::uint8_t, 4>>& row,
                      const std::string& fileName)
{
    std::string bytes = BmpFileHeaders(int(row.size()), 1, 32, std::uint32_t(row.size() * 4));
    for (const auto& pixel : row)
        bytes.append(reinterpret_cast<const char*>(pixel.data()), 4);
    std::ofstream(fileName, std::ios::binary) << bytes;
}
