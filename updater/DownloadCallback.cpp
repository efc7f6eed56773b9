// SPDX-License-Identifier: GPL-3.0-or-later
#include "DownloadCallback.h"

#include <array>

namespace {

// Names of status codes 1 to 14 in order, so code n is found at index n - 1.
constexpr std::array<const char*, 14> kStatusNames = {"BINDSTATUS_FINDINGRESOURCE",
                                                      "BINDSTATUS_CONNECTING",
                                                      "BINDSTATUS_REDIRECTING",
                                                      "BINDSTATUS_BEGINDOWNLOADDATA",
                                                      "BINDSTATUS_DOWNLOADINGDATA",
                                                      "BINDSTATUS_ENDDOWNLOADDATA ",
                                                      "BINDSTATUS_BEGINDOWNLOADCOMPONENTS",
                                                      "BINDSTATUS_INSTALLINGCOMPONENTS",
                                                      "BINDSTATUS_ENDDOWNLOADCOMPONENTS",
                                                      "BINDSTATUS_USINGCACHEDCOPY",
                                                      "BINDSTATUS_SENDINGREQUEST",
                                                      "BINDSTATUS_CLASSIDAVAILABLE",
                                                      "BINDSTATUS_MIMETYPEAVAILABLE",
                                                      "BINDSTATUS_CACHEFILENAMEAVAILABLE"};

} // namespace

void TDownloadCallback::OnStartBinding()
{
    Position = 0;
    ProgressMax = 100;
}

bool TDownloadCallback::OnProgress(int progress, int /*progressMax*/, int statusCode,
                                   std::string_view statusText)
{
    Position = progress;
    // The progressMax argument is ignored: progress is read as a percent, so the maximum is always
    // 100.
    ProgressMax = 100;
    const std::string text(statusText), percent = std::to_string(progress);
    // For code 5, text "x" and progress 40, the lines are "[ 5]:: x - 40:100", "x", "Progress:=
    // 40:  100", "Status:= x", an empty line and then the code's name.
    lines_ = {"[ " + std::to_string(statusCode) + "]:: " + text + " - " + percent + ":100", text,
              "Progress:= " + percent + ":  100", "Status:= " + text, ""};
    // Codes outside 1 to 14 get no name line.
    if (statusCode >= 1 && statusCode <= static_cast<int>(kStatusNames.size()))
        lines_.emplace_back(kStatusNames[statusCode - 1]);
    // OnNotify runs before Cancel is read, so a Cancel it sets aborts this same notification.
    if (OnNotify)
        OnNotify(*this);
    return !Cancel;
}
