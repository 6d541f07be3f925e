// Fuzz target of the settings file's text (src/toolkit/logic/IniText.cpp): find and change on any
// bytes, sections, keys and values included, in code page 932 and in UTF-8 (a file kept in
// UTF-16). Checked: no crash or sanitizer report; where the line the change writes can be read
// back as that section, key and value, a read after the change gives the value, a second equal
// change changes nothing, and every other line keeps its bytes. Built and run by bench/fuzz.sh.
#include "toolkit/logic/DbcsText.h"
#include "toolkit/logic/IniText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool NoLeadBytes(unsigned char)
{
    return false;
}

// What readers skip around names and values.
constexpr std::string_view Blanks = " \t\v\f\x1A";

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Where the first character of its own equal to c is, scanning as a reader does.
std::size_t Find(std::string_view text, char c, LeadBytePredicate isLead)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == c)
            return i;
        if (isLead(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return std::string_view::npos;
}

// Whether "[section]" and "key=value" read back as those names and that value.
bool Writable(std::string_view section, std::string_view key, std::string_view value,
              LeadBytePredicate isLead)
{
    for (std::string_view part : {section, key, value})
        if (part.find_first_of("\r\n") != std::string_view::npos)
            return false;
    section = Trim(section);
    key = Trim(key);
    // The section's closing "]" (the last one: an inner "]" is part of the name) and the key's
    // "=" must be characters of their own.
    const std::string header = std::string(section) + "]";
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == ']')
            last = i;
        if (isLead(static_cast<unsigned char>(header[i])))
            ++i;
    }
    if (last != section.size())
        return false;
    if (Find(std::string(key) + "=", '=', isLead) != key.size())
        return false;
    // A key line that starts with "[" may read as a section.
    if (!key.empty() && key.front() == '[')
        return false;
    if (Trim(value) != value)
        return false;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return false;
    return true;
}

// The file's lines, each with its line break.
std::vector<std::string_view> Lines(std::string_view file)
{
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < file.size()) {
        std::size_t end = file.find_first_of("\r\n", begin);
        if (end == std::string_view::npos)
            end = file.size();
        else if (file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n')
            end += 2;
        else
            end += 1;
        lines.push_back(file.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

// The change replaced one line, or added a key line or a section with its key line; the line
// before an addition may have gained the line break it lacked.
bool OnlyItsLinesChanged(std::string_view before, std::string_view after)
{
    const std::vector<std::string_view> a = Lines(before);
    const std::vector<std::string_view> b = Lines(after);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const std::size_t removed = a.size() - head - tail;
    const std::size_t added = b.size() - head - tail;
    if (removed > 1 || added > removed + 2)
        return false;
    if (removed == 1 && added > 1) {
        // The old last line, now with a break.
        const std::string_view old = a[head];
        const std::string_view now = b[head];
        return now.substr(0, old.size()) == old && now.size() == old.size() + 2 &&
               now.substr(old.size()) == "\r\n";
    }
    return true;
}

} // namespace

// Input: a flags byte, three length bytes (section, key, value), those parts, then the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const LeadBytePredicate isLead = (data[0] & 1) ? NoLeadBytes : IsCp932LeadByte;
    const std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::size_t at = 0;
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t length = std::min<std::size_t>(data[1 + i] % 64, input.size() - at);
        parts[i] = input.substr(at, length);
        at += length;
    }
    const auto [section, key, value] = parts;
    const std::string_view file = input.substr(at);

    (void)IniFindValue(file, section, key, isLead);
    const std::string after = IniSetValue(file, section, key, value, isLead);
    if (!Writable(section, key, value, isLead))
        return 0;
    if (IniFindValue(after, section, key, isLead) != std::string(value))
        std::abort();
    if (IniSetValue(after, section, key, value, isLead) != after)
        std::abort();
    if (!OnlyItsLinesChanged(file, after))
        std::abort();
    return 0;
}
