// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Two files installed during the run (one replacing an installed file, one new in a
// sub-folder) and the program itself, replaced by the restart script.
void PublishThreeFiles(UpdateFolders& f)
{
    // The a.txt and b.txt entries are marked "no" and the program's entry "yes". The run test
    // below expects the "yes" file to stay in Updates for the restart script while the others are
    // installed, with b.txt going under the Data folder named in its second field.
    f.Publish("a.txt", "new a");
    f.Publish("b.txt", "new b");
    f.Publish("quorvex", "#!/bin/sh\necho restarted \"$1\" > ran.txt\n");
    f.PublishDescription(UpdateDescription(
        {{"a.txt", "ApplicationFolder", "no"}, {"b.txt", "Data", "no"}, {"quorvex", "", "yes"}}));
    // An installed a.txt gives the run something to back up and replace, while b.txt has no
    // installed copy.
    WriteFileText(f.app.File("a.txt"), "old a");
}

} // namespace

TEST(UpdateRun, InstallsBacksUpLogsAndWritesTheRestartScript)
{
    UpdateFolders f;
    PublishThreeFiles(f);
    // The log is kept so that its entries can be checked after the run.
    f.updater.DeleteLogOnComplete = false;
    // With the file list shown, the offer text also lists the three published names, which is
    // checked below.
    f.updater.ShowUpdateFilesList = true;
    std::vector<std::string> captions;
    // Records the window caption at each text change, to see what the caption says while the run
    // is checking.
    f.updater.OnChangeText = [&](TWebUpdater&, const std::string&) {
        captions.push_back(f.host.caption);
    };

    EXPECT_TRUE(f.updater.CheckForUpdates());

    EXPECT_EQ(f.AppText("a.txt"), "new a");
    EXPECT_EQ(f.AppText("Data/b.txt"), "new b");
    EXPECT_EQ(f.AppText("Backup/Version 6.1.0.0/a.txt"), "old a");
    EXPECT_EQ(f.AppText("Backup/Version 6.1.0.0/quorvex"), "old program");
    EXPECT_EQ(f.AppText("quorvex"), "old program") << "replaced only by the restart script";
    EXPECT_EQ(f.AppText("Updates/quorvex").substr(0, 9), "#!/bin/sh");
    EXPECT_FALSE(f.AppHas("QuorvexUpdate.xml"));
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(f.successes, std::vector<TSuccessMessage>{TSuccessMessage::smDone});
    EXPECT_FALSE(f.updater.Busy());

    ASSERT_EQ(f.host.offers.size(), 1u);
    const std::string& offer = f.host.offers[0];
    EXPECT_NE(offer.find("A new update is available for Quorvex 5 (Version: 6.1.0.0) !"),
              std::string::npos);
    EXPECT_NE(offer.find("Your current version is 6.0.0.12"), std::string::npos);
    EXPECT_NE(offer.find("Faster matching\r\nNew masks"), std::string::npos);
    EXPECT_NE(offer.find("a.txt\r\nb.txt\r\nquorvex"), std::string::npos);
    EXPECT_EQ(f.host.restartQuestions.size(), 1u);
    // The script started is quorvex.sh in the program's folder, and the program is asked to end
    // exactly once.
    EXPECT_EQ(f.host.startedScripts, std::vector<std::string>{f.app.File("quorvex.sh")});
    EXPECT_EQ(f.host.endRequests, 1) << "the program ends so that the script can go on";
    EXPECT_EQ(f.host.informations, std::vector<std::string>{"Update is done."});
    // The middle recorded caption is taken so that the check holds however many captions come
    // before and after the checking phase. By the end, the caption and cursor are back as they
    // were before the run.
    EXPECT_EQ(captions.at(captions.size() / 2), "Checking for updates... Please wait.");
    EXPECT_EQ(f.host.caption, "Quorvex");
    EXPECT_EQ(f.host.cursor, crDefault);

    const std::string log = f.AppText("Updater.txt");
    // Each entry is looked for anywhere in the log; the first one carries its CR-LF line ends, so
    // the log's line format is checked too.
    for (const char* entry :
         {"\r\nInitializing the updater.\r\n\r\n", "NEW VERSION = 6.1.0.0",
          "CURRENT VERSION = 6.0.0.12", "Creating a batch file: ", "Update is done.\r\n\r\n"})
        EXPECT_NE(log.find(entry), std::string::npos) << entry;
    EXPECT_EQ(log.find("Updater is running"), std::string::npos) << "the log starts afresh";
}

