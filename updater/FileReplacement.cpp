// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A new empty file named `base` followed by a unique ending, in the folder of `base`;
// "" when it cannot be made.
std::string UniqueFileBeside(const std::string& base, const char* ending)
{
    std::string name = base + ending + "-XXXXXX";
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0)
        return {};
    ::close(descriptor);
    return name;
}

} // namespace

FileReplacement::~FileReplacement()
{
    Rollback();
}

std::string FileReplacement::Stage(const std::string& source, const std::string& target)
{
    const std::string staged = UniqueFileBeside(target, ".new");
    if (staged.empty())
        return "cannot create a file beside " + target + ": " + std::strerror(errno);
    entries_.push_back({target, staged, {}, false});
    std::error_code ec;
    fs::copy_file(source, staged, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return "cannot copy " + source + " to " + staged + ": " + ec.message();
    const fs::file_status old = fs::status(target, ec);
    const fs::perms permissions =
        fs::is_regular_file(old) ? old.permissions() : fs::status(source, ec).permissions();
    fs::permissions(staged, permissions, ec);
    return {};
}

std::string FileReplacement::Commit()
{
    for (Entry& entry : entries_) {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(entry.target, ec))) {
            entry.aside = UniqueFileBeside(entry.target, ".old");
            if (entry.aside.empty() ||
                std::rename(entry.target.c_str(), entry.aside.c_str()) != 0) {
                const std::string reason =
                    "cannot set " + entry.target + " aside: " + std::strerror(errno);
                if (!entry.aside.empty())
                    ::unlink(entry.aside.c_str());
                entry.aside.clear();
                Rollback();
                return reason;
            }
        }
        // Committed from here on, so that a failed rename still puts the old file back.
        entry.committed = true;
        if (std::rename(entry.staged.c_str(), entry.target.c_str()) != 0) {
            const std::string reason =
                "cannot replace " + entry.target + ": " + std::strerror(errno);
            Rollback();
            return reason;
        }
        entry.staged.clear();
    }
    return {};
}

void FileReplacement::Rollback()
{
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (!entry->staged.empty())
            ::unlink(entry->staged.c_str());
        if (!entry->committed)
            continue;
        if (!entry->aside.empty())
            std::rename(entry->aside.c_str(), entry->target.c_str());
        else if (entry->staged.empty())
            ::unlink(entry->target.c_str());
    }
    entries_.clear();
}

void FileReplacement::Keep()
{
    for (const Entry& entry : entries_)
        if (!entry.aside.empty())
            ::unlink(entry.aside.c_str());
    entries_.clear();
}
