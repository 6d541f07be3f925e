// The clock window: shape, clock tick, dragging, menu commands and error handling.
#include "ClockFixture.h"
#include "support/FakeSession.h"
#include "support/ImportHook.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace {

SYSTEMTIME Utc(int year, int month, int day, int hour, int minute, int second, int milliseconds = 0)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    time.wMilliseconds = static_cast<WORD>(milliseconds);
    return time;
}

// A time of day on 15 December, read as both the universal and the local time (a UTC zone).
SYSTEMTIME At(int hour, int minute, int second)
{
    return Utc(2026, 12, 15, hour, minute, second);
}

// The same instant on a clock the given number of minutes ahead of universal time.
SYSTEMTIME Shifted(const SYSTEMTIME& universal, int offsetMinutes)
{
    FILETIME file{};
    SystemTimeToFileTime(&universal, &file);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = file.dwLowDateTime;
    ticks.HighPart = file.dwHighDateTime;
    ticks.QuadPart += static_cast<LONGLONG>(offsetMinutes) * 60 * 10'000'000;
    file.dwLowDateTime = ticks.LowPart;
    file.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME local{};
    FileTimeToSystemTime(&file, &local);
    return local;
}

class ClockWindowTest : public ClockFixture {
protected:
    // The real pointer goes to the point first: a drag follows the pointer on the screen.
    void Send(UINT message, WPARAM keys, POINT at)
    {
        SendMouseWithPointer(form->Handle(), message, keys, at);
    }
    // A point of the picture that no clock line covers.
    POINT OnPicture() const { return {form->ClientWidth() - 5, form->ClientHeight() - 5}; }
    POINT OnTimeLine() const
    {
        return {form->shlTime->Left() + 3, form->shlTime->Top() + form->shlTime->Height() / 2};
    }
    // Counts the context menu's openings in `popups` and ends each menu loop as soon as it runs.
    void CountMenus()
    {
        form->PopupMenu1->OnPopup = [this](TObject*) {
            ++popups;
            SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
                KillTimer(nullptr, id);
                EndMenu();
            });
        };
    }
    int popups = 0;
};

// The clock window with the system clock it reads replaced by `Now`, and the delay of each timer
// the program sets kept in `Armed`.
class ClockTickTest : public ClockWindowTest {
protected:
    using ReadClock = decltype(&GetSystemTimeAsFileTime);
    using SetTimerFunction = decltype(&SetTimer);
    using SetCoalescableTimerFunction = decltype(&SetCoalescableTimer);
    using GetProcAddressFunction = decltype(&GetProcAddress);
    using KillTimerFunction = decltype(&KillTimer);

    void SetUp() override
    {
        ClockWindowTest::SetUp();
        clockHook.emplace("kernel32.dll", "GetSystemTimeAsFileTime", &Read);
        setTimerHook.emplace("user32.dll", "SetTimer", &Arm);
        killTimerHook.emplace("user32.dll", "KillTimer", &Kill);
        lookUpHook.emplace("kernel32.dll", "GetProcAddress", &LookUp);
        setTimer = setTimerHook->Original();
        killTimer = killTimerHook->Original();
        getProcAddress = lookUpHook->Original();
        ASSERT_TRUE(clockHook->Original() && setTimer && killTimer && getProcAddress);
        Running.clear();
    }
    void TearDown() override
    {
        lookUpHook.reset();
        killTimerHook.reset();
        setTimerHook.reset();
        clockHook.reset();
        ClockWindowTest::TearDown();
    }
    // A tick as the timer delivers it, at the reading `At`.
    void TickAt(const SYSTEMTIME& At)
    {
        Now = At;
        Armed = 0;
        Tolerance = 0;
        form->Timer1Timer(form->Timer1);
    }
    // The time line for the reading `At` in this machine's zone.
    static std::string TimeLineAt(const SYSTEMTIME& At)
    {
        FILETIME universal{}, local{};
        SystemTimeToFileTime(&At, &universal);
        FileTimeToLocalFileTime(&universal, &local);
        SYSTEMTIME time{};
        FileTimeToSystemTime(&local, &time);
        return FormatLongTime(UserTimeFormat(), time.wHour, time.wMinute, time.wSecond);
    }

