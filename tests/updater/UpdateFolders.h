// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileText.h"
#include "LocalHttpServer.h"
#include "TempFolder.h"
#include "WebUpdater.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// An UpdaterHost for tests: it records the boxes it shows and answers them from a
/// script (OK and Yes when the script is empty).
class ScriptedUpdaterHost : public UpdaterHost {
  public:
    std::vector<std::string> warnings, informations, offers, restartQuestions;
    std::deque<bool> offerAnswers, restartAnswers;
    std::string caption = "Quorvex";
    int cursor = crDefault;
    std::function<void()> onPump;
    /// Called as the restart question is asked: every file is downloaded, none installed.
    std::function<void()> onRestartQuestion;
    std::vector<std::string> openedFolders;

    void Warning(std::string_view text) override { warnings.emplace_back(text); }
    void Information(std::string_view text) override { informations.emplace_back(text); }
    bool OkCancel(std::string_view text) override { return Answer(offers, offerAnswers, text); }
    bool YesAbort(std::string_view text) override
    {
        if (onRestartQuestion)
            onRestartQuestion();
        return Answer(restartQuestions, restartAnswers, text);
    }
    std::string Caption() override { return caption; }
    void SetCaption(std::string_view text) override { caption = text; }
    int ScreenCursor() override { return cursor; }
    void SetScreenCursor(int shape) override { cursor = shape; }
    void PumpMessages() override
    {
        if (onPump)
            onPump();
    }
    void OpenFolder(const std::string& folder) override { openedFolders.push_back(folder); }
    /// Records the script without starting it.
    bool StartRestartScript(const std::string& script) override
    {
        startedScripts.push_back(script);
        return startScriptAnswer;
    }
    void EndProgram() override { ++endRequests; }

    std::vector<std::string> startedScripts;
    bool startScriptAnswer = true;
    int endRequests = 0;

  private:
    static bool Answer(std::vector<std::string>& shown, std::deque<bool>& answers,
                       std::string_view text)
    {
        shown.emplace_back(text);
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

/// One `File` element of a test description.
struct DescribedFile {
    std::string name, destination, terminate;
};

/// An update description for "Quorvex 5" offering `version`.
inline std::string UpdateDescription(const std::vector<DescribedFile>& files,
                                     const std::string& version = "6.1.0.0",
                                     const std::string& applicationName = "Quorvex 5")
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Updates>\n <Details>\n"
                      "  <ApplicationName>" +
                      applicationName +
                      "</ApplicationName>\n  <Author>Ann Example</Author>\n"
                      "  <Company>Example Works</Company>\n  <Version>" +
                      version +
                      "</Version>\n </Details>\n <ChangeLog>\n"
                      "  <Info Text=\"  Faster matching\"/>\n  <Info Text=\"New masks\"/>\n"
                      " </ChangeLog>\n <Instructions>\n";
    for (const DescribedFile& file : files)
        xml += "  <File Name=\"" + file.name + "\" Destination=\"" + file.destination +
               "\" Terminate=\"" + file.terminate + "\"/>\n";
    return xml + " </Instructions>\n</Updates>\n";
}

/// A web folder and an application folder for one update run. The program file
/// "quorvex" (version 6.0.0.12) lies in the application folder; the updater is set
/// up as the main window sets it up, with every message box on.
class UpdateFolders {
  public:
    TempFolder web, app;
    ScriptedUpdaterHost host;
    /// The updater, destroyed with the folders unless a test destroys it earlier.
    std::unique_ptr<TWebUpdater> owner =
        std::make_unique<TWebUpdater>(host, UpdaterProgram{app.File("quorvex"), {6, 0, 0, 12}});
    TWebUpdater& updater = *owner;
    std::vector<TErrorMessage> errors;
    std::vector<std::string> errorParameters;
    std::vector<TSuccessMessage> successes;

    UpdateFolders()
    {
        WriteFileText(app.File("quorvex"), "old program");
        updater.ApplicationName = "Quorvex 5";
        updater.Author = "Ann Example";
        updater.Company = "Example Works";
        updater.WebInfoFileName = "QuorvexUpdate.xml";
        updater.WebURL = "file://" + web.Path() + "Updates";
        std::filesystem::create_directory(web.File("Updates"));
        updater.OnError = [this](TWebUpdater&, TErrorMessage code, const std::string& parameter,
                                 const std::string&) {
            errors.push_back(code);
            errorParameters.push_back(parameter);
        };
        updater.OnSuccess = [this](TWebUpdater&, TSuccessMessage code, const std::string&,
                                   const std::string&) { successes.push_back(code); };
    }

    /// Puts a file into the web folder.
    void Publish(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = web.File("Updates/" + name);
        std::filesystem::create_directories(path.parent_path());
        WriteFileText(path.string(), text);
    }
    void PublishDescription(const std::string& xml) { Publish("QuorvexUpdate.xml", xml); }
    /// Takes the web folder "/Updates" of `server` instead, trusting the tests'
    /// certificate authority.
    void ServeFrom(const LocalHttpServer& server)
    {
        updater.WebURL = server.Url() + "/Updates";
        updater.Downloads.caFile = TestCertificates::Get().caFile;
    }

    bool Reported(TErrorMessage code) const
    {
        return std::find(errors.begin(), errors.end(), code) != errors.end();
    }
    std::string AppText(const std::string& name) const { return ReadFileText(app.File(name)); }
    bool AppHas(const std::string& name) const { return std::filesystem::exists(app.File(name)); }
};
