// SPDX-License-Identifier: GPL-3.0-or-later
// The main block and the main window's start-up, memory display and release.
#include "StartUp.h"
#include "ui_MainWindow.h"

#include "AboutWindow.h"
#include "CellLocator.h"
#include "CellReplacement.h"
#include "DefaultDirectoryDialog.h"
#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "IniManager.h"
#include "LibraryNameDialog.h"
#include "LibraryRenameDialog.h"
#include "NewDirectoryDialog.h"
#include "OptionHandlers.h"
#include "PictureFile.h"
#include "Presets.h"
#include "ProcessInfo.h"
#include "QtEngineHost.h"
#include "RasterRangeBars.h"
#include "SettingsFile.h"
#include "SettingsLists.h"
#include "SizeTables.h"
#include "SmallServices.h"
#include "Splash.h"
#include "ViewerWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>

#include <filesystem>

namespace {

// FormCreate shows this in a critical box when the Masks folder is missing, and then ends
// start-up; each \r\n pair starts a new line in the box.
constexpr const char* kMasksMissing =
    "Error: the masks path is not valid.\r\nPlease check if the sub-directory \"/Masks\" exists.";
// ShowFirstUseHint puts this in Label27 when the library list is empty. It walks the user through
// making a first library.
constexpr const char* kFirstUseHint =
    "Hint for a first-time use:\r\n\r\nTo make a new library, select the directory of bitmaps "
    "that you want to use as a library. Then press the \"Add Library\" button and choose a "
    "name of your new library.\r\nClick \"Save\" and return to the \"Creator\" tab and select "
    "your new library from the Library listbox. Now you are ready !";

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

/// Creates `folder` (one level) when it is missing; a failure is passed over.
void CreateFolderQuietly(const std::string& folder)
{
    // Passing the error code keeps create_directory from throwing. A folder that already exists is
    // left as it is, and an empty path is skipped.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::create_directory(folder, ignored);
}

// Builds the window for one number from 2 to 10 for CreateProgramWindows; any other number gives
// null. Window 4 also has its FormCreate run straight after it is constructed.
std::unique_ptr<QWidget> MakeWindow(int number, TForm1& main, const ProgramWindows& made)
{
    // The viewer (TForm7) is a main window, the others are dialogs; the cell
    // replacement window (TForm3) works beside the cell locator (TForm2).
    switch (number) {
    case 2:
        return std::make_unique<TForm2>(main);
    case 3:
        // This relies on CreateProgramWindows making the windows in order from 2. The front of
        // `others` is then the TForm2 made for number 2. If window 3 were made first, it would
        // read an empty list.
        return std::make_unique<TForm3>(main, static_cast<TForm2&>(*made.others.front()));
    case 4: {
        auto about = std::make_unique<TForm4>(main);
        about->FormCreate();
        return about;
    }
    case 5:
        return std::make_unique<TForm5>(main);
    case 6:
        return std::make_unique<TForm6>(main);
    case 7:
        return std::make_unique<TForm7>(main);
    case 8:
        return std::make_unique<TForm8>(&main);
    case 9:
        return std::make_unique<TForm9>();
    case 10:
        return std::make_unique<TForm10>(main);
    default:
        return nullptr;
    }
}

} // namespace

// The splash is shown first so that it is up during the main window's FormCreate, which hides it
// when ready. FormCreate's result goes back through `result`. The windows 2..10 are made even
// after a start-up that ended, and all are released with the returned `windows`.
ProgramWindows CreateProgramWindows(const ProgramPaths& paths, StartUpResult& result)
{
    ProgramWindows windows;
    windows.splash = std::make_unique<TSplash>();
    windows.splash->show();
    // The application name is set before the main window is made, so it is in place for everything
    // that start-up shows.
    QApplication::setApplicationName(kApplicationTitle);
    windows.main = std::make_unique<TForm1>();
    windows.splash->ExtractVersion = [main = windows.main.get()] {
        main->ExtractVersion();
        return main->VersionText;
    };
    result = windows.main->FormCreate(paths, windows.splash.get());
    for (int number = 2; number <= 10; ++number)
        windows.others.push_back(MakeWindow(number, *windows.main, windows));
    return windows;
}

