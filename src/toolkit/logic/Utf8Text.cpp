#include "toolkit/logic/Utf8Text.h"

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the character that starts at offset.
std::size_t LengthAt(std::string_view text, std::size_t offset)
{
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (offset + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[offset + i])))
            return 1;
    return length;
}

} // namespace

std::vector<int> Utf8CharacterLengths(std::string_view text)
{
    std::vector<int> lengths;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t length = LengthAt(text, offset);
        lengths.push_back(static_cast<int>(length));
        offset += length;
    }
    return lengths;
}

int Utf8CharacterCount(std::string_view text)
{
    int count = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += LengthAt(text, offset))
        ++count;
    return count;
}

int Cp932Length(std::string_view character)
{
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
        return 1;
    // U+FF61 to U+FF9F, the half-width katakana: EF BD A1-BF and EF BE 80-9F.
    if (character.size() == 3 && character[0] == '\xEF') {
        const auto second = static_cast<unsigned char>(character[1]);
        const auto third = static_cast<unsigned char>(character[2]);
        if ((second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F))
            return 1;
    }
    return 2;
}

std::string TruncateCp932(std::string_view text, std::size_t maxBytes)
{
    std::size_t end = 0;
    std::size_t used = 0;
    while (end < text.size()) {
        const std::size_t length = LengthAt(text, end);
        used += static_cast<std::size_t>(Cp932Length(text.substr(end, length)));
        if (used > maxBytes)
            break;
        end += length;
    }
    return std::string(text.substr(0, end));
}

std::size_t Utf8GradationSplit(std::string_view text)
{
    std::size_t total = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t length = LengthAt(text, offset);
        total += static_cast<std::size_t>(Cp932Length(text.substr(offset, length)));
        offset += length;
    }
    // The first piece takes every character that starts before half the length.
    const std::size_t half = total / 2;
    std::size_t offset = 0;
    for (std::size_t at = 0; offset < text.size() && at < half;) {
        const std::size_t length = LengthAt(text, offset);
        at += static_cast<std::size_t>(Cp932Length(text.substr(offset, length)));
        offset += length;
    }
    return offset;
}
