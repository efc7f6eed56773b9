// SPDX-License-Identifier: GPL-3.0-or-later
// The library-building tab's scan: the pictures of a folder (and its sub-folders) in the
// working list, their count and, on request, the smallest and largest of them.
#include "library/LibraryBuilding.h"

#include "Engine.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "SizeTables.h"
#include "common/ShellSortWithIndex.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <iterator>

namespace fs = std::filesystem;

namespace {

constexpr int kEntriesPerPump = 100; // a folder of many files keeps the window alive
constexpr int kGaugeStep = 10;

bool IsBitmapName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".bmp";
}

// A real sub-folder: a symbolic link to a folder is not followed, so a link back up the
// tree cannot make the scan go round for ever.
bool IsRealFolder(const fs::directory_entry& entry)
{
    std::error_code ec;
    return entry.symlink_status(ec).type() == fs::file_type::directory;
}

// Only plain files are pictures: a pipe or a device named "x.jpg" would block its reader.
bool IsPlainFile(const fs::directory_entry& entry)
{
    std::error_code ec;
    return entry.is_regular_file(ec);
}

struct PictureSize {
    int width = 0, height = 0;
};

constexpr char kNoPictureSize[] = "0 x 0 pix";

std::string SizeText(const PictureSize& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

} // namespace

int ResizeSide(int index)
{
    const int last = int(std::size(kResizeSides)) - 1;
    return kResizeSides[std::clamp(index, 0, last)];
}

void Engine::CountBitmapFiles()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    host_.SetEnabled(Control::AddLibrary, true);
    host_.SetEnabled(Control::AnalyzeDir, true);
    if (ScanRunning)
        return;
    ScanRunning = true;
    SearchBitmapFiles();
    const MosaicOptions options = Options();
    const int n = int(options.libraryFiles.size());
    host_.SetLabel(Control::BitmapCount, "Total number of bitmaps: " + std::to_string(n));
    if (options.multiFile) {
        const int k = std::clamp(options.cellsPerFileIndex, 0, 7) + 3;
        host_.SetLabel(Control::CellEstimate, "Est. number of cells: " + std::to_string(n * k * k) +
                                                  " - " +
                                                  std::to_string(TruncToInt(n * 1.3 * k * k)));
    }
    std::string folder = options.scanFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (folder == LastScannedFolder && !MeasureSizes) {
        ScanRunning = false;
        return;
    }
    // The sizes shown belong to the folder they were measured in: another folder, or one
    // without a picture that reads, shows none until it is measured.
    if (!LastScannedFolder.empty() || MeasureSizes)
        for (const Control label : {Control::SmallestSize, Control::LargestSize})
            host_.SetLabel(label, kNoPictureSize);
    if (MeasureSizes)
        MeasurePictures(options.libraryFiles);
    Gauge().Clear();
    LastScannedFolder = folder;
    ScanRunning = false;
    MeasureSizes = false;
}

void Engine::AnalyseDirectory()
{
    if (PausedForInput())
        return;
    MeasureSizes = true;
    ScanRunning = false;
    CountBitmapFiles();
}

void Engine::SearchBitmapFiles()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    const MosaicOptions options = Options();
    // One picture more than a library holds is enough to know the folder has too many;
    // the scan of a large tree ends there.
    const std::size_t enough = std::size_t(EngineLimits::kLibraryPictures) + 1;
    std::vector<std::string> found;
    std::deque<fs::path> folders{fs::path(options.scanFolder)};
    while (!folders.empty() && found.size() < enough) {
        const fs::path folder = folders.front();
        folders.pop_front();
        std::error_code ec;
        int listed = 0;
        for (fs::directory_iterator entry(folder, ec), end;
             !ec && entry != end && found.size() < enough; entry.increment(ec)) {
            const std::string name = entry->path().filename().string();
            if (IsRealFolder(*entry)) {
                if (options.includeSubfolders && name.front() != '.')
                    folders.push_back(entry->path());
            } else if (IsBitmapName(name) && IsPlainFile(*entry)) {
                found.push_back(entry->path().string());
            }
            if (++listed % kEntriesPerPump == 0)
                PumpMessages();
        }
        PumpMessages();
    }
    if (found.size() > std::size_t(EngineLimits::kLibraryPictures)) {
        host_.Warning("Directory(ies) contain more than 5000 bitmaps.\r\nThe list has been "
                      "reduced to the max allowed (5000).");
        found.resize(std::size_t(EngineLimits::kLibraryPictures));
    }
    host_.SetListItems(Control::LibraryFiles, found);
}

void Engine::MeasurePictures(const std::vector<std::string>& files)
{
    const int n = std::min(int(files.size()), EngineLimits::kLibraryPictures);
    // 0-based lists: position i of the sort holds measured picture i.
    std::vector<std::int32_t> keys, order;
    std::vector<PictureSize> sizes;
    for (int i = 0; i < n; ++i) {
        Bitmap24 picture;
        const std::string& file = files[std::size_t(i)];
        if (LoadAnyFile(file, picture).Loaded() && !picture.IsEmpty()) {
            const std::int64_t area = std::int64_t(picture.Width()) * picture.Height() / 100;
            keys.push_back(std::int32_t(std::min<std::int64_t>(area, INT32_MAX)));
            order.push_back(std::int32_t(sizes.size()));
            sizes.push_back({picture.Width(), picture.Height()});
        } else {
            LogLine("Invalid file: " + file);
        }
        if (i % kGaugeStep == 0)
            Gauge().Set(i + 1, n);
        PumpMessages();
    }
    if (sizes.empty())
        return;
    ShellSortWithIndex(keys, order, int(sizes.size()) - 1);
    host_.SetLabel(Control::SmallestSize, SizeText(sizes[std::size_t(order.front())]));
    host_.SetLabel(Control::LargestSize, SizeText(sizes[std::size_t(order.back())]));
}

void Engine::LogLine(const std::string& line)
{
    RunLog.push_back(line);
}
