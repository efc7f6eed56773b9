// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/StartUp.h"

#include <QApplication>

#include <filesystem>

namespace {

// The folders as the system names them, byte for byte: a folder whose name is not
// UTF-8 must reach the program unchanged.
ProgramPaths FoldersOfThisRun()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::error_code currentError;
    const std::filesystem::path current = std::filesystem::current_path(currentError);
    return {ec ? QCoreApplication::applicationDirPath().toStdString()
               : program.parent_path().string(),
            currentError ? std::string(".") : current.string()};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunMainBlock(app, FoldersOfThisRun());
}
