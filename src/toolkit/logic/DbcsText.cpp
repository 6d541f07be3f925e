/*
 * Steps through text one character at a time, taking one or two bytes per step as the caller's
 * predicate decides. Each scan begins at a known character start and moves by whole characters,
 * because a byte seen alone cannot tell whether it leads, trails or stands by itself. Offsets and
 * lengths are in bytes throughout.
 */
#include "toolkit/logic/DbcsText.h"

namespace {

// Length of the character that starts at offset.
std::size_t LengthAt(std::string_view text, std::size_t offset, LeadBytePredicate isLead)
{
    const bool lead = isLead(static_cast<unsigned char>(text[offset]));
    return lead && offset + 1 < text.size() ? 2 : 1;
}

} // namespace

std::vector<int> CharacterLengths(std::string_view text, LeadBytePredicate isLead)
{
    std::vector<int> lengths;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t length = LengthAt(text, offset, isLead);
        lengths.push_back(static_cast<int>(length));
        offset += length;
    }
    return lengths;
}

int CharacterCount(std::string_view text, LeadBytePredicate isLead)
{
    int count = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += LengthAt(text, offset, isLead)) {
        ++count;
    }
    return count;
}

int GradationSplit(std::string_view text, LeadBytePredicate isLead)
{
    const std::size_t position = text.size() / 2; // 1-based: the byte text[position - 1]
    if (position == 0) {
        return 0;
    }
    // Lead-ness depends on where the characters start, not on the byte's value alone: the
    // trail byte of a two-byte character may lie in the lead range.
    std::size_t offset = 0;
    while (offset < position - 1) {
        offset += LengthAt(text, offset, isLead);
    }
    // If the loop stepped past position - 1, that byte is a trail byte and the split already falls
    // at a character's end. With bytes 61 82 A0 62 in code page 932, position is 2, offset stops
    // at 1 on the lead byte 82, and the result is 3.
    const bool startsDoubleByte = offset == position - 1 && LengthAt(text, offset, isLead) == 2;
    return static_cast<int>(startsDoubleByte ? position + 1 : position);
}

std::string TruncateBytes(std::string_view text, std::size_t maxBytes, LeadBytePredicate isLead)
{
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    std::size_t end = 0;
    // No bounds check is needed: end stays below maxBytes, which is below text.size() here. Two
    // double-byte characters cut to 3 bytes give 2.
    while (end < maxBytes) {
        const std::size_t length = LengthAt(text, end, isLead);
        if (end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return std::string(text.substr(0, end));
}

std::size_t FileNameStart(std::string_view path, LeadBytePredicate isLead)
{
    std::size_t start = 0;
    for (std::size_t offset = 0; offset < path.size();) {
        const std::size_t length = LengthAt(path, offset, isLead);
        if (length == 1 && (path[offset] == '\\' || path[offset] == ':'))
            start = offset + 1;
        offset += length;
    }
    return start;
}

std::size_t ExtensionStart(std::string_view path, LeadBytePredicate isLead)
{
    std::size_t dot = path.size();
    // Starting at the file name keeps a dot in a folder name from counting.
    for (std::size_t offset = FileNameStart(path, isLead); offset < path.size();) {
        const std::size_t length = LengthAt(path, offset, isLead);
        if (length == 1 && path[offset] == '.')
            dot = offset;
        offset += length;
    }
    return dot;
}

bool IsCp932LeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
