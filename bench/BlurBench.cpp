// SPDX-License-Identifier: GPL-3.0-or-later
// Times the blend picture's blur (BlurRepeat) on all cores against the one-thread loop
// it replaced, on a generated picture of A1 at 300 dpi, at amounts 25 and 100.
//   BlurBench [--threads N] [--size WxH] [--amount A]

#include "Bitmap24.h"
#include "common/PictureFilters.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The one-thread blur as it was: every pass a row at a time, every pixel with its
// neighbours' columns worked out, channel by channel.
int Before(int at, int distance)
{
    // Steps back by distance, or stays put if that would go below 0. Before(0, 1) = 0 and
    // Before(5, 1) = 4.
    return distance <= at ? at - distance : at;
}
int After(int at, int distance, int size)
{
    // Steps forward only while it stays inside size. With size 10, After(8, 1, 10) = 9 and
    // After(9, 1, 10) = 9.
    return distance < size - at ? at + distance : at;
}
// Each output channel is the truncated mean (>> 2) of four samples: the left and right neighbour
// columns in the row above and in the row below. At the edges a neighbour falls back to the
// pixel's own column or row.
void ReferenceRow(const std::uint8_t* above, const std::uint8_t* below, std::uint8_t* out,
                  int width, int distance)
{
    for (int x = 0; x < width; ++x) {
        const int left = 3 * Before(x, distance);
        const int right = 3 * After(x, distance, width);
        for (int c = 0; c < 3; ++c)
            out[3 * x + c] = std::uint8_t(
                (above[left + c] + below[left + c] + above[right + c] + below[right + c]) >> 2);
    }
}
void ReferenceBlurRepeat(Bitmap24& picture, int amount)
{
    const int width = picture.Width(), height = picture.Height();
    // done runs from 0 to amount inclusive, so amount 25 makes 26 passes. Rows are overwritten in
    // place, so row y reads row y - 1 already blurred in the same pass. The final comparison
    // expects BlurRepeat to give exactly these bytes.
    for (int done = 0; done <= amount; ++done)
        for (int y = 0; y < height; ++y)
            ReferenceRow(picture.ScanLine(Before(y, 1)), picture.ScanLine(After(y, 1, height)),
                         picture.ScanLine(y), width, 1);
}

/// Smooth gradients under noise, always the same.
Bitmap24 MakePicture(int width, int height)
{
    Bitmap24 picture(width, height);
    // The fixed starting state makes every run produce the same picture. The top four bits of each
    // step, 0..15, add noise on the two-axis gradient.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int i = 0; i < 3 * width; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            row[i] = std::uint8_t((i / 3 * 255 / width + y * 255 / height) / 2 + (state >> 60));
        }
    }
    return picture;
}

template <typename Work> double Seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string LoadAverage()
{
    // Reads the first field of /proc/loadavg. Where the file is missing or empty, the string stays
    // empty and "?" is printed.
    std::ifstream file("/proc/loadavg");
    std::string oneMinute;
    file >> oneMinute;
    return oneMinute.empty() ? "?" : oneMinute;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int width = 7016, height = 9933; // A1 at 300 dpi, upright
    std::vector<int> amounts{25, 100};
    // Options are read in pairs, so an option without a value after it is ignored. --threads is
    // raised to at least 1. A --size that does not parse leaves the defaults.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--threads")
            QThreadPool::globalInstance()->setMaxThreadCount(std::max(std::atoi(argv[i + 1]), 1));
        else if (option == "--size")
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (option == "--amount")
            amounts = {std::atoi(argv[i + 1])};
    }
    const Bitmap24 picture = MakePicture(width, height);
    for (const int amount : amounts) {
        // Both copies start from the same generated picture for each amount, so the byte
        // comparison is fair.
        Bitmap24 reference = picture, blurred = picture;
        const double oldSeconds = Seconds([&] { ReferenceBlurRepeat(reference, amount); });
        int pauses = 0;
        const std::string load = LoadAverage();
        const double seconds = Seconds([&] {
            // The callback counts how often BlurRepeat calls it and returns true each time; the
            // count is printed as pauses.
            BlurRepeat(blurred, amount, {}, [&] {
                ++pauses;
                return true;
            });
        });
        std::printf("blur amount=%d width=%d height=%d old_seconds=%.3f seconds=%.3f ratio=%.1f "
                    "threads=%d pauses=%d load=%s same=%s\n",
                    amount, width, height, oldSeconds, seconds, oldSeconds / seconds,
                    QThreadPool::globalInstance()->maxThreadCount(), pauses, load.c_str(),
                    blurred == reference ? "yes" : "NO");
        std::fflush(stdout);
    }
    // Library cells, blurred one by one on the calling thread before their mean colour.
    const int cells = 2000, side = 100, cellAmount = 10;
    Bitmap24 cell = MakePicture(side, side), referenceCell = cell;
    const double oldSeconds = Seconds([&] {
        for (int i = 0; i < cells; ++i)
            ReferenceBlurRepeat(referenceCell, cellAmount);
    });
    const double seconds = Seconds([&] {
        for (int i = 0; i < cells; ++i)
            BlurRepeat(cell, cellAmount);
    });
    std::printf("blur_cells cells=%d side=%d amount=%d old_seconds=%.3f seconds=%.3f ratio=%.1f "
                "same=%s\n",
                cells, side, cellAmount, oldSeconds, seconds, oldSeconds / seconds,
                cell == referenceCell ? "yes" : "NO");
    return 0;
}
