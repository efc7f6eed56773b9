// SPDX-License-Identifier: GPL-3.0-or-later
// How the updater tells what it does: status lines, events, message boxes, progress
// and the busy look of the main window. Events and boxes may run any code of the
// program, so each goes through CallOut.
#include "WebUpdater.h"

#include "FileSystem.h"

// Most texts are ErrorMessage followed by a fixed phrase; emExit uses AbortMessage alone, and
// emBusy and emError have fixed texts.
std::string TWebUpdater::ErrorText(TErrorMessage code) const
{
    const std::string& e = ErrorMessage;
    switch (code) {
    case TErrorMessage::emCreateSubBackup:
        return e + " trying to create the destination folder!";
    case TErrorMessage::emFileCopyError:
        return e + " trying to copy the file";
    case TErrorMessage::emXmlError:
        return e + " trying to parse the XML file!";
    case TErrorMessage::emFileNotExist:
        return e + " trying to locate the source folder!";
    case TErrorMessage::emCreateFolder:
        return e + " trying to create the folder!";
    case TErrorMessage::emExit:
        return AbortMessage;
    case TErrorMessage::emUpdateVersion:
        return e + " trying to locate the update version number!";
    case TErrorMessage::emCurrentVersion:
        return e + " trying to locate the current version number!";
    case TErrorMessage::emDownloadInfo:
        return e + " downloading the update Info file!";
    case TErrorMessage::emDownloadFiles:
        return e + " downloading the updates!";
    case TErrorMessage::emBusy:
        return "Update procedure is running. Please wait";
    case TErrorMessage::emDelete:
        return e + " trying to delete the file !";
    case TErrorMessage::emError:
        return "Updates checking was canceled (An error has been found).";
    case TErrorMessage::emMatch:
        return "Security Alert!! \n\r" + e + "trying to match the application " +
               "details with the remote web site details!";
    }
    // Reached only for a code outside the listed values.
    return {};
}

std::string TWebUpdater::SuccessText(TSuccessMessage code) const
{
    switch (code) {
    case TSuccessMessage::smDone:
        return SuccessMessageText;
    case TSuccessMessage::smUpdateNotNeeded:
        return "Your application is up to date.";
    case TSuccessMessage::smUpdateNeeded:
        return "A new update is available for: " + ExtractFileName(program_.executablePath);
    case TSuccessMessage::smChecking:
        return "Checking for the latest release";
    }
    return {};
}

// The status line and OnError come for every report; only the message box is limited, below.
void TWebUpdater::ReportError(TErrorMessage code, const std::string& parameter)
{
    const std::string message = ErrorText(code);
    const std::string full = parameter.empty() ? message : message + "\n\r" + parameter;
    ChangeStatusText(full);
    if (OnError)
        CallOut([&] { OnError(*this, code, parameter, message); });
    // A run shows its first failure alone: what fails after it, and the failed run
    // itself, follow from it and would only repeat it in other words.
    if (busy_ && code != TErrorMessage::emBusy) {
        if (failureShown_)
            return;
        // Set only when the box is really shown, so with ShowUserMessages off nothing is held
        // back.
        failureShown_ = ShowUserMessages;
    }
    if (ShowUserMessages)
        CallOut([&] { host_.Warning(full); });
}

// The message box comes before OnSuccess.
void TWebUpdater::ReportSuccess(TSuccessMessage code, const std::string& parameter)
{
    const std::string text = SuccessText(code);
    ChangeStatusText(text);
    if (ShowUserMessages)
        CallOut([&] { host_.Information(text); });
    if (OnSuccess)
        CallOut([&] { OnSuccess(*this, code, parameter, text); });
}

void TWebUpdater::ChangeStatusText(const std::string& text)
{
    // Every status line, and so every report, is written to the log.
    AddToLog(text);
    if (OnChangeText)
        CallOut([&] { OnChangeText(*this, text); });
    if (StatusBar)
        CallOut([&] { StatusBar->SetSimpleText(text); });
}

void TWebUpdater::SetProgress(int max, int position)
{
    if (ProgressBar)
        CallOut([&] { ProgressBar->SetMaxAndPosition(max, position); });
    if (OnProgress)
        CallOut([&] { OnProgress(max, position); });
}

// Caption and cursor are saved before they change; appearanceChanged_ lets RestoreAppearance undo
// them just once, though FinishUpdate, EndAfterException and the destructor may each call it.
void TWebUpdater::SetBusyAppearance()
{
    AddToLog("Updating Application Controls");
    savedCaption_ = host_.Caption();
    savedCursor_ = host_.ScreenCursor();
    host_.SetCaption(Caption);
    host_.SetScreenCursor(Cursor);
    appearanceChanged_ = true;
}

void TWebUpdater::RestoreAppearance()
{
    if (!appearanceChanged_)
        return;
    appearanceChanged_ = false;
    host_.SetCaption(savedCaption_);
    host_.SetScreenCursor(savedCursor_);
}
