// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/OptionHandlers.h"
#include "ui_MainWindow.h"

#include "Canvas.h"
#include "Engine.h"
#include "PathText.h"
#include "PictureFile.h"
#include "Random.h"
#include "RasterRangeBars.h"
#include "cells/Bmp32.h"
#include "cells/CellEffects.h"
#include "mainwindow/BuiltInPictures.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"

#include <QColorDialog>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Side in pixels that the quality demo helpers assume. SetAccuracy draws no demo unless the "Eye"
// picture is exactly this size.
constexpr int kDemoSide = 48;
/// Blocks per side of the quality demo, by t = Trunc(q / 100 x 12), 0..11.
constexpr std::array<int, 12> kAccuracyBlocks{4, 4, 6, 6, 8, 8, 8, 12, 12, 24, 24, 24};
/// `VariationCount` by the variation gauge's position 1..20.
constexpr std::array<int, 20> kVariationTable{1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                              11, 13, 15, 18, 21, 24, 28, 32, 36, 40};
// The last entry of kVariationTable. When VariationCount equals it, SetVariation shows "random"
// and the caption "Randomness", and SetAccuracy scatters random pixels instead of reducing to
// blocks.
constexpr int kRandomVariation = 40;
// Resource number of pattern 0. SetPattern loads the picture numbered this plus PatternKind.
constexpr int kFirstPatternPicture = 6;
// Resource that UpdateFX shows before it draws a shadow, so a mask file that fails to load leaves
// this picture in place.
constexpr int kEmptyMaskPicture = 14;
// The alpha mask is stretched to this square before casting the shadow. The shadow picture's side
// is Trunc(47 x 1.8) = Trunc(84.6) = 84.
constexpr int kShadowMaskSide = 47;
// Shown by Apply32BitOverlay when either list lacks the entry named by kSplitMaskName or
// kSplitOverlayName.
constexpr const char* kSplitEntriesMissing =
    "The 32-bit overlay needs the entry \"m_32BitMask\" in the alpha mask list and "
    "\"o_32BitOverlay\" in the overlay list.";

int Trunc(double value)
{
    // Truncates toward zero rather than flooring, so 2.7 gives 2 and -2.7 gives -2.
    return int(std::trunc(value));
}

/// Patterns 0/1, 2/3 and 4/5 share one library analysis.
bool SharePatternAnalysis(int a, int b)
{
    // Equal indexes return false, so choosing the same pattern again on `Pattern` still marks the
    // library dirty. For example, 2 and 3 give 1 == 1 and share, while 5 and 6 do not, because 6
    // is above 5.
    return a != b && a >= 0 && b >= 0 && a / 2 == b / 2 && a <= 5 && b <= 5;
}

/// Every pixel of `picture` in k x k blocks of side 48 div k, each the integer mean
/// of its pixels; the sampled rows and columns start one pixel into the block and
/// stop at the picture's edge.
void ReduceToBlocks(Bitmap24& picture, int k)
{
    // Block side: k = 4 gives 12, k = 12 gives 4. Each k in kAccuracyBlocks divides 48, so the
    // blocks tile the picture with no remainder.
    const int s = kDemoSide / k;
    // Sampling reaches column and row 48 in the last block, so coordinates are clamped to 47.
    const int last = kDemoSide - 1;
    // The means are read from this copy. Each block's samples run one pixel into the next block,
    // which FillRect may already have overwritten in `picture`.
    const Bitmap24 original = picture;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            // Int sums cannot overflow here: the largest block sum is 255 x 12 x 12.
            int r = 0, g = 0, b = 0;
            // Samples s columns shifted by one. With k = 4, block 0 reads columns 1 to 12, not 0
            // to 11.
            for (int x = s * i + 1; x <= s * (i + 1); ++x)
                for (int y = s * j + 1; y <= s * (j + 1); ++y) {
                    const Rgb8 c = original.Pixel(std::min(x, last), std::min(y, last));
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            // Integer division truncates the mean, and the result always fits a byte because each
            // sample is at most 255.
            const Rgb8 mean{std::uint8_t(r / (s * s)), std::uint8_t(g / (s * s)),
                            std::uint8_t(b / (s * s))};
            // Paints the whole block from corner (s·i, s·j) to (s·(i+1), s·(j+1)) in the one mean
            // colour.
            FillRect(picture, {s * i, s * j, s * (i + 1), s * (j + 1)}, mean);
        }
}

void ScatterRandomPixels(Bitmap24& picture, int q)
{
    // The pixel count grows with q: 48 x 48 / 75 = 30.72 per unit. So q = 50 gives 1536 pixels and
    // q = 0 gives none.
    const int n = Trunc(kDemoSide * kDemoSide / 75.0 * q);
    for (int i = 0; i < n; ++i) {
        const int x = Random(kDemoSide), y = Random(kDemoSide);
        const auto r = std::uint8_t(Random(255)), g = std::uint8_t(Random(255)),
                   b = std::uint8_t(Random(255));
        picture.SetPixel(x, y, {r, g, b});
    }
}

