// SPDX-License-Identifier: GPL-3.0-or-later
// Library list files, and the two operations of the main window built on them:
// reading the chosen library into the engine and saving a newly built one.
#include "library/LibraryList.h"

#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "Random.h"
#include "ShortText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unordered_set>

namespace {

constexpr char kLibrariesSection[] = "Libraries";
constexpr char kLibraryCountKey[] = "Number of libraries";
constexpr char kListExtension[] = ".lst";
// A list written aside until its library is registered.
constexpr char kAsideExtension[] = ".lst.pending";

std::string LibraryPathKey(int n)
{
    return "Library Path " + std::to_string(n);
}

// A name as one log line: each line break shows as "\n".
std::string OneLine(const std::string& name)
{
    std::string line;
    for (const char c : name)
        line += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return line;
}

constexpr std::size_t kShownStartBytes = 80;

// The lines of a list file, read in blocks so that no line takes more memory than
// `kKeptBytes`, whatever the file holds: of a longer line only its start is kept.
class ListLines {
  public:
    // One byte more than a path and its CR may take, so that a cut line is seen as long.
    static constexpr std::size_t kKeptBytes = kMaxListLineBytes + 2;

    explicit ListLines(std::istream& in) : in_(in), block_(1 << 16) {}

    /// The next line without its LF, cut to `kKeptBytes`; false at the end of the file.
    bool Next(std::string& line)
    {
        line.clear();
        for (bool any = false;; any = true) {
            if (at_ == size_ && !Fill())
                return any;
            const char* begin = block_.data() + at_;
            const char* end = block_.data() + size_;
            const char* lf = std::find(begin, end, '\n');
            const std::size_t room = kKeptBytes - std::min(line.size(), kKeptBytes);
            line.append(begin, std::min(std::size_t(lf - begin), room));
            at_ = std::size_t(lf - block_.data()) + (lf == end ? 0 : 1);
            if (lf != end)
                return true;
        }
    }

  private:
    bool Fill()
    {
        in_.read(block_.data(), std::streamsize(block_.size()));
        size_ = std::size_t(in_.gcount());
        at_ = 0;
        return size_ > 0;
    }

    std::istream& in_;
    std::vector<char> block_;
    std::size_t size_ = 0, at_ = 0;
};

} // namespace

LibraryListRead ReadLibraryList(const std::string& fileName, int limit, EmptyLines emptyLines)
{
    LibraryListRead read;
    std::error_code ec;
    const auto status = std::filesystem::status(fileName, ec);
    if (!std::filesystem::exists(status)) {
        read.error = "Cannot open the library list " + fileName + ": it does not exist";
        return read;
    }
    // A pipe or a device would block or never end.
    if (!std::filesystem::is_regular_file(status)) {
        read.error = "Cannot open the library list " + fileName + ": it is not a regular file";
        return read;
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        read.error = "Cannot open the library list " + fileName + ": " + std::strerror(errno);
        return read;
    }
    ListLines lines(in);
    int leftOut = 0;
    std::string firstLeftOut;
    // Paths past the limit are counted, not kept, so that the log can say how many
    // the library lost.
    std::int64_t beyondLimit = 0;
    for (std::string line; lines.Next(line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxListLineBytes) {
            if (leftOut++ == 0)
                firstLeftOut = ShortenedText(line, kShownStartBytes);
            continue;
        }
        if (line.empty() && emptyLines == EmptyLines::Skip)
            continue;
        if (int(read.paths.size()) < limit)
            read.paths.push_back(line);
        else
            ++beyondLimit;
    }
    std::vector<std::string> notes;
    if (leftOut > 0)
        notes.push_back(std::to_string(leftOut) +
                        " line(s) too long for a picture path, the first beginning " +
                        OneLine(firstLeftOut));
    if (beyondLimit > 0)
        notes.push_back(std::to_string(beyondLimit) + " picture path(s) after the first " +
                        std::to_string(limit) + ", more than a library can hold");
    for (const std::string& note : notes)
        read.leftOut += (read.leftOut.empty() ? "Left out of the library list " + fileName + ": "
                                              : std::string("; ")) +
                        note;
    if (in.bad()) {
        read.paths.clear();
        read.error = "Cannot read the library list " + fileName;
    }
    return read;
}

std::string WriteLibraryList(const std::string& fileName, const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        if (path.find_first_of("\r\n") != std::string::npos)
            return "Cannot write the library list " + fileName +
                   ": a picture path holds a line break";
        text += path;
        text += "\r\n";
    }
    if (!SaveFileAtomically(fileName, text))
        return "Cannot write the library list " + fileName;
    return "";
}

