// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/OptionHandlers.h"
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PortableFolder.h"
#include "TestPictures.h"
#include "mainwindow/BuiltInPictures.h"
#include "mainwindow/QtEngineHost.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

// Each test gets a fresh folder, message answerer and window. Members are built in declaration
// order, so folder and answerer exist before the window, and the engine reference can be bound
// only after the window is constructed.
class OptionHandlersTest : public ::testing::Test {
  protected:
    // Start-up must reach Ready. Otherwise the ASSERT stops the test before its body drives any
    // control.
    void SetUp() override { ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready); }

    // Looks up a control and records a failure that names it when the widget is absent, so a
    // visibility check that follows reports which control was missing.
    QWidget* Existing(Control control) const
    {
        QWidget* widget = Widget<QWidget>(form, control);
        EXPECT_NE(widget, nullptr) << control;
        return widget;
    }
    QComboBox* Combo(Control control) const { return Widget<QComboBox>(form, control); }
    // Gives the picture the host currently shows for an image control. Tests check it against
    // nullptr before comparing its pixels.
    const Bitmap24* Shown(Control image) { return form.host().ShownPicture(image); }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    // Tests write engine fields directly to set up a state before moving a control, and read them
    // back to see what a handler changed.
    Engine& engine = form.engine();
};

TEST_F(OptionHandlersTest, QualityGaugeSetsAccuracyLabelAndBlockDemo)
{
    const Bitmap24 eye = LoadFromResource("Eye");
    ASSERT_EQ(eye.Width(), 48);
    // The division count is derived from the cell width, so it is set before the gauge moves. With
    // 24 it stays 12 at both ends of the gauge.
    engine.CellWidth = 24;

    form.SetPosition(Control::Quality, 0);
    EXPECT_EQ(form.Text(Control::QualityValue), "100 %");
    // The accuracy is 116 minus the gauge position: 0 gives 116, 100 gives 16, and 50 later gives
    // 66. The label shows 100 minus the position as a percent.
    EXPECT_EQ(engine.AccuracyValue, 116);
    EXPECT_EQ(engine.CellDivisions, 12);
    ASSERT_NE(Shown(Control::QualityDemo), nullptr);
    // At full quality the demo is the Eye picture unchanged.
    EXPECT_EQ(*Shown(Control::QualityDemo), eye);

    form.SetPosition(Control::Quality, 100);
    EXPECT_EQ(form.Text(Control::QualityValue), "0 %");
    EXPECT_EQ(engine.AccuracyValue, 16);
    EXPECT_EQ(engine.CellDivisions, 12);
    // 4 x 4 blocks of 12 pixels, each the integer mean of its pixels 1..12 in (the
    // last block's row and column 48 fall back on the picture's edge).
    const Bitmap24& demo = *Shown(Control::QualityDemo);
    // Checks three of the 16 blocks: two corners and one inside. The expected red is the integer
    // mean of the 144 pixels from 12i+1 to 12i+12 in each direction. Coordinates past 47 are
    // clamped, so block (3,3) samples 37..48 with column and row 47 counted twice.
    for (const auto& [i, j] : {std::pair{0, 0}, {1, 2}, {3, 3}}) {
        int red = 0;
        for (int x = 12 * i + 1; x <= 12 * (i + 1); ++x)
            for (int y = 12 * j + 1; y <= 12 * (j + 1); ++y)
                red += eye.Pixel(std::min(x, 47), std::min(y, 47)).r;
        // A block's top-left and bottom-right pixels must both equal its mean, showing the block
        // is filled with one value.
        for (const auto& [x, y] : {std::pair{12 * i, 12 * j}, {12 * i + 11, 12 * j + 11}})
            EXPECT_EQ(demo.Pixel(x, y).r, red / 144) << i << "," << j;
    }

    // A wider cell changes the derived count. At position 50 this gives 36 divisions, while the
    // accuracy still follows the position alone.
    engine.CellWidth = 196;
    form.SetPosition(Control::Quality, 50);
    EXPECT_EQ(form.Text(Control::QualityValue), "50 %");
    EXPECT_EQ(engine.AccuracyValue, 66);
    EXPECT_EQ(engine.CellDivisions, 36); // (1.5 x 24 - 12) / 172 x 172 + 12
}

