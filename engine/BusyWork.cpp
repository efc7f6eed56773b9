// SPDX-License-Identifier: GPL-3.0-or-later
// The one guard of the engine's long operations: busy from the first scope taken to
// the end of the outermost one, and the only door to the host's message pump.
#include "BusyWork.h"

#include "Engine.h"

#include <cstdio>
#include <string>

namespace {

std::string PlaceText(const std::source_location& where)
{
    return std::string(where.file_name()) + ":" + std::to_string(where.line()) + " " +
           where.function_name();
}

} // namespace

BusyWork::BusyWork(Engine& engine, Stop stop, std::source_location where)
    : engine_(engine), where_(where)
{
    // Anything that starts during a pause for input came from that input (one thread):
    // it would run inside the paused work and change the tables under it.
    if (engine_.PausedForInput()) {
        refused_ = true;
        return;
    }
    if (engine_.busyDepth_++ == 0)
        engine_.startButtonStops_ = stop == Stop::ByStartButton;
    engine_.EngineBusy = true;
    enclosing_ = engine_.innermostWork_;
    engine_.innermostWork_ = this;
}

BusyWork::~BusyWork()
{
    if (refused_) {
        if (!asked_) {
            const std::string place = PlaceText(where_);
            if (RefusalUnheeded)
                RefusalUnheeded(place);
            else
                std::fprintf(stderr, "A refused busy work went on unheeded at %s\n",
                             place.c_str());
        }
        return;
    }
    engine_.innermostWork_ = enclosing_;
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

void BusyWork::PumpMessages() const
{
    if (!refused_)
        engine_.host_.PauseForInput();
}

void Engine::PumpMessages(std::source_location where)
{
    if (innermostWork_) {
        innermostWork_->PumpMessages();
        return;
    }
    const std::string place = PlaceText(where);
    if (BusyWork::PauseOutsideWork)
        BusyWork::PauseOutsideWork(place);
    else
        std::fprintf(stderr, "A pause for input outside busy work was skipped at %s\n",
                     place.c_str());
}
