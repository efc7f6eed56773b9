// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

/// A library of six flat colours, a source picture (the file "Harbour.bmp") and the
/// folders of a portable installation in a temporary folder; results and logs go there
/// too. Results are saved as bitmaps, so that every pixel can be compared; the size
/// options give A5 at 175 dpi, a square source 1008 pixels wide in 48-pixel cells.
struct SmallRun : ::testing::Test {
    static constexpr int kA5 = 0, k175Dpi = 5, k40Px = 6;
    static constexpr Rgb8 kLibrary[6] = {{250, 250, 250}, {200, 40, 40},   {40, 200, 40},
                                         {40, 40, 200},   {100, 100, 100}, {10, 10, 10}};
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        ForceDirectories(folder.File("Masks"));
        ForceDirectories(folder.File("Temp"));
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(SaveBmp(Bitmap24(32, 32, kLibrary[i - 1]), LibraryFile(i)), "");
        Install(engine);
        host.options.printSizeIndex = kA5;
        host.options.densityIndex = k175Dpi;
        host.options.autosave = true;
        host.options.saveAsJpg = false;
        host.options.blend = false;
        host.options.sourceFile = folder.File("Harbour.bmp");
        UseSource(Bitmap24(120, 120, Rgb8{100, 100, 100}));
    }
    std::string LibraryFile(int i) const
    {
        return folder.File("library" + std::to_string(i) + ".bmp");
    }
    /// Gives `e` the installation's folders and library, as a start of the program does.
    void Install(Engine& e) const
    {
        e.MasksFolder = folder.File("Masks/");
        e.TempFolder = folder.File("Temp/");
        e.SettingsFile = folder.File("Quorvex.ini");
        e.ResultFolder = folder.File("Results");
        for (int i = 1; i <= 6; ++i)
            e.CellFileNames[std::size_t(i)] = LibraryFile(i);
        e.LibraryCount = 6;
        e.LibraryDirty = true;
    }
    void UseSource(const Bitmap24& picture)
    {
        EXPECT_EQ(SaveBmp(picture, host.options.sourceFile), "");
        engine.LoadPicture();
    }
    std::string LogFile() const { return folder.File("Results/Harbour.log"); }
    std::string WholeFile() const { return folder.File("Results/Harbour (Result).bmp"); }
    std::string PartFile(int part) const
    {
        return folder.File("Results/Harbour (Result " + std::to_string(part) + ").bmp");
    }
    bool Logged(const std::string& prefix) const
    {
        return std::any_of(engine.RunLog.begin(), engine.RunLog.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    /// The fixture's number (1..6) of the picture the grid names for a cell, whatever
    /// its place in the analysed library's order; 0 for none.
    int Picked(int column, int row) const
    {
        const int picture = engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)];
        if (picture < 1 || picture > engine.LibraryCount)
            return 0;
        const std::string& path = engine.CellFileNames[std::size_t(picture)];
        return path[path.size() - 5] - '0'; // ".../library<n>.bmp"
    }
    /// The saved parts of a split run laid side by side in order; empty when one is
    /// missing or the heights differ.
    Bitmap24 JoinedParts() const
    {
        std::vector<Bitmap24> parts(std::size_t(engine.PartCount));
        int width = 0;
        for (int part = 1; part <= engine.PartCount; ++part) {
            Bitmap24& picture = parts[std::size_t(part - 1)];
            if (!LoadAnyFile(PartFile(part), picture).Loaded() ||
                picture.Height() != parts.front().Height())
                return {};
            width += picture.Width();
        }
        Bitmap24 joined(width, parts.front().Height());
        int x = 0;
        for (const Bitmap24& picture : parts) {
            CopyRect(joined, x, 0, picture, picture.Bounds());
            x += picture.Width();
        }
        return joined;
    }
};
