// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MosaicOptions.h"
#include "mainwindow/ControlAccess.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BusyGate;
class Engine;
class FolderBrowser;
class LibraryTab;
struct SettingsWindow;
class QtEngineHost;
class SmallServices;
class OptionHandlers;
class PaintBoardPage;
class Presets;
class QtUpdaterHost;
class AboutWindow;
class TWebUpdater;
class InstanceLock;
namespace Ui {
class MainWindow;
}

/// Where the program lives: the folder of the executable (the settings file sits
/// beside it) and the folder current at start-up (the sub-folders hang off it).
struct ProgramPaths {
    std::string programFolder; ///< without a trailing "/"
    std::string startFolder;   ///< without a trailing "/"
};

/// How start-up ended: ready for the message loop, or ended because the program
/// cannot run (the masks folder is missing, or another instance works in its folders);
/// then the main block quits.
enum class StartUpResult { Ready, Ended };

/// Who asks for an update check: the clock's once-per-run check, or the About window's
/// "Check for update now" button.
enum class UpdateSender { Timer1, CheckForUpdateNow };

/// The main window: the seven pages of options, the status bar, and the engine
/// behind them. Its widgets carry their documented names as objectName (see
/// docs/MainWindowControls.md); `ui` holds them by those names. It implements
/// `ControlAccess` for the settings and preset files.
class MainWindow : public QWidget, public ControlAccess {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The widgets of the form, by their names.
    std::unique_ptr<Ui::MainWindow> ui;
    /// The one-second clock of the status bar.
    QTimer Timer1;

    Engine& engine() { return *engine_; }
    QtEngineHost& host() { return *host_; }
    /// The change handlers of the option controls.
    OptionHandlers& optionHandlers() { return *optionHandlers_; }
    /// The library page's folder tree and its list of pictures.
    FolderBrowser& folderBrowser() { return *folderBrowser_; }
    /// The library page's handlers and its two windows.
    LibraryTab& libraryTab() { return *libraryTab_; }
    /// The paint board page: its pen, paint timer and buttons.
    PaintBoardPage& paintBoardPage() { return *paintBoardPage_; }
    /// The preset combo and its Save and Load buttons.
    Presets& presets() { return *presets_; }
    /// What the windows' input may do while the engine is busy.
    BusyGate& busyGate() { return *busyGate_; }

    /// The control values the engine reads, as they stand now.
    MosaicOptions Options() const;

    /// The start-up of the window: engine globals, work pictures, program folders, the
    /// settings file and the lists it registers, the presets, the first source and
    /// library, and the default preset when `LoadDefaultPreset` asks for it. Ends
    /// early (returning `Ended`, after telling the user why, before anything is created
    /// or deleted) when the masks folder is missing. Hides `splash` once ready.
    StartUpResult FormCreate(const ProgramPaths& paths, QWidget* splash = nullptr);
    /// Refreshes the memory panel and, unless the manual split limit is on, the split
    /// limit: a fifth of the memory still available. Between works the "Split" box and
    /// the time estimates follow the limit and the memory.
    void ShowRAM();
    /// `ShowRAM` with the memory figures given: `availableMegabytes` still free in the
    /// system, `processMegabytes` used by this process.
    void ShowMemory(int availableMegabytes, int processMegabytes);
    /// Releases the work pictures but the preview picture.
    void ExitForm();
    /// Shows the result folder and the logo folder as they now stand (the library
    /// manager sets them) in `SaveLocation` and `PrintLogo`, so that the next save of the
    /// settings keeps them: `SaveLocation` := the result folder; a logo in `PrintLogo`
    /// moves to the logo folder.
    void ShowDefaultFolders();

