// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// Library pictures as an analysis decoded and fitted them to the cell, by library
/// position, each with the path it was read from; kept so that drawing the cells
/// decodes no picture again. Memory is bounded: past the budget pictures are not kept,
/// and drawing decodes those (and any of another size, or blurred ones) itself.
class FittedPictures {
  public:
    static constexpr std::size_t kBudgetBytes = std::size_t(96) << 20;

    /// Forgets every picture; from now on pictures of `width` x `height` are kept for
    /// positions 1..`count` (none when `keep` is false: the analysis changes them).
    void Start(int width, int height, int count, bool keep);
    /// Keeps `picture` for position `i`, read from `path`, while the budget allows.
    void Keep(int i, const std::string& path, Bitmap24&& picture);
    /// The kept picture of position `i` when it was read from `path` and has the size
    /// `width` x `height`; null otherwise.
    const Bitmap24* Find(int i, const std::string& path, int width, int height) const;
    /// Gives up the picture Find would find, which is then no longer kept; an empty
    /// picture when there is none.
    Bitmap24 Take(int i, const std::string& path, int width, int height);
    /// Moves the pictures with their library positions: position i takes the picture
    /// of old position `order[i]`, for i = 1..n.
    void Reorder(std::span<const std::int32_t> order, int n);

  private:
    int width_ = 0, height_ = 0;
    bool keep_ = false;
    std::size_t bytes_ = 0;
    std::vector<Bitmap24> pictures_;
    std::vector<std::string> paths_;
};
