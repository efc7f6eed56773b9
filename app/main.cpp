// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/StartUp.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ProgramPaths paths{QCoreApplication::applicationDirPath().toStdString(),
                             QDir::currentPath().toStdString()};
    return RunMainBlock(app, paths);
}
