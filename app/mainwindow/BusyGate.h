// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>
#include <vector>

class Engine;
class EngineHost;
class QWidget;

/// The one place where the windows obey the engine's busy time (`Engine::EngineBusy`,
/// held by every long operation through `Engine::BusyWork`). The operations pump
/// messages, so the user's input reaches the windows in their middle; while the engine
/// is busy the gate lets through only:
/// - the start buttons, when they stop the busy work (a run, a preview, a
///   decomposition: their second click);
/// - what only changes the view: page tabs, scroll bars, the viewer's picture and zoom,
///   the paint board's zoom;
/// - the operation's own dialogs and message boxes (modal windows).
/// Every other click, key, wheel turn or shortcut on any of the program's windows is
/// refused, with " Busy: please wait" in the status panel. Closing a window is no input:
/// the main window's close stops the work first. A control added later is refused
/// without anyone adding a check for it.
class BusyGate : public QObject {
  public:
    /// Watches all input of the application while it lives.
    BusyGate(Engine& engine, EngineHost& host);
    ~BusyGate() override;

    /// Runs `action` now while the engine is idle, else once the busy work has ended:
    /// the engine side of a view-only control (a page change that lays the paint board).
    void WhenIdle(std::function<void()> action);

    /// Whether input to `target` acts now.
    bool Admits(const QWidget& target) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void RunWaiting();

    Engine& engine_;
    EngineHost& host_;
    std::vector<std::function<void()>> waiting_;
};
