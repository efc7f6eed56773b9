// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/IniManagerMasks.h"
#include "ui_IniManager.h"

#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "NumberText.h"
#include "PathText.h"
#include "PictureFile.h"
#include "RasterFilters.h"
#include "cells/Bmp32.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/OptionHandlers.h"
#include "mainwindow/QtEngineHost.h"
#include "manager/IniManagerPreviews.h"
#include "manager/SettingsLists.h"

#include <QComboBox>
#include <QFileDialog>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Shown when the mask's bitmap is not in the masks folder.
constexpr const char* kMaskNotFound = "The mask could not be found.";
// A newly added mask gets 1 as first factor and 0 for the rest.
constexpr std::array<float, 4> kNewMaskFactors{1.0f, 0, 0, 0};

QString Q(const std::string& text)
{
    return TextOfBytes(text);
}

std::string Quoted(const std::string& text)
{
    // Adds quotes at both ends and escapes nothing, so a quote inside `text` shows as is.
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

std::string ListCaption(MaskList list)
{
    switch (list) {
    case MaskList::AlphaMasks:
        return "Alpha Mask";
    case MaskList::Overlays:
        return "Overlay";
    case MaskList::SourceMasks:
        return "Source Mask";
    case MaskList::Overlays32:
        break;
    }
    // Overlays32, and any other value, reach this line after the switch, so each path returns a
    // caption.
    return "32Bit Overlay";
}

/// The row of `item` beneath the "none" item that is the `occurrence`-th (from 0) to
/// be named `name`; -1 when there is none.
int NthItemNamed(const std::vector<std::string>& items, const std::string& name, int occurrence)
{
    // Starts at 1 because row 0 is the "none" item. With items {"none","A","B","A"}, name "A" and
    // occurrence 1, row 1 uses up the occurrence and row 3 is returned.
    for (std::size_t position = 1; position < items.size(); ++position)
        if (items[position] == name && occurrence-- == 0)
            return int(position);
    return -1;
}

bool NamesMoreThanOnce(const std::vector<std::string>& items, const std::string& name)
{
    // Skips the "none" item; min keeps an empty vector from being advanced past its end.
    return std::count(items.begin() + std::min<std::size_t>(items.size(), 1), items.end(), name) >
           1;
}

/// A factor as typed: a point or a comma as decimal separator, blanks around it.
std::optional<float> TypedFactor(const QString& text)
{
    const std::optional<double> value = DecimalIn(trimformat(BytesOfText(text.trimmed())));
    // Refused when no number can be read or when the value is not finite once narrowed to float.
    if (!value || !std::isfinite(float(*value)))
        return std::nullopt;
    return float(*value);
}

bool IsBadName(const std::string& name)
{
    // Empty names, control characters, DEL and both slashes are refused, so a name cannot reach
    // outside the masks folder.
    return name.empty() || std::any_of(name.begin(), name.end(), [](unsigned char c) {
               return c < 0x20 || c == 0x7F || c == '\\' || c == '/';
           });
}

/// Why `path` cannot serve `list`, empty when it can: 32-bit overlays need a 32-bit
/// bitmap with alpha, the other lists any picture the program reads.
std::string PictureProblem(MaskList list, const std::string& path)
{
    // 32-bit overlays are tested with the alpha loader only; the other lists accept anything
    // LoadAnyFile reads.
    if (list == MaskList::Overlays32)
        return LoadBmpWithAlpha(path)
                   ? ""
                   : Quoted(path) + " is not a 32-bit bitmap with an alpha channel.";
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(path, picture);
    return load.Loaded() ? "" : LoadProblem(load, path);
}

/// `view` := `picture` as the image views show it, alpha kept.
void CopyToView(const TBmp32& picture, TBitmap32& view)
{
    view.SetSize(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // Red in the low byte there, blue in the low byte here.
            const Pixel32 p = picture.GetPixel(x, y);
            // Alpha and green stay put while the low and third bytes swap: 0x80112233 becomes
            // 0x80332211.
            view.SetPixelAt(x, y, (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu));
        }
}

bool SameFile(const std::string& a, const std::string& b)
{
    // The error_code overload does not throw; a missing file or another failure gives false.
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

std::string LowerCase(std::string text)
{
    // Casting to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

MaskEditor::MaskEditor(Ui::IniManagerWindow& ui, MainWindow& main, QWidget& window)
    : ui_(ui), main_(main), window_(window)
{
    // All three 32-bit views scale their pictures with the optimal scaled mode.
    for (TImage32* view :
         {ui_.Overlay32BitPreview, ui_.Overlay32BitAlphaPreview, ui_.MaskEdit32BitPreview})
        view->SetScaleMode(smOptimalScaled);
    const std::pair<QAbstractButton*, MaskList> adds[] = {
        {ui_.AddAlphaMask, MaskList::AlphaMasks},
        {ui_.AddOverlay, MaskList::Overlays},
        {ui_.AddSourceMask, MaskList::SourceMasks},
        {ui_.Add32BitOverlay, MaskList::Overlays32}};
    for (const auto& [button, list] : adds) {
        // Each button captures its own list by value, so one slot serves all four lists.
        connect(button, &QAbstractButton::clicked, this, [this, list = list] { AddMask(list); });
        QTreeWidget* view = View(list);
        connect(view, &QTreeWidget::itemClicked, this,
                [this, view] { ShowAlphaMaskFactors(view); });
        // A reload empties the lists, so a remembered row would name another entry.
        connect(view->model(), &QAbstractItemModel::modelReset, this, [this] { Forget(); });
    }
    connect(ui_.UpdateMask, &QAbstractButton::clicked, this, [this] { UpdateAlphaMasks(); });
    connect(ui_.CancelMaskEdit, &QAbstractButton::clicked, this,
            [this] { ShowAlphaMaskFactors(nullptr); });
    connect(ui_.ShowMaskInfo, &QAbstractButton::clicked, this, [this] { ShowMaskParameters(); });
    connect(ui_.ManagerPages, &QTabWidget::currentChanged, this, [this] { ShowMaskHelpButton(); });
}

QTreeWidget* MaskEditor::View(MaskList list) const
{
    switch (list) {
    case MaskList::AlphaMasks:
        return ui_.AlphaMaskList;
    case MaskList::Overlays:
        return ui_.OverlayList;
    case MaskList::SourceMasks:
        return ui_.SourceMaskList;
    case MaskList::Overlays32:
        break;
    }
    return ui_.Overlay32BitList;
}

// Turns a row of a list view into a position in the main window's combo; with names {A,B,A}, row 2
// is the second "A" and maps to the combo's second "A".
int MaskEditor::ComboPosition(MaskList list, int row) const
{
    const QTreeWidget* view = View(list);
    const std::string name = BytesOfText(view->topLevelItem(row)->text(0));
    int occurrence = 0;
    // Counts the same name in earlier rows, so repeated names map to the matching repeat in the
    // combo.
    for (int earlier = 0; earlier < row; ++earlier)
        occurrence += BytesOfText(view->topLevelItem(earlier)->text(0)) == name;
    return NthItemNamed(main_.Items(MaskComboControl(list)), name, occurrence);
}

void MaskEditor::StoreAt(MaskList list, int position, const std::array<float, 4>& factors)
{
    // Position 0 is the "none" item and -1 means not found; both, and positions past the table,
    // are silently dropped.
    if (position >= 1 && position < EngineLimits::kMaskListEntries)
        StoreMaskFactors(main_.engine().MaskFactorTables, list, position, factors);
}

std::optional<std::array<float, 4>> MaskEditor::ReadMaskFactors(const IniFile& settings, int index,
                                                                MaskList kind)
{
    const ListSection& section = MaskListSection(kind);
    // Indexes run from 1 to the section's capacity; anything outside returns no factors.
    if (index < 1 || index > section.capacity)
        return std::nullopt;
    const auto entryName = [&](int k) {
        return ShownName(settings.ReadString(
            section.section, std::string(section.entryPrefix) + std::to_string(k), ""));
    };
    // The factors are read first; without parsable factors the entry names are not read at all.
    const std::optional<std::array<float, 4>> factors = ParseMaskFactors(
        settings.ReadString(section.section,
                            std::string(section.factorPrefix) + std::to_string(index), ""),
        kind);
    if (!factors)
        return std::nullopt;
    const std::vector<std::string> items = main_.Items(MaskComboControl(kind));
    const std::string name = entryName(index);
    int occurrence = 0;
    // Counting earlier entries reads the file again for each; only a repeated name needs it.
    if (NamesMoreThanOnce(items, name))
        for (int earlier = 1; earlier < index; ++earlier)
            occurrence += entryName(earlier) == name;
    // The factors are returned even when StoreAt drops them because no combo position matches.
    StoreAt(kind, NthItemNamed(items, name, occurrence), *factors);
    return factors;
}

void MaskEditor::AddMask(MaskList list)
{
    // 32-bit overlays only accept bitmaps; the other lists offer every picture type the program
    // reads.
    const QString filter = list == MaskList::Overlays32
                               ? "32-bit bitmaps (*.bmp)"
                               : "Pictures (*.bmp *.jpg *.jpeg *.png *.gif *.ico *.wmf)";
    const QString file =
        QFileDialog::getOpenFileName(&window_, QString(), Q(main_.engine().MasksFolder), filter);
    // An empty name means the dialog was cancelled.
    if (!file.isEmpty())
        AddMaskFile(list, BytesOfText(file));
}

bool MaskEditor::AddMaskFile(MaskList list, const std::string& path)
{
    // All checks run before anything is copied, so a refused picture never reaches the masks
    // folder.
    std::string refusal = RefusalToAdd(list, path);
    if (refusal.empty())
        refusal = CopyIntoMasksFolder(list, path);
    if (!refusal.empty()) {
        main_.host().Warning(refusal);
        return false;
    }
    const std::string name = ShownName(path);
    QTreeWidget* view = View(list);
    auto* item = new QTreeWidgetItem(view, {Q(name)});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    for (int f = 0; f < FactorCount(list); ++f)
        item->setText(f + 1, Q(MaskFactorsText(std::span(&kNewMaskFactors[std::size_t(f)], 1))));
    // The combo is found by object name on the main window; the name must be added there before
    // ComboPosition, which searches the combo's items.
    if (auto* combo =
            main_.findChild<QComboBox*>(Q(std::string(ObjectName(MaskComboControl(list))))))
        combo->addItem(Q(name));
    // The factors are stored at the combo position of the new row, the last occurrence of its
    // name.
    StoreAt(list, ComboPosition(list, view->indexOfTopLevelItem(item)), kNewMaskFactors);
    view->setFocus();
    view->setCurrentItem(item);
    ShowAlphaMaskFactors(view);
    return true;
}

std::string MaskEditor::RefusalToAdd(MaskList list, const std::string& path) const
{
    const std::string name = ShownName(path);
    const int capacity = MaskListSection(list).capacity;
    // The combo holds the "none" item besides the masks, so with capacity 3 a full combo has size
    // 4, which exceeds 3.
    if (View(list)->topLevelItemCount() >= capacity ||
        int(main_.Items(MaskComboControl(list)).size()) > capacity)
        return "The " + ListCaption(list) + " list holds at most " + std::to_string(capacity) +
               " masks; " + Quoted(name) + " was not added.";
    if (IsBadName(name))
        return Quoted(ExtractFileName(path)) + " cannot name a mask.";
    if (std::string problem = PictureProblem(list, path); !problem.empty())
        return problem;
    const std::string target = main_.engine().MasksFolder + name + ".bmp";
    // A different file of the same name would be overwritten by the copy, so it is refused unless
    // it is the picture itself.
    if (FileExists(target) && !SameFile(target, path))
        return "The masks folder already holds another " + Quoted(name + ".bmp") +
               "; rename the picture before adding it.";
    return {};
}

std::string MaskEditor::CopyIntoMasksFolder(MaskList list, const std::string& path) const
{
    const std::string target = main_.engine().MasksFolder + ShownName(path) + ".bmp";
    // A picture already in the masks folder under its target name needs no copy.
    if (SameFile(target, path))
        return {};
    // The lists name their pictures "<name>.bmp", so any other picture is converted.
    if (list == MaskList::Overlays32 || LowerCase(ExtractFileExt(path)) == ".bmp")
        return CopyFileTo(path, target, false) ? ""
                                               : "Unable to copy " + Quoted(path) + " to " + target;
    // Other formats are loaded and saved as a bitmap; SaveBmp's result serves as the refusal text.
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(path, picture);
    return load.Loaded() ? SaveBmp(picture, target) : LoadProblem(load, path);
}

void MaskEditor::ShowAlphaMaskFactors(QTreeWidget* sender)
{
    // Resetting the previews first lets the Cancel button, which passes null, restore the plain
    // preview without selecting anything.
    ui_.MaskEdit32BitPreview->hide();
    ui_.MaskEditPreview->show();
    if (!sender)
        return;
    QTreeWidgetItem* item = sender->currentItem();
    if (!item)
        return;
    const MaskList list = sender == ui_.AlphaMaskList    ? MaskList::AlphaMasks
                          : sender == ui_.OverlayList    ? MaskList::Overlays
                          : sender == ui_.SourceMaskList ? MaskList::SourceMasks
                                                         : MaskList::Overlays32;
    // Remembers the list and row so UpdateAlphaMasks can find the item after the edit.
    SelectedKind = std::uint8_t(list);
    SelectedEntry = sender->indexOfTopLevelItem(item);
    QStringList texts;
    for (int f = 1; f <= FactorCount(list); ++f)
        texts.append(item->text(f));
    ShowEditTexts(list, texts);
    const std::string name = BytesOfText(item->text(0));
    ui_.MaskEdit->setTitle(QString(" %1 Edit [%2]").arg(Q(ListCaption(list)), Q(name)));
    const std::string path = main_.engine().MasksFolder + name + ".bmp";
    if (list == MaskList::Overlays32)
        Show32BitPictures(path);
    else
        ShowMaskPictures(list, path);
}

void MaskEditor::ShowEditTexts(MaskList list, const QStringList& texts)
{
    QLineEdit* const edits[] = {ui_.FirstFactor, ui_.SecondFactor, ui_.ThirdFactor,
                                ui_.FourthFactor};
    // Only alpha masks use the third and fourth factors; for the others those edits are disabled
    // and cleared.
    const bool four = list == MaskList::AlphaMasks;
    for (int f = 0; f < 4; ++f)
        edits[f]->setText(f < texts.size() ? texts[f] : QString());
    for (QLineEdit* edit : {ui_.ThirdFactor, ui_.FourthFactor}) {
        edit->setEnabled(four);
        QPalette colours = window_.palette();
        // Disabled edits take the button colour as background so they look inactive.
        if (!four)
            colours.setColor(QPalette::Base, colours.color(QPalette::Button));
        edit->setPalette(colours);
    }
}

void MaskEditor::ShowMaskPictures(MaskList list, const std::string& path)
{
    QLabel* preview = list == MaskList::AlphaMasks ? ui_.AlphaMaskPreview
                      : list == MaskList::Overlays ? ui_.OverlayPreview
                                                   : ui_.SourceMaskPreview;
    Bitmap24 picture;
    // A missing file leaves the load empty, so both previews are cleared and the not-found message
    // is shown.
    const PictureLoad load = FileExists(path) ? LoadAnyFile(path, picture) : PictureLoad{};
    for (QLabel* label : {preview, ui_.MaskEditPreview})
        ShowFittedPicture(*label, load.Loaded() ? picture : Bitmap24(), true);
    if (!load.Loaded())
        main_.host().Warning(FileExists(path) ? LoadProblem(load, path) : kMaskNotFound);
}

void MaskEditor::Show32BitPictures(const std::string& path)
{
    TBmp32 loaded;
    const bool exists = FileExists(path);
    // Even on failure the empty picture is copied to the views, clearing what they showed before.
    const PictureLoad load = exists ? loaded.LoadFromFile(path) : PictureLoad{};
    const std::string error = !exists         ? kMaskNotFound
                              : load.Loaded() ? ""
                                              : LoadProblem(load, path);
    TBitmap32 picture;
    CopyToView(loaded, picture);
    ui_.Overlay32BitPreview->SetBitmap(picture);
    ui_.MaskEdit32BitPreview->SetBitmap(picture);
    // Alpha as grey, inverted: opaque parts show black, transparent parts white.
    AlphaToGray(&ui_.Overlay32BitAlphaPreview->Bitmap(), &picture);
    InvertColorRGB(&ui_.Overlay32BitAlphaPreview->Bitmap(),
                   &ui_.Overlay32BitAlphaPreview->Bitmap());
    ui_.Overlay32BitPreview->Invalidate();
    ui_.MaskEdit32BitPreview->show();
    ui_.MaskEditPreview->hide();
    if (!error.empty())
        main_.host().Warning(error);
}

bool MaskEditor::UpdateAlphaMasks()
{
    // SelectedKind 0 counts as no selection; Forget sets it back to 0.
    QTreeWidgetItem* item =
        SelectedKind == 0 ? nullptr : View(MaskList(SelectedKind))->topLevelItem(SelectedEntry);
    if (!item)
        return false;
    const MaskList list = MaskList(SelectedKind);
    const QLineEdit* const edits[] = {ui_.FirstFactor, ui_.SecondFactor, ui_.ThirdFactor,
                                      ui_.FourthFactor};
    std::array<float, 4> factors{};
    // Every factor is parsed before any is stored, so one bad text leaves the item and the tables
    // unchanged.
    for (int f = 0; f < FactorCount(list); ++f) {
        const std::optional<float> factor = TypedFactor(edits[f]->text());
        if (!factor) {
            main_.host().Warning(Quoted(BytesOfText(edits[f]->text())) +
                                 " is not a number; the factors of " +
                                 Quoted(BytesOfText(item->text(0))) + " were left as they were.");
            return false;
        }
        factors[std::size_t(f)] = *factor;
    }
    // The item shows the trimmed texts the user typed, not the parsed numbers.
    for (int f = 0; f < FactorCount(list); ++f)
        item->setText(f + 1, edits[f]->text().trimmed());
    const int position = ComboPosition(list, SelectedEntry);
    StoreAt(list, position, factors);
    // A 32-bit overlay also passes its first factor to its split entries.
    if (list == MaskList::Overlays32)
        CopySplitOverlayFactor(position, factors[0]);
    return true;
}

void MaskEditor::CopySplitOverlayFactor(int position, float f1)
{
    // The chosen 32-bit overlay is drawn through the entries of its split files.
    if (position < 1 || main_.ItemIndex(Control::Overlay32) != position)
        return;
    Engine::MaskFactors& tables = main_.engine().MaskFactorTables;
    // Looks up the first entry of each split name; one that is not listed gives -1 and is skipped
    // below.
    const int mask = NthItemNamed(main_.Items(Control::AlphaMask), kSplitMaskName, 0);
    const int overlay = NthItemNamed(main_.Items(Control::Overlay), kSplitOverlayName, 0);
    if (mask >= 1)
        tables.alphaMask[0][std::size_t(mask)] = f1;
    if (overlay >= 1)
        tables.overlay[0][std::size_t(overlay)] = f1;
}

void MaskEditor::ShowMaskParameters()
{
    // Toggles the panel and names the button after the action it will do next.
    const bool show = ui_.MaskInfoPanel->isHidden();
    ui_.MaskInfoPanel->setVisible(show);
    ui_.ShowMaskInfo->setText(show ? "Hide mask info" : "Show mask info");
}

void MaskEditor::ShowMaskHelpButton()
{
    // The button is shown only while the page at index 1 is current.
    ui_.ShowMaskInfo->setVisible(ui_.ManagerPages->currentIndex() == 1);
}

void MaskEditor::Forget()
{
    // After a reload the old row may name another entry, so the selection and the edit title are
    // reset.
    SelectedKind = 0;
    SelectedEntry = 0;
    ui_.MaskEdit->setTitle(" Mask Edit ");
}
