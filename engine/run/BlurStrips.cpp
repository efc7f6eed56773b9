// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/BlurStrips.h"

#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The strip name is this prefix, the decimal part number and this suffix; IsBlurStripName checks
// the same shape, so the two must change together.
constexpr std::string_view kStripPrefix = "blur_", kStripSuffix = ".raw";

// Deleter that lets each strip opened by Make or Read be closed on every early return.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads errno when it is called, so it must be called straight after the fopen, fwrite or fclose
// that failed, before another call can change errno.
std::string WriteError(const std::string& path)
{
    return "The blurred source could not be written to " + path + ": " + std::strerror(errno);
}

// Strips hold three bytes a pixel and no padding: a window 500 wide gives 1500 bytes a row.
std::size_t RowBytes(const ResultWindow& window)
{
    return 3 * std::size_t(window.width);
}

} // namespace

// Part 3 gives "blur_3.raw".
std::string BlurStripName(int part)
{
    return std::string(kStripPrefix) + std::to_string(part) + std::string(kStripSuffix);
}

// Needs at least one character between prefix and suffix, all of them digits: "blur_12.raw" and
// "blur_007.raw" pass, "blur_.raw" fails the length test and "blur_1a.raw" fails the digit test.
bool IsBlurStripName(std::string_view name)
{
    if (name.size() <= kStripPrefix.size() + kStripSuffix.size() ||
        !name.starts_with(kStripPrefix) || !name.ends_with(kStripSuffix))
        return false;
    const std::string_view number =
        name.substr(kStripPrefix.size(), name.size() - kStripPrefix.size() - kStripSuffix.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

BlurStrips::BlurStrips(std::vector<ResultWindow> parts) : parts_(std::move(parts)) {}

// Removes the folder and its strips whenever Make created one, even if that Make failed or was
// paused.
BlurStrips::~BlurStrips()
{
    if (!folder_.empty())
        DelDir(folder_);
}

std::string BlurStrips::StripPath(int part) const
{
    return folder_ + "/" + BlurStripName(part);
}

StripWork BlurStrips::Make(const std::string& tempFolder, const PictureRows& rows, int amount,
                           int keep, Bitmap24& kept, ProgressGauge gauge, const FilterPause& pause,
                           std::int64_t workPerPause)
{
    // Neither done nor an error: there are no parts, or `keep` lies outside 1..parts count.
    if (parts_.empty() || keep < 1 || keep > int(parts_.size()))
        return {};
    // A later Make reuses the same folder, and "wb" truncates the old strips.
    if (folder_.empty())
        folder_ = CreateUniqueFolder(tempFolder, "run-");
    if (folder_.empty())
        return {false, "A folder for the blurred source could not be made in " + tempFolder + ": " +
                           std::strerror(errno)};
    // The slot of part `keep` stays null; the row callback takes that null to mean the columns go
    // to `kept` instead of a file.
    std::vector<File> files(parts_.size());
    for (std::size_t i = 0; i < parts_.size(); ++i)
        if (int(i) + 1 != keep) {
            files[i].reset(std::fopen(StripPath(int(i) + 1).c_str(), "wb"));
            if (!files[i])
                return {false, WriteError(StripPath(int(i) + 1))};
        }
    // Part 1's window supplies wholeWidth and height for the blur, since every part lies in the
    // same whole result.
    const ResultWindow& whole = parts_.front();
    const ResultWindow& own = parts_[std::size_t(keep - 1)];
    if (!kept.SetSize(own.width, own.height))
        return {false, "The blurred source is larger than a picture may be"};
    StripWork work;
    // The pause lambda returns false once an error is set, so a failed write ends the blur after
    // the current row.
    const bool finished = BlurRepeatRows(
        whole.wholeWidth, whole.height, rows,
        [&](int y, const std::uint8_t* row) {
            for (std::size_t i = 0; i < parts_.size() && work.error.empty(); ++i) {
                // A window whose left is 400 starts at byte 1200 of the whole row.
                const std::uint8_t* columns = row + 3 * std::size_t(parts_[i].left);
                const std::size_t bytes = RowBytes(parts_[i]);
                if (!files[i])
                    std::copy_n(columns, bytes, kept.ScanLine(y));
                else if (std::fwrite(columns, 1, bytes, files[i].get()) != bytes)
                    work.error = WriteError(StripPath(int(i) + 1));
            }
        },
        amount, gauge, [&] { return work.error.empty() && (!pause || pause()); }, workPerPause);
    // What the system still buffers may fail to reach the disk as well.
    for (std::size_t i = 0; i < files.size() && work.error.empty(); ++i)
        if (files[i] && std::fclose(files[i].release()) != 0)
            work.error = WriteError(StripPath(int(i) + 1));
    // Done only if the blur reached its end and every write and close succeeded; a failed or
    // paused Make sets made_ back to false, so Read refuses strips that may be incomplete.
    work.done = finished && work.error.empty();
    made_ = work.done;
    return work;
}

StripWork BlurStrips::Read(int part, Bitmap24& strip, const FilterPause& pause) const
{
    // Neither done nor an error before a finished Make or for a part out of range. Part `keep` has
    // no strip file, so reading it fails at fopen.
    if (!made_ || part < 1 || part > int(parts_.size()))
        return {};
    const ResultWindow& window = parts_[std::size_t(part - 1)];
    const std::string path = StripPath(part);
    const File file(std::fopen(path.c_str(), "rb"));
    // The errno text is added only when errno is nonzero; it is cleared before each fread, so a
    // short read that sets no errno gives no stale text.
    const auto failed = [&] {
        return StripWork{false, "The blurred source could not be read back from " + path +
                                    (errno ? std::string(": ") + std::strerror(errno) : "")};
    };
    if (!file)
        return failed();
    if (!strip.SetSize(window.width, window.height))
        return {false, "The blurred source is larger than a picture may be"};
    for (int y = 0; y < window.height; ++y) {
        errno = 0;
        if (std::fread(strip.ScanLine(y), 1, RowBytes(window), file.get()) != RowBytes(window))
            return failed();
        // A pause leaves `strip` partly filled and reports neither done nor an error.
        if (pause && !pause())
            return {};
    }
    return {true, {}};
}
