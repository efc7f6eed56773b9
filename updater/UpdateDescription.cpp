// SPDX-License-Identifier: GPL-3.0-or-later
// The update description: fetched from the web folder, checked against this
// application, and read into the version text, the change log and the file lists.
#include "WebUpdater.h"

#include "FileSystem.h"
#include "UpdateNames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Names are cut to this many characters and destinations to one fewer before FolderName.
constexpr std::size_t kMaxNameCharacters = 40;

// Reads at most one byte more than the scanner takes, so that an oversized file is
// refused without being read whole.
std::string ReadDescription(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::string text(ec ? 0 : std::min<std::uintmax_t>(size, XmlScanner::kMaxDocumentBytes + 1),
                     '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // If the file shrank, or could not be opened or sized, the text is cut to what was actually
    // read, down to empty.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

bool IsTag(const XmlScanner::Part& part)
{
    return part.kind == XmlScanner::PartKind::StartTag ||
           part.kind == XmlScanner::PartKind::EmptyTag;
}

// An empty value, or one that FolderName turns into "ApplicationFolder/", means the application
// folder itself, given as an empty prefix.
std::string DestinationFolder(const std::string& value)
{
    if (value.empty())
        return {};
    const std::string folder = FolderName(FirstCharacters(value, kMaxNameCharacters - 1));
    return folder == "ApplicationFolder/" ? std::string() : folder;
}

} // namespace

// The steps share scanner_'s position: the head is read first and the lists continue from where it
// stopped.
bool TWebUpdater::DownloadAndParseInfoFile()
{
    AddToLog("Start downloading xml remote file.");
    // A description larger than the scanner takes is stopped as soon as it shows.
    if (!DownloadFile(descriptionUrl_, WebInfoFileName, TErrorMessage::emDownloadInfo,
                      XmlScanner::kMaxDocumentBytes))
        return false;
    const std::string path = InApplicationFolder(WebInfoFileName);
    if (!FileExists(path)) {
        ReportError(TErrorMessage::emFileNotExist, WebInfoFileName);
        FailUpdate(ErrorMessage + "trying to locate the web info file.");
        return false;
    }
    if (const std::string problem = scanner_.Load(ReadDescription(path)); !problem.empty()) {
        ReportError(TErrorMessage::emXmlError, WebInfoFileName + ": " + problem);
        return false;
    }
    return ReadDescriptionHead() && ReadDescriptionLists();
}

// A failed step counts as passed unless QuitOnError is set, so parsing goes on from wherever the
// scanner stopped; only a failure under QuitOnError fails the update.
bool TWebUpdater::StepPassed(bool succeeded, const char* section)
{
    if (succeeded || !QuitOnError)
        return true;
    FailUpdate(std::string("An error has been found in the update XML file (") + section + ")");
    return false;
}

bool TWebUpdater::ReadDescriptionHead()
{
    newVersionText_.clear();
    // FindXmlTag only moves forward, so these tags must come in this order; once one is missing
    // the scanner has reached the end and every later step fails too.
    if (!StepPassed(ParseXmlProlog(), "Head Section") ||
        !StepPassed(FindXmlTag("Updates"), "Updates Section") ||
        !StepPassed(FindXmlTag("Details"), "Details") ||
        !ReadDetail("ApplicationName", ApplicationName, "Application Name") ||
        !ReadDetail("Author", Author, "Author") || !ReadDetail("Company", Company, "Company"))
        return false;
    const bool versionFound = FindXmlTag("Version") && ReadXmlContent();
    if (versionFound) {
        newVersionText_ = Trimmed(scanner_.Current().text);
        AddToLog("NEW VERSION = " + newVersionText_);
    }
    return StepPassed(versionFound, "Version");
}

// A missing detail goes through StepPassed and leaves local as it was; a mismatch fails the update
// whatever QuitOnError holds; otherwise local takes the remote value.
bool TWebUpdater::ReadDetail(const char* tag, std::string& local, const char* section)
{
    if (!(FindXmlTag(tag) && ReadXmlContent()))
        return StepPassed(false, section);
    const std::string remote = Trimmed(scanner_.Current().text);
    if (MatchDetails && !MatchDetail(Trimmed(local), remote)) {
        FailOnMismatch();
        return false;
    }
    local = remote;
    return true;
}

bool TWebUpdater::ReadDescriptionLists()
{
    if (!StepPassed(FindXmlTag("ChangeLog"), "ChangeLog section"))
        return false;
    changeLog_ = {"\n\r"};
    // This reads every Info tag up to the end of the document, not just those inside ChangeLog,
    // and leaves the scanner exhausted; hence Start before Instructions is looked for.
    while (scanner_.Next()) {
        const XmlScanner::Part& part = scanner_.Current();
        if (!IsTag(part) || part.name != "Info")
            continue;
        for (const auto& [name, value] : part.attributes)
            if (name == "Text")
                changeLog_.push_back(TrimmedLeft(value));
    }
    scanner_.Start();
    if (!StepPassed(FindXmlTag("Instructions"), "Instructions section"))
        return false;
    // A description that names any file outside the application folder is not to be
    // trusted with the others either.
    std::size_t refused = 0;
    std::string firstRefused;
    // Every File tag after Instructions is either listed or counted; only the first refused path
    // is kept for the message.
    while (scanner_.Next()) {
        if (!IsTag(scanner_.Current()) || scanner_.Current().name != "File")
            continue;
        if (const std::string path = ListFileEntry(scanner_.Current()); !path.empty()) {
            if (refused++ == 0)
                firstRefused = path;
        }
    }
    // One refused file drops the files already listed too, and fails the update whatever
    // QuitOnError holds.
    if (refused > 0) {
        updateFiles_.clear();
        restartFiles_.clear();
        FailUpdate("An error has been found in the update XML file (Instructions section)\n\r" +
                   std::to_string(refused) + " file(s) outside the application folder, such as " +
                   firstRefused);
        return false;
    }
    // An Instructions section that lists no file makes the read fail without FailUpdate.
    return !updateFiles_.empty() || !restartFiles_.empty();
}

// Returns the refused path, or "" when the file was listed or ignored; a File tag whose Terminate
// is neither "yes" nor "no" is ignored and not counted. A repeated attribute takes its last value.
std::string TWebUpdater::ListFileEntry(const XmlScanner::Part& tag)
{
    UpdateFileEntry entry;
    std::string text;
    std::vector<ListedFile>* list = nullptr;
    for (const auto& [rawName, rawValue] : tag.attributes) {
        const std::string name = Trimmed(rawName), value = Trimmed(rawValue);
        if (name == "Name") {
            entry.Name = FirstCharacters(value, kMaxNameCharacters);
            // The name is cut first; then backslashes become "/" so that IsInsideFolder sees every
            // separator.
            std::replace(entry.Name.begin(), entry.Name.end(), '\\', '/');
        } else if (name == "Destination") {
            entry.Destination = DestinationFolder(value);
        } else if (name == "Terminate") {
            entry.Terminate = value == "yes";
            list = value == "yes" ? &restartFiles_ : value == "no" ? &updateFiles_ : nullptr;
            text = entry.Name;
        }
    }
    if (!list)
        return {};
    if (!IsInsideFolder(entry.Destination + entry.Name)) {
        AddToLog("Refusing a file outside the application folder: " + entry.Destination +
                 entry.Name);
        return entry.Destination + entry.Name;
    }
    AddToLog((entry.Terminate ? "Adding files which require restart into the update list: "
                              : "Adding files into the update list: ") +
             text);
    list->push_back({text, entry});
    return {};
}

// Parts before the declaration are skipped with one error reported; a declaration found later
// still returns true, and none at all returns false with the scanner at the end.
bool TWebUpdater::ParseXmlProlog()
{
    // A well-formed document has its declaration first or not at all, so the first
    // stray part is told once rather than every part of the document.
    bool told = false;
    while (scanner_.Next()) {
        if (scanner_.Current().kind == XmlScanner::PartKind::Declaration) {
            AddToLog("Parsing XML Head section");
            return true;
        }
        if (!told) {
            AddToLog("Error parsing XML Head section");
            ReportError(TErrorMessage::emXmlError, "(  XML Head)");
            told = true;
        }
    }
    return false;
}

// Matches start and empty tags by exact name and leaves the scanner on the tag; a name that is not
// found exhausts the scanner.
bool TWebUpdater::FindXmlTag(const std::string& name)
{
    while (scanner_.Next()) {
        if (IsTag(scanner_.Current()) && scanner_.Current().name == name) {
            AddToLog("Parsing XML tag: " + name);
            return true;
        }
    }
    return false;
}

// Takes the next text or CDATA part; any part before it reports one error, but the search goes on.
bool TWebUpdater::ReadXmlContent()
{
    bool told = false;
    while (scanner_.Next()) {
        const auto kind = scanner_.Current().kind;
        if (kind == XmlScanner::PartKind::Text || kind == XmlScanner::PartKind::CData) {
            AddToLog("Parsing XML data");
            return true;
        }
        if (!told) {
            ReportError(TErrorMessage::emXmlError, " (XML Data)");
            AddToLog("Error parsing XML data");
            told = true;
        }
    }
    return false;
}

// An exact comparison: case and inner spaces count; callers trim both ends.
bool TWebUpdater::MatchDetail(const std::string& local, const std::string& remote)
{
    AddToLog("Matching details: " + local + " to: " + remote);
    const bool match = local == remote;
    AddToLog(match ? "Result: MATCH." : "Result: No match found!");
    return match;
}