TEST(UpdateRun, CleanupOptionsDecideWhatStays)
{
    // Each row sets the three cleanup options. The trace prints them as three digits, e.g. "101"
    // for the third row, which keeps the log but removes the updates and the description.
    const struct {
        bool deleteUpdates, deleteLog, deleteDescription;
    } cases[] = {{true, true, true}, {false, false, false}, {true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.deleteUpdates) + std::to_string(c.deleteLog) +
                     std::to_string(c.deleteDescription));
        UpdateFolders f;
        f.Publish("a.txt", "new a");
        f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}));
        f.updater.DeleteUpdatesOnComplete = c.deleteUpdates;
        f.updater.DeleteLogOnComplete = c.deleteLog;
        f.updater.DeleteWebInfoFileOnComplete = c.deleteDescription;

        EXPECT_TRUE(f.updater.CheckForUpdates());

        EXPECT_EQ(f.AppText("a.txt"), "new a");
        EXPECT_EQ(f.AppHas("Updates"), !c.deleteUpdates);
        EXPECT_EQ(f.AppHas("Updater.txt"), !c.deleteLog);
        EXPECT_EQ(f.AppHas("QuorvexUpdate.xml"), !c.deleteDescription);
        EXPECT_TRUE(f.AppHas("Backup/Version 6.1.0.0")) << "backups are never cleaned up";
    }
}