/// How the effect parameters are laid out for one effect: nullptr hides a caption
/// together with its control.
struct EffectLayout {
    // Caption for `EffectDepth`. When it is nullptr, SelectGraphicFX hides the caption, the gauge
    // and its value label.
    const char* gauge1Caption;
    // Caption for `EffectAmount`, hidden together with that gauge and its value when nullptr.
    const char* gauge2Caption;
    // Whether `EffectStyle` is shown and refilled. When true, SelectGraphicFX keeps the layout if
    // the change came from the style list.
    bool styleShown;
    // May be nullptr while styleShown is true, as for the ripple, which shows the list without a
    // caption.
    const char* styleCaption;
    // The three sub-type texts copied into `EffectStyle`. ButtonizeCircle receives the chosen text
    // itself.
    std::array<const char*, 3> styles;
    // Shows the four shadow offset controls `ShadowXStep`, `ShadowYStep`, `ShadowX` and `ShadowY`.
    bool shadowSteppers;
};

// Indexed by the `Effect` list position, in the same order as the Effect enum. Rows 0 (none) and 6
// (emboss) hide every parameter control.
constexpr std::array<EffectLayout, 7> kEffectLayouts{{
    {nullptr, nullptr, false, nullptr, {}, false},
    {"Amount:", nullptr, true, nullptr, {"Random", "Tooth", "Triangle"}, false},
    {"Depth:", "Amount:", false, nullptr, {}, false},
    {"Depth:", "Amount:", true, "Type of rim:", {"Rimmed", "Round", "Doubleround"}, false},
    {"Depth:", "Intensity:", false, nullptr, {}, true},
    {"Amount:",
     "Interference:",
     true,
     "Type of wave:",
     {"Sine", "Sine x Cosine", "Sine x Sine"},
     false},
    {nullptr, nullptr, false, nullptr, {}, false},
}};

// Values match the `Effect` list positions and the rows of kEffectLayouts.
enum Effect { kNone = 0, kRipple, kButtonSquare, kButtonCircle, kShadow, kWave, kEmboss };

void ShowCaptioned(QLabel* caption, std::initializer_list<QWidget*> controls, const char* text)
{
    // A null text keeps the caption's old text and only hides it.
    if (text)
        caption->setText(text);
    caption->setVisible(text != nullptr);
    for (QWidget* control : controls)
        control->setVisible(text != nullptr);
}

QString PercentOfTen(int position)
{
    // "%2d" pads to two characters, so position 0 gives " 0%", 7 gives "70%" and 10 gives "100%".
    return QString::asprintf("%2d", position * 10) + "%";
}

} // namespace

// Holds references to the window and its engine, so both must outlive this object.
OptionHandlers::OptionHandlers(MainWindow& form) : form_(form), engine_(form.engine()) {}

