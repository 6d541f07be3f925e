#include "toolkit/logic/DbcsText.h"
#include "toolkit/logic/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The same texts in UTF-8 and in code page 932: the UTF-8 measures must cut where the code page
// 932 ones cut, character for character.
struct Pair {
    const char* name;
    std::string utf8;
    std::string cp932;
};

const std::vector<Pair>& Pairs()
{
    static const std::vector<Pair> pairs = {
        {"empty", "", ""},
        {"ascii", "12:34:56", "12:34:56"},
        {"kana", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", "\x82\xA0\x82\xA2\x82\xA4"},
        {"mixed",
         "a\xE3\x81\x82"
         "b",
         "a\x82\xA0"
         "b"},
        {"time with designator", "\xE5\x8D\x88\xE5\x89\x8D 7:08:09", "\x8C\xDF\x91\x4F 7:08:09"},
        {"half-width katakana", "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBE\x9D", "\xB1\xB2\xDD"},
        {"kanji with a trail byte in the lead range",
         "\xE4\xBA\x9C"
         "ab",
         "\x88\x9F"
         "ab"},
        {"face name",
         "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83"
         "\xE3\x82\xAF",
         "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E"},
    };
    return pairs;
}

// The UTF-8 characters that make up the first `bytes` bytes, as a count.
int CharactersIn(const std::string& text, std::size_t bytes)
{
    return Utf8CharacterCount(std::string_view(text).substr(0, bytes));
}

} // namespace

TEST(Utf8Text, CharacterLengthsStepOverWholeSequences)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"ascii", "ab", {1, 1}},
        {"two three four", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", {2, 3, 4}},
        {"cut sequence at the end", "a\xE3\x81", {1, 1, 1}},
        {"stray continuation byte",
         "\x80"
         "a",
         {1, 1}},
        {"lead without continuation",
         "\xE3"
         "ab",
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8CharacterLengths(c.text), c.lengths) << c.name;
        EXPECT_EQ(Utf8CharacterCount(c.text), static_cast<int>(c.lengths.size())) << c.name;
    }
}

TEST(Utf8Text, Cp932LengthsOfCharacters)
{
    EXPECT_EQ(Cp932Length("a"), 1);
    EXPECT_EQ(Cp932Length("\xEF\xBD\xA1"), 1); // U+FF61, first half-width katakana
    EXPECT_EQ(Cp932Length("\xEF\xBE\x9F"), 1); // U+FF9F, last
    EXPECT_EQ(Cp932Length("\xEF\xBD\xA0"), 2); // U+FF60, just before
    EXPECT_EQ(Cp932Length("\xEF\xBE\xA0"), 2); // U+FFA0, just after
    EXPECT_EQ(Cp932Length("\xE3\x81\x82"), 2);
    EXPECT_EQ(Cp932Length("\xC3\xA9"), 2);
}

TEST(Utf8Text, CutsWhereCodePage932Cuts)
{
    for (const Pair& p : Pairs()) {
        const int characters = CharacterCount(p.cp932, IsCp932LeadByte);
        EXPECT_EQ(Utf8CharacterCount(p.utf8), characters) << p.name;

        const int split = GradationSplit(p.cp932, IsCp932LeadByte);
        EXPECT_EQ(
            CharactersIn(p.utf8, Utf8GradationSplit(p.utf8)),
            CharacterCount(p.cp932.substr(0, static_cast<std::size_t>(split)), IsCp932LeadByte))
            << p.name;

        for (std::size_t limit = 0; limit <= p.cp932.size() + 1; ++limit) {
            const std::string cut = TruncateCp932(p.utf8, limit);
            EXPECT_EQ(
                Utf8CharacterCount(cut),
                CharacterCount(TruncateBytes(p.cp932, limit, IsCp932LeadByte), IsCp932LeadByte))
                << p.name << " limit " << limit;
            EXPECT_EQ(p.utf8.compare(0, cut.size(), cut), 0) << p.name;
        }
    }
}

namespace {

TEST(Utf8Text, UnpairedSurrogatesGoThereAndBackAndOnlyInvalidBytesAreReplaced)
{
    struct Case {
        const char* name;
        std::u16string wide;
        std::string utf8;
    };
    const Case cases[] = {
        {"plain", u"a\u3042", "a\xE3\x81\x82"},
        {"valid pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"lone high", u"x\xD800y", "x\xED\xA0\x80y"},
        {"lone low", u"\xDFFFz", "\xED\xBF\xBFz"},
        {"high at the end", u"ab\xDBFF", "ab\xED\xAF\xBF"},
        {"reversed pair", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
        {"two highs then a pair", u"\xD800\xD800\xDC00", "\xED\xA0\x80\xF0\x90\x80\x80"},
        {"highest code point", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8FromUtf16(c.wide), c.utf8) << c.name;
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.wide) << c.name;
        EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(c.wide)), c.wide) << c.name;
    }

    // Bytes that are no UTF-8: each maximal part of a broken sequence is one U+FFFD.
    const struct {
        const char* name;
        std::string utf8;
        std::u16string wide;
    } invalid[] = {
        {"stray continuation",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"cut three-byte", "\xE3\x81", u"\uFFFD"},
        {"cut then ASCII",
         "\xE3\x81"
         "a",
         u"\uFFFDa"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"FF", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : invalid)
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.wide) << c.name;
}

} // namespace
