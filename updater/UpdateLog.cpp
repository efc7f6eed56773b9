// SPDX-License-Identifier: GPL-3.0-or-later
// The update log: emptied and headed at the start of every run, one entry per status
// line. Lines end with CR LF.
#include "WebUpdater.h"

#include "FileSystem.h"

#include <QDateTime>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// The date in the system locale's short format, followed by a 24-hour time such as "14:05:09".
std::string Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QLocale::system().toString(now.date(), QLocale::ShortFormat).toStdString() + " " +
           now.time().toString(QStringLiteral("HH:mm:ss")).toStdString();
}

// Opens the log, creating it when missing; `shownName` is the name the message gives.
std::ofstream OpenLogFile(const std::string& path, const std::string& shownName,
                          std::ios::openmode mode)
{
    // Binary mode writes "\r\n" exactly as given, with no newline translation on any platform.
    std::ofstream log(path, std::ios::binary | mode);
    // The exception ends the run through CheckForUpdates, which calls EndAfterException.
    if (!log)
        throw std::runtime_error("Unable to create error log file: \n\r" + shownName + "\n\r" +
                                 std::strerror(errno));
    return log;
}

} // namespace

std::string TWebUpdater::FullLogFileName() const
{
    // A name with a separator or a drive colon is used as given; "update.log" alone goes next to
    // the executable.
    if (LogFileName.find_first_of("\\:/") != std::string::npos)
        return LogFileName;
    return ExtractFilePath(program_.executablePath) + LogFileName;
}

void TWebUpdater::ResetLogFile()
{
    // Opening with trunc and closing at once leaves an empty log.
    OpenLogFile(FullLogFileName(), LogFileName, std::ios::trunc);
}

void TWebUpdater::WriteLogHeader()
{
    SetProgress(100, 20);
    std::vector<std::string> lines;
    if (LogAddTime)
        lines.push_back(Now());
    if (!LogHeaderText.empty())
        lines.push_back(LogHeaderText);
    lines.insert(lines.end(), LogData.begin(), LogData.end());
    WriteLogLines(lines);
}

void TWebUpdater::AddToLog(const std::string& text)
{
    std::vector<std::string> lines;
    if (LogAddTime)
        lines.push_back(Now());
    if (!LogHeaderText.empty())
        lines.push_back(LogHeaderText);
    lines.push_back(text);
    // The empty string leaves a blank line after each entry.
    lines.emplace_back();
    WriteLogLines(lines);
}

void TWebUpdater::WriteLogLines(const std::vector<std::string>& lines)
{
    // The log is opened and closed for every write, so each entry is flushed before AddToLog
    // returns.
    std::ofstream log = OpenLogFile(FullLogFileName(), LogFileName, std::ios::app);
    for (const std::string& line : lines)
        log << line << "\r\n";
}