    static inline SYSTEMTIME Now{};
    static inline UINT Armed = 0;
    // The thread timers set since the hooks went in and not killed since.
    static inline std::set<UINT_PTR> Running;
    // What a timer that may be coalesced was asked to allow (Windows 8 and later, and Wine).
    static inline ULONG Tolerance = 0;
    // The system's own, once the program has looked it up.
    static inline SetCoalescableTimerFunction setCoalescableTimer = nullptr;

private:
    static void WINAPI Read(FILETIME* Time) { SystemTimeToFileTime(&Now, Time); }
    static UINT_PTR WINAPI Arm(HWND Window, UINT_PTR Id, UINT Elapse, TIMERPROC Procedure)
    {
        Armed = Elapse;
        return Started(setTimer(Window, Id, Elapse, Procedure));
    }
    static UINT_PTR WINAPI ArmCoalescable(HWND Window, UINT_PTR Id, UINT Elapse,
                                          TIMERPROC Procedure, ULONG Delay)
    {
        Armed = Elapse;
        Tolerance = Delay;
        return Started(setCoalescableTimer(Window, Id, Elapse, Procedure, Delay));
    }
    static UINT_PTR Started(UINT_PTR Id)
    {
        if (Id != 0)
            Running.insert(Id);
        return Id;
    }
    static BOOL WINAPI Kill(HWND Window, UINT_PTR Id)
    {
        Running.erase(Id);
        return killTimer(Window, Id);
    }
    // The program looks SetCoalescableTimer up at run time: it gets the recording one.
    static FARPROC WINAPI LookUp(HMODULE Module, LPCSTR Name)
    {
        FARPROC found = getProcAddress(Module, Name);
        if (!found || IS_INTRESOURCE(Name) || std::string_view(Name) != "SetCoalescableTimer")
            return found;
        setCoalescableTimer =
            reinterpret_cast<SetCoalescableTimerFunction>(reinterpret_cast<void (*)()>(found));
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ArmCoalescable));
    }

    static inline SetTimerFunction setTimer = nullptr;
    static inline KillTimerFunction killTimer = nullptr;
    static inline GetProcAddressFunction getProcAddress = nullptr;
    // Put in after the form is made, taken out before it goes.
    std::optional<ImportHook<ReadClock>> clockHook;
    std::optional<ImportHook<SetTimerFunction>> setTimerHook;
    std::optional<ImportHook<KillTimerFunction>> killTimerHook;
    std::optional<ImportHook<GetProcAddressFunction>> lookUpHook;
};

// What keeps the clock out of sight, brought about and ended as the user and the system do it.
enum Sight { Hidden = 1, Locked = 2, DisplayOff = 4 };

class ClockSightTest : public ClockTickTest {
protected:
    // Each condition has two ways about: `other` takes the second (the menu item instead of the
    // icon's double click, a disconnected session instead of a locked one, a dimmed display).
    void Begin(Sight What, bool other)
    {
        switch (What) {
        case Hidden:
            Toggle(other);
            break;
        case Locked:
            SendSession(other ? WTS_REMOTE_DISCONNECT : WTS_SESSION_LOCK);
            break;
        case DisplayOff:
            SendDisplay(0);
            break;
        }
    }
    void End(Sight What, bool other)
    {
        switch (What) {
        case Hidden:
            Toggle(other);
            break;
        case Locked:
            SendSession(other ? WTS_REMOTE_CONNECT : WTS_SESSION_UNLOCK);
            break;
        case DisplayOff:
            SendDisplay(other ? 2 : 1);
            break;
        }
    }

private:
    void Toggle(bool byMenu)
    {
        if (byMenu)
            form->pomVisible->Click();
        else
            SendToIcon(WM_LBUTTONDBLCLK);
    }
    // The session notification that WTSRegisterSessionNotification asks for.
    static void SendSession(WPARAM Change)
    {
        DWORD session = 0;
        ProcessIdToSessionId(GetCurrentProcessId(), &session);
        SendMessageW(Application->Handle(), WM_WTSSESSION_CHANGE, Change, session);
    }
    // The state of the session's display (GUID_SESSION_DISPLAY_STATUS) that
    // RegisterPowerSettingNotification asks for: 0 off, 1 on, 2 dimmed.
    static void SendDisplay(DWORD State)
    {
        alignas(POWERBROADCAST_SETTING) unsigned char
            record[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)]{};
        auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(record);
        setting->PowerSetting = {
            0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};
        setting->DataLength = sizeof State;
        std::memcpy(setting->Data, &State, sizeof State);
        SendMessageW(Application->Handle(), WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                     reinterpret_cast<LPARAM>(setting));
    }
};

} // namespace

