// SPDX-License-Identifier: GPL-3.0-or-later
// What a run leaves behind: the description, the downloaded files, the log, and on
// request the backups of earlier runs.
#include "WebUpdater.h"

#include "DownloadRecord.h"
#include "FileSystem.h"
#include "UpdateNames.h"

#include <filesystem>

#include <unistd.h>

void TWebUpdater::CleanUpFiles()
{
    AddToLog("Cleaning unnecessary files. ");
    if (DeleteWebInfoFileOnComplete)
        DeleteUpdaterFile(InApplicationFolder(WebInfoFileName));
    // With a restart pending the restart script still needs the downloaded files.
    if (DeleteUpdatesOnComplete && !restartPending_)
        DeleteUpdatesFolder();
    if (DeleteLogOnComplete)
        DeleteUpdaterFile(FullLogFileName());
}

void TWebUpdater::DeleteUpdaterFile(const std::string& path)
{
    // Logging the log's own deletion would only create it again.
    if (DeleteFile(path) && path != FullLogFileName())
        AddToLog("File deleted: " + path);
}

// Only the files the run downloaded and the list of them are deleted, never through a
// link out of the application folder, and the folder only when that leaves it empty:
// the backup folder may lie inside it.
void TWebUpdater::DeleteUpdatesFolder()
{
    const std::string path = InApplicationFolder(UpdatesFolder);
    for (const auto* list : {&updateFiles_, &restartFiles_})
        for (const ListedFile& file : *list)
            if (!Trimmed(file.entry.Name).empty() &&
                InsideApplicationFolder(UpdatesFolder + file.entry.Name) &&
                DeleteFile(path + file.entry.Name))
                ChangeStatusText("File deleted: " + path + file.entry.Name);
    if (InsideApplicationFolder(UpdatesFolder + DownloadRecordName()))
        DeleteFile(path + DownloadRecordName());
    const std::string folder = path.substr(0, path.size() - 1);
    if (::rmdir(folder.c_str()) == 0)
        ChangeStatusText("Folder deleted: " + folder);
}

// The backups of earlier runs are the "Version ..." folders the updater made.
void TWebUpdater::DeleteOldBackups()
{
    namespace fs = std::filesystem;
    std::vector<std::string> oldBackups;
    std::error_code ec;
    for (fs::directory_iterator it(InApplicationFolder(BackupFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code entryError;
        if (it->symlink_status(entryError).type() == fs::file_type::directory &&
            it->path().filename().string().starts_with("Version "))
            oldBackups.push_back(it->path().string());
    }
    for (const std::string& folder : oldBackups)
        if (DelDir(folder))
            AddToLog("Folder deleted: " + folder);
}
