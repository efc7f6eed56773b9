// SPDX-License-Identifier: GPL-3.0-or-later
// The one guard of the engine's long operations: busy from the first scope taken to
// the end of the outermost one.
#include "Engine.h"

Engine::BusyWork::BusyWork(Engine& engine, Stop stop) : engine_(engine)
{
    if (engine_.busyDepth_++ == 0)
        engine_.startButtonStops_ = stop == Stop::ByStartButton;
    engine_.EngineBusy = true;
}

Engine::BusyWork::~BusyWork()
{
    if (--engine_.busyDepth_ > 0)
        return;
    engine_.EngineBusy = false;
    engine_.startButtonStops_ = false;
    // A stop request belongs to the work it stopped: left behind, it would silently
    // stop the next operation.
    engine_.AbortRequested = false;
    if (engine_.IdleHook)
        engine_.IdleHook();
}
