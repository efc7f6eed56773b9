// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    // Non-blocking: opening a pipe for reading would otherwise wait for a writer
    // before its type could be checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // One byte more than allowed tells a file that is too large, even one grown
        // since fstat.
        std::string bytes(maxBytes + 1, '\0');
        std::size_t size = 0;
        ssize_t got = 0;
        while (size < bytes.size() &&
               ((got = ::read(fd, bytes.data() + size, bytes.size() - size)) > 0 ||
                (got < 0 && errno == EINTR)))
            size += got > 0 ? std::size_t(got) : 0;
        if (got >= 0 && size <= maxBytes) {
            bytes.resize(size);
            text = std::move(bytes);
        }
    }
    ::close(fd);
    return text;
}
