// The alarms, timers and the chime on the real clock window: the notice that appears without
// taking the keys typed elsewhere, the ways to stop its sound, the snooze, two alarms in a minute,
// a timer from the real menu that survives a restart, a section that cannot be used kept as
// written, a missed alarm shown without sound, the chime's strikes and its silence while the user
// is not to be disturbed. The clock is moved by its import of the system clock; the sound is seen
// through TAlarmSound's player.
#include "ClockMenu.h"
#include "app/AlarmNotice.h"
#include "app/AlarmSound.h"
#include "app/Alarms.h"
#include "app/Main.h"
#include "app/logic/AlarmSchedule.h"
#include "support/ImportHook.h"
#include "support/QimTest.h"
#include "support/TempFolder.h"
#include "toolkit/Handles.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using ClockFunction = decltype(&GetSystemTimeAsFileTime);
ClockFunction realClock = nullptr;
// How far the clock the program reads is ahead of the real one, in file-time units.
std::int64_t clockAhead = 0;

std::uint64_t RealNow()
{
    FILETIME now{};
    realClock(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void WINAPI ReadMovedClock(LPFILETIME Time)
{
    const std::uint64_t moved = RealNow() + static_cast<std::uint64_t>(clockAhead);
    Time->dwLowDateTime = static_cast<DWORD>(moved);
    Time->dwHighDateTime = static_cast<DWORD>(moved >> 32);
}

QUERY_USER_NOTIFICATION_STATE userState = QUNS_ACCEPTS_NOTIFICATIONS;
HRESULT WINAPI ReadUserState(QUERY_USER_NOTIFICATION_STATE* State)
{
    *State = userState;
    return S_OK;
}

struct PlayCall {
    std::string sound; // empty: the call that stops
    DWORD flags;
};

std::string SettingsPath()
{
    return ChangeFileExt(ModuleFileName(), ".INI");
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(std::filesystem::path(WidePath(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// 7:30 on a Friday, on the clock's own (local) wall clock.
constexpr LocalMinute AlarmMinute{{2026, 12, 18}, {7, 30}};

UtcSeconds MomentOf(const LocalMinute& Minute)
{
    return SystemZoneRules("").FirstMomentAt(WallSecondsOf(Minute)).At;
}

std::string WindowTitle(HWND window)
{
    wchar_t title[256] = {};
    GetWindowTextW(window, title, static_cast<int>(std::size(title)));
    return Utf8(std::wstring_view(title));
}

class AlarmTest : public testing::Test {
public:
    void SetUp() override
    {
        EnsureApplication();
        DeleteFileW(Wide(SettingsPath()).c_str());
        clock = std::make_unique<ImportHook<ClockFunction>>("kernel32.dll",
                                                            "GetSystemTimeAsFileTime",
                                                            &ReadMovedClock);
        realClock = clock->Original();
        ASSERT_TRUE(realClock);
        TAlarmSound::SetPlayer([this](const wchar_t* Sound, DWORD Flags) {
            calls.push_back({Sound ? Utf8(Sound) : "", Flags});
            return TRUE;
        });
    }
    void TearDown() override
    {
        delete form;
        TAlarmSound::SetPlayer(nullptr);
        clock.reset();
        clockAhead = 0;
        DeleteFileW(Wide(SettingsPath()).c_str());
    }

    // The clock's moment set to Seconds before Moment.
    static void SetClockBefore(UtcSeconds Moment, double Seconds)
    {
        const std::int64_t target = static_cast<std::int64_t>(FileTimeFromUtcSeconds(Moment)) -
                                    static_cast<std::int64_t>(Seconds * 10'000'000);
        clockAhead = target - static_cast<std::int64_t>(RealNow());
    }
    static void MoveClockOn(int Seconds) { clockAhead += std::int64_t{Seconds} * 10'000'000; }

    // The clock started afresh on these settings lines (written in code page 932), or on the file
    // as the last clock left it (null), at the moment the clock was set to.
    void StartClock(const char8_t* Settings)
    {
        delete form;
        form = nullptr;
        if (Settings)
            std::ofstream(std::filesystem::path(WidePath(SettingsPath())), std::ios::binary)
                << Cp932(Settings);
        form = new TfrmMain(Application);
        form->Show();
        PumpMessages(20ms);
    }
    // A clock with one alarm that rings at AlarmMinute, started a second before it; its notice.
    TAlarmNotice* RingAlarm(const char8_t* Settings)
    {
        SetClockBefore(MomentOf(AlarmMinute), 1.0);
        StartClock(Settings);
        EXPECT_TRUE(form->Alarms1->Notices().empty()) << "rang early";
        if (!PumpUntil([&] { return !form->Alarms1->Notices().empty(); }, 3s))
            return nullptr;
        PumpMessages(50ms);
        return form->Alarms1->Notices().front();
    }
    int Plays() const
    {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [](const PlayCall& c) { return !c.sound.empty(); }));
    }
    bool Stopped() const { return !calls.empty() && calls.back().sound.empty(); }
    // A mouse message of the tray icon, as the shell sends it to the icon's callback window.
    void SendToIcon(LPARAM MouseMessage)
    {
        SendMessageA(CallbackWindow->Handle(), TrayCallbackMessage,
                     static_cast<WPARAM>(form->TrayIcon1->IconId()), MouseMessage);
    }

    TfrmMain* form = nullptr;
    std::unique_ptr<ImportHook<ClockFunction>> clock;
    std::vector<PlayCall> calls;
};

constexpr const char8_t* MeetingAlarm =
    u8"[Alarm1]\r\nTime=7:30\r\nMessage=会議\r\nSound=C:\\Sounds\\bell.wav\r\nSnooze=1\r\n";

// An edit box of another program's kind, with the keyboard focus.
class TypingWindow {
public:
    TypingWindow()
    {
        window_ = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE | WS_BORDER, 400, 400,
                                  200, 24, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(window_);
        SetFocus(window_);
    }
    ~TypingWindow() { DestroyWindow(window_); }
    TypingWindow(const TypingWindow&) = delete;
    TypingWindow& operator=(const TypingWindow&) = delete;
    HWND Handle() const { return window_; }
    std::string Text() const { return WindowTitle(window_); }

private:
    HWND window_ = nullptr;
};

} // namespace

// The notice comes in the alarm's second with its title, time and message, on top and never
// active: keys typed into another window before and after it, its access keys, Enter and Space
// among them, keep going there; a click on it leaves the activation where it was. Its sound loops
// from the WAV file, and what was handled is in the settings file at once.
TEST_F(AlarmTest, TheNoticeAppearsWhileKeysTypedElsewhereKeepGoingThere)
{
    SetClockBefore(MomentOf(AlarmMinute), 1.5);
    const TypingWindow typing;
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == typing.Handle(); }, 2s));
    StartClock(MeetingAlarm);
    SetForegroundWindow(typing.Handle());
    SetFocus(typing.Handle());
    TypeText("ab");
    ASSERT_TRUE(PumpUntil([&] { return typing.Text() == "ab"; }, 2s)) << typing.Text();
    ASSERT_TRUE(PumpUntil([&] { return !form->Alarms1->Notices().empty(); }, 3s));
    const UtcSeconds rang = UtcSecondsFromFileTime(RealNow() + clockAhead);
    EXPECT_EQ(rang, MomentOf(AlarmMinute)) << "not in the alarm's own second";
    TAlarmNotice* notice = form->Alarms1->Notices().front();
    HWND window = notice->Handle();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WindowTitle(window), Utf8(u8"7:30 会議"));
    EXPECT_EQ(notice->lblTime->Caption(), "7:30");
    EXPECT_EQ(notice->lblMessage->Caption(), Utf8(u8"会議"));
    EXPECT_FALSE(notice->lblMissed->Visible());
    EXPECT_TRUE(notice->sbtSnooze->Visible());
    const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    // Near the clock, clear of it.
    RECT clockRect = WindowRect(form->Handle());
    RECT noticeRect = WindowRect(window);
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &clockRect, &noticeRect));
    EXPECT_LT(std::abs(noticeRect.top - clockRect.bottom), 40);

    TypeText("sz ");
    PressKey(VK_RETURN);
    PressChord(VK_MENU, 'S');
    PressChord(VK_MENU, 'Z');
    PressKey(VK_ESCAPE);
    TypeText("c");
    EXPECT_TRUE(PumpUntil([&] { return typing.Text() == "absz c"; }, 2s)) << typing.Text();
    RealClick(window, CentreOf(notice->lblTime), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    PumpMessages(300ms);
    EXPECT_EQ(GetForegroundWindow(), typing.Handle());
    EXPECT_EQ(GetFocus(), typing.Handle());
    EXPECT_NE(GetActiveWindow(), window);
    ASSERT_EQ(form->Alarms1->Notices().size(), 1u);
    EXPECT_TRUE(IsWindowVisible(window));
    ASSERT_TRUE(form->Alarms1->Sound());
    EXPECT_TRUE(form->Alarms1->Sound()->Playing());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sound, "C:\\Sounds\\bell.wav");
    EXPECT_EQ(calls[0].flags, SND_ASYNC | SND_NODEFAULT | SND_FILENAME | SND_LOOP);

    const std::string file = FileBytes(SettingsPath());
    EXPECT_NE(file.find("Done=2026-12-18 7:30\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Enabled=0\r\n"), std::string::npos) << file;
}

