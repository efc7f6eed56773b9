// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShortText.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

/// The run log's lines, in the order added. Every line added is passed on at once to
/// the listener, with the number of lines that follow it, so that the window's log list
/// grows as the lines come and in the same order, whoever adds them and whether or not
/// a run is going on. Reading works as on a vector. A line longer than `kMaxLineBytes`
/// is kept shortened, so that no text the user has can make the log, its file or the
/// window's list hold a huge line.
class RunLogLines {
  public:
    static constexpr std::size_t kMaxLineBytes = 8192;

    using Lines = std::vector<std::string>;
    using value_type = Lines::value_type;
    using iterator = Lines::const_iterator;
    using const_iterator = Lines::const_iterator;
    using size_type = Lines::size_type;

    /// Hears every line added from now on, with the number of lines after it.
    using Listener = std::function<void(const std::string& line, size_type linesAfter)>;
    void SetListener(Listener listener) { listener_ = std::move(listener); }

    /// While muted, lines added are dropped (a preview is no run of the user's).
    void SetMuted(bool muted) { muted_ = muted; }

    void push_back(std::string line)
    {
        if (muted_)
            return;
        lines_.push_back(Bounded(std::move(line)));
        if (listener_)
            listener_(lines_.back(), 0);
    }
    /// Puts a line at `at`, for an event that belongs before lines already added; the
    /// listener hears it now, with the lines that follow it.
    void insert(size_type at, std::string line)
    {
        if (muted_)
            return;
        const auto added =
            lines_.insert(lines_.begin() + std::ptrdiff_t(at), Bounded(std::move(line)));
        if (listener_)
            listener_(*added, size_type(lines_.end() - added) - 1);
    }
    /// Replaces the lines without telling the listener (tests set a log up this way).
    RunLogLines& operator=(std::initializer_list<std::string> lines)
    {
        lines_ = lines;
        return *this;
    }
    void clear() { lines_.clear(); }

    operator const Lines&() const { return lines_; }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }
    size_type size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::string& front() const { return lines_.front(); }
    const std::string& back() const { return lines_.back(); }
    const std::string& at(size_type i) const { return lines_.at(i); }
    const std::string& operator[](size_type i) const { return lines_[i]; }
    friend bool operator==(const RunLogLines& log, const Lines& lines)
    {
        return log.lines_ == lines;
    }

  private:
    static std::string Bounded(std::string line)
    {
        return line.size() <= kMaxLineBytes ? std::move(line) : ShortenedText(line, kMaxLineBytes);
    }

    Lines lines_;
    bool muted_ = false;
    Listener listener_;
};
