// SPDX-License-Identifier: GPL-3.0-or-later
// The main block and the main window's start-up, memory display and release.
#include "mainwindow/StartUp.h"
#include "ui_MainWindow.h"

#include "DownloadRecord.h"
#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "InstanceLock.h"
#include "PathText.h"
#include "PictureFile.h"
#include "ProcessInfo.h"
#include "RasterRangeBars.h"
#include "SizeTables.h"
#include "UrlDownload.h"
#include "WebUpdater.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/LibraryNameDialog.h"
#include "dialogs/NewDirectoryDialog.h"
#include "dialogs/Splash.h"
#include "mainwindow/BuiltInPictures.h"
#include "mainwindow/OptionHandlers.h"
#include "mainwindow/QtEngineHost.h"
#include "mainwindow/SmallServices.h"
#include "manager/DefaultDirectoryDialog.h"
#include "manager/IniManager.h"
#include "manager/LibraryRenameDialog.h"
#include "manager/SettingsLists.h"
#include "settings/Presets.h"
#include "settings/SettingsFile.h"
#include "updates/InterruptedUpdate.h"
#include "viewer/CellLocator.h"
#include "viewer/CellReplacement.h"
#include "viewer/ViewerWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <filesystem>

namespace {

// Ends start-up when the Masks subfolder of the start folder is missing, before any folder is
// created, locked or cleaned.
constexpr const char* kMasksMissing =
    "Error: the masks path is not valid.\r\nPlease check if the sub-directory \"/Masks\" exists.";
// Returned by `LockProgramFolders` when the lock of a folder is already held by another instance.
constexpr const char* kAlreadyRunning =
    "Quorvex is already running from this folder.\r\nOnly one Quorvex at a time can work with "
    "the settings, libraries and temporary files of a folder.";
// Follows the lock file's path and the reason it could not be taken. It is used for every lock
// failure other than one held elsewhere.
constexpr const char* kLockUnavailable =
    "Without it Quorvex cannot tell whether another Quorvex works with this folder, so it "
    "does not start.";
// Begins with "." because it completes the sentence "The settings file " plus the refusal text
// given by `IniFile`.
constexpr const char* kSettingsIgnored =
    ".\r\nQuorvex starts with its default settings and leaves that file as it is: "
    "no setting is saved until it is made smaller or removed.";
// Put into `FirstUseHint` by `ShowFirstUseHint` when no library list exists.
constexpr const char* kFirstUseHint =
    "Hint for a first-time use:\r\n\r\nTo make a new library, select the directory of bitmaps "
    "that you want to use as a library. Then press the \"Add Library\" button and choose a "
    "name of your new library.\r\nClick \"Save\" and return to the \"Creator\" tab and select "
    "your new library from the Library listbox. Now you are ready !";

// Turns the program's byte strings into Qt text through `TextOfBytes`. Every string handed to a
// widget, title or message box here goes through it.
QString Q(const std::string& text)
{
    return TextOfBytes(text);
}

/// Creates `folder` (one level) when it is missing; a failure is passed over.
void CreateFolderQuietly(const std::string& folder)
{
    // With the `error_code` overload, `create_directory` reports a failure instead of throwing. A
    // folder that already exists is not an error. A folder whose parent is missing is simply not
    // made.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::create_directory(folder, ignored);
}

// Builds program window `number` (2..10) for `CreateProgramWindows` and returns nullptr for any
// other number. The windows must be made in rising order, because each one sits in `others` at
// index `number - 2`. Window 3 takes `others.front()`, which is window 2, the cell locator. Window
// 9 takes `others[4]`, which is window 6, the library manager.
std::unique_ptr<QWidget> MakeWindow(int number, MainWindow& main, const ProgramWindows& made)
{
    // The viewer (ViewerWindow) is a main window, the others are dialogs; the cell
    // replacement window (CellReplacementWindow) works beside the cell locator (CellLocatorWindow).
    // The rename window (LibraryRenameDialog) stays above the library manager (IniManagerWindow).
    switch (number) {
    case 2:
        return std::make_unique<CellLocatorWindow>(main);
    case 3:
        return std::make_unique<CellReplacementWindow>(
            main, static_cast<CellLocatorWindow&>(*made.others.front()));
    case 4: {
        auto about = std::make_unique<AboutWindow>(main);
        // The about window is set up right after it is built, before any other window exists.
        about->FormCreate();
        return about;
    }
    case 5:
        return std::make_unique<LibraryNameDialog>(main);
    case 6:
        return std::make_unique<IniManagerWindow>(main);
    case 7:
        return std::make_unique<ViewerWindow>(main);
    case 8:
        return std::make_unique<DefaultDirectoryDialog>(&main);
    case 9:
        return std::make_unique<LibraryRenameDialog>(made.others[4].get());
    case 10:
        return std::make_unique<NewDirectoryDialog>(main);
    default:
        return nullptr;
    }
}

} // namespace

