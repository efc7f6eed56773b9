// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

/// Where `relative` (with "/" separators) really leads from the folder `folder`: every
/// symbolic link on the way followed, including a last one that points to nothing yet
/// (writing through it would create its target), "." and ".." resolved as the system
/// resolves them. Returns that absolute path when it lies strictly inside the real
/// `folder`; nullopt when it leads anywhere else, when links loop, or when `folder`
/// does not exist.
std::optional<std::string> RealPathInside(const std::string& folder, const std::string& relative);
