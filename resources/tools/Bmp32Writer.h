// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PictureFile.h"

#include <string>

/// Writes `picture` as an uncompressed 32-bit bottom-up BMP file whose fourth byte per
/// pixel is the alpha, the form LoadBmpWithAlpha reads back. Returns the error, naming
/// the file, empty on success; a picture whose bytes do not cover its size is refused.
std::string SaveBmp32(const BgraPicture& picture, const std::string& fileName);
