// SPDX-License-Identifier: GPL-3.0-or-later
#include "UrlDownload.h"

#include "FileSystem.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A download goes to its name with this and six characters of mkstemp's added.
constexpr std::string_view kPartSuffix = ".part-";
// Six matches the "XXXXXX" that DownloadUrlToFile hands to mkstemp, and RemoveDownloadLeftovers
// accepts a leftover only with exactly this many characters after the suffix.
constexpr std::size_t kPartUniqueChars = 6;

// State shared by the libcurl callbacks of one download through their user-data pointer; the
// callback and the settings are held by reference, so the caller's objects must outlive Perform.
struct Transfer {
    TDownloadCallback& callback;
    std::string url;
    std::FILE* file = nullptr;
    std::uintmax_t maxBytes = 0; ///< 0: no limit
    const DownloadSettings& settings;
    // Bytes accepted so far, checked against maxBytes before each chunk is written.
    std::uintmax_t written = 0;
    // Set when WriteBytes refused a chunk, so that Perform reports the size limit instead of
    // libcurl's own write-error text.
    bool tooLarge = false;
};

size_t WriteBytes(char* bytes, size_t size, size_t count, void* userData)
{
    auto& transfer = *static_cast<Transfer*>(userData);
    const std::uintmax_t length = size * count;
    // With maxBytes 1000 and 900 bytes written, a 200-byte chunk gives 1100 > 1000 and is refused,
    // even when the server announced no length.
    if (transfer.maxBytes > 0 && transfer.written + length > transfer.maxBytes) {
        transfer.tooLarge = true;
        return 0; // any other count than offered ends the transfer
    }
    transfer.written += length;
    // Returns the bytes fwrite really wrote; a short write, for example on a full disk, offers
    // libcurl fewer bytes than it gave, and libcurl then ends the transfer as failed.
    return std::fwrite(bytes, size, count, transfer.file) * size;
}

bool IsChunked(CURL* c)
{
    curl_header* header = nullptr;
    // The -1 asks for the header of the last request, that is, the answer reached after any
    // redirects.
    return curl_easy_header(c, "Transfer-Encoding", 0, CURLH_HEADER, -1, &header) == CURLHE_OK &&
           std::string_view(header->value).find("chunked") != std::string_view::npos;
}

// Over HTTP/1, an answer without a length and without chunks ends where the
// connection ends, and a cut connection looks the same.
bool EndedWithoutFraming(CURL* c)
{
    const char* scheme = nullptr;
    curl_easy_getinfo(c, CURLINFO_SCHEME, &scheme);
    // Only HTTP answers are checked; a file URL has no framing to judge.
    if (!scheme || (strcasecmp(scheme, "http") != 0 && strcasecmp(scheme, "https") != 0))
        return false;
    long version = 0;
    curl_easy_getinfo(c, CURLINFO_HTTP_VERSION, &version);
    curl_off_t length = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // libcurl reports -1 when no length was given, so only an HTTP/1.x answer with neither a
    // length nor chunked encoding counts as possibly cut.
    return length < 0 && version < CURL_HTTP_VERSION_2_0 && !IsChunked(c);
}

int TellProgress(void* userData, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(userData);
    // With no announced total the percentage stays 0; 512 of 2048 bytes gives 25.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    // A false answer returns 1, and libcurl then stops the transfer with
    // CURLE_ABORTED_BY_CALLBACK, which Perform reports as a failure.
    return transfer.callback.OnProgress(percent, 100, BINDSTATUS_DOWNLOADINGDATA, transfer.url) ? 0
                                                                                                : 1;
}

