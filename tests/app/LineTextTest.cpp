// The time line in the user's own pattern against the platform's own date and time formatting,
// with the names of the locale the tests run in (Japanese, or English on the English run).
#include "app/LineText.h"
#include "app/logic/Beat.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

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
