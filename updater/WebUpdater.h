// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DownloadCallback.h"
#include "UpdateVersion.h"
#include "UrlDownload.h"
#include "XmlScanner.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// The web updater: one call of `CheckForUpdates` fetches the update description from
/// a web folder, compares its version with the program's, offers the update, downloads
/// the listed files into the updates folder, backs up and installs them (all of them or
/// none), writes and starts a restart script for the files that can only be replaced
/// once the program has ended, asks the program to end, and cleans up. Every step is told as a
/// status line, an entry of the update log, an event and, when asked to, a message box.
///
/// Folder names (`UpdatesFolder`, `BackupFolder`, the description's destinations) are
/// relative to the application folder, the folder of the program file; they use "/"
/// and end with it once a run has prepared them. Texts may hold "\n\r" pairs, which
/// are shown and logged as they are.

enum class TUpdateFormat { ufStandard, ufNumbers };

enum class TErrorMessage {
    emCreateSubBackup,
    emFileCopyError,
    emXmlError,
    emFileNotExist,
    emCreateFolder,
    emExit,
    emUpdateVersion,
    emCurrentVersion,
    emDownloadInfo,
    emDownloadFiles,
    emBusy,
    emDelete,
    emError,
    emMatch
};

enum class TSuccessMessage { smDone, smUpdateNotNeeded, smUpdateNeeded, smChecking };

/// Screen cursors the updater shows while it works (the values of the window system's
/// cursor numbering).
inline constexpr int crDefault = 0;
inline constexpr int crAppStart = -19;

/// What the updater asks of the program's windows. Message boxes are modal.
class UpdaterHost {
  public:
    virtual ~UpdaterHost() = default;

    /// A warning box with OK.
    virtual void Warning(std::string_view text) = 0;
    /// An information box with OK.
    virtual void Information(std::string_view text) = 0;
    /// A box with OK and Cancel; true for OK.
    virtual bool OkCancel(std::string_view text) = 0;
    /// A box with Yes and Abort; true for Yes.
    virtual bool YesAbort(std::string_view text) = 0;

    /// The main window's caption.
    virtual std::string Caption() = 0;
    virtual void SetCaption(std::string_view text) = 0;
    /// The screen cursor (`crDefault`, `crAppStart`, ...).
    virtual int ScreenCursor() = 0;
    virtual void SetScreenCursor(int cursor) = 0;

    /// Handles pending window messages; called while a download runs, so that a click
    /// on a stop button can reach `TWebUpdater::Stop`.
    virtual void PumpMessages() = 0;
    /// Shows `folder` in the desktop's file manager.
    virtual void OpenFolder(const std::string& folder) = 0;

    /// Starts the restart script `script` so that it outlives the program (normally
    /// through `StartRestartScript`). False when it could not be started.
    virtual bool StartRestartScript(const std::string& script) = 0;
    /// Ends the program the way the user's closing it does (settings saved), once the
    /// event being handled has returned, so that the restart script can replace its
    /// files.
    virtual void EndProgram() = 0;
};

/// Starts `script` with the shell, detached from this process (its own session, no
/// terminal), telling it this process's id so that it waits for the process to end.
/// False when it could not be started.
bool StartRestartScript(const std::string& script);

/// A status bar lent to the updater: it shows the latest status line.
class UpdaterStatusBar {
  public:
    virtual ~UpdaterStatusBar() = default;
    virtual void SetSimpleText(std::string_view text) = 0;
};

/// A progress bar lent to the updater.
class UpdaterProgressBar {
  public:
    virtual ~UpdaterProgressBar() = default;
    virtual void SetMaxAndPosition(int max, int position) = 0;
};

/// One `File` element of the update description.
struct UpdateFileEntry {
    std::string Name;        ///< relative to `Destination`; never absolute, never climbing out
    std::string Destination; ///< relative to the application folder, ending in "/"; "" = it
    bool Terminate = false;  ///< replaced only once the program has ended
};

/// An entry as listed: `text` is the name read up to the entry's `Terminate` attribute.
struct ListedFile {
    std::string text;
    UpdateFileEntry entry;
};

/// The program being updated.
struct UpdaterProgram {
    std::string executablePath;     ///< absolute path of the program file
    std::array<int, 4> fileVersion; ///< major, minor, release, build
};

/// The updater may be destroyed during its own run (from an event or a message the run
/// lets through): the run is then stopped and ended with `AbortMessage` before the
/// destructor returns, and the rest of the run is dropped without touching the updater.
class TWebUpdater {
  public:
    TWebUpdater(UpdaterHost& host, UpdaterProgram program);
    TWebUpdater(const TWebUpdater&) = delete;
    TWebUpdater& operator=(const TWebUpdater&) = delete;
    ~TWebUpdater();