// When start-up ended (no Masks folder), returns 1 without entering the event loop. Otherwise it
// shows the main window and returns the loop's exit code. The windows live in this frame until the
// loop ends.
int RunMainBlock(QApplication& app, const ProgramPaths& paths)
{
    StartUpResult result = StartUpResult::Ready;
    ProgramWindows windows = CreateProgramWindows(paths, result);
    if (result == StartUpResult::Ended)
        return 1;
    windows.main->show();
    return app.exec();
}

// The order of steps matters. Engine start values and folders are set before the Masks check, and
// the settings file path is set before anything reads it. SettingsLoading stays true from the
// settings read until the first pictures are loaded, so the control change handlers that these
// steps trigger save nothing meanwhile.
StartUpResult TForm1::FormCreate(const ProgramPaths& paths, QWidget* splash)
{
    ui->PageControl1->setCurrentIndex(0);
    ui->PageControl2->setCurrentIndex(0);
    ui->PageControl3->setCurrentIndex(0);
    Engine& e = *engine_;
    // The gauge's designed width is kept as its full width before the gauge is shrunk to zero.
    e.GaugeFullWidth = ui->Gauge->width();
    host_->SetGaugeWidth(0);
    SetEngineStartValues();
    setWindowTitle(Q(e.ApplicationTitle));
    // Centres the window on the available area of its screen; with no screen the window stays
    // where it is.
    if (const QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
    ui->Panel3->setText(" Ready");
    ShowDateTime();

    StartFolder = paths.startFolder;
    // Every program folder comes from the start folder: for example, /opt/prog gives
    // /opt/prog/Libraries. The engine gets the same paths with a trailing slash, except the video
    // folder.
    LibrariesFolder = StartFolder + "/Libraries";
    MasksFolder = StartFolder + "/Masks";
    TempFolder = StartFolder + "/Temp";
    PresetsFolder = StartFolder + "/Presets";
    VideoFolder = StartFolder + "/Video";
    e.LibrariesFolder = LibrariesFolder + "/";
    e.MasksFolder = MasksFolder + "/";
    e.TempFolder = TempFolder + "/";
    e.VideoFolder = VideoFolder;

    // Started outside a program folder, the program ends before it creates or deletes
    // anything there.
    if (!DirectoryExists(MasksFolder)) {
        // The clock is stopped before the modal box, which runs its own event loop.
        Timer1.stop();
        QMessageBox::critical(this, Q(e.ApplicationTitle), kMasksMissing);
        return StartUpResult::Ended;
    }

    ProgramFolder = paths.programFolder;
    MakeWebUpdater();
    e.SettingsFile = ProgramFolder + "/Quorvex.ini";
    // Set before any setting reaches a control. SaveSettings then returns at once for every change
    // handler that filling the controls fires.
    e.SettingsLoading = true;
    const IniFile settings(e.SettingsFile);
    SourceFolder = settings.ReadString("Directories", "Source Path", "");
    e.ResultFolder = settings.ReadString("Directories", "Result Path", "");
    LogoFolder = settings.ReadString("Directories", "Logo Path", "");
    // Missing result, library, temp, logo and video folders are created one level deep. An empty
    // path, such as a result path absent from the file, is skipped.
    for (const std::string& folder :
         {e.ResultFolder, LibrariesFolder, TempFolder, LogoFolder, VideoFolder})
        CreateFolderQuietly(folder);
    // Without a logo file name there is no logo, rather than the logo folder itself.
    const std::string logoFile = settings.ReadString("Logo", "Logo File", "");
    // For example, LogoFolder /x/Logos and Logo File a.bmp give /x/Logos/a.bmp.
    LogoFileName = logoFile.empty() ? std::string() : LogoFolder + "/" + logoFile;
    ui->Edit2->setText(Q(e.ResultFolder));
    ui->Edit4->setText(Q(LogoFileName));

    LoadListSections(e, *this);
    // JPGQuality is set only when the key exists, so a missing key keeps the control's own
    // position rather than the 90 default.
    if (settings.KeyExists("Settings", "JpgQuality"))
        ui->JPGQuality->SetPosition(settings.ReadInteger("Settings", "JpgQuality", 90));
    e.ReadSpeedFactors();
    ReadSettingsFile(*settingsWindow_);
    smallServices_->ShowSwatchChoices();
    LoadLogo();
    // Each mixer path goes into both mixer boxes, so the two boxes hold the same two entries.
    // StartOnFirstPictures then picks entry 0 in ComboBox9 and entry 1 in ComboBox10.
    for (const char* key : {"Source Path 1", "Source Path 2"}) {
        const QString path = Q(settings.ReadString("Mixer", key, ""));
        ui->ComboBox9->addItem(path);
        ui->ComboBox10->addItem(path);
    }
    presets_->PreLoadPresets();

    // With CheckBox16 checked, the temp folder is deleted and made again empty, but only when
    // DelDir reports success.
    if (ui->CheckBox16->isChecked() && DelDir(TempFolder))
        CreateFolderQuietly(TempFolder);
    StartOnFirstPictures();
    // Loading ends here, so changes made by the preset loaded below are no longer held back from
    // the settings handlers.
    e.SettingsLoading = false;
    e.StartupComplete = true;
    if (ui->CheckBox32->isChecked())
        presets_->LoadPreset(ui->ComboBox22);
    if (splash)
        splash->hide();
    // ShowRAM runs once CheckBox28 holds its saved state, so the split limit is computed from
    // memory only when the manual limit is off.
    ShowRAM();
    Timer1.start();
    return StartUpResult::Ready;
}

// These are the engine defaults before any settings are read; the settings file and the start-up
// pictures may override them. The split limit of 45 matches what ReadSettingsFile writes when the
// file has none.
void TForm1::SetEngineStartValues()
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
    e.StartupComplete = false;
}

