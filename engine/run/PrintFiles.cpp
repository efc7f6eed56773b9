// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PrintFiles.h"

#include "FileSystem.h"
#include "run/RunLogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

namespace {

constexpr std::string_view kWorkPrefix = ".quorvex-print-";
constexpr const char* kJournal = "journal";
constexpr std::string_view kJournalHeader = "quorvex print 1\n";
// A lock on the result folder is held only while files are renamed or removed; a run
// that finds it taken waits this long before it gives up.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

void Step(const PrintFileStep& step, std::string_view what, const std::string& path)
{
    if (step)
        step(what, path);
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// Whether anything is at `path` (a dangling link too).
bool Exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// An open folder, closed with this object; with a lock (flock) when `Lock` succeeds.
class OpenFolder {
  public:
    explicit OpenFolder(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW))
    {
        error_ = fd_ < 0 ? errno : 0;
    }
    ~OpenFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    /// Takes the lock without waiting. False when another holder has it (or the folder
    /// did not open); a file system without such locks counts as taken by us.
    bool TryLock()
    {
        if (fd_ < 0)
            return false;
        int result;
        do
            result = ::flock(fd_, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        error_ = result == 0 ? 0 : errno;
        return result == 0 || error_ != EWOULDBLOCK;
    }
    /// Takes the lock, waiting at most `kLockWait` for another holder to let it go.
    bool Lock()
    {
        const auto end = std::chrono::steady_clock::now() + kLockWait;
        while (!TryLock()) {
            if (fd_ < 0 || std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(kLockRetry);
        }
        return true;
    }
    void Sync() const
    {
        if (fd_ >= 0)
            ::fsync(fd_);
    }
    int Release()
    {
        return std::exchange(fd_, -1);
    }
    bool IsOpen() const { return fd_ >= 0; }
    /// errno of the open or the lock that failed.
    int Error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

// Why `folder` could not be locked, for the user.
std::string LockRefusal(const std::string& folder, const OpenFolder& open)
{
    if (!open.IsOpen())
        return "The result folder " + folder + " cannot be opened: " + SystemReason(open.Error());
    return "Another run is saving its print in " + folder + "; please try again";
}

// The part of a result file named "<base> (Result[ n][, unfinished]).jpg|.bmp": 0 for the
// whole result. The ", unfinished" names are what an earlier version of the program
// left of a run cut short.
std::optional<int> ResultPart(std::string_view name, std::string_view base)
{
    constexpr std::string_view prefix = " (Result", unfinished = ", unfinished";
    if (!name.starts_with(base))
        return std::nullopt;
    name.remove_prefix(base.size());
    if (!name.starts_with(prefix) || !(name.ends_with(").jpg") || name.ends_with(").bmp")))
        return std::nullopt;
    name = name.substr(prefix.size(), name.size() - prefix.size() - 5);
    if (name.ends_with(unfinished))
        name.remove_suffix(unfinished.size());
    if (name.empty())
        return 0;
    // " n": a part number written plainly ("7", not "07" or "+7").
    int part = 0;
    if (name.size() < 2 || name[0] != ' ' || name[1] == '0')
        return std::nullopt;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), part);
    if (error != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return part;
}

// The result files of `base` in `folder`, the whole result and part 1 first.
std::vector<std::string> EarlierFiles(const std::string& folder, const std::string& base)
{
    std::vector<std::pair<int, std::string>> found;
    for (std::string& name : FindFiles(folder, "*"))
        if (const std::optional<int> part = ResultPart(name, base))
            found.emplace_back(*part, std::move(name));
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& [part, name] : found)
        names.push_back(std::move(name));
    return names;
}

// A name a journal may hold: one name inside the folder, nothing more.
bool IsNameInFolder(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The journal: a header, then one line per file: "n" (new) or "e" (earlier), the name's
// length in bytes and the name, which may hold any byte a name may.
std::string JournalText(const NewPrint::Plan& plan)
{
    std::string text(kJournalHeader);
    const auto add = [&](char kind, const std::string& name) {
        text.append(1, kind).append(" ").append(std::to_string(name.size())).append(" ");
        text.append(name).append("\n");
    };
    for (const std::string& name : plan.names)
        add('n', name);
    for (const std::string& name : plan.earlier)
        add('e', name);
    return text;
}

std::optional<NewPrint::Plan> ParseJournal(std::string_view text)
{
    if (!text.starts_with(kJournalHeader))
        return std::nullopt;
    text.remove_prefix(kJournalHeader.size());
    NewPrint::Plan plan;
    while (!text.empty()) {
        if (text.size() < 4 || (text[0] != 'n' && text[0] != 'e') || text[1] != ' ')
            return std::nullopt;
        const char kind = text[0];
        text.remove_prefix(2);
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        const std::size_t digits = std::size_t(end - text.data());
        if (error != std::errc() || digits == 0 || text.size() < digits + 2 + length ||
            text[digits] != ' ' || text[digits + 1 + length] != '\n')
            return std::nullopt;
        const std::string name(text.substr(digits + 1, length));
        if (!IsNameInFolder(name))
            return std::nullopt;
        (kind == 'n' ? plan.names : plan.earlier).push_back(name);
        text.remove_prefix(digits + 2 + length);
    }
    if (plan.names.empty())
        return std::nullopt;
    return plan;
}

std::optional<std::string> ReadText(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t got;
    // A journal names at most a few hundred files; a larger one is none of ours.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20))
        text.append(buffer, std::size_t(got));
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    return text;
}

// The work folder's files: new file i (1-based) and earlier file i.
std::string NewFile(const std::string& work, std::size_t i)
{
    return FileInFolder(work, std::to_string(i + 1));
}
std::string EarlierFile(const std::string& work, std::size_t i)
{
    return FileInFolder(work, std::string("e").append(std::to_string(i + 1)));
}

// Carries a commit forward from whatever point it was left at, as the state on disk
// shows it: new file i has its final name once its work file is gone; an earlier file
// sits in the work folder once moved, and a final name taken by a new file holds that
// file. Returns the error (naming the file), empty when the commit is complete.
std::string Forward(const std::string& folder, const std::string& work,
                    const NewPrint::Plan& plan, const PrintFileStep& step)
{
    const auto named = [&](const std::string& name) {
        for (std::size_t i = 0; i < plan.names.size(); ++i)
            if (plan.names[i] == name && !Exists(NewFile(work, i)))
                return true;
        return false;
    };
    for (std::size_t i = 0; i < plan.earlier.size(); ++i) {
        const std::string path = FileInFolder(folder, plan.earlier[i]);
        if (Exists(EarlierFile(work, i)) || named(plan.earlier[i]) || !Exists(path))
            continue;
        Step(step, "move earlier", path);
        if (::rename(path.c_str(), EarlierFile(work, i).c_str()) != 0)
            return path + ": " + SystemReason(errno);
    }
    for (std::size_t i = plan.names.size(); i-- > 0;) {
        const std::string path = FileInFolder(folder, plan.names[i]);
        if (!Exists(NewFile(work, i)))
            continue;
        Step(step, "name", path);
        if (::rename(NewFile(work, i).c_str(), path.c_str()) != 0)
            return path + ": " + SystemReason(errno);
    }
    return {};
}

// Undoes a commit begun in this process: the new files back into the work folder, the
// whole result or part 1 first, then the earlier files back to their names, theirs
// last. True when the earlier print is as it was.
bool Backward(const std::string& folder, const std::string& work, const NewPrint::Plan& plan,
              const PrintFileStep& step)
{
    bool whole = true;
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const std::string path = FileInFolder(folder, plan.names[i]);
        if (Exists(NewFile(work, i)))
            continue;
        Step(step, "undo", path);
        whole = ::rename(path.c_str(), NewFile(work, i).c_str()) == 0 && whole;
    }
    for (std::size_t i = plan.earlier.size(); i-- > 0;) {
        if (!Exists(EarlierFile(work, i)))
            continue;
        const std::string path = FileInFolder(folder, plan.earlier[i]);
        Step(step, "undo", path);
        whole = !Exists(path) && ::rename(EarlierFile(work, i).c_str(), path.c_str()) == 0 && whole;
    }
    return whole;
}

bool IsWorkFolderName(std::string_view name)
{
    const auto alphanumeric = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    return name.size() == kWorkPrefix.size() + 6 && name.starts_with(kWorkPrefix) &&
           std::all_of(name.begin() + std::ptrdiff_t(kWorkPrefix.size()), name.end(), alphanumeric);
}

// A work folder of ours: mkdtemp's name and mode, a folder of the user's itself.
bool IsWorkFolder(const std::string& path)
{
    struct stat status {};
    return IsWorkFolderName(ExtractFileName(path)) && IsOwnFolder(path) &&
           ::lstat(path.c_str(), &status) == 0 && (status.st_mode & 07777) == S_IRWXU;
}

// With the folder's lock held: settles each work folder in `folder` whose run has
// ended (its lock can be taken).
std::vector<std::string> SettleEndedWork(const std::string& folder, const PrintFileStep& step)
{
    std::vector<std::string> lines;
    std::vector<std::string> works;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (const std::string path = it->path().string(); IsWorkFolder(path))
            works.push_back(path);
    std::sort(works.begin(), works.end());
    for (const std::string& work : works) {
        OpenFolder owner(work);
        if (!owner.TryLock() || owner.Error() != 0)
            continue; // its run is alive, or nothing tells whether it is
        const std::string journal = FileInFolder(work, kJournal);
        if (Exists(journal)) {
            const std::optional<std::string> text = ReadText(journal);
            const std::optional<NewPrint::Plan> plan =
                text ? ParseJournal(*text) : std::optional<NewPrint::Plan>();
            if (!plan) {
                lines.push_back("ERR: The print left in " + work +
                                " has a journal that cannot be read; it is left as it is");
                continue;
            }
            if (const std::string error = Forward(folder, work, *plan, step); !error.empty()) {
                lines.push_back("ERR: A print cut short while taking its names cannot be "
                                "finished: " + error);
                continue;
            }
            for (const std::string& name : plan->earlier)
                lines.push_back("Earlier result replaced: " + FileInFolder(folder, name));
            for (const std::string& name : plan->names)
                lines.push_back("Result saved by a run cut short: " + FileInFolder(folder, name));
        }
        Step(step, "remove work folder", work);
        DelDir(work);
    }
    return lines;
}

} // namespace

std::vector<std::string> FinishEndedPrints(const std::string& folder, const PrintFileStep& step)
{
    if (folder.empty())
        return {};
    OpenFolder lock(folder);
    if (!lock.Lock())
        return {};
    return SettleEndedWork(folder, step);
}

NewPrint::NewPrint(std::string folder, std::string base, PrintFileStep step)
    : folder_(std::move(folder)), base_(std::move(base)), step_(std::move(step))
{
    OpenFolder lock(folder_);
    if (!lock.Lock()) {
        error_ = LockRefusal(folder_, lock);
        return;
    }
    notes_ = SettleEndedWork(folder_, step_);
    std::string work = FileInFolder(folder_, std::string(kWorkPrefix) + "XXXXXX");
    Step(step_, "make work folder", work);
    if (::mkdtemp(work.data()) == nullptr) {
        error_ = "The print cannot be written in " + folder_ + ": " + SystemReason(errno);
        return;
    }
    work_ = std::move(work);
    // Locked until this object ends, however the process ends: the mark that the
    // work folder belongs to a live run.
    OpenFolder owner(work_);
    owner.TryLock();
    workFd_ = owner.Release();
}

NewPrint::~NewPrint()
{
    if (!work_.empty() && !settled_) {
        Step(step_, "remove work folder", work_);
        DelDir(work_);
    }
    if (workFd_ >= 0)
        ::close(workFd_);
}

std::string NewPrint::FileFor(const std::string& finalName)
{
    if (work_.empty())
        return {};
    names_.push_back(finalName);
    return NewFile(work_, names_.size() - 1);
}

NewPrint::Committed NewPrint::Commit()
{
    Committed committed;
    if (work_.empty() || settled_) {
        committed.error = error_.empty() ? "The print has no files to name" : error_;
        return committed;
    }
    OpenFolder lock(folder_);
    if (!lock.Lock()) {
        committed.error = LockRefusal(folder_, lock);
        return committed;
    }
    committed.notes = SettleEndedWork(folder_, step_);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (!IsOwnFile(NewFile(work_, i)) || !IsNameInFolder(names_[i])) {
            committed.error = FileInFolder(folder_, names_[i]) + " was not written";
            return committed;
        }
    }
    const Plan plan{names_, EarlierFiles(folder_, base_)};
    const std::string journal = FileInFolder(work_, kJournal);
    Step(step_, "write journal", journal);
    if (!SaveFileAtomically(journal, JournalText(plan))) {
        committed.error = "The journal " + journal + " cannot be written";
        return committed;
    }
    ::fsync(workFd_);
    if (const std::string error = Forward(folder_, work_, plan, step_); !error.empty()) {
        committed.error = error;
        // Undone, the earlier print keeps its names and this one is removed with the
        // work folder; else the journal stays, so that the next run finishes the commit.
        if (Backward(folder_, work_, plan, step_)) {
            DeleteFile(journal);
        } else {
            settled_ = true;
            committed.earlierKept = false;
        }
        return committed;
    }
    lock.Sync();
    settled_ = true;
    for (const std::string& name : plan.earlier)
        committed.replaced.push_back(FileInFolder(folder_, name));
    Step(step_, "remove work folder", work_);
    DelDir(work_);
    return committed;
}
