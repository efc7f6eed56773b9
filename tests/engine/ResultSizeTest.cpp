// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct SizedEngine {
    RecordingHost host;
    Engine engine{host};
};

constexpr int kA4 = 1, kA0 = 5, k300Dpi = 10, k600Dpi = 14, k1200Dpi = 22;
constexpr int kCell16 = 0, kCell48 = 8, kCell196 = 20;

TEST(CalculateSize, A4At300DpiIsAWholeNumberOfCells)
{
    SizedEngine s;
    s.host.options.printSizeIndex = kA4;
    s.host.options.densityIndex = k300Dpi;
    s.host.options.cellSizeIndex = kCell48;
    s.engine.CalculateSize(1000, 1000);
    // Trunc(300 x 210 / 25.4) = 2480 pixels, 51 cells of 48.
    EXPECT_EQ(s.engine.CellsAcross, 51);
    EXPECT_EQ(s.engine.ResultWidth, 2448);
    EXPECT_EQ(s.engine.CellsDown, 51);
    EXPECT_EQ(s.host.labels[Control::ResultCells], "Result: 2601 cells");
    EXPECT_EQ(s.host.labels[Control::ResultGrid], "Cells: 51 (H) x 51 (V)");
    EXPECT_EQ(s.host.labels[Control::ResultPixels], "Pixels: 2448 (H) x 2448 (V)");
}

TEST(CalculateSize, TheResultFillsTheSheetTurnedToThePicture)
{
    // Sheets in millimetres, A5 .. A0. At 125 dpi with 16-pixel cells, the result must
    // lie on the sheet turned to the picture's orientation and reach its edge on the
    // side that meets it first, short of it by less than one cell.
    const struct {
        int shortMm, longMm;
    } sheets[] = {{148, 210}, {210, 297}, {297, 420}, {420, 594}, {594, 840}, {840, 1188}};
    const struct {
        const char* name;
        int width, height;
    } sources[] = {{"16:9 landscape, as wide as the sheet", 1600, 900},
                   {"4:3 landscape, as high as the sheet", 1200, 900},
                   {"2:3 portrait, as high as the sheet", 1000, 1500},
                   {"square, as wide as the short side", 800, 800}};
    constexpr int kDpi = 125, kCell = 16;
    const auto pixels = [](int mm) { return kDpi * mm * 10 / 254; };
    for (std::size_t size = 0; size < std::size(sheets); ++size) {
        for (const auto& source : sources) {
            SCOPED_TRACE(std::string(source.name) + ", print size " + std::to_string(size));
            SizedEngine s;
            s.host.options.printSizeIndex = int(size);
            s.host.options.densityIndex = 3; // 125 dpi
            s.host.options.cellSizeIndex = kCell16;
            s.engine.CalculateSize(source.width, source.height);
            const bool landscape = source.width > source.height;
            const int sheetWidth = pixels(landscape ? sheets[size].longMm : sheets[size].shortMm);
            const int sheetHeight = pixels(landscape ? sheets[size].shortMm : sheets[size].longMm);
            EXPECT_LE(s.engine.ResultWidth, sheetWidth);
            EXPECT_LE(s.engine.ResultHeight, sheetHeight);
            const int gap = std::min(sheetWidth - s.engine.ResultWidth,
                                     sheetHeight - s.engine.ResultHeight);
            EXPECT_LT(gap, kCell);
            // The picture keeps its proportions within a cell each way.
            EXPECT_NEAR(double(s.engine.ResultWidth) / s.engine.ResultHeight,
                        double(source.width) / source.height,
                        double(source.width) / source.height * 2.0 * kCell /
                            std::min(s.engine.ResultWidth, s.engine.ResultHeight));
        }
    }
}

TEST(CalculateSize, RecordedRunsSetTheEstimates)
{
    // Runs recorded at 1 s + 0.02 s per MB of processing and half a second of saving;
    // the speeds of a last, tiny run (factors of 0.001) no longer count.
    SizedEngine s;
    s.engine.ProcessSpeed = 0.001f;
    s.engine.MemoryMatchFactor = 0.001f;
    s.engine.ProcessTimes = TimeModel::FromText("10:1.2;110:3.2");
    s.engine.SaveTimes = TimeModel::FromText("1:0.5;3:0.5");
    s.host.options.printSizeIndex = kA0;
    s.host.options.densityIndex = k300Dpi;
    s.engine.CalculateSize(1000, 1000);
    // 9888 x 9888 pixels are 286 MB: 1 + 5.72 s, and 0.5 s of saving for each of the
    // seven parts of the split.
    ASSERT_EQ(s.engine.ResultMegabytes, 286);
    EXPECT_EQ(s.host.labels[Control::RenderTime], "Estimated time:  10 sec");
    EXPECT_EQ(s.host.labels[Control::JpegTimeEstimate],
              "Estimated time for bitmap compression into jpg: 3 seconds");
}

