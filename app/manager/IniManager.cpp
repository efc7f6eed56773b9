// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/IniManager.h"
#include "ui_IniManager.h"

#include "FileSystem.h"
#include "IniFile.h"
#include "PathText.h"
#include "library/LibraryList.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/OwnedWindows.h"
#include "mainwindow/QtEngineHost.h"
#include "manager/IniManagerLibraries.h"
#include "manager/MaskFactors.h"
#include "manager/SettingsLists.h"

#include <QHeaderView>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

namespace {

QString Q(const std::string& text)
{
    return TextOfBytes(text);
}

void AddCheckItem(QListWidget* list, const std::string& shown, const std::string& value,
                  bool checked)
{
    auto* item = new QListWidgetItem(Q(shown), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(kEntryValueRole, Q(value));
}

/// The item's settings-file value; an item added without one stands for its text.
std::string ItemValue(const QListWidgetItem& item)
{
    const QVariant value = item.data(kEntryValueRole);
    return BytesOfText(value.isValid() ? value.toString() : item.text());
}

/// The settings-file values of the checked items, in the order shown.
std::vector<std::string> CheckedValues(const QListWidget* list)
{
    std::vector<std::string> values;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            values.push_back(ItemValue(*list->item(row)));
    return values;
}

/// Where another window puts what it adds to a list: opening a picture puts it first in
/// its history, building a library registers it last.
enum class NewEntries { First, Last };

/// The entries that `file` gained since `loaded` was read from it, in the file's order,
/// each once. The file's list is the loaded one, less the entries that fell off it, with
/// the new ones first or last (`where`); an entry the file holds again (a picture opened
/// once more, a library built again) is gained as well.
std::vector<std::string> GainedEntries(const std::vector<std::string>& loaded,
                                       std::vector<std::string> file, NewEntries where)
{
    std::vector<std::string> kept = loaded;
    if (where == NewEntries::First) {
        std::reverse(kept.begin(), kept.end());
        std::reverse(file.begin(), file.end());
    }
    // The longest start of the file that is what the load found, in order, is old.
    auto next = kept.cbegin();
    auto gained = file.begin();
    for (; gained != file.end(); ++gained) {
        next = std::find(next, kept.cend(), *gained);
        if (next == kept.cend())
            break;
        ++next;
    }
    std::vector<std::string> entries(gained, file.end());
    if (where == NewEntries::First)
        std::reverse(entries.begin(), entries.end());
    std::set<std::string> seen;
    std::erase_if(entries, [&](const std::string& entry) { return !seen.insert(entry).second; });
    return entries;
}

/// The row of `list` that stands for `value`; -1 when none does.
int RowOf(const QListWidget* list, const std::string& value)
{
    for (int row = 0; row < list->count(); ++row)
        if (ItemValue(*list->item(row)) == value)
            return row;
    return -1;
}

/// The pictures a combine takes from a library list: its lines that name an existing
/// file. 0 for a list that cannot be read.
std::int32_t PictureCount(const std::string& path)
{
    const LibraryListRead read =
        ReadLibraryList(path, std::numeric_limits<int>::max(), EmptyLines::Skip);
    return std::int32_t(
        std::count_if(read.paths.begin(), read.paths.end(),
                      [](const std::string& picture) { return FileExists(picture); }));
}

/// The list as the file holds it; a note for the user goes to `warnings`.
ListEntries ReadNoting(const IniFile& settings, const ListSection& section, std::string& warnings)
{
    ListEntries list = ReadList(settings, section);
    if (!list.warning.empty())
        warnings += list.warning + "\r\n";
    return list;
}

/// The factors of a mask whose factor string does not read: those a new mask gets.
constexpr std::array<float, 4> kDefaultFactors{1.0f, 0, 0, 0};

/// The factor string of a mask item: its factor texts joined by "* ", then every
/// decimal comma made a point and every "* " a ", ".
std::string FactorString(const QTreeWidgetItem& item)
{
    QStringList texts;
    for (int column = 1; column < item.columnCount(); ++column)
        texts.append(item.text(column));
    return trimformat(BytesOfText(texts.join("* ")));
}

} // namespace

IniManagerWindow::IniManagerWindow(MainWindow& main)
    : ui(std::make_unique<Ui::IniManagerWindow>()), main_(main)
{
    ui->setupUi(this);
    KeepAbove(*this, main);
    masks = std::make_unique<MaskEditor>(*ui, main, *this);
    previews = std::make_unique<ManagerPreviews>(*ui);
    // The names take the room the short factor columns leave.
    for (const auto& [list, view] : MaskViews()) {
        QHeaderView& header = *view->header();
        header.setStretchLastSection(false);
        header.setSectionResizeMode(QHeaderView::ResizeToContents);
        header.setSectionResizeMode(0, QHeaderView::Stretch);
    }
    setFixedSize(size());
    Connect();
    libraries_ = new IniManagerLibraries(*this, main);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{
             ui->SourceFiles, ui->QuorvexFiles, ui->LibraryList, ui->AlphaMaskList, ui->OverlayList,
             ui->SourceMaskList, ui->Overlay32BitList})
        WatchEdits(view);
}

