// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <span>
#include <string>
#include <vector>

/// Library pictures made ready for the analyses: decoded, blurred when asked and fitted
/// to the cell, many at a time on all cores. Nothing here touches the engine, the
/// windows or the random generator, so the results are the same on any thread.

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

/// Makes the picture at `path` ready.
PreparedPicture PreparePicture(const std::string& path, const PictureFitting& fitting);

/// Makes `paths` ready on all cores, in the order given. Metafiles are rendered on the
/// calling thread: their renderer is not known to be safe on several threads.
std::vector<PreparedPicture> PreparePictures(std::span<const std::string> paths,
                                             const PictureFitting& fitting);

/// The run log's line for a picture that is not Ready.
std::string PreparationLogLine(const std::string& path, const PreparedPicture& prepared);