TEST(UpdateRun, EndsWithoutInstallingWhenNothingNewOrNotWanted)
{
    enum class Expect { UpToDate, Mismatch, Cancelled, BadVersion, Installed };
    const struct {
        const char* name;
        std::string version, applicationName;
        TUpdateFormat format;
        bool acceptOffer;
        Expect expect;
    } cases[] = {
        {"same version", "6.0.0.12", "Quorvex 5", TUpdateFormat::ufNumbers, true, Expect::UpToDate},
        {"5.1 reads as 5.0.0.1", "5.1", "Quorvex 5", TUpdateFormat::ufNumbers, true,
         Expect::UpToDate},
        {"unreadable version", "six", "Quorvex 5", TUpdateFormat::ufNumbers, true,
         Expect::BadVersion},
        {"part above 255", "6.256.0.0", "Quorvex 5", TUpdateFormat::ufNumbers, true,
         Expect::BadVersion},
        {"older part by part, though larger as one number", "5.255.255.255", "Quorvex 5",
         TUpdateFormat::ufNumbers, true, Expect::UpToDate},
        {"newer part by part", "6.0.1.0", "Quorvex 5", TUpdateFormat::ufNumbers, true,
         Expect::Installed},
        {"other application", "6.1.0.0", "Other", TUpdateFormat::ufNumbers, true, Expect::Mismatch},
        {"offer cancelled", "6.1.0.0", "Quorvex 5", TUpdateFormat::ufNumbers, false,
         Expect::Cancelled},
        {"standard format always offers", "1.0", "Quorvex 5", TUpdateFormat::ufStandard, true,
         Expect::Installed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFolders f;
        WriteFileText(f.app.File("a.txt"), "old a");
        f.Publish("a.txt", "new a");
        f.PublishDescription(
            UpdateDescription({{"a.txt", "", "no"}}, c.version, c.applicationName));
        f.updater.UpdateFormat = c.format;
        // One answer for the one offer question; false cancels, which ends the run with emExit.
        f.host.offerAnswers = {c.acceptOffer};

        const bool installed = f.updater.CheckForUpdates();

        EXPECT_EQ(installed, c.expect == Expect::Installed);
        EXPECT_EQ(f.AppText("a.txt"), c.expect == Expect::Installed ? "new a" : "old a");
        EXPECT_EQ(f.Reported(TErrorMessage::emMatch), c.expect == Expect::Mismatch);
        EXPECT_EQ(f.Reported(TErrorMessage::emExit), c.expect == Expect::Cancelled);
        EXPECT_EQ(f.Reported(TErrorMessage::emUpdateVersion), c.expect == Expect::BadVersion);
        // An unreadable version reports emUpdateVersion and then emError as the run ends.
        EXPECT_EQ(f.Reported(TErrorMessage::emError), c.expect == Expect::BadVersion);
        if (c.expect == Expect::UpToDate) {
            EXPECT_EQ(f.host.informations,
                      std::vector<std::string>{
                          "Your current application (version 6.0.0.12) is up to date."});
        }
        // No case leaves an Updates folder, whether the run stopped before downloading or removed
        // the folder after installing.
        EXPECT_FALSE(f.AppHas("Updates"));
        EXPECT_FALSE(f.updater.Busy());
    }
}

TEST(UpdateRun, ABrokenDescriptionEndsTheRunWithAnError)
{
    const std::string good = UpdateDescription({{"a.txt", "", "no"}});
    // Each case must end the run with its own error before any file is installed. In the entity
    // case, a is 10 characters, b is 10 copies of a (100) and c is 10 copies of b, so the body
    // would expand to 1000 characters.
    const struct {
        const char* name;
        std::optional<std::string> description; // nullopt: not on the web folder
        TErrorMessage want;
    } cases[] = {
        {"missing", std::nullopt, TErrorMessage::emDownloadInfo},
        {"empty", std::string(), TErrorMessage::emXmlError},
        {"truncated", good.substr(0, good.size() / 2), TErrorMessage::emXmlError},
        {"truncated after the last file", good.substr(0, good.size() - 12),
         TErrorMessage::emXmlError},
        {"not XML", std::string("PK\x03\x04 binary junk\xff\xfe"), TErrorMessage::emXmlError},
        {"no declaration", good.substr(good.find('\n') + 1), TErrorMessage::emXmlError},
        {"no file entries", UpdateDescription({}), TErrorMessage::emError},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE u [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><Updates>&c;</Updates>",
         TErrorMessage::emXmlError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFolders f;
        WriteFileText(f.app.File("a.txt"), "old a");
        f.Publish("a.txt", "new a");
        if (c.description)
            f.PublishDescription(*c.description);

        EXPECT_FALSE(f.updater.CheckForUpdates());

        EXPECT_TRUE(f.Reported(c.want));
        // Whatever the first error, the run reports emError exactly once, as its last error.
        EXPECT_EQ(f.errors.back(), TErrorMessage::emError);
        EXPECT_EQ(std::count(f.errors.begin(), f.errors.end(), TErrorMessage::emError), 1)
            << "a run ends once";
        EXPECT_EQ(f.AppText("a.txt"), "old a");
        EXPECT_FALSE(f.updater.Busy());
        EXPECT_EQ(f.host.caption, "Quorvex");
    }
}

TEST(UpdateRun, AVersionThatIsAPathMakesNoBackupFolder)
{
    UpdateFolders f;
    f.Publish("a.txt", "new a");
    // The version becomes part of the backup folder's name, here Backup/Version
    // 1/../../../outside, and ufStandard takes it without reading it as numbers. The test expects
    // that folder to be refused with emCreateSubBackup, nothing installed and nothing made above
    // the program's folder.
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}, "1/../../../outside"));
    f.updater.UpdateFormat = TUpdateFormat::ufStandard;

    EXPECT_FALSE(f.updater.CheckForUpdates());

    EXPECT_TRUE(f.Reported(TErrorMessage::emCreateSubBackup));
    EXPECT_FALSE(f.AppHas("a.txt"));
    EXPECT_FALSE(std::filesystem::exists(f.app.Path() + "../../outside"));
}

TEST(UpdateRun, AFailingDownloadInstallsNothing)
{
    UpdateFolders f;
    WriteFileText(f.app.File("a.txt"), "old a");
    WriteFileText(f.app.File("b.txt"), "old b");
    f.Publish("a.txt", "new a"); // b.txt is missing on the web folder
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}, {"b.txt", "", "no"}}));

    // The a.txt download succeeds but b.txt fails, and the run installs neither: every download
    // must finish before any file is replaced.
    EXPECT_FALSE(f.updater.CheckForUpdates());

    EXPECT_TRUE(f.Reported(TErrorMessage::emDownloadFiles));
    // The first error parameter is the failed file's full URL, the web URL plus "/b.txt".
    EXPECT_EQ(f.errorParameters.at(0), f.updater.WebURL + "/b.txt");
    EXPECT_EQ(f.AppText("a.txt"), "old a");
    EXPECT_EQ(f.AppText("b.txt"), "old b");
    EXPECT_FALSE(f.AppHas("Updates"));
}

