#pragma once
// Double-byte character scanning of ANSI text. Which bytes lead a two-byte character is asked of a
// predicate, so the code page stays the caller's business.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using LeadBytePredicate = bool (*)(unsigned char);

// Byte lengths of the characters of text: a lead byte that is not the last byte starts a 2-byte
// character (a lead byte at the very end is a character of its own).
std::vector<int> CharacterLengths(std::string_view text, LeadBytePredicate isLead);
int CharacterCount(std::string_view text, LeadBytePredicate isLead);

// Split point for a three-colour text gradation: byteLength/2 (truncated) as a 1-based position;
// if the byte at that position is the lead byte of a two-byte character, one byte further, so no
// character is cut. Returns the number of bytes in the first piece (0 for texts under 2 bytes).
int GradationSplit(std::string_view text, LeadBytePredicate isLead);

// Cut text to at most maxBytes without leaving a lone lead byte at the end. A text that already
// fits is returned as it is.
std::string TruncateBytes(std::string_view text, std::size_t maxBytes, LeadBytePredicate isLead);

// Where the file name of a path starts: just after the last "\\" or ":" that is a character of its
// own (the trail byte of a double-byte character may be 0x5C); 0 when there is none.
std::size_t FileNameStart(std::string_view path, LeadBytePredicate isLead);
// Where the extension starts: at the last "." of the file name; path.size() when there is none.
std::size_t ExtensionStart(std::string_view path, LeadBytePredicate isLead);

// 0x81-0x9F, 0xE0-0xFC: code page 932, for tests and native builds.
bool IsCp932LeadByte(unsigned char b);