// The sound stops by the notice's button, which closes it, and by a click on the tray icon or
// on the clock, which leave the notice until the user acts on it.
TEST_F(AlarmTest, TheSoundStopsByTheButtonTheTrayIconAndTheClock)
{
    struct Case {
        const char* way;
        std::function<void(AlarmTest&, TAlarmNotice*)> stop;
        bool noticeGoes;
    } cases[] = {
        {"the stop button",
         [](AlarmTest&, TAlarmNotice* n) { SendClick(n->Handle(), CentreOf(n->sbtStop)); }, true},
        {"the close box", [](AlarmTest&, TAlarmNotice* n) { SendMessageW(n->Handle(), WM_CLOSE, 0, 0); },
         true},
        {"a click on the tray icon",
         [](AlarmTest& t, TAlarmNotice*) { t.SendToIcon(WM_LBUTTONDOWN); }, false},
        {"a click on the clock",
         [](AlarmTest& t, TAlarmNotice*) {
             SendClick(t.form->Handle(), {t.form->ClientWidth() - 6, t.form->ClientHeight() - 6});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        calls.clear();
        TAlarmNotice* notice = RingAlarm(MeetingAlarm);
        ASSERT_TRUE(notice);
        ASSERT_EQ(Plays(), 1);
        ASSERT_FALSE(Stopped());
        c.stop(*this, notice);
        PumpMessages(100ms);
        EXPECT_TRUE(Stopped());
        EXPECT_FALSE(form->Alarms1->Sound()->Playing());
        EXPECT_EQ(form->Alarms1->Notices().empty(), c.noticeGoes);
        // Nothing rings again by itself.
        PumpMessages(300ms);
        EXPECT_EQ(Plays(), 1);
    }
}

// "スヌーズ(&Z)" closes the notice and stops the sound; its minutes later the alarm rings again,
// notice and sound. An alarm without snooze has no such button.
TEST_F(AlarmTest, ASnoozedAlarmRingsAgainItsMinutesLater)
{
    TAlarmNotice* notice = RingAlarm(MeetingAlarm);
    ASSERT_TRUE(notice);
    const UtcSeconds snoozed = UtcSecondsFromFileTime(RealNow() + clockAhead);
    SendClick(notice->Handle(), CentreOf(notice->sbtSnooze));
    PumpMessages(100ms);
    EXPECT_TRUE(form->Alarms1->Notices().empty());
    EXPECT_TRUE(Stopped());
    ASSERT_TRUE(form->Alarms1->NextWake());
    EXPECT_EQ(*form->Alarms1->NextWake(), snoozed + 60);
    // Near the end of the snooze, as the system tells of a clock set.
    MoveClockOn(58);
    SendMessageW(form->Handle(), WM_TIMECHANGE, 0, 0);
    PumpMessages(100ms);
    EXPECT_TRUE(form->Alarms1->Notices().empty()) << "rang before the snooze was over";
    ASSERT_TRUE(PumpUntil([&] { return !form->Alarms1->Notices().empty(); }, 4s));
    EXPECT_EQ(WindowTitle(form->Alarms1->Notices().front()->Handle()), Utf8(u8"7:30 会議"));
    EXPECT_EQ(Plays(), 2);
    EXPECT_FALSE(Stopped());

    notice = RingAlarm(u8"[Alarm1]\r\nTime=7:30\r\nSnooze=0\r\n");
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->sbtSnooze->Visible());
    EXPECT_EQ(WindowTitle(notice->Handle()), "7:30");
    EXPECT_FALSE(notice->lblMessage->Visible());
}

// Two alarms of one minute both show, one notice beside the other; one sound plays, the first
// alarm's.
TEST_F(AlarmTest, TwoAlarmsInAMinuteBothShowAndOneSoundPlays)
{
    ASSERT_TRUE(RingAlarm(u8"[Alarm1]\r\nTime=7:30\r\nMessage=会議\r\nSound=C:\\one.wav\r\n"
                          u8"[Alarm2]\r\nTime=7:30\r\nMessage=電話\r\nSound=C:\\two.wav\r\n"));
    PumpMessages(300ms);
    const auto& notices = form->Alarms1->Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(WindowTitle(notices[0]->Handle()), Utf8(u8"7:30 会議"));
    EXPECT_EQ(WindowTitle(notices[1]->Handle()), Utf8(u8"7:30 電話"));
    RECT first = WindowRect(notices[0]->Handle());
    RECT second = WindowRect(notices[1]->Handle());
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &first, &second));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sound, "C:\\one.wav");
}

