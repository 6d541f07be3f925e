/*
 * Converts between UTF-16 and UTF-8 and measures UTF-8 text in the bytes code page 932 would need.
 * The measuring functions walk the text with LengthAt, which gives at least 1 for any byte, so
 * their loops move forward even through broken text. Cp932Length then weighs each piece that
 * LengthAt cuts off. The conversion to UTF-16 has a decoder of its own, because it must also build
 * the code point and replace what is ill-formed.
 */
#include "toolkit/logic/Utf8Text.h"

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the character that starts at offset.
std::size_t LengthAt(std::string_view text, std::size_t offset)
{
    // Continuation bytes and the leads C0, C1 and F5 to FF match no range below and keep length 1.
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A sequence cut off by the end of the text falls apart into single bytes: a final E3 81
    // counts as two characters.
    if (offset + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[offset + i])))
            return 1;
    return length;
}

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Takes code points up to 10FFFF, surrogates included, which go through the three-byte branch.
// U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    // A lower bound, since no unit gives less than one byte; text beyond ASCII makes the string
    // grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 (hexadecimal). The low half is used
            // up here, hence the extra step of i.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            // An unpaired surrogate is written as its own code point.
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // Length 0 marks a byte that cannot start a sequence. The loop below is then skipped and
        // that one byte is replaced.
        std::size_t length = 0;
        char32_t code = 0;
        // The range of the second byte that keeps the sequence well formed (surrogates allowed).
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            // E0 followed by less than A0, or F0 by less than 90, would spell a code point that
            // fits a shorter form; F4 followed by more than 8F would pass 10FFFF.
            if (lead == 0xE0)
                low = 0xA0;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        // Counts the bytes accepted so far, the lead included. A byte that does not fit is left
        // uncounted and is read again as the start of the next character: E3 81 41 gives one
        // U+FFFD and then "A".
        std::size_t taken = 1;
        bool complete = length > 0;
        for (; complete && taken < length; ++taken) {
            if (i + taken >= text.size()) {
                complete = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(text[i + taken]);
            const unsigned char min = taken == 1 ? low : 0x80;
            const unsigned char max = taken == 1 ? high : 0xBF;
            if (byte < min || byte > max) {
                complete = false;
                break;
            }
            code = (code << 6) | (byte & 0x3F);
        }
        if (!complete) {
            // The maximal part that could have begun a sequence, as one replacement character.
            out += u'\uFFFD';
            i += taken;
            continue;
        }
        if (code >= 0x10000) {
            // For 1F600 the remainder is F600: its upper ten bits, 3D, give D83D and its lower
            // ten, 200, give DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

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

// Expects a single character as LengthAt cuts it. A stray byte from 80 up counts as two.
int Cp932Length(std::string_view character)
{
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
        return 1;
    // U+FF61 to U+FF9F, the half-width katakana: EF BD A1-BF and EF BE 80-9F.
    if (character.size() == 3 && character[0] == '\xEF') {
        // EF BD B1 (U+FF71) counts one, while EF BD A0 (U+FF60), just below the range, counts two.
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
        // Counted before the check, so a two-byte character with one byte left is dropped whole:
        // "a" and one kanji cut to 2 bytes leave "a".
        used += static_cast<std::size_t>(Cp932Length(text.substr(end, length)));
        if (used > maxBytes)
            break;
        end += length;
    }
    return std::string(text.substr(0, end));
}

// Walks the text twice, first for the total and then up to half of it. For "a" and two kanji the
// total is 5 and half is 2; the walk passes "a" (1) and the first kanji (3) and returns offset 4.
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
