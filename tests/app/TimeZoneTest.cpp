// The system's time zones under their key names, and local times in them across
// daylight-saving switches in both hemispheres, odd offsets and rules that changed over the years.
#include "app/TimeZone.h"
#include "support/ImportHook.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TimeZone, TheSystemListsItsZonesByKeyNameWithTheirDisplayNames)
{
    const std::vector<TTimeZone> zones = SystemTimeZones();
    ASSERT_GT(zones.size(), 50u);
    for (const TTimeZone& zone : zones)
        EXPECT_FALSE(zone.Display.empty()) << zone.Key;
    const std::optional<TTimeZone> london = FindTimeZone("GMT Standard Time");
    ASSERT_TRUE(london.has_value());
    EXPECT_NE(london->Display.find("London"), std::string::npos) << london->Display;
    EXPECT_FALSE(FindTimeZone("Atlantis Standard Time").has_value());
    EXPECT_FALSE(FindTimeZone("").has_value());
}

namespace {

decltype(&GetProcAddress) realGetProcAddress = nullptr;

// Windows 7, which has no enumerator of the zones.
FARPROC WINAPI WithoutZoneEnumerator(HMODULE module, LPCSTR name)
{
    if (!IS_INTRESOURCE(name) && std::strcmp(name, "EnumDynamicTimeZoneInformation") == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return realGetProcAddress(module, name);
}

std::vector<TTimeZone> ZonesFromTheRegistry()
{
    const ImportHook lookUp("kernel32.dll", "GetProcAddress", &WithoutZoneEnumerator);
    realGetProcAddress = lookUp.Original();
    EXPECT_TRUE(realGetProcAddress);
    return realGetProcAddress ? SystemTimeZones() : std::vector<TTimeZone>{};
}

} // namespace

// Where Windows lacks the enumerator, the zones are read from where the system keeps them, with
// the same key and display names and the same rules.
TEST(TimeZone, WithoutTheEnumeratorTheSameZonesAreReadFromTheRegistry)
{
    const std::vector<TTimeZone> enumerated = SystemTimeZones();
    const std::vector<TTimeZone> read = ZonesFromTheRegistry();
    ASSERT_EQ(read.size(), enumerated.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(enumerated[i].Key);
        EXPECT_EQ(read[i].Key, enumerated[i].Key);
        EXPECT_EQ(read[i].Display, enumerated[i].Display);
        const DYNAMIC_TIME_ZONE_INFORMATION &a = read[i].Information,
                                            &b = enumerated[i].Information;
        EXPECT_EQ(a.Bias, b.Bias);
        EXPECT_EQ(a.StandardBias, b.StandardBias);
        EXPECT_EQ(a.DaylightBias, b.DaylightBias);
        EXPECT_EQ(std::memcmp(&a.StandardDate, &b.StandardDate, sizeof a.StandardDate), 0);
        EXPECT_EQ(std::memcmp(&a.DaylightDate, &b.DaylightDate, sizeof a.DaylightDate), 0);
        EXPECT_NE(a.StandardName[0], L'\0') << "a name, not necessarily in the user's language";
    }
}

// West to east by the offset of standard time, and zones of one offset by their display names in
// the order of the user's locale, whichever way the system gives them.
TEST(TimeZone, TheZonesAreListedByOffsetThenByName)
{
    const struct {
        const char* way;
        std::vector<TTimeZone> zones;
    } ways[] = {{"enumerator", SystemTimeZones()}, {"registry", ZonesFromTheRegistry()}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ASSERT_GT(way.zones.size(), 50u);
        std::vector<std::string> outOfOrder;
        for (size_t i = 1; i < way.zones.size(); ++i) {
            const TTimeZone &a = way.zones[i - 1], &b = way.zones[i];
            const bool inOrder =
                a.Information.Bias > b.Information.Bias ||
                (a.Information.Bias == b.Information.Bias &&
                 CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, Wide(a.Display).c_str(), -1,
                                 Wide(b.Display).c_str(), -1, nullptr, nullptr,
                                 0) != CSTR_GREATER_THAN);
            if (!inOrder)
                outOfOrder.push_back(a.Key + " before " + b.Key);
        }
        EXPECT_EQ(outOfOrder.size(), 0u) << outOfOrder.front() << ", ...";
        EXPECT_EQ(way.zones.front().Information.Bias, 12 * 60) << "UTC-12:00 first";
        EXPECT_LE(way.zones.back().Information.Bias, -13 * 60) << "UTC+13:00 or +14:00 last";
    }
}