    // Published properties, with the values a new updater has.
    std::string About = "www.quorvex.example";
    std::string AbortMessage = "Update was cancelled by the user.\r\nNo files were downloaded";
    double AppCurrentVer = 2.09;
    std::string ApplicationName;
    std::string Author;
    /// Each run backs up into its sub-folder "Version " + the new version + "/".
    std::string BackupFolder = "Backup/";
    std::string Caption = "Checking for updates... Please wait.";
    std::string Company;
    int Cursor = crAppStart;
    bool DeleteBatchFileOnComplete = true;
    bool DeleteLogOnComplete = true;
    /// Removes the "Version ..." folders of earlier runs from the backup folder when a
    /// run starts.
    bool DeleteOldBackupOnInit = false;
    /// Removes the downloaded files when the run ends; those of a run killed before its
    /// end are removed by the next start (RemoveRecordedDownloads).
    bool DeleteUpdatesOnComplete = true;
    bool DeleteWebInfoFileOnComplete = true;
    std::string EMail;
    bool Enabled = true;
    std::string ErrorMessage = "An error ocurred while ";
    bool LogAddTime = true;
    std::vector<std::string> LogData;
    std::string LogFileName = "Updater.txt";
    std::string LogHeaderText;
    bool MailErrorReport = true;
    bool MatchDetails = true;
    bool OpenAppFolderOnComplete = false;
    UpdaterProgressBar* ProgressBar = nullptr;
    bool QuitOnError = true;
    bool SaveBackup = true;
    bool ShowChangeLog = true;
    bool ShowPersonalDetails = false;
    bool ShowUpdateFilesList = false;
    bool ShowUserMessages = true;
    UpdaterStatusBar* StatusBar = nullptr;
    std::string SuccessMessageText = "Update is done.";
    TUpdateFormat UpdateFormat = TUpdateFormat::ufNumbers;
    std::vector<std::string> UpdateInfoText;
    std::string UpdatesFolder = "Updates/";
    std::string WebInfoFileName = "PellacorUpdates.xml";
    /// The web folder; its files are fetched over https alone.
    std::string WebURL = "https://";
    /// The limits and the trust of every download of a run.
    DownloadSettings Downloads;
    /// The largest update file a run downloads: the description gives no sizes, and a
    /// server that sends no length (or a wrong one) must not fill the disk.
    std::uintmax_t MaxUpdateFileBytes = std::uintmax_t(1) << 30;

    std::function<void(TWebUpdater& sender, const std::string& text)> OnChangeText;
    std::function<void(TWebUpdater& sender, TErrorMessage code, const std::string& parameter,
                       const std::string& message)>
        OnError;
    std::function<void(int progressMax, int position)> OnProgress;
    std::function<void(TWebUpdater& sender, TSuccessMessage code, const std::string& parameter,
                       const std::string& message)>
        OnSuccess;

    /// The update log: `LogFileName` itself when it holds a folder or drive part ("/",
    /// "\" or ":"), else that name in the program's folder.
    std::string FullLogFileName() const;

    /// One whole update run. True when it went through its install steps; false when
    /// the updater is disabled or busy, and when the run failed, found no newer version
    /// or was cancelled or stopped.
    bool CheckForUpdates();
    /// Asks a busy run to stop: its next step ends it with `AbortMessage`, and a running
    /// download is cancelled.
    void Stop();
    bool Busy() const { return busy_; }

    /// The files of the latest description: those installed during the run, and those
    /// replaced by the restart script.
    const std::vector<ListedFile>& UpdateFiles() const { return updateFiles_; }
    const std::vector<ListedFile>& RestartFiles() const { return restartFiles_; }
    /// The version the latest description offers, trimmed.
    const std::string& NewVersionText() const { return newVersionText_; }

    /// Tells a failure: status line, log, `OnError`, and a warning box with
    /// `ShowUserMessages`. The shown text is the code's text, followed by "\n\r" and
    /// `parameter` when that is not empty. During a run only its first failure gets a
    /// box (a refused second run's `emBusy` gets its own).
    void ReportError(TErrorMessage code, const std::string& parameter = {});
    /// Tells a success: status line, log, an information box with `ShowUserMessages`,
    /// then `OnSuccess`.
    void ReportSuccess(TSuccessMessage code, const std::string& parameter = {});
    /// The code's text for the current `ErrorMessage`, `AbortMessage` and
    /// `SuccessMessageText`.
    std::string ErrorText(TErrorMessage code) const;
    std::string SuccessText(TSuccessMessage code) const;

