// SPDX-License-Identifier: GPL-3.0-or-later
// The "Masker " page driven as a user drives it: masks, overlays, effects and the
// check boxes chosen on the page, then a run or a preview whose cells show each choice.
//
// Covered elsewhere: the alpha-mask combo's pictures and its missing file
// (OptionHandlersTest), the 32-bit overlay split, the effect combo's captions and
// sub-types and the effect preview picture (OptionHandlersTest), the shadow steppers
// (PostStagePageTest), "Random build" with "Auto rebuild" (CreatorOptionsTest), the
// duplicated controls of the "Special" page (OptionHandlersTest), "Mask settings"
// (IniManagerTest, SmallServicesTest), a mask that lets the background through
// (CreateRunTest).
#include "Canvas.h"
#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "RasterRangeBars.h"
#include "WidgetInput.h"
#include "mainwindow/QtEngineHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The plain source, and a library whose every colour has a red above 224, so that
// "Merge white" lets the source through every cell. No library colour is the source's.
constexpr Rgb8 kSource{200, 100, 50};
const std::vector<Rgb8> kLibrary{{240, 240, 240}, {250, 230, 230}, {230, 250, 250}};
constexpr Rgb8 kOverlayDark{0, 90, 0}; // red 0: below any threshold

bool IsLibraryColour(Rgb8 colour)
{
    return std::find(kLibrary.begin(), kLibrary.end(), colour) != kLibrary.end();
}

/// A 16 x 16 picture: `left` over the left half, `right` over the right half.
Bitmap24 Halves(Rgb8 left, Rgb8 right)
{
    Bitmap24 picture(16, 16, right);
    FillRect(picture, {0, 0, 8, 16}, left);
    return picture;
}

/// Types `text` into `edit` key by key, after selecting what it holds.
void TypeInto(QLineEdit& edit, const QString& text)
{
    edit.setFocus();
    edit.selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&edit, &press);
    }
}

class MaskerPage : public ::testing::Test {
  protected:
    void SetUp() override
    {
        constexpr Rgb8 white{255, 255, 255}, black{0, 0, 0};
        folder.AddLibrary("Pale", kLibrary);
        folder.AddSource("source.bmp", Bitmap24(96, 64, kSource));
        SaveBmp(Halves(white, black), folder.Path("Masks/m_Half.bmp"));
        SaveBmp(Halves(kOverlayDark, white), folder.Path("Masks/o_Dark.bmp"));
        SaveBmp(Halves(white, black), folder.Path("Masks/s_Left.bmp"));
        SaveBmp(Halves(white, black), folder.Path("Masks/s_Open.bmp"));
        IniFile settings = folder.Settings();
        const auto list = [&](const char* section, const char* count, const char* entry,
                              const char* factor,
                              std::vector<std::pair<const char*, const char*>> entries) {
            settings.WriteInteger(section, count, int(entries.size()));
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const std::string k = std::to_string(i + 1);
                settings.WriteString(section, entry + k, entries[i].first);
                settings.WriteString(section, factor + k, entries[i].second);
            }
        };
        settings.WriteInteger("Patterns", "Number of patterns", 2);
        settings.WriteString("Patterns", "Pattern 1", "Square.bmp");
        settings.WriteString("Patterns", "Pattern 2", "Mosaic.bmp");
        list("AlfaMasks", "Number of masks", "Mask ", "Mask Factor ",
             {{"m_Half.bmp", "1, 0, 0, 0"}});
        list("Overlays", "Number of overlays", "Overlay ", "Overlay Factor ",
             {{"o_Dark.bmp", "1, 128"}});
        // s_Left draws only the cells over its white half; s_Open, the same picture,
        // draws every cell.
        list("SourceMasks", "Number of masks", "Mask ", "Mask Factor ",
             {{"s_Left.bmp", "128, 0"}, {"s_Open.bmp", "0, 0"}});

        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ChooseQuickRunOptions(form, folder);
        // Cells in their library colours: no blend, no colouring towards the source.
        for (const Control box : {Control::Blend, Control::ColorizeCells})
            if (Checkbox(box)->isChecked())
                Checkbox(box)->click();
        Widget<QTabWidget>(form, Control::Pages)->setCurrentIndex(1);
        ASSERT_EQ(Combo(Control::AlphaMask)->itemText(1), "m_Half");
        ASSERT_EQ(Combo(Control::Overlay)->itemText(1), "o_Dark");
        ASSERT_EQ(Combo(Control::SourceMask)->itemText(2), "s_Open");
    }

    Engine& engine() { return form.engine(); }
    QComboBox* Combo(Control control) { return Widget<QComboBox>(form, control); }
    QCheckBox* Checkbox(Control control) { return Widget<QCheckBox>(form, control); }
    const Bitmap24* Shown(Control image) { return form.host().ShownPicture(image); }
    void Create() { Widget<QPushButton>(form, Control::Create)->click(); }
    /// A gauge moved to `position` and let go, as the mouse does.
    void MoveGauge(Control gauge, int position)
    {
        form.SetPosition(gauge, position);
        Release(*Widget<TGaugeBar>(form, gauge), QPoint(2, 2));
    }

    /// The result's pixel at the fractions (`fx`, `fy`) of cell (`column`, `row`).
    Rgb8 CellPixel(int column, int row, double fx, double fy)
    {
        const int w = engine().CellWidth, h = engine().CellHeight;
        return engine().ResultBitmap.Pixel((column - 1) * w + int(fx * w),
                                           (row - 1) * h + int(fy * h));
    }
    bool Logged(const std::string& line)
    {
        const std::vector<std::string>& log = engine().RunLog;
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
};

} // namespace

