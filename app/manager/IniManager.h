// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Engine.h"
#include "manager/IniManagerMasks.h"
#include "manager/IniManagerPreviews.h"
#include "manager/MaskFactors.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class IniFile;
class IniManagerLibraries;
class MainWindow;
class QAbstractItemView;
class QListWidget;
class QTreeWidget;
struct ListEntries;
struct ListSection;
namespace Ui {
class IniManagerWindow;
}

/// The item data role under which the manager's list items keep the settings-file value
/// they stand for (their text may show only a part of it).
inline constexpr int kEntryValueRole = Qt::UserRole;

/// The library manager: its own copy of the lists that the settings file keeps (the
/// source and sub-picture source histories, the registered libraries, the four mask
/// lists with their factors, the three default folders), which the user edits and
/// saves back in one step. An unchecked entry is dropped by the next save; a load
/// checks an entry exactly when the file it names exists. Widgets carry their
/// documented names as objectName and are reachable through `ui`.
class IniManagerWindow : public QDialog {
    Q_OBJECT
  public:
    /// The manager of `main`'s settings file, folders and list combos: a window of its
    /// own, kept above `main`.
    explicit IniManagerWindow(MainWindow& main);
    ~IniManagerWindow() override;

    /// The widgets of the window, by their names.
    std::unique_ptr<Ui::IniManagerWindow> ui;
    /// The "Masks" page: adding masks, the mask editor, the factors it applies.
    std::unique_ptr<MaskEditor> masks;
    /// The previews of the source and library pictures.
    std::unique_ptr<ManagerPreviews> previews;

    /// Rebuilds every list from the settings file (dropping unsaved edits), after a
    /// first load has kept a copy of the file as "Quorvex.ini.bak"; a history shows each
    /// picture once (paths compared as bytes), at its first place. Sets the main
    /// window's source, result and logo folders from the file; the library combo and the
    /// engine's library table wait for a save. A factor string that
    /// does not read shows the defaults (1, 0, 0, 0 or 1, 0) and is named in one
    /// warning; lists longer than their tables are cut to them with a warning.
    void FormInitiate();
    /// Writes the three default folders and the checked entries of every list, numbered
    /// from 1 in the order shown, to the settings file in one step, then refills the
    /// main window (`ReloadIniFile`). The manager is not modal, so the other windows may
    /// have changed the file since the load: a list the user left alone is read again
    /// first, and a history or library list the user edited gains the entries the file
    /// gained meanwhile (new sources first, new libraries last; an entry the user
    /// unchecked that another window wrote again is kept; a picture opened again is
    /// listed once, at its new place). An entry the user unchecked that no other window
    /// wrote again is dropped. A list longer than its table, or a file that cannot be
    /// written, is reported and nothing at all is written. Returns whether the file was
    /// written.
    bool SaveToFile();
    /// Refills the main window's list combos and the engine's library and mask factor
    /// tables from the settings file, item 0 selected, no change handler run.
    void ReloadIniFile();
    /// Moves the selected entry of `list` one place up or down, keeping it selected and
    /// its check mark; at the end of the list or with no selection nothing moves.
    /// Then gives `list` the focus.
    void UpSpin(QListWidget* list);
    void DownSpin(QListWidget* list);
    /// "Check all" (true) or "Uncheck all" (false) on the combine page. The total is not
    /// recounted until the next click in the list.
    void CheckUnCheck(bool check);
    /// Shows in CombinedPictureCount the sum of `LibraryLineCounts` over the checked entries of the
    /// combine page's list (entry j counting `LibraryLineCounts[j]`).
    void CountEntries();

    /// The number of pictures a combine takes from each library (the lines of its list
    /// file that name an existing file), by its row on the combine page, as the last
    /// load found them; a library whose file is missing keeps its earlier count. Every row
    /// has a count, also a library combined into a list that is already full (whose save
    /// was refused).
    std::vector<std::int32_t> LibraryLineCounts;
    /// Keeps `count` as the count of the combine page's `row`.
    void StoreLineCount(std::size_t row, std::int32_t count);
    /// The pictures of the checked libraries of the combine page, as CombinedPictureCount shows
    /// them.
    std::int32_t PictureTotal = 0;
    /// The working folder (the one current at start-up), copied by each load.
    std::string WorkingFolder;

    /// The checks, repair, rename and combining of libraries and the default folders.
    IniManagerLibraries& libraries() { return *libraries_; }

  private:
    struct MaskView {
        MaskList list;
        QTreeWidget* view;
    };
    std::array<MaskView, 4> MaskViews() const;
    void Connect();
    void EmptyLists();
    void LoadDefaultFolders(const IniFile& settings);
    void LoadHistory(QListWidget* list, const ListEntries& file);
    void LoadLibraries(const ListEntries& file);
    /// Fills one mask view; a factor string that does not read is noted in `warnings`.
    void LoadMaskList(const MaskView& mask, const IniFile& settings, std::string& warnings);
    /// Marks `view` edited whenever its entries change outside a load.
    void WatchEdits(QAbstractItemView* view);
    /// Before a save: the lists not edited since the load are read again; the edited
    /// history and library lists take the entries the file gained meanwhile, checked
    /// when their files exist, also where the user had unchecked an entry of that name.
    void TakeChangesOfOtherWindows();
    /// The entries `file` gained since the last load or save of `view`: new ones, and
    /// ones another window wrote again (a picture opened, a library built).
    std::vector<std::string> GainedMeanwhile(const QListWidget* view,
                                             const ListEntries& file) const;
    /// Writes every list to `settings`; the message for the user, empty on success.
    std::string SaveLists(IniFile& settings);
    void ShowTotal();

    MainWindow& main_;
    IniManagerLibraries* libraries_ = nullptr;
    /// Set while the lists are filled from the file, which is no edit.
    bool loading_ = false;
    /// The lists the user changed since the last load or save.
    std::set<const QAbstractItemView*> edited_;
    /// The entries of each history and library list as the last load or save left the file.
    std::map<const QListWidget*, std::vector<std::string>> loaded_;
};
