/*
 * Checks the functions that measure, split, shorten and take apart double-byte text, using tables
 * of code page 932 strings. Each function is handed a predicate that tells lead bytes from others
 * and must walk from the start of the text, because a trail byte can look like a lead byte or a
 * backslash. Most tests pass IsCp932LeadByte; NoLeadBytes shows what the same bytes give when none
 * of them leads.
 */
#include "toolkit/logic/DbcsText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Code page 932 characters. The trail byte of 亜 (0x9F) lies in the lead-byte range, so a scan
// that judges a byte by its value alone, not by where the characters start, goes wrong on it.
#define JA_A "\x82\xA0"     // あ
// Each character is a string literal of its own, joined to its neighbours by the compiler. Written
// in one literal, a following "a" would be taken as another digit of the hexadecimal escape.
#define JA_I "\x82\xA2"     // い
#define JA_U "\x82\xA4"     // う
#define JA_KANJI "\x88\x9F" // 亜

// Makes each byte a character of its own, so results differ from those for code page 932 wherever
// a pair is present.
bool NoLeadBytes(unsigned char)
{
    return false;
}

} // namespace

TEST(DbcsText, CharacterLengthsFollowTheLeadBytes)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> lengths;
    };
    // A lead byte takes whatever byte follows it, even another lead byte: of three 0x82 the first
    // two pair up and the third, with nothing after it, counts as one byte.
    const Case cases[] = {
        {"empty", "", {}},
        {"single-byte", "abc", {1, 1, 1}},
        {"double-byte", JA_A JA_I JA_U, {2, 2, 2}},
        {"mixed", "a" JA_A "b", {1, 2, 1}},
        {"half-width katakana is single-byte", "\xB1\xB2", {1, 1}},
        {"trail byte in lead range", JA_KANJI "a", {2, 1}},
        {"trail byte in lead range twice", JA_KANJI JA_KANJI, {2, 2}},
        {"lone lead byte at the end", "a\x82", {1, 1}},
        {"lead byte followed by a lead byte", "\x82\x82\x82", {2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterLengths(c.text, IsCp932LeadByte), c.lengths) << c.name;
        EXPECT_EQ(CharacterCount(c.text, IsCp932LeadByte), static_cast<int>(c.lengths.size()))
            << c.name;
    }
}

TEST(DbcsText, GradationSplitNeverCutsACharacter)
{
    struct Case {
        const char* name;
        std::string text;
        int split;
    };
    // The split is half the byte count, rounded down, and moves forward past a character it would
    // cut. Three double-byte characters are 6 bytes; the middle, 3, lies inside the second one, so
    // the split is 4.
    const Case cases[] = {
        {"empty", "", 0},
        {"one byte", "a", 0},
        {"two bytes", "ab", 1},
        {"three bytes", "abc", 1},
        {"four bytes", "abcd", 2},
        {"one double-byte character", JA_A, 2},
        {"three double-byte characters", JA_A JA_I JA_U, 4},
        {"two double-byte characters", JA_A JA_I, 2},
        {"middle byte is single", "a" JA_A, 1},
        {"middle byte leads", JA_A "a", 2},
        {"middle byte leads after ascii", "a" JA_A "b", 3},
        {"middle byte is a trail in lead range", JA_KANJI JA_KANJI, 2},
        {"middle byte is a trail in lead range after ascii", "a" JA_KANJI JA_KANJI "b", 3},
        {"middle byte leads after trail in lead range", JA_KANJI JA_KANJI JA_KANJI, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GradationSplit(c.text, IsCp932LeadByte), c.split) << c.name;
    }
}

