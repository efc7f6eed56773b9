// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

/// Library pictures made ready for the analyses: decoded, blurred when asked and fitted
/// to the cell, many at a time on all cores. Nothing here touches the engine, the
/// windows or the random generator, so the results are the same on any thread.
///
/// A library picture may hold at most `kMaxLibraryPicturePixels` once decoded. A JPEG
/// file that declares more is decoded shrunk by the codec to the smallest size the
/// cell can use (pictures within the bound always decode whole, so ordinary pictures
/// give exactly the pixels of a full decode); any other such file is unreadable. The
/// pictures being decoded at once share `DecodeMemory`, and running out of memory
/// makes a picture unreadable rather than ending the program.

/// 64 Mpixels (192 MB decoded): more than any camera picture.
inline constexpr std::int64_t kMaxLibraryPicturePixels = std::int64_t{1} << 26;

/// How a picture is made ready.
struct PictureFitting {
    int cellWidth = 0, cellHeight = 0;
    bool blur = false; ///< blur before fitting (ten passes of the diagonal blur)
    bool fit = true;   ///< fit to the cell; false keeps the picture as loaded
};

/// One library picture made ready.
struct PreparedPicture {
    enum class State { Pending, Ready, Missing, Unreadable } state = State::Pending;
    Bitmap24 picture;  ///< empty unless Ready
    std::string error; ///< why an Unreadable picture could not be read
};

/// The bytes that pictures being decoded on several threads may take together. A
/// picture waits until its bytes fit beside those in use; one that is larger than
/// the whole capacity is decoded alone.
class DecodeMemory {
  public:
    explicit DecodeMemory(std::size_t capacity) : capacity_(capacity) {}
    /// Blocks until `bytes` fit beside the bytes in use, or nothing else is in use.
    void Acquire(std::size_t bytes);
    void Release(std::size_t bytes);

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

/// The capacity PreparePictures gives its DecodeMemory: half the memory the system
/// can still give, within 256 MB .. 1 GB.
std::size_t DecodeMemoryCapacity();

/// Makes the picture at `path` ready, its decoded pixels counted in `memory` while it
/// is being made ready (when given). When `decoded` holds a picture, it is taken as
/// the file's decoded picture and the file is not read.
PreparedPicture PreparePicture(const std::string& path, const PictureFitting& fitting,
                               DecodeMemory* memory = nullptr, Bitmap24* decoded = nullptr);

/// Called on the calling thread at least every 50 ms while pictures are made ready;
/// returning false stops the work: pictures not yet begun stay Pending, and the call
/// returns once the pictures in progress are done.
using KeepPreparing = std::function<bool()>;

/// Makes `paths` ready on all cores, in the order given. Metafiles are rendered on the
/// calling thread: their renderer is not known to be safe on several threads.
/// `decoded`, when given, runs beside `paths`: a picture in it is taken as the decoded
/// picture of its path, which is then not read.
std::vector<PreparedPicture> PreparePictures(std::span<const std::string> paths,
                                             const PictureFitting& fitting,
                                             const KeepPreparing& keepGoing = {},
                                             std::span<Bitmap24> decoded = {});

/// A library picture decoded from the bytes just written to `path`.
struct DecodedPicture {
    std::string path;
    Bitmap24 picture;
};

/// The run log's line for a picture that is not Ready.
std::string PreparationLogLine(const std::string& path, const PreparedPicture& prepared);
