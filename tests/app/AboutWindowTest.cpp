// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AboutWindow.h"
#include "ui_About.h"

#include "Engine.h"
#include "FileText.h"
#include "PortableFolder.h"
#include "ProgramVersion.h"
#include "WebUpdater.h"
#include "WidgetInput.h"
#include "dialogs/Splash.h"
#include "dialogs/VersionText.h"
#include "mainwindow/StartUp.h"
#include "run/RunTime.h"
#include "ui_Splash.h"
#include "updates/UpdateSchedule.h"

#include <QDate>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

/// A started main window with its About window, over a portable folder whose
/// settings file holds `settings` ([Settings] and [Extras] keys) before start-up.
struct AboutFixture {
    // Members are built in declaration order, so the folder and the answerer exist before the main
    // window starts, and they are destroyed after it.
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    // Optional, so the About window is built in the constructor body only after the main window's
    // FormCreate has run.
    std::optional<AboutWindow> about;

    // The settings are written before FormCreate so that start-up reads them, as it would read
    // them from a real settings file.
    explicit AboutFixture(const std::vector<std::array<std::string, 3>>& settings = {})
    {
        for (const auto& [section, key, value] : settings)
            folder.Settings().WriteString(section, key, value);
        EXPECT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        // Clearing the list means each test counts only the boxes its own actions raise.
        answerer.boxes.clear(); // the first-use hint of an empty folder
        about.emplace(form);
        about->FormCreate();
    }
    std::string Setting(const char* section, const char* key) const
    {
        // The "(missing)" default tells an absent key apart from one stored with an empty value.
        return folder.Settings().ReadString(section, key, "(missing)");
    }
    int TimingIndex() const { return about->TimingIndex(); }
};

/// A web folder "Updates" whose description offers `version` of the program as the main
/// window's updater describes it.
struct WebFolder {
    TempFolder root;
    explicit WebFolder(TWebUpdater& updater, const std::string& version)
    {
        // The description is built from the updater's own ApplicationName, Author and Company so
        // that it matches this program. Only the version varies, and it lists a single file.
        std::filesystem::create_directory(root.File("Updates"));
        WriteFileText(root.File("Updates/QuorvexUpdate.xml"),
                      "<?xml version=\"1.0\"?>\n<Updates><Details>"
                      "<ApplicationName>" +
                          updater.ApplicationName + "</ApplicationName><Author>" + updater.Author +
                          "</Author><Company>" + updater.Company + "</Company><Version>" + version +
                          "</Version></Details><ChangeLog/><Instructions>"
                          "<File Name=\"a.txt\" Destination=\"\" Terminate=\"no\"/>"
                          "</Instructions></Updates>\n");
        // The updater then reads the description from this local folder through a file URL, with
        // no network.
        updater.WebURL = "file://" + root.Path() + "Updates";
    }
};

// The date in the same text form the program stores under [Extras] Updated, so stored dates can be
// compared with it.
std::string Today()
{
    return UpdateDateText(QDate::currentDate());
}

} // namespace

