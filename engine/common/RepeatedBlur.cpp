// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RepeatedBlur.h"

#include "PoolWork.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 3;

/// Below this many pixel-passes a blur runs on the calling thread alone: the library's
/// cells, blurred by the thousand on all cores already, would only wait for the pool.
constexpr std::int64_t kBlurWorkForOneThread = std::int64_t{1} << 20;
/// Passes planned at once by `BlurRepeat`; more go in rounds, so that what it keeps per
/// pass stays small whatever the amount.
constexpr std::int64_t kPassesAtOnce = 1024;
/// Steps per batch of `BlurRepeatRows`, which keeps the rows of a batch's steps besides
/// the two per pass in work.
constexpr int kStreamedSteps = 64;

/// `at` - `distance` when that stays at 0 or more, else `at` itself.
int Before(int at, int distance)
{
    return distance <= at ? at - distance : at;
}
/// `at` + `distance` when that stays below `size`, else `at` itself.
int After(int at, int distance, int size)
{
    return distance < size - at ? at + distance : at;
}

/// Pixel x of a row of `BlurDiagonal4`, from the rows `distance` above and below it.
void BlurPixel(const std::uint8_t* above, const std::uint8_t* below, std::uint8_t* out, int x,
               int width, int distance)
{
    const int left = kChannels * Before(x, distance);
    const int right = kChannels * After(x, distance, width);
    for (int c = 0; c < kChannels; ++c)
        out[kChannels * x + c] = std::uint8_t(
            (above[left + c] + below[left + c] + above[right + c] + below[right + c]) >> 2);
}

/// One row of `BlurDiagonal4`, left to right: `out` may be `above` or `below` (at the
/// picture's top and bottom), then read as it is rewritten.
void BlurRow(const std::uint8_t* above, const std::uint8_t* below, std::uint8_t* out, int width,
             int distance)
{
    for (int x = 0; x < width; ++x)
        BlurPixel(above, below, out, x, width, distance);
}

/// Bytes `begin` .. `end` - 1 of a row of `BlurDiagonal4` at distance 1 between two
/// other rows, each from bytes i - 3 and i + 3 of both: no byte reads another, so the
/// compiler makes vector code of the loop, once for processors with AVX2 and once for
/// any x86-64, and the program takes the first where the processor has it.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void BlurInnerBytes(const std::uint8_t* __restrict above, const std::uint8_t* __restrict below,
                    std::uint8_t* __restrict out, int begin, int end)
{
    for (int i = begin; i < end; ++i)
        out[i] = std::uint8_t((above[i - 3] + below[i - 3] + above[i + 3] + below[i + 3]) >> 2);
}

/// One row of `BlurDiagonal4` at distance 1 between two other rows.
void BlurInnerRow(const std::uint8_t* above, const std::uint8_t* below, std::uint8_t* out,
                  int width)
{
    BlurPixel(above, below, out, 0, width, 1);
    if (width > 1)
        BlurPixel(above, below, out, width - 1, width, 1);
    BlurInnerBytes(above, below, out, kChannels, kChannels * (width - 1));
}

/// Where the rows being blurred lie: row y at `base` + `stride` x (y mod `ring`), a
/// whole picture when `ring` is its height.
struct BlurRows {
    std::uint8_t* base;
    std::size_t stride;
    int ring;
    std::uint8_t* Row(int y) const { return base + stride * std::size_t(y % ring); }
};

/// Row y of one pass at distance 1, in place.
void BlurRowOfPass(const BlurRows& rows, int y, int width, int height)
{
    const std::uint8_t* above = rows.Row(Before(y, 1));
    const std::uint8_t* below = rows.Row(After(y, 1, height));
    std::uint8_t* out = rows.Row(y);
    if (y == 0 || y == height - 1)
        BlurRow(above, below, out, width, 1);
    else
        BlurInnerRow(above, below, out, width);
}

/// Passes of the blur over `rows`, done batch by batch as a `BlurWavefront` plans them.
/// A batch is spread over the pool: each thread takes a run of neighbouring passes and
/// takes them down the picture together, and only the first of its passes waits on
/// another thread, for the rows its pass before has done.
class PassesInWork {
  public:
    PassesInWork(BlurRows rows, int width, int height, int passes, int maxSteps, int threads,
                 std::int64_t workPerPause)
        : rows_(rows), width_(width), height_(height), passes_(passes), threads_(threads),
          plan_(width, height, passes, maxSteps, workPerPause),
          done_(new std::atomic<int>[std::size_t(passes)]())
    {
    }

    bool NextBatch() { return plan_.NextBatch(); }
    const detail::BlurWavefront& Plan() const { return plan_; }

