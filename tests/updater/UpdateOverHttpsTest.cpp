// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"
#include "UpdateFolders.h"

#include <gtest/gtest.h>

TEST(UpdateOverHttps, OnlyAVerifiedHttpsServerIsBelieved)
{
    const std::string description = UpdateDescription({{"a.txt", "", "no"}});
    using Transport = LocalHttpServer::Transport;
    // What a man in the middle would serve over plain http.
    LocalHttpServer plain({{"/Updates/QuorvexUpdate.xml", {description}},
                           {"/Updates/a.txt", {"replaced on the way"}}},
                          Transport::PlainHttp);
    const struct {
        const char* name;
        bool plainWebFolder;          // the web folder's address is http
        bool trustTestAuthority;      // else the system's authorities alone
        bool redirectToPlain;         // the https server sends the description to http
        const char* wantInLog;        // why it was refused; nullptr: installed
    } cases[] = {
        {"https, certificate checked", false, true, false, nullptr},
        {"https, certificate of an unknown authority", false, false, false, "certificate"},
        {"plain http", true, true, false, "https addresses alone"},
        {"https redirecting to http", false, true, true, "https addresses alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A Answer with location set makes the https server send the description to the plain
        // server instead.
        Answer served{description};
        if (c.redirectToPlain)
            served.location = plain.Url() + "/Updates/QuorvexUpdate.xml";
        LocalHttpServer https({{"/Updates/QuorvexUpdate.xml", served},
                               {"/Updates/a.txt", {"new a"}}});
        UpdateFolders f;
        WriteFileText(f.app.File("a.txt"), "old a");
        f.ServeFrom(c.plainWebFolder ? plain : https);
        // With the test authority's file cleared, only the system's authorities are used, and they
        // do not know the test certificate.
        if (!c.trustTestAuthority)
            f.updater.Downloads.caFile.clear();
        f.updater.DeleteLogOnComplete = false;
        const int plainRequestsBefore = plain.Requests();

        EXPECT_EQ(f.updater.CheckForUpdates(), c.wantInLog == nullptr);

        // In every case, refusing happens before any request reaches plain http, including the
        // redirect target.
        EXPECT_EQ(plain.Requests(), plainRequestsBefore) << "plain http is never asked";
        if (c.wantInLog == nullptr) {
            EXPECT_EQ(f.AppText("a.txt"), "new a");
            continue;
        }
        EXPECT_EQ(f.AppText("a.txt"), "old a");
        EXPECT_TRUE(f.Reported(TErrorMessage::emDownloadInfo));
        // The log is kept on completion, so it can be searched for the reason the case was
        // refused.
        EXPECT_NE(f.AppText("Updater.txt").find(c.wantInLog), std::string::npos);
    }
}
