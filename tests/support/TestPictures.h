// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "PictureFile.h"

#include <array>
#include <cstdint>
#include <cstring>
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

/// Random bytes over every row of `picture`, the row padding too, the same for the same
/// seed: a write past the pixels, or a byte a relayout leaves behind, shows.
inline void FillRowsWithNoise(Bitmap24& picture, unsigned seed)
{
    std::mt19937 random(seed);
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (std::size_t i = 0; i < picture.Stride(); ++i)
            row[i] = std::uint8_t(random());
    }
}

/// A picture of random bytes over whole rows (see FillRowsWithNoise).
inline Bitmap24 MakeNoiseRows(int width, int height, unsigned seed)
{
    Bitmap24 picture(width, height);
    FillRowsWithNoise(picture, seed);
    return picture;
}

/// The first row whose bytes, padding included, differ between two pictures of one
/// size; -1 when none does.
inline int FirstDifferentRow(const Bitmap24& a, const Bitmap24& b)
{
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), a.Stride()) != 0)
            return y;
    return -1;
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

/// A rectangle of a placeable metafile, from `left` to `right` over the whole height.
struct MetafileBand {
    std::uint16_t left;
    std::uint16_t right;
    Rgb8 colour;
};

/// A placeable metafile of 100 x 100 units at 96 units per inch (100 x 100 pixels) that
/// fills each band with its colour, without outline, and leaves the rest undrawn.
inline std::vector<std::uint8_t> MakeWmf(const std::vector<MetafileBand>& bands)
{
    std::vector<std::uint8_t> records;
    const auto put = [](std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(std::uint8_t(value >> (8 * i)));
    };
    const auto record = [&](std::uint16_t function, std::vector<std::uint16_t> parameters) {
        put(records, std::uint32_t(3 + parameters.size()), 4);
        put(records, function, 2);
        for (std::uint16_t p : parameters)
            put(records, p, 2);
    };
    record(0x020B, {0, 0});          // SetWindowOrg
    record(0x020C, {100, 100});      // SetWindowExt
    record(0x02FA, {5, 0, 0, 0, 0}); // CreatePenIndirect: null pen, object 0
    record(0x012D, {0});             // SelectObject
    std::uint16_t object = 1;
    for (const MetafileBand& band : bands) {
        const std::uint16_t redGreen = std::uint16_t(band.colour.r | band.colour.g << 8);
        record(0x02FC, {0, redGreen, band.colour.b, 0}); // CreateBrushIndirect: solid
        record(0x012D, {object++});                      // SelectObject
        record(0x041B, {100, band.right, 0, band.left}); // Rectangle: bottom, right, top, left
    }
    record(0x0000, {}); // end of file
    std::vector<std::uint8_t> out;
    put(out, 0x9AC6CDD7, 4);
    put(out, 0, 2);
    for (std::uint16_t v : {0, 0, 100, 100})
        put(out, v, 2);
    put(out, 96, 2);
    put(out, 0, 4);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < out.size(); i += 2)
        checksum ^= std::uint16_t(out[i] | out[i + 1] << 8);
    put(out, checksum, 2);
    put(out, 1, 2);
    put(out, 9, 2);
    put(out, 0x0300, 2);
    put(out, std::uint32_t(9 + records.size() / 2), 4);
    put(out, std::uint16_t(object), 2); // objects
    put(out, 8, 4);                     // largest record, in words
    put(out, 0, 2);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}