// Every tick aims the next one just after the next whole second of its own reading, so the time
// line changes when the second does, whenever the clock was started, and the clock wakes only
// then.
TEST_F(ClockTickTest, EachTickShowsItsReadingAndAimsJustAfterTheNextWholeSecond)
{
    struct Case {
        const char* what;
        SYSTEMTIME reading;
        UINT delay;
    };
    const Case cases[] = {
        {"just after a whole second", Utc(2026, 12, 16, 12, 0, 5, 3), 999},
        {"at the half second", Utc(2026, 12, 16, 12, 0, 5, 498), 504},
        {"exactly on a whole second", Utc(2026, 12, 16, 12, 0, 6, 0), 1002},
        // Aimed at 12:00:07.002, delivered early: the old second stays only until the one missed.
        {"an early arrival", Utc(2026, 12, 16, 12, 0, 6, 999), 3},
        {"the second it missed", Utc(2026, 12, 16, 12, 0, 7, 3), 999},
        {"before midnight", Utc(2026, 12, 31, 23, 59, 59, 700), 302},
        {"after midnight", Utc(2027, 1, 1, 0, 0, 0, 2), 1000},
        // 01:00 universal time: central Europe moves its clocks an hour on.
        {"before a daylight-saving switch", Utc(2026, 3, 29, 0, 59, 59, 900), 102},
        {"after a daylight-saving switch", Utc(2026, 3, 29, 1, 0, 0, 2), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickAt(c.reading);
        EXPECT_EQ(Armed, c.delay);
        // Never put together with other timers, where the system would.
        if (setCoalescableTimer) {
            EXPECT_EQ(Tolerance, static_cast<ULONG>(TIMERV_NO_COALESCING));
        }
        EXPECT_EQ(form->shlTime->Caption(), TimeLineAt(c.reading));
    }
    // The beat of the same reading: @041 begins at 00:00:00 universal time.
    TickAt(Utc(2026, 12, 15, 0, 0, 0, 4));
    EXPECT_EQ(form->shlIT->Caption(), "@041");
}

// What the lines show sets when the clock wakes: a time line without seconds changes by the
// minute, the beat at its first whole second, the centibeat every 864 ms.
TEST_F(ClockTickTest, TheNextTickIsAimedAtTheNextChangeOfWhatTheLinesShow)
{
    struct Case {
        const char* pattern;
        bool internetTime;
        int decimals;
        UINT delay;
        const char* beat;
    };
    // 12:00:05.003 UTC is 46805.003 s into the Internet Time day: beat 541 (541.72), which ends
    // at the whole second 46829, 23.997 s later; the next minute is 54.997 s away.
    const Case cases[] = {
        {"", true, 0, 999, "@541"},           {"H:mm", false, 0, 54'999, ""},
        {"H:mm", true, 0, 23'999, "@541"},    {"yyyy/MM/dd", true, 2, 471, "@541.72"},
        {"H:mm:ss", true, 2, 471, "@541.72"}, {"H:mm:ss", true, 0, 999, "@541"},
    };
    const SYSTEMTIME reading = Utc(2026, 12, 16, 12, 0, 5, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << ", " << c.decimals << " decimals");
        form->SetTimePattern(c.pattern);
        form->SetBeatDecimals(c.decimals);
        form->shlIT->SetVisible(c.internetTime);
        TickAt(reading);
        EXPECT_EQ(Armed, c.delay);
        FILETIME universal{}, local{};
        SystemTimeToFileTime(&reading, &universal);
        FileTimeToLocalFileTime(&universal, &local);
        SYSTEMTIME time{};
        FileTimeToSystemTime(&local, &time);
        EXPECT_EQ(form->shlTime->Caption(), TLocaleTimeText::User().TimeLine(c.pattern, time));
        if (c.internetTime) {
            EXPECT_EQ(form->shlIT->Caption(), c.beat);
        }
    }
}

// A clock in another zone wakes at the minute its daylight-saving switch happens and shows it.
TEST_F(ClockTickTest, AZonesDaylightSavingSwitchShowsAtTheMinuteItHappens)
{
    form->SetTimeZone("GMT Standard Time");
    ASSERT_TRUE(form->TimeZoneFound());
    form->SetTimePattern("H:mm");
    form->shlIT->SetVisible(false);
    // The United Kingdom moves its clocks on at 01:00 UTC on the last Sunday of March.
    TickAt(Utc(2026, 3, 29, 0, 59, 30, 0));
    EXPECT_EQ(form->shlTime->Caption(), "0:59");
    EXPECT_EQ(Armed, 30'002u);
    TickAt(Utc(2026, 3, 29, 1, 0, 0, 2));
    EXPECT_EQ(form->shlTime->Caption(), "2:00");
    EXPECT_EQ(Armed, 60'000u);
}

// The system time was set, the zone changed or the machine woke from sleep: the posted message
// itself ticks and re-aims, no timer needed (only the window's own messages are dispatched).
TEST_F(ClockTickTest, ATimeChangeOrAResumeTicksAtOnce)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM kind;
        bool ticks;
    };
    const Case cases[] = {
        {"time changed", WM_TIMECHANGE, 0, true},
        {"resumed by itself", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, true},
        {"resumed by the user", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, true},
        {"going to sleep", WM_POWERBROADCAST, PBT_APMSUSPEND, false},
    };
    int second = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickAt(Utc(2026, 12, 16, 12, 0, 1, 0));
        const std::string before = form->shlTime->Caption();
        Now = Utc(2026, 12, 16, 12, 0, ++second, 300);
        Armed = 0;
        ASSERT_TRUE(PostMessageW(form->Handle(), c.message, c.kind, 0));
        MSG msg;
        while (PeekMessageW(&msg, form->Handle(), 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        EXPECT_EQ(form->shlTime->Caption(), c.ticks ? TimeLineAt(Now) : before);
        EXPECT_EQ(Armed, c.ticks ? 702u : 0u);
    }
}

// Hidden, locked and with the display off, in every combination: no timer runs until the last of
// them ends, and then the lines hold the second of that moment at once, before any paint, and the
// next tick is aimed.
TEST_F(ClockSightTest, NoTimerRunsWhileNobodyCanSeeTheClock)
{
    for (int conditions = 1; conditions < 8; ++conditions) {
        for (const bool other : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "conditions " << conditions << (other ? ", other ways" : ""));
            TickAt(Utc(2026, 12, 16, 12, 0, 1, 0));
            ASSERT_EQ(Running.size(), 1u);
            const std::string before = form->shlTime->Caption();
            // Brought about in one order and ended in the other, or in the same one.
            std::vector<Sight> order;
            for (const Sight what : {Hidden, Locked, DisplayOff})
                if (conditions & what)
                    order.push_back(what);
            for (const Sight what : order) {
                Begin(what, other);
                EXPECT_TRUE(Running.empty());
            }
            Now = Utc(2026, 12, 16, 12, 0, 10 + conditions, 300);
            Armed = 0;
            if (!other)
                std::reverse(order.begin(), order.end());
            for (std::size_t i = 0; i + 1 < order.size(); ++i) {
                End(order[i], other);
                EXPECT_TRUE(Running.empty());
                EXPECT_EQ(form->shlTime->Caption(), before);
            }
            End(order.back(), other);
            EXPECT_TRUE(IsWindowVisible(form->Handle()));
            EXPECT_EQ(form->shlTime->Caption(), TimeLineAt(Now));
            EXPECT_EQ(Armed, 702u);
            EXPECT_EQ(Running.size(), 1u);
        }
    }
}

// A hidden clock takes no tick, however long it stays hidden.
TEST_F(ClockSightTest, AHiddenClockTakesNoTick)
{
    TickAt(Utc(2026, 12, 16, 12, 0, 1, 0));
    const std::string before = form->shlTime->Caption();
    Begin(Hidden, false);
    Now = Utc(2026, 12, 16, 12, 0, 2, 0);
    PumpMessages(std::chrono::milliseconds(1200));
    EXPECT_EQ(form->shlTime->Caption(), before);
}

// A clock started in a session that is already locked (started remotely, or at a locked screen)
// takes no tick until the session is unlocked, and then ticks at once.
TEST(ClockStart, AClockStartedInALockedSessionTicksOnlyOnceItIsUnlocked)
{
    EnsureApplication();
    const std::string ini = ChangeFileExt(ModuleFileName(), ".INI");
    DeleteFileW(Wide(ini).c_str());
    const FakeSession fake;
    ASSERT_TRUE(fake.Installed());
    FakeSession::session.Data.SessionFlags = 0; // locked
    auto* form = new TfrmMain(Application);
    form->Show();
    EXPECT_FALSE(form->Ticking()->Ticks());
    EXPECT_FALSE(form->shlTime->Caption().empty()) << "the lines hold the time of the start";
    SendMessageW(Application->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    EXPECT_TRUE(form->Ticking()->Ticks());
    delete form;
    DeleteFileW(Wide(ini).c_str());
}

TEST_F(ClockWindowTest, RealInputADoubleClickHidesAndARightClickOpensTheMenu)
{
    CountMenus();
    // The right button's release, turned into WM_CONTEXTMENU by the system.
    RealClick(form->Handle(), OnPicture(), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(PumpUntil([&] { return popups == 1; }, std::chrono::seconds(5)));
    EXPECT_FALSE(form->Dragging);

    // Two clicks within the double-click time: the class style makes the second a double click.
    RealClick(form->Handle(), OnPicture(), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2);
    EXPECT_TRUE(
        PumpUntil([&] { return !IsWindowVisible(form->Handle()); }, std::chrono::seconds(5)));
    EXPECT_EQ(form->pomVisible->Caption(), Utf8(u8"表示(&V)"));
}

TEST_F(ClockWindowTest, IsACaptionlessSizablePopupOwnedByAToolWindow)
{
    HWND window = form->Handle();
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_FALSE((style & WS_CAPTION) == WS_CAPTION);
    char caption[16] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "QIM");
    // No taskbar button: the window is owned, and its owner is a tool window.
    EXPECT_EQ(GetWindow(window, GW_OWNER), Application->Handle());
    EXPECT_TRUE(GetWindowLongA(Application->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

    MINMAXINFO info{};
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 32);
    EXPECT_EQ(info.ptMinTrackSize.y, 32);
}

TEST_F(ClockWindowTest, FirstRunUsesTheDefaultPlaceAndLines)
{
    const RECT rect = WindowRect(form->Handle());
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left, 162);
    EXPECT_EQ(rect.bottom - rect.top, 122);
    EXPECT_TRUE(GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(form->pomStayOn->Checked());
    EXPECT_EQ(form->shlTime->Left(), 16);
    EXPECT_EQ(form->shlTime->Top(), 10);
    EXPECT_EQ(form->shlIT->Left(), 16);
    EXPECT_EQ(form->shlIT->Top(), 36);
    EXPECT_EQ(form->shlTime->Font()->Name(), "Verdana");
    EXPECT_EQ(form->shlTime->Font()->Size(), 14);
    EXPECT_EQ(form->shlTime->Shadow()->Color(), clGray);
    EXPECT_EQ(BackgroundFileName, "QIM.BMP");
    // The first tick ran during creation.
    EXPECT_EQ(form->shlIT->Caption().front(), '@');
    EXPECT_NE(form->shlTime->Caption(), "shlTime");
}

// One instant read in many zones: the time line shows each zone's local time, the Internet Time
// line the same beat everywhere.
TEST_F(ClockWindowTest, TickShowsLocalTimeAndTheSameBeatInEveryZone)
{
    struct Zone {
        const char* name;
        int offsetMinutes;
        const char* clock;
    };
    struct Case {
        SYSTEMTIME universal;
        const char* beat;
        std::vector<Zone> zones;
    };
    const Case cases[] = {
        {Utc(2026, 1, 15, 9, 34, 1),
         "@440",
         {{"Japan", 540, "18:34:01"},
          {"UTC", 0, "9:34:01"},
          {"Central Europe, winter", 60, "10:34:01"},
          {"New York, winter", -300, "4:34:01"},
          {"India", 330, "15:04:01"},
          {"Tonga (UTC+13)", 780, "22:34:01"}}},
        {Utc(2026, 7, 15, 12, 0, 0),
         "@541",
         {{"Japan", 540, "21:00:00"},
          {"Central Europe, summer", 120, "14:00:00"},
          {"New York, summer", -240, "8:00:00"}}},
        // New York springs forward at 02:00 and falls back at 02:00: the beat runs on.
        {Utc(2026, 3, 8, 6, 59, 59), "@333", {{"New York, before spring", -300, "1:59:59"}}},
        {Utc(2026, 3, 8, 7, 0, 0), "@333", {{"New York, after spring", -240, "3:00:00"}}},
        {Utc(2026, 11, 1, 5, 59, 59), "@291", {{"New York, before autumn", -240, "1:59:59"}}},
        {Utc(2026, 11, 1, 6, 0, 0), "@291", {{"New York, after autumn", -300, "1:00:00"}}},
        // The reference table in Japanese time, unchanged by counting from universal time.
        {Utc(2026, 12, 14, 23, 0, 0), "@000", {{"Japan", 540, "8:00:00"}}},
        {Utc(2026, 12, 14, 23, 1, 26, 999), "@000", {{"Japan", 540, "8:01:26"}}},
        {Utc(2026, 12, 14, 23, 1, 27), "@001", {{"Japan", 540, "8:01:27"}}},
        {Utc(2026, 12, 15, 0, 0, 0), "@041", {{"Japan", 540, "9:00:00"}}},
        {Utc(2026, 12, 15, 11, 0, 0), "@500", {{"Japan", 540, "20:00:00"}}},
        {Utc(2026, 12, 15, 14, 59, 59), "@666", {{"Japan", 540, "23:59:59"}}},
        {Utc(2026, 12, 15, 15, 0, 0), "@666", {{"Japan", 540, "0:00:00"}}},
        {Utc(2026, 12, 15, 22, 59, 59), "@999", {{"Japan", 540, "7:59:59"}}},
    };
    for (const Case& c : cases) {
        for (const Zone& zone : c.zones) {
            SCOPED_TRACE(zone.name);
            form->ShowTime(c.universal, Shifted(c.universal, zone.offsetMinutes));
            EXPECT_EQ(form->shlTime->Caption(), zone.clock);
            EXPECT_EQ(form->shlIT->Caption(), c.beat);
        }
    }
}

TEST_F(ClockWindowTest, ATickRepaintsOnlyTheLineWhoseTextChanged)
{
    HWND window = form->Handle();
    form->ShowTime(At(9, 0, 0), At(9, 0, 0));
    UpdateWindow(window);
    form->ShowTime(At(9, 0, 0), At(9, 0, 0));
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));

    form->ShowTime(At(9, 0, 1), At(9, 0, 1)); // same beat
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    const RECT line = form->shlTime->BoundsRect();
    EXPECT_TRUE(EqualRect(&update, &line));
}

TEST_F(ClockWindowTest, LeftDragOnThePictureMovesTheWindow)
{
    const POINT start = OnPicture();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, start);
    EXPECT_TRUE(form->Dragging);
    Send(WM_MOUSEMOVE, MK_LBUTTON, {start.x + 30, start.y + 20});
    const RECT rect = WindowRect(form->Handle());
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right - rect.left, 162);
    EXPECT_EQ(rect.bottom - rect.top, 122);
    EXPECT_EQ(form->shlTime->Left(), 16);
    Send(WM_LBUTTONUP, 0, {start.x + 30, start.y + 20});
    EXPECT_FALSE(form->Dragging);
}

