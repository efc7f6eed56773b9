// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DownloadCallback.h"

#include <cstdint>
#include <string>

/// How downloads reach a web server and how long they may take. The defaults are the
/// program's; tests make the limits small or trust their own certificate authority.
struct DownloadSettings {
    /// Seconds to reach the server.
    long connectSeconds = 30;
    /// A download that moves fewer than `lowSpeedBytes` bytes a second for
    /// `lowSpeedSeconds` seconds in a row is given up (0 bytes: no such limit).
    long lowSpeedBytes = 256;
    long lowSpeedSeconds = 30;
    /// Seconds one download may take in all (0: no limit).
    long totalSeconds = 600;
    /// A file of certificate authorities trusted in place of the system's ("": the
    /// system's); only tests set it.
    std::string caFile;
};

/// Downloads `url` into the file `localPath`, telling `callback` of its progress; the
/// callback's "abort" answer cancels the download. Web servers are reached over https
/// alone, their certificates checked: an http address, or a redirect to one, is
/// refused; "file" URLs name local files. HTTP error answers (404...) fail. An HTTP answer is
/// whole only when it reached the length it announced, ended its chunked body
/// properly, or came over HTTP/2 or later (framed streams); one that simply stops,
/// without a length, fails. With `maxBytes` above 0 a download that grows past it fails
/// as soon as it does, and one that breaks a limit of `settings` fails when it does.
///
/// The file appears only when the whole download succeeded, replacing any file of that
/// name at once; on failure or abort `localPath` is as it was and nothing else is left
/// behind. The folder of `localPath` must exist. Returns "" on success, else the reason.
std::string DownloadUrlToFile(const std::string& url, const std::string& localPath,
                              TDownloadCallback& callback, std::uintmax_t maxBytes = 0,
                              const DownloadSettings& settings = {});

/// Removes the partial files that downloads cut short by a killed program left in
/// `folder` and its sub-folders (links are not followed; a `folder` that is a link, or
/// not the user's, is left alone), files of the user's only; nothing else. Only for a
/// folder no running download uses. Returns the number of files removed.
int RemoveDownloadLeftovers(const std::string& folder);

/// The URL of `name` (a relative path with "/" separators) inside the web folder
/// `folderUrl`: joined with "/", every part of `name` percent-encoded.
std::string UrlInFolder(const std::string& folderUrl, const std::string& name);
