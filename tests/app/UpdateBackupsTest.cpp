// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's updater keeps its backups inside its updates folder: an update
// replaces the program's files, and cleaning up after it deletes what it downloaded
// but keeps the backup of what it replaced.
#include "FileText.h"
#include "PortableFolder.h"
#include "WebUpdater.h"
#include "mainwindow/StartUp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(MainWindowUpdater, CleaningUpAfterAnUpdateKeepsTheBackupsInTheUpdatesFolder)
{
    namespace fs = std::filesystem;
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    answerer.answer = QMessageBox::Ok; // "A new update is available ..."
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    TWebUpdater& updater = *form.WebUpdater();
    WriteFileText(folder.Path("a.txt"), "old a");

    TempFolder web;
    fs::create_directory(web.File("Updates"));
    WriteFileText(web.File("Updates/a.txt"), "new a");
    WriteFileText(web.File("Updates/QuorvexUpdate.xml"),
                  "<?xml version=\"1.0\"?>\n<Updates><Details><ApplicationName>" +
                      updater.ApplicationName + "</ApplicationName><Author>" + updater.Author +
                      "</Author><Company>" + updater.Company +
                      "</Company><Version>9.0.0.0</Version></Details><ChangeLog/><Instructions>"
                      "<File Name=\"a.txt\" Destination=\"\" Terminate=\"no\"/>"
                      "</Instructions></Updates>\n");
    updater.WebURL = "file://" + web.Path() + "Updates";
    updater.CheckForUpdates();

    EXPECT_EQ(ReadFileText(folder.Path("a.txt")), "new a");
    EXPECT_EQ(ReadFileText(folder.Path("Updates/Version 9.0.0.0/a.txt")), "old a")
        << "the backup of the replaced file";
    EXPECT_FALSE(fs::exists(folder.Path("Updates/a.txt"))) << "the download is cleaned up";
}