TEST_F(OptionHandlersTest, VariationGaugeFollowsItsTableAndShowsRandomAtForty)
{
    // Each case maps a variation position to the engine's count and two labels. Position 20 gives
    // 40 and "random", and only there does the quality caption read "Randomness"; position 12
    // gives 13 and "< 13".
    struct Case {
        int position, count;
        const char* label22;
        const char* label13;
    };
    // The caption changes but the quality gauge beside it stays where it is.
    form.show();
    Widget<QTabWidget>(form, Control::Pages)->setCurrentIndex(0);
    QCoreApplication::processEvents();
    const QRect gauge = Existing(Control::Quality)->geometry();
    for (const Case& c : {Case{20, 40, "random", "Randomness"}, Case{1, 1, "none", "Quality"},
                          Case{2, 2, "< 2", "Quality"}, Case{12, 13, "< 13", "Quality"}}) {
        form.SetPosition(Control::Variation, c.position);
        EXPECT_EQ(engine.VariationCount, c.count) << c.position;
        EXPECT_EQ(form.Text(Control::VariationValue), c.label22) << c.position;
        EXPECT_EQ(form.Text(Control::QualityCaption), c.label13) << c.position;
        // Events are processed after each caption change so that any relayout has happened before
        // the geometry is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(Existing(Control::Quality)->geometry(), gauge) << c.position;
    }

    // With random variation the quality demo scatters random pixels instead of blocks.
    form.SetPosition(Control::Variation, 20);
    form.SetPosition(Control::Quality, 0);
    // Position 100 means 0 % quality, so random variation adds no pixel and the demo equals Eye.
    // Position 90, which is 10 %, must change at least one pixel.
    form.SetPosition(Control::Quality, 100);
    EXPECT_EQ(*Shown(Control::QualityDemo), LoadFromResource("Eye"))
        << "q = 0 draws no random pixel";
    form.SetPosition(Control::Quality, 90);
    EXPECT_NE(*Shown(Control::QualityDemo), LoadFromResource("Eye"));
}

TEST_F(OptionHandlersTest, PatternPairsShareTheLibraryAnalysis)
{
    // The item texts double as resource names, and the pattern pictures are loaded by them.
    const std::vector<std::string> patterns{"Square", "Mosaic",   "Rectangle",
                                            "Brick",  "Portrait", "Fence"};
    form.SetItems(Control::Pattern, patterns);
    form.SetItems(Control::MaskerPattern, patterns);
    // Within a pair the analysis stays as it was: clean, or dirty from another change.
    struct Case {
        int from, to;
        bool dirtyBefore, dirty;
    };
    // The cases show 0 with 1, and 4 with 5, as pairs that keep the dirty flag as it was. Crossing
    // to another pattern marks it dirty, and so does choosing 3 again over 3.
    for (const Case& c : {Case{0, 1, false, false}, Case{0, 1, true, true}, Case{0, 3, false, true},
                          Case{4, 5, false, false}, Case{4, 5, true, true}, Case{1, 2, false, true},
                          Case{3, 3, false, true}, Case{5, 0, false, true}}) {
        // The combo, the engine's kind and the dirty flag are all set to the case's start. The
        // handler is then called with the combo as its sender, so it runs once per case whatever
        // the index change itself triggered.
        form.SetItemIndex(Control::Pattern, c.from);
        engine.PatternKind = c.from;
        engine.LibraryDirty = c.dirtyBefore;
        form.SetItemIndex(Control::Pattern, c.to);
        form.optionHandlers().SetPattern(Combo(Control::Pattern));
        EXPECT_EQ(engine.PatternKind, c.to);
        EXPECT_EQ(engine.LibraryDirty, c.dirty) << c.from << " -> " << c.to;
        // The Masker page's combo and picture are kept in step with the main pattern choice.
        EXPECT_EQ(Combo(Control::MaskerPattern)->currentIndex(), c.to);
        ASSERT_NE(Shown(Control::PatternPicture), nullptr);
        EXPECT_EQ(*Shown(Control::PatternPicture), LoadFromResource(patterns[std::size_t(c.to)]));
        EXPECT_EQ(*Shown(Control::MaskerPatternPicture), *Shown(Control::PatternPicture));
    }

    // The Masker page's combo follows without touching the analysis.
    engine.LibraryDirty = false;
    // After the last case the index is 0, so moving to 3 crosses pairs. It still leaves the
    // analysis clean, because this combo only mirrors the choice.
    Combo(Control::MaskerPattern)->setCurrentIndex(3);
    EXPECT_EQ(engine.PatternKind, 3);
    EXPECT_EQ(Combo(Control::Pattern)->currentIndex(), 3);
    EXPECT_FALSE(engine.LibraryDirty);
}