IniManagerWindow::~IniManagerWindow() = default;

void IniManagerWindow::Connect()
{
    // Both read or write the settings file and the main window's lists, which other
    // work may be using: one asked for while that work waits for the user runs after it.
    BusyGate& gate = main_.busyGate();
    connect(ui->ReloadAll, &QAbstractButton::clicked, this,
            gate.Deferred([this] { FormInitiate(); }));
    connect(ui->SaveToIniFile, &QAbstractButton::clicked, this,
            gate.Deferred([this] { SaveToFile(); }));
    const std::pair<QAbstractButton*, QAbstractButton*> spins[] = {
        {ui->SourceFilesUp, ui->SourceFilesDown},
        {ui->LibraryListUp, ui->LibraryListDown},
        {ui->QuorvexFilesUp, ui->QuorvexFilesDown}};
    QListWidget* const lists[] = {ui->SourceFiles, ui->LibraryList, ui->QuorvexFiles};
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        QListWidget* list = lists[i];
        connect(spins[i].first, &QAbstractButton::clicked, this, [this, list] { UpSpin(list); });
        connect(spins[i].second, &QAbstractButton::clicked, this, [this, list] { DownSpin(list); });
    }
    connect(ui->CheckAllLibraries, &QAbstractButton::clicked, this, [this] { CheckUnCheck(true); });
    connect(ui->UncheckAllLibraries, &QAbstractButton::clicked, this,
            [this] { CheckUnCheck(false); });
    connect(ui->CombineLibraries, &QListWidget::itemClicked, this, [this] { CountEntries(); });
}

void IniManagerWindow::WatchEdits(QAbstractItemView* view)
{
    const auto edited = [this, view] {
        if (!loading_)
            edited_.insert(view);
    };
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::dataChanged, this, edited);
    connect(model, &QAbstractItemModel::rowsInserted, this, edited);
    connect(model, &QAbstractItemModel::rowsRemoved, this, edited);
    connect(model, &QAbstractItemModel::rowsMoved, this, edited);
}

void IniManagerWindow::FormInitiate()
{
    Engine& e = main_.engine();
    WorkingFolder = main_.StartFolder;
    const QScopedValueRollback loading(loading_, true);
    edited_.clear();
    EmptyLists();
    ui->ManagerPages->setCurrentIndex(0);

    // The first load keeps a copy of the file as it was before the manager ever wrote it.
    const std::string backup = e.SettingsFile + ".bak";
    if (!FileExists(backup) && FileExists(e.SettingsFile))
        CopyFileTo(e.SettingsFile, backup, false);

    const IniFile settings(e.SettingsFile);
    std::string warnings;
    LoadDefaultFolders(settings);
    LoadHistory(ui->SourceFiles, ReadNoting(settings, kSourceHistoryList, warnings));
    LoadLibraries(ReadNoting(settings, kLibraryList, warnings));
    for (const MaskView& mask : MaskViews())
        LoadMaskList(mask, settings, warnings);
    LoadHistory(ui->QuorvexFiles, ReadNoting(settings, kSubPictureHistoryList, warnings));

    ui->ManagerPages->setCurrentIndex(0);
    if (!warnings.empty())
        main_.host().Warning(warnings);
}

void IniManagerWindow::EmptyLists()
{
    for (QTreeWidget* view :
         {ui->AlphaMaskList, ui->OverlayList, ui->SourceMaskList, ui->Overlay32BitList})
        view->clear();
    for (QListWidget* list : {ui->DefaultLocations, ui->SourceFiles, ui->LibraryList,
                              ui->QuorvexFiles, ui->CombineLibraries})
        list->clear();
    QPalette black = ui->MissingFileCount->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    ui->MissingFileCount->setPalette(black);
    ui->RenameLibrary->hide();
    ui->RepairLibrary->hide();
}

void IniManagerWindow::LoadDefaultFolders(const IniFile& settings)
{
    main_.SourceFolder = settings.ReadString("Directories", "Source Path", "");
    main_.SetText(Control::SaveLocation, settings.ReadString("Directories", "Result Path", ""));
    main_.LogoFolder = settings.ReadString("Directories", "Logo Path", "");
    for (const std::string* folder :
         {&main_.SourceFolder, &main_.engine().ResultFolder, &main_.LogoFolder})
        ui->DefaultLocations->addItem(Q(*folder));
}

