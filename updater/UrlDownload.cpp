// SPDX-License-Identifier: GPL-3.0-or-later
#include "UrlDownload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A transfer slower than one byte a second for this long counts as dead.
constexpr long kStalledSeconds = 60;

struct Transfer {
    TDownloadCallback& callback;
    std::string url;
    std::FILE* file = nullptr;
};

size_t WriteBytes(char* bytes, size_t size, size_t count, void* userData)
{
    auto& transfer = *static_cast<Transfer*>(userData);
    return std::fwrite(bytes, size, count, transfer.file) * size;
}

int TellProgress(void* userData, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(userData);
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    return transfer.callback.OnProgress(percent, 100, BINDSTATUS_DOWNLOADINGDATA, transfer.url) ? 0
                                                                                                : 1;
}

std::string Perform(Transfer& transfer)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl)
        return "the download could not be started";
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, transfer.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TellProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK)
        return {};
    return error[0] ? error : curl_easy_strerror(result);
}

} // namespace

std::string DownloadUrlToFile(const std::string& url, const std::string& localPath,
                              TDownloadCallback& callback)
{
    std::string partPath = localPath + ".part-XXXXXX";
    const int descriptor = ::mkstemp(partPath.data());
    if (descriptor < 0)
        return "the file " + localPath + " could not be created";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    Transfer transfer{callback, url, ::fdopen(descriptor, "wb")};
    if (!transfer.file) {
        ::close(descriptor);
        ::unlink(partPath.c_str());
        return "the file " + localPath + " could not be created";
    }
    callback.OnStartBinding();
    std::string failure = Perform(transfer);
    if (std::fclose(transfer.file) != 0 && failure.empty())
        failure = "the file " + localPath + " could not be written";
    if (failure.empty() && std::rename(partPath.c_str(), localPath.c_str()) != 0)
        failure = "the file " + localPath + " could not be replaced";
    if (!failure.empty()) {
        ::unlink(partPath.c_str());
        return failure;
    }
    callback.OnProgress(100, 100, BINDSTATUS_ENDDOWNLOADDATA, localPath);
    return {};
}

std::string UrlInFolder(const std::string& folderUrl, const std::string& name)
{
    std::string url = folderUrl + "/";
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        // The handle argument is ignored by libcurl since 7.82.
        char* escaped = curl_easy_escape(nullptr, part.c_str(), static_cast<int>(part.size()));
        url += escaped ? escaped : part;
        curl_free(escaped);
        if (slash < name.size())
            url += '/';
        start = slash + 1;
    }
    return url;
}
