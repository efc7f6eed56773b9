// SPDX-License-Identifier: GPL-3.0-or-later
// Split runs made from the window one after another, and runs too large to split: the
// files they leave in the result folder and the lines they log.
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "PortableFolder.h"
#include "QuickRun.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kA0 = 5, k150Dpi = 4, k200Dpi = 6;

// The quick run's source over a split limit of 1 MB: A5 at 200 dpi makes 5 MB, at 150
// dpi 3 MB.
class SplitPrintRuns : public ::testing::Test {
  protected:
    void SetUp() override
    {
        AddColourLibraryAndSource(folder);
        SplitAtOneMegabyte(folder);
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ChooseQuickRunOptions(form, folder);
    }
    /// A run at the density `densityIndex` from the Create button; its part count.
    int CreateAt(int densityIndex)
    {
        Widget<QComboBox>(form, Control::Density)->setCurrentIndex(densityIndex);
        runLogStart_ = form.engine().RunLog.size();
        Widget<QPushButton>(form, Control::Create)->click();
        return form.engine().PartCount;
    }
    /// The same, cancelled by a second click while part 2 is queried.
    void CreateCancelledInPart2(int densityIndex)
    {
        QTimer clicker;
        clicker.setInterval(0);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            const Engine& engine = form.engine();
            if (engine.EngineBusy && !engine.AbortRequested && engine.PartCount > 1 &&
                engine.CurrentPart == 2) {
                cancelledAt_ = engine.RunLog.size();
                Widget<QPushButton>(form, Control::Create)->click();
            }
        });
        clicker.start();
        CreateAt(densityIndex);
    }
    std::string Result(const std::string& name) const { return folder.Path("Results/" + name); }
    std::string Part(int part) const
    {
        return Result("source (Result " + std::to_string(part) + ").jpg");
    }
    /// The log lines of the last run.
    std::vector<std::string> LastRunLines()
    {
        const std::vector<std::string>& log = form.engine().RunLog;
        return {log.begin() + std::ptrdiff_t(runLogStart_), log.end()};
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& prefix)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;

    /// The log lines written after the cancel of the last `CreateCancelledInPart2`.
    std::vector<std::string> LinesAfterTheCancel()
    {
        const std::vector<std::string>& log = form.engine().RunLog;
        return {log.begin() + std::ptrdiff_t(std::min(cancelledAt_, log.size())), log.end()};
    }

  private:
    std::size_t runLogStart_ = 0;
    std::size_t cancelledAt_ = 0;
};

// An A1 run in fewer parts after an A0 run in more, in small: the later print replaces
// the earlier one whole, parts it does not have included, and the log names every file
// replaced. A run cut short then leaves the later print as it was and nothing of its own.
TEST_F(SplitPrintRuns, ALaterRunNeverLeavesAMixedSetOfParts)
{
    const int earlierParts = CreateAt(k200Dpi);
    const int laterParts = CreateAt(k150Dpi);
    const int laterWidth = form.engine().ResultWidth;
    ASSERT_GE(laterParts, 2);
    ASSERT_GT(earlierParts, laterParts);
    const std::vector<std::string> lines = LastRunLines();

    int width = 0;
    for (int part = 1; part <= earlierParts; ++part) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Has(lines, "Earlier result replaced: " + Part(part)));
        EXPECT_EQ(Has(lines, "Result saved: " + Part(part)), part <= laterParts);
        Bitmap24 saved;
        EXPECT_EQ(LoadAnyFile(Part(part), saved).Loaded(), part <= laterParts);
        width += saved.Width();
    }
    EXPECT_EQ(width, laterWidth) << "the later print is whole";

    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Result("")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    CreateCancelledInPart2(k200Dpi);
    ASSERT_EQ(form.Text(Control::CreateCaption), "Create !");
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(LastRunLines().back(), "------------ Mosaic creation cancelled: its unfinished "
                                     "result files were removed ------------");
}

// A run that would need more than 48 parts is refused before it starts, and logged so;
// a run cancelled in part 2 logs no step it did not make and no statistics.
TEST_F(SplitPrintRuns, ARefusedOrCancelledRunIsNotLoggedAsFinished)
{
    Widget<QComboBox>(form, Control::PrintSize)->setCurrentIndex(kA0);
    CreateAt(k200Dpi);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].text.find("more than 48 parts"), std::string::npos);
    std::vector<std::string> lines = LastRunLines();
    EXPECT_EQ(lines.back(), "------------ Mosaic creation refused: The photo mosaic would need "
                            "more than 48 parts ------------");
    for (const char* made : {"Start process: ", "Library analysed in ", "Number of unique ",
                             "------------ End of mosaic creation"})
        EXPECT_FALSE(Has(lines, made)) << made;
    EXPECT_FALSE(form.engine().EngineBusy);

    Widget<QComboBox>(form, Control::PrintSize)->setCurrentIndex(0);
    CreateCancelledInPart2(k200Dpi);
    ASSERT_GE(form.engine().PartCount, 3);
    lines = LastRunLines();
    ASSERT_TRUE(Has(lines, "---- Calculating part 2 ----"));
    const std::vector<std::string> after = LinesAfterTheCancel();
    for (const char* unmade :
         {"Library queried in ", "Mosaic generated in ", "Post-processing in ", "---- Calculating",
          "Number of unique ", "Maximum photo repeats", "Library match indicator"})
        EXPECT_FALSE(Has(after, unmade)) << unmade;
    EXPECT_EQ(lines.back().rfind("------------ Mosaic creation cancelled: ", 0), 0u);
}

} // namespace