void TForm1::LoadLogo()
{
    // While the settings load, the logo named in Edit4 is shown without asking.
    smallServices_->LoadLogo();
}

// Runs while SettingsLoading is still set. It fills the cell size lists and picks starting entries
// in the combo boxes. It then loads the first existing source picture and either the library
// database or the first-use hint.
void TForm1::StartOnFirstPictures()
{
    Engine& e = *engine_;
    QStringList sizes;
    // A side of 16 gives the entry "16 x 16". The signal blockers keep these additions from firing
    // the boxes' change handlers.
    for (int side : kCellSides)
        sizes.append(QString("%1 x %1").arg(side));
    for (QComboBox* combo : {ui->ComboBox3, ui->ComboBox14}) {
        const QSignalBlocker quiet(combo);
        combo->addItems(sizes);
    }
    SetItemIndex("ComboBox9", 0);
    SetItemIndex("ComboBox10", 1);
    e.MixFileRead(MixSender::LeftList);
    e.MixFileRead(MixSender::RightList);
    // ComboBox1 starts with nothing chosen and takes the first entry whose file exists. When none
    // exists it stays at -1, and no source is loaded below.
    SetItemIndex("ComboBox1", -1);
    for (int i = 0; i < ui->ComboBox1->count(); ++i)
        if (FileExists(ui->ComboBox1->itemText(i).toStdString())) {
            SetItemIndex("ComboBox1", i);
            break;
        }
    // Each preferred index is clamped to the box's last item. For example, ComboBox3 with 3 items
    // gets min(4, 2) = 2. An empty box gets -1, which means nothing is selected.
    for (const auto& [name, index] : {std::pair{"ComboBox2", 0},
                                      {"ComboBox3", 4},
                                      {"ComboBox4", 2},
                                      {"ComboBox5", 3},
                                      {"ComboBox6", 0},
                                      {"ComboBox7", 0},
                                      {"ComboBox14", 6},
                                      {"ComboBox18", 0},
                                      {"ComboBox19", 0},
                                      {"ComboBox13", 0},
                                      {"ComboBox15", 0},
                                      {"ComboBox16", 0},
                                      {"ComboBox20", 0}})
        SetItemIndex(name, std::min(index, int(Items(name).size()) - 1));
    QPalette grey = ui->Label64->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    ui->Label64->setPalette(grey);

    // The blend and accuracy handlers run with a source only; without one the accuracy
    // keeps its start value.
    if (ui->ComboBox1->currentIndex() >= 0) {
        e.LoadPicture();
        optionHandlers().SetBlend();
        optionHandlers().SetAccuracy();
    }
    // With no library in the list, the user gets the hint on the library page; otherwise the
    // library database is read.
    if (e.LibraryListCount == 0)
        ShowFirstUseHint();
    else
        e.DatabaseRead();
    // The source is read only when ComboBox7 names a file that exists.
    if (FileExists(ui->ComboBox7->currentText().toStdString()))
        e.SourceRead();
    if (ui->CheckBox3->isChecked())
        e.CharacterizeLibrary();
    SetPosition("RadioGroup1", 1);
}