void OptionHandlers::Connect()
{
    Ui::MainWindow& ui = *form_.ui;
    // The quality gauge's caption ends where the gauge starts, whichever of its two
    // texts it shows, so the gauge never moves.
    const QString caption = ui.QualityCaption->text();
    ui.QualityCaption->setText("Randomness");
    ui.QualityCaption->setMinimumWidth(ui.QualityCaption->sizeHint().width());
    ui.QualityCaption->setText(caption);
    // Right alignment keeps the shorter text flush against the gauge, within the width measured
    // for "Randomness".
    ui.QualityCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every handler bound here changes the engine: one set off by a signal, a timer or
    // another window while other work waits for the user runs once that work has ended.
    BusyGate& gate = form_.busyGate();
    // These four gauges react on each change. The effect gauges below react only on mouse release,
    // because UpdateFX redraws a preview and the engine preview.
    ui.Quality->OnChange = gate.Deferred([this] { SetAccuracy(); });
    ui.Variation->OnChange = gate.Deferred([this] { SetVariation(); });
    ui.BlendAmount->OnChange = gate.Deferred([this] { SetBlend(); });
    ui.BlurAmount->OnChange = gate.Deferred([this] { SetBlendBlur(); });
    for (TGaugeBar* gauge : {ui.EffectDepth, ui.EffectAmount})
        gauge->OnMouseUp = gate.Deferred([this] { UpdateFX(); });
    // The combo itself is passed as the handler's sender. That lets `Pattern` and `MaskerPattern`
    // share SetPattern, and `Effect` and `EffectStyle` share SelectGraphicFX, while each handler
    // tells them apart.
    const auto onCombo = [this, &gate](QComboBox* combo, auto handler) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, &form_,
                         gate.Deferred([this, combo, handler] { (this->*handler)(combo); }));
    };
    onCombo(ui.Pattern, &OptionHandlers::SetPattern);
    onCombo(ui.MaskerPattern, &OptionHandlers::SetPattern);
    onCombo(ui.AlphaMask, &OptionHandlers::SetMask);
    onCombo(ui.Overlay, &OptionHandlers::SetOverlay);
    onCombo(ui.Effect, &OptionHandlers::SelectGraphicFX);
    onCombo(ui.EffectStyle, &OptionHandlers::SelectGraphicFX);
    // SourceMask and Overlay32 are bound directly because their handlers take no sender.
    QObject::connect(ui.SourceMask, &QComboBox::currentIndexChanged, &form_,
                     gate.Deferred([this] { SetSourceMask(); }));
    QObject::connect(ui.Overlay32, &QComboBox::currentIndexChanged, &form_,
                     gate.Deferred([this] { Set32Bitmask(); }));
    // The handlers that ResetMasks calls see `MaskerReset` as their sender, which matches none of
    // their own lists. For example, SetMask then leaves MaskIndex at 0 and shows "m_None".
    QObject::connect(ui.MaskerReset, &QAbstractButton::clicked, &form_,
                     gate.Deferred([this, &ui] { ResetMasks(ui.MaskerReset); }));
    // Toggled fires both for the button switched off and for the one switched on. The `on` test
    // runs the handler once per switch.
    for (QRadioButton* button : {ui.OverlayAverageMix, ui.OverlayTransparent, ui.OverlayColorize})
        QObject::connect(button, &QRadioButton::toggled, &form_, gate.Deferred([this](bool on) {
            if (on)
                OverlayType();
        }));
    for (QRadioButton* button : {ui.PixelComparison, ui.AverageColors, ui.ColorImpression})
        QObject::connect(button, &QRadioButton::toggled, &form_,
                         gate.Deferred([this, button](bool on) {
                             if (on)
                                 ChangeAnalysisMethod(button);
                         }));
    // All three buttons share one handler. The button is passed so that only `PaintCanvasColour`
    // also clears the board.
    for (QAbstractButton* button :
         {ui.CanvasColourChoose, ui.SubCanvasColourChoose, ui.PaintCanvasColour})
        QObject::connect(button, &QAbstractButton::clicked, &form_,
                         gate.Deferred([this, button] { SetCanvasColor(button); }));
    // Either box changing copies the duplicated controls between pages. The copying itself toggles
    // boxes, which comes back here and is stopped by the following_ flag.
    for (QCheckBox* box : {ui.ColoredCanvas, ui.StartColoredCanvas})
        QObject::connect(box, &QCheckBox::toggled, &form_,
                         gate.Deferred([this] { FollowSpecial(); }));
    QObject::connect(ui.UseEveryPicture, &QCheckBox::toggled, &form_,
                     gate.Deferred([this] { UseEveryPicture(); }));
    // Whether a run blends, and through a blur, changes how long it takes.
    for (QCheckBox* box : {ui.Blend, ui.UseAsAlpha, ui.AlwaysBlur})
        QObject::connect(box, &QCheckBox::toggled, &form_,
                         gate.Deferred([this] { engine_.UpdateRenderTime(); }));
    // Both hooks capture this, so this object must outlive any call the engine makes through them.
    engine_.FollowSpecialHook = [this] { FollowSpecial(); };
    engine_.BlendAndAccuracyHook = [this] {
        SetBlend();
        SetAccuracy();
    };
}

void OptionHandlers::SetAccuracy()
{
    const int position = form_.ui->Quality->Position();
    // The gauge runs backwards: position 0 is quality 100.
    const int q = 100 - position;
    // Maps q onto 24/172 to 36/172 of (CellWidth - 24), plus 12. With CellWidth 196, q = 100 gives
    // 36 + 12 = 48 and q = 0 gives 12 + 12 = 24.
    engine_.CellDivisions =
        Trunc(((q / 100.0 + 1) * 24 - 12) / 172 * (engine_.CellWidth - 24) + 12);
    // The label shows AccuracyValue minus 16, which is q. Position 30 gives AccuracyValue 86 and
    // shows "70 %".
    engine_.AccuracyValue = 116 - position;
    form_.ui->QualityValue->setText(QString("%1 %").arg(engine_.AccuracyValue - 16));

    Bitmap24 demo = LoadFromResource("Eye");
    // The helpers below assume a 48 x 48 picture, so any other size leaves the demo undrawn.
    if (demo.Width() != kDemoSide || demo.Height() != kDemoSide)
        return;
    if (engine_.VariationCount == kRandomVariation) {
        ScatterRandomPixels(demo, q);
    } else {
        // q = 50 gives t = 6, so 8 blocks of 6 pixels. From q = 75, t is 9 or more, where the
        // table holds 24 or t reaches 12. Those skip reduction and show the full picture.
        const int t = Trunc(q / 100.0 * 12);
        if (t < 12 && kAccuracyBlocks[std::size_t(t)] <= 12)
            ReduceToBlocks(demo, kAccuracyBlocks[std::size_t(t)]);
    }
    form_.host().ShowPicture(Control::QualityDemo, demo);
}

