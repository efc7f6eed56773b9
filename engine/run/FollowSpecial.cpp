// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"

void Engine::FollowSpecial()
{
    // The hook runs only when one is set and input is not pending.
    if (PausedForInput())
        return;
    if (FollowSpecialHook)
        FollowSpecialHook();
}
