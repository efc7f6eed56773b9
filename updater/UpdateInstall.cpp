// SPDX-License-Identifier: GPL-3.0-or-later
// Folders, downloads, backups and installation of the listed files.
#include "WebUpdater.h"

#include "FileSystem.h"
#include "UpdateNames.h"
#include "UrlDownload.h"

#include <filesystem>

std::string TWebUpdater::InApplicationFolder(const std::string& relative) const
{
    return applicationFolder_ + relative;
}

bool TWebUpdater::EnsureFolder(const std::string& folder)
{
    const std::string path = InApplicationFolder(folder);
    if (DirectoryExists(path)) {
        AddToLog("Checking if folder " + folder + " exists. --> OK.");
        return false;
    }
    if (ForceDirectories(path)) {
        AddToLog("Creating " + folder + " folder.");
        return false;
    }
    AddToLog("Error Creating " + folder + " folder!");
    ReportError(TErrorMessage::emCreateFolder, folder);
    return true;
}

bool TWebUpdater::CreateVersionBackupFolder()
{
    // The version comes from the web: it names one folder and never a path.
    if (newVersionText_.find_first_of("/\\") != std::string::npos ||
        !IsInsideFolder(newVersionText_)) {
        ReportError(TErrorMessage::emCreateSubBackup, "Version " + newVersionText_);
        AddToLog("Error creating Version " + newVersionText_ + " folder.");
        return true;
    }
    BackupFolder += "Version " + newVersionText_ + "/";
    if (!SaveBackup || DirectoryExists(InApplicationFolder(BackupFolder)))
        return false;
    if (ForceDirectories(InApplicationFolder(BackupFolder))) {
        AddToLog("Creating " + BackupFolder + " folder. --> OK.");
        return false;
    }
    ReportError(TErrorMessage::emCreateSubBackup, BackupFolder);
    AddToLog("Error creating " + BackupFolder + " folder.");
    return true;
}

bool TWebUpdater::PrepareFolders()
{
    const auto passed = [this](bool failed, const char* what) {
        if (!failed || !QuitOnError)
            return true;
        FailUpdate(ErrorMessage + what);
        return false;
    };
    return passed(EnsureFolder(UpdatesFolder), "creating updates folder") &&
           passed(EnsureFolder(BackupFolder), "creating backup folder") &&
           passed(CreateVersionBackupFolder(), "creating sub backup folder") && !Halted();
}

bool TWebUpdater::DownloadUpdateFiles()
{
    bool allDownloaded = true;
    for (const auto* list : {&updateFiles_, &restartFiles_}) {
        for (const ListedFile& file : *list) {
            const std::string& name = file.entry.Name;
            if (stopped_)
                return false;
            if (Trimmed(name).empty())
                continue;
            const std::string local = UpdatesFolder + name;
            if (FileExists(InApplicationFolder(local)))
                AddToLog("File name: " + name + " already exists in " + UpdatesFolder + " folder." +
                         " (OverWriting.)");
            if (!DownloadFile(UrlInFolder(WebURL, name), local, TErrorMessage::emDownloadFiles))
                allDownloaded = false;
        }
    }
    return allDownloaded && !stopped_;
}

bool TWebUpdater::DownloadFile(const std::string& url, const std::string& localName,
                               TErrorMessage code)
{
    TDownloadCallback callback;
    callback.OnNotify = [this](TDownloadCallback& notified) {
        host_.PumpMessages();
        if (stopped_)
            notified.Cancel = true;
    };
    const std::string shownName = "Application folder/" + localName;
    AddToLog("Trying to download: " + url + "  To: " + shownName);
    const std::string path = InApplicationFolder(localName);
    ForceDirectories(ExtractFilePath(path));
    const std::string failure = DownloadUrlToFile(url, path, callback);
    latestDownloadLines_ = callback.Lines();
    if (!failure.empty()) {
        AddToLog("Download failed: " + failure);
        // A stop is told by the abort that follows, not as a failed download.
        if (!stopped_)
            ReportError(code, url);
        return false;
    }
    SetProgress(100, callback.Position);
    ChangeStatusText(JoinedLines(latestDownloadLines_) + "\n\r" + "Downloading " + url +
                     " To: " + shownName + " was successful.");
    return true;
}

bool TWebUpdater::CopyFileBetweenFolders(const std::string& fromFolder, const std::string& toFolder,
                                         const std::string& name)
{
    SetProgress(100, 40);
    const std::string source = InApplicationFolder(fromFolder) + name;
    const std::string target = InApplicationFolder(toFolder) + name;
    EnsureFolder(ExtractFilePath(toFolder + name));
    if (!FileExists(source)) {
        ReportError(TErrorMessage::emFileNotExist, name);
        AddToLog("File does not exist: " + source + " !");
        return false;
    }
    if (CopyFileTo(source, target, true)) {
        AddToLog("The File " + source + "\n\r" + " --> has been copied to: " + target);
        return false;
    }
    AddToLog("Error copy file name: " + source + "  ---> to: " + target);
    return true;
}

void TWebUpdater::InstallUpdateFiles()
{
    for (const ListedFile& file : updateFiles_) {
        const UpdateFileEntry& entry = file.entry;
        if (stopped_)
            return;
        if (Trimmed(entry.Name).empty() || entry.Terminate)
            continue;
        const std::string installed = InApplicationFolder(entry.Destination + entry.Name);
        const bool existed = FileExists(installed);
        std::error_code ignored;
        const auto permissions = std::filesystem::status(installed, ignored).permissions();
        // Without its backup an installed file is never overwritten, so that a failed
        // copy can always be undone.
        if (SaveBackup && existed &&
            CopyFileBetweenFolders(entry.Destination, BackupFolder, entry.Name))
            continue;
        if (!CopyFileBetweenFolders(UpdatesFolder, entry.Destination, entry.Name)) {
            // An installed program or script stays executable.
            if (existed)
                std::filesystem::permissions(installed, permissions, ignored);
            continue;
        }
        if (SaveBackup && existed)
            CopyFileBetweenFolders(BackupFolder, entry.Destination, entry.Name);
        else if (!existed)
            DeleteFile(installed);
    }
}

void TWebUpdater::BackUpRestartFiles()
{
    for (const ListedFile& file : restartFiles_) {
        const UpdateFileEntry& entry = file.entry;
        if (stopped_)
            return;
        if (Trimmed(entry.Name).empty() || !entry.Terminate)
            continue;
        if (SaveBackup && FileExists(InApplicationFolder(entry.Destination + entry.Name)))
            CopyFileBetweenFolders(entry.Destination, BackupFolder, entry.Name);
    }
}
