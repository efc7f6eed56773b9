// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionHandlers.h"
#include "BuiltInPictures.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PortableFolder.h"
#include "QtEngineHost.h"
#include "TestPictures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

class OptionHandlersTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready); }

    QWidget* Widget(const char* name) const
    {
        QWidget* widget = form.findChild<QWidget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* Combo(const char* name) const { return form.findChild<QComboBox*>(name); }
    const Bitmap24* Shown(const char* image) { return form.host().ShownPicture(image); }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    TForm1 form;
    Engine& engine = form.engine();
};

TEST_F(OptionHandlersTest, QualityGaugeSetsAccuracyLabelAndBlockDemo)
{
    const Bitmap24 eye = LoadFromResource("Eye");
    ASSERT_EQ(eye.Width(), 48);
    engine.CellWidth = 24;

    form.SetPosition("GaugeBar5", 0);
    EXPECT_EQ(form.Text("Label16"), "100 %");
    EXPECT_EQ(engine.AccuracyValue, 116);
    EXPECT_EQ(engine.CellDivisions, 12);
    ASSERT_NE(Shown("Image5"), nullptr);
    EXPECT_EQ(*Shown("Image5"), eye);

    form.SetPosition("GaugeBar5", 100);
    EXPECT_EQ(form.Text("Label16"), "0 %");
    EXPECT_EQ(engine.AccuracyValue, 16);
    EXPECT_EQ(engine.CellDivisions, 12);
    // 4 x 4 blocks of 12 pixels, each the integer mean of its pixels 1..12 in (the
    // last block's row and column 48 fall back on the picture's edge).
    const Bitmap24& demo = *Shown("Image5");
    for (const auto& [i, j] : {std::pair{0, 0}, {1, 2}, {3, 3}}) {
        int red = 0;
        for (int x = 12 * i + 1; x <= 12 * (i + 1); ++x)
            for (int y = 12 * j + 1; y <= 12 * (j + 1); ++y)
                red += eye.Pixel(std::min(x, 47), std::min(y, 47)).r;
        for (const auto& [x, y] : {std::pair{12 * i, 12 * j}, {12 * i + 11, 12 * j + 11}})
            EXPECT_EQ(demo.Pixel(x, y).r, red / 144) << i << "," << j;
    }

    engine.CellWidth = 196;
    form.SetPosition("GaugeBar5", 50);
    EXPECT_EQ(form.Text("Label16"), "50 %");
    EXPECT_EQ(engine.AccuracyValue, 66);
    EXPECT_EQ(engine.CellDivisions, 36); // (1.5 x 24 - 12) / 172 x 172 + 12
}

TEST_F(OptionHandlersTest, VariationGaugeFollowsItsTableAndShowsRandomAtForty)
{
    struct Case {
        int position, count;
        const char* label22;
        const char* label13;
    };
    // The caption changes but the quality gauge beside it stays where it is.
    form.show();
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    const QRect gauge = Widget("GaugeBar5")->geometry();
    for (const Case& c : {Case{20, 40, "random", "Randomness"}, Case{1, 1, "none", "Quality"},
                          Case{2, 2, "< 2", "Quality"}, Case{12, 13, "< 13", "Quality"}}) {
        form.SetPosition("GaugeBar4", c.position);
        EXPECT_EQ(engine.VariationCount, c.count) << c.position;
        EXPECT_EQ(form.Text("Label22"), c.label22) << c.position;
        EXPECT_EQ(form.Text("Label13"), c.label13) << c.position;
        QCoreApplication::processEvents();
        EXPECT_EQ(Widget("GaugeBar5")->geometry(), gauge) << c.position;
    }

    // With random variation the quality demo scatters random pixels instead of blocks.
    form.SetPosition("GaugeBar4", 20);
    form.SetPosition("GaugeBar5", 0);
    form.SetPosition("GaugeBar5", 100);
    EXPECT_EQ(*Shown("Image5"), LoadFromResource("Eye")) << "q = 0 draws no random pixel";
    form.SetPosition("GaugeBar5", 90);
    EXPECT_NE(*Shown("Image5"), LoadFromResource("Eye"));
}

