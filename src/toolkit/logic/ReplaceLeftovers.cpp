/*
 * Recognises leftover names by taking them apart from the front, then sorts a list of leftovers
 * into those to try and those to keep. The plan works on names and times alone and touches no
 * file, so it holds indexes into the caller's list, which must stay in the same order while the
 * plan is used.
 */
#include "toolkit/logic/ReplaceLeftovers.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

// Decimal digits up to the next "."; the text after them through rest.
std::optional<unsigned long long> Number(std::string_view& rest)
{
    std::size_t digits = 0;
    unsigned long long value = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        value = value * 10 + static_cast<unsigned>(rest[digits] - '0');
        // Ten digits are enough for 4294967295, the largest process ID accepted. An eleventh ends
        // the parse long before value could overflow.
        if (++digits > 10)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    rest.remove_prefix(digits);
    return value;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// As file names compare: ASCII letters in either case.
bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return Lower(x) == Lower(y); });
}

// Takes text (lower case) from the front of rest.
bool Take(std::string_view& rest, std::string_view text)
{
    if (rest.size() < text.size() || !SameName(rest.substr(0, text.size()), text))
        return false;
    rest.remove_prefix(text.size());
    return true;
}

} // namespace

std::optional<ReplaceLeftover> ParseReplaceLeftover(std::string_view afterFileName)
{
    std::string_view rest = afterFileName;
    if (!Take(rest, "."))
        return std::nullopt;
    const std::optional<unsigned long long> process = Number(rest);
    // Ten digits can still be too many for 32 bits: 4294967296 is refused here, before the cast
    // below could cut it to 0.
    if (!process || *process > std::numeric_limits<std::uint32_t>::max() || !Take(rest, "."))
        return std::nullopt;
    // The counter only has to be a number; its value is dropped.
    if (!Number(rest) || !Take(rest, ".new"))
        return std::nullopt;
    if (rest.empty())
        return ReplaceLeftover{static_cast<std::uint32_t>(*process), false};
    if (Take(rest, ".old") && rest.empty())
        return ReplaceLeftover{static_cast<std::uint32_t>(*process), true};
    return std::nullopt;
}

ReplaceLeftoverPlan PlanReplaceLeftovers(bool FilePresent,
                                         std::span<const ReplaceLeftoverFile> Leftovers)
{
    // Finds the entry named like this one plus ".old", in either case.
    const auto backupOf = [&](std::size_t file) -> std::optional<std::size_t> {
        const std::string backup = std::string(Leftovers[file].AfterFileName) + ".old";
        for (std::size_t i = 0; i < Leftovers.size(); ++i)
            if (SameName(Leftovers[i].AfterFileName, backup))
                return i;
        return std::nullopt;
    };
    std::vector<std::size_t> wholeNew, backups;
    for (std::size_t i = 0; i < Leftovers.size(); ++i) {
        const std::optional<ReplaceLeftover> leftover =
            ParseReplaceLeftover(Leftovers[i].AfterFileName);
        // A new file without a backup enters neither list, and so neither Restore nor Keep.
        if (leftover && leftover->Backup)
            backups.push_back(i);
        else if (leftover && backupOf(i))
            wholeNew.push_back(i);
    }
    const auto latestFirst = [&](std::vector<std::size_t>& files) {
        std::stable_sort(files.begin(), files.end(), [&](std::size_t a, std::size_t b) {
            return Leftovers[a].Written > Leftovers[b].Written;
        });
    };
    latestFirst(wholeNew);
    latestFirst(backups);

    // With a new file at index 0 and its backup at 1, a missing file gives Restore {0, 1} and a
    // present one {0}; Keep is {0, 1} in both cases.
    ReplaceLeftoverPlan plan{wholeNew, {}};
    if (!FilePresent)
        plan.Restore.insert(plan.Restore.end(), backups.begin(), backups.end());
    plan.Keep = plan.Restore;
    // The backups are not in Restore here, so they are added by hand. backupOf has a value for
    // each of these, as only files with a backup entered wholeNew.
    if (FilePresent)
        for (const std::size_t file : wholeNew)
            plan.Keep.push_back(*backupOf(file));
    return plan;
}