// The splash is shown first so it stays visible while `FormCreate` reads the settings. `result`
// reports through the reference whether start-up ended. The other windows are built whatever that
// result is.
ProgramWindows CreateProgramWindows(const ProgramPaths& paths, StartUpResult& result)
{
    ProgramWindows windows;
    windows.splash = std::make_unique<SplashWindow>();
    windows.splash->show();
    QApplication::setApplicationName(kApplicationTitle);
    windows.main = std::make_unique<MainWindow>();
    // The version callback keeps a raw pointer to the main window. It stays valid only while
    // `windows.main` lives.
    windows.splash->ExtractVersion = [main = windows.main.get()] {
        main->ExtractVersion();
        return main->VersionText;
    };
    result = windows.main->FormCreate(paths, windows.splash.get());
    for (int number = 2; number <= 10; ++number)
        windows.others.push_back(MakeWindow(number, *windows.main, windows));
    return windows;
}

// Returns 1 without showing the main window when start-up ended. Otherwise it returns the exit
// code of Qt's event loop. All windows are destroyed when `windows` goes out of scope after `exec`
// returns.
int RunMainBlock(QApplication& app, const ProgramPaths& paths)
{
    StartUpResult result = StartUpResult::Ready;
    ProgramWindows windows = CreateProgramWindows(paths, result);
    if (result == StartUpResult::Ended)
        return 1;
    windows.main->show();
    return app.exec();
}

