/*
 * Writes an hour, minute and second as clock text, with the separator, designator and 12 or
 * 24-hour form that the settings give.
 */
#include "app/logic/TimeText.h"

namespace {

std::string TwoDigits(int value)
{
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

} // namespace

std::string FormatLongTime(const TimeFormatSettings& s, int hour, int minute, int second)
{
    int shownHour = hour;
    if (s.hour12) {
        shownHour = hour % 12 == 0 ? 12 : hour % 12;
    }
    std::string text = s.hourLeadingZero ? TwoDigits(shownHour) : std::to_string(shownHour);
    text += s.separator;
    text += TwoDigits(minute);
    text += s.separator;
    text += TwoDigits(second);

    if (!s.hour12) {
        return text;
    }
    // Taken from the hour as given, since shownHour is 12 both at midnight and at noon.
    const std::string& designator = hour < 12 ? s.amDesignator : s.pmDesignator;
    if (designator.empty()) {
        return text;
    }
    return s.designatorFirst ? designator + " " + text : text + " " + designator;
}
