// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that belong to another stay above it, and a message shows over the window
// that gives it.
#include "PortableFolder.h"
#include "mainwindow/StartUp.h"
#include "manager/IniManager.h"
#include "manager/LibraryRenameDialog.h"
#include "ui_IniManager.h"
#include "viewer/CellLocator.h"
#include "viewer/CellReplacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

template <class Window> Window& Made(ProgramWindows& windows)
{
    for (const auto& window : windows.others)
        if (auto* found = qobject_cast<Window*>(window.get()))
            return *found;
    throw std::logic_error("no such window");
}

class OwnedWindows : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartUpResult result = StartUpResult::Ended;
        windows = CreateProgramWindows(folder.Paths(), result);
        ASSERT_EQ(result, StartUpResult::Ready);
        answerer.boxes.clear();
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    ProgramWindows windows;
};

TEST_F(OwnedWindows, EachWindowIsKeptAboveItsOwner)
{
    const struct {
        const char* name;
        QWidget& window;
        QWidget& owner;
        Qt::WindowType type;
    } cases[] = {
        // "Edit Information" holds the replace buttons the user needs beside the picture.
        {"cell replacement", Made<CellReplacementWindow>(windows), Made<CellLocatorWindow>(windows),
         Qt::Tool},
        {"library manager", Made<IniManagerWindow>(windows), *windows.main, Qt::Dialog},
        {"library rename", Made<LibraryRenameDialog>(windows), Made<IniManagerWindow>(windows),
         Qt::Dialog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.window.show();
        ASSERT_NE(c.window.windowHandle(), nullptr);
        EXPECT_EQ(c.window.windowType(), c.type);
        EXPECT_EQ(c.window.windowHandle()->transientParent(), c.owner.windowHandle());
        EXPECT_NE(c.owner.windowHandle(), nullptr);
        // Not a child: the owner's lookups by name never reach into it.
        EXPECT_EQ(c.window.parentWidget(), nullptr);
    }
}

TEST_F(OwnedWindows, AMessageOfTheManagerShowsOverTheManager)
{
    IniManagerWindow& manager = Made<IniManagerWindow>(windows);
    windows.main->show();
    manager.show();
    QApplication::setActiveWindow(&manager);
    ASSERT_EQ(QApplication::activeWindow(), &manager);
    manager.ui->CreateCombinedLibrary->click(); // no name: refused with a message
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].owner, &manager);

    // With no window of the program active, messages show over the main window.
    QApplication::setActiveWindow(nullptr);
    answerer.boxes.clear();
    manager.ui->CreateCombinedLibrary->click();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].owner, windows.main.get());
}

} // namespace