void OptionHandlers::SetVariation()
{
    // The clamp keeps the table index in range. Position 14 gives 18, shown as "< 18". Position 20
    // gives 40, which is random.
    const int position = std::clamp(form_.ui->Variation->Position(), 1, 20);
    const int n = kVariationTable[std::size_t(position - 1)];
    engine_.VariationCount = n;
    const bool random = n == kRandomVariation;
    form_.ui->VariationValue->setText(random   ? QString("random")
                                      : n == 1 ? QString("none")
                                               : QString("< %1").arg(n));
    form_.ui->QualityCaption->setText(random ? "Randomness" : "Quality");
}

void OptionHandlers::SetSubCells()
{
    // Only sets the flag; nothing is recalculated here.
    engine_.LibraryDirty = true;
}

void OptionHandlers::SetBlend()
{
    // The gauge runs backwards, like Quality.
    const int b = 100 - form_.ui->BlendAmount->Position();
    form_.ui->BlendAmountValue->setText(QString("%1 %").arg(b));
    const Bitmap24 eye = LoadFromResource("Eye");
    Bitmap24 puppets = LoadFromResource("Puppets");
    // The label is already updated when mismatched sizes stop the demo.
    if (eye.Width() != puppets.Width() || eye.Height() != puppets.Height())
        return;
    // Halving caps the eye's weight at 50 %. Position 0 gives a = 50, an even average; position
    // 100 gives a = 0, leaving the puppets unchanged.
    const int a = b / 2;
    for (int y = 0; y < puppets.Height(); ++y) {
        const std::uint8_t* e = eye.ScanLine(y);
        std::uint8_t* p = puppets.ScanLine(y);
        // Walks every colour byte of the row, three per pixel, blending channel by channel with
        // integer truncation.
        for (int i = 0; i < puppets.Width() * 3; ++i)
            p[i] = std::uint8_t((a * e[i] + (100 - a) * p[i]) / 100);
    }
    form_.host().ShowPicture(Control::BlendDemo, puppets);
}

void OptionHandlers::SetPattern(QWidget* sender)
{
    Ui::MainWindow& ui = *form_.ui;
    {
        // Busy over the pause below: input in it would act on a half-made change.
        const Engine::BusyWork busy(engine_);
        // When the engine refuses the busy work, nothing changes, not even PatternKind.
        if (busy.Refused())
            return;
        // Kept to decide whether the library analysis survives the switch.
        const int old = engine_.PatternKind;
        // A sender that is neither pattern list leaves pattern 0.
        engine_.PatternKind = 0;
        if (sender == ui.Pattern) {
            engine_.PatternKind = ui.Pattern->currentIndex();
            // Keeps the twin list on the masker page in step.
            form_.SetItemIndex(Control::MaskerPattern, engine_.PatternKind);
            // A switch within a pair keeps the analysis; it never clears a flag that
            // another change (a new mask) has set.
            if (!SharePatternAnalysis(old, engine_.PatternKind))
                engine_.LibraryDirty = true;
        } else if (sender == ui.MaskerPattern) {
            // A change on the masker page never marks the library dirty.
            engine_.PatternKind = ui.MaskerPattern->currentIndex();
            form_.SetItemIndex(Control::Pattern, engine_.PatternKind);
        }
        busy.PumpMessages();
    }
    // The size is recalculated only when a source picture is loaded, after the busy scope has
    // ended.
    if (engine_.SourceLoaded)
        engine_.CalculateSize(engine_.SourceBitmap.Width(), engine_.SourceBitmap.Height());
    Bitmap24 pattern;
    // The same pattern picture is shown on both pages; a failed load shows nothing.
    if (LoadFromResource(pattern, kFirstPatternPicture + engine_.PatternKind))
        for (const Control image : {Control::MaskerPatternPicture, Control::PatternPicture})
            form_.host().ShowPicture(image, pattern);
    // Only the masker page's list redraws the preview.
    if (sender == ui.MaskerPattern)
        engine_.ShowPreview(false);
}

