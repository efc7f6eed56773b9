// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <source_location>
#include <string_view>

class Engine;

/// Holds the engine busy for the length of one long operation (`Engine::EngineBusy`), and
/// is the only way to pause it for the user's input: the host's message pump is reachable
/// through `PumpMessages` of a live `BusyWork` and nowhere else, so that input can act in
/// the middle of work only while that work is marked busy and the window's gate holds.
///
/// Scopes nest: an operation's own steps (a run reading its library) take their own, and
/// only the outermost one's end leaves the engine idle: `EngineBusy` clears, a stop request
/// is dropped and `Engine::IdleHook` runs.
///
/// Work that starts while the host waits for the user (`EngineHost::PausedForInput`: this
/// pump, or a message box the engine shows) is refused, whatever called it (a click, a
/// signal, a timer, another window): it changes nothing of the engine and `Refused()` tells
/// its operation to return at once. Every work asks it: a refusal nobody looked at is a
/// programmer's error, reported when the work ends (`RefusalUnheeded`). The engine's short
/// members refuse the same calls through `Engine::PausedForInput`. This is the engine's own
/// guard; the window's gate (app/mainwindow/BusyGate.h) only keeps the refusals out of
/// sight.
class BusyWork {
  public:
    /// `ByStartButton`: the outermost work is one the start buttons stop (a run, a
    /// preview, a decomposition); see `Engine::StartButtonStops`.
    enum class Stop { ByAbortOnly, ByStartButton };
    explicit BusyWork(Engine& engine, Stop stop = Stop::ByAbortOnly,
                      std::source_location where = std::source_location::current());
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;

    /// The work began while another one was paused for input: nothing is held, and the
    /// operation must return without touching the engine (or wait and try again later).
    [[nodiscard]] bool Refused() const
    {
        asked_ = true;
        return refused_;
    }

    /// Lets the window handle pending input (the host's message pump), so that a second
    /// click on "Create !" can stop the work and the window repaints. While it does, new
    /// work is refused. A refused work does not pump.
    void PumpMessages() const;

    /// Called with the place (file, line, function) when engine code asks for a pause for
    /// input outside any busy work, a programmer's error: the pause does not happen, so
    /// no input can act. Null: a line on standard error. The test programs make it fail
    /// the running test.
    static inline void (*PauseOutsideWork)(std::string_view where) = nullptr;
    /// Called with the place where a refused work was taken when it ends without anyone
    /// having asked `Refused()`: its caller went on as if it held the engine. Null: a line
    /// on standard error. The test programs make it fail the running test.
    static inline void (*RefusalUnheeded)(std::string_view where) = nullptr;

  private:
    Engine& engine_;
    bool refused_ = false;
    mutable bool asked_ = false;
    std::source_location where_;
    /// The work this one runs inside, restored as the innermost when it ends.
    const BusyWork* enclosing_ = nullptr;
};