TEST_F(MaskerPage, OverlayAndSourceMaskChoicesReachTheEngineAndShowTheirPictures)
{
    Combo(Control::Overlay)->setCurrentIndex(1);
    EXPECT_EQ(engine().OverlayIndex, 1);
    ASSERT_NE(Shown(Control::OverlayPicture), nullptr);
    EXPECT_EQ(*Shown(Control::OverlayPicture), Halves(kOverlayDark, {255, 255, 255}));

    Combo(Control::SourceMask)->setCurrentIndex(1);
    EXPECT_EQ(engine().SourceMaskIndex, 1);
    ASSERT_NE(Shown(Control::SourceMaskFull), nullptr);
    EXPECT_EQ(*Shown(Control::SourceMaskFull), Halves({255, 255, 255}, {0, 0, 0}));
    // The renderer samples the mask at the size of its thumbnail.
    const Bitmap24& sampled = engine().SourceMaskPicture;
    ASSERT_FALSE(sampled.IsEmpty());
    EXPECT_EQ(sampled.Pixel(0, 0).r, 255);
    EXPECT_EQ(sampled.Pixel(sampled.Width() - 1, 0).r, 0);

    Combo(Control::SourceMask)->setCurrentIndex(0);
    EXPECT_EQ(engine().SourceMaskIndex, 0);
}

// Overlay o_Dark: red 0 on the left half, white on the right.
TEST_F(MaskerPage, TheOverlayTypeDecidesHowTheOverlayMeetsTheCell)
{
    Combo(Control::Overlay)->setCurrentIndex(1);
    const struct {
        Control type;
        Rgb8 left;         // under the overlay's dark half
        bool libraryRight; // the right half keeps the library colour, else the cell's mean
    } types[] = {
        {Control::OverlayAverageMix, kOverlayDark, true}, // red 0 <= F2: the overlay's colour
        {Control::OverlayTransparent, {0, 0, 0}, true},   // multiplied by red 0
        {Control::OverlayColorize, {0, 0, 0}, false},     // multiplied, cells in the source's mean
    };
    for (const auto& t : types) {
        SCOPED_TRACE(ObjectName(t.type));
        Widget<QRadioButton>(form, t.type)->click();
        Create();
        for (const auto& [column, row] : {std::pair{1, 1}, {3, 2}}) {
            EXPECT_EQ(CellPixel(column, row, 0.25, 0.5), t.left);
            const Rgb8 right = CellPixel(column, row, 0.75, 0.5);
            if (t.libraryRight) {
                EXPECT_TRUE(IsLibraryColour(right)) << int(right.r) << "," << int(right.g);
            } else {
                EXPECT_EQ(right, kSource);
            }
        }
    }
}

