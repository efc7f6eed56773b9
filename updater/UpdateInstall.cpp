// SPDX-License-Identifier: GPL-3.0-or-later
// Folders, downloads, backups and installation of the listed files. Every path the
// run writes is resolved first and refused when it leads out of the application
// folder; the listed files are installed all together or not at all.
#include "WebUpdater.h"

#include "DownloadRecord.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "RealPath.h"
#include "UpdateNames.h"
#include "UrlDownload.h"

// No link or ".." is resolved here: the result serves for shown names and existence tests, and is
// written to only after InsideApplicationFolder has accepted the same relative name.
std::string TWebUpdater::InApplicationFolder(const std::string& relative) const
{
    return applicationFolder_ + relative;
}

// Yields the resolved full path, or nothing when `relative` leads out of the folder; callers write
// through the returned path, not through the concatenated one.
std::optional<std::string> TWebUpdater::InsideApplicationFolder(const std::string& relative) const
{
    return RealPathInside(applicationFolder_, relative);
}

// Returns true on failure and false when the folder exists or was made, the reverse of
// DownloadFile; PrepareFolders reads it that way, while the install steps ignore it and let the
// later copy or stage fail instead.
bool TWebUpdater::EnsureFolder(const std::string& folder)
{
    const std::string path = InApplicationFolder(folder);
    // A link out of the application folder is never followed to create folders.
    const bool inside = folder.empty() || InsideApplicationFolder(folder);
    if (inside && DirectoryExists(path)) {
        AddToLog("Checking if folder " + folder + " exists. --> OK.");
        return false;
    }
    // When `inside` is false both tests fail and the error branch runs without touching the disk.
    if (inside && ForceDirectories(path)) {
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
    // Set even when SaveBackup is off, because CheckDestinations builds backup paths from it
    // either way.
    versionBackupFolder_ = BackupFolder + "Version " + newVersionText_ + "/";
    // An existing folder, for example one from installing the same version again, is reused as it
    // is.
    if (!SaveBackup || DirectoryExists(InApplicationFolder(versionBackupFolder_)))
        return false;
    if (InsideApplicationFolder(versionBackupFolder_) &&
        ForceDirectories(InApplicationFolder(versionBackupFolder_))) {
        AddToLog("Creating " + versionBackupFolder_ + " folder. --> OK.");
        return false;
    }
    ReportError(TErrorMessage::emCreateSubBackup, versionBackupFolder_);
    AddToLog("Error creating " + versionBackupFolder_ + " folder.");
    return true;
}

bool TWebUpdater::PrepareFolders()
{
    // A failed step stops the run only under QuitOnError; otherwise the step has already logged
    // and reported it and the next step runs.
    const auto passed = [this](bool failed, const char* what) {
        if (!failed || !QuitOnError)
            return true;
        FailUpdate(ErrorMessage + what);
        return false;
    };
    // The steps run in this order and stop at the first that does not pass; the version folder
    // lies in the backup folder made just before it. The closing Halted turns a stop during these
    // steps into an abort.
    return passed(EnsureFolder(UpdatesFolder), "creating updates folder") &&
           passed(EnsureFolder(BackupFolder), "creating backup folder") &&
           passed(CreateVersionBackupFolder(), "creating sub backup folder") && !Halted();
}

// Runs before any file is downloaded. For the file "lib/a.so" with destination "" it tests
// "Updates/lib/a.so", the same name in the version backup folder, and "lib/a.so".
bool TWebUpdater::CheckDestinations()
{
    // Each listed file is downloaded, backed up and installed; a link in the program
    // folder must not carry any of them elsewhere.
    for (const auto* list : {&updateFiles_, &restartFiles_}) {
        for (const ListedFile& file : *list) {
            const UpdateFileEntry& entry = file.entry;
            // Blank names are skipped here, as they are in the download, backup and install loops.
            if (Trimmed(entry.Name).empty())
                continue;
            for (const std::string& path :
                 {UpdatesFolder + entry.Name, versionBackupFolder_ + entry.Name,
                  entry.Destination + entry.Name}) {
                if (InsideApplicationFolder(path))
                    continue;
                AddToLog("Refusing a file outside the application folder: " + path);
                FailUpdate("The file " + path + " lies outside the application folder.");
                return false;
            }
        }
    }
    return true;
}

// Every listed file is tried even after one fails, and any failure makes the whole step fail; a
// stop is checked before each file.
bool TWebUpdater::DownloadUpdateFiles()
{
    if (!RecordDownloads())
        return false;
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
            // A failed file only clears allDownloaded; DownloadFile has already logged and
            // reported it.
            if (!DownloadFile(UrlInFolder(WebURL, name), local, TErrorMessage::emDownloadFiles,
                              MaxUpdateFileBytes))
                allDownloaded = false;
        }
    }
    // A stop during the last download cancels it without leaving the loop early, so it is tested
    // once more here.
    return allDownloaded && !stopped_;
}

