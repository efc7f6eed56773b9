// SPDX-License-Identifier: GPL-3.0-or-later
// One update run from start to end, and the ways it ends. Every run ends exactly once:
// the first of CompleteUpdate, FailUpdate, FailOnMismatch, AbortUpdate and
// ReportNoUpdates finishes it and the later ones do nothing.
#include "WebUpdater.h"

#include "FileSystem.h"
#include "UpdateNames.h"
#include "UrlDownload.h"

#include <stdexcept>

TWebUpdater::TWebUpdater(UpdaterHost& host, UpdaterProgram program)
    : host_(host), program_(std::move(program)),
      applicationFolder_(ExtractFilePath(program_.executablePath))
{
}

// Destroyed from inside its own run, the updater cannot wait for the run to come back
// to it: it ends the run here, and the run's frames are dropped (RunAbandoned) when the
// outward call they are in returns.
TWebUpdater::~TWebUpdater()
{
    if (busy_) {
        try {
            Stop();
            AbortUpdate();
        } catch (const std::exception&) {
            RestoreAppearance();
        }
    }
    *alive_ = false;
}

bool TWebUpdater::CheckForUpdates()
{
    if (!Enabled)
        return false;
    try {
        if (!CheckBusy())
            return false;
    } catch (const RunAbandoned&) {
        return false;
    } catch (const std::exception& e) {
        host_.Warning(e.what());
        return false;
    }
    busy_ = true;
    stopped_ = false;
    finished_ = false;
    failureShown_ = false;
    bool installed = false;
    try {
        installed = RunUpdate();
    } catch (const RunAbandoned&) {
        return false; // the updater is gone
    } catch (const std::exception& e) {
        try {
            EndAfterException(e.what());
        } catch (const RunAbandoned&) {
            return false;
        }
    }
    busy_ = false;
    return installed;
}

void TWebUpdater::Stop()
{
    if (!busy_)
        return;
    stopped_ = true;
    ChangeStatusText("Stopped (User Request).");
}

bool TWebUpdater::RunUpdate()
{
    InitializeUpdater();
    if (Halted())
        return false;
    if (!DownloadAndParseInfoFile()) {
        if (!Halted())
            FailUpdate(ErrorMessage + "parsing the xml file");
        return false;
    }
    if (Halted())
        return false;
    if (UpdateFormat == TUpdateFormat::ufNumbers) {
        // A version that does not read is never taken for older or newer.
        const std::optional<bool> newer = IsNewVersionAvailable();
        if (!newer) {
            FailUpdate(ErrorMessage + "comparing the versions");
            return false;
        }
        if (!*newer) {
            CallOut([&] {
                host_.Information("Your current application (version " + GetFileVersionString() +
                                  ") is up to date.");
            });
            ReportNoUpdates();
            return false;
        }
    }
    BuildUpdateInfoText();
    const std::string offer = JoinedLines(UpdateInfoText);
    AddToLog("XML Information: \n\r" + offer);
    if (ShowUserMessages && !CallOut([&] { return host_.OkCancel(offer); })) {
        AbortUpdate();
        return false;
    }
    if (Halted() || !PrepareFolders() || !CheckDestinations())
        return false;
    // A file that could not be fetched must not leave the installed set half old,
    // half new, so nothing is installed then.
    if (!DownloadUpdateFiles()) {
        if (!Halted())
            FailUpdate(ErrorMessage + "downloading the updates");
        return false;
    }
    // The restart is agreed to before anything is installed, so that an answer of
    // "Abort" leaves the installed files as they were.
    if (!restartFiles_.empty()) {
        restartPending_ = true;
        const std::string question =
            "Some of the updates require an application restart. \n\rPress \"Yes\" to restart "
            "application now, or press \"Abort\" to run the updates checking later.";
        ChangeStatusText(question);
        if (!CallOut([&] { return host_.YesAbort(question); })) {
            restartPending_ = false;
            AbortUpdate();
            return false;
        }
    }
    if (Halted() || !InstallUpdates())
        return false;
    CompleteUpdate();
    if (restartPending_)
        host_.EndProgram();
    return true;
}

bool TWebUpdater::CheckBusy()
{
    if (busy_) {
        ReportError(TErrorMessage::emBusy);
        return false;
    }
    AddToLog("Updater is running... ");
    return true;
}

void TWebUpdater::InitializeUpdater()
{
    ResetLogFile();
    WriteLogHeader();
    AddToLog("Initializing the updater.");
    restartPending_ = false;
    // Nothing of an earlier run carries over.
    changeLog_.clear();
    updateFiles_.clear();
    restartFiles_.clear();
    newVersionText_.clear();
    versionBackupFolder_.clear();
    latestDownloadLines_.clear();
    SetBusyAppearance();
    SetProgress(100, 10);
    ChangeStatusText("Checking for updates...");
    PrepareFileNames();
    if (DeleteOldBackupOnInit)
        DeleteOldBackups();
}

