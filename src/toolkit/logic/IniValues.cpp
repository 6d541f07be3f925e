/*
 * Converts settings values between text and integers, booleans or raw bytes. Integer text goes to
 * a hexadecimal or decimal decoder by its prefix, and a decoder that refuses it makes the caller's
 * default the result. Booleans are read through the integer path, while byte strings use percent
 * escapes whose decoder accepts no raw byte that the encoder would have escaped.
 */
#include "toolkit/logic/IniValues.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<int> DecodeHex(std::string_view digits)
{
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // Leading zeros do not count towards the eight digits that fit 32 bits: "$0000000001" is
        // 1, but "$123456789" is refused.
        if (significant > 0 || digit != 0) {
            if (++significant > 8) {
                return std::nullopt;
            }
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    // The bit pattern as it is: "$FFFFFFFF" is -1.
    return static_cast<int>(value);
}

std::optional<int> DecodeDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Accumulated as a magnitude so that INT_MIN itself is accepted.
    const std::int64_t limit = negative
                                   ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                   : std::numeric_limits<int>::max();
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Checked after every digit, so the 64-bit magnitude cannot overflow however long the text
        // is. "-2147483648" passes and "2147483648" does not.
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace

int DecodeIniInteger(std::string_view text, int defaultValue)
{
    std::optional<int> value;
    if (text.starts_with('$')) {
        value = DecodeHex(text.substr(1));
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        value = DecodeHex(text.substr(2));
    } else {
        value = DecodeDecimal(text);
    }
    return value.value_or(defaultValue);
}

bool DecodeIniBool(std::string_view text, bool defaultValue)
{
    // Any nonzero number is true, "-1" and "$10" included; a word such as "true" is not a number
    // and gives the default.
    return DecodeIniInteger(text, defaultValue ? 1 : 0) != 0;
}

std::string EncodeIniInteger(int value)
{
    return std::to_string(value);
}

std::string EncodeIniBool(bool value)
{
    return value ? "1" : "0";
}

std::string EscapeIniBytes(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Blanks and quotes are escaped because reading an ini value may strip them at its ends,
        // and "%" so that decoding is unambiguous: "A b" becomes "A%20b".
        if (b > ' ' && b < 0x7F && c != '%' && c != '"' && c != '\'') {
            text += c;
        } else {
            text += '%';
            text += Digits[b >> 4];
            text += Digits[b & 15];
        }
    }
    return text;
}

std::optional<std::string> UnescapeIniBytes(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (text[i] != '%') {
            if (b <= ' ' || b >= 0x7F || text[i] == '"' || text[i] == '\'')
                return std::nullopt;
            bytes += text[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" at the end is refused, as is "%G1";
        // lower-case digits are accepted.
        const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return bytes;
}