TEST_F(MaskerPage, SourceMaskSkipsDarkCellsAndUseAsAlphaBlendsThroughIt)
{
    const int last = [&] {
        Combo(Control::SourceMask)->setCurrentIndex(1); // s_Left, threshold 128
        Create();
        return engine().CellsAcross;
    }();
    ASSERT_GE(last, 4);
    EXPECT_TRUE(IsLibraryColour(CellPixel(1, 1, 0.5, 0.5)));
    EXPECT_EQ(CellPixel(last, 1, 0.5, 0.5), kSource) << "the source shows where no cell is drawn";

    // s_Open draws every cell; "Use as Alpha" then blends the source in where the mask
    // is dark, even with "Blend" off.
    Combo(Control::SourceMask)->setCurrentIndex(2);
    for (const bool asAlpha : {false, true}) {
        SCOPED_TRACE(asAlpha);
        if (Checkbox(Control::UseAsAlpha)->isChecked() != asAlpha)
            Checkbox(Control::UseAsAlpha)->click();
        Create();
        EXPECT_TRUE(IsLibraryColour(CellPixel(1, 1, 0.5, 0.5)));
        const Rgb8 right = CellPixel(last, 1, 0.5, 0.5);
        if (asAlpha) {
            EXPECT_EQ(right, kSource);
        } else {
            EXPECT_TRUE(IsLibraryColour(right));
        }
    }
}

TEST_F(MaskerPage, MergeWhiteLetsTheResultThroughPalePixels)
{
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge);
        if (Checkbox(Control::MergeWhite)->isChecked() != merge)
            Checkbox(Control::MergeWhite)->click();
        Create();
        const Rgb8 pixel = CellPixel(2, 2, 0.5, 0.5);
        if (merge) {
            EXPECT_EQ(pixel, kSource);
        } else {
            EXPECT_TRUE(IsLibraryColour(pixel));
        }
    }
}

// The alpha mask m_Half keeps the left half of each cell; the right half shows the
// canvas beneath.
TEST_F(MaskerPage, ColoredCanvasShowsUnderTheMaskedHalf)
{
    Combo(Control::AlphaMask)->setCurrentIndex(1);
    // The colour is chosen once, on the "Special" page: a run without the box paints
    // no canvas but keeps the choice, which the page's swatch still shows, for the next.
    {
        DialogAnswerer dialogs;
        dialogs.colour = QColor(10, 200, 10);
        Widget<QPushButton>(form, Control::CanvasColourChoose)->click();
        ASSERT_EQ(dialogs.answered, 1);
    }
    for (const bool canvas : {false, true}) {
        SCOPED_TRACE(canvas);
        if (Checkbox(Control::StartColoredCanvas)->isChecked() != canvas)
            Checkbox(Control::StartColoredCanvas)->click();
        Create();
        EXPECT_TRUE(IsLibraryColour(CellPixel(2, 1, 0.25, 0.5)));
        EXPECT_EQ(CellPixel(2, 1, 0.75, 0.5), (canvas ? Rgb8{10, 200, 10} : kSource));
        EXPECT_EQ(engine().CanvasColor, (Rgb8{10, 200, 10}));
        EXPECT_EQ(
            Widget<QWidget>(form, Control::MaskerCanvasColour)->palette().color(QPalette::Window),
            QColor(10, 200, 10));
    }
}

TEST_F(MaskerPage, RotationAndSizeBoxesTurnAndShrinkTheMask)
{
    Combo(Control::AlphaMask)->setCurrentIndex(1);
    const auto type = [&](Control edit, const char* text) {
        TypeInto(*Widget<QLineEdit>(form, edit), text);
    };
    type(Control::RotateFrom, "90");
    type(Control::RotateTo, "90");
    type(Control::MaskMinimumSize, "100");
    Create();
    EXPECT_TRUE(IsLibraryColour(CellPixel(1, 1, 0.25, 0.5))) << "not rotated without the box";
    EXPECT_EQ(CellPixel(1, 1, 0.75, 0.5), kSource);

    // A quarter turn lays the open half above or below the kept one.
    Checkbox(Control::RotateMasks)->click();
    Create();
    EXPECT_TRUE(Logged("Random rotate mask between: 90 and 90"));
    for (const double fx : {0.25, 0.75}) {
        const Rgb8 top = CellPixel(2, 2, fx, 0.25), bottom = CellPixel(2, 2, fx, 0.75);
        EXPECT_NE(IsLibraryColour(top), IsLibraryColour(bottom)) << fx;
        EXPECT_TRUE(top == kSource || bottom == kSource) << fx;
    }

    // Sizes down to a tenth: masks at 40 % or less leave the point a quarter in open,
    // four sizes out of ten, in cells taken at random.
    type(Control::RotateFrom, "0");
    type(Control::RotateTo, "0");
    type(Control::MaskMinimumSize, "10");
    Checkbox(Control::RandomMaskSize)->click();
    Create();
    EXPECT_TRUE(Logged("Random mask size, minimum value: 10%"));
    int open = 0;
    for (int column = 1; column <= engine().CellsAcross; ++column)
        for (int row = 1; row <= engine().CellsDown; ++row)
            open += CellPixel(column, row, 0.25, 0.5) == kSource;
    EXPECT_GT(open, 0);
    EXPECT_LT(open, engine().CellsAcross * engine().CellsDown);
}