bool OptionHandlers::LoadMaskFile(const std::string& name, Bitmap24& picture)
{
    // Looks for "<MasksFolder>/<name>.bmp". The warning uses the loader's error, or a default
    // naming the mask when that error is empty.
    const PictureLoad load = LoadAnyFile(form_.MasksFolder + "/" + name + ".bmp", picture);
    if (!load.Loaded())
        form_.host().Warning(load.error.empty() ? "Cannot read the mask " + name : load.error);
    return load.Loaded();
}

void OptionHandlers::ShowMaskFile(const std::string& name, std::initializer_list<Control> images)
{
    Bitmap24 picture;
    if (LoadMaskFile(name, picture))
        for (const Control image : images)
            form_.host().ShowPicture(image, picture);
}

void OptionHandlers::SetMask(QWidget* sender)
{
    // Stays "m_None" unless `AlphaMask` sent the change, so resets show that file.
    std::string name = "m_None";
    {
        const Engine::BusyWork busy(engine_);
        if (busy.Refused())
            return;
        engine_.MaskIndex = 0;
        if (sender == form_.ui->AlphaMask) {
            // currentIndex is -1 for an empty list, so the index is floored at 0.
            engine_.MaskIndex = std::max(form_.ui->AlphaMask->currentIndex(), 0);
            name = BytesOfText(form_.ui->AlphaMask->currentText());
            // Every `AlphaMask` change marks the library dirty, even when it reselects the same
            // entry.
            engine_.LibraryDirty = true;
        }
        busy.PumpMessages();
    }
    // The size is recomputed only while the paint board is not mapped and a source is loaded.
    if (!engine_.PaintBoardMapped && engine_.SourceLoaded)
        engine_.CalculateSize(engine_.SourceBitmap.Width(), engine_.SourceBitmap.Height());
    ShowMaskFile(name, {Control::CreatorAlphaMask, Control::AlphaMaskPicture});
    engine_.UpdateRenderTime();
    engine_.ShowPreview(false);
}

void OptionHandlers::SetOverlay(QWidget* sender)
{
    // The index is always read from `Overlay`, whichever control sent the change.
    engine_.OverlayIndex = std::max(form_.ui->Overlay->currentIndex(), 0);
    ShowMaskFile(BytesOfText(form_.ui->Overlay->currentText()), {Control::OverlayPicture});
    // Apply32BitOverlay sends `Overlay32` here and goes on setting factors, so the preview is
    // skipped for that caller.
    if (sender != form_.ui->Overlay32)
        engine_.ShowPreview(false);
    engine_.UpdateRenderTime();
}

void OptionHandlers::SetSourceMask()
{
    Ui::MainWindow& ui = *form_.ui;
    const int index = std::max(ui.SourceMask->currentIndex(), 0);
    engine_.SourceMaskIndex = index;
    // The "none" entry needs no file: without one, every cell may be drawn.
    Bitmap24& mask = engine_.CellBitmap;
    const std::string name = BytesOfText(ui.SourceMask->currentText());
    // Entry 0 is loaded without a warning if it is missing; any other entry warns through
    // LoadMaskFile.
    const bool loaded = index == 0
                            ? LoadAnyFile(form_.MasksFolder + "/" + name + ".bmp", mask).Loaded()
                            : LoadMaskFile(name, mask);
    if (loaded) {
        // Sized to the thumbnail widget, with at least 1 x 1 so a hidden or collapsed widget still
        // gives a valid picture.
        Bitmap24 sampled(std::max(ui.SourceMaskPicture->width(), 1),
                         std::max(ui.SourceMaskPicture->height(), 1));
        StretchDraw(sampled, mask);
        engine_.SourceMaskPicture = sampled;
        form_.host().ShowPicture(Control::SourceMaskPicture, sampled);
        form_.host().ShowPicture(Control::SourceMaskFull, mask);
    } else {
        // A failed load clears the sampled mask, while the index stays set.
        engine_.SourceMaskPicture = Bitmap24();
    }
    engine_.UpdateRenderTime();
}

void OptionHandlers::Set32Bitmask()
{
    // Guards against re-entry: the calls below change other lists, whose handlers may lead back
    // here.
    if (overlay32Busy_)
        return;
    overlay32Busy_ = true;
    Ui::MainWindow& ui = *form_.ui;
    const int index = std::max(ui.Overlay32->currentIndex(), 0);
    Overlay32Index = std::uint8_t(index);
    // Item 0 loads "m_Empty" into CellBitmap and shows it in all five mask pictures. It then
    // resets both lists and both indexes to 0.
    if (index == 0) {
        engine_.CellBitmap = LoadFromResource("m_Empty");
        for (const Control image :
             {Control::AlphaMaskPicture, Control::OverlayPicture, Control::Overlay32Picture,
              Control::Overlay32Colours, Control::CreatorAlphaMask})
            form_.host().ShowPicture(image, engine_.CellBitmap);
        form_.SetItemIndex(Control::AlphaMask, 0);
        form_.SetItemIndex(Control::Overlay, 0);
        engine_.MaskIndex = engine_.OverlayIndex = 0;
    } else {
        Apply32BitOverlay(index);
    }
    overlay32Busy_ = false;
}

