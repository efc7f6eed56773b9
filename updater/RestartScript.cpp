// SPDX-License-Identifier: GPL-3.0-or-later
// The restart script: once the program that started it has ended, it replaces the
// files that need a restart, each one whole or not at all (a failed copy leaves the
// installed file as it was), cleans up after itself and starts the program again in
// the folder it was working in.
#include "WebUpdater.h"

#include "DownloadRecord.h"
#include "FileSystem.h"
#include "UpdateNames.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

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

bool StartRestartScript(const std::string& script)
{
    return QProcess::startDetached(
        "/bin/sh",
        {QString::fromStdString(script), QString::number(QCoreApplication::applicationPid())});
}

bool TWebUpdater::CreateBatchFile()
{
    if (Halted())
        return false;
    AddToLog("Creating a batch file: " + batchFileName_);
    const std::string& u = UpdatesFolder;
    std::error_code ec;
    const std::string workingFolder = std::filesystem::current_path(ec).string();
    // Every name below is relative to the application folder, where the script lies.
    // The first argument, when given, is the id of the process to wait for.
    std::vector<std::string> lines = {
        "#!/bin/sh", "set -x", "cd -- \"$(dirname -- \"$0\")\" || exit 1",
        "[ -z \"$1\" ] || while kill -0 \"$1\" 2>/dev/null; do sleep 1; done"};
    for (const ListedFile& file : restartFiles_) {
        const std::string d = Trimmed(file.entry.Destination), n = Trimmed(file.entry.Name);
        const std::string installed = Quoted(d + n), copy = Quoted(d + n + ".new-update");
        if (!d.empty())
            lines.push_back("mkdir -p -- " + Quoted(d));
        // The new copy keeps the permissions of the file it replaces (a program stays
        // executable) and takes its place in one rename.
        lines.push_back("mode=$(stat -c %a -- " + installed + " 2>/dev/null)");
        lines.push_back("{ cp -- " + Quoted(u + n) + " " + copy +
                        " && { [ -z \"$mode\" ] || chmod \"$mode\" -- " + copy +
                        "; } && mv -f -- " + copy + " " + installed + "; } || rm -f -- " + copy);
    }
    // Only what the run downloaded, and the list of it, goes, so that backups kept
    // inside the updates folder survive.
    if (DeleteUpdatesOnComplete) {
        for (const auto* list : {&updateFiles_, &restartFiles_})
            for (const ListedFile& file : *list)
                if (!Trimmed(file.entry.Name).empty())
                    lines.push_back("rm -f -- " + Quoted(u + file.entry.Name));
        lines.push_back("rm -f -- " + Quoted(u + DownloadRecordName()));
        lines.push_back("rmdir -- " + Quoted(u) + " 2>/dev/null");
    }
    if (DeleteBatchFileOnComplete)
        lines.push_back("rm -f -- " + Quoted(batchFileName_));
    lines.push_back("cd -- " + Quoted(workingFolder) + " && exec " +
                    Quoted(program_.executablePath) + " /r");
    const std::string text = JoinedLines(lines);
    std::string script = text;
    std::erase(script, '\r');
    if (!SaveFileAtomically(batchFileName_, script)) {
        AddToLog("Error writing " + batchFileName_);
        return false;
    }
    std::filesystem::permissions(batchFileName_,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, ec);
    AddToLog("Batch File Commands: \n\r\n\r" + text);
    return true;
}
