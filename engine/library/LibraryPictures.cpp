// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryPictures.h"

#include "FileSystem.h"
#include "PictureFile.h"
#include "ProcessInfo.h"
#include "cells/CellFitting.h"
#include "common/PictureFilters.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <numeric>

namespace {

constexpr int kBlurAmount = 10;

// Lower-cases only ASCII letters, so ".WMF" and ".Wmf" match too; metafiles are left Pending by
// the parallel pass in PreparePictures and made ready afterwards on the calling thread.
bool IsMetafile(const std::string& path)
{
    std::string extension = ExtractFileExt(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return extension == ".wmf";
}

// The memory one picture holds in a DecodeMemory while it is made ready.
class MemoryHold {
  public:
    explicit MemoryHold(DecodeMemory* memory) : memory_(memory) {}
    MemoryHold(const MemoryHold&) = delete;
    MemoryHold& operator=(const MemoryHold&) = delete;
    // Runs on every way out of PreparePicture, including fail and a caught bad_alloc, so the bytes
    // always go back.
    ~MemoryHold()
    {
        if (memory_ && bytes_ > 0)
            memory_->Release(bytes_);
    }
    // Only the first call takes memory, and later calls are ignored, so one picture is counted
    // once. With no DecodeMemory nothing is counted.
    void Take(std::size_t bytes)
    {
        if (!memory_ || bytes_ > 0)
            return;
        memory_->Acquire(bytes);
        bytes_ = bytes;
    }

  private:
    DecodeMemory* memory_;
    std::size_t bytes_ = 0;
};

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::size_t kLeastDecodeMemory = 256 * kMegabyte;
constexpr std::size_t kMostDecodeMemory = 1024 * kMegabyte;

} // namespace

void DecodeMemory::Acquire(std::size_t bytes)
{
    std::unique_lock lock(mutex_);
    // The used_ == 0 case lets a picture larger than the whole capacity go ahead alone instead of
    // waiting forever.
    released_.wait(lock, [&] { return used_ == 0 || used_ + bytes <= capacity_; });
    used_ += bytes;
}

void DecodeMemory::Release(std::size_t bytes)
{
    {
        std::lock_guard lock(mutex_);
        // The min keeps used_ from wrapping below zero if more is released than is held.
        used_ -= std::min(bytes, used_);
    }
    // Wakes every waiter, since the freed bytes may now fit several smaller pictures.
    released_.notify_all();
}

std::size_t DecodeMemoryCapacity()
{
    // 3000 MB available gives 1500 MB, clamped to 1024 MB; 300 MB gives 150 MB, raised to 256 MB.
    const std::size_t half = std::size_t(AvailableMemoryMegabytes()) * kMegabyte / 2;
    return std::clamp(half, kLeastDecodeMemory, kMostDecodeMemory);
}

PreparedPicture PreparePicture(const std::string& path, const PictureFitting& fitting,
                               DecodeMemory* memory, Bitmap24* decoded)
{
    PreparedPicture prepared;
    // A picture handed in skips both the existence check and the file read.
    const bool given = decoded && !decoded->IsEmpty();
    if (!given && !FileExists(path)) {
        prepared.state = PreparedPicture::State::Missing;
        return prepared;
    }
    MemoryHold hold(memory);
    DecodeLimits limits;
    limits.maxPixels = kMaxLibraryPicturePixels;
    limits.neededWidth = std::max(fitting.cellWidth, 1);
    limits.neededHeight = std::max(fitting.cellHeight, 1);
    // The blur works on a copy of the decoded picture.
    limits.beforeAllocation = [&](std::size_t bytes) {
        // The loader calls this just before it allocates the pixels. A 4000 x 3000 picture of 3
        // bytes a pixel needs 36 MB, or 72 MB with the blur's copy.
        hold.Take(fitting.blur ? 2 * bytes : bytes);
    };
    // Clears any partly loaded pixels, so an Unreadable result never carries a picture.
    const auto fail = [&](std::string error) {
        prepared.state = PreparedPicture::State::Unreadable;
        prepared.error = std::move(error);
        prepared.picture = {};
        return std::move(prepared);
    };
    try {
        const PictureLoad load = given ? PictureLoad{PictureLoad::Status::Loaded, {}}
                                       : LoadAnyFile(path, prepared.picture, limits);
        if (given)
            prepared.picture = std::move(*decoded);
        // The loader's own error comes first; otherwise an empty but loaded picture is told apart
        // from a type that was not read at all.
        if (!load.Loaded() || prepared.picture.IsEmpty())
            return fail(!load.error.empty() ? load.error
                        : load.Loaded()     ? "the picture has no pixels"
                                            : "it is not a picture type the program reads");
        if (fitting.blur)
            BlurRepeat(prepared.picture, kBlurAmount);
        if (fitting.fit)
            prepared.picture = FitToCell(prepared.picture, fitting.cellWidth, fitting.cellHeight);
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory for it");
    }
    prepared.state = PreparedPicture::State::Ready;
    return prepared;
}

std::vector<PreparedPicture> PreparePictures(std::span<const std::string> paths,
                                             const PictureFitting& fitting,
                                             const KeepPreparing& keepGoing,
                                             std::span<Bitmap24> decoded)
{
    std::vector<PreparedPicture> prepared(paths.size());
    DecodeMemory memory(DecodeMemoryCapacity());
    std::atomic<bool> stopped{false};
    // Called only on this thread. Once stopped is set, map tasks not yet begun skip their picture,
    // which stays Pending.
    const auto carryOn = [&] {
        if (keepGoing && !keepGoing())
            stopped = true;
    };

    std::mutex mutex;
    std::condition_variable progress;
    std::size_t remaining = paths.size();
    std::vector<std::size_t> positions(paths.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    // Each task writes only its own prepared[i], so the results need no lock.
    QFuture<void> work = QtConcurrent::map(positions, [&](const std::size_t& i) {
        if (!stopped && !IsMetafile(paths[i]))
            prepared[i] = PreparePicture(paths[i], fitting, &memory,
                                         i < decoded.size() ? &decoded[i] : nullptr);
        {
            std::lock_guard lock(mutex);
            // Counted even for skipped pictures, or the wait below would never end.
            --remaining;
        }
        progress.notify_one();
    });
    try {
        for (std::unique_lock lock(mutex);
             !progress.wait_for(lock, kPollInterval, [&] { return remaining == 0; });) {
            // Unlocked while keepGoing runs so that workers can still count down in the meantime.
            lock.unlock();
            carryOn();
            lock.lock();
        }
    } catch (...) {
        // `keepGoing` threw (out of memory while it pumped messages): the pictures in
        // progress write to this call's state, so they end before it goes.
        stopped = true;
        work.waitForFinished();
        throw;
    }
    work.waitForFinished();

    // Picks up the metafiles still Pending; decoded is not passed here, so they are read from
    // their files. Nothing runs once stopped.
    for (std::size_t i = 0; i < paths.size() && !stopped; ++i) {
        if (prepared[i].state != PreparedPicture::State::Pending)
            continue;
        prepared[i] = PreparePicture(paths[i], fitting, &memory);
        // Checked after each metafile, so a stop takes effect between two of them.
        carryOn();
    }
    return prepared;
}

std::string PreparationLogLine(const std::string& path, const PreparedPicture& prepared)
{
    // Meant for pictures that are not Ready; any other state is reported as unreadable with its
    // error.
    if (prepared.state == PreparedPicture::State::Missing)
        return "ERR: Cell file " + path + " does not exist";
    return "ERR: Cell file " + path + " cannot be read: " + prepared.error;
}
