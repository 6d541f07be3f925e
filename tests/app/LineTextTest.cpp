// The time line in the user's own pattern against the platform's own date and time formatting,
// with the names of the locale the tests run in (Japanese, or English on the English run).
#include "app/LineText.h"
#include "app/logic/Beat.h"
#include "support/ImportHook.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

namespace {

std::string PlatformDate(const SYSTEMTIME& time, const char* picture)
{
    wchar_t text[200];
    const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, Wide(picture).c_str(),
                                       text, std::size(text), nullptr);
    EXPECT_GT(length, 0) << picture;
    return length > 0 ? Utf8(std::wstring_view(text, static_cast<size_t>(length - 1))) : "";
}

std::string PlatformTime(const SYSTEMTIME& time, const char* picture)
{
    wchar_t text[200];
    const int length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, Wide(picture).c_str(),
                                       text, std::size(text));
    EXPECT_GT(length, 0) << picture;
    return length > 0 ? Utf8(std::wstring_view(text, static_cast<size_t>(length - 1))) : "";
}

} // namespace

TEST(LineText, APatternReadsAsThePlatformFormatsIt)
{
    const TLocaleTimeText locale = TLocaleTimeText::User();
    // Each day of a week, the first and last days of months and years, and hours on both sides
    // of midnight and noon.
    const SYSTEMTIME moments[] = {
        {2026, 12, 5, 18, 9, 5, 7, 0},   {2026, 1, 4, 1, 0, 0, 0, 0},
        {2027, 1, 0, 31, 12, 0, 0, 0},   {2024, 2, 4, 29, 13, 59, 59, 0},
        {2025, 6, 1, 30, 23, 59, 59, 0}, {2000, 5, 2, 2, 11, 30, 1, 0},
        {2026, 3, 6, 14, 0, 9, 9, 0},
    };
    const char* datePictures[] = {"yyyy/MM/dd (ddd)", "yy yyyy", "M MM MMM MMMM", "d dd ddd dddd",
                                  "d MMMM",           "g yyyy",  "g yy"};
    const char* timePictures[] = {"H:mm:ss", "HH:mm", "h hh tt", "t h:m:s", "'o''clock' H"};
    for (const SYSTEMTIME& moment : moments) {
        SCOPED_TRACE(testing::Message() << moment.wYear << "-" << moment.wMonth << "-"
                                        << moment.wDay << " " << moment.wHour);
        for (const char* picture : datePictures)
            EXPECT_EQ(locale.TimeLine(picture, moment), PlatformDate(moment, picture)) << picture;
        for (const char* picture : timePictures)
            EXPECT_EQ(locale.TimeLine(picture, moment), PlatformTime(moment, picture)) << picture;
    }
}

namespace {

decltype(&GetDateFormatEx) realDateFormat = nullptr;
enum class Calendar { Japanese, Thai } standIn = Calendar::Japanese;

std::wstring EraYear(const SYSTEMTIME& date, std::wstring_view picture)
{
    const int day = (date.wYear * 100 + date.wMonth) * 100 + date.wDay;
    std::wstring era;
    int year = date.wYear;
    if (standIn == Calendar::Thai) {
        era = L"\u0E1E.\u0E28."; // พ.ศ.
        year += 543;
    } else if (day >= 2019'05'01) {
        era = L"\u4EE4\u548C"; // 令和
        year -= 2018;
    } else {
        era = L"\u5E73\u6210"; // 平成
        year -= 1988;
    }
    if (picture == L"g")
        return era;
    std::wstring digits = std::to_wstring(picture == L"yy" ? year % 100 : year);
    return digits.size() < 2 ? L"0" + digits : digits;
}

// Windows with the user's calendar set to the Japanese era calendar or the Thai Buddhist one, as
// it writes years and eras. Wine 8 writes every calendar as the Gregorian one.
int WINAPI CalendarDateFormat(LPCWSTR locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture,
                              LPWSTR text, int size, LPCWSTR calendar)
{
    if (!picture || !date ||
        (std::wstring_view(picture) != L"g" && std::wstring_view(picture) != L"gg" &&
         std::wstring_view(picture) != L"yy" && std::wstring_view(picture) != L"yyyy"))
        return realDateFormat(locale, flags, date, picture, text, size, calendar);
    const std::wstring written =
        EraYear(*date, std::wstring_view(picture) == L"gg" ? L"g" : std::wstring_view(picture));
    const int length = static_cast<int>(written.size()) + 1;
    if (size == 0)
        return length;
    if (size < length)
        return 0;
    written.copy(text, written.size());
    text[written.size()] = L'\0';
    return length;
}

// The user's calendar as the regional settings give it, put back afterwards.
class UserCalendar {
public:
    explicit UserCalendar(const wchar_t* type)
    {
        wchar_t kept[8]{};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE, kept, std::size(kept));
        kept_ = kept;
        set_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE, type);
    }
    ~UserCalendar()
    {
        if (set_ && !kept_.empty())
            SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE, kept_.c_str());
    }
    bool Set() const { return set_; }