TEST_F(OptionHandlersTest, PatternPairsShareTheLibraryAnalysis)
{
    const std::vector<std::string> patterns{"Square", "Mosaic",   "Rectangle",
                                            "Brick",  "Portrait", "Fence"};
    form.SetItems("ComboBox6", patterns);
    form.SetItems("ComboBox19", patterns);
    // Within a pair the analysis stays as it was: clean, or dirty from another change.
    struct Case {
        int from, to;
        bool dirtyBefore, dirty;
    };
    for (const Case& c : {Case{0, 1, false, false}, Case{0, 1, true, true}, Case{0, 3, false, true},
                          Case{4, 5, false, false}, Case{4, 5, true, true}, Case{1, 2, false, true},
                          Case{3, 3, false, true}, Case{5, 0, false, true}}) {
        form.SetItemIndex("ComboBox6", c.from);
        engine.PatternKind = c.from;
        engine.LibraryDirty = c.dirtyBefore;
        form.SetItemIndex("ComboBox6", c.to);
        form.optionHandlers().SetPattern(Combo("ComboBox6"));
        EXPECT_EQ(engine.PatternKind, c.to);
        EXPECT_EQ(engine.LibraryDirty, c.dirty) << c.from << " -> " << c.to;
        EXPECT_EQ(Combo("ComboBox19")->currentIndex(), c.to);
        ASSERT_NE(Shown("Image8"), nullptr);
        EXPECT_EQ(*Shown("Image8"), LoadFromResource(patterns[std::size_t(c.to)]));
        EXPECT_EQ(*Shown("Image20"), *Shown("Image8"));
    }

    // The Masker page's combo follows without touching the analysis.
    engine.LibraryDirty = false;
    Combo("ComboBox19")->setCurrentIndex(3);
    EXPECT_EQ(engine.PatternKind, 3);
    EXPECT_EQ(Combo("ComboBox6")->currentIndex(), 3);
    EXPECT_FALSE(engine.LibraryDirty);
}

TEST_F(OptionHandlersTest, AlphaMaskChoiceShowsItsFileOrWarnsWhenMissing)
{
    SaveBmp(Bitmap24(30, 20, Rgb8{10, 20, 30}), folder.Path("Masks/m_Star.bmp"));
    form.SetItems("ComboBox13", {"m_None", "m_Star", "m_Gone"});
    engine.LibraryDirty = false;

    Combo("ComboBox13")->setCurrentIndex(1);
    EXPECT_EQ(engine.MaskIndex, 1);
    EXPECT_TRUE(engine.LibraryDirty);
    ASSERT_NE(Shown("Image19"), nullptr);
    EXPECT_EQ(*Shown("Image19"), Bitmap24(30, 20, Rgb8{10, 20, 30}));
    EXPECT_EQ(*Shown("Image6"), *Shown("Image19"));

    answerer.boxes.clear();
    Combo("ComboBox13")->setCurrentIndex(2);
    EXPECT_EQ(engine.MaskIndex, 2);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].text.find("m_Gone"), std::string::npos);
    EXPECT_EQ(*Shown("Image19"), Bitmap24(30, 20, Rgb8{10, 20, 30}));

    // Called from code with another sender, the handler falls back to no mask.
    form.optionHandlers().SetMask(nullptr);
    EXPECT_EQ(engine.MaskIndex, 0);
    EXPECT_EQ(*Shown("Image19"), Bitmap24(48, 48));
}

