// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>
#include <string>

class MainWindow;
namespace Ui {
class AboutWindow;
}

/// The About window: the program's version and web address, and on its "Updates"
/// page the automatic-update settings ([Settings] "AutomaticUpdate" and
/// "UpdateInterval" of the settings file), the dates of the last and next checks and
/// the "Check for update now" button, with "Cancel" beside it to stop a check that
/// runs. It lives from start-up to the end of the program;
/// the main window's clock consults it for the scheduled check.
class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit AboutWindow(MainWindow& main);
    ~AboutWindow() override;

    /// The widgets of the form, by their names.
    std::unique_ptr<Ui::AboutWindow> ui;

    /// [Extras] "Updated" as start-up read it ("dd-mm-yyyy", empty when missing); the
    /// first update check replaces a missing or unreadable date by yesterday's.
    std::string LastUpdateDate;
    /// Days between automatic checks, from the interval read at start-up; a change of
    /// the interval takes effect at the next start.
    int UpdateIntervalDays = 30;

    /// Start-up: reads the update settings and the last check's date from the settings
    /// file into the controls (an interval outside 0..3 turns automatic updates on with
    /// the bi-weekly interval, which is then saved), then arms the main window's
    /// scheduled check.
    void FormCreate();
    /// The change handler of CheckForUpdates and UpdateTiming: saves both to the settings file.
    void SetUpdate();
    /// "Check for update now": disables the button while the main window checks,
    /// whatever the automatic-update setting.
    void UpdateQuorvex();
    /// Opens the program's web page with the desktop's opener.
    void ZEQHyperLink();
    /// The interval index chosen in UpdateTiming, 0..3.
    int TimingIndex() const;

  private:
    void SetTimingIndex(int index);

    MainWindow& main_;
};