std::string Perform(Transfer& transfer)
{
    static std::once_flag initialised;
    // libcurl's global setup must run before the first easy handle is made; call_once runs it once
    // even when several threads download.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The handle is freed on every return path below.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl)
        return "the download could not be started";
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, transfer.url.c_str());
    // Whatever comes over plain http may have been replaced on its way.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,file");
    // Redirects may only lead to https, so a server cannot send the download on to a local file
    // even though file URLs are allowed as a start.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    // HTTP answers of 400 and above then fail the transfer instead of being saved as the file.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const DownloadSettings& settings = transfer.settings;
    if (!settings.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings.connectSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, settings.totalSeconds);
    // Keeps libcurl from using signals for its timeouts, which matters when the download runs
    // outside the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // The transfer-info callback is only called while progress reporting is switched on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TellProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    if (transfer.maxBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBytes));
    const CURLcode result = curl_easy_perform(c);
    // tooLarge is checked first because a chunk refused by WriteBytes surfaces as a write error,
    // not as CURLE_FILESIZE_EXCEEDED.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return "the file is larger than " + std::to_string(transfer.maxBytes) + " bytes";
    if (result == CURLE_UNSUPPORTED_PROTOCOL)
        return "refused: the update files are taken from https addresses alone (" +
               std::string(error[0] ? error : curl_easy_strerror(result)) + ")";
    if (result != CURLE_OK)
        return error[0] ? error : curl_easy_strerror(result);
    // Only a transfer libcurl counted as successful is checked for a missing end.
    if (EndedWithoutFraming(c))
        return "the connection ended without telling the length of the file, so it may be cut";
    return {};
}

} // namespace

std::string DownloadUrlToFile(const std::string& url, const std::string& localPath,
                              TDownloadCallback& callback, std::uintmax_t maxBytes,
                              const DownloadSettings& settings)
{
    // For "app.bin" this becomes "app.bin.part-XXXXXX" in the same folder, so the rename below
    // stays inside one file system.
    std::string partPath = localPath + std::string(kPartSuffix) + "XXXXXX";
    const int descriptor = ::mkstemp(partPath.data());
    if (descriptor < 0)
        return "the file " + localPath + " could not be created";
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    Transfer transfer{callback, url, ::fdopen(descriptor, "wb"), maxBytes, settings};
    // When fdopen fails the descriptor is still open and must be closed by hand.
    if (!transfer.file) {
        ::close(descriptor);
        ::unlink(partPath.c_str());
        return "the file " + localPath + " could not be created";
    }
    callback.OnStartBinding();
    std::string failure = Perform(transfer);
    // fclose flushes buffered bytes; its failure only counts when the download itself succeeded,
    // so the first reason is kept.
    if (std::fclose(transfer.file) != 0 && failure.empty())
        failure = "the file " + localPath + " could not be written";
    // rename replaces an existing localPath in one step, so readers see either the old file or the
    // whole new one.
    if (failure.empty() && std::rename(partPath.c_str(), localPath.c_str()) != 0)
        failure = "the file " + localPath + " could not be replaced";
    if (!failure.empty()) {
        ::unlink(partPath.c_str());
        return failure;
    }
    // The end is reported only after the file is in place.
    callback.OnProgress(100, 100, BINDSTATUS_ENDDOWNLOADDATA, localPath);
    return {};
}

int RemoveDownloadLeftovers(const std::string& folder)
{
    namespace fs = std::filesystem;
    // Through a link the files found would be someone else's.
    if (!IsOwnFolder(folder))
        return 0;
    int removed = 0;
    std::error_code ec;
    // The iterator does not follow links to folders by default; an iteration error ends the scan,
    // keeping what was removed so far.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t suffix = name.rfind(kPartSuffix);
        // A per-entry error code, so that failing to remove one file does not stop the scan.
        std::error_code entryError;
        // For "setup.bin.part-a1B2c3" the suffix is at 9 and the name is 21 long: 21 - 9 = 12 = 6
        // + 6; suffix > 0 requires a name before ".part-".
        if (suffix != std::string::npos && suffix > 0 &&
            name.size() - suffix == kPartSuffix.size() + kPartUniqueChars &&
            IsOwnFile(it->path().string()) && fs::remove(it->path(), entryError))
            ++removed;
    }
    return removed;
}

std::string UrlInFolder(const std::string& folderUrl, const std::string& name)
{
    std::string url = folderUrl + "/";
    // Running up to name.size() inclusive gives an empty name one empty part: "a b/c" gives
    // folderUrl + "/a%20b/c", and "" gives folderUrl + "/".
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        // The handle argument is ignored by libcurl since 7.82.
        char* escaped = curl_easy_escape(nullptr, part.c_str(), static_cast<int>(part.size()));
        // When escaping fails, the part is added as it is.
        url += escaped ? escaped : part;
        curl_free(escaped);
        if (slash < name.size())
            url += '/';
        // Steps past the slash; after the last part this exceeds name.size() and ends the loop.
        start = slash + 1;
    }
    return url;
}
