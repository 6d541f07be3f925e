// The system's time zones under their key names, and local times in them across
// daylight-saving switches in both hemispheres, odd offsets and rules that changed over the years.
#include "app/TimeZone.h"
#include "support/ImportHook.h"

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

} // namespace

// Where Windows lacks the enumerator, the zones are read from where the system keeps them, with
// the same key and display names and the same rules.
TEST(TimeZone, WithoutTheEnumeratorTheSameZonesAreReadFromTheRegistry)
{
    const std::vector<TTimeZone> enumerated = SystemTimeZones();
    std::vector<TTimeZone> read;
    {
        const ImportHook lookUp("kernel32.dll", "GetProcAddress", &WithoutZoneEnumerator);
        realGetProcAddress = lookUp.Original();
        ASSERT_TRUE(realGetProcAddress);
        read = SystemTimeZones();
    }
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
