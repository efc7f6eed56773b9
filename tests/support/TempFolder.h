// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

#include <stdlib.h>

/// A fresh folder under the system's temporary folder (or under `parent`), removed with
/// its content when the test ends. `Path()` ends with "/".
class TempFolder {
  public:
    explicit TempFolder(
        const std::filesystem::path& parent = std::filesystem::temp_directory_path())
    {
        std::string pattern = (parent / "quorvex-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern + "/";
    }
    /// A folder in memory where the system has one: thousands of files, each synced to
    /// disk as it is saved, are written there in a moment.
    static std::filesystem::path InMemory()
    {
        std::error_code error;
        return std::filesystem::is_directory("/dev/shm", error)
                   ? std::filesystem::path("/dev/shm")
                   : std::filesystem::temp_directory_path();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};