// A history holds each picture once, as opening a picture keeps it; one that a file
// edited by hand lists twice is shown at its first place, so that a save writes it once.
void IniManagerWindow::LoadHistory(QListWidget* list, const ListEntries& file)
{
    loaded_[list] = file.entries;
    std::set<std::string> shown;
    for (const std::string& path : file.entries)
        if (shown.insert(path).second)
            AddCheckItem(list, path, path, FileExists(path));
}

// The engine's path table stays as the main window's library combo has it: the two
// change together, when a save refills the combo.
void IniManagerWindow::LoadLibraries(const ListEntries& file)
{
    loaded_[ui->LibraryList] = file.entries;
    PictureTotal = 0;
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        const std::string path = main_.engine().LibrariesFolder + file.entries[i];
        const bool exists = FileExists(path);
        for (QListWidget* list : {ui->LibraryList, ui->CombineLibraries})
            AddCheckItem(list, ExtractFileName(path), file.entries[i], exists);
        if (exists) {
            StoreLineCount(i, PictureCount(path));
            PictureTotal += LibraryLineCounts[i];
        } else {
            StoreLineCount(i, i < LibraryLineCounts.size() ? LibraryLineCounts[i] : 0);
        }
    }
    ShowTotal();
}

void IniManagerWindow::LoadMaskList(const MaskView& mask, const IniFile& settings,
                                    std::string& warnings)
{
    const auto& [list, view] = mask;
    const ListSection& section = MaskListSection(list);
    const ListEntries file = ReadNoting(settings, section, warnings);
    const int factorCount = FactorCount(list);
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        std::array<float, 4> factors = kDefaultFactors;
        if (const auto parsed = masks->ReadMaskFactors(settings, int(i) + 1, list))
            factors = *parsed;
        else
            warnings += std::string(section.section) + " " + std::string(section.factorPrefix) +
                        std::to_string(i + 1) + ": \"" + file.factors[i] +
                        "\" is not a factor string; the defaults are shown.\r\n";
        auto* item = new QTreeWidgetItem(view, {Q(ShownName(file.entries[i]))});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, FileExists(main_.engine().MasksFolder + file.entries[i])
                                   ? Qt::Checked
                                   : Qt::Unchecked);
        for (int f = 0; f < factorCount; ++f)
            item->setText(f + 1, Q(MaskFactorsText(std::span(&factors[std::size_t(f)], 1))));
    }
}

std::array<IniManagerWindow::MaskView, 4> IniManagerWindow::MaskViews() const
{
    return {{{MaskList::AlphaMasks, ui->AlphaMaskList},
             {MaskList::Overlays, ui->OverlayList},
             {MaskList::SourceMasks, ui->SourceMaskList},
             {MaskList::Overlays32, ui->Overlay32BitList}}};
}

std::vector<std::string> IniManagerWindow::GainedMeanwhile(const QListWidget* view,
                                                           const ListEntries& file) const
{
    const auto loaded = loaded_.find(view);
    return GainedEntries(loaded == loaded_.end() ? std::vector<std::string>() : loaded->second,
                         file.entries,
                         view == ui->LibraryList ? NewEntries::Last : NewEntries::First);
}

void IniManagerWindow::TakeChangesOfOtherWindows()
{
    const QScopedValueRollback loading(loading_, true);
    const IniFile settings(main_.engine().SettingsFile);
    std::string ignored; // the load told the user already
    for (const auto& [section, list] : {std::pair{&kSourceHistoryList, ui->SourceFiles},
                                        std::pair{&kSubPictureHistoryList, ui->QuorvexFiles}}) {
        const ListEntries file = ReadList(settings, *section);
        if (!edited_.contains(list)) {
            list->clear();
            LoadHistory(list, file);
            continue;
        }
        // A history keeps its newest entries first; a picture opened again moves there.
        const std::vector<std::string> gained = GainedMeanwhile(list, file);
        for (auto entry = gained.rbegin(); entry != gained.rend(); ++entry) {
            if (const int row = RowOf(list, *entry); row >= 0)
                delete list->takeItem(row);
            AddCheckItem(list, *entry, *entry, FileExists(*entry));
            list->insertItem(0, list->takeItem(list->count() - 1));
        }
    }

    const ListEntries libraries = ReadList(settings, kLibraryList);
    if (!edited_.contains(ui->LibraryList)) {
        ui->LibraryList->clear();
        ui->CombineLibraries->clear();
        LoadLibraries(libraries);
    } else {
        // The user's order stays: a library built again keeps its place, with the check
        // its list has now; a new one is registered last.
        for (const std::string& entry : GainedMeanwhile(ui->LibraryList, libraries)) {
            const std::string path = main_.engine().LibrariesFolder + entry;
            const bool exists = FileExists(path);
            if (const int row = RowOf(ui->LibraryList, entry); row >= 0) {
                ui->LibraryList->item(row)->setCheckState(exists ? Qt::Checked : Qt::Unchecked);
                continue;
            }
            for (QListWidget* list : {ui->LibraryList, ui->CombineLibraries})
                AddCheckItem(list, ExtractFileName(path), entry, exists);
            StoreLineCount(std::size_t(ui->CombineLibraries->count() - 1), PictureCount(path));
        }
    }

    for (const MaskView& mask : MaskViews())
        if (!edited_.contains(mask.view)) {
            mask.view->clear();
            LoadMaskList(mask, settings, ignored);
        }
}

