// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom preview beside the result thumbnail: the centre 7 x 7 cells of the source,
// and the frame that marks them over the thumbnail.
#include "Canvas.h"
#include "Engine.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

namespace {

constexpr Rgb8 kBlue{0, 0, 200}, kRed{200, 0, 0}, kGreen{0, 200, 0}, kYellow{200, 200, 0};

TEST(ZoomPreview, ShowsTheCentreSevenCellsAndFramesThemOnAnOblongThumbnail)
{
    RecordingHost host;
    Engine engine{host};
    // A 280 x 140 source on A5 at 300 dpi (turned landscape, 210 mm wide) with 48-pixel
    // cells: 2480 x 1240 pixels,
    // 51 x 25 cells. The detail is x0 = Trunc(280 x (1 - 7/51) / 2) = 120,
    // Trunc(280 x 7/51) = 38 wide; y0 = Trunc(140 x (1 - 7/25) / 2) = 50, Trunc(140 x 7/25)
    // = 39 high. It is red, with its first row and column green and its last ones yellow.
    Bitmap24 source(280, 140, kBlue);
    FillRect(source, {120, 50, 158, 89}, kRed);
    FillRect(source, {120, 50, 158, 51}, kGreen);
    FillRect(source, {120, 50, 121, 89}, kGreen);
    FillRect(source, {120, 88, 158, 89}, kYellow);
    FillRect(source, {157, 51, 158, 89}, kYellow);
    engine.SourceBitmap = source;
    engine.PreviewBoxWidth = 200;
    engine.PreviewBoxHeight = 90;
    host.options.printSizeIndex = 0;
    host.options.densityIndex = 10;
    host.options.cellSizeIndex = 8;
    engine.CalculateSize(280, 140);
    ASSERT_EQ(engine.CellsAcross, 51);
    ASSERT_EQ(engine.CellsDown, 25);

    const Bitmap24& zoom = host.pictures[Control::ZoomPreview];
    ASSERT_EQ(zoom.Width(), host.options.zoomPreviewWidth);
    ASSERT_EQ(zoom.Height(), host.options.zoomPreviewHeight);
    EXPECT_EQ(zoom.Pixel(0, 0), kGreen);
    EXPECT_EQ(zoom.Pixel(zoom.Width() / 2, zoom.Height() / 2), kRed);
    EXPECT_EQ(zoom.Pixel(zoom.Width() - 1, zoom.Height() - 1), kYellow);
    int outside = 0;
    for (int y = 0; y < zoom.Height(); ++y)
        for (int x = 0; x < zoom.Width(); ++x)
            outside += zoom.Pixel(x, y) == kBlue;
    EXPECT_EQ(outside, 0) << "nothing from around the detail";

    // Side Trunc(7/51 x 200) = 27; left Trunc((1 - 7/51) / 2 x 200) + 2 = 88; top from the
    // thumbnail's height: Trunc((1 - 7/25) / 2 x 90) + 2 = 34.
    EXPECT_EQ(host.previewFrame.side, 27);
    EXPECT_EQ(host.previewFrame.left, 88);
    EXPECT_EQ(host.previewFrame.top, 34);
}

} // namespace
