// SPDX-License-Identifier: GPL-3.0-or-later
// How a run's result files are written and take their final names, replacing the
// earlier print of the same source (see PrintFiles.h).
#include "Engine.h"

#include "FileSystem.h"
#include "run/PrintFiles.h"

bool Engine::BeginPrint(RunOutcome& outcome)
{
    outcome.print.emplace(ResultFolder, ResultBaseName(), BeforePrintFileOperation);
    for (const std::string& line : outcome.print->Notes())
        RunLog.push_back(line);
    if (outcome.print->Error().empty())
        return true;
    const std::string error = outcome.print->Error() + "; nothing was written.";
    host_.Warning(error);
    RunLog.push_back("ERR: " + error);
    outcome.print.reset();
    outcome.failed = true;
    return false;
}

std::string Engine::PartWritePath(RunOutcome& outcome)
{
    if (!outcome.print)
        return {};
    const std::string path = outcome.print->FileFor(ExtractFileName(ResultFileName));
    if (BeforePrintFileOperation)
        BeforePrintFileOperation("write", path);
    return path;
}

void Engine::FinishPrint(RunOutcome& outcome)
{
    if (!outcome.print)
        return;
    // A run cut short before its last file was saved is no print: what it wrote goes
    // with it.
    if (outcome.failed || int(outcome.files.size()) != PartCount) {
        outcome.print.reset();
        return;
    }
    const NewPrint::Committed committed = outcome.print->Commit();
    outcome.print.reset();
    for (const std::string& line : committed.notes)
        RunLog.push_back(line);
    if (!committed.error.empty()) {
        const std::string error =
            "The result files in " + ResultFolder + " cannot be given their names (" +
            committed.error +
            (committed.earlierKept
                 ? "); the earlier result is kept."
                 : "); nor can the earlier result get its names back: the next run into "
                   "that folder, or the next start, finishes the new print.");
        host_.Warning(error);
        RunLog.push_back("ERR: " + error);
        outcome.failed = true;
        return;
    }
    for (const std::string& file : committed.replaced)
        RunLog.push_back("Earlier result replaced: " + file);
    outcome.committed = true;
    SavedPrintFiles = outcome.files;
    for (const std::string& file : SavedPrintFiles)
        RunLog.push_back("Result saved: " + file);
}