bool IniManagerWindow::SaveToFile()
{
    TakeChangesOfOtherWindows();
    const std::string& file = main_.engine().SettingsFile;
    IniFile settings(file);
    // Every list is written to the held text first, so that a list refused halfway
    // leaves the whole file as it was.
    std::string error = settings.BeginUpdate() ? SaveLists(settings) : "Unable to read " + file;
    if (error.empty() && !settings.Commit())
        error = "Unable to write to " + file;
    if (!error.empty()) {
        main_.host().Warning(error + "\r\nThe settings file was left as it was.");
        return false;
    }
    // The file now holds what the manager shows.
    edited_.clear();
    for (QListWidget* list : {ui->SourceFiles, ui->QuorvexFiles, ui->LibraryList})
        loaded_[list] = CheckedValues(list);
    ReloadIniFile();
    main_.ShowDefaultFolders();
    return true;
}

std::string IniManagerWindow::SaveLists(IniFile& settings)
{
    Engine& e = main_.engine();
    for (const auto& [key, value] : {std::pair{"Source Path", &main_.SourceFolder},
                                     {"Result Path", &e.ResultFolder},
                                     {"Logo Path", &main_.LogoFolder}})
        if (!settings.WriteString("Directories", key, *value))
            return "\"" + *value + "\" cannot be saved as a folder.";

    const std::pair<const ListSection*, QListWidget*> lists[] = {
        {&kSourceHistoryList, ui->SourceFiles},
        {&kSubPictureHistoryList, ui->QuorvexFiles},
        {&kLibraryList, ui->LibraryList}};
    for (const auto& [section, list] : lists)
        if (std::string error = WriteList(settings, *section, CheckedValues(list)); !error.empty())
            return error;

    for (const auto& [list, view] : MaskViews()) {
        std::vector<std::string> entries, factors;
        for (int row = 0; row < view->topLevelItemCount(); ++row) {
            const QTreeWidgetItem& item = *view->topLevelItem(row);
            if (item.checkState(0) != Qt::Checked)
                continue;
            entries.push_back(BytesOfText(item.text(0)) + ".bmp");
            factors.push_back(FactorString(item));
        }
        if (std::string error = WriteList(settings, MaskListSection(list), entries, factors);
            !error.empty())
            return error;
    }
    return {};
}

void IniManagerWindow::ReloadIniFile()
{
    FillListCombos(main_.engine(), main_);
}

void IniManagerWindow::UpSpin(QListWidget* list)
{
    const int row = list->currentRow();
    if (row > 0 && list->currentItem()->isSelected()) {
        list->insertItem(row - 1, list->takeItem(row));
        list->setCurrentRow(row - 1);
    }
    list->setFocus();
}

void IniManagerWindow::DownSpin(QListWidget* list)
{
    const int row = list->currentRow();
    if (row >= 0 && row < list->count() - 1 && list->currentItem()->isSelected()) {
        list->insertItem(row + 1, list->takeItem(row));
        list->setCurrentRow(row + 1);
    }
    list->setFocus();
}

void IniManagerWindow::CheckUnCheck(bool check)
{
    for (int row = 0; row < ui->CombineLibraries->count(); ++row)
        ui->CombineLibraries->item(row)->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

void IniManagerWindow::CountEntries()
{
    PictureTotal = 0;
    for (int row = 0; row < ui->CombineLibraries->count(); ++row)
        if (ui->CombineLibraries->item(row)->checkState() == Qt::Checked &&
            std::size_t(row) < LibraryLineCounts.size())
            PictureTotal += LibraryLineCounts[std::size_t(row)];
    ShowTotal();
}

void IniManagerWindow::StoreLineCount(std::size_t row, std::int32_t count)
{
    if (LibraryLineCounts.size() <= row)
        LibraryLineCounts.resize(row + 1);
    LibraryLineCounts[row] = count;
}

void IniManagerWindow::ShowTotal()
{
    ui->CombinedPictureCount->setText(QString::number(PictureTotal));
}