// From the cases, the timing index maps to 0 → 30 days, 1 → 14 days and 2 → 7 days. An index of 9
// is out of range: the window falls back to index 1 (14 days), ticks the box and rewrites both
// keys as "1". A non-numeric interval gives index 0 but is left in the file unchanged.
TEST(AboutWindow, ReadsItsUpdateSettingsAndPutsAnIntervalOutOfRangeRight)
{
    const struct {
        const char* name;
        std::vector<std::array<std::string, 3>> settings;
        bool wantChecked;
        int wantIndex, wantDays;
        std::string wantAutomatic, wantInterval; // in the file after start-up
    } cases[] = {
        {"no keys", {}, true, 0, 30, "(missing)", "(missing)"},
        {"off, weekly",
         {{"Settings", "AutomaticUpdate", "0"}, {"Settings", "UpdateInterval", "2"}},
         false,
         2,
         7,
         "0",
         "2"},
        {"interval too high",
         {{"Settings", "AutomaticUpdate", "0"}, {"Settings", "UpdateInterval", "9"}},
         true,
         1,
         14,
         "1",
         "1"},
        {"interval not a number",
         {{"Settings", "UpdateInterval", "x"}},
         true,
         0,
         30,
         "(missing)",
         "x"},
    };
    // Each case builds a fresh fixture over a new folder, so no case sees another case's settings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AboutFixture f(c.settings);
        EXPECT_EQ(f.about->ui->CheckForUpdates->isChecked(), c.wantChecked);
        EXPECT_EQ(f.TimingIndex(), c.wantIndex);
        EXPECT_EQ(f.about->UpdateIntervalDays, c.wantDays);
        EXPECT_EQ(f.Setting("Settings", "AutomaticUpdate"), c.wantAutomatic);
        EXPECT_EQ(f.Setting("Settings", "UpdateInterval"), c.wantInterval);
        // The update clock is armed in every case, even when automatic updates are off.
        EXPECT_TRUE(f.form.UpdateArmed);
        // Putting an interval right at start-up must not raise a message box.
        EXPECT_TRUE(f.answerer.boxes.empty());
    }
}

// A click writes its setting at once. UpdateIntervalDays stays at the value read at start-up until
// the window is created again.
TEST(AboutWindow, ClicksAreSavedAndReadBackAtTheNextStart)
{
    AboutFixture f({{"Extras", "Updated", "01-03-2008"}});
    f.about->ui->CheckForUpdates->click();
    f.about->ui->UpdateTiming_3->click();
    EXPECT_EQ(f.Setting("Settings", "AutomaticUpdate"), "0");
    EXPECT_EQ(f.Setting("Settings", "UpdateInterval"), "3");
    EXPECT_EQ(f.about->UpdateIntervalDays, 30) << "the interval takes effect at the next start";

    // A second About window over the same main window reads the saved file, as the next start
    // would.
    AboutWindow next(f.form);
    next.FormCreate();
    EXPECT_FALSE(next.ui->CheckForUpdates->isChecked());
    EXPECT_EQ(next.TimingIndex(), 3);
    // Timing index 3 maps to 0 days.
    EXPECT_EQ(next.UpdateIntervalDays, 0);
    EXPECT_EQ(next.LastUpdateDate, "01-03-2008");
}

