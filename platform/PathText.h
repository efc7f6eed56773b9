// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <string_view>

/// Linux names files with bytes, which need not be UTF-8; the windows show QString.
/// These two carry a name through a window without changing a byte of it: UTF-8 is
/// shown as it is, and every byte that is not part of valid UTF-8 becomes the
/// private-use character U+F700 + byte (U+F780..U+F7FF), turned back into that byte
/// on the way out. A valid UTF-8 character that falls in that range itself is carried
/// as its three bytes, so that `BytesOfText(TextOfBytes(b)) == b` for all bytes `b`.
QString TextOfBytes(std::string_view bytes);
std::string BytesOfText(const QString& text);
