// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/IniManagerLibraries.h"
#include "ui_IniManager.h"

#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "PathText.h"
#include "library/LibraryList.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"
#include "mainwindow/SmallServices.h"
#include "manager/DefaultDirectoryDialog.h"
#include "manager/IniManager.h"
#include "manager/LibraryRenameDialog.h"
#include "manager/SettingsLists.h"

#include <QApplication>
#include <QMenu>

#include <limits>
#include <unistd.h>

namespace {

constexpr char kListExtension[] = ".lst";
constexpr int kLibraryPage = 2;
constexpr char kLibraryMissing[] = "Error: library file can not be located";
constexpr char kNoCombinedName[] = "Error: no valid name for the new combined library";

QString Q(const std::string& text)
{
    // Converts the file's byte strings to Qt text through TextOfBytes; every label, list item and
    // tab title built below goes through it.
    return TextOfBytes(text);
}

/// The program window of class `Window`, created once with the others; null when the
/// program has not created it.
template <class Window> Window* ProgramWindow()
{
    // Scans the application's top-level widgets and returns the first one of class `Window`. No
    // window is created here, so callers must handle null.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Window*>(window))
            return found;
    return nullptr;
}

QListWidgetItem* SelectedItem(const QListWidget& list)
{
    // The current item can stay set while it is not selected, so both conditions are required
    // before an item counts as chosen.
    QListWidgetItem* item = list.currentItem();
    return item && item->isSelected() ? item : nullptr;
}

std::vector<std::string> ItemTexts(const QListWidget& list)
{
    // Reads the rows in display order, so a list written back from these texts keeps the order the
    // user sees.
    std::vector<std::string> texts;
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(BytesOfText(list.item(row)->text()));
    return texts;
}

void ShowLines(QListWidget& list, const std::vector<std::string>& lines)
{
    QStringList texts;
    for (const std::string& line : lines)
        texts.append(Q(line));
    // Clears before adding, so calling this twice with the same lines shows them once.
    list.clear();
    list.addItems(texts);
}

void SetTextColour(QWidget& widget, Qt::GlobalColor colour)
{
    // Only the WindowText role of a copy of the palette changes; the widget's other colours stay
    // as they were.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

/// Gives every entry of `list` that stands for `oldList` the name `newList`, shown and saved.
void RenameEntries(QListWidget& list, const std::string& oldList, const std::string& newList)
{
    // Compares the whole row text, so only rows equal to `oldList` are renamed; both the shown
    // text and kEntryValueRole change so the two stay equal.
    for (int row = 0; row < list.count(); ++row)
        if (BytesOfText(list.item(row)->text()) == oldList) {
            list.item(row)->setText(Q(newList));
            list.item(row)->setData(kEntryValueRole, Q(newList));
        }
}

bool IsWritableFolder(const std::string& folder)
{
    // `access` checks write and search permission for the process's real user; a folder that does
    // not exist also fails the check.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

IniManagerLibraries::IniManagerLibraries(IniManagerWindow& manager, MainWindow& main)
    : QObject(&manager), manager_(manager), main_(main), defaultLocationMenu_(new QMenu(&manager))
{
    defaultLocationMenu_->setObjectName("DefaultLocationMenu");
    Connect();
}

void IniManagerLibraries::Connect()
{
    Ui::IniManagerWindow& ui = *manager_.ui;
    // A click only updates the title and the rename button; reading the list file waits for the
    // check buttons.
    connect(ui.LibraryList, &QListWidget::itemClicked, this, [this] { ShowLib(); });
    // Both check buttons run the same check, which falls back to the first library when none is
    // selected.
    for (QAbstractButton* check : {ui.CheckSelectedLibrary, ui.CheckLibrary})
        connect(check, &QAbstractButton::clicked, this, [this] { CheckLib(); });
    connect(ui.RepairLibrary, &QAbstractButton::clicked, this, [this] { RepairLibrary(); });
    connect(ui.RenameLibrary, &QAbstractButton::clicked, this, [this] { NewLibraryName(); });
    connect(ui.CreateCombinedLibrary, &QAbstractButton::clicked, this,
            [this] { CombineLibraries(); });
    connect(ui.ManagerHelp, &QAbstractButton::clicked, this, [this] { ShowHelp(); });

    const std::pair<const char*, DefaultFolder> items[] = {
        {"Change default location for Results", DefaultFolder::Results},
        {"Change default location for Sources", DefaultFolder::Sources},
        {"Change default location for Logo's", DefaultFolder::Logos}};
    // `folder` is captured through an init-capture because a structured binding cannot be captured
    // directly in C++17; each action keeps its own copy.
    for (const auto& [text, folder] : items)
        connect(defaultLocationMenu_->addAction(text), &QAction::triggered, this,
                [this, folder = folder] { ChangeDefaultLocation(folder); });
    connect(
        ui.DefaultLocations, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            // The position arrives in the list's viewport coordinates, so it is mapped from the
            // viewport, not from the list, before the menu pops up.
            defaultLocationMenu_->popup(manager_.ui->DefaultLocations->viewport()->mapToGlobal(at));
        });
}

std::string IniManagerLibraries::LibraryFile(const std::string& listName) const
{
    // Joins the folder and the name directly, so LibrariesFolder must already end with a
    // separator; "Trip.lst" then names a file inside that folder.
    return main_.engine().LibrariesFolder + listName;
}

void IniManagerLibraries::ShowLib()
{
    Ui::IniManagerWindow& ui = *manager_.ui;
    const QListWidgetItem* item = SelectedItem(*ui.LibraryList);
    if (!item)
        return;
    const std::string listName = BytesOfText(item->text());
    // The tab title follows the click even when the file is missing, so the user sees which entry
    // was chosen.
    ui.ManagerPages->setTabText(kLibraryPage, Q("Library [" + listName + "]"));
    const bool exists = FileExists(LibraryFile(listName));
    ui.LibraryTitle->setText(Q(exists ? "Library: " + listName : "Library does not exist"));
    // Renaming needs an existing file to move, so the button follows the existence test.
    ui.RenameLibrary->setEnabled(exists);
}

void IniManagerLibraries::CheckLib()
{
    Ui::IniManagerWindow& ui = *manager_.ui;
    ui.ManagerPages->setCurrentIndex(kLibraryPage);
    // With an empty list `currentItem()` below would be null; the early return avoids
    // dereferencing it.
    if (ui.LibraryList->count() == 0) {
        main_.host().Warning("No library is registered.");
        return;
    }
    if (!SelectedItem(*ui.LibraryList))
        ui.LibraryList->setCurrentRow(0);
    // After the fallback to row 0 the current item is never null here, since the list holds at
    // least one row.
    const std::string listName = BytesOfText(ui.LibraryList->currentItem()->text());
    ui.LibraryTitle->setText(Q("Library: " + listName));

    // A failed check leaves nothing that a repair could write back to another library.
    examined_.clear();
    ui.RepairLibrary->hide();
    std::vector<std::string> lines;
    // On failure ValidEntries and MissingFiles keep their old rows, but `examined_` stays empty so
    // the repair button cannot act on them.
    if (!ReadListNoting(listName, lines))
        return;
    std::vector<std::string> valid, missing;
    for (const std::string& line : lines)
        (FileExists(line) ? valid : missing).push_back(line);
    ShowLines(*ui.ValidEntries, valid);
    ShowLines(*ui.MissingFiles, missing);
    // Set only after a successful read; RepairLibrary writes to this file and nowhere else.
    examined_ = listName;

    ui.ValidEntryCount->setText(QString::number(valid.size()) + " valid entries");
    ShowMissingCount(int(missing.size()));
    ui.RepairLibrary->setVisible(!missing.empty());
    ui.RenameLibrary->show();
    ui.RenameLibrary->setEnabled(true);
    // An empty list is not an error: the counts show zero and the warning is only informational.
    if (lines.empty())
        main_.host().Information("The library " + listName + " holds no pictures.");
}

bool IniManagerLibraries::ReadListNoting(const std::string& listName,
                                         std::vector<std::string>& lines)
{
    const std::string file = LibraryFile(listName);
    // Checked first so that a missing file gets its own message instead of a read error.
    if (!FileExists(file)) {
        main_.host().Warning(kLibraryMissing);
        return false;
    }
    // The largest int as limit reads every line, and blank lines are kept so the check can report
    // them as missing.
    LibraryListRead read = ReadLibraryList(file, std::numeric_limits<int>::max(), EmptyLines::Keep);
    if (!read.error.empty()) {
        main_.host().Warning(read.error);
        return false;
    }
    // Lines the reader set aside are recorded in the engine's run log rather than shown to the
    // user.
    if (!read.leftOut.empty())
        main_.engine().RunLog.push_back(read.leftOut);
    lines = std::move(read.paths);
    return true;
}

void IniManagerLibraries::ShowMissingCount(int missing)
{
    QLabel& label = *manager_.ui->MissingFileCount;
    label.setText(QString::number(missing) + " files missing");
    // Red draws attention only when something is missing; zero restores black after a repair.
    SetTextColour(label, missing > 0 ? Qt::red : Qt::black);
}

void IniManagerLibraries::RepairLibrary()
{
    // Nothing was examined, or the last check failed, so there is no file to rewrite.
    if (examined_.empty())
        return;
    Ui::IniManagerWindow& ui = *manager_.ui;
    // The new content is exactly the ValidEntries rows in their shown order, so missing and blank
    // lines are dropped.
    if (const std::string error =
            WriteLibraryList(LibraryFile(examined_), ItemTexts(*ui.ValidEntries));
        !error.empty()) {
        main_.host().Warning("Error: Quorvex could not replace the library file. Please check "
                             "your Windows settings.\r\n" +
                             error);
        return;
    }
    // The missing list and its count are cleared only after the write succeeded; a failed write
    // leaves the view as it was.
    ui.MissingFiles->clear();
    ShowMissingCount(0);
    ui.RepairLibrary->hide();
}

void IniManagerLibraries::CombineLibraries()
{
    QtEngineHost& host = main_.host();
    const std::string name = BytesOfText(manager_.ui->CombinedName->text());
    if (name.empty()) {
        host.Warning(kNoCombinedName);
        return;
    }
    // Only names accepted by IsPlainFileName are used, so the new list file stays inside the
    // Libraries folder.
    if (!IsPlainFileName(name)) {
        host.Warning(std::string(kNoCombinedName) + "\r\n\"" + name +
                     "\" cannot be used as a file name.");
        return;
    }
    // The typed name gets the list extension, so "Trip" becomes "Trip.lst" both for the file and
    // for the duplicate check.
    const std::string listName = name + kListExtension;
    const std::vector<std::string> registered = ItemTexts(*manager_.ui->CombineLibraries);
    // A name counts as taken when a row of the combine page has it or a file of that name already
    // lies in the folder.
    const bool taken =
        std::find(registered.begin(), registered.end(), listName) != registered.end() ||
        FileExists(LibraryFile(listName));
    if (taken && !host.Question("Warning: do you want to add a library with a same name?")) {
        host.Information("No new library was created");
        return;
    }
    std::vector<std::string> pictures;
    // The pictures are gathered in full before anything is written, so a refused collection leaves
    // no file behind.
    if (!CollectCombined(pictures))
        return;
    if (const std::string error = WriteLibraryList(LibraryFile(listName), pictures);
        !error.empty()) {
        host.Warning(error);
        return;
    }
    // The file already exists at this point; the checkbox only decides whether it is also
    // registered.
    if (manager_.ui->AddToLibraryList->isChecked())
        RegisterCombined(listName, int(pictures.size()));
    else
        host.Information("New library successfully created but not yet saved in ini-file");
}

bool IniManagerLibraries::CollectCombined(std::vector<std::string>& pictures)
{
    const QListWidget& list = *manager_.ui->CombineLibraries;
    bool anyChecked = false;
    for (int row = 0; row < list.count(); ++row) {
        // Unchecked rows are skipped; the check state comes from the rows added by
        // RegisterCombined and the loaded ones.
        if (list.item(row)->checkState() != Qt::Checked)
            continue;
        anyChecked = true;
        std::vector<std::string> lines;
        // One unreadable list aborts the whole combine; the pictures gathered so far are discarded
        // by the caller.
        if (!ReadListNoting(BytesOfText(list.item(row)->text()), lines))
            return false;
        for (std::string& line : lines)
            if (FileExists(line))
                pictures.push_back(std::move(line));
    }
    if (!anyChecked) {
        main_.host().Warning("Please check the libraries that need to be combined.");
        return false;
    }
    // The limit is checked after collecting, so the message can give the real total.
    if (int(pictures.size()) > Engine::LibraryReadLimit) {
        main_.host().Warning("The combined library would hold " + std::to_string(pictures.size()) +
                             " pictures; a library can hold no more than " +
                             std::to_string(Engine::LibraryReadLimit) +
                             ".\r\nNo new library was created");
        return false;
    }
    return true;
}

void IniManagerLibraries::RegisterCombined(const std::string& listName, int pictures)
{
    Ui::IniManagerWindow& ui = *manager_.ui;
    // The new library is added to both the library list and the combine list, checked and with its
    // entry value set, like a loaded entry.
    for (QListWidget* list : {ui.LibraryList, ui.CombineLibraries}) {
        auto* item = new QListWidgetItem(Q(listName), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(kEntryValueRole, Q(listName));
    }
    // The combine page's total counts the new library like the loaded ones.
    manager_.StoreLineCount(std::size_t(ui.CombineLibraries->count() - 1), pictures);
    // The message depends only on whether the manager could save its settings; the library file
    // exists either way.
    if (manager_.SaveToFile())
        main_.host().Information("New library successfully created and saved in ini-file");
    else
        main_.host().Information("New library successfully created but not yet saved in ini-file");
}

void IniManagerLibraries::NewLibraryName()
{
    const QListWidgetItem* item = SelectedItem(*manager_.ui->LibraryList);
    auto* dialog = ProgramWindow<LibraryRenameDialog>();
    // Without a selected library or a rename window there is nothing to open.
    if (!item || !dialog)
        return;
    const std::string listName = BytesOfText(item->text());
    // Drops the four characters of the ".lst" extension: "holiday.lst" opens as "holiday"; min
    // keeps a name shorter than four characters from underflowing, giving an empty text.
    dialog->Open(listName.substr(0, listName.size() - std::min<std::size_t>(listName.size(), 4)),
                 [this](const std::string& oldName, const std::string& newName) {
                     // The window calls back with the old and new names and keeps itself open or
                     // closes on the returned result.
                     return RenameLibrary(oldName, newName);
                 });
}

bool IniManagerLibraries::RenameLibrary(const std::string& oldName, const std::string& newName)
{
    QtEngineHost& host = main_.host();
    if (!IsPlainFileName(newName)) {
        host.Warning("The library name \"" + newName + "\" cannot be used as a file name.");
        return false;
    }
    // An unchanged name counts as success without touching files or settings.
    if (newName == oldName)
        return true;
    const std::string oldList = oldName + kListExtension, newList = newName + kListExtension;
    const std::vector<std::string> registered = ItemTexts(*manager_.ui->LibraryList);
    // A name is taken when the library list already shows it or a file of that name exists, so an
    // unregistered file is not overwritten.
    if (std::find(registered.begin(), registered.end(), newList) != registered.end() ||
        FileExists(LibraryFile(newList))) {
        host.Warning("A library named \"" + newName +
                     "\" exists already. Please choose another name.");
        return false;
    }
    // The file is renamed first; only when that succeeds are the settings changed.
    if (!RenameFile(LibraryFile(oldList), LibraryFile(newList))) {
        host.Warning("The library file " + LibraryFile(oldList) + " could not be renamed to " +
                     newList + ".");
        return false;
    }
    // The settings file is the record of the libraries: when it cannot follow, the
    // file gets its old name back, so that nothing names a file that does not exist.
    if (!RenameInSettings(oldList, newList)) {
        // Moves the file back to its old name.
        RenameFile(LibraryFile(newList), LibraryFile(oldList));
        host.Warning("Unable to write to " + main_.engine().SettingsFile +
                     "\r\nThe library keeps its name.");
        return false;
    }
    // The windows follow only after file and settings have both changed.
    RenameInWindows(oldName, newName);
    return true;
}

bool IniManagerLibraries::RenameInSettings(const std::string& oldList, const std::string& newList)
{
    IniFile settings(main_.engine().SettingsFile);
    // The update is opened first and written only by Commit, so an early return leaves the
    // settings file untouched.
    if (!settings.BeginUpdate())
        return false;
    const ListEntries libraries = ReadList(settings, kLibraryList);
    // Entries are numbered from 1 in the file, hence `i + 1`; every entry equal to `oldList` is
    // rewritten, not only the first.
    for (std::size_t i = 0; i < libraries.entries.size(); ++i)
        if (libraries.entries[i] == oldList &&
            !settings.WriteString(kLibraryList.section,
                                  std::string(kLibraryList.entryPrefix) + std::to_string(i + 1),
                                  newList))
            return false;
    return settings.Commit();
}

void IniManagerLibraries::RenameInWindows(const std::string& oldName, const std::string& newName)
{
    const std::string oldList = oldName + kListExtension, newList = newName + kListExtension;
    Engine& e = main_.engine();
    // The main window's combo shows names without extension, while the path table holds full file
    // paths at the same index.
    std::vector<std::string> combo = main_.Items(Control::Library);
    // The chosen index is read before the items are replaced and set again afterwards, so the same
    // row stays chosen.
    const int chosen = main_.ItemIndex(Control::Library);
    // Bounded by both sizes, so a path table shorter than the combo is never indexed past its end.
    for (std::size_t i = 0; i < combo.size() && i < e.LibraryPathTable.size(); ++i)
        if (combo[i] == oldName) {
            combo[i] = newName;
            e.LibraryPathTable[i] = LibraryFile(newList);
        }
    main_.SetItems(Control::Library, combo);
    main_.SetItemIndex(Control::Library, chosen);

    Ui::IniManagerWindow& ui = *manager_.ui;
    // The combine page follows too, so that it never offers a file that is gone.
    RenameEntries(*ui.LibraryList, oldList, newList);
    RenameEntries(*ui.CombineLibraries, oldList, newList);
    // Title and tab show the full list file name after a rename, while the combo shows it without
    // extension.
    ui.LibraryTitle->setText(Q("Library: " + newList));
    ui.ManagerPages->setTabText(kLibraryPage, Q("Library [" + newList + "]"));
    // A pending repair then writes to the renamed file instead of the old name.
    if (examined_ == oldList)
        examined_ = newList;
}

void IniManagerLibraries::ChangeDefaultLocation(DefaultFolder folder)
{
    auto* dialog = ProgramWindow<DefaultDirectoryDialog>();
    // Without a directory window nothing happens and `selector_` keeps its previous value.
    if (!dialog)
        return;
    // Indexed by the enum value, so the captions follow its order: Sources 0, Results 1, Logos 2.
    constexpr const char* kCaptions[] = {
        "Default Directory [Sources]", "Default Directory [Results]", "Default Directory [Logo`s]"};
    // Remembered because the window calls ChangeDir later, which needs to know which folder was
    // asked for.
    selector_ = folder;
    dialog->Open(kCaptions[int(folder)], FolderString(folder),
                 [this](const std::string& chosen) { return ChangeDir(chosen); });
}

bool IniManagerLibraries::ChangeDir(const std::string& chosen)
{
    // An empty choice is refused before the disk is asked about it.
    if (chosen.empty() || !DirectoryExists(chosen)) {
        main_.host().Warning("The folder \"" + chosen +
                             "\" does not exist. Please choose another folder.");
        return false;
    }
    if (!IsWritableFolder(chosen)) {
        main_.host().Warning("The folder \"" + chosen +
                             "\" cannot be written. Please choose another folder.");
        return false;
    }
    // The result folder is the one the main window shows; the engine follows it.
    if (selector_ == DefaultFolder::Results)
        main_.SetText(Control::SaveLocation, chosen);
    else
        FolderString(selector_) = chosen;
    // The rows are rebuilt in enum order, so each row's position equals its DefaultFolder value.
    QListWidget& rows = *manager_.ui->DefaultLocations;
    rows.clear();
    for (const DefaultFolder folder :
         {DefaultFolder::Sources, DefaultFolder::Results, DefaultFolder::Logos})
        rows.addItem(Q(FolderString(folder)));
    return true;
}

std::string& IniManagerLibraries::FolderString(DefaultFolder folder)
{
    // Each case returns a reference, so writing through it changes the stored folder itself.
    switch (folder) {
    case DefaultFolder::Results:
        return main_.engine().ResultFolder;
    case DefaultFolder::Logos:
        return main_.LogoFolder;
    case DefaultFolder::Sources:
        break;
    }
    // Sources, and any value outside the three cases, fall through to the source folder.
    return main_.SourceFolder;
}

void IniManagerLibraries::ShowHelp()
{
    // Takes the program folder and the host for messages.
    OpenHelpPages(main_.ProgramFolder, main_.host());
}