    /// Does the batch planned last and returns when it is done.
    void RunBatch()
    {
        // Passes the batch leaves as they are (done, or not begun) take no thread. The
        // pool's end of the last batch orders these relaxed reads after its writes.
        const auto hasWork = [&](int p) {
            return done_[p].load(std::memory_order_relaxed) < plan_.RowsDone(p);
        };
        int first = 0, last = passes_ - 1;
        while (first <= last && !hasWork(first))
            ++first;
        while (last >= first && !hasWork(last))
            --last;
        const int count = last - first + 1;
        if (count <= 0)
            return;
        const int groups = std::clamp(threads_, 1, count);
        const auto group = [&](int k) {
            Advance(first + int(std::int64_t{count} * k / groups),
                    first + int(std::int64_t{count} * (k + 1) / groups));
        };
        if (groups == 1)
            group(0);
        else
            ForEachOnPool(groups, group);
    }

  private:
    /// Takes passes `from` .. `to` - 1 to the rows the plan gives them, a row of each in
    /// turn, so that the rows they share stay in this core's cache.
    void Advance(int from, int to)
    {
        for (bool unfinished = true; unfinished;) {
            unfinished = false;
            bool moved = false;
            for (int p = from; p < to; ++p) {
                const int y = done_[p].load(std::memory_order_relaxed);
                if (y >= plan_.RowsDone(p))
                    continue;
                unfinished = true;
                if (p > 0 &&
                    done_[p - 1].load(std::memory_order_acquire) < std::min(y + 2, height_))
                    continue;
                BlurRowOfPass(rows_, y, width_, height_);
                done_[p].store(y + 1, std::memory_order_release);
                moved = true;
            }
            // Every pass left waits on the thread of the passes before.
            if (unfinished && !moved)
                std::this_thread::yield();
        }
    }

    BlurRows rows_;
    int width_;
    int height_;
    int passes_;
    int threads_;
    detail::BlurWavefront plan_;
    /// Rows each pass has rewritten, from the top.
    std::unique_ptr<std::atomic<int>[]> done_;
};

/// The gauge and the pauses of a repeated blur, on the calling thread after every batch.
class BlurProgress {
  public:
    BlurProgress(ProgressGauge gauge, const FilterPause& pause, std::int64_t passes, int height)
        : gauge_(gauge), pause_(pause), allRows_(double(passes) * height)
    {
    }
    /// Moves the gauge on by `rows` rewritten (once per pass), then pauses; false when
    /// the pause stops the blur.
    bool AfterBatch(std::int64_t rows)
    {
        rowsDone_ += double(rows);
        gauge_.Set(rowsDone_, allRows_);
        return !pause_ || pause_();
    }
    void End() const { gauge_.Clear(); }

  private:
    ProgressGauge gauge_;
    const FilterPause& pause_;
    double allRows_;
    double rowsDone_ = 0;
};

/// The threads a blur of `pixelPasses` takes: the pool's, unless it is small.
int ThreadsFor(std::int64_t pixelPasses)
{
    return pixelPasses < kBlurWorkForOneThread
               ? 1
               : std::max(QThreadPool::globalInstance()->maxThreadCount(), 1);
}

/// Passes of `BlurRepeat` for `amount`: amount + 1, none for a negative amount.
std::int64_t PassesFor(int amount)
{
    return std::max<std::int64_t>(std::int64_t{amount} + 1, 0);
}

} // namespace

void BlurDiagonal4(Bitmap24& picture, int distance)
{
    if (distance <= 0)
        return;
    const int width = picture.Width(), height = picture.Height();
    for (int y = 0; y < height; ++y)
        BlurRow(picture.ScanLine(Before(y, distance)), picture.ScanLine(After(y, distance, height)),
                picture.ScanLine(y), width, distance);
}