// The downloads are listed before they start, so that a start after the run was killed
// removes them. Downloads the user keeps are not listed.
bool TWebUpdater::RecordDownloads()
{
    if (!DeleteUpdatesOnComplete)
        return true;
    std::vector<std::string> names;
    for (const auto* list : {&updateFiles_, &restartFiles_})
        for (const ListedFile& file : *list)
            if (!Trimmed(file.entry.Name).empty())
                names.push_back(file.entry.Name);
    // The record is written in the updates folder and resolved like every other written path; if
    // it cannot be written, no download starts.
    const std::optional<std::string> path =
        InsideApplicationFolder(UpdatesFolder + DownloadRecordName());
    if (path && SaveDownloadRecord(*path, names))
        return true;
    AddToLog("Error writing the list of downloads " + UpdatesFolder + DownloadRecordName());
    return false;
}

// Returns true on success. `localName` is relative to the application folder, and the name shown
// in status lines gives "Application folder/" in place of the real folder.
bool TWebUpdater::DownloadFile(const std::string& url, const std::string& localName,
                               TErrorMessage code, std::uintmax_t maxBytes)
{
    const std::string shownName = "Application folder/" + localName;
    AddToLog("Trying to download: " + url + "  To: " + shownName);
    const std::optional<std::string> path = InsideApplicationFolder(localName);
    // Preset so that a refused path reaches the failure branch with this text.
    std::string failure = "the file lies outside the application folder";
    if (path) {
        // Creates the subfolders of a name such as "lib/a.so" at the resolved location.
        ForceDirectories(ExtractFilePath(*path));
        TDownloadCallback callback;
        // This copy of the shared flag outlives the updater, so the callback can still read it if
        // the updater is destroyed during PumpMessages.
        const std::shared_ptr<bool> alive = alive_;
        // The program handles its messages, a call to Stop among them, while the download runs;
        // setting Cancel ends the download.
        callback.OnNotify = [this, alive](TDownloadCallback& notified) {
            // Once the updater is gone only the download is left to cancel.
            if (*alive)
                host_.PumpMessages();
            if (!*alive || stopped_)
                notified.Cancel = true;
        };
        failure = DownloadUrlToFile(url, *path, callback, maxBytes, Downloads);
        // The updater was destroyed while downloading; CheckForUpdates catches RunAbandoned and
        // returns without touching it.
        if (!*alive)
            throw RunAbandoned{};
        latestDownloadLines_ = callback.Lines();
        if (failure.empty()) {
            SetProgress(100, callback.Position);
            ChangeStatusText(JoinedLines(latestDownloadLines_) + "\n\r" + "Downloading " + url +
                             " To: " + shownName + " was successful.");
            return true;
        }
    }
    AddToLog("Download failed: " + failure);
    // A stop is told by the abort that follows, not as a failed download.
    if (!stopped_)
        ReportError(code, url);
    return false;
}

// Returns true on failure, like EnsureFolder. Both names are resolved before anything is created
// or copied.
bool TWebUpdater::CopyFileBetweenFolders(const std::string& fromFolder, const std::string& toFolder,
                                         const std::string& name)
{
    SetProgress(100, 40);
    const std::string shownSource = InApplicationFolder(fromFolder) + name;
    const std::string shownTarget = InApplicationFolder(toFolder) + name;
    const std::optional<std::string> source = InsideApplicationFolder(fromFolder + name);
    const std::optional<std::string> target = InsideApplicationFolder(toFolder + name);
    if (source && target) {
        // The result is ignored: a missing folder shows up as a failed copy below.
        EnsureFolder(ExtractFilePath(toFolder + name));
        if (!FileExists(*source)) {
            ReportError(TErrorMessage::emFileNotExist, name);
            AddToLog("File does not exist: " + shownSource + " !");
            return false;
        }
        if (CopyFileTo(*source, *target, true)) {
            AddToLog("The File " + shownSource + "\n\r" +
                     " --> has been copied to: " + shownTarget);
            return false;
        }
    }
    AddToLog("Error copy file name: " + shownSource + "  ---> to: " + shownTarget);
    return true;
}