TEST_F(MaskerPage, EffectAndItsGaugesShapeEveryCell)
{
    auto* effect = Combo(Control::Effect);
    effect->setCurrentIndex(
        6); // Emboss: (255 - c + c) >> 1 where the pixel three right and one down is the same
    Create();
    EXPECT_EQ(CellPixel(2, 2, 0, 0), (Rgb8{127, 127, 127}));

    // Buttonize Square: a band of Trunc(width x depth / 25) + 1 rows lit by amount x 20.
    effect->setCurrentIndex(2);
    MoveGauge(Control::EffectDepth, 5);
    MoveGauge(Control::EffectAmount, 2);
    EXPECT_EQ(form.Text(Control::EffectDepthValue), "50%");
    EXPECT_EQ(form.Text(Control::EffectAmountValue), "20%");
    Create();
    const int w = engine().CellWidth, h = engine().CellHeight;
    const int band = w * 5 / 25;
    ASSERT_LT(band + 1, h / 2);
    const Rgb8 plain = CellPixel(2, 2, 0.5, 0.5);
    ASSERT_TRUE(IsLibraryColour(plain));
    const auto lighten = [](std::uint8_t c) { return std::uint8_t((255 - c) * 40 / 255 + c); };
    const Rgb8 lit{lighten(plain.r), lighten(plain.g), lighten(plain.b)};
    const Bitmap24& result = engine().ResultBitmap;
    const int x = w + w / 2, y = h; // top edge of cell (2, 2)
    EXPECT_EQ(result.Pixel(x, y), lit);
    EXPECT_EQ(result.Pixel(x, y + band), lit);
    EXPECT_EQ(result.Pixel(x, y + band + 1), plain);
}

TEST_F(MaskerPage, RandomPatternScalesTheCellsOfTheResult)
{
    const int across = engine().CellsAcross, side = engine().CellWidth;
    // The 3:2 source fills the width of an A5 sheet turned landscape: 210 mm at 50 dpi.
    const int width = 50 * 210 * 10 / 254;
    ASSERT_EQ(across, width / side);

    // With "Random pattern" off its gauge changes nothing.
    form.SetPosition(Control::RandomPatternAmount, 5);
    EXPECT_EQ(engine().CellsAcross, across);
    const struct {
        int position;
        int patternSide; // Trunc(Exp(position x -0.22) x 2 x side)
    } cases[] = {{5, int(std::exp(5 * -0.22) * 2.0 * side)}, {0, 2 * side}};
    Checkbox(Control::RandomPattern)->click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        form.SetPosition(Control::RandomPatternAmount, c.position);
        EXPECT_EQ(engine().CellsAcross, width / c.patternSide);
        EXPECT_TRUE(form.Checked(Control::SpecialPattern)) << "the Special page follows";
        EXPECT_EQ(form.Position(Control::SpecialPatternAmount), c.position);
    }
    Checkbox(Control::RandomPattern)->click();
    EXPECT_EQ(engine().CellsAcross, across);
}

TEST_F(MaskerPage, PreviewButtonBuildsThePreviewAndRestoresTheOptions)
{
    form.show();
    engine().ResultBitmap = Bitmap24();
    Widget<QPushButton>(form, Control::MaskerPreview)->click();
    EXPECT_FALSE(engine().ResultBitmap.IsEmpty());
    ASSERT_NE(Shown(Control::ZoomPreview), nullptr);
    EXPECT_FALSE(Shown(Control::ZoomPreview)->IsEmpty());
    EXPECT_EQ(engine().PreviewMode, 0);
    EXPECT_EQ(Combo(Control::CellSize)->currentIndex(), 0);
    EXPECT_EQ(Combo(Control::Density)->currentIndex(), 0);
}