TEST(AboutWindow, CheckNowAsksTheWebFolderAndRecordsTheDate)
{
    // An empty Updated value stands for a program that has never checked.
    AboutFixture f({{"Extras", "Updated", ""}}); // never checked
    // The offered version is the program's own, so the check must report it is up to date.
    WebFolder web(*f.form.WebUpdater(), kProgramFileVersion);
    // Window messages are handled while the description downloads, before any box.
    bool handled = false, handledWhileDownloading = false;
    // A zero-delay timer fires only when events are processed. If it has fired by the time "was
    // successful." is reported, events were pumped during the download.
    QTimer::singleShot(0, [&] { handled = true; });
    f.form.WebUpdater()->OnChangeText = [&](TWebUpdater&, const std::string& text) {
        if (text.find("was successful.") != std::string::npos)
            handledWhileDownloading = handled;
    };
    f.about->ui->CheckForUpdateNow->click();

    EXPECT_TRUE(handledWhileDownloading);
    // Exactly one box: the up-to-date notice, with no error box before it.
    ASSERT_EQ(f.answerer.boxes.size(), 1u);
    EXPECT_EQ(f.answerer.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(f.answerer.boxes[0].text, "Your current application (version " +
                                            std::string(kProgramFileVersion) + ") is up to date.");
    EXPECT_TRUE(f.about->ui->CheckForUpdateNow->isEnabled()) << "the user may ask again";
    EXPECT_EQ(f.Setting("Extras", "Updated"), Today());
    // The window shows the check just made (monthly: less than 30 whole days to the
    // next); the updater leaves nothing behind.
    EXPECT_EQ(f.about->ui->LastUpdate->text().toStdString(), "Last update: " + Today());
    EXPECT_EQ(f.about->LastUpdateDate, Today());
    EXPECT_EQ(f.about->ui->NextUpdate->text(), "Next check in 29 days");
    // The downloaded description and the updater's log file must both be gone from the program
    // folder.
    EXPECT_FALSE(std::filesystem::exists(f.folder.Path("QuorvexUpdate.xml")));
    EXPECT_FALSE(std::filesystem::exists(f.folder.Path("Updater.txt")));
    EXPECT_EQ(f.form.windowTitle(), "Quorvex 6.0") << "the caption is put back";
}

// The empty folder has no Updates subfolder, so the description cannot be downloaded.
TEST(AboutWindow, AFailedCheckIsToldByTheUpdaterAndStillRecorded)
{
    AboutFixture f({{"Extras", "Updated", "01-01-2008"}});
    TempFolder emptyWeb;
    f.form.WebUpdater()->WebURL = "file://" + emptyWeb.Path() + "Updates";
    f.about->ui->CheckForUpdateNow->click();

    ASSERT_EQ(f.answerer.boxes.size(), 1u) << "one failure, told once";
    EXPECT_EQ(f.answerer.boxes[0].icon, QMessageBox::Warning);
    EXPECT_NE(f.answerer.boxes[0].text.find("downloading the update Info file!"),
              std::string::npos);
    // The date is recorded even though the check failed.
    EXPECT_EQ(f.Setting("Extras", "Updated"), Today());
}

TEST(AboutWindow, WithAutomaticUpdatesOffOnlyTheButtonChecks)
{
    AboutFixture f({{"Settings", "AutomaticUpdate", "0"},
                    {"Settings", "UpdateInterval", "3"},
                    {"Extras", "Updated", "01-01-2008"}});
    WebFolder web(*f.form.WebUpdater(), kProgramFileVersion);
    // ShowDateTime is the clock tick. With AutomaticUpdate 0 it must not check, even though the
    // last check was long ago.
    f.form.ShowDateTime();

    EXPECT_TRUE(f.answerer.boxes.empty()) << "the clock does not check";
    EXPECT_EQ(f.Setting("Extras", "Updated"), "01-01-2008");
    EXPECT_EQ(f.about->ui->LastUpdate->text().toStdString(), "Last update: 01-01-2008");

    // The button checks whatever the automatic setting is.
    f.about->ui->CheckForUpdateNow->click();

    ASSERT_EQ(f.answerer.boxes.size(), 1u) << "the user is told the outcome";
    EXPECT_NE(f.answerer.boxes[0].text.find(") is up to date."), std::string::npos);
    EXPECT_TRUE(f.about->ui->CheckForUpdateNow->isEnabled());
    EXPECT_EQ(f.Setting("Extras", "Updated"), Today());
    EXPECT_EQ(f.about->ui->LastUpdate->text().toStdString(), "Last update: " + Today());
}

TEST(UpdateScheduling, TheClockChecksOncePerRunEvenWhileACheckRuns)
{
    // Interval index 3 means 0 days, so every tick finds a check due. Only the once-per-run rule
    // can keep it to one check.
    AboutFixture f({{"Settings", "UpdateInterval", "3"}, {"Extras", "Updated", "01-01-2008"}});
    WebFolder web(*f.form.WebUpdater(), kProgramFileVersion);
    // A second run that found the updater busy would report through OnError and raise this count.
    int errors = 0, ticksDuringCheck = 0;
    bool buttonDuringCheck = true;
    f.form.WebUpdater()->OnError = [&](TWebUpdater&, TErrorMessage, const std::string&,
                                       const std::string&) { ++errors; };
    // Called while the check runs. It records whether the button is enabled and, at its first call
    // only, ticks the clock re-entrantly.
    f.form.WebUpdater()->OnChangeText = [&](TWebUpdater&, const std::string&) {
        buttonDuringCheck = f.about->ui->CheckForUpdateNow->isEnabled();
        if (ticksDuringCheck++ == 0)
            f.form.ShowDateTime(); // the clock ticks while the updater pumps messages
    };

    // Two ticks from outside. The second comes after the first check has finished and must not
    // start another.
    f.form.ShowDateTime();
    f.form.ShowDateTime();

    EXPECT_GT(ticksDuringCheck, 0) << "the first tick checked";
    EXPECT_EQ(errors, 0) << "no second run found the updater busy";
    EXPECT_EQ(f.answerer.boxes.size(), 1u) << "one up-to-date box: one check";
    EXPECT_TRUE(f.form.UpdaterStarted);
    EXPECT_EQ(f.Setting("Extras", "Updated"), Today());
    // The last state seen during the check: the button stays disabled while a check runs.
    EXPECT_FALSE(buttonDuringCheck) << "no second check while one runs";
    EXPECT_TRUE(f.about->ui->CheckForUpdateNow->isEnabled());
}

TEST(UpdateScheduling, TheClockShowsARenderTimeOnlyDuringAMosaicRun)
{
    AboutFixture f({{"Settings", "AutomaticUpdate", "0"}});
    Engine& engine = f.form.engine();
    auto* label = f.form.findChild<QLabel*>("RenderTime");
    label->setText("Estimated time: 3 sec");
    // While the engine is busy without a run start time, the tick leaves the label alone.
    engine.EngineBusy = true; // a cell edit, a search or a decomposition
    f.form.ShowDateTime();
    EXPECT_EQ(label->text().toStdString(), "Estimated time: 3 sec");

    // A run that started 5000 ms ago shows 5 whole seconds in the label's padded form.
    engine.RunStartTime = NowMs() - 5000;
    f.form.ShowDateTime();
    EXPECT_EQ(label->text().toStdString(), "Render time:   5 sec");
    // Both are put back so the engine is idle again when the fixture is torn down.
    engine.RunStartTime.reset();
    engine.EngineBusy = false;
}

TEST(UpdateScheduling, AFirstStartChecksWhateverTheInterval)
{
    for (const char* interval : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(interval);
        // The loop covers every interval, including 0 days (index 3) and 30 days (index 0). An
        // empty Updated value must make the first tick check.
        AboutFixture f({{"Settings", "UpdateInterval", interval}, {"Extras", "Updated", ""}});
        WebFolder web(*f.form.WebUpdater(), kProgramFileVersion);

        f.form.ShowDateTime();

        EXPECT_EQ(f.answerer.boxes.size(), 1u) << "the up-to-date box of one check";
        EXPECT_EQ(f.Setting("Extras", "Updated"), Today());
    }
}

TEST(Splash, ShowsTheProgramVersionAndHidesOnAClick)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    StartUpResult result = StartUpResult::Ended;
    // CreateProgramWindows reports through `result`, which is set to Ended first so that a call
    // that never sets it fails the assert.
    ProgramWindows windows = CreateProgramWindows(folder.Paths(), result);
    ASSERT_EQ(result, StartUpResult::Ready);
    SplashWindow& splash = *windows.splash;
    const std::string version = *ShortVersion(kProgramFileVersion);
    EXPECT_EQ(splash.ui->SplashVersion->text().toStdString(), "version " + version);

    splash.show();
    // A release on the splash picture hides the window, and the version label then starts with a
    // capital letter.
    Release(*splash.ui->SplashPicture, QPoint(5, 5));
    EXPECT_TRUE(splash.isHidden());
    EXPECT_EQ(splash.ui->SplashVersion->text().toStdString(), "Version " + version);
    EXPECT_EQ(windows.main->VersionText, version);
    // Window 2 of the others is the About window. A dynamic_cast on a reference throws if it is
    // not.
    auto& about = dynamic_cast<AboutWindow&>(*windows.others[2]);
    EXPECT_EQ(about.ui->AboutVersion->text().toStdString(), "Quorvex " + version);
    EXPECT_EQ(version.substr(0, 4), "6.0.") << "the project's version reaches the program";
}