TEST_F(OptionHandlersTest, AlphaMaskChoiceShowsItsFileOrWarnsWhenMissing)
{
    // The mask file is found in the Masks folder by the item text plus ".bmp".
    SaveBmp(Bitmap24(30, 20, Rgb8{10, 20, 30}), folder.Path("Masks/m_Star.bmp"));
    form.SetItems(Control::AlphaMask, {"m_None", "m_Star", "m_Gone"});
    engine.LibraryDirty = false;

    Combo(Control::AlphaMask)->setCurrentIndex(1);
    EXPECT_EQ(engine.MaskIndex, 1);
    EXPECT_TRUE(engine.LibraryDirty);
    ASSERT_NE(Shown(Control::AlphaMaskPicture), nullptr);
    EXPECT_EQ(*Shown(Control::AlphaMaskPicture), Bitmap24(30, 20, Rgb8{10, 20, 30}));
    EXPECT_EQ(*Shown(Control::CreatorAlphaMask), *Shown(Control::AlphaMaskPicture));

    // Earlier boxes are cleared so that exactly the box about the missing file is counted. The
    // index still moves to 2, but the shown picture stays the last one that loaded.
    answerer.boxes.clear();
    Combo(Control::AlphaMask)->setCurrentIndex(2);
    EXPECT_EQ(engine.MaskIndex, 2);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].text.find("m_Gone"), std::string::npos);
    EXPECT_EQ(*Shown(Control::AlphaMaskPicture), Bitmap24(30, 20, Rgb8{10, 20, 30}));

    // Called from code with another sender, the handler falls back to no mask.
    form.optionHandlers().SetMask(nullptr);
    EXPECT_EQ(engine.MaskIndex, 0);
    EXPECT_EQ(*Shown(Control::AlphaMaskPicture), Bitmap24(48, 48));
}