    /// The clock's tick: the date and time in `Clock`; during a run the render time so
    /// far in `RenderTime` and the memory display; and, once the About window has armed it,
    /// the scheduled update check, once per run of the program.
    void ShowDateTime();
    /// Shows the About window's dates of the last and next checks and runs the web
    /// updater when the user asked for it or, with automatic updates on, when the next
    /// check is due; a check then records today as [Extras] "Updated", whatever its
    /// outcome, and the About window shows the dates that follow from it. The updater
    /// pumps messages while it works and tells its outcome itself; the check is busy
    /// work (`Engine::BusyWork`). Nothing happens while other work is busy.
    void Updater(UpdateSender sender);
    /// Called by the About window once it has read its settings: the clock may now
    /// start the scheduled check, and the window is the one `Updater` fills.
    void ArmUpdater(AboutWindow& about);
    /// Sets `VersionText` from the program file's version and the About window's
    /// version line `AboutVersion`.
    void ExtractVersion();
    /// The About command: fills the version line and shows the About window.
    void ShowAbout();
    /// The web updater, set up as the main window wants it; null until start-up has
    /// found the program folder (the updater works beside the program file).
    TWebUpdater* WebUpdater() { return webUpdater_.get(); }

    /// Set by the About window's start-up; the clock checks for updates only then.
    bool UpdateArmed = false;
    /// Set by the first update check, so that the clock starts one check per run.
    bool UpdaterStarted = false;
    /// The short version shown to the user (see ShortVersion), empty until extracted.
    std::string VersionText;

    // ControlAccess
    bool Checked(Control control) const override;
    void SetChecked(Control control, bool checked) override;
    int Position(Control control) const override;
    void SetPosition(Control control, int position) override;
    int ItemIndex(Control control) const override;
    void SetItemIndex(Control control, int index) override;
    std::string Text(Control control) const override;
    void SetText(Control control, std::string_view text) override;
    std::vector<std::string> Items(Control control) const override;
    void SetItems(Control control, const std::vector<std::string>& items) override;
    void SetColour(Control control, Rgb8 colour) override;

    /// The program folders found by start-up, each without a trailing "/".
    std::string ProgramFolder, StartFolder, LibrariesFolder, MasksFolder, TempFolder, PresetsFolder,
        VideoFolder, SourceFolder, LogoFolder, LogoFileName;
    /// The swatch colours of the progress bar (1..10, MoneyGreen) and of the preview
    /// frame (1..10, Aqua).
    std::uint8_t BarColorIndex = 9, PreviewColorIndex = 8;

  protected:
    /// Closing the main window ends the program, whichever other windows are open: a
    /// run or an update check in progress is asked to stop, then the message loop ends.
    void closeEvent(QCloseEvent* event) override;

  private:
    void ApplyGaugeRanges();
    void ShowSteppersAsArrows();
    void SetEngineStartValues();
    /// Locks the program folder and the start folder against a second instance. Returns
    /// "" once both are held, else the message for the user: another instance holds
    /// one of them, or a lock cannot be taken at all.
    std::string LockProgramFolders();
    /// With the folders locked: removes what saves, runs and downloads of a killed
    /// instance left in the program's folders, and says so in the run log.
    void RemoveLeftovers();
    void ConnectControls();
    void ConnectSmallServices();
    void ConnectMixer();
    void ConnectPostStage();
    void ConnectOptionHandlers();
    void ConnectSettingsControls();
    void AddPreviewFrame();
    void MakeWebUpdater();
    void LoadLogo();
    void StartOnFirstPictures();
    void ShowFirstUseHint();

    std::unique_ptr<QtEngineHost> host_;
    std::unique_ptr<Engine> engine_;
    /// Watches the application's input; it goes before the engine it asks.
    std::unique_ptr<BusyGate> busyGate_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    /// Swatches, preview frame, logo, gauges and help; a child of the form.
    SmallServices* smallServices_ = nullptr;
    /// The library page's folder choice; a child of the form.
    FolderBrowser* folderBrowser_ = nullptr;
    /// The paint board page's handlers; a child of the form.
    PaintBoardPage* paintBoardPage_ = nullptr;
    /// The library page's handlers; a child of the form.
    LibraryTab* libraryTab_ = nullptr;
    std::unique_ptr<OptionHandlers> optionHandlers_;
    std::unique_ptr<Presets> presets_;
    std::unique_ptr<QtUpdaterHost> updaterHost_;
    std::unique_ptr<TWebUpdater> webUpdater_;
    QPointer<AboutWindow> aboutWindow_;
    /// Held from start-up to the end: no other instance works in these folders.
    std::vector<std::unique_ptr<InstanceLock>> folderLocks_;
};
