#pragma once
// The clock lines' texts of a moment: the time line in the regional long time format or in the
// user's own pattern, with the locale's names, and the Internet Time line.

#include "app/logic/TimePattern.h"
#include "app/logic/TimeText.h"

#include <windows.h>

#include <string>

// The user's long time format from the regional settings.
TimeFormatSettings UserTimeFormat();

// The user's locale as the time line needs it, read once: read again when the regional settings
// change.
struct TLocaleTimeText {
    TimeFormatSettings Regional;
    DateTimeNames Names;

    static TLocaleTimeText User();

    // The time line's text of a local time: Pattern where it is an accepted pattern, otherwise
    // the regional long time.
    std::string TimeLine(const std::string& Pattern, const SYSTEMTIME& Local) const;
};

// Whether the time line in Pattern shows seconds; the regional long time does.
bool TimeLineShowsSeconds(const std::string& Pattern);

// The Internet Time line of a universal time, with 0 or 2 decimals.
std::string InternetTimeLine(const SYSTEMTIME& Universal, int Decimals);