namespace {

bool Contains(const std::string& text, const char8_t* part)
{
    return text.find(Utf8(part)) != std::string::npos;
}

} // namespace

// "タイマー(&T)" > "1 分(&1)" in the real menu starts a timer with its message, kept in the
// settings file at once and shown in the tray icon's tip with the time that remains; the same
// submenu lists it to cancel. One started again survives a restart and rings a minute after it
// was started, with the notice and the timer's sound, and is gone then.
TEST_F(AlarmTest, ATimerFromTheMenuShowsInTheTipCancelsAndSurvivesARestart)
{
    SetClockBefore(MomentOf(AlarmMinute), 0);
    StartClock(u8"");
    EXPECT_FALSE(form->Alarms1->HasWakeTimer());
    InClockMenu(form, {[] { TypeInMenu('t'); }, [] { TypeInMenu('1'); }});
    const UtcSeconds started = UtcSecondsFromFileTime(RealNow() + clockAhead);
    ASSERT_EQ(form->Alarms1->Settings().Timers.size(), 1u);
    const AlarmTimer& timer = form->Alarms1->Settings().Timers[0];
    EXPECT_EQ(timer.Message, Utf8(u8"タイマー (1 分)"));
    EXPECT_LE(std::abs(timer.Due - (started + 60)), 1);
    EXPECT_TRUE(form->Alarms1->NextWake());
    std::string file = FileBytes(SettingsPath());
    EXPECT_NE(file.find("[Timer1]\r\nDue="), std::string::npos) << file;
    EXPECT_NE(file.find(Cp932(u8"Message=タイマー (1 分)")), std::string::npos) << file;

    SendToIcon(WM_MOUSEMOVE);
    const std::string tip = form->TrayIcon1->TipHelp();
    EXPECT_TRUE(Contains(tip, u8"\nタイマー (1 分) 残り 1:00") ||
                Contains(tip, u8"\nタイマー (1 分) 残り 0:59"))
        << tip;

    std::vector<std::string> shown;
    InClockMenu(form, {[] { TypeInMenu('t'); }, [&] { shown = ShownMenuCaptions(); },
                       [] { PressInMenu(VK_UP); }, [] { PressInMenu(VK_RETURN); }});
    const auto cancel = std::find_if(shown.begin(), shown.end(), [](const std::string& c) {
        return Contains(c, u8"取り消す: タイマー (1 分) (残り ");
    });
    EXPECT_NE(cancel, shown.end());
    for (const char8_t* length : {u8"1 分", u8"3 分", u8"5 分", u8"10 分", u8"15 分", u8"30 分",
                                  u8"60 分", u8"その他(&O)..."})
        EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                               [&](const std::string& c) { return c.starts_with(Utf8(length)); }),
                  shown.end())
            << Utf8(length);
    EXPECT_TRUE(form->Alarms1->Settings().Timers.empty());
    EXPECT_EQ(FileBytes(SettingsPath()).find("[Timer1]"), std::string::npos);
    EXPECT_FALSE(form->Alarms1->NextWake());

    InClockMenu(form, {[] { TypeInMenu('t'); }, [] { TypeInMenu('1'); }});
    ASSERT_EQ(form->Alarms1->Settings().Timers.size(), 1u);
    StartClock(nullptr);
    ASSERT_EQ(form->Alarms1->Settings().Timers.size(), 1u);
    MoveClockOn(59);
    SendMessageW(form->Handle(), WM_TIMECHANGE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !form->Alarms1->Notices().empty(); }, 4s));
    const std::string title = WindowTitle(form->Alarms1->Notices().front()->Handle());
    EXPECT_TRUE(Contains(title, u8" タイマー (1 分)")) << title;
    EXPECT_FALSE(form->Alarms1->Notices().front()->sbtSnooze->Visible());
    ASSERT_EQ(Plays(), 1);
    EXPECT_EQ(calls[0].sound, "SystemAsterisk");
    EXPECT_TRUE(calls[0].flags & SND_LOOP);
    EXPECT_TRUE(form->Alarms1->Settings().Timers.empty());
    EXPECT_EQ(FileBytes(SettingsPath()).find("[Timer1]"), std::string::npos);
}

