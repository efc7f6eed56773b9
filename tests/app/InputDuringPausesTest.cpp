// SPDX-License-Identifier: GPL-3.0-or-later
// Input queued while a handler of the main window pauses for it: refused, it never acts
// inside the handler, whatever the handler was doing.
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileText.h"
#include "IniFile.h"
#include "ManagerViews.h"
#include "PortableFolder.h"
#include "ProgramEventLoop.h"
#include "QuickRun.h"
#include "RasterRangeBars.h"
#include "TestPictures.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"
#include "manager/IniManager.h"
#include "settings/Presets.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

/// A program folder with the colour library, three sources "a.bmp", "b.bmp" and
/// "c.bmp" in that order in the source combo ("a.bmp" chosen), two cell patterns, a second
/// alpha mask and a preset "night" beside the default one; the window started on it with
/// quick run options.
struct PausingWindow {
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    Engine& engine = form.engine();

    PausingWindow()
    {
        AddColourLibraryAndSource(folder);
        {
            IniFile settings = folder.Settings();
            settings.WriteInteger("SourceFiles", "Number of files", 3);
            int seed = 1;
            for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
                SaveBmp(MakeNoise(96, 64, seed), folder.Path(name));
                settings.WriteString("SourceFiles", "Source Path " + std::to_string(seed++),
                                     folder.Path(name));
            }
            SaveBmp(Bitmap24(16, 16, Rgb8{255, 255, 255}), folder.Path("Masks/m_Full.bmp"));
            SaveBmp(Bitmap24(16, 16), folder.Path("Masks/o_None.bmp"));
            settings.WriteInteger("AlfaMasks", "Number of masks", 1);
            settings.WriteString("AlfaMasks", "Mask 1", "m_Full.bmp");
            settings.WriteString("AlfaMasks", "Mask Factor 1", "1, 0, 0, 0");
            settings.WriteInteger("Patterns", "Number of patterns", 2);
            settings.WriteString("Patterns", "Pattern 1", "Square.bmp");
            settings.WriteString("Patterns", "Pattern 2", "Mosaic.bmp");
        }
        for (const char* sub : {"Presets", "Results"})
            std::filesystem::create_directories(folder.Path(sub));
        std::ofstream(folder.Path("Presets/night.kvt")) << "[Initial]\r\n";
        EXPECT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ChooseQuickRunOptions(form, folder);
        // "night" holds every option, as a saved preset does, so that its load shows no
        // message: the load of the missing default set writes them as its backup.
        form.presets().LoadPreset(&Combo(Control::Preset));
        std::filesystem::copy_file(folder.Path("Presets/Backup set.kvt"),
                                   folder.Path("Presets/night.kvt"),
                                   std::filesystem::copy_options::overwrite_existing);
        form.show();
        QCoreApplication::processEvents();
    }

    QComboBox& Combo(Control control) { return *Widget<QComboBox>(form, control); }
    std::string Shown(Control control) { return Combo(control).currentText().toStdString(); }
    bool AnyResult() const { return !std::filesystem::is_empty(folder.Path("Results")); }
};

/// Queues what the window system would deliver for a wheel notch down over `widget`.
void QueueWheelNotch(QWidget& widget)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QApplication::postEvent(&widget, new QWheelEvent(at, widget.mapToGlobal(at), QPoint(),
                                                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                                     Qt::NoScrollPhase, false));
}

