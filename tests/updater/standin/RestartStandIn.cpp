// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the program in the restart test. Started in its own folder with the
// web folder's URL, it runs one update as the program does (every question answered
// with yes, the restart script started through the updater's own function), then ends
// as the program ends, taking its time: its settings file written half a second
// later, exit code 0 when the update asked for the end.
#include "FileSystem.h"
#include "WebUpdater.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

class StandInHost : public UpdaterHost {
  public:
    bool endRequested = false;

    void Warning(std::string_view text) override { std::cerr << "warning: " << text << '\n'; }
    void Information(std::string_view) override {}
    bool OkCancel(std::string_view) override { return true; }
    bool YesAbort(std::string_view) override { return true; }
    std::string Caption() override { return "Quorvex"; }
    void SetCaption(std::string_view) override {}
    int ScreenCursor() override { return crDefault; }
    void SetScreenCursor(int) override {}
    void PumpMessages() override {}
    void OpenFolder(const std::string&) override {}
    bool StartRestartScript(const std::string& script) override
    {
        return ::StartRestartScript(script);
    }
    void EndProgram() override { endRequested = true; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string program = std::filesystem::canonical("/proc/self/exe").string();
    StandInHost host;
    bool updated = false;
    {
        TWebUpdater updater(host, {program, {6, 0, 0, 12}});
        updater.ApplicationName = "Quorvex 5";
        updater.Author = "Ann Example";
        updater.Company = "Example Works";
        updater.WebInfoFileName = "QuorvexUpdate.xml";
        updater.WebURL = argv[1];
        updated = updater.CheckForUpdates();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::ofstream(ExtractFilePath(program) + "Quorvex.ini") << "[Extras]\nUpdated=today\n";
    return updated && host.endRequested ? 0 : 1;
}
