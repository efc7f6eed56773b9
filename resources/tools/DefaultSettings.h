// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DefaultMasks.h"

#include <string>
#include <vector>

/// The program's first settings file "Quorvex.ini", with CR LF line ends: [Settings]
/// with every option in the state of a new window, the JPEG quality and the manual
/// split keys (so start-up has nothing to repair); empty [Directories], [Logo] and
/// [Extras] values that a portable folder fills in; empty source and library lists;
/// the six patterns; and the four mask lists naming the listed `masks` with their
/// factor strings.
std::string DefaultSettingsText(const std::vector<DefaultMask>& masks);
