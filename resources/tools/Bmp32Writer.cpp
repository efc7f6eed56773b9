// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bmp32Writer.h"

#include <fstream>

std::string SaveBmp32(const BgraPicture& picture, const std::string& fileName)
{
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    // Each of the height rows must hold width times 4 bytes; a 3 by 2 picture needs exactly 24
    // bytes.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != rowBytes * std::size_t(picture.height))
        return "Refused to write an empty or damaged 32-bit picture to " + fileName;
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file << BmpFileHeaders(picture.width, picture.height, 32,
                           std::uint32_t(rowBytes * std::size_t(picture.height)));
    // Rows go out last first, which makes the file bottom-up.
    for (int y = picture.height - 1; y >= 0; --y)
        file.write(reinterpret_cast<const char*>(picture.pixels.data() + rowBytes * std::size_t(y)),
                   std::streamsize(rowBytes));
    file.close();
    // The stream's state after closing reflects a failed open, write or flush, so any of them
    // yields the error message.
    return file ? std::string() : "Unable to write to " + fileName;
}
