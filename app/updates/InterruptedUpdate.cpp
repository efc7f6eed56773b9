// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/InterruptedUpdate.h"

#include "FileReplacement.h"

#include <QtGlobal>

#include <fstream>

void FinishInterruptedUpdate(const std::string& programFolder)
{
    const std::string done = RecoverInterruptedInstall(programFolder);
    // An empty result means there was nothing to finish or undo, so nothing is logged.
    if (done.empty())
        return;
    const std::string logPath = programFolder + "/Updater.txt";
    std::ofstream log(logPath, std::ios::binary | std::ios::app);
    log << done << "\r\n\r\n";
    // If the log cannot be written, the outcome still goes to Qt's warning output.
    if (!log.flush())
        qWarning("%s (%s could not be written)", done.c_str(), logPath.c_str());
}
