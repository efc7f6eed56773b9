// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/OwnedWindows.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

/// Names the owner to the window system each time the window is about to appear; the
/// show event comes after the native window is made and before it is mapped.
class OwnerOnShow : public QObject {
  public:
    OwnerOnShow(QWidget& window, QWidget& owner) : QObject(&window), owner_(owner) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (QWindow* handle = static_cast<QWidget*>(watched)->windowHandle()) {
                owner_.window()->winId();
                handle->setTransientParent(owner_.window()->windowHandle());
            }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& owner_;
};

} // namespace

void KeepAbove(QWidget& window, QWidget& owner)
{
    window.installEventFilter(new OwnerOnShow(window, owner));
}
