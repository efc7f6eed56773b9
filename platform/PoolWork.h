// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

/// Calls `work(i)` once for every i from 0 to `count` - 1, in no set order, on the
/// global thread pool and the calling thread together, and returns when every call is
/// done. The calling thread works too, so a pool kept busy elsewhere (a save running
/// beside the run) never holds it up: it then does the whole of the work itself.
/// `work` must be safe to call from several threads at once.
void ForEachOnPool(int count, const std::function<void(int)>& work);
