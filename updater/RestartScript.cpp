// SPDX-License-Identifier: GPL-3.0-or-later
// The restart script: it replaces the files that the running program holds once the
// program has ended, puts the backup back where a copy failed, starts the program
// again and cleans up after itself. The run writes it but never starts it.
#include "WebUpdater.h"

#include "FileSystem.h"
#include "UpdateNames.h"

#include <filesystem>

namespace {

// One shell word, whatever the text holds.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

void TWebUpdater::CreateBatchFile()
{
    if (Halted())
        return;
    AddToLog("Creating a batch file: " + batchFileName_);
    const std::string u = UpdatesFolder, b = BackupFolder;
    // Every name below is relative to the application folder, where the script lies.
    std::vector<std::string> lines = {"#!/bin/sh", "set -x",
                                      "cd -- \"$(dirname -- \"$0\")\" || exit 1"};
    for (const ListedFile& file : restartFiles_) {
        const std::string d = Trimmed(file.entry.Destination), n = Trimmed(file.entry.Name);
        const std::string installed = Quoted(d + n);
        if (!d.empty())
            lines.push_back("mkdir -p -- " + Quoted(d));
        // The new copy keeps the permissions of the file it replaces (a program stays
        // executable).
        lines.push_back("mode=$(stat -c %a -- " + installed + " 2>/dev/null)");
        lines.push_back("rm -f -- " + installed);
        lines.push_back("while [ -e " + installed + " ]; do sleep 1; rm -f -- " + installed +
                        "; done");
        lines.push_back("cp -- " + Quoted(u + n) + " " + installed);
        lines.push_back("[ -e " + installed + " ] || cp -- " + Quoted(b + n) + " " + installed);
        lines.push_back("[ -z \"$mode\" ] || chmod \"$mode\" -- " + installed);
    }
    lines.push_back(Quoted(program_.executablePath) + " /r");
    // Only what the run downloaded goes, so that backups kept inside the updates
    // folder survive.
    if (DeleteUpdatesOnComplete) {
        for (const auto* list : {&updateFiles_, &restartFiles_})
            for (const ListedFile& file : *list)
                if (!Trimmed(file.entry.Name).empty())
                    lines.push_back("rm -f -- " + Quoted(u + file.entry.Name));
        lines.push_back("rmdir -- " + Quoted(u) + " 2>/dev/null");
    }
    if (DeleteBatchFileOnComplete)
        lines.push_back("rm -f -- " + Quoted(batchFileName_));
    const std::string text = JoinedLines(lines);
    std::string script = text;
    std::erase(script, '\r');
    std::error_code ignored;
    if (!SaveFileAtomically(batchFileName_, script)) {
        AddToLog("Error writing " + batchFileName_);
        return;
    }
    std::filesystem::permissions(batchFileName_,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, ignored);
    AddToLog("Batch File Commands: \n\r\n\r" + text);
}
