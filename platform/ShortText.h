// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// `text` when it holds at most `maxBytes` bytes; else its first bytes, cut before a
/// UTF-8 character that would not fit whole, followed by "...", at most `maxBytes` + 3
/// bytes in all. For log lines and messages that must never carry a huge text whole.
std::string ShortenedText(std::string_view text, std::size_t maxBytes);
