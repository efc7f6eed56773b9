// SPDX-License-Identifier: GPL-3.0-or-later
// The square copies of a library saved with "Resize": every picture scaled to cover the
// chosen size and cut to its centre, written into the library's new folder.
#include "library/LibraryBuilding.h"

#include "Engine.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kGaugeStep = 10;

// Where a picture of `width` x `height` lies, scaled to cover a square of `side`, so
// that its centre fills the square.
PixelRect CoverRect(int width, int height, int side)
{
    const CoverSize cover = CoverScale(width, height, side);
    const int left = std::abs(cover.width - side) / 2, top = std::abs(cover.height - side) / 2;
    return {-left, -top, cover.width - left, cover.height - top};
}

// The centre square of the picture scaled to cover it, drawn straight into the square,
// so that a very long picture needs no scaled copy of its whole length.
Bitmap24 CentreSquare(const Bitmap24& picture, int side)
{
    Bitmap24 square(side, side);
    StretchDraw(square, CoverRect(picture.Width(), picture.Height(), side), picture,
                picture.Bounds());
    return square;
}

// What became of one picture of the library.
struct CopyOutcome {
    enum class Kind { Pending, Exists, Invalid, Written, Failed } kind = Kind::Pending;
    std::string error; ///< why a Failed copy could not be written
};

// Makes the copy of `file` at `copy`. A file already there is never replaced: it may
// be a source picture itself. The copy is not synced to the disk: the library it
// belongs to can be resized again, and its list is saved synced.
CopyOutcome MakeCopy(const std::string& file, const std::string& copy, int side, int quality)
{
    using Kind = CopyOutcome::Kind;
    if (FileExists(copy))
        return {Kind::Exists, {}};
    // Only the rows the square takes are decoded (where the format allows it).
    DecodeLimits limits;
    limits.rowsRead = [side](int width, int height) {
        return StretchDrawSourceRows({0, 0, side, side}, CoverRect(width, height, side), height,
                                     {0, 0, width, height});
    };
    Bitmap24 picture;
    if (!LoadAnyFile(file, picture, limits).Loaded() || picture.IsEmpty())
        return {Kind::Invalid, {}};
    std::string error =
        SaveJpeg(CentreSquare(picture, side), copy, quality, {}, 0, Durability::Unsynced);
    if (!error.empty())
        return {Kind::Failed, std::move(error)};
    return {Kind::Written, {}};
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
    const BusyWork busy(*this);
    if (busy.Refused())
        return false;
    const MosaicOptions options = Options();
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
    // The copies of a batch are made on all cores; a picture whose copy takes the name
    // of an earlier one's in the batch waits for the batch, so that, as one at a time,
    // the first picture makes the copy and the next finds it there.
    const int batchSize = 2 * std::max(QThreadPool::globalInstance()->maxThreadCount(), 1);
    for (int first = 0; first < count && written; first += batchSize) {
        const int last = std::min(count, first + batchSize);
        std::vector<std::string> paths;
        std::vector<CopyOutcome> outcomes(std::size_t(last - first));
        std::vector<int> atOnce;
        for (int i = first; i < last; ++i) {
            paths.push_back(CopyPath(NewLibraryFolder, files[std::size_t(i)]));
            if (std::find(paths.begin(), paths.end() - 1, paths.back()) == paths.end() - 1)
                atOnce.push_back(i - first);
        }
        QtConcurrent::blockingMap(atOnce, [&](const int& k) {
            outcomes[std::size_t(k)] = MakeCopy(files[std::size_t(first + k)],
                                                paths[std::size_t(k)], side, ResultJpegQuality);
        });
        for (int i = first; i < last && written; ++i) {
            const std::size_t k = std::size_t(i - first);
            CopyOutcome& outcome = outcomes[k];
            if (outcome.kind == CopyOutcome::Kind::Pending)
                outcome = MakeCopy(files[std::size_t(i)], paths[k], side, ResultJpegQuality);
            switch (outcome.kind) {
            case CopyOutcome::Kind::Invalid:
                LogLine("Invalid file: " + files[std::size_t(i)]);
                break;
            case CopyOutcome::Kind::Failed:
                host_.Warning(outcome.error);
                written = false;
                break;
            default:
                copies.push_back(paths[k]);
            }
            if (i % kGaugeStep == 0)
                Gauge().Set(count > 1 ? i : 1, count > 1 ? count - 1 : 1);
        }
        PumpMessages();
    }
    host_.SetStatus(" Ready");
    Gauge().Clear();
    if (written)
        host_.SetListItems(Control::LibraryFiles, copies);
    return written;
}
