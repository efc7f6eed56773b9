// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <type_traits>
#include <vector>

class Engine;
class QtEngineHost;
class QWidget;

/// The one place where the windows obey the engine's busy time (`Engine::EngineBusy`,
/// held by every long operation through `Engine::BusyWork`). The operations pump
/// messages, so the user's input reaches the windows in their middle; while the engine
/// is busy the gate lets through only:
/// - the buttons that stop the busy work: the start buttons while they stop the work
///   they started (a run, a preview, a decomposition: their second click), and the
///   cancel buttons of `AdmitAsCancel`;
/// - what only changes the view: page tabs, scroll bars (the paint board's too), the
///   viewer's picture and zoom, the paint board's zoom, and the release that ends a
///   stroke of the paint board's pen;
/// - the operation's own dialogs and message boxes (modal windows).
/// Every other click, key, wheel turn, shortcut or input-method text on any of the
/// program's windows is refused, with " Busy: please wait" in the status panel until the
/// work ends or a few seconds have passed. Clicks and wheel turns are decided where the
/// window system delivers them, at the window, so that a refused click moves no keyboard
/// focus either. Closing a window is no input: the main window's close stops the work
/// first. A control added later is refused without anyone adding a check for it.
class BusyGate : public QObject {
  public:
    /// Watches all input of the application while it lives.
    BusyGate(Engine& engine, QtEngineHost& host);
    ~BusyGate() override;

    /// Runs `action` now while the engine is idle, else once the busy work has ended:
    /// the engine side of a view-only control (a page change that lays the paint board).
    void WhenIdle(std::function<void()> action);

    /// `handler` as the slot of a control that acts on the engine: it runs through
    /// `OutsidePauses`, given the signal's arguments when it takes them.
    template <class Handler> auto Deferred(Handler handler)
    {
        return [this, handler](auto... arguments) -> void {
            OutsidePauses([handler, arguments...] {
                if constexpr (std::is_invocable_v<const Handler&, decltype(arguments)...>)
                    handler(arguments...);
                else
                    handler();
            });
        };
    }

    /// Lets `button` through while the engine is busy: a button that stops the work it
    /// belongs to and is enabled only while that work runs (the update check's cancel).
    void AdmitAsCancel(QWidget& button);

    /// Whether input to `target` acts now.
    bool Admits(const QWidget& target) const;

    /// Whether an action waits for the end of busy work or of a wait for the user.
    bool Waiting() const { return !waiting_.empty(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Runs `action` now unless the engine waits for the user (`Engine::PausedForInput`),
    /// else once the work that waits has ended: the change handler of a control that a
    /// signal, a timer or another window set during that wait, which would otherwise
    /// change the engine under the work. The work's own changes of controls, made while
    /// it does not wait, are handled at once.
    void OutsidePauses(std::function<void()> action);
    void Wait(std::function<void()> action);
    void RunWaiting();
    void EndNotice();

    Engine& engine_;
    QtEngineHost& host_;
    std::vector<std::function<void()>> waiting_;
    std::vector<QPointer<QWidget>> cancels_;
    /// How long " Busy: please wait" stays over the work's own status texts.
    QTimer notice_;
    /// Looks again for the end of a message box shown outside busy work, whose end no
    /// busy work reports. A child named "BusyGateRetry".
    QTimer retry_{this};
};