void OptionHandlers::Apply32BitOverlay(int index)
{
    // The split files reach the mosaic through the list entries that name them.
    Ui::MainWindow& ui = *form_.ui;
    // findText returns -1 when an entry is missing. The test also rejects an entry at position 0,
    // which is the "none" slot.
    const int mask = ui.AlphaMask->findText(kSplitMaskName);
    const int overlay = ui.Overlay->findText(kSplitOverlayName);
    if (mask < 1 || overlay < 1) {
        form_.host().Warning(kSplitEntriesMissing);
        return;
    }
    // The split files are written before the entries are selected, so SetMask and SetOverlay below
    // load the new files.
    if (!Split32BitPicture(form_.MasksFolder + "/" + BytesOfText(ui.Overlay32->currentText()) +
                           ".bmp"))
        return;
    engine_.MaskIndex = mask;
    engine_.OverlayIndex = overlay;
    form_.SetItemIndex(Control::AlphaMask, mask);
    form_.SetItemIndex(Control::Overlay, overlay);
    // Sent as `AlphaMask`, so SetMask rereads MaskIndex from the list and marks the library dirty.
    SetMask(ui.AlphaMask);
    SetOverlay(ui.Overlay32);
    auto& factors = engine_.MaskFactorTables;
    // Row 0 of the overlay32 table at the chosen index is copied into both the alpha-mask and
    // overlay tables, at their chosen positions.
    factors.alphaMask[0][std::size_t(mask)] = factors.overlay[0][std::size_t(overlay)] =
        factors.overlay32[0][std::size_t(index)];
    engine_.UpdateRenderTime();
}

bool OptionHandlers::Split32BitPicture(const std::string& path)
{
    TBmp32 picture;
    // Rejects a picture that fails to load, has no alpha of its own, is empty, or has a size
    // Bitmap24 does not allow.
    if (!picture.LoadFromFile(path).Loaded() || !picture.HasOwnAlpha() || picture.IsEmpty() ||
        !Bitmap24::SizeIsAllowed(picture.Width(), picture.Height())) {
        form_.host().Warning("Invalid 32bit bitmap or corrupt alpha channel in bitmap");
        return false;
    }
    Bitmap24 mask(picture.Width(), picture.Height()), colours(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Pixel32 p = picture.GetPixel(x, y);
            // Alpha sits in the top byte; its inverse becomes grey, so alpha 255 gives black and 0
            // gives white.
            const auto grey = std::uint8_t(255 - (p >> 24));
            mask.SetPixel(x, y, {grey, grey, grey});
            // The lowest byte goes to red, the next to green, and bits 16 to 23 to blue.
            colours.SetPixel(x, y, {std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16)});
        }
    const std::string folder = form_.MasksFolder + "/";
    // Writes three files, the mask twice under two names. The first failing save stops the loop,
    // leaving earlier files written.
    for (const auto& [split, name] : {std::pair{&mask, kSplitMaskName + std::string(".bmp")},
                                      {&colours, kSplitOverlayName + std::string(".bmp")},
                                      {&mask, "o_32BitMask.bmp"}})
        if (const std::string error = SaveBmp(*split, folder + name); !error.empty()) {
            form_.host().Warning(error);
            return false;
        }
    form_.host().ShowPicture(Control::Overlay32Colours, colours);
    form_.host().ShowPicture(Control::Overlay32Picture, mask);
    // The engine keeps the grey mask for rendering.
    engine_.MaskBitmap = mask;
    return true;
}

void OptionHandlers::ResetMasks(QWidget* sender)
{
    Ui::MainWindow& ui = *form_.ui;
    // Unchecking fires these boxes' own handlers through the gate. UseAsAlpha, for example,
    // updates the render time.
    for (QCheckBox* box :
         {ui.RandomBuild, ui.AutoRebuild, ui.RandomPattern, ui.ColorizeCells, ui.UseAsAlpha})
        box->setChecked(false);
    ui.OverlayTransparent->setChecked(true);
    // Each list's index is set before its handler runs, so each handler reads the reset value.
    form_.SetItemIndex(Control::AlphaMask, 0);
    SetMask(sender);
    form_.SetItemIndex(Control::Effect, 0);
    SelectGraphicFX(sender);
    form_.SetItemIndex(Control::Overlay, 0);
    SetOverlay(sender);
    form_.SetItemIndex(Control::SourceMask, 0);
    SetSourceMask();
    form_.SetItemIndex(Control::Overlay32, 0);
    Set32Bitmask();
    // Zeroed again after the handlers, since SetOverlay rereads OverlayIndex from its list.
    engine_.MaskIndex = engine_.OverlayIndex = 0;
}