void QueueKey(QWidget& widget, int key)
{
    QApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void QueueClick(QWidget& widget)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QApplication::postEvent(
            &widget,
            new QMouseEvent(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

TEST(InputDuringPauses, TwoQuickPicksOfTheSourceLeaveTheComboAndTheEngineOnOnePicture)
{
    PausingWindow w;
    ASSERT_EQ(w.Shown(Control::SourceFile), w.folder.Path("a.bmp"));
    QComboBox& sources = w.Combo(Control::SourceFile);
    QueueWheelNotch(sources);
    QueueWheelNotch(sources);
    QCoreApplication::processEvents();
    // The second notch came during the load of "b.bmp", which pauses for input.
    EXPECT_EQ(w.engine.SourceFileName, w.folder.Path("b.bmp"));
    EXPECT_EQ(w.Shown(Control::SourceFile), w.engine.SourceFileName);
    EXPECT_FALSE(w.engine.EngineBusy);
}

TEST(InputDuringPauses, ACreateClickQueuedBehindAnOptionChangeStartsNoRunInsideIt)
{
    const struct {
        const char* name;
        Control combo;
    } cases[] = {
        {"source picture", Control::SourceFile},
        {"cell pattern", Control::Pattern},
        {"alpha mask", Control::AlphaMask},
        {"preset", Control::Preset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PausingWindow w;
        QComboBox& combo = w.Combo(c.combo);
        const int before = combo.currentIndex();
        QueueKey(combo, Qt::Key_Down);
        QueueClick(*Widget<QPushButton>(w.form, Control::Create));
        QCoreApplication::processEvents();
        EXPECT_EQ(combo.currentIndex(), before + 1) << "the change ran";
        EXPECT_FALSE(w.AnyResult());
        // Posted input is not held back by a message box's modality: with none open, the
        // click met only the handler's own pauses.
        EXPECT_TRUE(w.answerer.boxes.empty());
        EXPECT_FALSE(w.engine.EngineBusy);
    }
}

TEST(InputDuringPauses, OptionsSetByATimerDuringARunActOnceTheRunHasEnded)
{
    PausingWindow w;
    TGaugeBar& quality = *Widget<TGaugeBar>(w.form, Control::Quality);
    QComboBox& pattern = w.Combo(Control::Pattern);
    QComboBox& source = w.Combo(Control::SourceFile);
    QLineEdit& folder = *Widget<QLineEdit>(w.form, Control::SaveLocation);
    const std::string results = w.engine.ResultFolder, elsewhere = w.folder.Path("Elsewhere");
    const int accuracy = w.engine.AccuracyValue, kind = w.engine.PatternKind;
    const int position = quality.Position() == 10 ? 20 : 10;
    struct {
        bool fired = false, busy = false;
        int accuracy = 0, kind = 0;
        std::string source, folder;
    } meanwhile;
    // Not input: the gate does not see it. It fires at the run's first pause.
    QTimer::singleShot(0, &w.form, [&] {
        meanwhile.fired = true;
        meanwhile.busy = w.engine.EngineBusy;
        quality.SetPosition(position);
        pattern.setCurrentIndex(1 - pattern.currentIndex());
        source.setCurrentIndex(source.currentIndex() + 1);
        folder.setText(QString::fromStdString(elsewhere));
        meanwhile.accuracy = w.engine.AccuracyValue;
        meanwhile.kind = w.engine.PatternKind;
        meanwhile.source = w.engine.SourceFileName;
        meanwhile.folder = w.engine.ResultFolder;
    });
    const std::string before = w.engine.SourceFileName;
    Widget<QPushButton>(w.form, Control::Create)->click();
    ASSERT_TRUE(meanwhile.fired);
    ASSERT_TRUE(meanwhile.busy);
    EXPECT_EQ(meanwhile.accuracy, accuracy);
    EXPECT_EQ(meanwhile.kind, kind);
    EXPECT_EQ(meanwhile.source, before);
    EXPECT_EQ(meanwhile.folder, results);
    EXPECT_TRUE(w.AnyResult()) << "the run saved where it began";
    EXPECT_TRUE(ProcessEventsUntil([&] { return !w.form.busyGate().Waiting(); }));
    // Then the engine follows the controls, as if they had been set after the run.
    EXPECT_EQ(w.engine.AccuracyValue, 116 - position);
    EXPECT_NE(w.engine.PatternKind, kind);
    EXPECT_EQ(w.engine.SourceFileName, w.Shown(Control::SourceFile));
    EXPECT_NE(w.engine.SourceFileName, before);
    EXPECT_EQ(w.engine.ResultFolder, elsewhere);
    EXPECT_FALSE(w.engine.EngineBusy);
}

TEST(InputDuringPauses, WhileAModalWindowWaitsAnOptionActsOnceItIsClosedAndNoWorkStarts)
{
    // Windows of no busy work: nothing reports their end.
    const struct {
        const char* name;
        std::function<void(PausingWindow&)> show;
    } windows[] = {
        {"the engine's message box", [](PausingWindow& w) { w.form.host().Warning("A message"); }},
        {"a box of the window's own",
         [](PausingWindow& w) { QMessageBox::information(&w.form, "Quorvex", "A message"); }},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.name);
        PausingWindow w;
        TGaugeBar& quality = *Widget<TGaugeBar>(w.form, Control::Quality);
        const int accuracy = w.engine.AccuracyValue;
        const int position = quality.Position() == 10 ? 20 : 10;
        bool fired = false;
        int accuracyMeanwhile = 0;
        QTimer::singleShot(0, &w.form, [&] {
            fired = true;
            quality.SetPosition(position);
            accuracyMeanwhile = w.engine.AccuracyValue;
            // As a timer of other work would: refused, no run inside the window's wait.
            w.engine.StartProcess(StartButton::Create);
        });
        // The box stays open while the gate looks for its end three times, or until
        // nothing waits any more.
        auto* retry = w.form.busyGate().findChild<QTimer*>("BusyGateRetry");
        ASSERT_NE(retry, nullptr);
        int retries = 0;
        const QMetaObject::Connection counting =
            QObject::connect(retry, &QTimer::timeout, [&] { ++retries; });
        int accuracyAtTheAnswer = 0;
        w.answerer.answerWhen = [&] {
            accuracyAtTheAnswer = w.engine.AccuracyValue;
            return fired && (retries >= 3 || !w.form.busyGate().Waiting());
        };
        window.show(w);
        QObject::disconnect(counting);
        ASSERT_TRUE(fired);
        EXPECT_EQ(accuracyMeanwhile, accuracy);
        EXPECT_EQ(accuracyAtTheAnswer, accuracy) << "the change ran inside the wait";
        EXPECT_FALSE(w.AnyResult());
        EXPECT_TRUE(ProcessEventsUntil([&] { return !w.form.busyGate().Waiting(); }));
        EXPECT_EQ(w.engine.AccuracyValue, 116 - position);
    }
}

TEST(InputDuringPauses, AManagerSaveAskedForDuringARunWritesOnceTheRunHasEnded)
{
    PausingWindow w;
    IniManagerWindow manager(w.form);
    manager.FormInitiate();
    auto* libraries = Find<QListWidget>(manager, "LibraryList");
    ASSERT_GT(libraries->count(), 0);
    libraries->item(0)->setCheckState(Qt::Unchecked);
    const int registered = w.engine.LibraryListCount;
    const std::string settings = ReadFileText(w.folder.Path("Quorvex.ini"));
    bool fired = false, busy = false;
    int registeredMeanwhile = 0;
    std::string settingsMeanwhile;
    QTimer::singleShot(0, &w.form, [&] {
        fired = true;
        busy = w.engine.EngineBusy;
        Find<QAbstractButton>(manager, "SaveToIniFile")->click();
        registeredMeanwhile = w.engine.LibraryListCount;
        settingsMeanwhile = ReadFileText(w.folder.Path("Quorvex.ini"));
    });
    Widget<QPushButton>(w.form, Control::Create)->click();
    ASSERT_TRUE(fired);
    ASSERT_TRUE(busy);
    EXPECT_EQ(registeredMeanwhile, registered);
    EXPECT_EQ(settingsMeanwhile, settings);
    EXPECT_TRUE(w.AnyResult());
    EXPECT_TRUE(ProcessEventsUntil([&] { return !w.form.busyGate().Waiting(); }));
    EXPECT_EQ(w.engine.LibraryListCount, registered - 1);
}

} // namespace
