// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "PictureFile.h"

#include <string>
#include <variant>
#include <vector>

/// The four mask lists of the settings file.
enum class MaskKind { AlphaMask, Overlay, SourceMask, Overlay32 };

/// One picture of the program's default Masks folder.
struct DefaultMask {
    std::string fileName; ///< name in the Masks folder, with ".bmp"
    MaskKind kind;
    /// Listed in the settings file with this factor string; the "none" pictures, which
    /// stand for list item 0, and the 32-bit split's second mask are not listed.
    bool listed;
    std::string factors;                         ///< "F1, F2(, F3, F4)"; empty when not listed
    std::variant<Bitmap24, BgraPicture> picture; ///< 24-bit, or 32-bit with alpha
};

/// Side of every default mask, the largest cell size of the program.
inline constexpr int kMaskSide = 196;

/// Every default mask in settings-list order within each kind. The 32-bit split files
/// ("m_32BitMask.bmp", "o_32BitOverlay.bmp", "o_32BitMask.bmp") are the split of the
/// first 32-bit overlay, so the first alpha-mask and overlay entries are ready to use.
std::vector<DefaultMask> DefaultMasks();

/// Writes every default mask into `folder` (which must exist). Returns the first
/// error, empty on success.
std::string WriteDefaultMasks(const std::vector<DefaultMask>& masks, const std::string& folder);
