/*
 * Makes the text of the clock's two lines from a given moment. The user's locale is read into a
 * value by User(), and TimeLine then works from that value, asking the system again only for the
 * date parts a pattern hands to its callback. The beat line uses no locale.
 */
#include "app/LineText.h"

#include "app/logic/Beat.h"
#include "toolkit/SysUtils.h"

#include <iterator>
#include <string_view>

namespace {

std::string LocaleText(LCTYPE Type, const char* Fallback)
{
    wchar_t buffer[80];
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, Type, buffer, std::size(buffer));
    // The length counts the terminating null, hence the 1 taken off. Zero means the query failed
    // and gives the fallback, while a setting that is present but empty has length 1 and stays
    // empty.
    return length > 0 ? Utf8(std::wstring_view(buffer, static_cast<size_t>(length - 1))) : Fallback;
}

// A part of the date as the platform writes it in the user's calendar, which may be an era
// calendar or count its years from another epoch.
std::string DateText(const SYSTEMTIME& Local, std::string_view Picture)
{
    wchar_t text[40];
    const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &Local, Wide(Picture).c_str(),
                                       text, std::size(text), nullptr);
    return length > 0 ? Utf8(std::wstring_view(text, static_cast<size_t>(length - 1))) : "";
}

} // namespace

TimeFormatSettings UserTimeFormat()
{
    TimeFormatSettings settings;
    settings.hourLeadingZero = LocaleText(LOCALE_ITLZERO, "0") != "0";
    // "0" stands for the 12-hour clock, so a failed query gives 12 hours too.
    settings.hour12 = LocaleText(LOCALE_ITIME, "0") == "0";
    settings.separator = LocaleText(LOCALE_STIME, ":");
    settings.amDesignator = LocaleText(LOCALE_S1159, "");
    settings.pmDesignator = LocaleText(LOCALE_S2359, "");
    settings.designatorFirst = LocaleText(LOCALE_ITIMEMARKPOSN, "0") != "0";
    return settings;
}

TLocaleTimeText TLocaleTimeText::User()
{
    TLocaleTimeText locale;
    locale.Regional = UserTimeFormat();
    DateTimeNames& names = locale.Names;
    // The locale counts the days from Monday; the names here count from Sunday.
    for (int day = 0; day < 7; ++day) {
        // Sunday, day 0, becomes 6 and takes the seventh name; Monday, day 1, becomes 0 and takes
        // the first.
        const int fromMonday = (day + 6) % 7;
        names.Days[day] = LocaleText(LOCALE_SDAYNAME1 + fromMonday, "");
        names.ShortDays[day] = LocaleText(LOCALE_SABBREVDAYNAME1 + fromMonday, "");
    }
    for (int month = 0; month < 12; ++month) {
        names.Months[month] = LocaleText(LOCALE_SMONTHNAME1 + month, "");
        names.ShortMonths[month] = LocaleText(LOCALE_SABBREVMONTHNAME1 + month, "");
        const std::string genitive =
            LocaleText((LOCALE_SMONTHNAME1 + month) | LOCALE_RETURN_GENITIVE_NAMES, "");
        // Stored only where it differs, so a month without a form of its own keeps its entry as it
        // was.
        if (genitive != names.Months[month])
            names.GenitiveMonths[month] = genitive;
    }
    names.Am = locale.Regional.amDesignator;
    names.Pm = locale.Regional.pmDesignator;
    // No era or year is kept: the time line asks the calendar for them at each moment.
    return locale;
}

std::string TLocaleTimeText::TimeLine(const std::string& Pattern, const SYSTEMTIME& Local) const
{
    if (!Pattern.empty()) {
        const CivilTime time{Local.wYear, Local.wMonth,  Local.wDay,   Local.wDayOfWeek,
                             Local.wHour, Local.wMinute, Local.wSecond};
        std::string text = FormatPattern(Pattern, Names, time, [&](std::string_view Picture) {
            return DateText(Local, Picture);
        });
        // An empty result falls through to the regional long time, so a pattern that gives nothing
        // does not blank the line.
        if (!text.empty())
            return text;
    }
    return FormatLongTime(Regional, Local.wHour, Local.wMinute, Local.wSecond);
}

bool TimeLineShowsSeconds(const std::string& Pattern)
{
    // A pattern with an error counts as showing seconds, because the regional long time that can
    // stand in for it is given them.
    return !PatternError(Pattern).empty() || PatternShowsSeconds(Pattern);
}

std::string InternetTimeLine(const SYSTEMTIME& Universal, int Decimals)
{
    // Milliseconds since midnight UTC: 12:30:15.250 gives 45,015,250, and the day's last,
    // 86,399,999, fits an int easily.
    const int millisecond =
        ((Universal.wHour * 60 + Universal.wMinute) * 60 + Universal.wSecond) * 1000 +
        Universal.wMilliseconds;
    return InternetTimeText(millisecond, Decimals);
}