TEST(TimeZone, LocalTimesFollowEachZonesRules)
{
    struct Case {
        const char* key;
        SYSTEMTIME universal;
        WORD day, hour, minute;
    };
    const auto utc = [](WORD year, WORD month, WORD day, WORD hour, WORD minute) {
        return SYSTEMTIME{year, month, 0, day, hour, minute, 0, 0};
    };
    const Case cases[] = {
        // The United Kingdom: summer time from 01:00 UTC on the last Sunday of March to 01:00
        // UTC on the last Sunday of October.
        {"GMT Standard Time", utc(2026, 3, 29, 0, 59), 29, 0, 59},
        {"GMT Standard Time", utc(2026, 3, 29, 1, 0), 29, 2, 0},
        {"GMT Standard Time", utc(2026, 10, 25, 0, 59), 25, 1, 59},
        {"GMT Standard Time", utc(2026, 10, 25, 1, 0), 25, 1, 0},
        // Sydney: summer time ends at 03:00 local on the first Sunday of April and begins at
        // 02:00 on the first Sunday of October.
        {"AUS Eastern Standard Time", utc(2026, 4, 4, 15, 59), 5, 2, 59},
        {"AUS Eastern Standard Time", utc(2026, 4, 4, 16, 0), 5, 2, 0},
        {"AUS Eastern Standard Time", utc(2026, 10, 3, 15, 59), 4, 1, 59},
        {"AUS Eastern Standard Time", utc(2026, 10, 3, 16, 0), 4, 3, 0},
        // Half an hour, three quarters, and the zones ahead of UTC by 13 and 14 hours.
        {"India Standard Time", utc(2026, 6, 1, 0, 0), 1, 5, 30},
        {"Nepal Standard Time", utc(2026, 6, 1, 0, 0), 1, 5, 45},
        {"Tonga Standard Time", utc(2026, 6, 1, 12, 0), 2, 1, 0},
        {"Line Islands Standard Time", utc(2026, 6, 1, 12, 0), 2, 2, 0},
        // Moscow kept UTC+4 all year from 2011 to 2014, and UTC+3 since.
        {"Russian Standard Time", utc(2013, 1, 1, 12, 0), 1, 16, 0},
        {"Russian Standard Time", utc(2016, 1, 1, 12, 0), 1, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.key << " at " << c.universal.wYear << "-" << c.universal.wMonth << "-"
                     << c.universal.wDay << " " << c.universal.wHour << ":" << c.universal.wMinute);
        const std::optional<TTimeZone> zone = FindTimeZone(c.key);
        ASSERT_TRUE(zone.has_value());
        SYSTEMTIME local{};
        ASSERT_TRUE(LocalTimeIn(*zone, c.universal, local));
        EXPECT_EQ(local.wDay, c.day);
        EXPECT_EQ(local.wHour, c.hour);
        EXPECT_EQ(local.wMinute, c.minute);
    }
}

namespace {

// Minutes since 1601, and back.
long long Minutes(const SYSTEMTIME& time)
{
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return static_cast<long long>(
        ((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime) / 600'000'000);
}

SYSTEMTIME AtMinute(long long minutes)
{
    const ULONGLONG ticks = static_cast<ULONGLONG>(minutes) * 600'000'000;
    const FILETIME file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME time{};
    FileTimeToSystemTime(&file, &time);
    return time;
}

} // namespace

// In the south summer time runs across the new year: universal times around the local midnight,
// and the universal one, are shifted by the summer offset of the zone's rules of both years.
TEST(TimeZone, SummerTimeInTheSouthCarriesAcrossTheNewYear)
{
    for (const char* key : {"New Zealand Standard Time", "AUS Eastern Standard Time"}) {
        SCOPED_TRACE(key);
        const std::optional<TTimeZone> zone = FindTimeZone(key);
        ASSERT_TRUE(zone.has_value());
        DYNAMIC_TIME_ZONE_INFORMATION information = zone->Information;
        long long summer[2]{};
        for (const WORD year : {2026, 2027}) {
            TIME_ZONE_INFORMATION rules{};
            ASSERT_TRUE(GetTimeZoneInformationForYear(year, &information, &rules));
            ASSERT_GT(rules.DaylightDate.wMonth, rules.StandardDate.wMonth)
                << "summer time begins late in the year and ends early in the next";
            summer[year - 2026] = -(rules.Bias + rules.DaylightBias);
        }
        const long long newYear = Minutes(SYSTEMTIME{2027, 1, 5, 1, 0, 0, 0, 0});
        const long long localMidnight = newYear - summer[1];
        for (const long long minute :
             {localMidnight - 1, localMidnight, localMidnight + 1, newYear}) {
            const SYSTEMTIME universal = AtMinute(minute);
            SCOPED_TRACE(testing::Message()
                         << universal.wYear << "-" << universal.wMonth << "-" << universal.wDay
                         << " " << universal.wHour << ":" << universal.wMinute << " UTC");
            SYSTEMTIME local{};
            ASSERT_TRUE(LocalTimeIn(*zone, universal, local));
            EXPECT_EQ(Minutes(local) - minute, summer[minute < newYear ? 0 : 1]);
            EXPECT_EQ(local.wYear, minute < localMidnight ? 2026 : 2027);
        }
    }
}