StartUpResult MainWindow::FormCreate(const ProgramPaths& paths, QWidget* splash)
{
    ui->Pages->setCurrentIndex(0);
    ui->CreatorPages->setCurrentIndex(0);
    ui->SettingsPages->setCurrentIndex(0);
    Engine& e = *engine_;
    // The full gauge width is taken from the widget before the gauge is set to zero width, so
    // progress can later be scaled against it.
    e.GaugeFullWidth = ui->Gauge->width();
    host_->SetGaugeWidth(0);
    SetEngineStartValues();
    setWindowTitle(Q(e.ApplicationTitle));
    // Centres the window on its screen's available area. With an area of 1920 x 1040 (centre
    // 960,520) and an 800 x 600 window (rect centre 399,299), the window moves to 561,221.
    if (const QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
    ui->Status->setText(" Ready");
    ShowDateTime();

    // Every working folder is derived from the start folder. The engine's copies carry a trailing
    // "/", except `VideoFolder`.
    StartFolder = paths.startFolder;
    LibrariesFolder = StartFolder + "/Libraries";
    MasksFolder = StartFolder + "/Masks";
    TempFolder = StartFolder + "/Temp";
    PresetsFolder = StartFolder + "/Presets";
    VideoFolder = StartFolder + "/Video";
    e.LibrariesFolder = LibrariesFolder + "/";
    e.MasksFolder = MasksFolder + "/";
    e.TempFolder = TempFolder + "/";
    e.VideoFolder = VideoFolder;

    // The splash stays above every other window: it goes before the message, or the
    // user would never see why the program ends.
    const auto end = [&](QMessageBox::Icon icon, const std::string& text) {
        // Stopping `Timer1` keeps its handler from running while the modal message is open and
        // after start-up has ended.
        Timer1.stop();
        if (splash)
            splash->hide();
        QMessageBox box(icon, Q(e.ApplicationTitle), Q(text), QMessageBox::Ok, this);
        box.exec();
        // `Ended` makes `RunMainBlock` return 1 without showing the window.
        return StartUpResult::Ended;
    };
    // Started outside a program folder, the program ends before it creates or deletes
    // anything there.
    if (!DirectoryExists(MasksFolder))
        return end(QMessageBox::Critical, kMasksMissing);

    // `ProgramFolder` must be set before `LockProgramFolders`, which compares it with
    // `StartFolder`.
    ProgramFolder = paths.programFolder;
    // Before anything in the folders is read, cleaned or written.
    if (const std::string refusal = LockProgramFolders(); !refusal.empty())
        return end(QMessageBox::Warning, refusal);
    // An interrupted update is finished only while this instance holds the folder locks, and
    // before any settings are read.
    FinishInterruptedUpdate(ProgramFolder);
    MakeWebUpdater();
    e.SettingsFile = ProgramFolder + "/Quorvex.ini";
    // `SettingsLoading` stays true until the first pictures are loaded. While it is set,
    // `LoadLogo` shows the stored logo without asking.
    e.SettingsLoading = true;
    const IniFile settings(e.SettingsFile);
    // Such a file is never written over (IniFile); the user hears why the settings are
    // the defaults, rather than only that nothing is saved.
    if (const std::string refusal = settings.Refusal(); !refusal.empty())
        host_->Warning("The settings file " + refusal + kSettingsIgnored);
    SourceFolder = settings.ReadString("Directories", "Source Path", "");
    e.ResultFolder = settings.ReadString("Directories", "Result Path", "");
    LogoFolder = settings.ReadString("Directories", "Logo Path", "");
    // Empty names are skipped, so a missing "Result Path" or "Logo Path" key creates nothing.
    for (const std::string& folder :
         {e.ResultFolder, LibrariesFolder, TempFolder, LogoFolder, VideoFolder})
        CreateFolderQuietly(folder);
    e.FinishLibrarySaves();
    RemoveLeftovers();
    // Without a logo file name there is no logo, rather than the logo folder itself.
    const std::string logoFile = settings.ReadString("Logo", "Logo File", "");
    // For example, `LogoFolder` "C:/Logos" with "Logo File" "a.png" gives "C:/Logos/a.png". A
    // missing key gives an empty name.
    LogoFileName = logoFile.empty() ? std::string() : LogoFolder + "/" + logoFile;
    ui->SaveLocation->setText(Q(e.ResultFolder));
    ui->PrintLogo->setText(Q(LogoFileName));

    LoadListSections(e, *this);
    // Without the key, the slider keeps the position set in the form. The fallback of 90 is never
    // used, since the key is checked first.
    if (settings.KeyExists("Settings", "JpgQuality"))
        ui->JpgQuality->SetPosition(settings.ReadInteger("Settings", "JpgQuality", 90));
    e.ReadSpeedFactors();
    ReadSettingsFile(*settingsWindow_);
    smallServices_->ShowSwatchChoices();
    LoadLogo();
    // Both mixer lists receive both stored paths, so each list has two entries.
    // `StartOnFirstPictures` then selects entry 0 on the left and entry 1 on the right.
    for (const char* key : {"Source Path 1", "Source Path 2"}) {
        const QString path = Q(settings.ReadString("Mixer", key, ""));
        ui->MixLeftFile->addItem(path);
        ui->MixRightFile->addItem(path);
    }
    presets_->PreLoadPresets();

    // The temporary folder is made again only when `DelDir` reports that it removed it.
    if (ui->DeleteTemporaryCells->isChecked() && DelDir(TempFolder))
        CreateFolderQuietly(TempFolder);
    StartOnFirstPictures();
    // `StartupComplete` is set before the default preset loads, so the preset's changes are
    // handled as they would be after start-up.
    e.SettingsLoading = false;
    e.StartupComplete = true;
    if (ui->LoadDefaultPreset->isChecked())
        presets_->LoadPreset(ui->Preset);
    if (splash)
        splash->hide();
    ShowRAM();
    Timer1.start();
    return StartUpResult::Ready;
}

// Locks the program folder, and the start folder too unless both name the same folder. If
// `equivalent` fails, for instance because a path is missing, it returns false and the start
// folder is locked separately. Locking is all or nothing: on any failure the locks already held
// are released and a message is returned. An empty string means every lock is held in
// `folderLocks_`.
std::string MainWindow::LockProgramFolders()
{
    std::error_code ec;
    std::vector<std::string> folders{ProgramFolder};
    if (!std::filesystem::equivalent(ProgramFolder, StartFolder, ec))
        folders.push_back(StartFolder);
    for (const std::string& folder : folders) {
        auto lock = std::make_unique<InstanceLock>(folder);
        // A lock that cannot be taken (another user's file, a folder in its place)
        // cannot tell whether another instance works here: that is refused as well.
        if (lock->state() != InstanceLock::State::Held) {
            folderLocks_.clear();
            return lock->state() == InstanceLock::State::HeldElsewhere
                       ? std::string(kAlreadyRunning)
                       : "Quorvex cannot take its lock file " + lock->path() + ": " +
                             lock->reason() + "\r\n" + kLockUnavailable;
        }
        folderLocks_.push_back(std::move(lock));
    }
    return {};
}

void MainWindow::RemoveLeftovers()
{
    Engine& e = *engine_;
    std::vector<std::string> folders{ProgramFolder, StartFolder, LibrariesFolder, TempFolder,
                                     PresetsFolder, VideoFolder, e.ResultFolder,  LogoFolder};
    // Sorting and removing equal neighbours cleans each folder once, for example when the program
    // folder and the start folder are the same string. Folders that are equal only through
    // different spellings are not merged.
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    int removed = 0;
    for (const std::string& folder : folders)
        if (!folder.empty())
            removed += RemoveSaveLeftovers(folder);
    removed += e.RemoveRunLeftovers();
    const std::string updatesFolder = ProgramFolder + "/" + webUpdater_->UpdatesFolder;
    removed += RemoveDownloadLeftovers(updatesFolder);
    removed += RemoveRecordedDownloads(updatesFolder);
    // A log line is written only when something was actually removed.
    if (removed > 0)
        e.RunLog.push_back("Removed " + std::to_string(removed) +
                           " temporary file(s) or folder(s) left by work that was cut short");
}

// Sets the engine's defaults before any settings are read. `ReadSettingsFile` and the default
// preset may later override them.
void MainWindow::SetEngineStartValues()
{
    Engine& e = *engine_;
    e.LibraryCount = 0;
    e.SourceLoaded = 0;
    e.AnalysisMethod = 1;
    e.LibraryDirty = true;
    e.EngineBusy = false;
    e.AccuracyValue = 20;
    e.PatternKind = 0;
    e.MaskIndex = 0;
    e.ShadowOffsetX = 5;
    e.ShadowOffsetY = 5;
    e.SingleCellMode = false;
    BarColorIndex = 9;
    PreviewColorIndex = 8;
    e.SplitLimitMegabytes = 45;
    e.CanvasColor = Rgb8{255, 255, 255};
    e.MemoryMatchFactor = 1.0f;
    e.ProcessSpeed = 1.0f;
    e.ApplicationTitle = kApplicationTitle;
    // The built-in "Eye32" picture replaces the post-preview picture only when the resource loads.
    // Otherwise the current picture stays.
    if (Bitmap24 eye = LoadFromResource("Eye32"); !eye.IsEmpty())
        e.PostPreviewPicture = std::move(eye);
    e.ResetPostPreviews();
    e.StartupComplete = false;
}

void MainWindow::LoadLogo()
{
    // While the settings load, the logo named in `PrintLogo` is shown without asking.
    smallServices_->LoadLogo();
}

void MainWindow::StartOnFirstPictures()
{
    Engine& e = *engine_;
    QStringList sizes;
    for (int side : kCellSides)
        sizes.append(QString("%1 x %1").arg(side));
    for (QComboBox* combo : {ui->CellSize, ui->SubCellSize}) {
        // The blocker keeps the size lists from firing change handlers while they are filled.
        // Signals return when `quiet` goes out of scope.
        const QSignalBlocker quiet(combo);
        combo->addItems(sizes);
    }
    SetItemIndex(Control::MixLeftFile, 0);
    SetItemIndex(Control::MixRightFile, 1);
    e.MixFileRead(MixSender::LeftList);
    e.MixFileRead(MixSender::RightList);
    SetItemIndex(Control::SourceFile, -1);
    // Selects the first listed source file that exists. If none exists, the selection stays at -1
    // and no source is loaded.
    for (int i = 0; i < ui->SourceFile->count(); ++i)
        if (FileExists(BytesOfText(ui->SourceFile->itemText(i)))) {
            SetItemIndex(Control::SourceFile, i);
            break;
        }
    // Each start index is clamped to the last item. For example, `CellSize` 4 with only three
    // items becomes 2, and an empty list gets -1.
    for (const auto& [name, index] : {std::pair{Control::Library, 0},
                                      {Control::CellSize, 4},
                                      {Control::PrintSize, 2},
                                      {Control::Density, 3},
                                      {Control::Pattern, 0},
                                      {Control::SubPictureFile, 0},
                                      {Control::SubCellSize, 6},
                                      {Control::Overlay32, 0},
                                      {Control::MaskerPattern, 0},
                                      {Control::AlphaMask, 0},
                                      {Control::Effect, 0},
                                      {Control::Overlay, 0},
                                      {Control::SourceMask, 0}})
        SetItemIndex(name, std::min(index, int(Items(name).size()) - 1));
    QPalette grey = ui->PreviewCaption->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    ui->PreviewCaption->setPalette(grey);

    // The blend and accuracy handlers run with a source only; without one the accuracy
    // keeps its start value.
    if (ui->SourceFile->currentIndex() >= 0) {
        e.LoadPicture();
        optionHandlers().SetBlend();
        optionHandlers().SetAccuracy();
    }
    // With no library list, the window turns to the library page and shows the hint. Otherwise the
    // library database is read.
    if (e.LibraryListCount == 0)
        ShowFirstUseHint();
    else
        e.DatabaseRead();
    if (FileExists(BytesOfText(ui->SubPictureFile->currentText())))
        e.SourceRead();
    if (ui->AutoCharacterize->isChecked())
        e.CharacterizeLibrary();
    SetPosition(Control::ResizeTo, 1);
}

void MainWindow::ShowFirstUseHint()
{
    ui->Pages->setCurrentIndex(5);
    host_->Warning("Before you can start, you need to define a library");
    ui->FirstUseHint->setText(kFirstUseHint);
    ui->FirstUseHint->setVisible(true);
}

void MainWindow::ShowRAM()
{
    ShowMemory(AvailableMemoryMegabytes(), ProcessMemoryMegabytes());
}

// While `SplitSizeLimit` is checked, the limit passed is the typed value. Otherwise it is a fifth
// of available memory, for example 8000 MB gives 1600. The label shows the process's memory and
// `SplitLimitMegabytes` as it stands after `SetSplitLimit`.
void MainWindow::ShowMemory(int availableMegabytes, int processMegabytes)
{
    Engine& e = *engine_;
    // A limit typed on the Settings page holds while its box is checked.
    e.SetSplitLimit(ui->SplitSizeLimit->isChecked() ? e.SplitLimitMegabytes
                                                    : availableMegabytes / 5);
    ui->Memory->setText(QString("%1 Mb / %2 Mb").arg(processMegabytes).arg(e.SplitLimitMegabytes));
}

// A close refused by the base handler ends nothing. An accepted close asks a busy engine to abort
// and stops the updater, then leaves the event loop.
void MainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (engine_->EngineBusy)
        engine_->AbortRequested = true;
    // An update check pumps messages inside its downloads: the program ends only once
    // it has come back, which a stop makes at once.
    if (webUpdater_)
        webUpdater_->Stop();
    QCoreApplication::quit();
}

// Keeps only the file name of the logo in `PrintLogo` and places it under `LogoFolder`. For
// example, "D:/old/x.png" becomes `LogoFolder` + "/x.png". An empty field is left as it is.
void MainWindow::ShowDefaultFolders()
{
    ui->SaveLocation->setText(Q(engine_->ResultFolder));
    const std::string logoFile = ExtractFileName(BytesOfText(ui->PrintLogo->text()));
    if (!logoFile.empty()) {
        LogoFileName = LogoFolder + "/" + logoFile;
        ui->PrintLogo->setText(Q(LogoFileName));
    }
}

// Replaces each of the engine's working pictures with an empty `Bitmap24`, so their pixel memory
// is given up.
void MainWindow::ExitForm()
{
    Engine& e = *engine_;
    e.ResultJpeg = Bitmap24();
    for (Bitmap24* picture :
         {&e.SourceCopy, &e.SourceBitmap, &e.ScaledSource, &e.ResultBitmap, &e.SubPictureSource,
          &e.ResultThumbnail, &e.CellBitmap, &e.MaskBitmap, &e.PostResult, &e.BlurredSource})
        *picture = Bitmap24();
}