void OptionHandlers::SelectGraphicFX(QWidget* sender)
{
    Ui::MainWindow& ui = *form_.ui;
    const int effect = ui.Effect->currentIndex();
    // Ignores -1 (an empty list) and positions past the table.
    if (effect < 0 || effect >= int(kEffectLayouts.size()))
        return;
    const EffectLayout& layout = kEffectLayouts[std::size_t(effect)];
    // Effects with sub-types keep their list while only the sub-type changes.
    if (!layout.styleShown || sender == ui.Effect) {
        ShowCaptioned(ui.EffectDepthCaption, {ui.EffectDepth, ui.EffectDepthValue},
                      layout.gauge1Caption);
        ShowCaptioned(ui.EffectAmountCaption, {ui.EffectAmount, ui.EffectAmountValue},
                      layout.gauge2Caption);
        ShowCaptioned(ui.EffectStyleCaption, {}, layout.styleCaption);
        ui.EffectStyle->setVisible(layout.styleShown);
        for (QWidget* stepper :
             {static_cast<QWidget*>(ui.ShadowXStep), static_cast<QWidget*>(ui.ShadowYStep),
              static_cast<QWidget*>(ui.ShadowX), static_cast<QWidget*>(ui.ShadowY)})
            stepper->setVisible(layout.shadowSteppers);
        if (layout.styleShown) {
            // Copies the layout's three texts into the list and selects the first, so a new effect
            // always starts at its first sub-type.
            std::vector<std::string> styles(layout.styles.begin(), layout.styles.end());
            form_.SetItems(Control::EffectStyle, styles);
            form_.SetItemIndex(Control::EffectStyle, 0);
        }
    }
    // The shadow's preview depends on the mask and offsets, so UpdateFX draws it.
    if (effect == kShadow)
        UpdateFX();
    else
        DrawEffectPreview(effect);
    engine_.UpdateRenderTime();
}

Bitmap24 OptionHandlers::EffectPreviewCell() const
{
    const std::size_t picture =
        std::size_t(std::clamp(engine_.EffectPreviewPicture, 0, EngineLimits::kLibraryPictures));
    // The engine is held by reference, so this const method still overwrites the shared
    // CellBitmap. A failed load empties it, which makes the preview skip.
    if (!LoadAnyFile(engine_.CellFileNames[picture], engine_.CellBitmap).Loaded())
        engine_.CellBitmap = Bitmap24();
    return engine_.CellBitmap;
}

void OptionHandlers::DrawEffectPreview(int effect)
{
    Ui::MainWindow& ui = *form_.ui;
    // "None" shows the masks folder's m_None picture instead of an effect.
    if (effect == kNone) {
        Bitmap24 none;
        if (LoadAnyFile(form_.MasksFolder + "/m_None.bmp", none).Loaded())
            form_.host().ShowPicture(Control::EffectPicture, none);
        return;
    }
    Bitmap24 picture = EffectPreviewCell();
    // Without a library picture there is nothing to show the effect on.
    if (picture.IsEmpty())
        return;
    const int g1 = ui.EffectDepth->Position(), g2 = ui.EffectAmount->Position();
    const int w = picture.Width(), h = picture.Height();
    // Border width from the depth gauge: a 40-pixel-wide cell at position 5 gives Trunc(8.0) = 8,
    // clamped into a byte.
    const auto band = std::uint8_t(std::clamp(Trunc(w * g1 / 25.0), 0, 255));
    switch (effect) {
    case kRipple:
        Ripple(picture, Trunc(h * g1 / 100.0), ui.EffectStyle->currentIndex());
        break;
    case kButtonSquare:
        // The amount gauge is scaled by 20, so position 5 passes 100.
        ButtonizeSquare(picture, band, g2 * 20);
        break;
    case kButtonCircle:
        ButtonizeCircle(picture, band, g2 * 20, ui.EffectStyle->currentText().toStdString());
        break;
    case kWave:
        WaveRows(picture, g1, g2, ui.EffectStyle->currentIndex());
        break;
    case kEmboss:
        Emboss(picture);
        break;
    // The shadow and any unknown index return without showing anything; UpdateFX draws the shadow.
    default:
        return;
    }
    form_.host().ShowPicture(Control::EffectPicture, picture);
}