namespace detail {

BlurWavefront::BlurWavefront(int width, int height, int passes, int maxSteps,
                             std::int64_t workPerPause)
    : height_(std::max(height, 0)), passes_(std::max(passes, 0)), maxSteps_(maxSteps),
      rowsPerBatch_(std::max<std::int64_t>(workPerPause / std::max(width, 1), 1)),
      lastStep_(std::int64_t{height_} - 1 + 2 * std::int64_t{std::max(passes_ - 1, 0)})
{
}

bool BlurWavefront::NextBatch()
{
    batchRows_ = 0;
    if (passes_ == 0 || height_ == 0 || step_ > lastStep_)
        return false;
    for (int steps = 0; step_ <= lastStep_ && batchRows_ < rowsPerBatch_ && steps < maxSteps_;
         ++steps) {
        // The passes with a row at this step: 0 <= step - 2 x pass < height.
        const std::int64_t first =
            std::max({passPart_, std::int64_t{0}, (step_ - height_ + 2) / 2});
        const std::int64_t last = std::min<std::int64_t>(passes_ - 1, step_ / 2);
        const std::int64_t rows = std::max<std::int64_t>(last - first + 1, 0);
        if (batchRows_ + rows <= rowsPerBatch_) {
            batchRows_ += rows;
            ++step_;
            passPart_ = 0;
        } else {
            passPart_ = first + (rowsPerBatch_ - batchRows_);
            batchRows_ = rowsPerBatch_;
        }
    }
    return true;
}

int BlurWavefront::RowsDone(int pass) const
{
    const std::int64_t rows = step_ - 2 * std::int64_t{pass} + (pass < passPart_ ? 1 : 0);
    return int(std::clamp<std::int64_t>(rows, 0, height_));
}

bool BlurRepeatOn(int threads, std::int64_t workPerPause, Bitmap24& picture, int amount,
                  ProgressGauge gauge, const FilterPause& pause)
{
    const int width = picture.Width(), height = picture.Height();
    const std::int64_t passes = picture.IsEmpty() ? 0 : PassesFor(amount);
    const BlurRows rows{passes > 0 ? picture.ScanLine(0) : nullptr, picture.Stride(),
                        std::max(height, 1)};
    BlurProgress progress(gauge, pause, passes, height);
    for (std::int64_t first = 0; first < passes; first += kPassesAtOnce) {
        PassesInWork blur(rows, width, height, int(std::min(passes - first, kPassesAtOnce)),
                          INT_MAX, threads, workPerPause);
        while (blur.NextBatch()) {
            blur.RunBatch();
            if (!progress.AfterBatch(blur.Plan().BatchRows()))
                return false;
        }
    }
    progress.End();
    return true;
}

// The passes go down a ring of rows: the rows of a batch's steps are asked for before
// it and handed on after it, on the calling thread. At the start of a batch the ring
// holds the rows from the one above the last pass's next row, and the batch asks for
// the rows to the one below the first pass's last row: its steps (at most
// `kStreamedSteps` + 1, with the step it finishes) and two rows a pass between them.
bool BlurRepeatRowsOn(int threads, std::int64_t workPerPause, int width, int height,
                      const PictureRows& rows, const FinishedRows& finished, int amount,
                      ProgressGauge gauge, const FilterPause& pause)
{
    if (width <= 0 || height <= 0)
        return true;
    const std::size_t stride = std::size_t(kChannels) * std::size_t(width);
    const int passes = int(PassesFor(amount));
    if (passes == 0) {
        std::vector<std::uint8_t> row(stride);
        for (int y = 0; y < height; ++y) {
            rows(y, row.data());
            finished(y, row.data());
        }
        gauge.Clear();
        return true;
    }
    const int ring = 2 * passes + kStreamedSteps + 4;
    std::vector<std::uint8_t> kept(stride * std::size_t(ring));
    const BlurRows ringRows{kept.data(), stride, ring};
    PassesInWork blur(ringRows, width, height, passes, kStreamedSteps, threads, workPerPause);
    BlurProgress progress(gauge, pause, passes, height);
    int asked = 0, handedOn = 0;
    while (blur.NextBatch()) {
        for (const int needed = std::min(blur.Plan().RowsDone(0) + 1, height); asked < needed;
             ++asked)
            rows(asked, ringRows.Row(asked));
        blur.RunBatch();
        for (const int final = blur.Plan().RowsDone(passes - 1); handedOn < final; ++handedOn)
            finished(handedOn, ringRows.Row(handedOn));
        if (!progress.AfterBatch(blur.Plan().BatchRows()))
            return false;
    }
    progress.End();
    return true;
}

} // namespace detail

bool BlurRepeat(Bitmap24& picture, int amount, ProgressGauge gauge, const FilterPause& pause,
                std::int64_t workPerPause)
{
    const std::int64_t work = std::int64_t{picture.Width()} * picture.Height() * PassesFor(amount);
    return detail::BlurRepeatOn(ThreadsFor(work), workPerPause, picture, amount, gauge, pause);
}

bool BlurRepeatRows(int width, int height, const PictureRows& rows, const FinishedRows& finished,
                    int amount, ProgressGauge gauge, const FilterPause& pause,
                    std::int64_t workPerPause)
{
    const std::int64_t work =
        std::int64_t{std::max(width, 0)} * std::max(height, 0) * PassesFor(amount);
    return detail::BlurRepeatRowsOn(ThreadsFor(work), workPerPause, width, height, rows, finished,
                                    amount, gauge, pause);
}

bool BlurRepeatColumns(int wholeWidth, int height, const PictureRows& rows, int left,
                       Bitmap24& columns, int amount, ProgressGauge gauge, const FilterPause& pause,
                       std::int64_t workPerPause)
{
    const std::size_t bytes = std::size_t(kChannels) * std::size_t(columns.Width());
    if (bytes == 0)
        return true;
    return BlurRepeatRows(
        wholeWidth, height, rows,
        [&](int y, const std::uint8_t* row) {
            std::copy_n(row + kChannels * left, bytes, columns.ScanLine(y));
        },
        amount, gauge, pause, workPerPause);
}
