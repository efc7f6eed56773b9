// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/Splash.h"
#include "ui_Splash.h"

#include "ProgramVersion.h"
#include "dialogs/VersionText.h"

#include <QEvent>

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::SplashWindow>())
{
    ui->setupUi(this);
    // A frameless splash-screen window that stays above the others.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Fixing the size at the form's laid-out size keeps the window from being resized.
    setFixedSize(size());
    // The version the window opens with is the program file's own.
    if (const auto version = ShortVersion(kProgramFileVersion))
        ui->SplashVersion->setText(QString::fromStdString("version " + *version));
    // A mouse release on the picture then reaches eventFilter, which hides the window.
    ui->SplashPicture->installEventFilter(this);
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::HideSplash()
{
    // Until the main window sets ExtractVersion, a click keeps whatever version text is showing
    // and only hides the window.
    if (ExtractVersion)
        ui->SplashVersion->setText(QString::fromStdString("Version " + ExtractVersion()));
    hide();
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->SplashPicture && event->type() == QEvent::MouseButtonRelease)
        HideSplash();
    // Every event is passed on to the base class, so the click still reaches the picture.
    return QWidget::eventFilter(watched, event);
}
