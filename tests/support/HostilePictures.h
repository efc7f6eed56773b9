// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small files whose headers or drawings would make a naive reader spend gigabytes or
// minutes. Each is named for what it costs such a reader.

#include "PictureDecoders.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace hostile {

using Bytes = std::vector<std::uint8_t>;

inline void PutBigEndian16(Bytes& bytes, std::size_t at, unsigned value)
{
    bytes[at] = std::uint8_t(value >> 8);
    bytes[at + 1] = std::uint8_t(value);
}

/// A baseline JPEG of noise, about 49 KB, whose frame header claims 32768 x 32768
/// pixels: 3.2 GB once decoded.
inline Bytes JpegClaiming32768Square()
{
    std::mt19937 random(5);
    Bitmap24 noise(192, 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 192; ++x)
            noise.SetPixel(
                x, y, {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())});
    std::string encoded;
    EncodeJpeg(noise, 96, {}, encoded);
    Bytes bytes(encoded.begin(), encoded.end());
    const std::uint8_t frame[] = {0xFF, 0xC0};
    const auto at =
        std::size_t(std::search(bytes.begin(), bytes.end(), std::begin(frame), std::end(frame)) -
                    bytes.begin());
    PutBigEndian16(bytes, at + 5, 32768); // height
    PutBigEndian16(bytes, at + 7, 32768); // width
    return bytes;
}

/// A 29-byte GIF whose screen is 32768 x 32768 (3 GB once drawn) around a 1 x 1 image.
inline Bytes GifOf29BytesClaiming32768Square()
{
    return {'G',  'I',  'F',  '8',  '9',  'a',  0x00, 0x80, 0x00, 0x80, // screen
            0x00, 0x00, 0x00,                                           // no colour table
            0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, // 1 x 1 image
            0x02, 0x02, 0x44, 0x01, 0x00,                               // its pixel
            0x3B};
}

/// A 118-byte metafile without a placeable header that draws five lines with a pen
/// 32767 units wide: minutes of drawing for a renderer without bounds.
inline Bytes WmfOf118BytesDrawingForMinutes()
{
    Bytes bytes;
    const auto words = [&](std::initializer_list<unsigned> values) {
        for (unsigned v : values) {
            bytes.push_back(std::uint8_t(v));
            bytes.push_back(std::uint8_t(v >> 8));
        }
    };
    // Type, header words, version, size in words, objects, largest record, unused.
    words({1, 9, 0x300, 59, 0, 1, 8, 0, 0});
    words({5, 0, 0x020C, 8000, 8000});        // window extent
    words({8, 0, 0x02FA, 0, 32767, 0, 0, 0}); // a solid pen 32767 units wide
    words({4, 0, 0x012D, 0});                 // selected
    words({5, 0, 0x0214, 0, 0});              // move to the origin
    for (int line = 0; line < 5; ++line) {
        const unsigned corner = line % 2 == 0 ? 8000 : 0;
        words({5, 0, 0x0213, corner, corner}); // line to a corner
    }
    words({3, 0, 0}); // end
    return bytes;
}

} // namespace hostile
