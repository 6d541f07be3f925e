#include "app/logic/TimePattern.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string Gozen = "\xE5\x8D\x88\xE5\x89\x8D"; // 午前
const std::string Gogo = "\xE5\x8D\x88\xE5\xBE\x8C";  // 午後
const std::string Go = "\xE5\x8D\x88";                // 午

DateTimeNames EnglishNames()
{
    DateTimeNames names;
    names.Days = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    names.ShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    names.Months = {"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
    names.ShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    names.Am = "AM";
    names.Pm = "PM";
    names.Era = "A.D.";
    return names;
}

// A Friday morning.
constexpr CivilTime Friday{2026, 12, 18, 5, 9, 5, 7};

} // namespace

TEST(TimePattern, FormatsEveryPictureLetter)
{
    struct Case {
        const char* pattern;
        CivilTime time;
        std::string expected;
    };
    const Case cases[] = {
        {"yyyy/MM/dd (ddd) H:mm:ss", Friday, "2026/12/18 (Fri) 9:05:07"},
        // Years: of the century, and in full.
        {"yy|yyyy", {2005, 3, 4, 5, 0, 0, 0}, "05|2005"},
        {"yy|yyyy", {2000, 3, 4, 5, 0, 0, 0}, "00|2000"},
        // Months: the first and the last, as numbers and by name.
        {"M|MM|MMM|MMMM", {2026, 1, 4, 0, 0, 0, 0}, "1|01|Jan|January"},
        {"M|MM|MMM|MMMM", {2026, 12, 4, 5, 0, 0, 0}, "12|12|Dec|December"},
        // Days: of the month, and the first and the last day of the week by name.
        {"d|dd|ddd|dddd", {2026, 2, 1, 0, 0, 0, 0}, "1|01|Sun|Sunday"},
        {"d|dd|ddd|dddd", {2026, 1, 31, 6, 0, 0, 0}, "31|31|Sat|Saturday"},
        {"g|gg yyyy", Friday, "A.D.|A.D. 2026"},
        // The hours of both clocks around midnight and noon.
        {"h|hh|H|HH tt", {2026, 1, 1, 4, 0, 0, 0}, "12|12|0|00 AM"},
        {"h|hh|H|HH tt", {2026, 1, 1, 4, 9, 0, 0}, "9|09|9|09 AM"},
        {"h|hh|H|HH tt", {2026, 1, 1, 4, 11, 59, 59}, "11|11|11|11 AM"},
        {"h|hh|H|HH tt", {2026, 1, 1, 4, 12, 0, 0}, "12|12|12|12 PM"},
        {"h|hh|H|HH t", {2026, 1, 1, 4, 13, 0, 0}, "1|01|13|13 P"},
        {"h|hh|H|HH tt", {2026, 1, 1, 4, 23, 59, 59}, "11|11|23|23 PM"},
        {"m|mm|s|ss", {2026, 1, 1, 4, 0, 7, 9}, "7|07|9|09"},
        {"m|mm|s|ss", {2026, 1, 1, 4, 0, 59, 0}, "59|59|0|00"},
        // Text: quoted, a doubled quote inside quotes and out, characters beyond ASCII.
        {"'at' H", Friday, "at 9"},
        {"'It''s' H", Friday, "It's 9"},
        {"''H''", Friday, "'9'"},
        {"'h:mm' h", Friday, "h:mm 9"},
        {"H\xE6\x99\x82mm\xE5\x88\x86", Friday,
         "9\xE6\x99\x82"
         "05\xE5\x88\x86"}, // H時mm分
        {"H.mm-ss/ ,", Friday, "9.05-07/ ,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPattern(c.pattern, EnglishNames(), c.time), c.expected) << c.pattern;
}

TEST(TimePattern, DesignatorsAndGenitiveMonthsComeFromTheLocale)
{
    DateTimeNames names = EnglishNames();
    names.Am = Gozen;
    names.Pm = Gogo;
    names.GenitiveMonths[11] = "Decembris";
    EXPECT_EQ(FormatPattern("tt h:mm", names, Friday), Gozen + " 9:05");
    EXPECT_EQ(FormatPattern("t h", names, Friday), Go + " 9");
    // The genitive form stands beside the day's number only.
    EXPECT_EQ(FormatPattern("d MMMM", names, Friday), "18 Decembris");
    EXPECT_EQ(FormatPattern("MMMM yyyy", names, Friday), "December 2026");
    EXPECT_EQ(FormatPattern("dddd MMMM", names, Friday), "Friday December");
    // A locale without designators shows none.
    names.Am.clear();
    EXPECT_EQ(FormatPattern("H:mm t", names, Friday), "9:05 ");
}

// In an era calendar (Japanese: Heisei until 30 April 2019, Reiwa from 1 May) or one that counts
// from another epoch (Thai Buddhist: 543 years ahead), the years and the era are the calendar's
// of that moment, as it writes them; the rest of the pattern is the Gregorian day's.
TEST(TimePattern, YearsAndTheEraAreTheCalendarsOfTheMoment)
{
    struct Written {
        std::string era, shortYear, year;
    };
    struct Case {
        const char* pattern;
        CivilTime time;
        Written calendar;
        std::string expected;
    };
    const std::string heisei = "\xE5\xB9\xB3\xE6\x88\x90"; // 平成
    const std::string reiwa = "\xE4\xBB\xA4\xE5\x92\x8C";  // 令和
    const std::string nen = "\xE5\xB9\xB4";                // 年
    const std::string buddhist = "B.E.";
    constexpr CivilTime lastOfHeisei{2019, 4, 30, 2, 23, 59, 59};
    constexpr CivilTime firstOfReiwa{2019, 5, 1, 3, 0, 0, 0};
    constexpr CivilTime reiwa24{2042, 6, 1, 0, 12, 0, 0};
    const Case cases[] = {
        {"ggyy\xE5\xB9\xB4", lastOfHeisei, {heisei, "31", "31"}, heisei + "31" + nen},
        {"ggyy\xE5\xB9\xB4", firstOfReiwa, {reiwa, "01", "01"}, reiwa + "01" + nen},
        {"ggyy\xE5\xB9\xB4", reiwa24, {reiwa, "24", "24"}, reiwa + "24" + nen},
        {"g yyyy/MM/dd H:mm", reiwa24, {reiwa, "24", "24"}, reiwa + " 24/06/01 12:00"},
        {"yyyy|yy|g", Friday, {buddhist, "69", "2569"}, "2569|69|B.E."},
        // A calendar that writes nothing leaves the Gregorian years and the locale's era.
        {"g yyyy|yy", Friday, {"", "", ""}, "A.D. 2026|26"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        const CalendarText calendar = [&](std::string_view picture) {
            asked.emplace_back(picture);
            return picture == "g"    ? c.calendar.era
                   : picture == "yy" ? c.calendar.shortYear
                                     : c.calendar.year;
        };
        EXPECT_EQ(FormatPattern(c.pattern, EnglishNames(), c.time, calendar), c.expected)
            << c.pattern;
        for (const std::string& picture : asked)
            EXPECT_TRUE(picture == "g" || picture == "yy" || picture == "yyyy") << picture;
    }
}

TEST(TimePattern, RejectsWhatIsNoPattern)
{
    struct Case {
        const char* pattern;
        const char* mentions; // part of the reason
    };
    const Case cases[] = {
        {"H:mm 'o clock", "'"}, {"'", "'"},         {"H:mm x", "x"},    {"HH:mm Z", "Z"},
        {"yyy", "yyy"},         {"y/M/d", "y"},     {"yyyyy", "yyyyy"}, {"HHH:mm", "HHH"},
        {"ddddd", "ddddd"},     {"MMMMM", "MMMMM"}, {"ttt", "ttt"},     {"ggg", "ggg"},
        {"'only text'", ""},    {"gg", ""},         {"", ""},
    };
    for (const Case& c : cases) {
        const std::string error = PatternError(c.pattern);
        EXPECT_FALSE(error.empty()) << c.pattern;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.pattern << ": " << error;
        EXPECT_EQ(FormatPattern(c.pattern, EnglishNames(), Friday), "") << c.pattern;
    }
    EXPECT_NE(PatternError("yyy").find("yy, yyyy"), std::string::npos);
    EXPECT_FALSE(PatternError(std::string(101, 'H').substr(0, 1) + std::string(100, '.')).empty());
    EXPECT_EQ(PatternError("H" + std::string(99, '.')), "");
    for (const char* good : {"H", "tt", "d", "yyyy/MM/dd (ddd) H:mm:ss", "'''' H"})
        EXPECT_EQ(PatternError(good), "") << good;
}

TEST(TimePattern, ShowsSecondsOnlyWithTheLetterS)
{
    struct Case {
        const char* pattern;
        bool seconds;
    };
    const Case cases[] = {{"H:mm:ss", true},      {"s", true},           {"H:mm", false},
                          {"'ss' H:mm", false},   {"yyyy/MM/dd", false}, {"tt h", false},
                          {"'unclosed ss", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PatternShowsSeconds(c.pattern), c.seconds) << c.pattern;
}