TEST_F(ClockWindowTest, LeftDragOnALineMovesOnlyThatLine)
{
    const POINT start = OnTimeLine();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, start);
    Send(WM_MOUSEMOVE, MK_LBUTTON, {start.x + 7, start.y + 50});
    EXPECT_EQ(form->shlTime->Left(), 16 + 7);
    EXPECT_EQ(form->shlTime->Top(), 10 + 50);
    EXPECT_EQ(form->shlIT->Left(), 16);
    EXPECT_EQ(form->shlIT->Top(), 36);
    const RECT rect = WindowRect(form->Handle());
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    Send(WM_LBUTTONUP, 0, {start.x + 7, start.y + 50});
}

TEST_F(ClockWindowTest, ADragFollowsThePointerPixelByPixelAndStaysUnderAStillPointerAtEveryDpi)
{
    HWND window = form->Handle();
    for (const int dpi : {120, 144, 168, 192}) {
        SendDpiChanged(window, form->CurrentPPI(), dpi);
        ASSERT_EQ(form->CurrentPPI(), dpi);
        const RECT client = form->ScaledClientRect();
        // Grab points on the picture, one pixel apart: each meets the scale's rounding elsewhere.
        for (const int grab : {0, 1, 2, 3}) {
            SetWindowPos(window, nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            const RECT start = WindowRect(window);
            POINT pointer{client.right - 4 - grab, client.bottom - 4 - grab};
            ClientToScreen(window, &pointer);
            const POINT press = pointer;
            SendMouseAtScreen(window, WM_LBUTTONDOWN, MK_LBUTTON, pointer);
            for (int step = 1; step <= 8; ++step) {
                (step % 2 ? pointer.x : pointer.y) += 1;
                SendMouseAtScreen(window, WM_MOUSEMOVE, MK_LBUTTON, pointer);
                const RECT moved = WindowRect(window);
                EXPECT_EQ(moved.left, start.left + pointer.x - press.x)
                    << dpi << " dpi, grab " << grab << ", step " << step;
                EXPECT_EQ(moved.top, start.top + pointer.y - press.y)
                    << dpi << " dpi, grab " << grab << ", step " << step;
                EXPECT_EQ(moved.right - moved.left, start.right - start.left);
                // Windows sends a move after a window moves under a still pointer.
                SendMouseAtScreen(window, WM_MOUSEMOVE, MK_LBUTTON, pointer);
                const RECT again = WindowRect(window);
                EXPECT_TRUE(EqualRect(&again, &moved))
                    << dpi << " dpi, grab " << grab << ", step " << step
                    << ": the window moved under a still pointer to " << again.left << ","
                    << again.top;
            }
            SendMouseAtScreen(window, WM_LBUTTONUP, 0, pointer);
        }
    }
}

TEST_F(ClockWindowTest, ALineDragFollowsThePointerAndStaysUnderAStillPointerAtEveryDpi)
{
    HWND window = form->Handle();
    for (const int dpi : {120, 144, 168, 192}) {
        SendDpiChanged(window, form->CurrentPPI(), dpi);
        for (const int grab : {0, 1, 2}) {
            form->shlTime->SetBounds(16, 10, form->shlTime->Width(), form->shlTime->Height());
            const RECT start = form->shlTime->ScaledBoundsRect();
            POINT pointer{start.left + 3 + grab, start.top + 3 + grab};
            const POINT press = pointer;
            Send(WM_LBUTTONDOWN, MK_LBUTTON, pointer);
            for (int step = 1; step <= 8; ++step) {
                (step % 2 ? pointer.x : pointer.y) += 1;
                Send(WM_MOUSEMOVE, MK_LBUTTON, pointer);
                const RECT moved = form->shlTime->ScaledBoundsRect();
                // Layout values hold a line to whole 96-dpi pixels: the nearest is within one
                // screen pixel of the pointer's travel.
                EXPECT_LE(std::abs(moved.left - (start.left + pointer.x - press.x)), 1)
                    << dpi << " dpi, grab " << grab << ", step " << step;
                EXPECT_LE(std::abs(moved.top - (start.top + pointer.y - press.y)), 1)
                    << dpi << " dpi, grab " << grab << ", step " << step;
                Send(WM_MOUSEMOVE, MK_LBUTTON, pointer);
                const RECT again = form->shlTime->ScaledBoundsRect();
                EXPECT_TRUE(EqualRect(&again, &moved))
                    << dpi << " dpi, grab " << grab << ", step " << step
                    << ": the line moved under a still pointer";
            }
            Send(WM_LBUTTONUP, 0, pointer);
        }
    }
}

TEST_F(ClockWindowTest, OtherButtonsStartNoDragButAnyReleaseEndsOne)
{
    const POINT start = OnPicture();
    Send(WM_MBUTTONDOWN, MK_MBUTTON, start);
    EXPECT_FALSE(form->Dragging);
    Send(WM_MOUSEMOVE, MK_MBUTTON, {start.x + 30, start.y + 20});
    EXPECT_EQ(WindowRect(form->Handle()).left, 0);
    Send(WM_MBUTTONUP, 0, start);

    Send(WM_LBUTTONDOWN, MK_LBUTTON, start);
    ASSERT_TRUE(form->Dragging);
    Send(WM_MBUTTONUP, MK_LBUTTON, start); // a release of another button
    EXPECT_FALSE(form->Dragging);
    Send(WM_LBUTTONUP, 0, start);
}

TEST_F(ClockWindowTest, LosingTheMouseCaptureEndsADrag)
{
    const POINT start = OnPicture();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, start);
    ASSERT_TRUE(form->Dragging);
    ASSERT_EQ(GetCapture(), form->Handle());
    // A message box or another window takes the mouse; the button release goes there.
    HWND other =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetCapture(other);
    ReleaseCapture();
    DestroyWindow(other);
    EXPECT_FALSE(form->Dragging);
    Send(WM_MOUSEMOVE, 0, {start.x + 30, start.y + 20});
    EXPECT_EQ(WindowRect(form->Handle()).left, 0) << "a move without a button moved the window";
}

