/*
 * Checks the text FormatLongTime makes from a set of time settings and an hour, minute and second.
 * Small builders make the settings for a 24-hour or a 12-hour clock, and another swaps the
 * separator in a finished one. A table pairs those settings with times and the exact text
 * expected, and one loop runs it.
 */
#include "app/logic/TimeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Japanese designators as UTF-8 bytes; the formatter passes any bytes through.
const std::string Gozen = "\xE5\x8D\x88\xE5\x89\x8D"; // 午前
const std::string Gogo = "\xE5\x8D\x88\xE5\xBE\x8C";  // 午後

// Leaves hour12 and the separator at their defaults, which the last test pins to a 24-hour clock
// with colons.
TimeFormatSettings Hour24(bool leadingZero)
{
    TimeFormatSettings s;
    s.hourLeadingZero = leadingZero;
    // Designators are ignored on a 24-hour clock.
    s.amDesignator = "AM";
    s.pmDesignator = "PM";
    return s;
}

TimeFormatSettings Hour12(std::string am, std::string pm, bool first, bool leadingZero = false)
{
    TimeFormatSettings s;
    s.hour12 = true;
    s.hourLeadingZero = leadingZero;
    s.amDesignator = std::move(am);
    s.pmDesignator = std::move(pm);
    s.designatorFirst = first;
    return s;
}

// Takes the settings by value, so a builder's result can be changed inside a table row with its
// other fields kept.
TimeFormatSettings WithSeparator(TimeFormatSettings s, std::string separator)
{
    s.separator = std::move(separator);
    return s;
}

} // namespace

TEST(TimeText, FormatsAsTheSettingsSay)
{
    struct Case {
        const char* name;
        TimeFormatSettings settings;
        int hour, minute, second;
        std::string expected;
    };
    // Hours 0 and 12 both read 12 on a 12-hour clock, while 13 reads 1. An empty designator must
    // take its space with it, on either side of the time.
    const Case cases[] = {
        {"24h without zero", Hour24(false), 7, 8, 9, "7:08:09"},
        {"24h with zero", Hour24(true), 7, 8, 9, "07:08:09"},
        {"24h midnight", Hour24(false), 0, 0, 0, "0:00:00"},
        {"24h midnight with zero", Hour24(true), 0, 0, 0, "00:00:00"},
        {"24h evening", Hour24(false), 19, 8, 9, "19:08:09"},
        {"24h last second", Hour24(true), 23, 59, 59, "23:59:59"},
        {"12h evening", Hour12("AM", "PM", false), 19, 8, 9, "7:08:09 PM"},
        {"12h midnight", Hour12("AM", "PM", false), 0, 0, 0, "12:00:00 AM"},
        {"12h before noon", Hour12("AM", "PM", false), 11, 59, 59, "11:59:59 AM"},
        {"12h noon", Hour12("AM", "PM", false), 12, 0, 0, "12:00:00 PM"},
        {"12h one pm", Hour12("AM", "PM", false), 13, 0, 0, "1:00:00 PM"},
        {"12h with zero", Hour12("AM", "PM", false, true), 7, 8, 9, "07:08:09 AM"},
        {"12h midnight with zero", Hour12("AM", "PM", false, true), 0, 5, 0, "12:05:00 AM"},
        {"12h designator first", Hour12(Gozen, Gogo, true), 19, 8, 9, Gogo + " 7:08:09"},
        {"12h designator first am", Hour12(Gozen, Gogo, true), 9, 8, 9, Gozen + " 9:08:09"},
        {"12h empty designator after", Hour12("", "", false), 19, 8, 9, "7:08:09"},
        {"12h empty designator first", Hour12("", "", true), 19, 8, 9, "7:08:09"},
        {"12h only pm empty", Hour12("AM", "", true), 15, 0, 0, "3:00:00"},
        {"dot separator", WithSeparator(Hour24(true), "."), 7, 8, 9, "07.08.09"},
        {"longer separator", WithSeparator(Hour12("AM", "PM", true), "::"), 23, 0, 1,
         "PM 11::00::01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLongTime(c.settings, c.hour, c.minute, c.second), c.expected) << c.name;
    }
}

TEST(TimeText, DefaultSettingsAreA24HourClockWithColons)
{
    // Only the hour goes without a leading zero: 9, 5, 0 reads 9:05:00.
    EXPECT_EQ(FormatLongTime(TimeFormatSettings{}, 9, 5, 0), "9:05:00");
}
