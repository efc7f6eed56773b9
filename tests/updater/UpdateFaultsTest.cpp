// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"
#include "UpdateFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Limits the size of every file this process writes from now until it goes out of
// scope: writing past it fails, as on a full disk.
class FileSizeLimit {
  public:
    // Only the soft limit is lowered; the saved hard limit lets the destructor restore it. SIGXFSZ
    // is ignored first, so a write past the limit fails with EFBIG instead of ending the test
    // process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is put back before the handler, so no write can go over the lowered limit while
    // the default signal action is back in force.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    // Both the soft and the hard limit as they were before, put back in the destructor.
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

/// The answers of a web folder "/Updates": the description and the files, each sent
/// whole with its length.
std::map<std::string, Answer> WebFolder(const std::string& description,
                                        const std::map<std::string, std::string>& files = {})
{
    // An Answer built from a body alone is sent whole with its length.
    std::map<std::string, Answer> answers = {{"/Updates/QuorvexUpdate.xml", {description}}};
    for (const auto& [name, body] : files)
        answers["/Updates/" + name] = {body};
    return answers;
}

/// The names in `folder` and below, sorted.
std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// In the 404 case a.txt downloads fine, yet it is not installed either: one failed file keeps the
// whole update out.
TEST(UpdateFaults, HttpErrorPagesAreNeverInstalled)
{
    const std::string description = UpdateDescription({{"a.txt", "", "no"}, {"b.txt", "", "no"}});
    const struct {
        const char* name;
        bool bPublished;
    } cases[] = {{"all files served", true}, {"b.txt answers 404", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> files = {{"a.txt", "new a"}};
        if (c.bPublished)
            files["b.txt"] = "new b";
        LocalHttpServer server(WebFolder(description, files));
        UpdateFolders f;
        WriteFileText(f.app.File("a.txt"), "old a");
        WriteFileText(f.app.File("b.txt"), "old b");
        f.ServeFrom(server);

        EXPECT_EQ(f.updater.CheckForUpdates(), c.bPublished);

        EXPECT_EQ(f.AppText("a.txt"), c.bPublished ? "new a" : "old a");
        EXPECT_EQ(f.AppText("b.txt"), c.bPublished ? "new b" : "old b");
        EXPECT_EQ(f.Reported(TErrorMessage::emDownloadFiles), !c.bPublished);
        // The 404 is shown to the user once, not once for the download and again for the run.
        EXPECT_EQ(f.host.warnings.size(), c.bPublished ? 0u : 1u) << "a failure is told once";
    }
}

TEST(UpdateFaults, AnUnwritableLogEndsTheRunWithAMessage)
{
    UpdateFolders f;
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}));
    // Path() ends in a separator, so this names a log file inside a folder that does not exist,
    // and the log cannot be created.
    f.updater.LogFileName = f.app.Path() + "missing-folder/Updater.txt";

    EXPECT_FALSE(f.updater.CheckForUpdates());

    ASSERT_EQ(f.host.warnings.size(), 1u);
    // rfind(..., 0) == 0 checks for a prefix: the message starts with the text and the log's name,
    // each followed by "\n\r".
    EXPECT_EQ(f.host.warnings[0].rfind(
                  "Unable to create error log file: \n\r" + f.updater.LogFileName + "\n\r", 0),
              0u);
    // After the failure the updater is no longer busy, and the window caption is back to
    // "Quorvex".
    EXPECT_FALSE(f.updater.Busy());
    EXPECT_EQ(f.host.caption, "Quorvex");
}