TEST_F(ClockWindowTest, RightClickOpensTheContextMenuWithoutDragging)
{
    CountMenus();
    const POINT start = OnPicture();
    Send(WM_RBUTTONDOWN, MK_RBUTTON, start);
    EXPECT_FALSE(form->Dragging);
    POINT screen = start;
    ClientToScreen(form->Handle(), &screen);
    SendMessageA(form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->Handle()),
                 MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(popups, 1);
}

TEST_F(ClockWindowTest, HideThenShowRestoresPlaceAndFlipsTheMenuCaption)
{
    form->SetBounds(40, 30, 200, 150);
    const RECT before = WindowRect(form->Handle());
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, OnPicture());
    Send(WM_LBUTTONUP, 0, OnPicture());
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(form->Dragging);
    EXPECT_EQ(form->pomVisible->Caption(), Utf8(u8"表示(&V)"));

    form->pomVisible->Click();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(IsIconic(form->Handle()));
    const RECT after = WindowRect(form->Handle());
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(form->pomVisible->Caption(), Utf8(u8"非表示(&V)"));
    EXPECT_EQ(form->Left(), 40);
    EXPECT_EQ(form->Width(), 200);
}

TEST_F(ClockWindowTest, CommandsChosenWhileHiddenTakeEffectWhenShownAgain)
{
    ImageWidth = 643;
    ImageHeight = 481;
    const SIZE frame = [&] {
        const RECT outer = WindowRect(form->Handle());
        RECT client{};
        GetClientRect(form->Handle(), &client);
        return SIZE{outer.right - outer.left - client.right,
                    outer.bottom - outer.top - client.bottom};
    }();
    struct Case {
        TMenuItem* TfrmMain::*item;
        int clientWidth;
        int clientHeight;
    };
    const Case cases[] = {
        {&TfrmMain::pomGSA, 643, 481},
        {&TfrmMain::pom75, 480, 360},
        {&TfrmMain::pomHalf, 321, 240},
    };
    for (const Case& c : cases) {
        form->SetBounds(300, 200, 180, 140);
        form->pomVisible->Click();
        ASSERT_FALSE(IsWindowVisible(form->Handle()));
        (form->*c.item)->Click();
        form->pomWFind->Click();
        // Hidden, the window reports the bounds it will show at.
        EXPECT_EQ(form->Left(), 0);
        EXPECT_EQ(form->ClientWidth(), c.clientWidth);
        form->pomVisible->Click();
        ASSERT_TRUE(IsWindowVisible(form->Handle()));
        const RECT rect = WindowRect(form->Handle());
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right - rect.left, c.clientWidth + frame.cx);
        EXPECT_EQ(rect.bottom - rect.top, c.clientHeight + frame.cy);
        EXPECT_EQ(form->ClientHeight(), c.clientHeight);
        EXPECT_EQ(form->Image1->Width(), c.clientWidth);
    }
}