TEST(UpdateRun, AStopDuringADownloadLeavesTheInstalledFiles)
{
    UpdateFolders f;
    WriteFileText(f.app.File("a.txt"), "old a");
    // The stop comes at the first message pump after the offer text has appeared, so it lands
    // during the download of this 100000-byte file.
    f.Publish("a.txt", std::string(100000, 'n'));
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}));
    bool offered = false;
    f.updater.OnChangeText = [&](TWebUpdater&, const std::string& text) {
        offered = offered || text == "A new update is available.";
    };
    f.host.onPump = [&] {
        if (offered)
            f.updater.Stop();
    };
    f.updater.DeleteUpdatesOnComplete = false;

    EXPECT_FALSE(f.updater.CheckForUpdates());

    // A stop reports only emExit, and the host is warned with the updater's AbortMessage.
    EXPECT_EQ(f.errors, std::vector<TErrorMessage>{TErrorMessage::emExit});
    EXPECT_EQ(f.host.warnings.back(), f.updater.AbortMessage);
    EXPECT_EQ(f.AppText("a.txt"), "old a");
    // The Updates folder stays because DeleteUpdatesOnComplete is false, but it holds no part of
    // the stopped download.
    EXPECT_TRUE(std::filesystem::is_empty(f.app.File("Updates"))) << "no partial download";
    EXPECT_FALSE(f.updater.Busy());

    // A stop belongs to its run: the next run goes through.
    offered = false;
    f.host.onPump = nullptr;
    EXPECT_TRUE(f.updater.CheckForUpdates());
    EXPECT_EQ(f.AppText("a.txt"), std::string(100000, 'n'));
}

TEST(UpdateRun, ARunStartedDuringARunIsRefused)
{
    UpdateFolders f;
    f.Publish("a.txt", "new a");
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}));
    bool inner = true;
    // std::exchange turns inner false at the first progress notification, so the nested
    // CheckForUpdates is made only once, from inside the outer run. It returns false and reports
    // emBusy, while the outer run goes on to install a.txt.
    f.updater.OnProgress = [&](int, int) {
        if (std::exchange(inner, false)) {
            EXPECT_FALSE(f.updater.CheckForUpdates());
        }
    };

    EXPECT_TRUE(f.updater.CheckForUpdates());

    EXPECT_EQ(f.errors, std::vector<TErrorMessage>{TErrorMessage::emBusy});
    EXPECT_EQ(f.host.warnings.at(0), "Update procedure is running. Please wait");
    EXPECT_EQ(f.AppText("a.txt"), "new a");
}

TEST(UpdateRun, AbortingTheRestartInstallsNothing)
{
    // Both cases fail the restart step, either with the question answered no or with the script
    // not starting. Either way the run returns false and undoes everything: no file installed, no
    // script or Updates left, no end request and no success message.
    const struct {
        const char* name;
        bool answer, scriptStarts;
    } cases[] = {{"restart refused", false, true}, {"script does not start", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFolders f;
        PublishThreeFiles(f);
        f.host.restartAnswers = {c.answer};
        f.host.startScriptAnswer = c.scriptStarts;

        EXPECT_FALSE(f.updater.CheckForUpdates());

        EXPECT_EQ(f.AppText("a.txt"), "old a");
        EXPECT_FALSE(f.AppHas("Data/b.txt"));
        EXPECT_FALSE(f.AppHas("quorvex.sh"));
        EXPECT_FALSE(f.AppHas("Updates"));
        EXPECT_EQ(f.host.endRequests, 0);
        EXPECT_TRUE(f.successes.empty());
    }
}

TEST(UpdateRun, EachRunStartsFromCleanListsAndFolders)
{
    UpdateFolders f;
    WriteFileText(f.app.File("a.txt"), "old a");
    f.Publish("a.txt", "a 6.1");
    f.Publish("b.txt", "b 6.1");
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}, {"b.txt", "", "no"}}));
    ASSERT_TRUE(f.updater.CheckForUpdates());

    // The program is still 6.0.0.12: the next run installs 6.2 beside the 6.1 backup.
    f.Publish("a.txt", "a 6.2");
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}, "6.2.0.0"));
    ASSERT_TRUE(f.updater.CheckForUpdates());

    EXPECT_EQ(f.AppText("Backup/Version 6.1.0.0/a.txt"), "old a");
    EXPECT_EQ(f.AppText("Backup/Version 6.2.0.0/a.txt"), "a 6.1");
    EXPECT_FALSE(f.AppHas("Backup/Version 6.1.0.0/Version 6.2.0.0"));
    // BackupFolder is still "Backup/" after a run, so the second backup sits beside the first
    // rather than inside it.
    EXPECT_EQ(f.updater.BackupFolder, "Backup/");
    // Only the second description's one file is listed; the first run's two entries are gone.
    ASSERT_EQ(f.updater.UpdateFiles().size(), 1u);

    // A run that fails before its lists keeps nothing of the last one.
    f.PublishDescription("not xml");
    // A description that does not read ends the run before its lists are filled, so they come back
    // empty rather than holding the last run's.
    EXPECT_FALSE(f.updater.CheckForUpdates());
    EXPECT_TRUE(f.updater.UpdateFiles().empty());
    EXPECT_TRUE(f.updater.NewVersionText().empty());
}