// A bare name resolves into the application folder. A name with a folder part, a drive prefix or
// an absolute path comes back as given.
TEST(UpdateFaults, LogFileNameAndMessages)
{
    UpdateFolders f;
    const struct {
        std::string name, want;
    } logs[] = {{"Updater.txt", f.app.File("Updater.txt")},
                {"logs/Updater.txt", "logs/Updater.txt"},
                {"C:Updater.txt", "C:Updater.txt"},
                {"/var/tmp/u.txt", "/var/tmp/u.txt"}};
    for (const auto& c : logs) {
        f.updater.LogFileName = c.name;
        EXPECT_EQ(f.updater.FullLogFileName(), c.want);
    }

    f.updater.LogFileName = "Updater.txt";
    // A parameter is appended to the message after "\n\r". When there is none, OnError receives an
    // empty string.
    f.updater.ReportError(TErrorMessage::emDownloadFiles);
    f.updater.ReportError(TErrorMessage::emFileNotExist, "a.txt");
    EXPECT_EQ(f.host.warnings,
              (std::vector<std::string>{"An error ocurred while  downloading the updates!",
                                        "An error ocurred while  trying to locate the source "
                                        "folder!\n\ra.txt"}));
    EXPECT_EQ(f.errorParameters, (std::vector<std::string>{"", "a.txt"}));

    // With messages off, no box is shown: warnings stay at 2 and informations stays empty.
    // OnSuccess still fires.
    f.updater.ShowUserMessages = false;
    f.updater.ReportError(TErrorMessage::emError);
    f.updater.ReportSuccess(TSuccessMessage::smUpdateNeeded);
    EXPECT_EQ(f.host.warnings.size(), 2u);
    EXPECT_TRUE(f.host.informations.empty());
    EXPECT_EQ(f.successes, std::vector<TSuccessMessage>{TSuccessMessage::smUpdateNeeded});
    EXPECT_EQ(f.updater.SuccessText(TSuccessMessage::smUpdateNeeded),
              "A new update is available for: quorvex");
}

