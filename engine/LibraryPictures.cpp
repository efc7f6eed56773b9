// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryPictures.h"

#include "CellFitting.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "PictureFilters.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>

namespace {

// Number of passes given to BlurRepeat, applied before any fitting, so the blur works on the
// picture at its loaded size.
constexpr int kBlurAmount = 10;

bool IsMetafile(const std::string& path)
{
    std::string extension = ExtractFileExt(path);
    // Lower-cases ASCII letters only, so ".WMF" or ".Wmf" also count as ".wmf"; other bytes pass
    // unchanged.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return extension == ".wmf";
}

} // namespace

PreparedPicture PreparePicture(const std::string& path, const PictureFitting& fitting)
{
    PreparedPicture prepared;
    if (!FileExists(path)) {
        prepared.state = PreparedPicture::State::Missing;
        return prepared;
    }
    const PictureLoad load = LoadAnyFile(path, prepared.picture);
    if (!load.Loaded() || prepared.picture.IsEmpty()) {
        prepared.state = PreparedPicture::State::Unreadable;
        // The loader's own message wins; otherwise a load that succeeded but gave no pixels is
        // told apart from a file type that could not be read.
        prepared.error = !load.error.empty() ? load.error
                         : load.Loaded()     ? "the picture has no pixels"
                                             : "it is not a picture type the program reads";
        // Drops any partial decode so only Ready results carry pixels.
        prepared.picture = {};
        return prepared;
    }
    if (fitting.blur)
        BlurRepeat(prepared.picture, kBlurAmount);
    if (fitting.fit)
        prepared.picture = FitToCell(prepared.picture, fitting.cellWidth, fitting.cellHeight);
    prepared.state = PreparedPicture::State::Ready;
    return prepared;
}

std::vector<PreparedPicture> PreparePictures(std::span<const std::string> paths,
                                             const PictureFitting& fitting)
{
    // Results sit at the same positions as their paths, so the output order matches the input.
    std::vector<PreparedPicture> prepared(paths.size());
    std::vector<std::size_t> positions(paths.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    // Each worker writes only its own slot, so no locking is needed; metafile slots stay Pending.
    QtConcurrent::blockingMap(positions, [&](const std::size_t& i) {
        if (!IsMetafile(paths[i]))
            prepared[i] = PreparePicture(paths[i], fitting);
    });
    // PreparePicture never returns Pending, so the slots still Pending here are exactly the
    // skipped metafiles, done on the calling thread.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (prepared[i].state == PreparedPicture::State::Pending)
            prepared[i] = PreparePicture(paths[i], fitting);
    return prepared;
}

std::string PreparationLogLine(const std::string& path, const PreparedPicture& prepared)
{
    // Any state other than Missing is reported with the stored error.
    if (prepared.state == PreparedPicture::State::Missing)
        return "ERR: Cell file " + path + " does not exist";
    return "ERR: Cell file " + path + " cannot be read: " + prepared.error;
}
