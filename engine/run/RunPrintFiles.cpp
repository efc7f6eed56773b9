// SPDX-License-Identifier: GPL-3.0-or-later
// How a run's result files take their final names, and where the earlier print of the
// same source goes (see PrintFiles.h).
#include "Engine.h"

#include "FileSystem.h"
#include "run/PrintFiles.h"

std::vector<std::string> Engine::RunOutcome::FilesOnDisk() const
{
    std::vector<std::string> paths;
    for (const FileMove& file : files)
        paths.push_back(committed ? file.to : file.from);
    return paths;
}

void Engine::LogMovedAside(const std::vector<FileMove>& moves)
{
    for (const FileMove& move : moves)
        RunLog.push_back("Earlier result moved aside: " + move.from + " is now " +
                         ExtractFileName(move.to));
}

bool Engine::MoveUnfinishedAside(RunOutcome& outcome)
{
    const std::vector<FileMove> moves =
        ResultFilesAside(ResultFolder, ResultBaseName(), ResultNames::Unfinished);
    if (MoveFiles(moves)) {
        LogMovedAside(moves);
        return true;
    }
    const std::string error = "The unfinished result files of an earlier run in " + ResultFolder +
                              " cannot be moved aside; nothing was written.";
    host_.Warning(error);
    RunLog.push_back("ERR: " + error);
    outcome.failed = true;
    return false;
}

void Engine::CommitPrint(RunOutcome& outcome)
{
    if (outcome.failed || outcome.files.empty() || int(outcome.files.size()) != PartCount)
        return;
    const std::vector<FileMove> earlier =
        ResultFilesAside(ResultFolder, ResultBaseName(), ResultNames::Final);
    // Part 1 takes its name last: until then the final names never look like a whole
    // print.
    const std::vector<FileMove> named(outcome.files.rbegin(), outcome.files.rend());
    if (!MoveFiles(earlier)) {
        outcome.failed = true;
    } else if (!MoveFiles(named)) {
        UndoMoves(earlier);
        outcome.failed = true;
    }
    if (outcome.failed) {
        const std::string error = "The result files in " + ResultFolder +
                                  " cannot be given their names; they keep the names they "
                                  "were written under.";
        host_.Warning(error);
        RunLog.push_back("ERR: " + error);
        return;
    }
    LogMovedAside(earlier);
    outcome.committed = true;
    SavedPrintFiles = outcome.FilesOnDisk();
    for (const std::string& file : SavedPrintFiles)
        RunLog.push_back("Result saved: " + file);
}
