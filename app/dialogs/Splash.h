// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class SplashWindow;
}

/// The splash window shown while the program starts: a frameless box centred on the
/// screen with the program's name (SplashPicture) and its version (SplashVersion). Start-up hides
/// it when the main window is ready; a click on the name hides it at once.
class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindow(QWidget* parent = nullptr);
    ~SplashWindow() override;

    /// The widgets of the form, by their names.
    std::unique_ptr<Ui::SplashWindow> ui;

    /// Runs the main window's `ExtractVersion` and gives its `VersionText`; set once
    /// the main window exists. Until then a click shows the version the window opened
    /// with.
    std::function<std::string()> ExtractVersion;

    /// A click on SplashPicture: SplashVersion shows "Version " and the extracted version, and the
    /// window hides.
    void HideSplash();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
