// SPDX-License-Identifier: GPL-3.0-or-later
// A split run with a source mask: each part reads the mask where the part lies in the
// whole result, so that the drawn cells are the same as in one whole run.
#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr Rgb8 kGreen{40, 200, 40}; // what the grey source matches best

TEST(SplitSourceMask, EachPartReadsTheMaskAtItsPlaceInTheWholeResult)
{
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};
    ForceDirectories(folder.File("Masks"));
    ForceDirectories(folder.File("Temp"));
    engine.MasksFolder = folder.File("Masks/");
    engine.TempFolder = folder.File("Temp/");
    engine.SettingsFile = folder.File("Quorvex.ini");
    engine.ResultFolder = folder.File("Results");
    engine.VideoFolder = folder.File("Video");
    const Rgb8 colours[] = {{250, 250, 250}, kGreen, {10, 10, 10}};
    for (int i = 1; i <= 3; ++i) {
        const std::string path = folder.File("library" + std::to_string(i) + ".bmp");
        ASSERT_EQ(SaveBmp(Bitmap24(32, 32, colours[i - 1]), path), "");
        engine.CellFileNames[std::size_t(i)] = path;
    }
    engine.LibraryCount = 3;
    engine.LibraryDirty = true;
    host.options.printSizeIndex = 0; // A5
    host.options.densityIndex = 5;   // 175 dpi: 21 columns of 48 pixels, 2 MB
    host.options.autosave = true;
    host.options.blend = false;
    host.options.sourceFile = folder.File("Harbour.bmp");
    ASSERT_EQ(SaveBmp(Bitmap24(120, 120, Rgb8{128, 128, 128}), host.options.sourceFile), "");
    engine.LoadPicture();
    engine.SplitLimitMegabytes = 1;

    // The source mask (as the Masker page holds it) lets cells be drawn only on its right
    // half: red 255 passes the threshold of 128, red 0 does not.
    Bitmap24 mask(100, 10, Rgb8{0, 0, 0});
    FillRect(mask, {50, 0, 100, 10}, Rgb8{255, 255, 255});
    engine.SourceMaskPicture = mask;
    host.options.sourceMaskIndex = 1;
    host.options.sourceMaskName = "m_Right";
    engine.MaskFactorTables.sourceMask[0][1] = 128;
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    ASSERT_EQ(engine.CellsAcross, 21);
    // A cell is drawn where its left edge lies on the mask's right half: from x = 504 of
    // the 1008-pixel result, column 12 on. The parts hold columns 1-7, 8-14 and 15-21,
    // side by side.
    const int cell = engine.CellWidth;
    Bitmap24 parts[3];
    for (int part = 1; part <= 3; ++part)
        ASSERT_TRUE(
            LoadAnyFile(folder.File("Results/Harbour (Result " + std::to_string(part) + ").jpg"),
                        parts[part - 1])
                .Loaded());
    const auto drawn = [&](int column) {
        const Bitmap24& part = parts[(column - 1) / 7];
        const Rgb8 p = part.Pixel((column - 1) % 7 * cell + cell / 2, cell / 2);
        return p.g > 170 && p.r < 80; // the green picture, not the grey source beneath
    };
    for (int column = 1; column <= 21; ++column)
        EXPECT_EQ(drawn(column), column >= 12) << "column " << column;
}

} // namespace
