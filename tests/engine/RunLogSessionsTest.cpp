// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallRun.h"

#include "FileText.h"

#include <fstream>

namespace {

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every start of the program adds its runs to the log its source picture already has,
// so the log of earlier runs stays as long as their results do.
TEST_F(SmallRun, EachSessionAddsItsRunsToTheLogOfEarlierSessions)
{
    ForceDirectories(engine.ResultFolder);
    std::ofstream(LogFile(), std::ios::binary) << "an older line\r\nits last line";
    engine.StartProcess();
    const std::string first = ReadFileText(LogFile());
    ASSERT_EQ(first.rfind("an older line\r\nits last line\r\nSource picture: ", 0), 0u) << first;

    RecordingHost laterHost;
    laterHost.options = host.options;
    Engine later(laterHost);
    Install(later);
    later.LoadPicture();
    later.StartProcess();
    later.StartProcess();

    const std::string both = ReadFileText(LogFile());
    EXPECT_EQ(both.rfind(first, 0), 0u) << "the first session's log is kept as it was";
    EXPECT_EQ(Count(both, "Source picture: "), 3u);
    EXPECT_EQ(Count(both, "------------ End of mosaic creation ------------\r\n"), 3u);
    EXPECT_EQ(Count(both, "\n"), Count(both, "\r\n"));
    EXPECT_EQ(both.substr(both.size() - 2), "\r\n");
}

// A preview runs with settings of its own (48-pixel cells, A5, 75 dpi): it is no run of
// the user's and leaves no trace in the run log or its file.
TEST_F(SmallRun, APreviewWritesNoRunLog)
{
    engine.ShowPreview(true);
    EXPECT_FALSE(host.pictures[Control::ZoomPreview].IsEmpty()) << "the preview ran";
    EXPECT_TRUE(engine.RunLog.empty());
    EXPECT_FALSE(FileExists(LogFile()));

    engine.StartProcess();
    EXPECT_EQ(Count(ReadFileText(LogFile()), "Source picture: "), 1u);
}

} // namespace
