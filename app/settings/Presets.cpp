// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Presets.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "PathText.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/OptionHandlers.h"
#include "mainwindow/QtEngineHost.h"
#include "settings/PresetFile.h"

#include <QFileDialog>

#include <algorithm>
#include <filesystem>

namespace {

// Compared exactly, with the dot, against `ExtractFileExt` and the ends of listed file names.
constexpr char kExtension[] = ".kvt";
constexpr char kDefaultItem[] = "Default settings";
constexpr char kDefaultFile[] = "Default set.kvt";
constexpr char kBackupFile[] = "Backup set.kvt";

// An empty string from a dialog means it was cancelled.
std::optional<std::string> Chosen(const QString& file)
{
    if (file.isEmpty())
        return std::nullopt;
    return BytesOfText(file);
}

/// The file name less its last four characters, as the combo lists presets.
std::string ComboName(const std::string& fileName)
{
    return fileName.substr(0, fileName.size() - std::min<std::size_t>(fileName.size(), 4));
}

/// A name the combo can turn into a file of the Presets folder and no other.
bool IsPlainName(const std::string& name)
{
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

} // namespace

Presets::Presets(MainWindow& form) : form_(form)
{
    // Evaluated on each dialog call, so both dialogs open in the current `PresetsFolder`.
    const auto folder = [this] { return TextOfBytes(form_.PresetsFolder); };
    // `DontConfirmOverwrite`, because `SavePreset` asks its own question about the file it will
    // actually write, after ".kvt" may have been added.
    ChooseSaveFile = [this, folder] {
        return Chosen(QFileDialog::getSaveFileName(&form_, QString(), folder(),
                                                   "Quorvex preset files (*.kvt);;All files (*)",
                                                   nullptr, QFileDialog::DontConfirmOverwrite));
    };
    ChooseOpenFile = [this, folder] {
        return Chosen(QFileDialog::getOpenFileName(&form_, QString(), folder(),
                                                   "Preset files (*.kvt);;All files (*)"));
    };
}

// Each action goes through `BusyGate::Deferred`. The combo is bound to `activated`, which fires on
// a user's choice, so setting its items from code loads nothing.
void Presets::Connect()
{
    Ui::MainWindow& ui = *form_.ui;
    BusyGate& gate = form_.busyGate();
    QObject::connect(ui.Preset, &QComboBox::activated, &form_,
                     gate.Deferred([this, &ui] { LoadPreset(ui.Preset); }));
    QObject::connect(ui.PresetSave, &QAbstractButton::clicked, &form_,
                     gate.Deferred([this] { SavePreset(); }));
    QObject::connect(ui.PresetLoad, &QAbstractButton::clicked, &form_,
                     gate.Deferred([this, &ui] { LoadPreset(ui.PresetLoad); }));
}

void Presets::PreLoadPresets()
{
    ListPresets();
    form_.SetItemIndex(Control::Preset, 0);
}

void Presets::ListPresets()
{
    std::vector<std::string> items{kDefaultItem};
    for (const std::string& file : FindFiles(form_.PresetsFolder, "*.kvt"))
        if (file.ends_with(kExtension))
            items.push_back(ComboName(file));
    form_.SetItems(Control::Preset, items);
}

void Presets::SavePreset()
{
    // The dialog opens in the Presets folder, which is the program's own.
    ForceDirectories(form_.PresetsFolder);
    const std::optional<std::string> chosen = ChooseSaveFile();
    if (!chosen)
        return;
    std::string path = *chosen;
    // The comparison is case-sensitive: "a.KVT" becomes "a.KVT.kvt".
    if (ExtractFileExt(path) != kExtension)
        path += kExtension;
    // The question is about the file that would be replaced, whatever the user typed.
    EngineHost& host = form_.host();
    if (FileExists(path) &&
        !host.Question("Are you sure you want to replace an existing preset-file?"))
        return;
    IniFile preset(path);
    if (!WritePreset(preset, Window(form_.ui->PresetSave))) {
        host.Warning("Unable to write to " + path);
        return;
    }
    // A new preset in the Presets folder can be chosen at once; the choice stays.
    const std::string selected = form_.Text(Control::Preset);
    ListPresets();
    const std::vector<std::string> items = form_.Items(Control::Preset);
    const auto kept = std::find(items.begin(), items.end(), selected);
    form_.SetItemIndex(Control::Preset, kept == items.end() ? 0 : int(kept - items.begin()));
}

void Presets::LoadPreset(QWidget* sender)
{
    const std::optional<std::string> file =
        sender == form_.ui->Preset ? ChosenComboFile() : ChosenOpenFile();
    // The backup is there to undo a load: loading it must not replace it first.
    if (!file || !IsBackup(*file))
        WriteBackup(sender);
    if (!file)
        return;
    PresetWindow window = Window(sender);
    ReadPreset(IniFile(*file), window);
    ApplyLoadedOptions(sender);
    // The handlers' own pauses are busy work; so is this last one.
    const Engine::BusyWork busy(form_.engine());
    if (!busy.Refused())
        busy.PumpMessages();
}

// The handlers capture `handlers`, `ui` and `sender` by reference or value, so the returned
// `PresetWindow` is only usable while the main window lives.
PresetWindow Presets::Window(QWidget* sender)
{
    OptionHandlers& handlers = form_.optionHandlers();
    Ui::MainWindow& ui = *form_.ui;
    // The effect's captions and sub-types follow the loaded effect as if it were chosen.
    return {form_,
            form_.engine(),
            [&handlers, &ui] { handlers.SelectGraphicFX(ui.Effect); },
            [&handlers] { handlers.Set32Bitmask(); },
            [&handlers, sender] { handlers.SetOverlay(sender); },
            [&handlers] { handlers.SetSourceMask(); }};
}

bool Presets::IsBackup(const std::string& file) const
{
    std::error_code failed;
    // With the error-code overload, a path that cannot be compared (for example, no backup exists
    // yet) yields false, so the backup gets written.
    return std::filesystem::equivalent(file, form_.PresetsFolder + "/" + kBackupFile, failed);
}

void Presets::WriteBackup(QWidget* sender)
{
    ForceDirectories(form_.PresetsFolder);
    IniFile backup(form_.PresetsFolder + "/" + kBackupFile);
    if (!WritePreset(backup, Window(sender)))
        form_.host().Warning("Unable to write to " + backup.Path());
}

std::optional<std::string> Presets::ChosenComboFile()
{
    // A negative index means no item is selected, so nothing is loaded.
    const int index = form_.ItemIndex(Control::Preset);
    if (index < 0)
        return std::nullopt;
    std::string file = kDefaultFile;
    // Item 0, "Default settings", maps to `kDefaultFile`; any other item maps to its own name plus
    // ".kvt".
    if (index > 0) {
        const std::string name = form_.Text(Control::Preset);
        if (!IsPlainName(name)) {
            form_.host().Warning("\"" + name + "\" is not the name of a preset file");
            return std::nullopt;
        }
        file = name + kExtension;
    }
    const std::string path = form_.PresetsFolder + "/" + file;
    if (!FileExists(path))
        return std::nullopt;
    return path;
}

std::optional<std::string> Presets::ChosenOpenFile()
{
    const std::optional<std::string> chosen = ChooseOpenFile();
    if (!chosen)
        return std::nullopt;
    std::vector<std::string> items = form_.Items(Control::Preset);
    // The name is appended even when the combo already lists it, and the new last item is
    // selected.
    items.push_back(ComboName(ExtractFileName(*chosen)));
    form_.SetItems(Control::Preset, items);
    form_.SetItemIndex(Control::Preset, int(items.size()) - 1);
    return chosen;
}

void Presets::ApplyLoadedOptions(QWidget* sender)
{
    OptionHandlers& handlers = form_.optionHandlers();
    Ui::MainWindow& ui = *form_.ui;
    // Applies the alpha mask that `ReadMasks` leaves without a handler, then runs the option
    // handlers and engine updates so the loaded values take effect.
    handlers.SetMask(ui.AlphaMask);
    handlers.SetPattern(ui.Pattern);
    handlers.SetVariation();
    handlers.ChangeAnalysisMethod(sender);
    for (const StrengthGauge gauge :
         {StrengthGauge::PreContrast, StrengthGauge::PreLighten, StrengthGauge::PreSaturation})
        form_.engine().ShowFilterValues(gauge);
    handlers.FollowSpecial();
    handlers.UseEveryPicture();
    handlers.OverlayType();
    handlers.UpdateFX();
    form_.engine().MixPreview();
    form_.engine().MixTypeChange();
    form_.engine().ApplyMultiFileQorvexing();
    form_.engine().CountBitmapFiles();
}
