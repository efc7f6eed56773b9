// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Texts and names of the update run.

/// `text` without blanks (spaces, tabs, line breaks) at either end, or at its start.
std::string Trimmed(std::string_view text);
std::string TrimmedLeft(std::string_view text);

/// The first `count` characters of the UTF-8 `text` (never half a character).
std::string FirstCharacters(std::string_view text, std::size_t count);

/// A folder name with "/" for every "\" and ending with one "/".
std::string FolderName(std::string_view folder);

/// True when `path`, with "/" separators, stays inside the folder it is relative to:
/// not absolute, no ".." part, no control character. "" is inside.
bool IsInsideFolder(std::string_view path);

/// The lines joined with CR LF, each followed by it, as a list's text reads.
std::string JoinedLines(const std::vector<std::string>& lines);