void Engine::DatabaseRead()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    // A library that is not registered has a path too: the temporary one of a
    // decomposition.
    const MosaicOptions options = Options();
    host_.SetVisible(Control::FirstUseHint, false);
    const int index = options.libraryIndex;
    if (index < 0 || index >= EngineLimits::kLibraryLists)
        return;
    const std::string& listFile = LibraryPathTable[std::size_t(index)];
    // The combo must never name another library than the one a run would use.
    const auto keepLoaded = [this](const std::string& message) {
        if (!message.empty())
            host_.Warning(message);
        host_.SetComboIndex(Control::Library, LoadedLibraryIndex);
    };
    // In single-cell mode the item without a list is the single cell, which is in use.
    if (listFile.empty()) {
        if (!SingleCellMode)
            keepLoaded("");
        return;
    }
    if (!FileExists(listFile)) {
        keepLoaded("The library list " + listFile +
                   " does not exist.\r\nThe library that was loaded stays in use.");
        return;
    }
    host_.SetStatus(" Loading database...");
    PumpMessages();

    // An unreadable list keeps the library that is in the engine now.
    LibraryListRead read = ReadLibraryList(listFile, LibraryReadLimit);
    if (!read.error.empty()) {
        keepLoaded(read.error);
        host_.SetStatus(" Ready");
        return;
    }
    if (!read.leftOut.empty())
        LogLine(read.leftOut);
    LoadedLibraryIndex = index;
    for (std::string& name : CellFileNames)
        name.clear();
    const int k = int(read.paths.size());
    for (int i = 1; i <= k; ++i)
        CellFileNames[std::size_t(i)] = std::move(read.paths[std::size_t(i - 1)]);
    LibraryCount = k;
    LibraryDirty = true;
    host_.SetLabel(Control::LibraryEntries, std::to_string(k) + " entries");

    // The last picture is never the preview picture.
    SeedRandom();
    EffectPreviewPicture = Random(k - 2) + 1;

    if (options.pixelComparison)
        IndexDatabase();
    else
        AnalyseLibrary();
    if (StartupComplete && options.autoCharacterize)
        CharacterizeLibrary();
    if (SingleCellMode)
        DropSingleCellItem(options, index);
    SingleCellMode = false;
    host_.SetCheckBox(Control::SingleCell, false, "Use a single cell");
    host_.SetStatus(" Ready");
}

void Engine::SaveLibrary()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    if (NewLibraryFolder.empty())
        return;
    const MosaicOptions options = Options();
    const std::string& name = options.newLibraryName;
    // The name becomes a file name in the libraries folder, so it may not leave it.
    if (!IsPlainFileName(name)) {
        host_.Warning("The library name \"" + name + "\" cannot be used as a file name.");
        return;
    }
    // The path table has a fixed number of slots; an overwrite registers the name again
    // and needs one as well.
    if (NextLibrarySlot(options) >= EngineLimits::kLibraryLists) {
        host_.Warning("No more than " + std::to_string(EngineLimits::kLibraryLists) +
                      " libraries can be registered. Please remove a library first.");
        return;
    }
    const std::string listFile = LibrariesFolder + name + kListExtension;
    if (FileExists(listFile) &&
        !host_.Question("Library already exists. Do you want to overwrite?"))
        return;

    if (!ResizeLibrary())
        return;
    // The list is written before the library is registered, so that a failed write
    // leaves no registered library without its file.
    const MosaicOptions resized = Options();
    // A list file holds one name per line: a name with a line break in it is left out,
    // the rest is saved. A retried resize finds copies beside the pictures, and two
    // pictures may share a copy: each file is listed once, where it first came.
    std::vector<std::string> pictures;
    std::unordered_set<std::string_view> listed;
    for (const std::string& picture : resized.libraryFiles)
        if (picture.find_first_of("\r\n") != std::string::npos)
            LogLine("Left out of the library, its name holds a line break: " + OneLine(picture));
        else if (listed.insert(picture).second)
            pictures.push_back(picture);
    const std::string asideFile = LibrariesFolder + name + kAsideExtension;
    if (const std::string error = WriteLibraryList(asideFile, pictures); !error.empty()) {
        host_.Warning(error);
        return;
    }
    if (AfterLibrarySaveStep)
        AfterLibrarySaveStep(LibrarySaveStep::ListWrittenAside);
    RegisterLibrary(name, listFile, NextLibrarySlot(resized));
    if (AfterLibrarySaveStep)
        AfterLibrarySaveStep(LibrarySaveStep::Registered);
    if (!ReplaceFile(asideFile, listFile)) {
        DeleteFile(asideFile);
        host_.Warning("Cannot write the library list " + listFile);
        return;
    }
    host_.ShowFolder(Control::FolderTree, NewLibraryFolder);
    DatabaseRead();
}

int Engine::NextLibrarySlot(const MosaicOptions& options) const
{
    return std::max(LibraryListCount, int(options.libraryItems.size()));
}

// Appends the library to the settings file, the library combo and the path table.
void Engine::RegisterLibrary(const std::string& name, const std::string& listFile, int slot)
{
    const int n = LibraryListCount + 1;
    // Both keys reach the file in one write: a library is registered whole or not at all.
    IniFile settings(SettingsFile);
    if (!settings.BeginUpdate() ||
        !settings.WriteString(kLibrariesSection, LibraryPathKey(n), name + kListExtension) ||
        !settings.WriteInteger(kLibrariesSection, kLibraryCountKey, n) || !settings.Commit())
        host_.Warning("Unable to write to " + SettingsFile);
    LibraryPathTable[std::size_t(slot)] = listFile;
    host_.AddComboItem(Control::Library, name);
    LibraryListCount = n;
}

void Engine::FinishLibrarySaves()
{
    if (PausedForInput())
        return;
    const IniFile settings(SettingsFile);
    const int registered = settings.ReadInteger(kLibrariesSection, kLibraryCountKey, 0);
    const auto isRegistered = [&](const std::string& value) {
        for (int n = 1; n <= registered; ++n)
            if (settings.ReadString(kLibrariesSection, LibraryPathKey(n), "") == value)
                return true;
        return false;
    };
    const std::string aside = kAsideExtension;
    for (const std::string& file : FindFiles(LibrariesFolder, "*" + aside)) {
        const std::string listName = file.substr(0, file.size() - aside.size()) + kListExtension;
        if (isRegistered(listName) &&
            ReplaceFile(LibrariesFolder + file, LibrariesFolder + listName))
            LogLine("The library list " + listName + " of a save that was cut short is in place");
        else if (DeleteFile(LibrariesFolder + file))
            LogLine("Removed the list of a library save that was cut short: " + file);
    }
}
