// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

/// The whole content of the file at `path`, byte for byte; empty when it cannot be read.
inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Replaces the file at `path` with `text`, byte for byte.
inline void WriteFileText(const std::string& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}
