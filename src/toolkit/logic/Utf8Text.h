#pragma once
// UTF-8 text, the program's own, measured the way code page 932 measures it. Limits and splits
// that were set in that code page's bytes (a face name, the tray tip, the middle of a gradation)
// stay where they were on every system.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
