// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"
#include "UpdateFolders.h"

#include <gtest/gtest.h>

TEST(UpdateDownloadLimits, ATricklingAnswerIsGivenUp)
{
    // Two bytes a second for 30 seconds, should nothing stop it earlier.
    const Answer trickle{std::string(60, ' '), Framing::Length, std::string::npos, false,
                         std::chrono::milliseconds(500)};
    // Each case turns on one limit and sets the others to zero. Case one asks for 100 bytes a
    // second over 1 second, against about 2 bytes a second. Case two allows 1 second in total,
    // against about 30 seconds.
    const struct {
        const char* name;
        long lowSpeedBytes, lowSpeedSeconds, totalSeconds;
        const char* wantInLog; // libcurl's reason
    } cases[] = {
        {"slower than allowed", 100, 1, 0, "too slow"},
        {"longer than allowed", 0, 0, 1, "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server({{"/Updates/QuorvexUpdate.xml", trickle}});
        UpdateFolders f;
        f.ServeFrom(server);
        f.updater.Downloads.lowSpeedBytes = c.lowSpeedBytes;
        f.updater.Downloads.lowSpeedSeconds = c.lowSpeedSeconds;
        f.updater.Downloads.totalSeconds = c.totalSeconds;
        // The log is kept so that the test can look for the reason given in it.
        f.updater.DeleteLogOnComplete = false;

        EXPECT_FALSE(f.updater.CheckForUpdates());

        EXPECT_TRUE(f.Reported(TErrorMessage::emDownloadInfo));
        EXPECT_NE(f.AppText("Updater.txt").find(c.wantInLog), std::string::npos);
        // The body is 60 bytes, so fewer bytes sent means the transfer was dropped, not read to
        // its end.
        EXPECT_LT(server.BodyBytesSent(), 60u) << "given up before the end";
    }
}