TEST(CalculateSize, PatternKindsShapeTheCell)
{
    const struct {
        int kind, width, height;
    } cases[] = {{0, 48, 48}, {1, 48, 48}, {2, 48, 32}, {3, 48, 32},
                 {4, 32, 48}, {5, 32, 48}, {6, 48, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        SizedEngine s;
        s.engine.PatternKind = c.kind;
        s.engine.CalculateSize(800, 800);
        EXPECT_EQ(s.engine.CellWidth, c.width);
        EXPECT_EQ(s.engine.CellHeight, c.height);
        EXPECT_EQ(s.engine.ResultWidth % c.width, 0);
        EXPECT_EQ(s.engine.ResultHeight % c.height, 0);
    }
}

TEST(CalculateSize, CellDivisionsFollowQualityAndCellSize)
{
    const struct {
        int quality, cellIndex, divisions;
    } cases[] = {{50, kCell48, 15}, {0, kCell196, 48}, {100, kCell16, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.divisions);
        SizedEngine s;
        s.host.options.quality = c.quality;
        s.host.options.cellSizeIndex = c.cellIndex;
        s.engine.CalculateSize(800, 600);
        EXPECT_EQ(s.engine.CellDivisions, c.divisions);
    }
}

TEST(CalculateSize, JpegRatioAboveQuality90)
{
    SizedEngine s;
    s.host.options.jpgQuality = 95;
    s.host.options.densityIndex = k600Dpi;
    s.engine.CalculateSize(1000, 1000);
    // 4944 x 4944 pixels: Trunc(4944 / 1024 x 4944 / 1000 x 3) = 71 Mb; 71 / 3.4 = 20.88.
    EXPECT_EQ(s.engine.ResultMegabytes, 71);
    EXPECT_EQ(s.host.labels[Control::ResultMegabytes], "Size: 71.0 Mb  (20.88 Mb)");
}

TEST(CalculateSize, SplitsPastTheLimitOnly)
{
    SizedEngine s;
    s.host.options.densityIndex = k600Dpi;
    s.engine.CalculateSize(1000, 1000); // 71 Mb
    const struct {
        int limit;
        bool split;
        const char* caption;
    } cases[] = {{71, false, "Split"}, {70, true, "Split 2"}, {20, true, "Split 4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        s.engine.SplitLimitMegabytes = c.limit;
        s.engine.CalculateSize(1000, 1000);
        EXPECT_EQ(s.host.checkBoxes[Control::Split].checked, c.split);
        EXPECT_EQ(s.host.checkBoxes[Control::Split].caption, c.caption);
        EXPECT_EQ(s.host.labelColours[Control::ResultMegabytes],
                  c.split ? EngineHost::TextColour::Red : EngineHost::TextColour::Black);
    }
}

TEST(CalculateSize, TooManyCellsFallBackTo600Dpi)
{
    SizedEngine s;
    s.host.options.printSizeIndex = kA0;
    s.host.options.densityIndex = k1200Dpi;
    s.host.options.cellSizeIndex = kCell16;
    s.engine.CalculateSize(1000, 1000);
    ASSERT_EQ(s.host.warnings.size(), 1u);
    EXPECT_EQ(s.host.warnings[0],
              "Warning: Number of cells too large (> 4 Mio)!\r\nThe dpi has been reset to 600");
    EXPECT_EQ(s.host.comboIndexes[Control::Density], k600Dpi);
    EXPECT_LE(std::int64_t{s.engine.CellsAcross} * s.engine.CellsDown, 4'000'000);
}

TEST(CalculateSize, GridSidesAndOriginsStayWithinTheirTables)
{
    // A0 at 1200 dpi with 16-pixel cells is 2480 cells (39680 pixels) across; a
    // panorama keeps the cell count small, yet the grid has 2000 columns and the
    // origins are 16-bit. A 1-pixel-wide strip fits no density at all.
    SizedEngine panorama;
    panorama.host.options.printSizeIndex = kA0;
    panorama.host.options.densityIndex = k1200Dpi;
    panorama.host.options.cellSizeIndex = kCell16;
    panorama.host.options.showGrid = true;
    panorama.engine.CalculateSize(100000, 1000);
    EXPECT_LE(panorama.engine.CellsAcross, 2000);
    EXPECT_LE(panorama.engine.ResultWidth, 32767);
    ASSERT_EQ(panorama.host.warnings.size(), 1u);
    EXPECT_EQ(panorama.host.warnings[0], "Warning: The photo mosaic is too large for its cell "
                                         "grid!\r\nThe dpi has been reset to 600");

    SizedEngine strip;
    strip.engine.CalculateSize(1, 60000);
    EXPECT_EQ(strip.engine.CellsAcross * strip.engine.CellsDown, 0);
    EXPECT_EQ(strip.host.warnings.size(), 1u);
}

TEST(CalculateSize, PatternEnlargedCellsAreCappedAt255)
{
    SizedEngine s;
    s.host.options.patternOn = true;
    s.host.options.patternGauge = 0; // doubles the cell: 196 would give 392
    s.host.options.cellSizeIndex = kCell196;
    s.engine.CalculateSize(1000, 1000);
    EXPECT_EQ(s.engine.ResultWidth % 255, 0);
    // The cells themselves keep the base size; the grid pitch keeps the factor.
    EXPECT_EQ(s.engine.CellWidth, 196);
}

TEST(CalculateSize, TinyAndEmptySourcesDoNotDivideByZero)
{
    SizedEngine s;
    s.engine.CalculateSize(0, 0);
    s.engine.CalculateSize(5000, 1); // one pixel high: no row of cells
    EXPECT_EQ(s.engine.CellsDown, 0);
    s.engine.SplitLimitMegabytes = 0;
    s.engine.CalculateSize(100, 100);
    EXPECT_TRUE(s.host.checkBoxes[Control::Split].checked);
}

TEST(ShowCellGrid, HalfCellShiftsOfBrickPatterns)
{
    SizedEngine s;
    s.engine.PatternKind = 1;
    s.engine.CalculateSize(1000, 1000);
    const int down = s.engine.CellsDown;
    // Cell k = (col - 1) x down + row: column 1, rows 1 and 2; column 2, row 1.
    EXPECT_EQ(s.engine.CellOriginX[1], 0);
    EXPECT_EQ(s.engine.CellOriginX[2], 24);
    EXPECT_EQ(s.engine.CellOriginY[2], 48);
    EXPECT_EQ(s.engine.CellOriginX[down + 1], 48);

    s.engine.PatternKind = 5;
    s.engine.CalculateSize(1000, 1000);
    const int portraitDown = s.engine.CellsDown;
    EXPECT_EQ(s.engine.CellOriginY[1], 0);
    EXPECT_EQ(s.engine.CellOriginY[portraitDown + 1], 24); // column 2 moves down half a cell
    EXPECT_EQ(s.engine.CellOriginX[portraitDown + 1], 32);
}

TEST(ShowCellGrid, PatternScattersEachCellByUpToACell)
{
    // 10 x 8 cells of 30 on 300 x 240. An origin o moves to Trunc(o + 20 - Random(30)),
    // o - 9 .. o + 20; below 10 it is pulled in to 10 .. 39; past the far limit
    // (300 - 60 across, 240 - 60 down) it lands anywhere and the cell is left out of
    // painting (state -1). Columns 1..8 (o <= 210) and rows 1..6 (o <= 150) never pass
    // the limit; column 10 and row 8 always do.
    SizedEngine s;
    Engine& e = s.engine;
    s.host.options.patternOn = true;
    e.CellWidth = e.CellHeight = 30;
    e.CellsAcross = 10;
    e.CellsDown = 8;
    e.ResultWidth = 300;
    e.ResultHeight = 240;
    e.ShowCellGrid();
    int movedBack = 0, movedOn = 0; // across, outside column 1
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 8; ++r) {
            const int k = (c - 1) * 8 + r;
            const int x = e.CellOriginX[std::size_t(k)], y = e.CellOriginY[std::size_t(k)];
            const int x0 = (c - 1) * 30, y0 = (r - 1) * 30;
            if (c == 10 || r == 8) {
                EXPECT_EQ(e.PaintCellState[std::size_t(k)], -1) << c << "," << r;
                continue;
            }
            if (c > 8 || r > 6)
                continue; // may or may not pass the limit
            EXPECT_EQ(e.PaintCellState[std::size_t(k)], 0) << c << "," << r;
            EXPECT_TRUE(x >= 10 && ((x >= x0 - 9 && x <= x0 + 20) || x <= 39)) << x;
            EXPECT_TRUE(y >= 10 && ((y >= y0 - 9 && y <= y0 + 20) || y <= 39)) << y;
            movedBack += c > 1 && x < x0;
            movedOn += c > 1 && x > x0 + 10;
        }
    // Both ways over the whole range (none of 42 cells either way: below 10^-6).
    EXPECT_GT(movedBack, 0);
    EXPECT_GT(movedOn, 0);
}

TEST(RandomBuild, IsAPermutationOfAllCells)
{
    SizedEngine s;
    s.engine.CellsAcross = 300;
    s.engine.CellsDown = 300;
    s.engine.RandomBuild();
    std::vector<int> order(&s.engine.RandomBuildOrder[1], &s.engine.RandomBuildOrder[1] + 90'000);
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
    std::sort(order.begin(), order.end());
    for (int k = 0; k < 90'000; ++k)
        ASSERT_EQ(order[std::size_t(k)], k + 1);
    EXPECT_TRUE(
        std::is_sorted(&s.engine.RandomBuildKeys[1], &s.engine.RandomBuildKeys[1] + 90'000));
}

TEST(RecalculateSize, GaugesOfSwitchedOffOptionsChangeNothing)
{
    SizedEngine s;
    s.engine.SourceLoaded = 1;
    s.engine.SourceBitmap = Bitmap24(400, 300);
    s.engine.RecalculateSize(SizeSender::PatternGauge);
    EXPECT_EQ(s.engine.ResultWidth, 0);
    s.engine.RecalculateSize(SizeSender::Density);
    // A4 turned landscape: the 4:3 picture is 2480 pixels high (210 mm at 300 dpi),
    // 3306 wide, 68 cells of 48.
    EXPECT_EQ(s.engine.ResultWidth, 3264);
}

} // namespace
