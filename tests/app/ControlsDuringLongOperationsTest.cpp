// SPDX-License-Identifier: GPL-3.0-or-later
// Every control of the windows used in the middle of every long operation, as a user
// clicks and types while the operation pumps messages: nothing crashes, and the
// operation's result, the library tables and the files on disk are those of the same
// operation left alone. Then the three faults this once caused, each on its own.
#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "Random.h"
#include "TestPictures.h"
#include "WidgetInput.h"
#include "dialogs/LibraryNameDialog.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/MainWindow.h"
#include "ui_LibraryNameDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>

namespace {

constexpr int kPaintPage = 3, kLibraryPage = 5;

// ---------------------------------------------------------------------------------------
// User input, sent to the widget as the window system delivers it.

void Click(QWidget& widget, QPoint at)
{
    SendMouse(widget, QEvent::MouseButtonPress, at);
    SendMouse(widget, QEvent::MouseButtonRelease, at);
}

void Click(QWidget& widget)
{
    Click(widget, widget.rect().center());
}

void Key(QWidget& widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

/// The widget of `control` in the window that holds it; null while that window is not
/// open.
QWidget* ControlWidget(MainWindow& form, Control control)
{
    if (WindowOf(control) == ControlWindow::MainWindow)
        return Widget<QWidget>(form, control);
    const std::string_view window = ObjectName(WindowOf(control));
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        if (topLevel->objectName() == QLatin1String(window.data(), qsizetype(window.size())))
            return Widget<QWidget>(*topLevel, control);
    return nullptr;
}

/// Uses `control` as a user does: clicks buttons, boxes, pictures, gauges and lists,
/// steps combos, steppers and lists with the arrow keys, types into edits and switches
/// pages (and back, so that the page in front stays).
void Activate(MainWindow& form, Control control)
{
    QWidget* widget = ControlWidget(form, control);
    if (!widget)
        return;
    switch (KindOf(control)) {
    case ControlKind::RadioGroup:
        for (int i = 0; QRadioButton* button = RadioButtonOf(form, control, i); ++i)
            Click(*button);
        return;
    case ControlKind::ComboBox:
        Key(*widget, Qt::Key_Down);
        return;
    case ControlKind::Edit:
        Key(*widget, Qt::Key_7, "7");
        Key(*widget, Qt::Key_Return);
        return;
    case ControlKind::StepControl:
        Key(*widget, Qt::Key_Up);
        return;
    case ControlKind::ListBox:
    case ControlKind::FolderTree:
        Click(*widget);
        Key(*widget, Qt::Key_Down);
        return;
    case ControlKind::Gauge:
        Click(*widget, {widget->width() * 3 / 4, widget->height() / 2});
        return;
    case ControlKind::PageControl:
        if (auto* pages = qobject_cast<QTabWidget*>(widget); pages && pages->count() > 1) {
            QTabBar& tabs = *pages->tabBar();
            const int shown = pages->currentIndex();
            Click(tabs, tabs.tabRect((shown + 1) % pages->count()).center());
            Click(tabs, tabs.tabRect(shown).center());
        }
        return;
    default:
        Click(*widget);
        return;
    }
}

/// Every control of the catalogue but the start buttons, whose click during their own
/// work is its cancel.
std::vector<Control> EveryControlButCancel()
{
    std::vector<Control> controls;
    for (const Control control : kAllControls)
        if (control != Control::Create && control != Control::Quorvexize)
            controls.push_back(control);
    return controls;
}

// ---------------------------------------------------------------------------------------
// The program folder, the window and a long operation in it.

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

void ClickButton(Scene& scene, Control button)
{
    scene.Main<QPushButton>(button)->click();
}

/// The positions of the two libraries in the library combo: 12 and 3 pictures.
constexpr int kColours = 0, kOthers = 1;

void ChooseLibrary(Scene& scene, int library)
{
    scene.Main<QComboBox>(Control::Library)->setCurrentIndex(library);
}

const Operation kOperations[] = {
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

const Operation& OperationNamed(std::string_view name)
{
    return *std::find_if(std::begin(kOperations), std::end(kOperations),
                         [&](const Operation& operation) { return operation.name == name; });
}

/// Uses `controls` at the `at`-th message pump (1-based) of the operation `start` begins,
/// and again at every pump listed; pumps while a message box or dialog is open, or
/// while the controls are being used, do not count.
void DisturbAtPumps(Scene& scene, const std::function<void(Scene&)>& start,
                    const std::vector<Control>& controls, const std::vector<int>& at,
                    const std::function<void(Scene&)>& afterUse)
{
    int pumps = 0;
    bool using_ = false;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (using_ || QApplication::activeModalWidget())
            return;
        if (std::find(at.begin(), at.end(), ++pumps) == at.end())
            return;
        using_ = true;
        for (const Control control : controls)
            Activate(scene.form, control);
        if (afterUse)
            afterUse(scene);
        using_ = false;
    });
    pump.start();
    start(scene);
    pump.stop();
}

/// What an operation leaves: the library tables, the grid, the result and every file of
/// the program folder (paths written relative to it), by name.
std::map<std::string, std::string> Outcome(Scene& scene)
{
    // Whatever waited for the end of the work runs now.
    for (int i = 0; i < 3; ++i)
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
        put(picture + " signature",
            std::to_string(e.LibraryColorPlanes.red[at]) + " " +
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
            grid += std::to_string(e.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column,
                                                                 row)]) +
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
                !line.starts_with("AnalysisTimes="))
                bytes += line + "\n";
        put("file " + relative(path),
            timed ? std::string("(log)") : std::to_string(std::hash<std::string>()(relative(bytes))));
    }
    return outcome;
}

