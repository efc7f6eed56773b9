// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AboutWindow.h"
#include "ui_About.h"

#include "Engine.h"
#include "FileSystem.h"
#include "LocalHttpServer.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "SystemInput.h"
#include "WebUpdater.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/StartUp.h"

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

/// A started main window with its About window, whose updater asks a web folder where
/// the description trickles in at two bytes a second for half a minute; the updater's
/// own limits are off, so that only a stop ends the check sooner.
struct TricklingCheck {
    LocalHttpServer server{{{"/Updates/QuorvexUpdate.xml",
                             {std::string(60, ' '), Framing::Length, std::string::npos, false,
                              std::chrono::milliseconds(500)}}}};
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    std::optional<AboutWindow> about;
    std::vector<TErrorMessage> errors;
    QTimer whileDownloading;

    TricklingCheck()
    {
        AddColourLibraryAndSource(folder);
        EXPECT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ChooseQuickRunOptions(form, folder);
        answerer.boxes.clear(); // the first-use hint, if any
        about.emplace(form);
        about->FormCreate();
        TWebUpdater& updater = *form.WebUpdater();
        updater.WebURL = server.Url() + "/Updates";
        updater.Downloads.caFile = TestCertificates::Get().caFile;
        updater.Downloads.lowSpeedBytes = 0;
        updater.Downloads.totalSeconds = 0;
        updater.OnError = [this](TWebUpdater&, TErrorMessage code, const std::string&,
                                 const std::string&) { errors.push_back(code); };
        // The first messages handled once the run has begun come from the download's
        // pump.
        whileDownloading.setSingleShot(true);
        updater.OnChangeText = [this](TWebUpdater&, const std::string& text) {
            if (text == "Checking for updates...")
                whileDownloading.start(0);
        };
    }
    /// Runs `act` while the description downloads.
    void WhileDownloading(const std::function<void()>& act)
    {
        QObject::connect(&whileDownloading, &QTimer::timeout, act);
    }
    /// The check ended as stopped, before the description was whole.
    void ExpectStoppedEarly() const
    {
        EXPECT_EQ(errors, std::vector<TErrorMessage>{TErrorMessage::emExit});
        EXPECT_LT(server.BodyBytesSent(), 60u) << "stopped before the end";
    }
    /// The same, by the user's cancel, which the one message box says.
    void ExpectCancelledByTheUser() const
    {
        ExpectStoppedEarly();
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].text.rfind("Update was cancelled by the user.", 0), 0u);
    }
};

} // namespace

TEST(UpdateCheckStop, CancelInTheAboutWindowStopsTheCheck)
{
    TricklingCheck f;
    QPushButton& cancel = *f.about->ui->CancelUpdateCheck;
    bool enabledDuringCheck = false;
    f.WhileDownloading([&] {
        enabledDuringCheck = cancel.isEnabled();
        cancel.click();
    });
    EXPECT_FALSE(cancel.isEnabled()) << "nothing to cancel yet";

    f.about->ui->CheckForUpdateNow->click();

    EXPECT_TRUE(enabledDuringCheck);
    EXPECT_FALSE(cancel.isEnabled());
    f.ExpectCancelledByTheUser();
}

TEST(UpdateCheckStop, ClosingTheMainWindowDuringACheckEndsTheProgram)
{
    TricklingCheck f;
    f.form.show();
    f.WhileDownloading([&] { f.form.close(); });
    QTimer start, stuck;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] { f.about->ui->CheckForUpdateNow->click(); });
    start.start(0);
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QApplication::exit(1); });
    stuck.start(10000);

    EXPECT_EQ(QApplication::exec(), 0) << "the program did not end";

    f.ExpectStoppedEarly();
}

TEST(UpdateCheckStop, ACheckIsBusyWorkThatOnlyItsOwnCancelStops)
{
    TricklingCheck f;
    f.form.show();
    f.about->show();
    Reveal(*f.about->ui->CancelUpdateCheck);
    bool busyDuringCheck = false;
    f.WhileDownloading([&] {
        busyDuringCheck = f.form.engine().EngineBusy;
        // A run started here would run whole inside the check.
        SystemClick(*Widget<QWidget>(f.form, Control::Create));
        SystemClick(*f.about->ui->CancelUpdateCheck);
    });

    f.about->ui->CheckForUpdateNow->click();

    EXPECT_TRUE(busyDuringCheck);
    EXPECT_FALSE(f.form.engine().EngineBusy);
    EXPECT_FALSE(FileExists(f.folder.Path("Results/source (Result).jpg")));
    f.ExpectCancelledByTheUser();
}

TEST(UpdateCheckStop, TheScheduledCheckWaitsForOtherWorkToEnd)
{
    TricklingCheck f;
    // Automatic checks, and none made yet: the clock's next tick checks.
    f.about->ui->CheckForUpdates->setChecked(true);
    f.about->LastUpdateDate.clear();
    bool running = false;
    std::vector<bool> startedInRun;
    f.form.WebUpdater()->OnChangeText = [&](TWebUpdater& updater, const std::string& text) {
        if (text == "Checking for updates...") {
            startedInRun.push_back(running);
            updater.Stop();
        }
    };
    // The clock's tick in the middle of a run.
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, [&] { f.form.ShowDateTime(); });
    tick.start(0);
    running = true;
    Widget<QPushButton>(f.form, Control::Create)->click();
    running = false;
    EXPECT_TRUE(FileExists(f.folder.Path("Results/source (Result).jpg")));
    EXPECT_EQ(startedInRun, std::vector<bool>{});

    f.form.ShowDateTime();
    EXPECT_EQ(startedInRun, std::vector<bool>{false});
}

TEST(UpdateCheckStop, TheScheduledCheckWaitsForAModalWindowAndRunsNoWorkInside)
{
    TricklingCheck f;
    f.form.show();
    f.about->ui->CheckForUpdates->setChecked(true);
    f.about->LastUpdateDate.clear();
    Engine& engine = f.form.engine();
    QColorDialog dialog(&f.form);
    std::vector<bool> checksUnderAModalWindow;
    QTimer duringCheck;
    duringCheck.setSingleShot(true);
    QObject::connect(&duringCheck, &QTimer::timeout, [&] {
        // The dialog, if still open, is closed; then a click on "Create !", and a run
        // started as a timer of other work would.
        dialog.reject();
        SystemClick(*Widget<QWidget>(f.form, Control::Create));
        engine.CreateMosaic();
        f.form.WebUpdater()->Stop();
    });
    f.form.WebUpdater()->OnChangeText = [&](TWebUpdater&, const std::string& text) {
        if (text != "Checking for updates...")
            return;
        checksUnderAModalWindow.push_back(QApplication::activeModalWidget() != nullptr);
        duringCheck.start(0);
    };
    // The check comes due while a colour dialog of the program waits for the user.
    QTimer::singleShot(0, &dialog, [&] {
        f.form.ShowDateTime();
        dialog.reject();
    });
    dialog.exec();
    f.form.ShowDateTime();

    EXPECT_EQ(checksUnderAModalWindow, std::vector<bool>{false});
    EXPECT_FALSE(engine.EngineBusy);
    EXPECT_FALSE(FileExists(f.folder.Path("Results/source (Result).jpg"))) << "a run in the check";
}
