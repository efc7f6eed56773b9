// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>

/// The whole content of the regular file `path`, read without ever blocking and
/// without following a link at its name: nullopt when `path` is missing, a link, a
/// folder, a pipe or a device, cannot be read, or holds more than `maxBytes`.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);
