#pragma once
// The clock's time text in the user's long time format.

#include <string>

struct TimeFormatSettings {
    bool hour12 = false; // 12-hour clock
    bool hourLeadingZero = false;
    std::string separator = ":";
    std::string amDesignator, pmDesignator; // UTF-8, may be empty
    bool designatorFirst = false;           // designator before the hour
};

// Hour (0..23), minute and second as the settings say: minutes and seconds always two digits;
// with hour12 the AM/PM designator before the hour or after the seconds, one space apart.
std::string FormatLongTime(const TimeFormatSettings& s, int hour, int minute, int second);
