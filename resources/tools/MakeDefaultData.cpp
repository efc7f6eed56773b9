// SPDX-License-Identifier: GPL-3.0-or-later
// quorvex-make-defaults <resources folder>: draws the program's default data into
// <folder>/defaults (Quorvex.ini and the Masks folder) and its built-in pictures into
// <folder>/pictures. The output depends on nothing but this program, so running it
// again gives the same bytes.

#include "BuiltInArt.h"
#include "DefaultMasks.h"
#include "DefaultSettings.h"
#include "PictureFile.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

std::string WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return file ? std::string() : "Unable to write to " + path;
}

std::string WriteBuiltInPictures(const std::string& folder)
{
    for (const BuiltInArt& art : BuiltInArtPictures())
        if (std::string error = SaveBmp(art.picture, folder + "/" + art.name + ".bmp");
            !error.empty())
            return error;
    return {};
}

std::string MakeDefaultData(const std::filesystem::path& resources)
{
    const std::filesystem::path defaults = resources / "defaults";
    const std::filesystem::path masksFolder = defaults / "Masks";
    const std::filesystem::path pictures = resources / "pictures";
    std::error_code error;
    for (const auto& folder : {masksFolder, pictures})
        if (std::filesystem::create_directories(folder, error); error)
            return "Unable to create " + folder.string() + ": " + error.message();
    const std::vector<DefaultMask> masks = DefaultMasks();
    if (std::string failure = WriteDefaultMasks(masks, masksFolder.string()); !failure.empty())
        return failure;
    if (std::string failure =
            WriteTextFile((defaults / "Quorvex.ini").string(), DefaultSettingsText(masks));
        !failure.empty())
        return failure;
    return WriteBuiltInPictures(pictures.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: quorvex-make-defaults <resources folder>\n";
        return 2;
    }
    if (const std::string error = MakeDefaultData(argv[1]); !error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}
