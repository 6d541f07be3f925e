#pragma once
// The settings file's text as bytes in code page 932 (or UTF-8, for a file kept in UTF-16), read
// and changed the way the platform's profile functions do it for this program's files: a line
// that starts with "[" and holds a "]" opens a section named by the text up to its last "]", a
// line "key=value" holds a value, names match without regard to ASCII case, blanks (spaces, tabs,
// vertical tabs, form feeds and the old end-of-file mark Ctrl-Z) around names and values do not
// count, and a value in matching quotes loses them. A change touches one line, or adds one, and
// keeps every other byte of the file.

#include "toolkit/logic/DbcsText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The value of the first key of that name in the first section of that name; none when either
// is missing.
std::optional<std::string> IniFindValue(std::string_view file, std::string_view section,
                                        std::string_view key,
                                        LeadBytePredicate isLead = IsCp932LeadByte);

// The file with the key's value set: the key's line rewritten, or a line added at the end of the
// section, or the section added at the end of the file.
std::string IniSetValue(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value, LeadBytePredicate isLead = IsCp932LeadByte);

// The names of the file's sections in file order, as written (a name may come twice).
std::vector<std::string> IniSectionNames(std::string_view file,
                                         LeadBytePredicate isLead = IsCp932LeadByte);

// The file without any section of that name: each one's header and lines up to the next header
// go, as the profile functions remove a section.
std::string IniEraseSection(std::string_view file, std::string_view section,
                            LeadBytePredicate isLead = IsCp932LeadByte);

// The value as a line holds it so that reading gives it back whole: in double quotes where its
// ends are blanks or a pair of matching quotes, which reading drops.
std::string IniQuotedValue(std::string_view value);