    /// Appends one entry to the update log: date and time (with `LogAddTime`),
    /// `LogHeaderText` (when not empty), `text`, then an empty line. Throws
    /// std::runtime_error ("Unable to create error log file: ...") when the log cannot
    /// be opened.
    void AddToLog(const std::string& text);

  private:
    /// Thrown when the updater was destroyed during an outward call of its run; caught
    /// by `CheckForUpdates` alone, which then returns without touching the updater.
    struct RunAbandoned {};
    /// Makes `call`, which leaves the updater (an event, a message box, the message
    /// pump), and drops the run when the updater did not survive it.
    template <class Call> decltype(auto) CallOut(Call&& call)
    {
        const std::shared_ptr<bool> alive = alive_;
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            if (!*alive)
                throw RunAbandoned{};
        } else {
            auto result = call();
            if (!*alive)
                throw RunAbandoned{};
            return result;
        }
    }

    // Reporting and appearance (UpdaterReports.cpp).
    void ChangeStatusText(const std::string& text);
    void SetProgress(int max, int position);
    void SetBusyAppearance();
    void RestoreAppearance();

    // The update log (UpdateLog.cpp).
    void ResetLogFile();
    void WriteLogHeader();
    void WriteLogLines(const std::vector<std::string>& lines);

    // The run (UpdateRun.cpp).
    bool RunUpdate();
    bool CheckBusy();
    void InitializeUpdater();
    void PrepareFileNames();
    /// Whether the description's version is newer than the program's; nullopt, after
    /// telling which, when either version does not read.
    std::optional<bool> IsNewVersionAvailable();
    std::string GetFileVersionString() const;
    void BuildUpdateInfoText();
    bool Halted();
    void CompleteUpdate();
    void FailUpdate(const std::string& text);
    void FailOnMismatch();
    void AbortUpdate();
    void ReportNoUpdates();
    void FinishUpdate();
    void EndAfterException(const std::string& message);

    // The description (UpdateDescription.cpp).
    bool DownloadAndParseInfoFile();
    bool ReadDescriptionHead();
    bool StepPassed(bool succeeded, const char* section);
    bool ReadDetail(const char* tag, std::string& local, const char* section);
    bool ReadDescriptionLists();
    /// Lists the entry of a `File` tag; returns its path when it is refused (outside
    /// the application folder), else "".
    std::string ListFileEntry(const XmlScanner::Part& tag);
    bool ParseXmlProlog();
    bool FindXmlTag(const std::string& name);
    bool ReadXmlContent();
    bool MatchDetail(const std::string& local, const std::string& remote);

    // Downloads and installation (UpdateInstall.cpp).
    bool EnsureFolder(const std::string& folder);
    bool CreateVersionBackupFolder();
    bool PrepareFolders();
    bool CheckDestinations();
    bool DownloadUpdateFiles();
    bool RecordDownloads();
    bool DownloadFile(const std::string& url, const std::string& localName, TErrorMessage code,
                      std::uintmax_t maxBytes = 0);
    bool CopyFileBetweenFolders(const std::string& fromFolder, const std::string& toFolder,
                                const std::string& name);
    bool InstallUpdates();
    bool BackUpInstalledFiles();
    bool FailInstall(const std::string& name);
    std::string InApplicationFolder(const std::string& relative) const;
    /// The real path of `relative` inside the application folder; nullopt when it
    /// leads outside it (see RealPathInside).
    std::optional<std::string> InsideApplicationFolder(const std::string& relative) const;

    // The restart script (RestartScript.cpp).
    bool CreateBatchFile();

    // Cleaning up (UpdateCleanup.cpp).
    void CleanUpFiles();
    void DeleteUpdaterFile(const std::string& path);
    void DeleteUpdatesFolder();
    void DeleteOldBackups();

    UpdaterHost& host_;
    UpdaterProgram program_;
    /// Shared with every run on the stack: false once the updater is destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool busy_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    bool failureShown_ = false; ///< the run has shown a failure in a box
    bool appearanceChanged_ = false;
    bool restartPending_ = false;
    std::string applicationFolder_;
    /// The run's backup folder: `BackupFolder` + "Version " + the new version + "/".
    std::string versionBackupFolder_;
    std::string batchFileName_;
    std::string descriptionUrl_;
    std::string savedCaption_;
    int savedCursor_ = crDefault;
    std::vector<std::string> changeLog_;
    XmlScanner scanner_;
    std::vector<ListedFile> updateFiles_, restartFiles_;
    std::string newVersionText_;
    std::vector<std::string> latestDownloadLines_;
};
