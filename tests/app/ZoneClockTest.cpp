// The system clock read in the time line's zone, as the clock's tick and the tray icon's tip read
// it: the zone's rules are read once a year and again after a change of the time or the zone, not
// at each reading.
#include "ClockFixture.h"
#include "app/ZoneClock.h"
#include "support/ImportHook.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

SYSTEMTIME fakeNow{};
void WINAPI ReadFakeClock(FILETIME* Time)
{
    SystemTimeToFileTime(&fakeNow, Time);
}

decltype(&GetTimeZoneInformationForYear) readRules = nullptr;
int rulesRead = 0;
BOOL WINAPI CountRulesRead(USHORT year, PDYNAMIC_TIME_ZONE_INFORMATION zone,
                           LPTIME_ZONE_INFORMATION rules)
{
    ++rulesRead;
    return readRules(year, zone, rules);
}

SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    return SYSTEMTIME{year, month, 0, day, hour, minute, second, 0};
}

// The system clock at fakeNow, and each reading of a zone's rules counted.
class ZoneClockTest : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        clock.emplace("kernel32.dll", "GetSystemTimeAsFileTime", &ReadFakeClock);
        rules.emplace("kernel32.dll", "GetTimeZoneInformationForYear", &CountRulesRead);
        readRules = rules->Original();
        ASSERT_TRUE(clock->Original());
        ASSERT_TRUE(readRules);
        rulesRead = 0;
    }
    void TearDown() override
    {
        rules.reset();
        clock.reset();
        ClockFixture::TearDown();
    }
    // The clock's tick at that universal time.
    void TickAt(const SYSTEMTIME& Universal)
    {
        fakeNow = Universal;
        form->Timer1Timer(form);
    }

    std::optional<ImportHook<decltype(&GetSystemTimeAsFileTime)>> clock;
    std::optional<ImportHook<decltype(&GetTimeZoneInformationForYear)>> rules;
};

} // namespace

TEST_F(ZoneClockTest, TheZonesRulesAreReadOnceAYearAndAfterATimeOrZoneChange)
{
    TZoneClock zoneClock;
    zoneClock.SetZone("GMT Standard Time");
    ASSERT_TRUE(zoneClock.Found());
    for (WORD second = 50; second < 60; ++second) {
        fakeNow = Utc(2026, 12, 31, 23, 59, second);
        const TClockReading now = zoneClock.Read();
        ASSERT_TRUE(now.Dated);
        EXPECT_EQ(now.Local.wSecond, second);
    }
    EXPECT_EQ(rulesRead, 1) << "ten readings of one year";
    fakeNow = Utc(2027, 1, 1, 0, 0, 0);
    EXPECT_EQ(zoneClock.Read().Local.wYear, 2027);
    zoneClock.Read();
    EXPECT_EQ(rulesRead, 2) << "a new year";
    zoneClock.TimeChanged();
    zoneClock.Read();
    zoneClock.Read();
    EXPECT_EQ(rulesRead, 3) << "after a time change";
    zoneClock.SetZone("Tokyo Standard Time");
    zoneClock.Read();
    EXPECT_EQ(zoneClock.Read().Local.wHour, 9);
    EXPECT_EQ(rulesRead, 4) << "another zone";

    // Local time reads no zone's rules.
    zoneClock.SetZone("");
    zoneClock.Read();
    EXPECT_EQ(rulesRead, 4);
}

// The clock window in a zone: its ticks and the tray icon's tip read the rules it read once, and
// the system's time-change message has them read again.
TEST_F(ZoneClockTest, TheClocksTicksAndTipReadTheZonesRulesOnce)
{
    form->SetTimeZone("Tokyo Standard Time");
    form->SetTimePattern("H:mm:ss");
    for (WORD second = 0; second < 5; ++second)
        TickAt(Utc(2026, 12, 16, 3, 0, second));
    EXPECT_EQ(form->shlTime->Caption(), "12:00:04");
    SendToIcon(WM_MOUSEMOVE);
    EXPECT_NE(form->TrayIcon1->TipHelp().find("12:00:04"), std::string::npos)
        << form->TrayIcon1->TipHelp();
    EXPECT_EQ(rulesRead, 1);

    SendMessageW(form->Handle(), WM_TIMECHANGE, 0, 0);
    TickAt(Utc(2026, 12, 16, 3, 0, 5));
    EXPECT_EQ(form->shlTime->Caption(), "12:00:05");
    EXPECT_EQ(rulesRead, 2);
}

// Summer time in the south across the new year, read by one clock second by second: the rules of
// both years hold the hours when the universal and the local year differ.
TEST_F(ZoneClockTest, ReadingsAcrossTheNewYearInTheSouthKeepSummerTime)
{
    TZoneClock zoneClock;
    zoneClock.SetZone("New Zealand Standard Time");
    ASSERT_TRUE(zoneClock.Found());
    const struct {
        SYSTEMTIME universal;
        WORD year, month, day, hour;
    } cases[] = {
        // New Zealand keeps UTC+13 from late September to early April.
        {Utc(2026, 12, 31, 10, 59, 59), 2026, 12, 31, 23},
        {Utc(2026, 12, 31, 11, 0, 0), 2027, 1, 1, 0},
        {Utc(2026, 12, 31, 23, 59, 59), 2027, 1, 1, 12},
        {Utc(2027, 1, 1, 0, 0, 0), 2027, 1, 1, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.universal.wDay << " " << c.universal.wHour << " UTC");
        fakeNow = c.universal;
        const TClockReading now = zoneClock.Read();
        ASSERT_TRUE(now.Dated);
        EXPECT_EQ(now.Local.wYear, c.year);
        EXPECT_EQ(now.Local.wMonth, c.month);
        EXPECT_EQ(now.Local.wDay, c.day);
        EXPECT_EQ(now.Local.wHour, c.hour);
    }
    EXPECT_EQ(rulesRead, 2) << "one read of each year";
}
