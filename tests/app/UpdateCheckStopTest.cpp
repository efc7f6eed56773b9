// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AboutWindow.h"
#include "ui_About.h"

#include "LocalHttpServer.h"
#include "PortableFolder.h"
#include "WebUpdater.h"
#include "mainwindow/StartUp.h"

#include <QApplication>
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
        EXPECT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        answerer.boxes.clear(); // the first-use hint of an empty folder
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
    EXPECT_EQ(f.errors, std::vector<TErrorMessage>{TErrorMessage::emExit});
    EXPECT_LT(f.server.BodyBytesSent(), 60u) << "stopped before the end";
    ASSERT_EQ(f.answerer.boxes.size(), 1u);
    EXPECT_EQ(f.answerer.boxes[0].text.rfind("Update was cancelled by the user.", 0), 0u);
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

    EXPECT_EQ(f.errors, std::vector<TErrorMessage>{TErrorMessage::emExit});
    EXPECT_LT(f.server.BodyBytesSent(), 60u) << "stopped before the end";
}