TEST_F(OptionHandlersTest, ThirtyTwoBitOverlaySplitsIntoMaskAndOverlayFiles)
{
    // Each quadruple is one pixel. The split files show its first three values in reverse order as
    // the overlay colour, and its fourth value turned into the mask: 0 gives white, 255 gives
    // black.
    SaveBmp32({{30, 20, 10, 0}, {50, 100, 200, 255}}, folder.Path("Masks/o32_Pic.bmp"));
    SaveBmp(Bitmap24(2, 2), folder.Path("Masks/o32_Flat.bmp"));
    form.SetItems(Control::AlphaMask, {"m_None", "m_Round", "m_32BitMask"});
    form.SetItems(Control::Overlay, {"o_None", "o_32BitOverlay"});
    form.SetItems(Control::Overlay32, {"o32_None", "o32_Flat", "o32_Pic"});
    // Entry 1 gets a different factor than entry 2. Finding 2.5 afterwards proves the factor comes
    // from the entry chosen, index 2, and not from another row.
    engine.MaskFactorTables.overlay32[0][1] = 9.0f;
    engine.MaskFactorTables.overlay32[0][2] = 2.5f;

    Combo(Control::Overlay32)->setCurrentIndex(2);
    Bitmap24 mask, overlay, grey;
    ASSERT_TRUE(LoadAnyFile(folder.Path("Masks/m_32BitMask.bmp"), mask).Loaded());
    ASSERT_TRUE(LoadAnyFile(folder.Path("Masks/o_32BitOverlay.bmp"), overlay).Loaded());
    // A third file, o_32BitMask.bmp, is written too and must equal the mask.
    ASSERT_TRUE(LoadAnyFile(folder.Path("Masks/o_32BitMask.bmp"), grey).Loaded());
    EXPECT_EQ(mask.Pixel(0, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(mask.Pixel(1, 0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(grey, mask);
    EXPECT_EQ(overlay.Pixel(0, 0), (Rgb8{10, 20, 30}));
    EXPECT_EQ(overlay.Pixel(1, 0), (Rgb8{200, 100, 50}));
    // The entries that name the split files are chosen, with the chosen entry's F1.
    EXPECT_EQ(engine.MaskIndex, 2);
    EXPECT_EQ(engine.OverlayIndex, 1);
    EXPECT_EQ(Combo(Control::AlphaMask)->currentIndex(), 2);
    EXPECT_EQ(Combo(Control::Overlay)->currentIndex(), 1);
    EXPECT_EQ(*Shown(Control::AlphaMaskPicture), mask);
    // The chosen factor is copied into the mask table at the mask's index, 2, and into the overlay
    // table at the overlay's index, 1.
    EXPECT_EQ(engine.MaskFactorTables.alphaMask[0][2], 2.5f);
    EXPECT_EQ(engine.MaskFactorTables.overlay[0][1], 2.5f);

    // A picture without alpha is refused; only the chosen position changes.
    answerer.boxes.clear();
    // o32_Flat is a 24-bit file, so it is refused with a box. The 32-bit index still records 1,
    // but the mask and overlay choices stay as they were.
    Combo(Control::Overlay32)->setCurrentIndex(1);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "Invalid 32bit bitmap or corrupt alpha channel in bitmap");
    EXPECT_EQ(form.optionHandlers().Overlay32Index, 1);
    EXPECT_EQ(engine.MaskIndex, 2);

    // Choosing none resets both lists to their first entry and shows the m_Empty resource as the
    // mask.
    Combo(Control::Overlay32)->setCurrentIndex(0);
    EXPECT_EQ(engine.MaskIndex, 0);
    EXPECT_EQ(engine.OverlayIndex, 0);
    EXPECT_EQ(Combo(Control::AlphaMask)->currentIndex(), 0);
    EXPECT_EQ(*Shown(Control::AlphaMaskPicture), LoadFromResource("m_Empty"));
}

TEST_F(OptionHandlersTest, ThirtyTwoBitOverlayIsRefusedWithoutItsListEntries)
{
    // The alpha-mask list lacks the m_32BitMask entry, so the choice is refused before any split
    // file is written. The box names that entry, and both indices stay 0.
    SaveBmp32({{30, 20, 10, 0}}, folder.Path("Masks/o32_Pic.bmp"));
    form.SetItems(Control::AlphaMask, {"m_None"});
    form.SetItems(Control::Overlay, {"o_None", "o_32BitOverlay"});
    form.SetItems(Control::Overlay32, {"o32_None", "o32_Pic"});
    answerer.boxes.clear();

    Combo(Control::Overlay32)->setCurrentIndex(1);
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
    // A null caption means the label, its gauge and its value label are all hidden. Effects 0 and
    // 6 show no parameter, and only effect 4 shows the shadow steppers. Effect 1 lists sub-types
    // but has no caption for them.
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
        Combo(Control::Effect)->setCurrentIndex(c.effect);
        // The handler is called with the combo as sender so each effect's layout is applied once
        // before it is checked. The sub-type list must also start at its first entry.
        form.optionHandlers().SelectGraphicFX(Combo(Control::Effect));
        const auto expectShown = [&](const char* caption, Control label,
                                     std::initializer_list<Control> controls) {
            EXPECT_EQ(Existing(label)->isHidden(), caption == nullptr) << c.effect << " " << label;
            if (caption) {
                EXPECT_EQ(form.Text(label), caption) << c.effect;
            }
            for (const Control control : controls)
                EXPECT_EQ(Existing(control)->isHidden(), caption == nullptr)
                    << c.effect << " " << control;
        };
        expectShown(c.gauge1, Control::EffectDepthCaption,
                    {Control::EffectDepth, Control::EffectDepthValue});
        expectShown(c.gauge2, Control::EffectAmountCaption,
                    {Control::EffectAmount, Control::EffectAmountValue});
        expectShown(c.styleCaption, Control::EffectStyleCaption, {});
        EXPECT_EQ(Existing(Control::EffectStyle)->isHidden(), c.styles.empty()) << c.effect;
        if (!c.styles.empty()) {
            EXPECT_EQ(form.Items(Control::EffectStyle), c.styles);
            EXPECT_EQ(Combo(Control::EffectStyle)->currentIndex(), 0);
        }
        for (const Control stepper :
             {Control::ShadowXStep, Control::ShadowYStep, Control::ShadowX, Control::ShadowY})
            EXPECT_EQ(Existing(stepper)->isHidden(), !c.steppers) << c.effect << " " << stepper;
    }

    // A new sub-type keeps the list and the choice.
    Combo(Control::Effect)->setCurrentIndex(5);
    // The loop left effect 6, so effect 5 is chosen first. Then picking its third sub-type must
    // keep both the list and that index.
    Combo(Control::EffectStyle)->setCurrentIndex(2);
    EXPECT_EQ(Combo(Control::EffectStyle)->currentIndex(), 2);
    EXPECT_EQ(form.Items(Control::EffectStyle)[2], "Sine x Sine");
}

TEST_F(OptionHandlersTest, EffectPreviewUsesTheLibraryPictureAndGaugeLabelsShowPercent)
{
    SaveBmp(Bitmap24(40, 40, Rgb8{100, 100, 100}), folder.Path("cell.bmp"));
    // The preview draws the library picture named by the preview index, here a flat grey cell of
    // 100.
    engine.CellFileNames[1] = folder.Path("cell.bmp");
    engine.EffectPreviewPicture = 1;
    form.SetPosition(Control::EffectDepth, 3);
    form.SetPosition(Control::EffectAmount, 4);

    // For the flat cell, emboss gives (255 - 100 + 100) >> 1 = 127 in each channel.
    Combo(Control::Effect)->setCurrentIndex(6); // Emboss: (255 - 100 + 100) >> 1
    ASSERT_NE(Shown(Control::EffectPicture), nullptr);
    EXPECT_EQ(Shown(Control::EffectPicture)->Pixel(0, 0), (Rgb8{127, 127, 127}));

    Combo(Control::Effect)->setCurrentIndex(2);
    form.optionHandlers().UpdateFX();
    // Gauge labels show ten times the position as a percent: 3 gives "30%", and 10 gives "100%".
    EXPECT_EQ(form.Text(Control::EffectDepthValue), "30%");
    EXPECT_EQ(form.Text(Control::EffectAmountValue), "40%");
    EXPECT_GT(Shown(Control::EffectPicture)->Pixel(0, 0).r, 100) << "lit top-left band";
    form.SetPosition(Control::EffectAmount, 10);
    form.optionHandlers().UpdateFX();
    EXPECT_EQ(form.Text(Control::EffectAmountValue), "100%");

    // Shadow without an alpha mask draws nothing.
    Combo(Control::Effect)->setCurrentIndex(4);
    const Bitmap24 before = *Shown(Control::EffectPicture);
    // With no alpha mask chosen, the shadow leaves the preview exactly as the previous effect drew
    // it.
    engine.MaskIndex = 0;
    form.optionHandlers().UpdateFX();
    EXPECT_EQ(*Shown(Control::EffectPicture), before);
}

TEST_F(OptionHandlersTest, AnalysisMethodButtonsMarkTheLibraryDirtyOnlyOnChange)
{
    struct Case {
        Control button;
        int method;
        bool dirty;
    };
    // The dirty flag is cleared before each click, so each case sees only its own change. Colour
    // impression and average colours both map to method 1, so switching between them leaves the
    // analysis clean.
    engine.AnalysisMethod = 1;
    for (const Case& c :
         {Case{Control::PixelComparison, 2, true}, Case{Control::ColorImpression, 1, true},
          Case{Control::AverageColors, 1, false}, Case{Control::PixelComparison, 2, true}}) {
        engine.LibraryDirty = false;
        form.SetChecked(c.button, true);
        EXPECT_EQ(engine.AnalysisMethod, c.method) << c.button;
        EXPECT_EQ(engine.LibraryDirty, c.dirty) << c.button;
    }
}

TEST_F(OptionHandlersTest, DuplicatedControlsFollowThePageInFront)
{
    auto* pages = Widget<QTabWidget>(form, Control::Pages);
    pages->setCurrentIndex(0);
    // On the first page the special controls are the source. The size recalculation copies them to
    // the random-build, canvas and amount controls.
    form.SetChecked(Control::SpecialRandomBuild, true);
    form.SetChecked(Control::ColoredCanvas, true);
    form.SetPosition(Control::SpecialPatternAmount, 7);
    engine.RecalculateSize(SizeSender::CellSize);
    EXPECT_TRUE(form.Checked(Control::RandomBuild));
    EXPECT_TRUE(form.Checked(Control::StartColoredCanvas));
    EXPECT_EQ(form.Position(Control::RandomPatternAmount), 7);

    // On the second page the copy runs the other way, through FollowSpecial.
    pages->setCurrentIndex(1);
    form.SetChecked(Control::RandomPattern, true);
    form.SetPosition(Control::RandomPatternAmount, 2);
    form.optionHandlers().FollowSpecial();
    EXPECT_TRUE(form.Checked(Control::SpecialPattern));
    EXPECT_EQ(form.Position(Control::SpecialPatternAmount), 2);

    pages->setCurrentIndex(2);
    // On the third page, unchecking the start canvas box alone unchecks its twin.
    form.SetChecked(Control::StartColoredCanvas, false);
    EXPECT_FALSE(form.Checked(Control::ColoredCanvas));
}

TEST_F(OptionHandlersTest, SmallLabelHandlers)
{
    // The blend preview lays the "Eye" picture over "Puppets" at half the blend:
    // (a x eye + (100 - a) x puppets) div 100 with a = (100 - gauge) div 2.
    const Bitmap24 eye = LoadFromResource("Eye"), puppets = LoadFromResource("Puppets");
    ASSERT_EQ(eye.Width(), puppets.Width());
    ASSERT_NE(eye, puppets);
    const struct {
        int gauge;
        const char* label;
        int a;
    } blends[] = {{30, "70 %", 35}, {100, "0 %", 0}, {0, "100 %", 50}};
    for (const auto& c : blends) {
        SCOPED_TRACE(c.gauge);
        form.SetPosition(Control::BlendAmount, c.gauge);
        EXPECT_EQ(form.Text(Control::BlendAmountValue), c.label);
        const Bitmap24* shown = Shown(Control::BlendDemo);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->Width(), puppets.Width());
        ASSERT_EQ(shown->Height(), puppets.Height());
        // Every pixel and channel is compared with integer division, so any rounding difference
        // fails at the first pixel it appears in.
        for (int y = 0; y < puppets.Height(); ++y)
            for (int x = 0; x < puppets.Width(); ++x) {
                const Rgb8 e = eye.Pixel(x, y), p = puppets.Pixel(x, y);
                const auto mix = [&](int over, int under) {
                    return std::uint8_t((c.a * over + (100 - c.a) * under) / 100);
                };
                ASSERT_EQ(shown->Pixel(x, y), (Rgb8{mix(e.r, p.r), mix(e.g, p.g), mix(e.b, p.b)}))
                    << x << "," << y;
            }
    }

    // Moving the blur gauge clears the ready flag so the blurred blend is rebuilt. Unlike the
    // blend, its label is the position itself.
    engine.BlendBlurReady = true;
    form.SetPosition(Control::BlurAmount, 60);
    EXPECT_EQ(form.Text(Control::BlurAmountValue), "60 %");
    EXPECT_FALSE(engine.BlendBlurReady);

    form.SetChecked(Control::UseEveryPicture, true);
    EXPECT_FALSE(Existing(Control::NoColorMatchWarning)->isHidden());
    form.SetChecked(Control::UseEveryPicture, false);
    EXPECT_TRUE(Existing(Control::NoColorMatchWarning)->isHidden());

    // Changing sub-cells marks the library analysis dirty even from a clean state.
    engine.LibraryDirty = false;
    form.optionHandlers().SetSubCells();
    EXPECT_TRUE(engine.LibraryDirty);
}

} // namespace