// With "Auto rebuild" on, the page's choices rebuild the preview at once; without it
// only the preview buttons do.
TEST_F(MaskerPage, ChoicesRebuildThePreviewOnlyWithAutoRebuild)
{
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"alpha mask",
         [&] {
             Combo(Control::AlphaMask)
                 ->setCurrentIndex(1 - Combo(Control::AlphaMask)->currentIndex());
         }},
        {"overlay",
         [&] {
             Combo(Control::Overlay)->setCurrentIndex(1 - Combo(Control::Overlay)->currentIndex());
         }},
        {"pattern",
         [&] {
             Combo(Control::MaskerPattern)
                 ->setCurrentIndex(1 - Combo(Control::MaskerPattern)->currentIndex());
         }},
        {"average mix", [&] { Widget<QRadioButton>(form, Control::OverlayAverageMix)->click(); }},
        {"colorize", [&] { Widget<QRadioButton>(form, Control::OverlayColorize)->click(); }},
        {"transparent", [&] { Widget<QRadioButton>(form, Control::OverlayTransparent)->click(); }},
        {"depth released", [&] { MoveGauge(Control::EffectDepth, 4); }},
        {"amount released", [&] { MoveGauge(Control::EffectAmount, 6); }},
        {"random pattern", [&] { Checkbox(Control::RandomPattern)->click(); }},
    };
    ASSERT_GE(Combo(Control::MaskerPattern)->count(), 2);
    for (const bool autoRebuild : {false, true}) {
        if (Checkbox(Control::AutoRebuild)->isChecked() != autoRebuild)
            Checkbox(Control::AutoRebuild)->click();
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (autoRebuild ? " with" : " without"));
            engine().ResultBitmap = Bitmap24();
            c.change();
            EXPECT_EQ(!engine().ResultBitmap.IsEmpty(), autoRebuild);
        }
    }
}

TEST_F(MaskerPage, ResetClearsTheMasksEffectAndBoxes)
{
    for (const Control box : {Control::RandomBuild, Control::AutoRebuild, Control::RandomPattern,
                              Control::ColorizeCells, Control::UseAsAlpha})
        form.SetChecked(box, true);
    Widget<QRadioButton>(form, Control::OverlayColorize)->click();
    Combo(Control::AlphaMask)->setCurrentIndex(1);
    Combo(Control::Overlay)->setCurrentIndex(1);
    Combo(Control::SourceMask)->setCurrentIndex(1);
    Combo(Control::Effect)->setCurrentIndex(3);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "masker-before-reset");

    Widget<QPushButton>(form, Control::MaskerReset)->click();
    for (const Control box : {Control::RandomBuild, Control::AutoRebuild, Control::RandomPattern,
                              Control::ColorizeCells, Control::UseAsAlpha})
        EXPECT_FALSE(form.Checked(box)) << box;
    EXPECT_TRUE(form.Checked(Control::OverlayTransparent));
    for (const Control combo : {Control::AlphaMask, Control::Overlay, Control::SourceMask,
                                Control::Effect, Control::Overlay32})
        EXPECT_EQ(Combo(combo)->currentIndex(), 0) << combo;
    EXPECT_EQ(engine().MaskIndex, 0);
    EXPECT_EQ(engine().OverlayIndex, 0);
    EXPECT_EQ(engine().SourceMaskIndex, 0);
    EXPECT_TRUE(Widget<QWidget>(form, Control::EffectDepth)->isHidden());
    const MosaicOptions options = form.Options();
    EXPECT_EQ(options.effectIndex, 0);
    EXPECT_FALSE(options.averageMix);
    EXPECT_FALSE(options.colorize);

    QCoreApplication::processEvents();
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "masker-after-reset");
}

// The effect combos' own item texts fit their boxes whole, whichever effect is shown.
TEST_F(MaskerPage, EffectChoicesFitTheirBoxes)
{
    form.show();
    const auto cutTexts = [](const QComboBox& combo) {
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        const int room =
            combo.style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
                .width();
        std::vector<std::string> cut;
        for (int i = 0; i < combo.count(); ++i)
            if (combo.fontMetrics().horizontalAdvance(combo.itemText(i)) > room)
                cut.push_back(combo.itemText(i).toStdString());
        return cut;
    };
    auto* effect = Combo(Control::Effect);
    for (int i = 0; i < effect->count(); ++i) {
        SCOPED_TRACE(effect->itemText(i).toStdString());
        effect->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(*effect), std::vector<std::string>{});
        EXPECT_EQ(cutTexts(*Combo(Control::EffectStyle)), std::vector<std::string>{});
    }
}
