// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DownloadCallback.h"

#include <cstdint>
#include <string>

/// Downloads `url` (http, https or file) into the file `localPath`, telling `callback`
/// of its progress; the callback's "abort" answer cancels the download. HTTP error
/// answers (404...) fail; redirects to http and https are followed. An HTTP answer is
/// whole only when it reached the length it announced, ended its chunked body
/// properly, or came over HTTP/2 or later (framed streams); one that simply stops,
/// without a length, fails. With `maxBytes` above 0 a download that grows past it fails
/// as soon as it does.
///
/// The file appears only when the whole download succeeded, replacing any file of that
/// name at once; on failure or abort `localPath` is as it was and nothing else is left
/// behind. The folder of `localPath` must exist. Returns "" on success, else the reason.
std::string DownloadUrlToFile(const std::string& url, const std::string& localPath,
                              TDownloadCallback& callback, std::uintmax_t maxBytes = 0);

/// Removes the partial files that downloads cut short by a killed program left in
/// `folder` and its sub-folders (links are not followed); nothing else. Only for a
/// folder no running download uses. Returns the number of files removed.
int RemoveDownloadLeftovers(const std::string& folder);

/// The URL of `name` (a relative path with "/" separators) inside the web folder
/// `folderUrl`: joined with "/", every part of `name` percent-encoded.
std::string UrlInFolder(const std::string& folderUrl, const std::string& name);
