#include "toolkit/logic/IniText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Code page 932: ア and ヂ differ only in a trail byte that looks like "A" and "a"; the trail
// byte of ゾ is "]".
#define JA_A "\x83\x41"
#define JA_DI "\x83\x61"
#define JA_ZO "\x83\x5D"

const std::string File = "; comment\r\n"
                         "[Window]\r\n"
                         "Left=10\r\n"
                         "  Top =  20  \r\n"
                         "Name=\"quoted value\"\r\n"
                         "Single='x'\r\n"
                         "Half=\"open\r\n"
                         "Empty=\r\n"
                         "no equals sign\r\n"
                         "\r\n"
                         "[ Clock ]\r\n"
                         "FN=" JA_A "\r\n"
                         "[" JA_ZO "]\r\n" JA_A "=first\r\n" JA_DI "=second\r\n"
                         "[window]\r\n"
                         "Left=99\r\n"
                         "Later=1\r\n";

// Hand-edited files, as the profile functions read them: a "[" line without "]" is no section,
// a section name runs to the line's last "]", and Ctrl-Z, vertical tabs and form feeds are blanks.
const std::string HandEdited = "[A]\r\n"
                               "k=1\x1A\r\n"
                               "[B\r\n"
                               "x=2\r\n"
                               "[c=3\r\n"
                               "[a]b]\r\n"
                               "y=\v4\v\r\n"
                               "z= \f5\x1A\t\r\n"
                               "\x1A[d]\x1A\r\n"
                               "w=6\r\n"
                               "\x1A";

} // namespace

TEST(IniText, FindsValuesAsTheProfileFunctionsDo)
{
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"Window", "Left", "10"},
        {"WINDOW", "left", "10"},           // names without regard to case, first section wins
        {"Window", "Top", "20"},            // blanks around names and values do not count
        {"Window", "Name", "quoted value"}, // matching quotes go
        {"Window", "Single", "x"},
        {"Window", "Half", "\"open"}, // a lone quote stays
        {"Window", "Empty", ""},      // present and empty is not missing
        {"Window", "no equals sign", std::nullopt},
        {"Window", "Later", std::nullopt}, // only the first section of a name is read
        {"Window", "FN", std::nullopt},    // keys of other sections are not this section's
        {"Clock", "FN", JA_A},
        {"Missing", "Left", std::nullopt},
        {JA_ZO, JA_A, "first"},   // a "]" trail byte does not close the name
        {JA_ZO, JA_DI, "second"}, // trail bytes are not case folded
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniFindValue(File, c.section, c.key), c.value) << c.section << "/" << c.key;
    const Case handEdited[] = {
        {"A", "k", "1"},   {"A", "x", "2"},          {"B", "x", std::nullopt}, {"A", "[c", "3"},
        {"a]b", "y", "4"}, {"a", "y", std::nullopt}, {"a]b", "z", "5"},        {"d", "w", "6"},
    };
    for (const Case& c : handEdited)
        EXPECT_EQ(IniFindValue(HandEdited, c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(IniSetValue(HandEdited, "a]b", "y", "7"),
              "[A]\r\nk=1\x1A\r\n[B\r\nx=2\r\n[c=3\r\n[a]b]\r\ny=7\r\nz= \f5\x1A\t\r\n"
              "\x1A[d]\x1A\r\nw=6\r\n\x1A");
    EXPECT_EQ(IniFindValue("", "Window", "Left"), std::nullopt);
    EXPECT_EQ(IniFindValue("[Window]\nLeft=5", "Window", "Left"), "5") << "bare line feeds";
}

TEST(IniText, ChangesOneLineAndKeepsEverythingElse)
{
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    const Case cases[] = {
        {"new file", "", "Window", "Left", "1", "[Window]\r\nLeft=1\r\n"},
        {"value replaced, key spelling kept", "[Window]\r\nleft=1\r\nTop=2\r\n", "WINDOW", "Left",
         "30", "[Window]\r\nleft=30\r\nTop=2\r\n"},
        {"blanks before the value go with it", "[W]\r\nLeft =  1  \r\n", "W", "Left", "2",
         "[W]\r\nLeft =2\r\n"},
        {"key added after the section's last line, before the blank line",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"key added to the last section without a final line break", "[A]\r\nx=1", "A", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n"},
        {"key added to an empty section", "[A]\r\n[B]\r\n", "A", "z", "3", "[A]\r\nz=3\r\n[B]\r\n"},
        {"section added at the end", "; note\r\n[A]\r\nx=1\r\n", "B", "y", "2",
         "; note\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"section added after a last line without a break", "[A]\r\nx=1", "B", "y", "2",
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"line feeds kept", "[A]\nx=1\ny=2\n", "A", "x", "5", "[A]\nx=5\ny=2\n"},
        {"double-byte value", "[A]\r\nFN=x\r\n", "A", "FN", JA_ZO JA_A,
         "[A]\r\nFN=" JA_ZO JA_A "\r\n"},
        {"empty value", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n"},
    };
    for (const Case& c : cases) {
        const std::string after = IniSetValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(IniFindValue(after, c.section, c.key), c.value) << c.name;
        EXPECT_EQ(IniSetValue(after, c.section, c.key, c.value), after) << c.name << ": again";
    }
}

// A value written through its quoted form reads back whole, whatever its ends; one reading would
// cut is quoted, any other is written as it stands.
TEST(IniText, AValueWrittenQuotedWhereNeededReadsBackWhole)
{
    const struct {
        const char* value;
        bool quoted;
    } cases[] = {
        {"H:mm:ss", false},
        {"'<'H:mm:ss'>'", true},
        {"'" JA_A "'d'" JA_A "'", true},
        {"\"x\"", true},
        {"'x\"", false},
        {"\"open", false},
        {" H:mm ", true},
        {"H:mm\t", true},
        {"   ", true},
        {"'", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::string written = IniQuotedValue(c.value);
        EXPECT_EQ(written != c.value, c.quoted) << c.value;
        const std::string file =
            IniSetValue("[Clock]\r\nFormat=old\r\n", "Clock", "Format", written);
        EXPECT_EQ(IniFindValue(file, "Clock", "Format"), c.value) << c.value;
    }
}

TEST(IniText, ListsAndErasesSectionsAsTheProfileFunctionsDo)
{
    EXPECT_EQ(IniSectionNames(File),
              (std::vector<std::string>{"Window", "Clock", JA_ZO, "window"}));
    EXPECT_EQ(IniSectionNames(HandEdited), (std::vector<std::string>{"A", "a]b", "d"}));
    EXPECT_TRUE(IniSectionNames("; no section\r\nx=1\r\n").empty());

    // Every section of the name goes, with its lines up to the next header; the rest stays.
    EXPECT_EQ(IniEraseSection(File, " WINDOW "),
              "; comment\r\n"
              "[ Clock ]\r\n"
              "FN=" JA_A "\r\n"
              "[" JA_ZO "]\r\n" JA_A "=first\r\n" JA_DI "=second\r\n");
    // "]" as a trail byte does not end the name.
    EXPECT_EQ(IniEraseSection("[" JA_ZO "]\r\nx=1\r\n[B]\r\ny=2", JA_ZO), "[B]\r\ny=2");
    EXPECT_EQ(IniEraseSection("[A]\nx=1\n[B]\ny=2\n", "B"), "[A]\nx=1\n");
    EXPECT_EQ(IniEraseSection(HandEdited, "B"), HandEdited) << "no such section";
}