// A section with a value that cannot be used never rings and keeps its bytes when the alarm
// beside it rings and is written; a section the clock could not read at start is never written.
TEST_F(AlarmTest, ABadSectionIsKeptAsWrittenAndNeverRings)
{
    const char8_t* bad = u8"[Alarm1]\r\nTime=25:00\r\nDays=Mon,Xyz\r\nMessage=壊れた\r\n"
                         u8"Sound=C:\\bad.wav\r\n  Snooze = 07 \r\n";
    const std::u8string settings =
        std::u8string(bad) + u8"[Alarm2]\r\nTime=7:30\r\nSound=C:\\good.wav\r\n";
    ASSERT_TRUE(RingAlarm(settings.c_str()));
    PumpMessages(200ms);
    EXPECT_EQ(form->Alarms1->Notices().size(), 1u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sound, "C:\\good.wav");
    const std::string file = FileBytes(SettingsPath());
    EXPECT_TRUE(file.starts_with(Cp932(bad))) << file;
    EXPECT_NE(file.find("[Alarm2]\r\nTime=7:30\r\nSound=C:\\good.wav\r\n"), std::string::npos);
    EXPECT_NE(file.find("Done=2026-12-18 7:30"), std::string::npos) << file;
}

TEST_F(AlarmTest, ASettingsFileTheClockCouldNotReadIsNeverWritten)
{
    const std::string original = Cp932(MeetingAlarm);
    std::ofstream(std::filesystem::path(WidePath(SettingsPath())), std::ios::binary) << original;
    SetClockBefore(MomentOf(AlarmMinute), 0);
    {
        const KernelHandle held(CreateFileW(Wide(SettingsPath()).c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        form = new TfrmMain(Application);
        form->Show();
    }
    form->Alarms1->StartTimer(60);
    EXPECT_EQ(form->Alarms1->Settings().Timers.size(), 1u);
    EXPECT_EQ(FileBytes(SettingsPath()), original);
}

// An alarm that passed while the clock did not run is shown at start as missed, with the same
// title, without sound; it is then done.
TEST_F(AlarmTest, AMissedAlarmIsShownAtStartWithoutSound)
{
    SetClockBefore(MomentOf(AlarmMinute), 0);
    StartClock(u8"[Alarm1]\r\nTime=7:25\r\nDays=Mon,Tue,Wed,Thu,Fri,Sat,Sun\r\nMessage=会議\r\n"
               u8"Sound=C:\\bell.wav\r\nDone=2026-12-17 7:25\r\n");
    ASSERT_EQ(form->Alarms1->Notices().size(), 1u);
    TAlarmNotice* notice = form->Alarms1->Notices().front();
    EXPECT_TRUE(IsWindowVisible(notice->Handle()));
    EXPECT_EQ(WindowTitle(notice->Handle()), Utf8(u8"7:25 会議"));
    EXPECT_TRUE(notice->lblMissed->Visible());
    EXPECT_TRUE(Contains(notice->lblMissed->Caption(), u8"2026-12-18 7:25")) << notice->lblMissed->Caption();
    PumpMessages(300ms);
    EXPECT_EQ(Plays(), 0);
    EXPECT_NE(FileBytes(SettingsPath()).find("Done=2026-12-18 7:25"), std::string::npos);
    // The next occurrence is tomorrow's.
    ASSERT_TRUE(form->Alarms1->NextWake());
    EXPECT_EQ(*form->Alarms1->NextWake(), MomentOf({{2026, 12, 19}, {7, 25}}));
}

// A clock with nothing to ring makes no wake and no sound; switched-off alarms and a chime that
// is off count as nothing.
TEST_F(AlarmTest, AClockWithNothingToRingMakesNoWake)
{
    for (const char8_t* settings :
         {u8"", u8"[Alarm1]\r\nTime=7:30\r\nEnabled=0\r\n[Chime]\r\nEvery=0\r\nSound=C:\\a.wav\r\n",
          u8"[Alarm1]\r\nTime=99:99\r\n"}) {
        SCOPED_TRACE(Utf8(settings));
        SetClockBefore(MomentOf(AlarmMinute), 0.5);
        StartClock(settings);
        PumpMessages(800ms);
        EXPECT_FALSE(form->Alarms1->HasWakeTimer());
        EXPECT_FALSE(form->Alarms1->Sound());
        EXPECT_TRUE(form->Alarms1->Notices().empty());
    }
    EXPECT_TRUE(calls.empty());
}

// At the full hour the chime strikes the hour, the sound played that many times, unless the user
// must not be disturbed (busy, full-screen, presenting, quiet time): then it keeps silent while an
// alarm of that minute rings all the same.
TEST_F(AlarmTest, TheChimeStrikesTheHourAndKeepsSilentWhileTheUserMustNotBeDisturbed)
{
    const TempFolder folder;
    std::vector<unsigned char> wave{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                    'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                    0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0,
                                    'd', 'a', 't', 'a', 0x20, 0x03, 0, 0};
    wave.insert(wave.end(), 800, 128); // 0.1 s
    const std::string strike = folder.Write("strike.wav", wave);
    const ImportHook<decltype(&SHQueryUserNotificationState)> state(
        "shell32.dll", "SHQueryUserNotificationState", &ReadUserState);
    ASSERT_TRUE(state.Original());
    const std::u8string chime = u8"[Chime]\r\nEvery=60\r\nStrike=1\r\nSound=" +
                                std::u8string(strike.begin(), strike.end()) + u8"\r\n";
    struct Case {
        QUERY_USER_NOTIFICATION_STATE state;
        int strikes;
    } cases[] = {
        {QUNS_ACCEPTS_NOTIFICATIONS, 3}, {QUNS_BUSY, 0},         {QUNS_RUNNING_D3D_FULL_SCREEN, 0},
        {QUNS_PRESENTATION_MODE, 0},     {QUNS_QUIET_TIME, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        userState = c.state;
        delete form;
        form = nullptr;
        calls.clear();
        SetClockBefore(MomentOf({AlarmMinute.Date, {15, 0}}), 0.5);
        StartClock((chime + u8"[Alarm1]\r\nTime=15:00\r\nSound=C:\\alarm.wav\r\nEnabled=" +
                    (c.strikes ? u8"0" : u8"1") + u8"\r\n")
                       .c_str());
        PumpMessages(1500ms);
        const auto strikes = std::count_if(calls.begin(), calls.end(),
                                           [&](const PlayCall& p) { return p.sound == strike; });
        EXPECT_EQ(strikes, c.strikes);
        if (!c.strikes) {
            ASSERT_EQ(Plays(), 1);
            EXPECT_EQ(calls[0].sound, "C:\\alarm.wav");
        }
    }
    userState = QUNS_ACCEPTS_NOTIFICATIONS;
}
