#include "toolkit/logic/IniText.h"

#include "toolkit/logic/DbcsText.h"

#include <vector>

namespace {

constexpr std::string_view NewLine = "\r\n";

// What the profile functions skip around names and values: white space and Ctrl-Z, the end of
// file mark of old editors.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folds only characters of their own: the trail byte of a double-byte character may look
// like a letter.
bool SameName(std::string_view a, std::string_view b, LeadBytePredicate isLead)
{
    if (a.size() != b.size())
        return false;
    bool trail = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (trail ? a[i] != b[i] : AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
        trail = !trail && isLead(static_cast<unsigned char>(a[i]));
    }
    return true;
}

// Where a character of its own equal to c first (or last) occurs; npos when none.
std::size_t FindCharacter(std::string_view text, char c, LeadBytePredicate isLead,
                          bool last = false)
{
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == c) {
            found = i;
            if (!last)
                break;
        }
        if (isLead(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return found;
}

struct Line {
    std::size_t begin; // first byte
    std::size_t end;   // just past the text, before the line break
    std::size_t next;  // just past the line break
};

std::vector<Line> SplitLines(std::string_view file)
{
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < file.size()) {
        std::size_t end = file.find_first_of("\r\n", begin);
        std::size_t next = end;
        if (end == std::string_view::npos) {
            end = next = file.size();
        } else {
            next = end + 1;
            if (file[end] == '\r' && next < file.size() && file[next] == '\n')
                ++next;
        }
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

// The section a line opens, if it opens one: the name ends at the line's last "]", and a line
// without one is not a section's.
std::optional<std::string_view> SectionName(std::string_view line, LeadBytePredicate isLead)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = FindCharacter(line, ']', isLead, true);
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, close));
}

// The line's key and the text after its "=", if it holds a value.
std::optional<std::pair<std::string_view, std::string_view>> KeyAndValue(std::string_view line,
                                                                         LeadBytePredicate isLead)
{
    const std::size_t equals = FindCharacter(line, '=', isLead);
    if (equals == std::string_view::npos)
        return std::nullopt;
    return std::pair{Trim(line.substr(0, equals)), line.substr(equals + 1)};
}

std::string_view Unquoted(std::string_view value)
{
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Where the named section's lines are: the line after its header to the line before the next
// header. Absent when the file has no such section.
struct SectionLines {
    std::size_t first;
    std::size_t last; // one past
};

std::optional<SectionLines> FindSection(std::string_view file, const std::vector<Line>& lines,
                                        std::string_view section, LeadBytePredicate isLead)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name =
            SectionName(file.substr(lines[i].begin, lines[i].end - lines[i].begin), isLead);
        if (!name || !SameName(*name, section, isLead))
            continue;
        std::size_t last = i + 1;
        while (last < lines.size() &&
               !SectionName(file.substr(lines[last].begin, lines[last].end - lines[last].begin),
                            isLead))
            ++last;
        return SectionLines{i + 1, last};
    }
    return std::nullopt;
}

std::string_view TextOf(std::string_view file, const Line& line)
{
    return file.substr(line.begin, line.end - line.begin);
}

} // namespace

std::optional<std::string> IniFindValue(std::string_view file, std::string_view section,
                                        std::string_view key, LeadBytePredicate isLead)
{
    const std::vector<Line> lines = SplitLines(file);
    const auto found = FindSection(file, lines, Trim(section), isLead);
    if (!found)
        return std::nullopt;
    for (std::size_t i = found->first; i < found->last; ++i) {
        const auto entry = KeyAndValue(TextOf(file, lines[i]), isLead);
        if (entry && SameName(entry->first, Trim(key), isLead))
            return std::string(Unquoted(entry->second));
    }
    return std::nullopt;
}

std::string IniSetValue(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value, LeadBytePredicate isLead)
{
    section = Trim(section);
    key = Trim(key);
    const std::vector<Line> lines = SplitLines(file);
    const auto found = FindSection(file, lines, section, isLead);
    std::string result;
    if (!found) {
        result = file;
        if (!result.empty() && result.back() != '\n' && result.back() != '\r')
            result += NewLine;
        result.append("[").append(section).append("]").append(NewLine);
        result.append(key).append("=").append(value).append(NewLine);
        return result;
    }
    for (std::size_t i = found->first; i < found->last; ++i) {
        const auto entry = KeyAndValue(TextOf(file, lines[i]), isLead);
        if (!entry || !SameName(entry->first, key, isLead))
            continue;
        // The key keeps its own spelling; only what follows "=" changes.
        const std::size_t valueStart = lines[i].end - entry->second.size();
        result.append(file.substr(0, valueStart)).append(value);
        result.append(file.substr(lines[i].end));
        return result;
    }
    // After the section's last line that is not blank, so blank lines before the next section
    // stay between them.
    std::size_t after = found->first - 1;
    for (std::size_t i = found->first; i < found->last; ++i)
        if (!Trim(TextOf(file, lines[i])).empty())
            after = i;
    const Line& line = lines[after];
    result.append(file.substr(0, line.end));
    const bool hasBreak = line.next > line.end;
    result.append(hasBreak ? file.substr(line.end, line.next - line.end) : NewLine);
    result.append(key).append("=").append(value).append(NewLine);
    result.append(file.substr(line.next));
    return result;
}

std::vector<std::string> IniSectionNames(std::string_view file, LeadBytePredicate isLead)
{
    std::vector<std::string> names;
    for (const Line& line : SplitLines(file))
        if (const auto name = SectionName(TextOf(file, line), isLead))
            names.emplace_back(*name);
    return names;
}

std::string IniEraseSection(std::string_view file, std::string_view section,
                            LeadBytePredicate isLead)
{
    section = Trim(section);
    std::string result;
    bool erasing = false;
    for (const Line& line : SplitLines(file)) {
        if (const auto name = SectionName(TextOf(file, line), isLead))
            erasing = SameName(*name, section, isLead);
        if (!erasing)
            result.append(file.substr(line.begin, line.next - line.begin));
    }
    return result;
}

std::string IniQuotedValue(std::string_view value)
{
    if (Unquoted(value) == value)
        return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted.append("\"").append(value).append("\"");
    return quoted;
}
