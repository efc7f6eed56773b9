// SPDX-License-Identifier: GPL-3.0-or-later
// What a run needs of the memory, and the end of a run that did not get it.
#include "Engine.h"
#include "run/RunTime.h"


#include <QException>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr std::int64_t kMegabyte = 1 << 20;

// Pictures of the whole result's (or a part's) size a run holds at once: the scaled
// source, the result, the blurred blending picture, and the save's two copies (the
// picture being encoded and the post stage's).
constexpr std::int64_t kResultSizedPictures = 5;

std::int64_t Bytes(const Bitmap24& picture)
{
    return std::int64_t(picture.Width()) * picture.Height() * 3;
}

bool IsOutOfMemory(const QUnhandledException& wrapped)
{
    try {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

void Engine::CreateMosaic()
{
    // Held around the run's own, so that a run ended for want of memory is closed
    // before the engine is free again.
    const BusyWork busy(*this, BusyWork::Stop::ByStartButton);
    if (busy.Refused())
        return;
    try {
        BuildMosaic();
    } catch (const std::bad_alloc&) {
        EndRunOutOfMemory();
    } catch (const QUnhandledException& failed) {
        // What a worker thread threw reaches this thread wrapped.
        if (!IsOutOfMemory(failed))
            throw;
        EndRunOutOfMemory();
    }
}

int Engine::PartsTheMemoryHolds(int parts) const
{
    const int available = AvailableMemory ? AvailableMemory() : 0;
    if (available <= 0)
        return parts;
    const std::int64_t source = Bytes(SourceCopy);
    const std::int64_t result = std::int64_t(ResultWidth) * ResultHeight * 3;
    // The earlier result and its post-stage copy stay until the new ones replace them.
    const std::int64_t earlier = Bytes(ResultJpeg) + Bytes(PostResult);
    // The source pictures and the earlier result are held already; the other work
    // pictures are made anew, each before the old one is given back.
    const std::int64_t budget =
        available * kMegabyte + Bytes(SourceCopy) + Bytes(SourceBitmap) + earlier;
    // A split run blurs the whole result once, streaming its rows: about two of them a
    // pass are in work at a time, beside the part's pictures.
    const MosaicOptions options = Options();
    const std::int64_t blurRows = BlendsSource(options) && options.alwaysBlur
                                      ? (2 * std::int64_t{std::max(options.blurAmount + 1, 0)} + 4) *
                                            ResultWidth * 3
                                      : 0;
    const auto need = [&](int n) {
        // The source as loaded and as filtered.
        const std::int64_t sources = 2 * source;
        // A part holds a column of cells more than its share at most, and the rows of
        // the whole result a blurred blend works through: about a cell each side.
        const std::int64_t seam = n > 1 ? 2 * std::int64_t(CellWidth) * ResultHeight * 3 : 0;
        const std::int64_t part = result / n + seam;
        return sources + kResultSizedPictures * part + earlier + (n > 1 ? blurRows : 0);
    };
    while (parts <= EngineLimits::kSplitParts && need(parts) > budget)
        ++parts;
    return parts;
}

void Engine::EndRunOutOfMemory()
{
    // The run's own pictures go first, so that closing it has room.
    pendingSave_.reset();
    runBlur_.reset();
    for (Bitmap24* picture : {&ScaledSource, &BlurredSource, &MaskBitmap})
        *picture = Bitmap24();
    BlendBlurReady = false;
    JpegProgressActive = false;
    RunLog.push_back("ERR: Not enough memory for this photo mosaic; the run was ended");
    host_.Warning("There is not enough memory for this photo mosaic.\r\nThe run was ended; "
                  "please choose a smaller print size or density, or a smaller split limit.");
    const std::int64_t now = Milliseconds();
    RunOutcome outcome;
    outcome.failed = true;
    try {
        CloseRun(RunClock{RunStartTime.value_or(now), now}, outcome);
    } catch (const std::bad_alloc&) {
        // Even closing found no memory: the engine is at least ready for the next run,
        // which starts again from the source as loaded.
        AbortRequested = false;
        host_.SetLabel(Control::CreateCaption, "Create !");
        host_.SetStatus(" Ready");
    }
}
