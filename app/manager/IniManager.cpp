// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/IniManager.h"
#include "ui_IniManager.h"

#include "FileSystem.h"
#include "IniFile.h"
#include "PathText.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"
#include "manager/IniManagerLibraries.h"
#include "manager/MaskFactors.h"
#include "manager/SettingsLists.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <iterator>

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

/// Lines of a text file as a line-by-line reader sees them, empty lines included; 0 for
/// anything but a regular file, since a pipe or a device would block or never end.
std::int32_t LineCount(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return 0;
    std::ifstream in(path, std::ios::binary);
    std::int32_t lines = 0;
    char last = '\n';
    for (std::istreambuf_iterator<char> at(in), end; at != end; ++at) {
        last = *at;
        lines += last == '\n';
    }
    return lines + (last != '\n');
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
}

IniManagerWindow::~IniManagerWindow() = default;

void IniManagerWindow::Connect()
{
    connect(ui->ReloadAll, &QAbstractButton::clicked, this, [this] { FormInitiate(); });
    connect(ui->SaveToIniFile, &QAbstractButton::clicked, this, [this] { SaveToFile(); });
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

void IniManagerWindow::FormInitiate()
{
    Engine& e = main_.engine();
    WorkingFolder = main_.StartFolder;
    EmptyLists();
    ui->ManagerPages->setCurrentIndex(0);

    // The first load keeps a copy of the file as it was before the manager ever wrote it.
    const std::string backup = e.SettingsFile + ".bak";
    if (!FileExists(backup) && FileExists(e.SettingsFile))
        CopyFileTo(e.SettingsFile, backup, false);

    const IniFile settings(e.SettingsFile);
    std::string warnings;
    LoadDefaultFolders(settings);
    for (const std::string& path : ReadNoting(settings, kSourceHistoryList, warnings).entries)
        AddCheckItem(ui->SourceFiles, path, path, FileExists(path));
    LoadLibraries(ReadNoting(settings, kLibraryList, warnings));
    LoadMaskLists(settings, warnings);
    for (const std::string& path : ReadNoting(settings, kSubPictureHistoryList, warnings).entries)
        AddCheckItem(ui->QuorvexFiles, path, path, FileExists(path));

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
    main_.engine().ResultFolder = settings.ReadString("Directories", "Result Path", "");
    main_.LogoFolder = settings.ReadString("Directories", "Logo Path", "");
    for (const std::string* folder :
         {&main_.SourceFolder, &main_.engine().ResultFolder, &main_.LogoFolder})
        ui->DefaultLocations->addItem(Q(*folder));
}

void IniManagerWindow::LoadLibraries(const ListEntries& file)
{
    Engine& e = main_.engine();
    e.LibraryListCount = int(file.entries.size());
    PictureTotal = 0;
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        const std::string path = e.LibrariesFolder + file.entries[i];
        e.LibraryPathTable[i] = path;
        const bool exists = FileExists(path);
        for (QListWidget* list : {ui->LibraryList, ui->CombineLibraries})
            AddCheckItem(list, ExtractFileName(path), file.entries[i], exists);
        if (exists) {
            LibraryLineCounts[i] = LineCount(path);
            PictureTotal += LibraryLineCounts[i];
        }
    }
    ShowTotal();
}

void IniManagerWindow::LoadMaskLists(const IniFile& settings, std::string& warnings)
{
    for (const auto& [list, view] : MaskViews()) {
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
}

std::array<IniManagerWindow::MaskView, 4> IniManagerWindow::MaskViews() const
{
    return {{{MaskList::AlphaMasks, ui->AlphaMaskList},
             {MaskList::Overlays, ui->OverlayList},
             {MaskList::SourceMasks, ui->SourceMaskList},
             {MaskList::Overlays32, ui->Overlay32BitList}}};
}

bool IniManagerWindow::SaveToFile()
{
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
        if (ui->CombineLibraries->item(row)->checkState() == Qt::Checked)
            PictureTotal += LibraryLineCounts[std::size_t(row)];
    ShowTotal();
}

void IniManagerWindow::ShowTotal()
{
    ui->CombinedPictureCount->setText(QString::number(PictureTotal));
}
