// SPDX-License-Identifier: GPL-3.0-or-later
// The long operations of the main window, each in a program folder of its own, with
// what they leave behind: for tests that use the windows while an operation pumps
// messages and compare with the same operation left alone.
#pragma once

#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "TestPictures.h"
#include "dialogs/LibraryNameDialog.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/MainWindow.h"
#include "ui_LibraryNameDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline constexpr int kPaintPage = 3, kLibraryPage = 5;

/// A portable folder with two libraries, a source, a sub-picture, two mixer pictures and
/// a folder of photos for the library page, and the window started on it, with quick run
/// options and a fixed random seed.
struct Scene {
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    MainWindow form;
    LibraryNameDialog names{form};
    Engine& engine = form.engine();

    Scene()
    {
        std::vector<Rgb8> colours, others;
        for (int i = 0; i < 12; ++i)
            colours.push_back(Rgb8{std::uint8_t(20 * i), std::uint8_t(240 - 20 * i),
                                   std::uint8_t(i % 2 ? 200 : 40)});
        for (int i = 0; i < 3; ++i)
            others.push_back(Rgb8{std::uint8_t(60 * i + 30), 90, std::uint8_t(200 - 60 * i)});
        folder.AddLibrary("Others", others, 2);
        folder.AddLibrary("Colours", colours, 1);
        IniFile settings = folder.Settings();
        settings.WriteInteger("Libraries", "Number of libraries", 2);
        settings.WriteString("Libraries", "Library Path 2", "Others.lst");
        folder.AddSource("source.bmp", MakeNoise(96, 64));
        SaveBmp(MakeNoise(400, 300, 3), folder.Path("Harbour.bmp"));
        settings.WriteInteger("Quorvex", "Number of files", 1);
        settings.WriteString("Quorvex", "Source Path 1", folder.Path("Harbour.bmp"));
        SaveBmp(MakeNoise(60, 40, 1), folder.Path("left.bmp"));
        SaveBmp(MakeNoise(50, 50, 2), folder.Path("right.bmp"));
        settings.WriteString("Mixer", "Source Path 1", folder.Path("right.bmp"));
        settings.WriteString("Mixer", "Source Path 2", folder.Path("left.bmp"));
        ForceDirectories(folder.Path("Photos"));
        SaveBmp(MakeNoise(120, 80, 4), folder.Path("Photos/beach.bmp"));
        SaveBmp(MakeNoise(40, 60, 5), folder.Path("Photos/dune.bmp"));
        ForceDirectories(folder.Path("Resized"));

        EXPECT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ChooseQuickRunOptions(form, folder);
        engine.SeedFromClock = false;
        form.show();
        QCoreApplication::processEvents();
    }

    template <class T> T* Main(Control control) { return Widget<T>(form, control); }
};

/// A long operation: what it needs first, and the user's action that starts it.
struct Operation {
    const char* name;
    std::function<void(Scene&)> prepare;
    std::function<void(Scene&)> start;
};

inline void ClickButton(Scene& scene, Control button)
{
    scene.Main<QPushButton>(button)->click();
}

/// The positions of the two libraries in the library combo: 12 and 3 pictures.
inline constexpr int kColours = 0, kOthers = 1;

inline void ChooseLibrary(Scene& scene, int library)
{
    scene.Main<QComboBox>(Control::Library)->setCurrentIndex(library);
}

inline const Operation kOperations[] = {
    {"run", nullptr, [](Scene& s) { ClickButton(s, Control::Create); }},
    {"preview", nullptr,
     [](Scene& s) {
         s.Main<QPushButton>(Control::Preview)->setEnabled(true);
         ClickButton(s, Control::Preview);
     }},
    // The larger library is read, with the smaller one next in the combo.
    {"library read and analysis", [](Scene& s) { ChooseLibrary(s, kOthers); },
     [](Scene& s) { ChooseLibrary(s, kColours); }},
    {"library read and pixel-comparison index",
     [](Scene& s) {
         s.Main<QRadioButton>(Control::PixelComparison)->click();
         ChooseLibrary(s, kOthers);
     },
     [](Scene& s) { ChooseLibrary(s, kColours); }},
    {"decomposition", nullptr, [](Scene& s) { ClickButton(s, Control::Quorvexize); }},
    {"multi-file cut",
     [](Scene& s) {
         s.Main<QTabWidget>(Control::Pages)->setCurrentIndex(kLibraryPage);
         s.form.folderBrowser().SetFolder(s.folder.Path("Photos"));
         s.Main<QCheckBox>(Control::MultiFile)->click();
     },
     [](Scene& s) { ClickButton(s, Control::AddLibrary); }},
    {"library build and resize",
     [](Scene& s) {
         s.Main<QTabWidget>(Control::Pages)->setCurrentIndex(kLibraryPage);
         s.form.folderBrowser().SetFolder(s.folder.Path("Photos"));
         s.Main<QCheckBox>(Control::ResizeLibrary)->setChecked(true);
     },
     [](Scene& s) {
         // What the new-folder window's "OK" and the name window's "Save" ask for.
         s.names.SetLibraryName("Beach");
         s.engine.NewLibraryFolder = s.folder.Path("Resized");
         s.engine.SaveLibrary();
     }},
    {"similarity search", nullptr, [](Scene& s) { ClickButton(s, Control::MatchProbe); }},
    {"paint board colour map",
     [](Scene& s) { s.Main<QTabWidget>(Control::Pages)->setCurrentIndex(kPaintPage); },
     [](Scene& s) { ClickButton(s, Control::PaintColourMap); }},
    {"photo mix", nullptr, [](Scene& s) { ClickButton(s, Control::Mix); }},
};

