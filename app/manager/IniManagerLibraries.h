// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <string>
#include <vector>

class QMenu;
class MainWindow;
class IniManagerWindow;

/// The default folders of the manager's "File locations" page, by their row in DefaultLocations.
enum class DefaultFolder { Sources = 0, Results = 1, Logos = 2 };

/// The library manager's work on the library list files themselves: checking a
/// registered library for pictures that no longer exist, repairing its list, renaming
/// it (through the "Library Rename" window) and combining several libraries into a
/// new one; and the choice of the three default folders (through the "Default
/// Directory Selection" window) and the help button. Every list file it reads or
/// writes lies in the Libraries folder and is named by a registered entry or a name
/// the user typed; names that would leave that folder are refused. A child of the
/// manager, connected to its controls when built.
class IniManagerLibraries : public QObject {
    Q_OBJECT
  public:
    IniManagerLibraries(IniManagerWindow& manager, MainWindow& main);

    /// Shows the library selected in LibraryList on the "Library" page (its title and
    /// LibraryTitle); with no selection nothing happens.
    void ShowLib();
    /// Turns to the "Library" page and sorts the lines of the selected library's list
    /// file (the first library when none is selected) into those naming existing
    /// files (ValidEntries) and the rest (MissingFiles, empty lines included), with their
    /// counts; shows the rename button, and the repair button when files are missing.
    /// A list that is missing or cannot be read is reported and nothing is shown; an
    /// empty one is reported as such.
    void CheckLib();
    /// Rewrites the list file of the library that the last check examined with the
    /// lines of ValidEntries only, in one step (a failed write leaves the file as it was).
    void RepairLibrary();
    /// Writes "<CombinedName>.lst" in the Libraries folder from the existing pictures of the
    /// libraries checked on the "Combine libraries" page, in list order (a picture in
    /// two libraries is listed twice), and registers it when AddToLibraryList asks for it.
    /// Refuses, writing nothing: an empty or unusable name, a missing or unreadable
    /// list, no checked library, more pictures than a library can hold; asks before
    /// replacing a library of the same name.
    void CombineLibraries();
    /// Opens the "Library Rename" window for the library selected in LibraryList.
    void NewLibraryName();
    /// Renames the library `oldName` to `newName`: its list file, its settings-file
    /// entries, the main window's library combo and path table, and the manager's
    /// lists. A name that cannot be a file name or is taken by another library, and a
    /// file that cannot be renamed, are refused with a message, changing nothing.
    /// Returns whether the library was renamed.
    bool RenameLibrary(const std::string& oldName, const std::string& newName);
    /// Opens the "Default Directory Selection" window on `folder`'s current folder.
    void ChangeDefaultLocation(DefaultFolder folder);
    /// Makes `chosen` the default folder that the window was opened for and shows the
    /// three folders in DefaultLocations. A folder that does not exist or cannot be written
    /// is refused with a message. Returns whether it was taken.
    bool ChangeDir(const std::string& chosen);
    /// Opens the program's help pages.
    void ShowHelp();

  private:
    void Connect();
    std::string LibraryFile(const std::string& listName) const;
    /// Reads every line of a registered list; a list that cannot be read is reported.
    bool ReadListNoting(const std::string& listName, std::vector<std::string>& lines);
    void ShowMissingCount(int missing);
    /// The existing pictures of the checked libraries of the combine page; false when
    /// one of them cannot be read or they are more than a library holds (reported).
    bool CollectCombined(std::vector<std::string>& pictures);
    void RegisterCombined(const std::string& listName, int pictures);
    bool RenameInSettings(const std::string& oldList, const std::string& newList);
    void RenameInWindows(const std::string& oldName, const std::string& newName);
    std::string& FolderString(DefaultFolder folder);

    IniManagerWindow& manager_;
    MainWindow& main_;
    QMenu* defaultLocationMenu_;
    /// The list file name ("<name>.lst") of the library that the last check examined;
    /// empty when none was.
    std::string examined_;
    DefaultFolder selector_ = DefaultFolder::Sources;
};