TEST_F(ClockWindowTest, ClosingWhileHiddenWritesTheShownBounds)
{
    form->SetBounds(40, 30, 200, 150);
    form->pomVisible->Click();
    ASSERT_TRUE(IsIconic(form->Handle()));
    form->Close();
    const std::string ini = SettingsPath();
    EXPECT_EQ(GetPrivateProfileIntA("Window", "Left", -1, ini.c_str()), 40);
    EXPECT_EQ(GetPrivateProfileIntA("Window", "Top", -1, ini.c_str()), 30);
    EXPECT_EQ(GetPrivateProfileIntA("Window", "Width", -1, ini.c_str()), 200);
    EXPECT_EQ(GetPrivateProfileIntA("Window", "Height", -1, ini.c_str()), 150);
}

TEST_F(ClockWindowTest, AlwaysOnTopTogglesAndTwiceReturnsToTheFirstState)
{
    auto topmost = [&] {
        return (GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    };
    ASSERT_TRUE(topmost());
    form->pomStayOn->Click();
    EXPECT_FALSE(topmost());
    EXPECT_FALSE(form->pomStayOn->Checked());
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    form->pomStayOn->Click();
    EXPECT_TRUE(topmost());
    EXPECT_TRUE(form->pomStayOn->Checked());
    const RECT rect = WindowRect(form->Handle());
    EXPECT_EQ(rect.right - rect.left, 162);
}

TEST_F(ClockWindowTest, ResetsPutLinesAndWindowBack)
{
    form->shlTime->SetBounds(70, 80, form->shlTime->Width(), form->shlTime->Height());
    form->shlIT->SetBounds(-20, 300, form->shlIT->Width(), form->shlIT->Height());
    form->SetBounds(300, 200, 180, 140);
    form->pomCFind->Click();
    EXPECT_EQ(form->shlTime->Left(), 16);
    EXPECT_EQ(form->shlTime->Top(), 10);
    EXPECT_EQ(form->shlIT->Left(), 16);
    EXPECT_EQ(form->shlIT->Top(), 36);
    form->pomWFind->Click();
    const RECT rect = WindowRect(form->Handle());
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 180);
    EXPECT_EQ(rect.bottom, 140);
}

TEST_F(ClockWindowTest, HelpAsksForTheContentsOfTheHelpFile)
{
    UINT command = 0;
    ULONG_PTR data = 1;
    int calls = 0;
    Application->OnHelp = [&](UINT c, ULONG_PTR d, bool& callHelp) {
        ++calls;
        command = c;
        data = d;
        callHelp = false;
        return true;
    };
    form->pomHelp->Click();
    Application->OnHelp = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(command, static_cast<UINT>(HELP_CONTENTS));
    EXPECT_EQ(data, 0u);
}

TEST_F(ClockWindowTest, AnErrorInAnEventHandlerIsShownAndTheClockKeepsTicking)
{
    const std::string title = Application->Title();
    Application->SetTitle("QIM");
    MessageBoxWatcher boxes("QIM");
    form->shlTime->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("test failure");
    };
    PostClick(form->Handle(), OnTimeLine());
    EXPECT_TRUE(PumpUntil([&] { return boxes.Count() > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(boxes.LastText(), "test failure");

    form->ShowTime(At(3, 0, 0), At(3, 0, 0));
    EXPECT_TRUE(
        PumpUntil([&] { return form->shlTime->Caption() != "3:00:00"; }, std::chrono::seconds(3)));
    Application->SetTitle(title);
}