TEST(UpdateRun, PartsBeforeTheDeclarationAreToldAndPassedOver)
{
    const std::string body = UpdateDescription({{"a.txt", "", "no"}});
    // Comments, a byte order mark with a blank, and a processing instruction before the
    // declaration are passed over. A comment that never closes, or a comment with no declaration
    // after it, fails the run.
    const struct {
        const char* name;
        std::string description;
        bool installs;
    } cases[] = {
        {"declaration first", body, true},
        {"comment first", "<!-- made by hand -->\n" + body, true},
        {"byte order mark, blank and comment", "\xEF\xBB\xBF <!-- c -->" + body, true},
        {"processing instruction first", "<?editor v=\"2\"?>" + body, true},
        {"comment never closed", "<!-- c " + body, false},
        {"comment and no declaration", "<!-- c -->" + body.substr(body.find('\n') + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFolders f;
        f.Publish("a.txt", "new a");
        f.PublishDescription(c.description);

        EXPECT_EQ(f.updater.CheckForUpdates(), c.installs);

        EXPECT_EQ(f.AppHas("a.txt"), c.installs);
        const auto xmlErrors =
            std::count(f.errors.begin(), f.errors.end(), TErrorMessage::emXmlError);
        if (c.installs) {
            // Anything before the declaration is reported once as emXmlError with the parameter "(
            // XML Head)", and the run still installs; a bare declaration reports nothing.
            EXPECT_EQ(xmlErrors, c.description == body ? 0 : 1) << "told once";
            if (xmlErrors > 0) {
                EXPECT_EQ(f.errorParameters.at(0), "(  XML Head)");
            }
        } else {
            EXPECT_GE(xmlErrors, 1);
        }
    }
}

TEST(UpdateRun, DestroyingTheUpdaterDuringARunEndsTheRun)
{
    UpdateFolders f;
    WriteFileText(f.app.File("a.txt"), "old a");
    f.Publish("a.txt", std::string(100000, 'n'));
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}));
    bool offered = false;
    f.updater.OnChangeText = [&](TWebUpdater&, const std::string& text) {
        offered = offered || text == "A new update is available.";
    };
    // Once the offer text has appeared, the next message pump destroys the owner. The run must
    // then end as a stop does: only emExit, the caption and cursor restored, and no download left
    // in Updates.
    f.host.onPump = [&] {
        if (offered && f.owner)
            f.owner.reset(); // from inside the run, as a window closed by a message would
    };

    EXPECT_FALSE(f.updater.CheckForUpdates());

    EXPECT_FALSE(f.owner);
    EXPECT_EQ(f.errors, std::vector<TErrorMessage>{TErrorMessage::emExit});
    EXPECT_EQ(f.host.caption, "Quorvex");
    EXPECT_EQ(f.host.cursor, crDefault);
    EXPECT_EQ(f.AppText("a.txt"), "old a");
    EXPECT_TRUE(std::filesystem::is_empty(f.app.File("Updates"))) << "no download is left";
}
