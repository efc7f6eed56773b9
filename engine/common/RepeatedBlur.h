// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The insides of the repeated blur of PictureFilters.h, for its tests and bench: the
// batches its work is cut into and its entry points with a set number of threads.

#include "common/PictureFilters.h"

#include <cstdint>

namespace detail {

/// Cuts `passes` in-place passes of the diagonal blur over a `width` x `height` picture
/// into batches. Pass p rewrites row y once pass p - 1 has rewritten rows 0 to
/// min(y + 1, height - 1): the rows it reads as they were after pass p - 1, and past
/// the last row of pass p - 1 that reads row y as it was after pass p - 1. So the
/// passes go down the picture together, pass p rewriting row t - 2p at step t, and all
/// the rows of one step can be rewritten side by side. A batch is the next rows in that
/// order (step by step, passes in order within a step): at most `workPerPause`
/// pixel-passes and (steps begun) at most `maxSteps` steps, one row at least.
class BlurWavefront {
  public:
    BlurWavefront(int width, int height, int passes, int maxSteps, std::int64_t workPerPause);

    /// Plans the next batch; false, planning none, when every pass has rewritten every
    /// row.
    bool NextBatch();
    /// Rows 0 .. RowsDone(pass) - 1 are rewritten by pass `pass` (0 first) once the
    /// batches planned so far are done.
    int RowsDone(int pass) const;
    /// Rows rewritten by the batch planned last, counted once per pass.
    std::int64_t BatchRows() const { return batchRows_; }

  private:
    int height_;
    int passes_;
    int maxSteps_;
    std::int64_t rowsPerBatch_;
    std::int64_t lastStep_;
    std::int64_t step_ = 0;     ///< the first step not planned in full
    std::int64_t passPart_ = 0; ///< passes below it have their row of `step_` planned
    std::int64_t batchRows_ = 0;
};

/// `BlurRepeat` with its batches spread over up to `threads` threads of the pool and a
/// pause after every `workPerPause` pixel-passes at most.
bool BlurRepeatOn(int threads, std::int64_t workPerPause, Bitmap24& picture, int amount,
                  ProgressGauge gauge, const FilterPause& pause);
/// `BlurRepeatRows` with its batches spread over up to `threads` threads of the pool and
/// a pause after every `workPerPause` pixel-passes at most.
bool BlurRepeatRowsOn(int threads, std::int64_t workPerPause, int width, int height,
                      const PictureRows& rows, const FinishedRows& finished, int amount,
                      ProgressGauge gauge, const FilterPause& pause);

} // namespace detail