// Page 5 of PageControl1 is shown before the warning, so that it is the page behind the message
// box.
void TForm1::ShowFirstUseHint()
{
    ui->PageControl1->setCurrentIndex(5);
    host_->Warning("Before you can start, you need to define a library");
    ui->Label27->setText(kFirstUseHint);
    ui->Label27->setVisible(true);
}

void TForm1::ShowRAM()
{
    ShowMemory(AvailableMemoryMegabytes(), ProcessMemoryMegabytes());
}

// Unless CheckBox28 sets the limit by hand, the split limit is a fifth of available memory: 4000
// MB available gives 800. The label then reads, for example, "350 Mb / 800 Mb".
void TForm1::ShowMemory(int availableMegabytes, int processMegabytes)
{
    Engine& e = *engine_;
    if (!ui->CheckBox28->isChecked())
        e.SplitLimitMegabytes = availableMegabytes / 5;
    ui->RAM->setText(QString("%1 Mb / %2 Mb").arg(processMegabytes).arg(e.SplitLimitMegabytes));
}

// If the base handler leaves the event unaccepted, the window stays open. Otherwise a run in
// progress is asked to stop through AbortRequested before the event loop is told to quit.
void TForm1::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (engine_->EngineBusy)
        engine_->AbortRequested = true;
    QCoreApplication::quit();
}

// Puts the engine's result folder back in Edit2 and moves the logo's file name into the logo
// folder. For example, Edit4 /old/a.bmp with LogoFolder /new gives /new/a.bmp. With no file name
// in Edit4, Edit4 and LogoFileName are left unchanged.
void TForm1::ShowDefaultFolders()
{
    ui->Edit2->setText(Q(engine_->ResultFolder));
    const std::string logoFile = ExtractFileName(ui->Edit4->text().toStdString());
    if (!logoFile.empty()) {
        LogoFileName = LogoFolder + "/" + logoFile;
        ui->Edit4->setText(Q(LogoFileName));
    }
}

// Frees each picture the engine holds by putting an empty Bitmap24 in its place; the engine's
// other state is untouched.
void TForm1::ExitForm()
{
    Engine& e = *engine_;
    e.ResultJpeg = Bitmap24();
    for (Bitmap24* picture :
         {&e.SourceCopy, &e.SourceBitmap, &e.ScaledSource, &e.ResultBitmap, &e.SubPictureSource,
          &e.ResultThumbnail, &e.CellBitmap, &e.MaskBitmap, &e.PostResult, &e.BlurredSource})
        *picture = Bitmap24();
}
