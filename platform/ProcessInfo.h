// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Memory figures for the main window's memory panel and the automatic split limit.
/// Both are whole megabytes (bytes / 1024 / 1024, truncated) and 0 when the system
/// does not tell.

/// The resident memory of this process.
int ProcessMemoryMegabytes();

/// The memory the system can still give to programs without swapping.
int AvailableMemoryMegabytes();
