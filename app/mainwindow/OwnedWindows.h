// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

/// Keeps the window `window` above the window `owner` on the desktop, as a window that
/// belongs to it: from each time `window` is shown, the window system knows `owner` as
/// its owner. `window` does not become a child of `owner`, whose lookups of controls by
/// name would then reach into it. `owner` must live as long as `window` (the program's
/// windows live together).
void KeepAbove(QWidget& window, QWidget& owner);
