// SPDX-License-Identifier: GPL-3.0-or-later
// The square copies of a library saved with "Resize": every picture scaled to cover the
// chosen size and cut to its centre, written into the library's new folder.
#include "library/LibraryBuilding.h"

#include "Engine.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"

#include <cstdlib>

namespace {

constexpr int kGaugeStep = 10;

// The centre square of the picture scaled to cover it, drawn straight into the square,
// so that a very long picture needs no scaled copy of its whole length.
Bitmap24 CentreSquare(const Bitmap24& picture, int side)
{
    const CoverSize cover = CoverScale(picture.Width(), picture.Height(), side);
    const int left = std::abs(cover.width - side) / 2, top = std::abs(cover.height - side) / 2;
    Bitmap24 square(side, side);
    StretchDraw(square, {-left, -top, cover.width - left, cover.height - top}, picture,
                picture.Bounds());
    return square;
}

// The copy keeps the picture's name less its last four characters ("photo.jpeg" gives
// "photo..jpg"); the name has no "/", so the copy stays in the folder.
std::string CopyPath(const std::string& folder, const std::string& picture)
{
    const std::string name = ExtractFileName(picture);
    return folder + "/" + name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + ".jpg";
}

} // namespace

CoverSize CoverScale(int width, int height, int side)
{
    if (width <= 0 || height <= 0)
        return {side, side};
    // The ratio is single precision, the division by it is not: a 200 x 300 picture
    // and a side of 48 give 48 x 71.
    const float aspect = float(width) / float(height);
    if (aspect < 1.0f)
        return {side, TruncToInt(double(side) / double(aspect))};
    return {TruncToInt(double(side) * double(aspect)), side};
}

bool Engine::ResizeLibrary()
{
    const MosaicOptions options = host_.Options();
    const std::vector<std::string>& files = options.libraryFiles;
    if (files.empty() || !options.resizeLibrary)
        return true;
    if (!DirectoryExists(NewLibraryFolder)) {
        host_.Warning("The folder " + NewLibraryFolder + " does not exist.");
        return false;
    }
    const int side = ResizeSide(options.resizeIndex);
    host_.SetStatus(" Resizing library...");
    const int count = int(files.size());
    std::vector<std::string> copies;
    bool written = true;
    for (int i = 0; i < count && written; ++i) {
        const std::string& file = files[std::size_t(i)];
        const std::string copy = CopyPath(NewLibraryFolder, file);
        // A file already there is never replaced: it may be a source picture itself.
        if (FileExists(copy)) {
            copies.push_back(copy);
        } else if (Bitmap24 picture; !LoadAnyFile(file, picture).Loaded() || picture.IsEmpty()) {
            LogLine("Invalid file: " + file);
        } else if (const std::string error =
                       SaveJpeg(CentreSquare(picture, side), copy, ResultJpegQuality);
                   !error.empty()) {
            host_.Warning(error);
            written = false;
        } else {
            copies.push_back(copy);
        }
        if (i % kGaugeStep == 0)
            Gauge().Set(count > 1 ? i : 1, count > 1 ? count - 1 : 1);
        host_.PumpMessages();
    }
    host_.SetStatus(" Ready");
    Gauge().Clear();
    if (written)
        host_.SetListItems(Control::LibraryFiles, copies);
    return written;
}
