// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/FittedPictures.h"

#include <utility>

void FittedPictures::Start(int width, int height, int count, bool keep)
{
    width_ = width;
    height_ = height;
    keep_ = keep && count > 0;
    bytes_ = 0;
    // Slot 0 is left unused so library positions index directly; when nothing is kept both vectors
    // are empty, so every later Keep and Find fails its bounds check.
    pictures_.assign(keep_ ? std::size_t(count) + 1 : 0, Bitmap24());
    paths_.assign(pictures_.size(), std::string());
}

void FittedPictures::Keep(int i, const std::string& path, Bitmap24&& picture)
{
    // A rejected picture is never moved from, so it stays whole with the caller.
    if (!keep_ || i < 1 || std::size_t(i) >= pictures_.size() || picture.Width() != width_ ||
        picture.Height() != height_)
        return;
    const std::size_t bytes = picture.Stride() * std::size_t(picture.Height());
    // A picture that would push the total past the budget is skipped, but a later, smaller one may
    // still fit.
    if (bytes_ + bytes > kBudgetBytes)
        return;
    bytes_ += bytes;
    pictures_[std::size_t(i)] = std::move(picture);
    paths_[std::size_t(i)] = path;
}

const Bitmap24* FittedPictures::Find(int i, const std::string& path, int width, int height) const
{
    if (i < 1 || std::size_t(i) >= pictures_.size() || width != width_ || height != height_)
        return nullptr;
    const Bitmap24& picture = pictures_[std::size_t(i)];
    if (picture.IsEmpty() || paths_[std::size_t(i)] != path)
        return nullptr;
    return &picture;
}

Bitmap24 FittedPictures::Take(int i, const std::string& path, int width, int height)
{
    if (!Find(i, path, width, height))
        return {};
    Bitmap24& picture = pictures_[std::size_t(i)];
    // Its bytes go back to the budget for later Keep calls, and the cleared path makes Find miss
    // this slot from now on.
    bytes_ -= picture.Stride() * std::size_t(picture.Height());
    paths_[std::size_t(i)].clear();
    return std::move(picture);
}

void FittedPictures::Reorder(std::span<const std::int32_t> order, int n)
{
    if (pictures_.empty())
        return;
    // Swapping leaves the members as fresh empty entries of the old size, so slots past `n`, or
    // whose `order` entry is out of range, end up empty. With `order` {0, 3, 1, 2} and `n` of 3,
    // position 1 takes old 3, 2 takes old 1 and 3 takes old 2.
    std::vector<Bitmap24> oldPictures(pictures_.size());
    std::vector<std::string> oldPaths(paths_.size());
    oldPictures.swap(pictures_);
    oldPaths.swap(paths_);
    for (int i = 1; i <= n && std::size_t(i) < pictures_.size(); ++i) {
        const std::size_t from = std::size_t(order[std::size_t(i)]);
        if (from < oldPictures.size()) {
            pictures_[std::size_t(i)] = std::move(oldPictures[from]);
            paths_[std::size_t(i)] = std::move(oldPaths[from]);
        }
    }
}