TEST_F(OptionHandlersTest, ThirtyTwoBitOverlaySplitsIntoMaskAndOverlayFiles)
{
    SaveBmp32({{30, 20, 10, 0}, {50, 100, 200, 255}}, folder.Path("Masks/o32_Pic.bmp"));
    SaveBmp(Bitmap24(2, 2), folder.Path("Masks/o32_Flat.bmp"));
    form.SetItems("ComboBox13", {"m_None", "m_Round", "m_32BitMask"});
    form.SetItems("ComboBox16", {"o_None", "o_32BitOverlay"});
    form.SetItems("ComboBox18", {"o32_None", "o32_Flat", "o32_Pic"});
    engine.MaskFactorTables.overlay32[0][1] = 9.0f;
    engine.MaskFactorTables.overlay32[0][2] = 2.5f;

    Combo("ComboBox18")->setCurrentIndex(2);
    Bitmap24 mask, overlay, grey;
    ASSERT_TRUE(LoadAnyFile(folder.Path("Masks/m_32BitMask.bmp"), mask).Loaded());
    ASSERT_TRUE(LoadAnyFile(folder.Path("Masks/o_32BitOverlay.bmp"), overlay).Loaded());
    ASSERT_TRUE(LoadAnyFile(folder.Path("Masks/o_32BitMask.bmp"), grey).Loaded());
    EXPECT_EQ(mask.Pixel(0, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(mask.Pixel(1, 0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(grey, mask);
    EXPECT_EQ(overlay.Pixel(0, 0), (Rgb8{10, 20, 30}));
    EXPECT_EQ(overlay.Pixel(1, 0), (Rgb8{200, 100, 50}));
    // The entries that name the split files are chosen, with the chosen entry's F1.
    EXPECT_EQ(engine.MaskIndex, 2);
    EXPECT_EQ(engine.OverlayIndex, 1);
    EXPECT_EQ(Combo("ComboBox13")->currentIndex(), 2);
    EXPECT_EQ(Combo("ComboBox16")->currentIndex(), 1);
    EXPECT_EQ(*Shown("Image19"), mask);
    EXPECT_EQ(engine.MaskFactorTables.alphaMask[0][2], 2.5f);
    EXPECT_EQ(engine.MaskFactorTables.overlay[0][1], 2.5f);

    // A picture without alpha is refused; only the chosen position changes.
    answerer.boxes.clear();
    Combo("ComboBox18")->setCurrentIndex(1);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "Invalid 32bit bitmap or corrupt alpha channel in bitmap");
    EXPECT_EQ(form.optionHandlers().Overlay32Index, 1);
    EXPECT_EQ(engine.MaskIndex, 2);

    Combo("ComboBox18")->setCurrentIndex(0);
    EXPECT_EQ(engine.MaskIndex, 0);
    EXPECT_EQ(engine.OverlayIndex, 0);
    EXPECT_EQ(Combo("ComboBox13")->currentIndex(), 0);
    EXPECT_EQ(*Shown("Image19"), LoadFromResource("m_Empty"));
}

TEST_F(OptionHandlersTest, ThirtyTwoBitOverlayIsRefusedWithoutItsListEntries)
{
    SaveBmp32({{30, 20, 10, 0}}, folder.Path("Masks/o32_Pic.bmp"));
    form.SetItems("ComboBox13", {"m_None"});
    form.SetItems("ComboBox16", {"o_None", "o_32BitOverlay"});
    form.SetItems("ComboBox18", {"o32_None", "o32_Pic"});
    answerer.boxes.clear();

    Combo("ComboBox18")->setCurrentIndex(1);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].text.find("m_32BitMask"), std::string::npos);
    EXPECT_FALSE(FileExists(folder.Path("Masks/m_32BitMask.bmp")));
    EXPECT_EQ(engine.MaskIndex, 0);
    EXPECT_EQ(engine.OverlayIndex, 0);
}

TEST_F(OptionHandlersTest, EachEffectShowsItsOwnParameters)
{
    struct Case {
        int effect;
        const char* gauge1; // nullptr: hidden
        const char* gauge2;
        const char* styleCaption;
        std::vector<std::string> styles; // empty: the sub-type combo is hidden
        bool steppers;
    };
    const Case cases[] = {
        {0, nullptr, nullptr, nullptr, {}, false},
        {1, "Amount:", nullptr, nullptr, {"Random", "Tooth", "Triangle"}, false},
        {2, "Depth:", "Amount:", nullptr, {}, false},
        {3, "Depth:", "Amount:", "Type of rim:", {"Rimmed", "Round", "Doubleround"}, false},
        {4, "Depth:", "Intensity:", nullptr, {}, true},
        {5,
         "Amount:",
         "Interference:",
         "Type of wave:",
         {"Sine", "Sine x Cosine", "Sine x Sine"},
         false},
        {6, nullptr, nullptr, nullptr, {}, false},
    };
    for (const Case& c : cases) {
        Combo("ComboBox15")->setCurrentIndex(c.effect);
        form.optionHandlers().SelectGraphicFX(Combo("ComboBox15"));
        const auto expectShown = [&](const char* caption, const char* label,
                                     std::initializer_list<const char*> controls) {
            EXPECT_EQ(Widget(label)->isHidden(), caption == nullptr) << c.effect << " " << label;
            if (caption) {
                EXPECT_EQ(form.Text(label), caption) << c.effect;
            }
            for (const char* control : controls)
                EXPECT_EQ(Widget(control)->isHidden(), caption == nullptr)
                    << c.effect << " " << control;
        };
        expectShown(c.gauge1, "Label72", {"GaugeBar1", "Label74"});
        expectShown(c.gauge2, "Label71", {"GaugeBar2", "Label75"});
        expectShown(c.styleCaption, "Label73", {});
        EXPECT_EQ(Widget("ComboBox17")->isHidden(), c.styles.empty()) << c.effect;
        if (!c.styles.empty()) {
            EXPECT_EQ(form.Items("ComboBox17"), c.styles);
            EXPECT_EQ(Combo("ComboBox17")->currentIndex(), 0);
        }
        for (const char* stepper : {"UpDown5", "UpDown6", "Label76", "Label77"})
            EXPECT_EQ(Widget(stepper)->isHidden(), !c.steppers) << c.effect << " " << stepper;
    }

    // A new sub-type keeps the list and the choice.
    Combo("ComboBox15")->setCurrentIndex(5);
    Combo("ComboBox17")->setCurrentIndex(2);
    EXPECT_EQ(Combo("ComboBox17")->currentIndex(), 2);
    EXPECT_EQ(form.Items("ComboBox17")[2], "Sine x Sine");
}

TEST_F(OptionHandlersTest, EffectPreviewUsesTheLibraryPictureAndGaugeLabelsShowPercent)
{
    SaveBmp(Bitmap24(40, 40, Rgb8{100, 100, 100}), folder.Path("cell.bmp"));
    engine.CellFileNames[1] = folder.Path("cell.bmp");
    engine.EffectPreviewPicture = 1;
    form.SetPosition("GaugeBar1", 3);
    form.SetPosition("GaugeBar2", 4);

    Combo("ComboBox15")->setCurrentIndex(6); // Emboss: (255 - 100 + 100) >> 1
    ASSERT_NE(Shown("Image15"), nullptr);
    EXPECT_EQ(Shown("Image15")->Pixel(0, 0), (Rgb8{127, 127, 127}));

    Combo("ComboBox15")->setCurrentIndex(2);
    form.optionHandlers().UpdateFX();
    EXPECT_EQ(form.Text("Label74"), "30%");
    EXPECT_EQ(form.Text("Label75"), "40%");
    EXPECT_GT(Shown("Image15")->Pixel(0, 0).r, 100) << "lit top-left band";
    form.SetPosition("GaugeBar2", 10);
    form.optionHandlers().UpdateFX();
    EXPECT_EQ(form.Text("Label75"), "100%");

    // Shadow without an alpha mask draws nothing.
    Combo("ComboBox15")->setCurrentIndex(4);
    const Bitmap24 before = *Shown("Image15");
    engine.MaskIndex = 0;
    form.optionHandlers().UpdateFX();
    EXPECT_EQ(*Shown("Image15"), before);
}

TEST_F(OptionHandlersTest, AnalysisMethodButtonsMarkTheLibraryDirtyOnlyOnChange)
{
    struct Case {
        const char* button;
        int method;
        bool dirty;
    };
    engine.AnalysisMethod = 1;
    for (const Case& c : {Case{"RadioButton4", 2, true}, Case{"RadioButton6", 1, true},
                          Case{"RadioButton5", 1, false}, Case{"RadioButton4", 2, true}}) {
        engine.LibraryDirty = false;
        form.SetChecked(c.button, true);
        EXPECT_EQ(engine.AnalysisMethod, c.method) << c.button;
        EXPECT_EQ(engine.LibraryDirty, c.dirty) << c.button;
    }
}

TEST_F(OptionHandlersTest, DuplicatedControlsFollowThePageInFront)
{
    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    pages->setCurrentIndex(0);
    form.SetChecked("CheckBox34", true);
    form.SetChecked("CheckBox30", true);
    form.SetPosition("GaugeBar17", 7);
    engine.RecalculateSize(SizeSender::CellSize);
    EXPECT_TRUE(form.Checked("CheckBox10"));
    EXPECT_TRUE(form.Checked("CheckBox22"));
    EXPECT_EQ(form.Position("GaugeBar3"), 7);

    pages->setCurrentIndex(1);
    form.SetChecked("CheckBox12", true);
    form.SetPosition("GaugeBar3", 2);
    form.optionHandlers().FollowSpecial();
    EXPECT_TRUE(form.Checked("CheckBox33"));
    EXPECT_EQ(form.Position("GaugeBar17"), 2);

    pages->setCurrentIndex(2);
    form.SetChecked("CheckBox22", false);
    EXPECT_FALSE(form.Checked("CheckBox30"));
}

TEST_F(OptionHandlersTest, SmallLabelHandlers)
{
    form.SetPosition("GaugeBar6", 30);
    EXPECT_EQ(form.Text("Label15"), "70 %");
    ASSERT_NE(Shown("Image4"), nullptr);
    EXPECT_EQ(Shown("Image4")->Width(), 48);

    engine.BlendBlurReady = true;
    form.SetPosition("GaugeBar21", 60);
    EXPECT_EQ(form.Text("Label139"), "60 %");
    EXPECT_FALSE(engine.BlendBlurReady);

    form.SetChecked("CheckBox19", true);
    EXPECT_FALSE(Widget("Label61")->isHidden());
    form.SetChecked("CheckBox19", false);
    EXPECT_TRUE(Widget("Label61")->isHidden());

    engine.LibraryDirty = false;
    form.optionHandlers().SetSubCells();
    EXPECT_TRUE(engine.LibraryDirty);
}

} // namespace
