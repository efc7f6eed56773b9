// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

class MainWindow;
class QWidget;
struct PresetWindow;

/// The main window's preset operations on the "Settings " page: the preset combo
/// `Preset`, "Save" (`PresetSave`) and "Load" (`PresetLoad`). Presets are files
/// "<name>.kvt" in the window's `PresetsFolder`, which is made when a preset or the
/// backup is written there. The combo's first item "Default settings" stands for
/// "Default set.kvt"; "Backup set.kvt" receives the options before every load but
/// its own.
class Presets {
  public:
    explicit Presets(MainWindow& form);

    /// Binds the combo (on a user's choice) and the two buttons.
    void Connect();

    /// `Preset` := "Default settings", then the name less ".kvt" of every file
    /// "*.kvt" of the Presets folder (sorted without regard to case); item 0 selected.
    /// Names that do not end in ".kvt" exactly are left out: the combo could not load
    /// them again.
    void PreLoadPresets();
    /// "Save": asks for a file; appends ".kvt" unless the name ends in ".kvt" exactly;
    /// asks whether to replace that file when it exists; writes the options into it.
    /// The combo then lists the Presets folder again, its selection kept.
    void SavePreset();
    /// Writes the options to "Backup set.kvt" (a warning when it cannot, and the load
    /// goes on) unless the preset to load is that backup, then loads a preset: with
    /// `Preset` as `sender` its selected item
    /// from the Presets folder (nothing when that file is missing; a warning for a
    /// name that is no plain file name), else the file the open dialog chooses, whose
    /// name is added to the combo and selected. Then the options take effect.
    void LoadPreset(QWidget* sender);

    /// The file dialogs, replaceable by tests: the chosen path, or nullopt when the user
    /// cancels. Both start in the Presets folder.
    std::function<std::optional<std::string>()> ChooseSaveFile, ChooseOpenFile;

  private:
    PresetWindow Window(QWidget* sender);
    /// `Preset`'s items from the Presets folder, nothing selected.
    void ListPresets();
    bool IsBackup(const std::string& file) const;
    void WriteBackup(QWidget* sender);
    std::optional<std::string> ChosenComboFile();
    std::optional<std::string> ChosenOpenFile();
    void ApplyLoadedOptions(QWidget* sender);

    MainWindow& form_;
};