/// The names whose values differ between two outcomes.
std::vector<std::string> Differences(const std::map<std::string, std::string>& left,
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

/// The outcome of `operation` left alone, and with `controls` used at the pumps `at`
/// (and `afterUse` called after each use).
std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>>
AloneAndDisturbed(const Operation& operation, const std::vector<Control>& controls,
                  const std::vector<int>& at,
                  const std::function<void(Scene&)>& afterUse = nullptr)
{
    std::map<std::string, std::string> alone, disturbed;
    for (const bool disturb : {false, true}) {
        Scene scene;
        if (operation.prepare)
            operation.prepare(scene);
        SetRandomSeed(1);
        if (disturb)
            DisturbAtPumps(scene, operation.start, controls, at, afterUse);
        else
            operation.start(scene);
        EXPECT_FALSE(scene.engine.EngineBusy);
        (disturb ? disturbed : alone) = Outcome(scene);
    }
    return {alone, disturbed};
}

} // namespace

TEST(ControlsDuringLongOperations, EveryControlAtTheFirstAndAMiddlePumpChangesNothing)
{
    const std::vector<Control> controls = EveryControlButCancel();
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        const auto [alone, disturbed] = AloneAndDisturbed(operation, controls, {1, 3});
        EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
    }
}

TEST(ControlsDuringLongOperations, AnotherLibraryChosenWhileOneIsIndexedIsRefused)
{
    // The read of 12 pictures goes on with its 12; the 3 of the other library stay out.
    const Operation& indexing = OperationNamed("library read and pixel-comparison index");
    const auto [alone, disturbed] = AloneAndDisturbed(indexing, {Control::Library}, {2});
    EXPECT_EQ(alone.at("library count"), "12");
    EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
}

TEST(ControlsDuringLongOperations, CreateWhileALibraryIsAnalysedStartsNoRun)
{
    const Operation& analysis = OperationNamed("library read and analysis");
    std::vector<std::string> statuses;
    const auto [alone, disturbed] =
        AloneAndDisturbed(analysis, {Control::Create, Control::MatchProbe, Control::PaintColourMap},
                          {1, 2}, [&](Scene& s) {
                              statuses.push_back(
                                  s.Main<QLabel>(Control::Status)->text().toStdString());
                          });
    EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
    EXPECT_EQ(alone.at("library dirty"), "0");
    EXPECT_FALSE(disturbed.contains("file <folder>/Results/source (Result).jpg"));
    EXPECT_EQ(statuses, (std::vector<std::string>{" Busy: please wait", " Busy: please wait"}));
}

TEST(ControlsDuringLongOperations, ProfilesAndThePrefilterResetLeaveASplitRunsSourceAlone)
{
    // Three bands, red, green and blue, in a run of several parts with a recorded
    // pre-filter step: each part keeps its own band of the filtered source.
    const Operation splitRun = {
        "split run",
        [](Scene& s) {
            Bitmap24 bands(300, 200);
            const Rgb8 colours[] = {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}};
            for (int y = 0; y < bands.Height(); ++y)
                for (int x = 0; x < bands.Width(); ++x)
                    bands.SetPixel(x, y, colours[x / 100]);
            SaveBmp(bands, s.folder.Path("source.bmp"));
            s.engine.LoadPicture();
            s.Main<QComboBox>(Control::Density)->setCurrentIndex(6);
            s.Main<QLineEdit>(Control::SplitSizeMegabytes)->setText("1");
            s.Main<QCheckBox>(Control::SplitSizeLimit)->setChecked(true);
            ASSERT_EQ(s.engine.SplitLimitMegabytes, 1);
            s.engine.FiltersMouse(FilterStep::PreLighten, 1);
            ASSERT_EQ(s.engine.PrefilterCount, 1);
        },
        [](Scene& s) { ClickButton(s, Control::Create); }};
    std::vector<int> everyPump(400);
    std::iota(everyPump.begin(), everyPump.end(), 1);
    int parts = 0;
    const auto [alone, disturbed] = AloneAndDisturbed(
        splitRun, {Control::GetProfiles, Control::PrefilterReset}, everyPump,
        [&](Scene& s) { parts = std::max(parts, s.engine.PartCount); });
    EXPECT_GE(parts, 2);
    EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
}

TEST(ControlsDuringLongOperations, TheStartButtonStopsItsRunAndAPageShowsAtOnceButIsLaidAfter)
{
    Scene scene;
    scene.engine.StartPaintbrush();
    // A run copies the Special page's "Build" into "Random build".
    for (const Control build : {Control::SpecialRandomBuild, Control::RandomBuild})
        scene.Main<QCheckBox>(build)->setChecked(true);
    auto* pages = scene.Main<QTabWidget>(Control::Pages);
    int pageDuringRun = -1;
    bool laidDuringRun = false;
    DisturbAtPumps(
        scene, [](Scene& s) { ClickButton(s, Control::Create); }, {Control::Create}, {1},
        [&](Scene& s) {
            QTabBar& tabs = *pages->tabBar();
            Click(tabs, tabs.tabRect(kPaintPage).center());
            pageDuringRun = pages->currentIndex();
            // Laying the board switches "Random build" off and replaces the picture the
            // run draws into.
            laidDuringRun = !s.Main<QCheckBox>(Control::RandomBuild)->isChecked();
        });
    EXPECT_EQ(pageDuringRun, kPaintPage);
    EXPECT_FALSE(laidDuringRun);
    EXPECT_FALSE(FileExists(scene.folder.Path("Results/source (Result).jpg"))) << "stopped";
    EXPECT_FALSE(scene.engine.EngineBusy);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scene.Main<QCheckBox>(Control::RandomBuild)->isChecked()) << "laid after the run";
}
