// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "library/LibraryList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// The pictures every bench of a test program reads and never writes: a library of six
/// flat colours and an empty library (both as list files), a source picture of four
/// coloured quadrants, a sub-picture and two mixer pictures. Made once, on first use.
struct SharedInputs {
    TempFolder folder;
    std::vector<std::string> pictures;
    std::string colourList, emptyList, source, subPicture, mixLeft, mixRight;

    static const SharedInputs& Get()
    {
        static const SharedInputs inputs;
        return inputs;
    }

  private:
    SharedInputs()
    {
        const Rgb8 colours[] = {{250, 250, 250}, {200, 40, 40},   {40, 200, 40},
                                {40, 40, 200},   {100, 100, 100}, {10, 10, 10}};
        for (const Rgb8 colour : colours) {
            pictures.push_back(
                folder.File("colour" + std::to_string(pictures.size() + 1) + ".bmp"));
            EXPECT_EQ(SaveBmp(Bitmap24(16, 16, colour), pictures.back()), "");
        }
        colourList = folder.File("Colours.lst");
        emptyList = folder.File("Empty.lst");
        EXPECT_EQ(WriteLibraryList(colourList, pictures), "");
        EXPECT_EQ(WriteLibraryList(emptyList, {}), "");
        source = Save("Harbour.bmp", Quadrants(64, 64));
        subPicture = Save("Boats.bmp", Quadrants(96, 96));
        mixLeft = Save("Left.bmp", Bitmap24(40, 30, colours[1]));
        mixRight = Save("Right.bmp", Bitmap24(40, 30, colours[3]));
    }
    std::string Save(const std::string& name, const Bitmap24& picture)
    {
        EXPECT_EQ(SaveBmp(picture, folder.File(name)), "");
        return folder.File(name);
    }
    // Red, green, blue and grey quadrants: the cells of every column and row differ.
    static Bitmap24 Quadrants(int width, int height)
    {
        Bitmap24 picture(width, height, Rgb8{200, 40, 40});
        FillRect(picture, {width / 2, 0, width, height / 2}, Rgb8{40, 200, 40});
        FillRect(picture, {0, height / 2, width / 2, height}, Rgb8{40, 40, 200});
        FillRect(picture, {width / 2, height / 2, width, height}, Rgb8{100, 100, 100});
        return picture;
    }
};

/// One engine in a portable installation of its own (results, temporary files, library
/// lists and settings under `root`), with the library combo holding the two shared
/// libraries "Colours" and "Empty". Random draws are replayed from fixed seeds.
struct Bench {
    static constexpr int kA5 = 0, k50Dpi = 0, k150Dpi = 4, k60Pixels = 10, k16Pixels = 0;
    static constexpr int kColours = 0, kEmpty = 1;

    TempFolder root{TempFolder::InMemory()};
    RecordingHost host;
    Engine engine{host};

    Bench()
    {
        for (const char* sub : {"Results", "Temp", "Libraries", "Masks", "Video", "New"})
            ForceDirectories(root.File(sub));
        engine.ResultFolder = root.File("Results");
        engine.TempFolder = root.File("Temp/");
        engine.LibrariesFolder = root.File("Libraries/");
        engine.MasksFolder = root.File("Masks/");
        engine.VideoFolder = root.File("Video");
        engine.SettingsFile = root.File("Quorvex.ini");
        engine.SeedFromClock = false;
        engine.LibraryPathTable[kColours] = SharedInputs::Get().colourList;
        engine.LibraryPathTable[kEmpty] = SharedInputs::Get().emptyList;
        engine.LibraryListCount = 2;
        host.SetComboItems(Control::Library, {"Colours", "Empty"}, kColours);
        host.options = Defaults();
    }

    /// The options every operation starts from: a small result (A5 at 50 dpi, cells of
    /// 60 pixels: 4 x 4 cells), autosaved, the shared pictures chosen. The library combo
    /// keeps the items earlier work added to it, with "Colours" selected.
    MosaicOptions Defaults()
    {
        const SharedInputs& inputs = SharedInputs::Get();
        MosaicOptions options;
        options.printSizeIndex = kA5;
        options.densityIndex = k50Dpi;
        options.cellSizeIndex = k60Pixels;
        options.autosave = true;
        options.sourceFile = inputs.source;
        options.subPictureFile = inputs.subPicture;
        options.subCellSizeIndex = k16Pixels;
        options.divisionsGauge = 5;
        options.mixLeftFile = inputs.mixLeft;
        options.mixRightFile = inputs.mixRight;
        options.libraryItems = host.options.libraryItems;
        options.libraryIndex = kColours;
        options.libraryItem = "Colours";
        return options;
    }
    /// Sets the options and the engine's own settings of an operation, then reads the
    /// "Colours" library and loads the source picture.
    void Prepare(const MosaicOptions& options, int splitLimit = 45)
    {
        host.options = options;
        host.SelectLibrary(kColours);
        engine.SplitLimitMegabytes = splitLimit;
        engine.DatabaseRead();
        engine.LoadPicture();
    }
    /// A mosaic run with `options`, split when the result is over `splitLimit` MB.
    void Create(const MosaicOptions& options, int splitLimit = 45)
    {
        Prepare(options, splitLimit);
        engine.StartProcess(StartButton::Create);
    }
    /// A run of three parts: 840 x 840 pixels make 2 MB, over a limit of 1 MB.
    void CreateInThreeParts() { CreateInThreeParts(Defaults()); }
    /// The same with `options` otherwise.
    void CreateInThreeParts(MosaicOptions options)
    {
        options.densityIndex = k150Dpi;
        Create(options, 1);
    }
    /// Starts the paint board on a white canvas with "Pattern" on, maps the colours and
    /// paints every cell.
    void PaintPattern() { PaintPattern(Defaults()); }
    /// The same with `options` otherwise.
    void PaintPattern(MosaicOptions options)
    {
        options.patternOn = true;
        options.paintOnBackground = false;
        Prepare(options);
        engine.StartPaintbrush();
        engine.NoBackground();
        engine.MapTheColors();
        PaintEveryCell();
    }
    /// Opens the shared sub-picture on the "Quorvex " page.
    void OpenSubPicture()
    {
        host.chosenFiles = {SharedInputs::Get().subPicture};
        engine.SourceRead();
    }
    /// The pixel at the middle of cell (column, row) of the result's grid.
    Rgb8 CellMiddle(const Bitmap24& picture, int column, int row) const
    {
        const Engine::GridPitch pitch = engine.CellPitch();
        return picture.Pixel((column - 1) * pitch.across + pitch.across / 2,
                             (row - 1) * pitch.down + pitch.down / 2);
    }
    int Picture(int column, int row) const
    {
        return engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)];
    }

  private:
    // Puts the pen over the middle of every cell of the board in turn and paints.
    void PaintEveryCell()
    {
        const Engine::GridPitch pitch = engine.CellPitch();
        for (int column = 1; column <= engine.CellsAcross; ++column)
            for (int row = 1; row <= engine.CellsDown; ++row) {
                engine.PenX =
                    ((column - 1) * pitch.across + pitch.across / 2) * host.options.boardZoom / 100;
                engine.PenY =
                    ((row - 1) * pitch.down + pitch.down / 2) * host.options.boardZoom / 100;
                engine.DrawMosaic();
            }
    }
};
