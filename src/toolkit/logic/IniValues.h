#pragma once
// Reading and writing the numbers and switches of the settings file.

#include <optional>
#include <string>
#include <string_view>

// Decimal with an optional "+" or "-", or hexadecimal (any 32-bit pattern, at most 8 significant
// digits) after "$", "0x" or "0X". Anything else gives defaultValue; surrounding blanks are not
// accepted, because the profile functions have already stripped them.
int DecodeIniInteger(std::string_view text, int defaultValue);

// An integer as above, with 1 or 0 as the default; any non-zero value is true.
bool DecodeIniBool(std::string_view text, bool defaultValue);

std::string EncodeIniInteger(int value);
std::string EncodeIniBool(bool value); // "1" or "0"

// Any bytes as printable ASCII that every code page holds and the profile functions keep as they
// are: "%" followed by two hexadecimal digits for a byte outside "!" to "~", and for "%" and the
// quotes.
std::string EscapeIniBytes(std::string_view bytes);
// The bytes back; none when the text is not such an escape.
std::optional<std::string> UnescapeIniBytes(std::string_view text);