TEST(UpdateFaults, OnlyWholeDownloadsAreInstalled)
{
    // The body is 1,000,000 bytes; a cutAfter of 300000 ends the answer after 300000 of them.
    const std::string body(1000000, 'n');
    const struct {
        const char* name;
        Framing framing;
        std::size_t cutAfter;
        bool whole;
    } cases[] = {
        {"length reached", Framing::Length, std::string::npos, true},
        {"length, cut", Framing::Length, 300000, false},
        {"no length, cut", Framing::CloseWithoutLength, 300000, false},
        {"no length, closed after the last byte", Framing::CloseWithoutLength, std::string::npos,
         false}, // a cut at the end looks the same
        {"chunks ended", Framing::Chunked, std::string::npos, true},
        {"chunks, cut", Framing::Chunked, 300000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answers = WebFolder(UpdateDescription({{"a.txt", "", "no"}}));
        answers["/Updates/a.txt"] = {body, c.framing, c.cutAfter};
        LocalHttpServer server(answers);
        UpdateFolders f;
        WriteFileText(f.app.File("a.txt"), "old a");
        f.ServeFrom(server);

        EXPECT_EQ(f.updater.CheckForUpdates(), c.whole);

        EXPECT_EQ(f.AppText("a.txt"), c.whole ? body : "old a");
        EXPECT_EQ(f.Reported(TErrorMessage::emDownloadFiles), !c.whole);
        EXPECT_EQ(f.successes.empty(), !c.whole) << "\"Update is done.\" only when it is";
        // In every case, whole or cut, the Updates folder is gone afterwards.
        EXPECT_FALSE(f.AppHas("Updates"));
    }
}

TEST(UpdateFaults, AnEndlessDescriptionIsStoppedAtItsCap)
{
    // Sent without a length, this description has no natural end, so only the updater's cap stops
    // the download.
    LocalHttpServer server(
        {{"/Updates/QuorvexUpdate.xml",
          {"<!-- padding -->", Framing::CloseWithoutLength, std::string::npos, true}}});
    UpdateFolders f;
    f.ServeFrom(server);
    f.updater.DeleteLogOnComplete = false;

    EXPECT_FALSE(f.updater.CheckForUpdates());

    EXPECT_TRUE(f.Reported(TErrorMessage::emDownloadInfo));
    // 16777216 is 16 MiB. The server may send up to twice that, which allows for data already sent
    // before the client stops reading.
    EXPECT_NE(f.AppText("Updater.txt").find("larger than 16777216 bytes"), std::string::npos);
    EXPECT_LT(server.BodyBytesSent(), std::size_t(32) << 20) << "stopped near the cap";
    // Only the log and the program remain: nothing of the oversized description is saved.
    EXPECT_EQ(FilesUnder(f.app.Path()), (std::vector<std::string>{"Updater.txt", "quorvex"}));
}

TEST(UpdateFaults, AnUpdateFileWithoutLengthIsStoppedAtItsCap)
{
    auto answers = WebFolder(UpdateDescription({{"a.txt", "", "no"}}));
    answers["/Updates/a.txt"] = {std::string(64 << 10, 'n'), Framing::CloseWithoutLength,
                                 std::string::npos, true};
    LocalHttpServer server(answers);
    UpdateFolders f;
    WriteFileText(f.app.File("a.txt"), "old a");
    f.ServeFrom(server);
    // The cap is lowered to 1 MiB (1048576 bytes) so that the test needs only a small repeated
    // body to go past it.
    f.updater.MaxUpdateFileBytes = 1 << 20;
    f.updater.DeleteLogOnComplete = false;

    EXPECT_FALSE(f.updater.CheckForUpdates());

    EXPECT_TRUE(f.Reported(TErrorMessage::emDownloadFiles));
    EXPECT_NE(f.AppText("Updater.txt").find("larger than 1048576 bytes"), std::string::npos);
    EXPECT_LT(server.BodyBytesSent(), std::size_t(32) << 20) << "stopped near the cap";
    EXPECT_EQ(f.AppText("a.txt"), "old a");
}

TEST(UpdateFaults, AFailedInstallPutsEveryFileBack)
{
    // a.txt and Data/b.txt replace installed files, c.txt is new. The fault hits b.txt:
    // while it is copied (staged) or when it takes the place of the installed one.
    enum class Fault { ReadOnlyFolder, FolderInTheWay, DiskFull };
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {{"read-only destination", Fault::ReadOnlyFolder},
                 {"a folder in the way", Fault::FolderInTheWay},
                 {"disk full while copying", Fault::DiskFull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root ignores folder permission bits, so this case would not fail under root and is
        // skipped.
        if (c.fault == Fault::ReadOnlyFolder && ::geteuid() == 0)
            continue; // folder permissions do not hold for root
        // b.txt is 400000 bytes and the file size limit below is 200000, so staging its copy fails
        // halfway through.
        const std::string bigB(400000, 'b');
        LocalHttpServer server(WebFolder(
            UpdateDescription({{"a.txt", "", "no"}, {"b.txt", "Data", "no"}, {"c.txt", "", "no"}}),
            {{"a.txt", "new a"}, {"b.txt", bigB}, {"c.txt", "new c"}}));
        UpdateFolders f;
        f.ServeFrom(server);
        f.updater.DeleteLogOnComplete = false;
        WriteFileText(f.app.File("a.txt"), "old a");
        std::filesystem::create_directory(f.app.File("Data"));
        if (c.fault == Fault::FolderInTheWay)
            std::filesystem::create_directory(f.app.File("Data/b.txt"));
        else
            WriteFileText(f.app.File("Data/b.txt"), "old b");
        if (c.fault == Fault::ReadOnlyFolder)
            ::chmod(f.app.File("Data").c_str(), 0555);
        // Once every file is downloaded, the disk fills up.
        std::unique_ptr<FileSizeLimit> limit;
        // c.txt is described last, so its success text means every download is finished. From then
        // on, writes are limited.
        f.updater.OnChangeText = [&](TWebUpdater&, const std::string& text) {
            if (c.fault == Fault::DiskFull &&
                text.find("c.txt was successful.") != std::string::npos)
                limit = std::make_unique<FileSizeLimit>(200000);
        };
        const auto dataBefore = FilesUnder(f.app.File("Data"));

        EXPECT_FALSE(f.updater.CheckForUpdates());
        // The limit is lifted and the folder made writable again before the checks and before
        // TempFolder cleans up.
        limit.reset();
        ::chmod(f.app.File("Data").c_str(), 0755);

        // a.txt has already been replaced before b.txt failed, so "old a" shows it was put back.
        EXPECT_EQ(f.AppText("a.txt"), "old a");
        EXPECT_EQ(FilesUnder(f.app.File("Data")), dataBefore) << "no copy is left behind";
        if (c.fault != Fault::FolderInTheWay) {
            EXPECT_EQ(f.AppText("Data/b.txt"), "old b");
        }
        EXPECT_FALSE(f.AppHas("c.txt"));
        EXPECT_TRUE(f.Reported(TErrorMessage::emFileCopyError));
        EXPECT_EQ(f.errors.back(), TErrorMessage::emError);
        EXPECT_TRUE(f.successes.empty());
        // No staged ".new-" or saved ".old-" file is left anywhere in the application folder.
        for (const std::string& name : FilesUnder(f.app.Path())) {
            EXPECT_EQ(name.find(".new-"), std::string::npos) << name;
            EXPECT_EQ(name.find(".old-"), std::string::npos) << name;
        }
    }
}

TEST(UpdateFaults, ADescriptionNamingAnOutsideFileIsRefusedWhole)
{
    const std::string escapee = "quorvex-escapee.txt";
    // The 3000 "../" entries, the absolute path and the "../.." destination together make 3002
    // names outside the folder; good.txt is the only one inside.
    std::vector<DescribedFile> files(3000, {"../" + escapee, "", "no"});
    files.push_back({"/tmp/" + escapee, "", "yes"});
    files.push_back({escapee, "../..", "no"});
    files.push_back({"good.txt", "", "no"});
    LocalHttpServer server(
        WebFolder(UpdateDescription(files), {{"good.txt", "good"}, {escapee, "escaped"}}));
    UpdateFolders f;
    f.ServeFrom(server);
    f.updater.QuitOnError = false; // refused whatever the setting

    EXPECT_FALSE(f.updater.CheckForUpdates());

    // All the outside names are reported in one message, which gives the count and the first name.
    EXPECT_EQ(f.host.warnings.size(), 1u) << "one message";
    EXPECT_NE(f.host.warnings.at(0).find(
                  "3002 file(s) outside the application folder, such as ../" + escapee),
              std::string::npos);
    EXPECT_TRUE(f.host.offers.empty());
    // good.txt is not installed either, and no offer is shown: the description is refused as a
    // whole.
    EXPECT_EQ(FilesUnder(f.app.Path()), std::vector<std::string>{"quorvex"});
    // Path() ends in a separator, so this is the folder's parent.
    EXPECT_FALSE(std::filesystem::exists(f.app.Path() + "../" + escapee));
}

TEST(UpdateFaults, LinksOutOfTheProgramFolderAreRefused)
{
    namespace fs = std::filesystem;
    // "@" in a target is replaced by the outside folder. "current" points to the relative target
    // "Data", so "current/x" lands in Data/x.
    const struct {
        const char* name;
        const char* link;   // made in the application folder
        const char* target; // "@" stands for the outside folder
        DescribedFile file;
        bool installs;
    } cases[] = {
        {"folder link", "link", "@", {"link/x", "", "no"}, false},
        {"destination through a link", "link", "@", {"x", "link", "no"}, false},
        {"restart file through a link", "link", "@", {"link/x", "", "yes"}, false},
        {"file link", "x", "@/x", {"x", "", "no"}, false},
        {"link to nothing yet", "x", "@/new", {"x", "", "no"}, false},
        {"link in the updates folder", "Updates/link", "@", {"link/x", "", "no"}, false},
        {"link that stays inside", "current", "Data", {"current/x", "", "no"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder outside;
        WriteFileText(outside.File("x"), "outside x");
        LocalHttpServer server(WebFolder(
            UpdateDescription({c.file, {"good.txt", "", "no"}}),
            {{"x", "new x"}, {"link/x", "new x"}, {"current/x", "new x"}, {"good.txt", "good"}}));
        UpdateFolders f;
        f.ServeFrom(server);
        fs::create_directories(f.app.File("Data"));
        // This creates the link's parent folder, for example Updates for "Updates/link".
        fs::create_directories(fs::path(f.app.File(c.link)).parent_path());
        std::string target = c.target;
        if (target[0] == '@')
            target = outside.Path() + target.substr(1);
        fs::create_symlink(target, f.app.File(c.link));

        EXPECT_EQ(f.updater.CheckForUpdates(), c.installs);

        // The outside folder still holds only its own x, unchanged, in every case.
        EXPECT_EQ(FilesUnder(outside.Path()), std::vector<std::string>{"x"});
        EXPECT_EQ(ReadFileText(outside.File("x")), "outside x");
        EXPECT_EQ(f.AppHas("good.txt"), c.installs);
        if (c.installs) {
            EXPECT_EQ(f.AppText("Data/x"), "new x");
        } else {
            EXPECT_EQ(f.host.warnings.size(), 1u) << "one message";
            // A refused update starts no restart script, even when the file was marked Terminate
            // "yes".
            EXPECT_TRUE(f.host.startedScripts.empty());
        }
    }
}
