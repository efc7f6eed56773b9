// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Two files installed during the run (one replacing an installed file, one new in a
// sub-folder) and the program itself, replaced by the restart script.
void PublishThreeFiles(UpdateFolders& f)
{
    f.Publish("a.txt", "new a");
    f.Publish("b.txt", "new b");
    f.Publish("quorvex", "#!/bin/sh\necho restarted \"$1\" > ran.txt\n");
    f.PublishDescription(UpdateDescription(
        {{"a.txt", "ApplicationFolder", "no"}, {"b.txt", "Data", "no"}, {"quorvex", "", "yes"}}));
    WriteFileText(f.app.File("a.txt"), "old a");
}

} // namespace

TEST(UpdateRun, InstallsBacksUpLogsAndWritesTheRestartScript)
{
    UpdateFolders f;
    PublishThreeFiles(f);
    f.updater.DeleteLogOnComplete = false;
    f.updater.ShowUpdateFilesList = true;
    std::vector<std::string> captions;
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
    EXPECT_EQ(f.host.informations, std::vector<std::string>{"Update is done."});
    EXPECT_EQ(captions.at(captions.size() / 2), "Checking for updates... Please wait.");
    EXPECT_EQ(f.host.caption, "Quorvex");
    EXPECT_EQ(f.host.cursor, crDefault);

    const std::string log = f.AppText("Updater.txt");
    for (const char* entry :
         {"\r\nInitializing the updater.\r\n\r\n", "NEW VERSION = 6.1.0.0",
          "CURRENT VERSION = 6.0.0.12", "Creating a batch file: ", "Update is done.\r\n\r\n"})
        EXPECT_NE(log.find(entry), std::string::npos) << entry;
    EXPECT_EQ(log.find("Updater is running"), std::string::npos) << "the log starts afresh";
}

TEST(UpdateRun, TheRestartScriptReplacesTheProgramAndRestartsIt)
{
    UpdateFolders f;
    PublishThreeFiles(f);
    ::chmod(f.app.File("quorvex").c_str(), 0755);
    ASSERT_TRUE(f.updater.CheckForUpdates());
    const std::string script = f.app.File("quorvex.sh");
    ASSERT_TRUE(f.AppHas("quorvex.sh"));

    ASSERT_EQ(std::system(("sh '" + script + "' 2>/dev/null").c_str()), 0);

    EXPECT_EQ(f.AppText("ran.txt"), "restarted /r\n") << "the new program ran, still executable";
    EXPECT_EQ(f.AppText("a.txt"), "new a");
    EXPECT_FALSE(f.AppHas("Updates"));
    EXPECT_FALSE(f.AppHas("quorvex.sh"));
    EXPECT_TRUE(f.AppHas("Backup/Version 6.1.0.0/quorvex"));
}

TEST(UpdateRun, CleanupOptionsDecideWhatStays)
{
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
    enum class Expect { UpToDate, Mismatch, Cancelled, Installed };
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
         Expect::UpToDate},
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
        f.host.offerAnswers = {c.acceptOffer};

        const bool installed = f.updater.CheckForUpdates();

        EXPECT_EQ(installed, c.expect == Expect::Installed);
        EXPECT_EQ(f.AppText("a.txt"), c.expect == Expect::Installed ? "new a" : "old a");
        EXPECT_EQ(f.Reported(TErrorMessage::emMatch), c.expect == Expect::Mismatch);
        EXPECT_EQ(f.Reported(TErrorMessage::emExit), c.expect == Expect::Cancelled);
        if (c.expect == Expect::UpToDate) {
            EXPECT_EQ(f.host.informations.at(0),
                      "Your current application (version 6.0.0.12) is up to date.");
        }
        EXPECT_FALSE(f.AppHas("Updates"));
        EXPECT_FALSE(f.updater.Busy());
    }
}

TEST(UpdateRun, ABrokenDescriptionEndsTheRunWithAnError)
{
    const std::string good = UpdateDescription({{"a.txt", "", "no"}});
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
        EXPECT_EQ(f.errors.back(), TErrorMessage::emError);
        EXPECT_EQ(std::count(f.errors.begin(), f.errors.end(), TErrorMessage::emError), 1)
            << "a run ends once";
        EXPECT_EQ(f.AppText("a.txt"), "old a");
        EXPECT_FALSE(f.updater.Busy());
        EXPECT_EQ(f.host.caption, "Quorvex");
    }
}

TEST(UpdateRun, RefusesFilesOutsideTheApplicationFolder)
{
    UpdateFolders f;
    f.Publish("good.txt", "good");
    f.Publish("evil.txt", "evil");
    f.PublishDescription(UpdateDescription({{"../evil.txt", "", "no"},
                                            {"/tmp/evil.txt", "", "no"},
                                            {"evil.txt", "../..", "no"},
                                            {"sub\\..\\..\\evil.txt", "", "yes"},
                                            {"evil.txt", "/etc", "yes"},
                                            {"good.txt", "", "no"}}));
    f.updater.QuitOnError = false;

    EXPECT_TRUE(f.updater.CheckForUpdates());

    EXPECT_EQ(f.AppText("good.txt"), "good");
    ASSERT_EQ(f.updater.UpdateFiles().size(), 1u);
    EXPECT_TRUE(f.updater.RestartFiles().empty());
    EXPECT_EQ(std::count(f.errors.begin(), f.errors.end(), TErrorMessage::emXmlError), 5);
    EXPECT_EQ(f.errorParameters.front(), "../evil.txt");
    EXPECT_FALSE(std::filesystem::exists(f.app.Path() + "../evil.txt"));
}

TEST(UpdateRun, AVersionThatIsAPathMakesNoBackupFolder)
{
    UpdateFolders f;
    f.Publish("a.txt", "new a");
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

    EXPECT_FALSE(f.updater.CheckForUpdates());

    EXPECT_TRUE(f.Reported(TErrorMessage::emDownloadFiles));
    EXPECT_EQ(f.errorParameters.at(0), f.updater.WebURL + "/b.txt");
    EXPECT_EQ(f.AppText("a.txt"), "old a");
    EXPECT_EQ(f.AppText("b.txt"), "old b");
    EXPECT_FALSE(f.AppHas("Updates"));
}

TEST(UpdateRun, AStopDuringADownloadLeavesTheInstalledFiles)
{
    UpdateFolders f;
    WriteFileText(f.app.File("a.txt"), "old a");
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

    EXPECT_EQ(f.errors, std::vector<TErrorMessage>{TErrorMessage::emExit});
    EXPECT_EQ(f.host.warnings.back(), f.updater.AbortMessage);
    EXPECT_EQ(f.AppText("a.txt"), "old a");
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
