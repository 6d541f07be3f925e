#include "toolkit/logic/ReplaceLeftovers.h"

#include <limits>

namespace {

// Decimal digits up to the next "."; the text after them through rest.
std::optional<unsigned long long> Number(std::string_view& rest)
{
    std::size_t digits = 0;
    unsigned long long value = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        value = value * 10 + static_cast<unsigned>(rest[digits] - '0');
        if (++digits > 10)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    rest.remove_prefix(digits);
    return value;
}

bool Take(std::string_view& rest, std::string_view text)
{
    if (rest.size() < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = rest[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != text[i])
            return false;
    }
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
    if (!process || *process > std::numeric_limits<std::uint32_t>::max() || !Take(rest, "."))
        return std::nullopt;
    if (!Number(rest) || !Take(rest, ".new"))
        return std::nullopt;
    if (rest.empty())
        return ReplaceLeftover{static_cast<std::uint32_t>(*process), false};
    if (Take(rest, ".old") && rest.empty())
        return ReplaceLeftover{static_cast<std::uint32_t>(*process), true};
    return std::nullopt;
}
