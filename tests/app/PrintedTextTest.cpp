// SPDX-License-Identifier: GPL-3.0-or-later
// "Print this text at the bottom of the result:" and the logo from the window, on prints of several
// sizes after a source loaded for another one, in one part and in several.
#include "Canvas.h"
#include "ControlWidgets.h"
#include "Engine.h"
#include "PortableFolder.h"
#include "QuickRun.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kA5 = 0, kA3 = 2, kA1 = 4;
constexpr int k50Dpi = 0, k75Dpi = 1, k150Dpi = 4;

// The pure black pixels of `picture`, row by row; the colour library and the noise
// source hold none, so these are the text's.
std::vector<std::pair<int, int>> BlackPixels(const Bitmap24& picture)
{
    std::vector<std::pair<int, int>> black;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) == Rgb8{0, 0, 0})
                black.emplace_back(x, y);
    return black;
}

class PrintedText : public ::testing::Test {
  protected:
    void SetUp() override
    {
        AddColourLibraryAndSource(folder);
        // A second source, to load the picture again at another print size.
        SaveBmp(MakeNoise(96, 64), folder.Path("again.bmp"));
        folder.Settings().WriteInteger("SourceFiles", "Number of files", 2);
        folder.Settings().WriteString("SourceFiles", "Source Path 2", folder.Path("again.bmp"));
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ChooseQuickRunOptions(form, folder);
        Widget<QRadioButton>(form, Control::SaveAsBitmap)->click();
        Widget<QCheckBox>(form, Control::PrintTextOn)->click();
        Widget<QLineEdit>(form, Control::PrintText)->setText("HELLO");
        Widget<QCheckBox>(form, Control::SplitSizeLimit)->click();
    }

    Engine& engine() { return form.engine(); }
    void ChooseSize(int printSize, int density)
    {
        Widget<QComboBox>(form, Control::PrintSize)->setCurrentIndex(printSize);
        Widget<QComboBox>(form, Control::Density)->setCurrentIndex(density);
    }
    /// The saved result of the run just made, its parts laid side by side.
    Bitmap24 SavedPrint()
    {
        const int parts = engine().PartCount;
        std::vector<Bitmap24> saved(static_cast<std::size_t>(parts));
        int width = 0;
        for (int part = 1; part <= parts; ++part) {
            const std::string name = parts == 1 ? "again (Result).bmp"
                                                : "again (Result " + std::to_string(part) + ").bmp";
            EXPECT_TRUE(
                LoadAnyFile(folder.Path("Results/" + name), saved[std::size_t(part - 1)]).Loaded())
                << name;
            width += saved[std::size_t(part - 1)].Width();
        }
        Bitmap24 print(width, saved.front().Height());
        int x = 0;
        for (const Bitmap24& part : saved) {
            CopyRect(print, x, 0, part, part.Bounds());
            x += part.Width();
        }
        return print;
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
};

// The text is sized for the print it is on (an eightieth of its width), not for the
// size the source was loaded at; it lies wholly inside the print at its bottom-left,
// four times its size in from the edges, once, whatever size came before and however
// many parts the print is saved in.
TEST_F(PrintedText, LiesWhollyInsideEveryPrintAtItsBottomLeftOnce)
{
    ChooseSize(kA1, k150Dpi); // a text of 62 points
    Widget<QComboBox>(form, Control::SourceFile)->setCurrentIndex(1);
    ASSERT_EQ(engine().SourceFileName, folder.Path("again.bmp"));

    const struct {
        const char* name;
        int printSize, density, splitLimit, parts;
    } prints[] = {
        {"A5 at 50 dpi", kA5, k50Dpi, 45, 1},
        {"A1 at 50 dpi", kA1, k50Dpi, 45, 1},
        {"A1 at 50 dpi in three parts", kA1, k50Dpi, 2, 3},
        {"A3 at 75 dpi in three parts", kA3, k75Dpi, 1, 3},
        {"A5 at 50 dpi again", kA5, k50Dpi, 45, 1},
    };
    for (const auto& p : prints) {
        SCOPED_TRACE(p.name);
        ChooseSize(p.printSize, p.density);
        Widget<QLineEdit>(form, Control::SplitSizeMegabytes)
            ->setText(QString::number(p.splitLimit));
        ASSERT_EQ(engine().SplitLimitMegabytes, p.splitLimit);
        Widget<QPushButton>(form, Control::Create)->click();
        ASSERT_EQ(engine().PartCount, p.parts);
        const Bitmap24 print = SavedPrint();
        const int w = print.Width(), h = print.Height();
        ASSERT_EQ(w, engine().ResultWidth);

        const std::vector<std::pair<int, int>> black = BlackPixels(print);
        ASSERT_FALSE(black.empty());
        PixelRect box{w, h, 0, 0};
        for (const auto& [x, y] : black)
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        EXPECT_GT(box.left, 0);
        EXPECT_LT(box.bottom, h);
        EXPECT_LE(box.right, w / 2);
        EXPECT_GE(box.top, h / 2);

        // The same text alone, at the print's own size and place.
        FontSpec font = engine().ResultTextFont;
        font.pointSize = std::max(w / 80, 8);
        const int margin = 4 * font.pointSize;
        Bitmap24 alone(w, h);
        DrawText(alone, margin, h - margin, "HELLO", font);
        EXPECT_TRUE(BlackPixels(alone) == black);
    }
}

// A logo larger than 60 x 60 pixels lies wholly inside the print, at its bottom-right
// corner, once, however many parts the print is saved in.
TEST_F(PrintedText, ALargeLogoLiesWhollyInsideEveryPrintAtItsBottomRight)
{
    Widget<QComboBox>(form, Control::SourceFile)->setCurrentIndex(1);
    Widget<QCheckBox>(form, Control::PrintTextOn)->click();
    Widget<QCheckBox>(form, Control::PrintLogoOn)->click();
    // Black, which neither the library nor the source holds.
    constexpr int kLogoWidth = 90, kLogoHeight = 70;
    engine().LogoPicture = Bitmap24(kLogoWidth, kLogoHeight, Rgb8{0, 0, 0});

    const struct {
        const char* name;
        int printSize, density, splitLimit, parts;
    } prints[] = {
        {"A5 at 50 dpi", kA5, k50Dpi, 45, 1},
        {"A1 at 50 dpi in three parts", kA1, k50Dpi, 2, 3},
    };
    for (const auto& p : prints) {
        SCOPED_TRACE(p.name);
        ChooseSize(p.printSize, p.density);
        Widget<QLineEdit>(form, Control::SplitSizeMegabytes)
            ->setText(QString::number(p.splitLimit));
        Widget<QPushButton>(form, Control::Create)->click();
        ASSERT_EQ(engine().PartCount, p.parts);
        const Bitmap24 print = SavedPrint();
        const int w = print.Width(), h = print.Height();
        std::vector<std::pair<int, int>> logo;
        for (int y = h - kLogoHeight; y < h; ++y)
            for (int x = w - kLogoWidth; x < w; ++x)
                logo.emplace_back(x, y);
        EXPECT_TRUE(BlackPixels(print) == logo);
    }
}

} // namespace
