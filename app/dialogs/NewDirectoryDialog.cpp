// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/NewDirectoryDialog.h"
#include "ui_NewDirectoryDialog.h"

#include "Engine.h"
#include "FileSystem.h"
#include "PathText.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/LibraryTab.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"

#include <filesystem>

namespace {

// Joins with exactly one slash: /a/ and b give /a/b, and so do /a and b; an empty folder gives /b.
std::string ChildFolder(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

NewDirectoryDialog::NewDirectoryDialog(MainWindow& main)
    : ui(std::make_unique<Ui::NewDirectoryDialog>()), main_(main)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // This dialog has its own folder browser over its drive box and folder tree, separate from the
    // main window's browser.
    folderBrowser_ = new FolderBrowser(*ui->Drive, *ui->FolderTree, nullptr, this);
    connect(ui->CreateFolder, &QPushButton::clicked, this, [this] { CreateNewDir(); });
    connect(ui->MakeLibrary, &QPushButton::clicked, this, [this] { SelectDir(); });
    connect(ui->Cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    main_.libraryTab().SetDirectoryDialog(this);
}

NewDirectoryDialog::~NewDirectoryDialog() = default;

// Two steps share one name box. CreateNewDir makes the folder and then relabels the box to ask for
// a library name; SelectDir takes that name and saves the library.
void NewDirectoryDialog::CreateNewDir()
{
    const std::string name = BytesOfText(ui->FolderName->text());
    if (name.empty()) {
        main_.host().Warning("Please choose a directory name");
        return;
    }
    // The new folder is made inside the folder chosen, never elsewhere.
    if (!IsPlainFileName(name)) {
        main_.host().Warning("\"" + name + "\" cannot be used as a directory name.");
        return;
    }
    const std::string folder = ChildFolder(folderBrowser_->Folder(), name);
    std::error_code ec;
    // The error code is set aside; success is judged by the folder existing afterwards, so a
    // folder that was already there is accepted.
    std::filesystem::create_directory(folder, ec);
    if (!DirectoryExists(folder)) {
        main_.host().Warning("The directory " + folder + " cannot be created.");
        return;
    }
    // The new folder becomes the library folder, and the browser moves into it so that SelectDir
    // saves from it.
    main_.engine().NewLibraryFolder = folder;
    AskFor("Library name", "Select New Library");
    folderBrowser_->SetFolder(folder);
}

// The typed text becomes the library name. The box is relabelled for a folder name again before
// the window hides and the library is saved from the browser's folder.
void NewDirectoryDialog::SelectDir()
{
    const std::string name = BytesOfText(ui->FolderName->text());
    if (name.empty()) {
        main_.host().Warning("Please choose a library name");
        return;
    }
    Engine& engine = main_.engine();
    engine.NewLibraryFolder = folderBrowser_->Folder();
    main_.libraryTab().SetLibraryName(name);
    AskFor("Directory name", "Select New Directory");
    hide();
    engine.SaveLibrary();
}

// Clears NewLibraryFolder so that a folder chosen in this dialog is not used later.
void NewDirectoryDialog::Cancel()
{
    hide();
    main_.engine().NewLibraryFolder.clear();
}

// Relabels the name box, retitles the window and empties the name, switching the dialog between
// asking for a folder and asking for a library.
void NewDirectoryDialog::AskFor(const char* label, const char* caption)
{
    ui->NameCaption->setText(label);
    setWindowTitle(caption);
    ui->FolderName->clear();
}
