// SPDX-License-Identifier: GPL-3.0-or-later
// The blurred blending picture of a split run, made once for the whole result and kept
// on disk a part's columns at a time.
#pragma once

#include "Bitmap24.h"
#include "ResultWindow.h"
#include "common/PictureFilters.h"

#include <string>
#include <string_view>
#include <vector>

/// "blur_<part>.raw": the file that holds part `part`'s columns of a run's blurred
/// source: its rows from the top, three bytes a pixel (blue, green, red), no padding.
std::string BlurStripName(int part);
/// Whether `name` is such a file's name.
bool IsBlurStripName(std::string_view name);

/// What a long step of the strips ended with: `done`, stopped by its pause (neither
/// done nor an error), or `error`, a message for the user that names the file.
struct StripWork {
    bool done = false;
    std::string error;
};

/// The blurred source of one split run. `Make` blurs the whole result once, streaming
/// its rows, and keeps every part's columns in that part's strip in a folder of the run's
/// own ("run-" and six characters) inside the temporary folder; the part that made them
/// keeps its columns in memory, the others `Read` theirs back. The folder, with the
/// strips, is removed when the object goes; a program killed meanwhile leaves it to the
/// next start's clean-up (`Engine::RemoveRunLeftovers`).
class BlurStrips {
  public:
    /// Strips for the parts whose windows are `parts`, part n at index n - 1, all of
    /// the same whole result. Nothing is made yet.
    explicit BlurStrips(std::vector<ResultWindow> parts);
    ~BlurStrips();
    BlurStrips(const BlurStrips&) = delete;
    BlurStrips& operator=(const BlurStrips&) = delete;

    /// Whether a `Make` has finished.
    bool Made() const { return made_; }
    /// Makes the run's folder in `tempFolder`, blurs the whole result that `rows` gives
    /// (`BlurRepeat` at `amount`, as `BlurRepeatRows` streams it) and writes every part's
    /// columns to its strip as their rows finish, but part `keep`'s, which go to `kept`.
    /// `pause` is called as `BlurRepeatRows` calls it, after at most `workPerPause`
    /// pixel-passes; a failed write ends the blur there.
    StripWork Make(const std::string& tempFolder, const PictureRows& rows, int amount, int keep,
                   Bitmap24& kept, ProgressGauge gauge, const FilterPause& pause,
                   std::int64_t workPerPause);
    /// Reads part `part`'s strip into `strip`, sized to its window; `pause` is called
    /// between rows.
    StripWork Read(int part, Bitmap24& strip, const FilterPause& pause) const;
    /// The folder of the strips; empty before `Make`.
    const std::string& Folder() const { return folder_; }

  private:
    std::string StripPath(int part) const;

    std::vector<ResultWindow> parts_;
    std::string folder_;
    bool made_ = false;
};
