// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/QtUpdaterHost.h"

#include "BusyWork.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

QString Q(std::string_view text)
{
    // Reads UTF-8 using the view's own length, so the text does not need a closing null.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QMessageBox::StandardButton Ask(QWidget& window, std::string_view text,
                                QMessageBox::StandardButtons buttons)
{
    // Modal: it blocks until the user answers, and callers count every answer but Ok or Yes as a
    // refusal.
    return QMessageBox::question(&window, QApplication::applicationDisplayName(), Q(text), buttons);
}

} // namespace

QtUpdaterHost::~QtUpdaterHost()
{
    // Takes down any busy cursor this host still has up, so the application's override cursor is
    // not left behind.
    SetScreenCursor(crDefault);
}

void QtUpdaterHost::Warning(std::string_view text)
{
    QMessageBox::warning(&window_, QApplication::applicationDisplayName(), Q(text));
}

void QtUpdaterHost::Information(std::string_view text)
{
    QMessageBox::information(&window_, QApplication::applicationDisplayName(), Q(text));
}

bool QtUpdaterHost::OkCancel(std::string_view text)
{
    return Ask(window_, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtUpdaterHost::YesAbort(std::string_view text)
{
    return Ask(window_, text, QMessageBox::Yes | QMessageBox::Abort) == QMessageBox::Yes;
}

std::string QtUpdaterHost::Caption()
{
    return window_.windowTitle().toStdString();
}

void QtUpdaterHost::SetCaption(std::string_view text)
{
    window_.setWindowTitle(Q(text));
}

int QtUpdaterHost::ScreenCursor()
{
    return cursor_;
}

void QtUpdaterHost::SetScreenCursor(int cursor)
{
    // Qt's override cursors stack, so only a change between the default and a busy value pushes or
    // pops one; going from one busy value to another keeps the single busy cursor.
    if (cursor == cursor_)
        return;
    if (cursor == crDefault)
        QApplication::restoreOverrideCursor();
    else if (cursor_ == crDefault)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    cursor_ = cursor;
}

void QtUpdaterHost::PumpMessages()
{
    // With no busy work set through PauseThrough, nothing is pumped.
    if (work_)
        work_->PumpMessages();
}

void QtUpdaterHost::OpenFolder(const std::string& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(folder)));
}

bool QtUpdaterHost::StartRestartScript(const std::string& script)
{
    return ::StartRestartScript(script);
}

void QtUpdaterHost::EndProgram()
{
    // Queued with no delay, so the quit runs from the event loop once the current handler has
    // returned, not inside it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