void TWebUpdater::PrepareFileNames()
{
    AddToLog("Start processing file names. ");
    descriptionUrl_ = UrlInFolder(WebURL, WebInfoFileName);
    batchFileName_ = ChangeFileExt(program_.executablePath, ".sh");
    // The updates folder is emptied after a run, so it can never be the application
    // folder itself.
    UpdatesFolder = FolderName(Trimmed(UpdatesFolder).empty() ? "Updates" : UpdatesFolder);
    BackupFolder = Trimmed(BackupFolder).empty() ? std::string() : FolderName(BackupFolder);
    AddToLog("Finished processing files names.");
    SetProgress(100, 20);
}

std::string TWebUpdater::GetFileVersionString() const
{
    const auto& v = program_.fileVersion;
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
}

std::optional<bool> TWebUpdater::IsNewVersionAvailable()
{
    const std::string current = GetFileVersionString();
    AddToLog("CURRENT VERSION = " + current);
    const auto currentVersion = ParseVersionString(current);
    const auto newVersion = ParseVersionString(newVersionText_);
    if (!currentVersion) {
        AddToLog("error has been found the current version definition");
        ReportError(TErrorMessage::emCurrentVersion, " Definition");
    }
    if (!newVersion) {
        AddToLog("error has been found in the new version definition");
        ReportError(TErrorMessage::emUpdateVersion, " Definition");
    }
    if (!currentVersion || !newVersion)
        return std::nullopt;
    if (*currentVersion >= *newVersion) {
        ChangeStatusText("Your application is up to date.");
        return false;
    }
    ChangeStatusText("A new update is available.");
    return true;
}

void TWebUpdater::BuildUpdateInfoText()
{
    auto& info = UpdateInfoText;
    info.clear();
    info.push_back("A new update is available for " + ApplicationName +
                   " (Version: " + newVersionText_ + ") !");
    info.push_back("Your current version is " + (UpdateFormat == TUpdateFormat::ufStandard
                                                     ? std::string()
                                                     : GetFileVersionString()));
    if (ShowPersonalDetails) {
        if (!Trimmed(Author).empty())
            info.push_back("The update is available by: \n\r\n\rAuthor:  " + Author);
        if (!Trimmed(Company).empty())
            info.push_back("Company:  " + Company);
        if (!Trimmed(EMail).empty())
            info.push_back("Email:  " + EMail);
    }
    if (ShowChangeLog && !changeLog_.empty())
        info.push_back("\n\rUpdate Changes: " + JoinedLines(changeLog_));
    if (ShowUpdateFilesList) {
        std::vector<std::string> names;
        for (const auto* list : {&updateFiles_, &restartFiles_})
            for (const ListedFile& file : *list)
                names.push_back(file.text);
        info.push_back("The files that will be updated are: \n\r\n\r" + JoinedLines(names));
    }
    info.push_back("Press \"OK\" to download the updates for " + ApplicationName +
                   " or press \"Cancel\".");
}

bool TWebUpdater::Halted()
{
    if (!stopped_)
        return false;
    AbortUpdate();
    return true;
}

void TWebUpdater::CompleteUpdate()
{
    if (Halted() || finished_)
        return;
    ReportSuccess(TSuccessMessage::smDone);
    if (OpenAppFolderOnComplete) {
        AddToLog("Open folder : " + applicationFolder_);
        CallOut([&] { host_.OpenFolder(applicationFolder_); });
    }
    FinishUpdate();
}

void TWebUpdater::FailUpdate(const std::string& text)
{
    if (Halted() || finished_)
        return;
    ReportError(TErrorMessage::emError, text);
    FinishUpdate();
}

void TWebUpdater::FailOnMismatch()
{
    if (Halted() || finished_)
        return;
    ReportError(TErrorMessage::emMatch);
    FinishUpdate();
}

void TWebUpdater::AbortUpdate()
{
    if (finished_)
        return;
    ReportError(TErrorMessage::emExit);
    FinishUpdate();
}

void TWebUpdater::ReportNoUpdates()
{
    if (Halted() || finished_)
        return;
    ChangeStatusText("There are no new available updates. ");
    FinishUpdate();
}

void TWebUpdater::FinishUpdate()
{
    if (finished_)
        return;
    finished_ = true;
    RestoreAppearance();
    SetProgress(100, 0);
    UpdateInfoText.clear();
    CleanUpFiles();
    busy_ = false;
}

// The update log could not be written: the run ends without cleaning up (cleaning
// up logs too), and the user is told why.
void TWebUpdater::EndAfterException(const std::string& message)
{
    finished_ = true;
    RestoreAppearance();
    SetProgress(100, 0);
    UpdateInfoText.clear();
    CallOut([&] { host_.Warning(message); });
}
