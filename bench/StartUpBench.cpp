// SPDX-License-Identifier: GPL-3.0-or-later
// Times the main window's start-up with a library whose pictures cannot be found (a
// disk not mounted, a moved folder), and the cost of one run-log line as the log grows.
#include "Bitmap24.h"
#include "Engine.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "library/LibraryList.h"
#include "mainwindow/MainWindow.h"
#include "updates/UpdateSchedule.h"

#include <QApplication>
#include <QDate>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A program folder whose one library lists `missing` pictures that do not exist.
std::string MakeProgramFolder(int missing)
{
    std::string folder = (fs::temp_directory_path() / "quorvex-startup-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return {};
    fs::create_directories(folder + "/Masks");
    fs::create_directories(folder + "/Libraries");
    SaveBmp(Bitmap24(48, 48), folder + "/Masks/m_None.bmp");
    std::vector<std::string> pictures;
    for (int i = 0; i < missing; ++i)
        pictures.push_back("/media/unmounted disk/holiday photos/picture " + std::to_string(i) +
                           ".jpg");
    WriteLibraryList(folder + "/Libraries/Unmounted.lst", pictures);
    IniFile settings(folder + "/Quorvex.ini");
    // Checked today: no update check reaches for the web.
    settings.WriteString("Extras", "Updated", UpdateDateText(QDate::currentDate()));
    settings.WriteInteger("Libraries", "Number of libraries", 1);
    settings.WriteString("Libraries", "Library Path 1", "Unmounted.lst");
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int missing = argc > 1 ? std::atoi(argv[1]) : 5000;
    const std::string folder = MakeProgramFolder(missing);
    if (folder.empty()) {
        std::fprintf(stderr, "cannot make a program folder\n");
        return 1;
    }
    // Any message box of the start-up is answered at once.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    });
    answerer.start(1);

    double startSeconds = 0;
    double lineMicroseconds[2] = {};
    std::size_t logLines = 0;
    {
        MainWindow window;
        const Clock::time_point start = Clock::now();
        window.FormCreate({folder, folder});
        window.show();
        QApplication::processEvents();
        startSeconds = SecondsSince(start);
        logLines = window.engine().RunLog.size();
        std::printf("start_missing pictures=%d seconds=%.3f log_lines=%zu\n", missing,
                    startSeconds, logLines);
        std::fflush(stdout);

        // One line more, at the log's size after the start and after 5,000 more lines.
        constexpr int kLines = 200, kFiller = 5000;
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                for (int i = 0; i < kFiller; ++i)
                    window.engine().RunLog.push_back("filler line " + std::to_string(i));
            const Clock::time_point lines = Clock::now();
            for (int i = 0; i < kLines; ++i) {
                window.engine().RunLog.push_back("timed line " + std::to_string(i));
                QApplication::processEvents();
            }
            lineMicroseconds[round] = SecondsSince(lines) * 1e6 / kLines;
        }
    }
    std::printf("log_line after=%zu microseconds=%.1f after=%zu microseconds=%.1f\n", logLines,
                lineMicroseconds[0], logLines + 200 + 5000, lineMicroseconds[1]);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
