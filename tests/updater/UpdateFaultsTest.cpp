// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Limits the size of every file this process writes from now until it goes out of
// scope: writing past it fails, as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

// A one-connection-at-a-time HTTP server on 127.0.0.1 that answers GET requests from
// a table of paths; any other path gets 404.
class LocalHttpServer {
  public:
    explicit LocalHttpServer(std::map<std::string, std::string> files) : files_(std::move(files))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    void Serve()
    {
        for (int client; !stopping_ && (client = ::accept(listener_, nullptr, nullptr)) >= 0;) {
            std::string request;
            char buffer[4096];
            for (ssize_t n; request.find("\r\n\r\n") == std::string::npos &&
                            (n = ::recv(client, buffer, sizeof buffer, 0)) > 0;)
                request.append(buffer, static_cast<std::size_t>(n));
            const std::size_t start = request.find(' ') + 1;
            const auto found = files_.find(request.substr(start, request.find(' ', start) - start));
            const std::string body =
                found == files_.end() ? "<html>Not Found</html>" : found->second;
            const std::string answer =
                std::string(found == files_.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                "\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
            ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::map<std::string, std::string> files_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace

TEST(UpdateFaults, AFailedInstallPutsTheBackupBack)
{
    UpdateFolders f;
    WriteFileText(f.app.File("a.txt"), "old a");
    const std::string big(400000, 'n');
    f.Publish("a.txt", big);
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}));
    f.updater.DeleteLogOnComplete = false;
    // The first copy backs "a.txt" up; the second, installing it, runs into the limit.
    std::unique_ptr<FileSizeLimit> limit;
    int copies = 0;
    f.updater.OnProgress = [&](int, int position) {
        if (position == 40 && ++copies == 2)
            limit = std::make_unique<FileSizeLimit>(200000);
    };

    f.updater.CheckForUpdates();
    limit.reset();

    EXPECT_EQ(f.AppText("a.txt"), "old a");
    EXPECT_EQ(f.AppText("Backup/Version 6.1.0.0/a.txt"), "old a");
    EXPECT_NE(f.AppText("Updater.txt").find("Error copy file name: "), std::string::npos);
}

TEST(UpdateFaults, HttpErrorPagesAreNeverInstalled)
{
    const std::string description = UpdateDescription({{"a.txt", "", "no"}, {"b.txt", "", "no"}});
    const struct {
        const char* name;
        bool bPublished;
    } cases[] = {{"all files served", true}, {"b.txt answers 404", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> files = {{"/Updates/QuorvexUpdate.xml", description},
                                                    {"/Updates/a.txt", "new a"}};
        if (c.bPublished)
            files["/Updates/b.txt"] = "new b";
        LocalHttpServer server(files);
        UpdateFolders f;
        WriteFileText(f.app.File("a.txt"), "old a");
        WriteFileText(f.app.File("b.txt"), "old b");
        f.updater.WebURL = server.Url() + "/Updates";

        EXPECT_EQ(f.updater.CheckForUpdates(), c.bPublished);

        EXPECT_EQ(f.AppText("a.txt"), c.bPublished ? "new a" : "old a");
        EXPECT_EQ(f.AppText("b.txt"), c.bPublished ? "new b" : "old b");
        EXPECT_EQ(f.Reported(TErrorMessage::emDownloadFiles), !c.bPublished);
    }
}

TEST(UpdateFaults, AnUnwritableLogEndsTheRunWithAMessage)
{
    UpdateFolders f;
    f.PublishDescription(UpdateDescription({{"a.txt", "", "no"}}));
    f.updater.LogFileName = f.app.Path() + "missing-folder/Updater.txt";

    EXPECT_FALSE(f.updater.CheckForUpdates());

    ASSERT_EQ(f.host.warnings.size(), 1u);
    EXPECT_EQ(f.host.warnings[0].rfind(
                  "Unable to create error log file: \n\r" + f.updater.LogFileName + "\n\r", 0),
              0u);
    EXPECT_FALSE(f.updater.Busy());
    EXPECT_EQ(f.host.caption, "Quorvex");
}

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
    f.updater.ReportError(TErrorMessage::emDownloadFiles);
    f.updater.ReportError(TErrorMessage::emFileNotExist, "a.txt");
    EXPECT_EQ(f.host.warnings,
              (std::vector<std::string>{"An error ocurred while  downloading the updates!",
                                        "An error ocurred while  trying to locate the source "
                                        "folder!\n\ra.txt"}));
    EXPECT_EQ(f.errorParameters, (std::vector<std::string>{"", "a.txt"}));

    f.updater.ShowUserMessages = false;
    f.updater.ReportError(TErrorMessage::emError);
    f.updater.ReportSuccess(TSuccessMessage::smUpdateNeeded);
    EXPECT_EQ(f.host.warnings.size(), 2u);
    EXPECT_TRUE(f.host.informations.empty());
    EXPECT_EQ(f.successes, std::vector<TSuccessMessage>{TSuccessMessage::smUpdateNeeded});
    EXPECT_EQ(f.updater.SuccessText(TSuccessMessage::smUpdateNeeded),
              "A new update is available for: quorvex");
}
