#pragma once
// UTF-8 text, the program's own, measured the way code page 932 measures it. Limits and splits
// that were set in that code page's bytes (a face name, the tray tip, the middle of a gradation)
// stay where they were on every system.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-16 as UTF-8, losslessly: an unpaired surrogate (legal in Windows file names) takes the
// generalised form that UTF-8 gives code points (three bytes, ED A0 80 to ED BF BF; WTF-8), so that
// the text converts back to the same UTF-16.
std::string Utf8FromUtf16(std::u16string_view text);
// UTF-8 (with the generalised form of unpaired surrogates) as UTF-16. Each maximal part of an
// ill-formed sequence becomes one U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// Byte lengths of the characters of UTF-8 text. A byte that does not start a well-formed sequence
// is a character of its own, so that nothing is ever skipped.
std::vector<int> Utf8CharacterLengths(std::string_view text);
int Utf8CharacterCount(std::string_view text);

// Bytes the character takes in code page 932: one for ASCII and half-width katakana, two for
// everything else.
int Cp932Length(std::string_view character);

// Cut text to at most maxBytes code page 932 bytes, never through a character. A text that
// already fits is returned as it is.
std::string TruncateCp932(std::string_view text, std::size_t maxBytes);

// Split point for a three-colour text gradation, in code page 932 bytes as the label counts them:
// half the text's length, moved on to the end of the character it falls in. Returned as a byte
// offset into the UTF-8 text (0 for texts under 2 code page 932 bytes).
std::size_t Utf8GradationSplit(std::string_view text);
