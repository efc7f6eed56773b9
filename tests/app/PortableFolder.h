// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "SystemInput.h"
#include "TempFolder.h"
#include "library/LibraryList.h"
#include "mainwindow/MainWindow.h"
#include "updates/UpdateSchedule.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// A program folder in a fresh temporary folder, as the run script prepares one:
/// "Masks" with the plain mask, the settings file "Quorvex.ini" beside the program.
/// With masks, the settings file says updates were checked today, so that no
/// scheduled check is due and no test reaches for the program's web folder.
class PortableFolder {
  public:
    explicit PortableFolder(bool withMasks = true)
    {
        if (withMasks) {
            Settings().WriteString("Extras", "Updated", UpdateDateText(QDate::currentDate()));
            std::filesystem::create_directory(Path("Masks"));
            SaveBmp(Bitmap24(48, 48), Path("Masks/m_None.bmp"));
        }
    }
    std::string Path(const std::string& name) const { return folder_.File(name); }
    ProgramPaths Paths() const
    {
        std::string root = folder_.Path();
        root.pop_back();
        return {root, root};
    }
    IniFile Settings() const { return IniFile(Path("Quorvex.ini")); }

    /// A library list "Libraries/<name>.lst" of `colours.size()` plain 24 x 24
    /// pictures, registered in the settings file as library `number`.
    void AddLibrary(const std::string& name, const std::vector<Rgb8>& colours, int number = 1)
    {
        std::filesystem::create_directories(Path("Libraries"));
        std::filesystem::create_directories(Path("Pictures"));
        std::vector<std::string> pictures;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            pictures.push_back(Path("Pictures/" + name + std::to_string(i) + ".bmp"));
            SaveBmp(Bitmap24(24, 24, colours[i]), pictures.back());
        }
        WriteLibraryList(Path("Libraries/" + name + ".lst"), pictures);
        IniFile settings = Settings();
        settings.WriteInteger("Libraries", "Number of libraries", number);
        settings.WriteString("Libraries", "Library Path " + std::to_string(number), name + ".lst");
    }

    /// A source picture `name` in the folder, listed first in the source history.
    void AddSource(const std::string& name, const Bitmap24& picture)
    {
        SaveBmp(picture, Path(name));
        IniFile settings = Settings();
        settings.WriteInteger("SourceFiles", "Number of files", 1);
        settings.WriteString("SourceFiles", "Source Path 1", Path(name));
    }

  private:
    TempFolder folder_;
};

/// Answers every message box that opens while it lives, with `answer` when the box
/// offers it, else with its default button, and remembers what each said. The button is
/// clicked as a user clicks it, through the window system; a box that does not take the
/// click is closed all the same and fails the test when the answerer ends.
class MessageBoxAnswerer {
  public:
    struct Box {
        QMessageBox::Icon icon;
        std::string text;
        const QWidget* owner; ///< the window the box was shown over
        bool underSplash;     ///< a splash window, always on top, hid the box
    };
    std::vector<Box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    /// When set, a box is answered only once it holds; it is asked while a box is open.
    std::function<bool()> answerWhen;

    MessageBoxAnswerer()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || (answerWhen && !answerWhen()))
                return;
            if (box == clicked_) {
                // The click did not reach the box: answered all the same, so that the
                // test goes on, and reported when the answerer ends.
                ++ignoredClicks_;
                clicked_ = nullptr;
                box->done(QMessageBox::Ok);
                return;
            }
            const QWidgetList windows = QApplication::topLevelWidgets();
            const bool underSplash =
                std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
                    return window->isVisible() && window->windowType() == Qt::SplashScreen;
                });
            boxes.push_back(
                {box->icon(), box->text().toStdString(), box->parentWidget(), underSplash});
            // A box's answer is the button clicked, not the dialog's result code; it is
            // clicked as a user does, through the window system.
            QAbstractButton* button = answer != QMessageBox::NoButton && box->button(answer)
                                          ? box->button(answer)
                                          : box->defaultButton();
            if (!button) {
                box->done(QMessageBox::Ok);
                return;
            }
            clicked_ = box;
            SystemClick(*button);
        });
        timer_.start();
    }
    ~MessageBoxAnswerer() { EXPECT_EQ(ignoredClicks_, 0) << "a message box refused its answer"; }

  private:
    QTimer timer_;
    QPointer<QMessageBox> clicked_;
    int ignoredClicks_ = 0;
};
