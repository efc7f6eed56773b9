// SPDX-License-Identifier: GPL-3.0-or-later
// The source picture: loading it, its history in the settings file, its thumbnail,
// and the mean colour of every cell's area seen through the alpha mask.
#include "Engine.h"

#include "FileSystem.h"
#include "IniFile.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "common/PictureFilters.h"
#include "common/Thumbnail.h"
#include "run/PrintedText.h"

#include <algorithm>
#include <charconv>
#include <new>

namespace {

constexpr int kHistorySlots = 25;
// The source is held twice: as loaded and as worked on.
constexpr std::size_t kSourceCopies = 2;
constexpr char kSourceHistorySection[] = "SourceFiles";
constexpr char kHistoryCount[] = "Number of files";

std::string HistoryKey(int i)
{
    return "Source Path " + std::to_string(i);
}

// The history limit as typed; text that is not a number limits nothing beyond the
// 25 slots the history has.
int HistoryLimit(const std::string& text)
{
    int limit = kHistorySlots;
    const char* end = text.data() + text.size();
    if (std::from_chars(text.data(), end, limit).ec != std::errc())
        limit = kHistorySlots;
    return std::clamp(limit, 0, kHistorySlots - 1);
}

// Refuses, as an allocation failure, a source whose copies would not fit in
// `availableMegabytes` (0: unknown, nothing refused).
DecodeLimits SourceLimits(int availableMegabytes)
{
    DecodeLimits limits;
    if (availableMegabytes > 0)
        limits.beforeAllocation = [availableMegabytes](std::size_t bytes) {
            if (bytes > std::size_t(availableMegabytes) * 1024 * 1024 / kSourceCopies)
                throw std::bad_alloc();
        };
    return limits;
}

// The source at most `side` pixels a side, proportions kept, for the small previews.
Bitmap24 ReducedCopy(const Bitmap24& source, int side)
{
    if (source.Width() <= side && source.Height() <= side)
        return source;
    const double scale = double(side) / std::max(source.Width(), source.Height());
    Bitmap24 reduced(std::max(1, int(source.Width() * scale)),
                     std::max(1, int(source.Height() * scale)));
    ResizeNearest(source, reduced);
    return reduced;
}

} // namespace

void Engine::LoadPicture()
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    {
        // Busy until the picture is in place: a second pick of the source in the pause
        // below would load inside this load, which then ends with the older file.
        const BusyWork busy(*this);
        if (busy.Refused())
            return;
        if (PreviewMode == 1) {
            SourceBitmap = PreviewBitmap;
        } else {
            if (!FileExists(options.sourceFile))
                return;
            host_.SetStatus(" Loading picture...");
            busy.PumpMessages();
            Bitmap24 loaded;
            if (const PictureLoad load =
                    LoadAnyFile(options.sourceFile, loaded, SourceLimits(AvailableMemory()));
                !load.Loaded()) {
                // A picture that cannot be read leaves the previous source in place.
                if (load.status == PictureLoad::Status::Failed)
                    host_.Warning(load.error);
                host_.SetStatus(" Ready");
                return;
            }
            if (loaded.IsEmpty()) {
                host_.Warning("The picture " + options.sourceFile + " has no pixels.");
                host_.SetStatus(" Ready");
                return;
            }
            SourceFileName = options.sourceFile;
            SourceBitmap = std::move(loaded);
        }
        SourceCopy = SourceBitmap;
    }
    host_.SetLabel(Control::SourceSize, PixelSizeText(SourceBitmap));
    host_.SetLabel(Control::PaintSize, "Size: " + PixelSizeText(SourceBitmap));
    if (PreviewMode == 0)
        ShowSourceThumbnail(options);

    CalculateSize(SourceBitmap.Width(), SourceBitmap.Height());
    // A preview's loads are no loads of the user's: the chosen font stays.
    if (PreviewMode == 0) {
        ResultTextFont = {"Trebuchet MS", ResultTextPointSize(ResultWidth), true, false, {0, 0, 0}};
        ResultTextSizeChosen = false;
    }
    LogBaseName = ChangeFileExt(ExtractFileName(SourceFileName), "");
    host_.SetCaption(ApplicationTitle + " - " + LogBaseName);
    PrefilterOriginal = PrefilterPreview = ReducedCopy(SourceBitmap, kPrefilterPreviewSide);
    host_.ShowPicture(Control::PrefilterOriginal, PrefilterOriginal);
    host_.ShowPicture(Control::PrefilterPreview, PrefilterPreview);
    SourceLoaded = 1;
    BlendBlurReady = false;
    host_.SetStatus(" Ready");
    AnalyseSource();
    if (StartupComplete && options.autoCharacterize)
        CharacterizeLibrary();
}

// Fits the picture into the source box keeping its proportions, drawn at the top-left.
void Engine::ShowSourceThumbnail(const MosaicOptions& options)
{
    const Thumbnail thumbnail =
        FitThumbnail(SourceBitmap, options.sourceBoxWidth, options.sourceBoxHeight);
    PreviewBoxWidth = thumbnail.fittedWidth;
    PreviewBoxHeight = thumbnail.fittedHeight;
    host_.ShowPicture(Control::SourceThumbnail, thumbnail.box);
}

void Engine::SourceFileRead(SourceButton sender)
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    const std::optional<std::string> chosen = host_.ChoosePictureFile(options.sourceFolder);
    if (!chosen)
        return;
    if (sender == SourceButton::Creator) {
        host_.AddComboItem(Control::SourceFile, *chosen);
        LoadPicture();
        if (options.addSourceToHistory)
            SourceFileList(*chosen);
    } else {
        host_.AddComboItem(Control::Background, *chosen);
        LoadPicture();
    }
}

void Engine::SourceFileList(const std::string& fileName)
{
    if (PausedForInput())
        return;
    UpdateSourceHistory(kSourceHistorySection, Control::SourceFile, fileName);
}

// The history keeps the newest file first, each file once, and at most `limit + 1`
// files, never more than the 25 slots it has. Every write goes straight to the
// settings file.
void Engine::UpdateSourceHistory(const char* section, Control combo, const std::string& fileName)
{
    IniFile settings(SettingsFile);
    int count = std::clamp(settings.ReadInteger(section, kHistoryCount, 0), 0, kHistorySlots);
    std::vector<std::string> history;
    for (int i = 1; i <= count; ++i)
        if (std::string entry = settings.ReadString(section, HistoryKey(i), ""); entry != fileName)
            history.push_back(std::move(entry));
    count = int(history.size());

    std::vector<std::string> items{fileName};
    settings.WriteString(section, HistoryKey(1), fileName);
    count = std::min(count, HistoryLimit(Options().historyLimit));
    for (int i = 2; i <= count + 1; ++i) {
        settings.WriteString(section, HistoryKey(i), history[std::size_t(i - 2)]);
        items.push_back(history[std::size_t(i - 2)]);
    }
    for (int i = count + 2; i <= kHistorySlots; ++i)
        settings.DeleteKey(section, HistoryKey(i));
    if (!settings.WriteInteger(section, kHistoryCount, count + 1))
        host_.Warning("Unable to write to " + SettingsFile);
    host_.SetComboItems(combo, items, 0);
}
