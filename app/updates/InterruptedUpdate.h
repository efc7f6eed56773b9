// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/// Start-up's first look at the program folder `programFolder`: an update install that
/// the program's end cut off halfway is finished or undone (see
/// RecoverInterruptedInstall), so that no installed file, the settings file included,
/// is missing or of another version than the rest when the program reads it. What was
/// done is added to the update log "Updater.txt" in that folder.
void FinishInterruptedUpdate(const std::string& programFolder);
