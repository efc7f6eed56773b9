// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/// Memory figures for the main window's memory panel and the automatic split limit.
/// Both are whole megabytes (bytes / 1024 / 1024, truncated) and 0 when the system
/// does not tell.

/// The resident memory of this process.
int ProcessMemoryMegabytes();

/// The memory the system can still give to this process without swapping: the
/// machine's available memory, or less when the process's control group (or a group
/// above it) has a memory limit, as in a container or a service with a memory
/// maximum; control groups of version 1 and 2 are both read. At least 1 when a limit
/// is reached, so that a full group never reads as "the system does not tell".
int AvailableMemoryMegabytes();

/// The same, with the system's "/proc" and "/sys" read under the folder `root`
/// ("" for the system's own), so that tests can give it a fixture tree.
int AvailableMemoryMegabytesUnder(const std::string& root);