private:
    std::wstring kept_;
    bool set_ = false;
};

} // namespace

// The time line's years and era are the user's calendar's, as the platform writes them for the
// day shown: across the start of an era, in years that the Gregorian calendar has other numbers
// for, and with no era kept from the day the regional settings were read.
TEST(LineText, YearsAndErasFollowTheUsersCalendarAsThePlatformWritesThem)
{
    const SYSTEMTIME moments[] = {
        {2019, 4, 2, 30, 23, 59, 59, 0},
        {2019, 5, 3, 1, 0, 0, 0, 0},
        {2042, 6, 0, 1, 12, 0, 0, 0},
    };
    // The platform's own formatting with the Japanese calendar chosen (Windows writes the era
    // once for "g" and "gg"; Wine once a letter, so "g" is what the line is held to).
    {
        const UserCalendar japanese(L"3");
        SCOPED_TRACE(japanese.Set() ? "Japanese calendar" : "the calendar could not be chosen");
        const TLocaleTimeText locale = TLocaleTimeText::User();
        for (const SYSTEMTIME& moment : moments) {
            SCOPED_TRACE(testing::Message()
                         << moment.wYear << "-" << moment.wMonth << "-" << moment.wDay);
            for (const char* picture : {"yy", "yyyy", "g yyyy"})
                EXPECT_EQ(locale.TimeLine(picture, moment), PlatformDate(moment, picture));
            EXPECT_EQ(locale.TimeLine("ggyy", moment),
                      PlatformDate(moment, "g") + PlatformDate(moment, "yy"));
        }
    }

    // A platform that writes these calendars: the line takes them, moment by moment, from one
    // reading of the regional settings.
    const ImportHook formatting("kernel32.dll", "GetDateFormatEx", &CalendarDateFormat);
    realDateFormat = formatting.Original();
    ASSERT_TRUE(realDateFormat);
    standIn = Calendar::Japanese;
    const TLocaleTimeText locale = TLocaleTimeText::User();
    EXPECT_EQ(locale.TimeLine("ggyy年", moments[0]), Utf8(u8"平成31年"));
    EXPECT_EQ(locale.TimeLine("ggyy年", moments[1]), Utf8(u8"令和01年"));
    EXPECT_EQ(locale.TimeLine("ggyy年", moments[2]), Utf8(u8"令和24年"));
    EXPECT_EQ(locale.TimeLine("yyyy/MM/dd", moments[2]), "24/06/01");
    for (const SYSTEMTIME& moment : moments)
        EXPECT_EQ(locale.TimeLine("gg yy|yyyy", moment), PlatformDate(moment, "g") + " " +
                                                             PlatformDate(moment, "yy") + "|" +
                                                             PlatformDate(moment, "yyyy"));
    standIn = Calendar::Thai;
    EXPECT_EQ(locale.TimeLine("yyyy/MM/dd", moments[2]), "2585/06/01");
    EXPECT_EQ(locale.TimeLine("g yy", moments[0]), Utf8(u8"พ.ศ. 62"));
}

TEST(LineText, AnEmptyOrUnusablePatternShowsTheRegionalTime)
{
    const TLocaleTimeText locale = TLocaleTimeText::User();
    const SYSTEMTIME moment{2026, 12, 5, 18, 21, 5, 7, 0};
    const std::string regional = FormatLongTime(UserTimeFormat(), 21, 5, 7);
    for (const char* pattern : {"", "H:mm x", "'open", "yyy"})
        EXPECT_EQ(locale.TimeLine(pattern, moment), regional) << pattern;
    EXPECT_TRUE(TimeLineShowsSeconds(""));
    EXPECT_TRUE(TimeLineShowsSeconds("H:mm x")) << "shown as the regional time";
    EXPECT_FALSE(TimeLineShowsSeconds("yyyy/MM/dd H:mm"));
}

TEST(LineText, InternetTimeTakesTheMillisecondsOnlyForCentibeats)
{
    // 22:59:59.999 UTC is the last moment of the Internet Time day.
    const SYSTEMTIME last{2026, 12, 5, 18, 22, 59, 59, 999};
    EXPECT_EQ(InternetTimeLine(last, 0), "@999");
    EXPECT_EQ(InternetTimeLine(last, 2), "@999.99");
    const SYSTEMTIME early{2026, 12, 5, 18, 23, 1, 26, 500};
    EXPECT_EQ(InternetTimeLine(early, 0), "@000") << "the beat comes from whole seconds";
    EXPECT_EQ(InternetTimeLine(early, 2), "@001.00");
}