// Only files already installed are backed up, since a new file has nothing to restore. Returns
// false, with the run already failed or aborted, when a backup fails or a stop comes.
bool TWebUpdater::BackUpInstalledFiles()
{
    if (!SaveBackup)
        return true;
    for (const auto* list : {&updateFiles_, &restartFiles_}) {
        for (const ListedFile& file : *list) {
            const UpdateFileEntry& entry = file.entry;
            if (Trimmed(entry.Name).empty() ||
                !FileExists(InApplicationFolder(entry.Destination + entry.Name)))
                continue;
            // Without its backup an installed file is never replaced.
            if (CopyFileBetweenFolders(entry.Destination, versionBackupFolder_, entry.Name))
                return FailInstall(entry.Destination + entry.Name);
            if (Halted())
                return false;
        }
    }
    return true;
}

// Steps, in this order: back up, stage each file of updateFiles_, write the restart script,
// commit, start the script, keep. A failure while staging, writing the script or starting it calls
// Rollback. Entries with Terminate set and the files of restartFiles_ are not staged by this loop.
bool TWebUpdater::InstallUpdates()
{
    if (!BackUpInstalledFiles())
        return false;
    // Holds the staged files from Stage until Commit; Stage and Commit return an empty text on
    // success and a reason otherwise.
    FileReplacement replacement(applicationFolder_);
    for (const ListedFile& file : updateFiles_) {
        const UpdateFileEntry& entry = file.entry;
        if (Trimmed(entry.Name).empty() || entry.Terminate)
            continue;
        SetProgress(100, 40);
        if (Halted())
            return false;
        const std::string installed = entry.Destination + entry.Name;
        const std::string shownSource = InApplicationFolder(UpdatesFolder + entry.Name);
        const std::string shownTarget = InApplicationFolder(installed);
        const std::optional<std::string> source =
            InsideApplicationFolder(UpdatesFolder + entry.Name);
        const std::optional<std::string> target = InsideApplicationFolder(installed);
        std::string failure = "the file lies outside the application folder";
        if (source && target) {
            // The result is ignored; a missing folder makes Stage fail instead.
            EnsureFolder(ExtractFilePath(installed));
            failure = replacement.Stage(*source, *target);
        }
        if (!failure.empty()) {
            replacement.Rollback();
            AddToLog("Error copy file name: " + shownSource + "  ---> to: " + shownTarget);
            AddToLog(failure);
            return FailInstall(installed);
        }
        AddToLog("The File " + shownSource + "\n\r" + " --> has been copied to: " + shownTarget);
    }
    if (Halted())
        return false;
    // The script is written before Commit, so a failure to write it is undone by Rollback before
    // anything is committed.
    if (restartPending_ && !CreateBatchFile()) {
        replacement.Rollback();
        restartPending_ = false;
        FailUpdate(ErrorMessage + "creating the restart script");
        return false;
    }
    // Commit's failure text goes to the log and becomes the name in the error report; the script
    // already written is deleted.
    if (const std::string failure = replacement.Commit(); !failure.empty()) {
        AddToLog(failure);
        DeleteFile(batchFileName_);
        return FailInstall(failure);
    }
    // The script starts only after Commit. If it does not start, even the committed files are
    // rolled back and the script is deleted.
    if (restartPending_) {
        AddToLog("Starting the restart script: " + batchFileName_);
        if (!host_.StartRestartScript(batchFileName_)) {
            replacement.Rollback();
            DeleteFile(batchFileName_);
            restartPending_ = false;
            FailUpdate(ErrorMessage + "starting the restart script");
            return false;
        }
    }
    // Reached only when every step has passed.
    replacement.Keep();
    return true;
}

// Always returns false, so callers can return its result directly; `name` may also be a failure
// text, as it is after a failed Commit.
bool TWebUpdater::FailInstall(const std::string& name)
{
    // The downloads are of no use to a restart script any more.
    restartPending_ = false;
    ReportError(TErrorMessage::emFileCopyError, name);
    FailUpdate(ErrorMessage + "installing the updates");
    return false;
}
