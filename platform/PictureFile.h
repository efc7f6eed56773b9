// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Reading and writing picture files. Every reader bounds what it decodes
/// (Bitmap24::kMaxSide, Bitmap24::kMaxPixels) before it allocates, never ends the
/// process on a damaged file, and leaves the target picture untouched unless it
/// loaded the whole file. Pictures with transparency (PNG, GIF, ICO) are drawn onto
/// white.

struct PictureLoad {
    enum class Status {
        Loaded,      ///< the target now holds the file's picture
        NotAPicture, ///< the extension is none of the supported ones; nothing was read
        Failed,      ///< the file is missing or cannot be decoded; see `error`
    };
    Status status = Status::Failed;
    std::string error; ///< for the user; empty unless Failed

    bool Loaded() const { return status == Status::Loaded; }
};

/// What one decode may cost. Every reader checks the size its file declares against
/// `maxPixels` before it allocates anything for the pixels, and announces the memory
/// it is about to take to `beforeAllocation`.
struct DecodeLimits {
    /// The most pixels the decoded picture may have; a file that declares more fails
    /// with "the picture is too large".
    std::int64_t maxPixels = Bitmap24::kMaxPixels;
    /// The smallest picture the caller can use, 0 x 0 when it needs the whole picture.
    /// A JPEG file that declares more than `maxPixels` is then decoded shrunk (by 1/8,
    /// 2/8 .. 8/8, the codec's own scaling) to the smallest size at least this large,
    /// rather than refused. Pictures within `maxPixels` are always decoded whole.
    int neededWidth = 0, neededHeight = 0;
    /// When set, hears the bytes the decode is about to allocate for its pixels, once,
    /// after the header is read and before the allocation; it may block until that
    /// memory is free.
    std::function<void(std::size_t bytes)> beforeAllocation;
    /// When set, hears the size of a picture decoded whole before its pixels are decoded
    /// and answers which of its rows the caller will read (a flag by row). A JPEG
    /// decoder then skips the other rows, which stay white; the rows read hold exactly
    /// the pixels of a whole decode.
    std::function<std::vector<bool>(int width, int height)> rowsRead;
};

/// Loads `fileName` into `picture`, the decoder chosen by the extension compared
/// without regard to case: ".bmp", ".gif", ".wmf", ".ico", ".png", ".jpg", ".jpeg".
/// Any other extension gives NotAPicture without touching the file or `picture`.
/// A BMP file that cannot be decoded fails with "Wrong bitmap format of: filename"
/// (that text, word for word); every other failure, a missing or unreadable file of
/// any format included, names the file and the fault. Files that are not regular
/// files or are larger than 512 MB are refused unread. A JPEG file that ends early
/// fails rather than load with a grey bottom; a build without libwmf refuses ".wmf".
/// A decode that runs out of memory fails like a damaged file.
PictureLoad LoadAnyFile(const std::string& fileName, Bitmap24& picture,
                        const DecodeLimits& limits = {});

/// Reads a metafile whatever its extension, drawn onto `background` where LoadAnyFile
/// draws it onto white.
PictureLoad LoadWmfOnto(const std::string& fileName, Rgb8 background, Bitmap24& picture);

/// A picture with an alpha byte per pixel: blue, green, red, alpha, rows from the top,
/// without padding (`pixels` holds width x height x 4 bytes).
struct BgraPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

/// Loads a BMP file of 32 bits per pixel keeping each pixel's alpha: the bits that the
/// colour masks leave free, which is the fourth byte of a file without masks (a file
/// whose masks leave no bit free is opaque). Returns nullopt for any other file, or one
/// that cannot be read; LoadAnyFile then reads it, or says what is wrong with it.
std::optional<BgraPicture> LoadBmpWithAlpha(const std::string& fileName);

/// Loads an icon file (".ico") keeping each pixel's alpha: the image LoadAnyFile would
/// show. Returns nullopt for any other file, or one that cannot be read.
std::optional<BgraPicture> LoadIcoWithAlpha(const std::string& fileName);

/// Reports JPEG compression progress in whole percent, 0..100, each value once, and
/// returns whether to go on: false cancels the save.
using PercentProgress = std::function<bool(int percent)>;

/// Writes `picture` as a baseline JPEG of `quality` (1..100, clamped). The file is
/// written to a temporary name beside the target and renamed over it, so a failed or
/// cancelled save never leaves a half-written result and an existing file stays as it
/// was. An empty picture is refused. `dotsPerInch`, when above 0, is written as the
/// print density, so that the file opens at the print size it was made for. Returns
/// the error, naming the file, empty on success.
std::string SaveJpeg(const Bitmap24& picture, const std::string& fileName, int quality,
                     const PercentProgress& progress = {}, int dotsPerInch = 0,
                     Durability durability = Durability::Synced);

/// Writes the bytes of a picture file already encoded (EncodeJpeg) as SaveJpeg writes
/// its file. Returns the error, naming the file, empty on success.
std::string SavePictureBytes(const std::string& fileName, std::string_view bytes,
                             Durability durability);

/// Size of the two headers of the BMP files the program writes.
inline constexpr std::uint32_t kBmpHeadersBytes = 14 + 40;
/// The file and information headers of an uncompressed bottom-up BMP picture of
/// `width` x `height` at `bitsPerPixel` (24 or 32) whose rows take `pixelBytes` in all,
/// at `dotsPerInch` (72 when 0), stored as pixels per metre.
std::string BmpFileHeaders(int width, int height, int bitsPerPixel, std::uint32_t pixelBytes,
                           int dotsPerInch = 0);

/// Writes `picture` as an uncompressed 24-bit bottom-up BMP file, like SaveJpeg
/// through a temporary file, at the print density `dotsPerInch` (72 when 0); an empty
/// picture is refused. Returns the error, empty on success.
std::string SaveBmp(const Bitmap24& picture, const std::string& fileName, int dotsPerInch = 0);