TEST(DbcsText, TruncateKeepsWholeCharacters)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    };
    // Unlike the split, a limit inside a character moves back: 5 bytes of three double-byte
    // characters keep 4. Text within the limit is returned whole, even with a lone lead byte at
    // its end.
    const Case cases[] = {
        {"fits", "abc", 5, "abc"},
        {"fits exactly", "abc", 3, "abc"},
        {"single-byte cut", "abcd", 2, "ab"},
        {"nothing left", JA_A JA_I, 0, ""},
        {"empty", "", 0, ""},
        {"would cut a character", "a" JA_A, 2, "a"},
        {"double-byte fits exactly", "a" JA_A, 3, "a" JA_A},
        {"between double-byte characters", JA_A JA_I JA_U, 4, JA_A JA_I},
        {"inside a double-byte character", JA_A JA_I JA_U, 5, JA_A JA_I},
        {"trail byte in lead range at the end", JA_KANJI JA_KANJI, 2, JA_KANJI},
        {"trail byte in lead range, cut after it", JA_KANJI JA_KANJI, 3, JA_KANJI},
        {"text ending in a lone lead byte that fits", "ab\x82", 3, "ab\x82"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateBytes(c.text, c.maxBytes, IsCp932LeadByte), c.expected) << c.name;
    }
}

TEST(DbcsText, FollowsTheGivenPredicate)
{
    const std::string text = JA_A JA_I JA_U;
    // With no lead bytes the 6 bytes are 6 characters, the middle stays at 3, and cutting at 3
    // leaves half a pair behind.
    EXPECT_EQ(CharacterCount(text, NoLeadBytes), 6);
    EXPECT_EQ(GradationSplit(text, NoLeadBytes), 3);
    EXPECT_EQ(TruncateBytes(text, 3, NoLeadBytes), "\x82\xA0\x82");
}

TEST(DbcsText, Cp932LeadByteRanges)
{
    struct Case {
        unsigned char byte;
        bool lead;
    };
    // Values on both sides of each edge of the two lead ranges, 0x81 to 0x9F and 0xE0 to 0xFC.
    const Case cases[] = {
        {0x00, false}, {'a', false}, {0x80, false}, {0x81, true},  {0x9F, true},  {0xA0, false},
        {0xDF, false}, {0xE0, true}, {0xFC, true},  {0xFD, false}, {0xFF, false},
    };
    for (const Case& c : cases) {
        // The cast makes the failure message show a number; an unsigned char would print as a
        // character.
        EXPECT_EQ(IsCp932LeadByte(c.byte), c.lead) << std::hex << static_cast<int>(c.byte);
    }
}

// 表 and ソ end in 0x5C, the byte of "\"; 時計 does not.
#define JA_HYO "\x95\x5C"           // 表
#define JA_SO "\x83\x5C"            // ソ
#define JA_TOKEI "\x8E\x9E\x8C\x76" // 時計

TEST(DbcsText, PathPartsStepOverDoubleByteCharacters)
{
    struct Case {
        const char* name;
        std::string path;
        std::string fileName;
        std::string extension;
    };
    // The extension runs from the last dot of the file name, so a dot in a folder does not count.
    // A drive's colon ends the folder part just as a backslash does.
    const Case cases[] = {
        {"plain", "C:\\dir\\QIM.EXE", "QIM.EXE", ".EXE"},
        {"second byte 0x5C in the file name", "C:\\dir\\" JA_TOKEI JA_HYO ".EXE",
         JA_TOKEI JA_HYO ".EXE", ".EXE"},
        {"second byte 0x5C ending a folder name", "C:\\" JA_SO "\\a.b\\photo", "photo", ""},
        {"dot before a double-byte 0x5C is no folder end", "C:\\x." JA_HYO "y", "x." JA_HYO "y",
         "." JA_HYO "y"},
        {"drive only", "C:", "", ""},
        {"no folder", JA_HYO ".jpg", JA_HYO ".jpg", ".jpg"},
        {"lone lead byte at the end", "C:\\a\\b.\x95", "b.\x95", ".\x95"},
        {"dot in a folder only", "C:\\my.pics\\" JA_SO, JA_SO, ""},
    };
    for (const Case& c : cases) {
        const std::size_t name = FileNameStart(c.path, IsCp932LeadByte);
        // substr throws for a start beyond the length, so both functions must stay within it. A
        // start equal to the length gives the empty name or extension.
        EXPECT_EQ(c.path.substr(name), c.fileName) << c.name;
        EXPECT_EQ(c.path.substr(ExtensionStart(c.path, IsCp932LeadByte)), c.extension) << c.name;
    }
    // Judged by value alone, 0x5C would split the name.
    EXPECT_EQ(FileNameStart(JA_TOKEI JA_HYO ".EXE", NoLeadBytes), 6u);
}