void OptionHandlers::UpdateFX()
{
    Ui::MainWindow& ui = *form_.ui;
    const int effect = ui.Effect->currentIndex();
    const int g1 = ui.EffectDepth->Position(), g2 = ui.EffectAmount->Position();
    if (effect == kShadow) {
        // A shadow needs a chosen alpha mask; without one the picture is left as it was.
        if (engine_.MaskIndex != 0) {
            Bitmap24 empty;
            if (LoadFromResource(empty, kEmptyMaskPicture))
                form_.host().ShowPicture(Control::EffectPicture, empty);
            Bitmap24 mask;
            if (LoadMaskFile(BytesOfText(ui.AlphaMask->itemText(engine_.MaskIndex)), mask)) {
                Bitmap24 small(kShadowMaskSide, kShadowMaskSide);
                StretchDraw(small, mask);
                // 47 x 1.8 truncates to 84, leaving room for the cast shadow beyond the mask.
                const int side = Trunc(kShadowMaskSide * 1.8);
                Bitmap24 shadow(side, side);
                // The engine's offsets are passed Y first, then X.
                CastShadow(small, shadow, g1, engine_.ShadowOffsetY, engine_.ShadowOffsetX, g2);
                form_.host().ShowPicture(Control::EffectPicture, shadow);
            }
        }
    } else if (effect != kNone && effect != kEmboss) {
        DrawEffectPreview(effect);
    }
    // Both labels follow the gauges even when no preview was drawn.
    ui.EffectDepthValue->setText(PercentOfTen(g1));
    ui.EffectAmountValue->setText(PercentOfTen(g2));
    engine_.ShowPreview(false);
}

void OptionHandlers::SetBlendBlur()
{
    form_.ui->BlurAmountValue->setText(QString("%1 %").arg(form_.ui->BlurAmount->Position()));
    // Clearing the flag makes the blurred blend picture be built again before its next use.
    engine_.BlendBlurReady = false;
    engine_.UpdateRenderTime();
}

void OptionHandlers::SetCanvasColor(QWidget* sender)
{
    const Rgb8 old = engine_.CanvasColor;
    const QColor chosen = QColorDialog::getColor(QColor(old.r, old.g, old.b), &form_);
    // Cancelling the dialog gives an invalid colour, and nothing changes.
    if (!chosen.isValid())
        return;
    engine_.CanvasColor =
        Rgb8{std::uint8_t(chosen.red()), std::uint8_t(chosen.green()), std::uint8_t(chosen.blue())};
    for (const Control swatch :
         {Control::CanvasColour, Control::MaskerCanvasColour, Control::SubCanvasColour})
        form_.SetColour(swatch, engine_.CanvasColor);
    // Only the paint page's button lays the board anew in the chosen colour.
    if (sender == form_.ui->PaintCanvasColour)
        engine_.NoBackground();
}

void OptionHandlers::FollowSpecial()
{
    // Copying a control runs its own handler, which may come back here.
    if (following_)
        return;
    following_ = true;
    Ui::MainWindow& ui = *form_.ui;
    // The page in front is the source: page 0 copies its special controls out, page 1 copies them
    // back, and page 2 copies only the coloured-canvas box.
    switch (ui.Pages->currentIndex()) {
    case 0:
        ui.RandomBuild->setChecked(ui.SpecialRandomBuild->isChecked());
        ui.RandomPattern->setChecked(ui.SpecialPattern->isChecked());
        // On page 0 the canvas box copies ColoredCanvas into StartColoredCanvas; page 2 does the
        // reverse.
        ui.StartColoredCanvas->setChecked(ui.ColoredCanvas->isChecked());
        ui.RandomPatternAmount->SetPosition(ui.SpecialPatternAmount->Position());
        break;
    case 1:
        ui.SpecialRandomBuild->setChecked(ui.RandomBuild->isChecked());
        ui.SpecialPattern->setChecked(ui.RandomPattern->isChecked());
        ui.SpecialPatternAmount->SetPosition(ui.RandomPatternAmount->Position());
        break;
    case 2:
        ui.ColoredCanvas->setChecked(ui.StartColoredCanvas->isChecked());
        break;
    default:
        break;
    }
    ui.Pages->update();
    following_ = false;
}

void OptionHandlers::OverlayType()
{
    engine_.ShowPreview(false);
}

void OptionHandlers::UseEveryPicture()
{
    form_.ui->NoColorMatchWarning->setVisible(form_.ui->UseEveryPicture->isChecked());
}

void OptionHandlers::ChangeAnalysisMethod(QWidget* sender)
{
    Ui::MainWindow& ui = *form_.ui;
    const std::uint8_t old = engine_.AnalysisMethod;
    // Both colour methods map to 1, so switching between them leaves the library analysis valid. A
    // sender that is none of the three buttons leaves the method unchanged.
    if (sender == ui.AverageColors || sender == ui.ColorImpression)
        engine_.AnalysisMethod = 1;
    else if (sender == ui.PixelComparison)
        engine_.AnalysisMethod = 2;
    if (engine_.AnalysisMethod != old)
        engine_.LibraryDirty = true;
}