inline const Operation& OperationNamed(std::string_view name)
{
    return *std::find_if(std::begin(kOperations), std::end(kOperations),
                         [&](const Operation& operation) { return operation.name == name; });
}

/// Runs the operation `start` begins and calls `use` at each of its message pumps with
/// the pump's number (1-based); pumps while a message box or dialog is open, or while
/// `use` runs, do not count.
inline void AtEachPump(Scene& scene, const std::function<void(Scene&)>& start,
                       const std::function<void(int pump)>& use)
{
    int pumps = 0;
    bool using_ = false;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (using_ || QApplication::activeModalWidget())
            return;
        using_ = true;
        use(++pumps);
        using_ = false;
    });
    pump.start();
    start(scene);
    pump.stop();
}

/// What an operation leaves: the library tables, the grid, the result and every file of
/// the program folder (paths written relative to it), by name. With `runWaiting`, what
/// waited for the end of the work runs first.
inline std::map<std::string, std::string> Outcome(Scene& scene, bool runWaiting = true)
{
    for (int i = 0; runWaiting && i < 3; ++i)
        QCoreApplication::processEvents();
    const Engine& e = scene.engine;
    const std::string root = scene.folder.Path("");
    const auto relative = [&](std::string text) {
        for (std::size_t at; (at = text.find(root)) != std::string::npos;)
            text.replace(at, root.size(), "<folder>/");
        return text;
    };
    std::map<std::string, std::string> outcome;
    const auto put = [&](const std::string& key, const auto& value) {
        std::ostringstream text;
        text << value;
        outcome[key] = text.str();
    };
    const int n = std::clamp(e.LibraryCount, 0, EngineLimits::kLibraryPictures);
    put("library count", n);
    put("loaded library", e.LoadedLibraryIndex);
    put("library dirty", e.LibraryDirty);
    for (int i = 1; i <= n; ++i) {
        const std::size_t at = std::size_t(i);
        const std::string picture = "picture " + std::to_string(i);
        put(picture + " path", relative(e.CellFileNames[at]));
        put(picture + " signature", std::to_string(e.LibraryColorPlanes.red[at]) + " " +
                                        std::to_string(e.LibraryColorPlanes.green[at]) + " " +
                                        std::to_string(e.LibraryColorPlanes.blue[at]) + " key " +
                                        std::to_string(e.LibraryRedKeys[at]) + " missing " +
                                        std::to_string(e.PictureMissing[at]));
        const std::string_view samples(
            reinterpret_cast<const char*>(&e.ComparisonSamples[at * Engine::kComparisonGridBytes]),
            Engine::kComparisonGridBytes);
        put(picture + " comparison", std::to_string(e.ComparisonKeys[at]) + " " +
                                         std::to_string(std::hash<std::string_view>()(samples)));
    }
    std::string lookup;
    for (const int entry : e.MeanRedLookup)
        lookup += std::to_string(entry) + " ";
    put("mean red lookup", lookup);
    put("grid", std::to_string(e.CellsAcross) + " x " + std::to_string(e.CellsDown));
    std::string grid;
    for (int column = 1; column <= std::min(e.CellsAcross, EngineLimits::kGridColumns); ++column)
        for (int row = 1; row <= std::min(e.CellsDown, EngineLimits::kGridRows); ++row)
            grid +=
                std::to_string(e.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)]) +
                " ";
    put("grid pictures", grid);
    put("result", std::to_string(e.ResultBitmap.Width()) + " x " +
                      std::to_string(e.ResultBitmap.Height()) + " " +
                      std::to_string(std::hash<std::string_view>()(std::string_view(
                          reinterpret_cast<const char*>(e.ResultBitmap.ScanLine(0)),
                          e.ResultBitmap.IsEmpty()
                              ? 0
                              : e.ResultBitmap.Stride() * std::size_t(e.ResultBitmap.Height())))));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = entry.path().string();
        // The run log holds the clock; the settings file the speeds a run measured.
        const bool timed = path.size() > 4 && path.substr(path.size() - 4) == ".log";
        std::ifstream in(path, std::ios::binary);
        std::string bytes;
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("MemoryMatchFactor=") && !line.starts_with("ProcessSpeed=") &&
                !line.starts_with("ProcessTimes=") && !line.starts_with("SaveWorkTimes=") &&
                !line.starts_with("AnalysisTimes=") && !line.starts_with("BlendTimes=") &&
                !line.starts_with("BlurTimes="))
                bytes += line + "\n";
        put("file " + relative(path),
            timed ? std::string("(log)")
                  : std::to_string(std::hash<std::string>()(relative(bytes))));
    }
    return outcome;
}

/// The names whose values differ between two outcomes.
inline std::vector<std::string> Differences(const std::map<std::string, std::string>& left,
                                            const std::map<std::string, std::string>& right)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : left)
        if (const auto other = right.find(name); other == right.end() || other->second != value)
            names.push_back(name);
    for (const auto& [name, value] : right)
        if (!left.contains(name))
            names.push_back(name);
    return names;
}
