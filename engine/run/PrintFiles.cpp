// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PrintFiles.h"

#include "FileSystem.h"
#include "run/RunLogFile.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kUnfinished = ", unfinished";

// A result file of one source, by what its name says.
struct ResultName {
    int part = 0; ///< 0 for the whole result
    bool unfinished = false;
    std::string extension;
};

// A positive whole number written plainly ("7", not "07" or "+7"); nullopt otherwise.
std::optional<int> PlainNumber(std::string_view text)
{
    int value = 0;
    if (text.empty() || text.front() == '0')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "<base> (Result[ n][, unfinished]).jpg|.bmp", as the runs write them.
std::optional<ResultName> ParseResultName(std::string_view name, std::string_view base)
{
    const std::string_view prefix = " (Result";
    if (!name.starts_with(base) || name.size() < base.size() + prefix.size() + 5)
        return std::nullopt;
    name.remove_prefix(base.size());
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    ResultName result;
    result.extension = std::string(name.substr(name.size() - 4));
    if (result.extension != ".jpg" && result.extension != ".bmp")
        return std::nullopt;
    name.remove_suffix(4);
    if (!name.ends_with(')'))
        return std::nullopt;
    name.remove_suffix(1);
    if (name.ends_with(kUnfinished)) {
        result.unfinished = true;
        name.remove_suffix(kUnfinished.size());
    }
    if (name.empty())
        return result;
    if (!name.starts_with(' '))
        return std::nullopt;
    const std::optional<int> part = PlainNumber(name.substr(1));
    if (!part)
        return std::nullopt;
    result.part = *part;
    return result;
}

// k of "<base> (Earlier k, ...", or 0.
int EarlierSet(std::string_view name, std::string_view base)
{
    const std::string_view prefix = " (Earlier ";
    if (!name.starts_with(base) || !name.substr(base.size()).starts_with(prefix))
        return 0;
    name.remove_prefix(base.size() + prefix.size());
    return PlainNumber(name.substr(0, name.find(','))).value_or(0);
}

} // namespace

std::string UnfinishedResultPath(const std::string& finalPath)
{
    std::string path = finalPath;
    const std::size_t close = path.rfind(')');
    if (close != std::string::npos)
        path.insert(close, kUnfinished);
    return path;
}

bool MoveFiles(const std::vector<FileMove>& moves)
{
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (!RenameFile(moves[i].from, moves[i].to)) {
            UndoMoves({moves.begin(), moves.begin() + std::ptrdiff_t(i)});
            return false;
        }
    }
    return true;
}

void UndoMoves(const std::vector<FileMove>& moves)
{
    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
        RenameFile(move->to, move->from);
}

std::vector<FileMove> ResultFilesAside(const std::string& folder, const std::string& base,
                                       ResultNames which)
{
    const std::vector<std::string> names = FindFiles(folder, "*");
    int set = 0;
    for (const std::string& name : names)
        set = std::max(set, EarlierSet(name, base));
    ++set;
    std::vector<std::pair<ResultName, std::string>> found;
    for (const std::string& name : names)
        if (const auto result = ParseResultName(name, base);
            result && result->unfinished == (which == ResultNames::Unfinished))
            found.emplace_back(*result, name);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first.part < b.first.part; });

    std::vector<FileMove> moves;
    for (const auto& [result, name] : found) {
        std::string aside = base;
        aside.append(" (Earlier ").append(std::to_string(set)).append(", Result");
        if (result.part > 0)
            aside.append(" ").append(std::to_string(result.part));
        if (result.unfinished)
            aside.append(kUnfinished);
        aside.append(")").append(result.extension);
        moves.push_back({FileInFolder(folder, name), FileInFolder(folder, aside)});
    }
    return moves;
}
