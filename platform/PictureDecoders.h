// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "PictureFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

/// The per-format picture decoders behind LoadAnyFile. Each one decodes the whole
/// content of one file, already read into memory, into a new picture. None of them
/// ends the process, reads past `bytes` or allocates a picture past `limits` (see
/// DecodeLimits), whatever the bytes hold. Pictures with transparency are drawn onto
/// white.

using FileBytes = std::span<const std::uint8_t>;

/// A decoded picture, or the reason there is none.
struct Decoded {
    Bitmap24 picture;  ///< empty when `error` is set
    std::string error; ///< for the user: which file, what is wrong

    bool Failed() const { return !error.empty(); }
};

/// `fileName` is used only in the error texts.
Decoded DecodeBmp(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits);
Decoded DecodeJpeg(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits);
Decoded DecodePng(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits);
Decoded DecodeGif(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits);
Decoded DecodeIco(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits);
Decoded DecodeWmf(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits);
/// The metafile drawn onto `background` instead of white.
Decoded DecodeWmfOnto(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits,
                      Rgb8 background);

/// The pixels of a BMP of 32 bits per pixel with their alpha; nullopt for a BMP of
/// another depth or one that cannot be decoded.
std::optional<BgraPicture> DecodeBmpWithAlpha(FileBytes bytes);
/// The largest image of an icon file, as DecodeIco picks it, with its alpha; nullopt
/// when DecodeIco would fail.
std::optional<BgraPicture> DecodeIcoWithAlpha(FileBytes bytes);

/// Whether a picture of `width` x `height` is within Bitmap24's limits and `limits`;
/// when it is, tells `limits.beforeAllocation` the `bytes` that the decoder is about
/// to take for it (the picture itself and any buffer of the same order).
bool ReserveDecode(int width, int height, const DecodeLimits& limits, std::size_t bytes);

/// The bytes of a Bitmap24 of `width` x `height`.
inline std::size_t PictureBytes(int width, int height)
{
    return Bitmap24::StrideFor(width) * std::size_t(height);
}

/// The failure of a decoder: "Cannot read the <format> picture <fileName>: <reason>".
Decoded DecodeFailure(const char* format, const std::string& fileName, const std::string& reason);

/// `value` of a pixel with coverage `alpha` (0 transparent .. 255 opaque) drawn onto
/// white, rounded to the nearest integer.
inline std::uint8_t OverWhite(std::uint8_t value, std::uint8_t alpha)
{
    return std::uint8_t((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

/// `picture` compressed as a baseline JPEG of `quality` (1..100), appended to `out`.
/// `progress`, when set, hears whole percents 0..100, each once and in order; when it
/// returns false the compression stops and `out` is left as it was. `dotsPerInch`
/// (1..65535) goes into the JFIF header as the print density; 0 leaves the density
/// unspecified. It lives beside the JPEG decoder, which shares its libjpeg error
/// handling. Returns the error, empty on success.
/// A picture of 16 MCU rows (256 picture rows) or more is encoded as EncodeJpegInStrips
/// does, in as many strips as the global thread pool has threads; the bytes are the
/// same whatever that number.
std::string EncodeJpeg(const Bitmap24& picture, int quality,
                       const std::function<bool(int)>& progress, std::string& out,
                       int dotsPerInch = 0);

/// EncodeJpeg with the work cut into horizontal strips of `mcuRowsPerStrip` MCU rows
/// (16 picture rows each; the last strip takes what is left), encoded at the same time
/// on the global thread pool and on the calling thread, and joined into one baseline
/// stream with a restart marker before every MCU row but the first. The bytes are
/// those of a single stream with that restart interval, whatever the strip size; they
/// decode to the same pixels as a stream without restart markers. `progress` is called
/// on the calling thread only. `mcuRowsPerStrip` <= 0 writes one stream without
/// restart markers.
std::string EncodeJpegInStrips(const Bitmap24& picture, int quality, int mcuRowsPerStrip,
                               const std::function<bool(int)>& progress, std::string& out,
                               int dotsPerInch = 0);
