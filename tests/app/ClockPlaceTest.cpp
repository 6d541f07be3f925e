// The clock's place through changes of the displays: the real clock window is given a layout of
// monitors and the messages the system sends when the displays change.
#include "ClockFixture.h"
#include "ClockMenu.h"
#include "toolkit/logic/DpiScale.h"

#include <gtest/gtest.h>

#include <wtsapi32.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Layout = std::vector<MonitorArea>;

// Two monitors side by side, and the left one alone with a taskbar along its bottom: all within
// the test's screen, so that the real pointer reaches every place.
const Layout Two{{0, 0, 512, 768, 96}, {512, 0, 1024, 768, 96}};
const Layout One{{0, 0, 512, 768, 96, {0, 0, 512, 728}}};
const Layout Narrow{{0, 0, 400, 768, 96}};
// The right one at 144 dpi.
const Layout Mixed{{0, 0, 512, 768, 96}, {512, 0, 1024, 768, 144}};

// Where the clock chosen at 700,300 on the right monitor shows on the left one alone.
constexpr POINT Chosen{700, 300};
constexpr POINT Pushed{512 - 162, 300};

// Each message by which the system tells of changed displays.
struct Change {
    const char* name;
    std::function<void(TfrmMain*)> send;
};

const Change Changes[] = {
    {"display change",
     [](TfrmMain* form) {
         SendMessageW(form->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
     }},
    {"work area",
     [](TfrmMain* form) { SendMessageW(form->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0); }},
    {"DPI of its monitor",
     [](TfrmMain* form) {
         SendDpiChanged(form->Handle(), form->CurrentPPI(), form->CurrentPPI());
     }},
    {"session connected remotely",
     [](TfrmMain*) {
         SendMessageW(Application->Handle(), WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT, 0);
     }},
    {"session connected at the console",
     [](TfrmMain*) {
         SendMessageW(Application->Handle(), WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0);
     }},
    {"resume",
     [](TfrmMain* form) {
         SendMessageW(form->Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
     }},
};

// The places a window is moved to, in order, as its window procedure sees them.
class MoveLog {
public:
    explicit MoveLog(HWND Window)
    {
        window = Window;
        moves.clear();
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Proc, nullptr, GetCurrentThreadId());
    }
    ~MoveLog() { UnhookWindowsHookEx(hook_); }
    bool Hooked() const { return hook_ != nullptr; }
    const std::vector<POINT>& Moves() const { return moves; }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && message->hwnd == window &&
            message->message == WM_WINDOWPOSCHANGED) {
            const auto* position = reinterpret_cast<const WINDOWPOS*>(message->lParam);
            const POINT at{position->x, position->y};
            if (!(position->flags & SWP_NOMOVE) &&
                (moves.empty() || moves.back().x != at.x || moves.back().y != at.y))
                moves.push_back(at);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline HWND window = nullptr;
    static inline std::vector<POINT> moves;
    HHOOK hook_ = nullptr;
};

class ClockPlaceTest : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        form->Placement()->SetMonitorSource([this] { return layout; });
    }
    POINT TopLeft() const
    {
        const RECT rect = WindowRect(form->Handle());
        return {rect.left, rect.top};
    }
    // The clock put on the right monitor by the user.
    void ChooseOnTheRight()
    {
        layout = Two;
        form->SetBounds(Chosen.x, Chosen.y, 162, 122);
        ASSERT_EQ(TopLeft().x, Chosen.x);
    }
    // The displays change to a layout: the clock waits for the burst to end, then moves.
    void ChangeTo(const Layout& Next, const Change& Message = Changes[0])
    {
        layout = Next;
        Message.send(form);
    }
    static void Settle() { PumpMessages(1000ms); }
    int Written(const char* Key) const
    {
        return static_cast<int>(
            GetPrivateProfileIntA("Window", Key, -99999, SettingsPath().c_str()));
    }

    Layout layout = Two;
};

testing::AssertionResult IsAt(POINT place, POINT expected)
{
    if (place.x == expected.x && place.y == expected.y)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "at " << place.x << "," << place.y << ", not " << expected.x << "," << expected.y;
}

TEST_F(ClockPlaceTest, EveryChangeOfTheDisplaysPushesTheClockOnAndTheNextBringsItBack)
{
    for (const Change& change : Changes) {
        SCOPED_TRACE(change.name);
        ChooseOnTheRight();
        ChangeTo(One, change);
        EXPECT_TRUE(IsAt(TopLeft(), Chosen)) << "not before the burst is over";
        Settle();
        EXPECT_TRUE(IsAt(TopLeft(), Pushed));
        ChangeTo(Two, change);
        Settle();
        EXPECT_TRUE(IsAt(TopLeft(), Chosen));
    }
}

TEST_F(ClockPlaceTest, BackOnAMonitorOfAnotherDpiTheClockTakesItsDpi)
{
    ChooseOnTheRight();
    ChangeTo(One);
    Settle();
    EXPECT_TRUE(IsAt(TopLeft(), Pushed));
    ChangeTo(Mixed);
    Settle();
    EXPECT_TRUE(IsAt(TopLeft(), Chosen));
    EXPECT_EQ(form->CurrentPPI(), 144);
    const RECT rect = WindowRect(form->Handle());
    EXPECT_EQ(rect.right - rect.left, 243);
    EXPECT_EQ(form->Width(), 162) << "the same layout at the monitor's DPI";
}

// Closed, or ended with the session, while pushed: the file keeps the place the user chose.
TEST_F(ClockPlaceTest, ClosingOrTheSessionsEndAfterAPushWritesThePlaceTheUserChose)
{
    const std::function<void(TfrmMain*)> endings[] = {
        [](TfrmMain* form) { form->pomExit->Click(); },
        [](TfrmMain* form) {
            SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0);
            SendMessageW(form->Handle(), WM_ENDSESSION, TRUE, 0);
            // Ending the program is not this test's to do.
            MSG quit;
            PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        },
    };
    for (const auto& end : endings) {
        ChooseOnTheRight();
        ChangeTo(One);
        Settle();
        ASSERT_EQ(TopLeft().x, Pushed.x);
        end(form);
        EXPECT_EQ(Written("Left"), Chosen.x);
        EXPECT_EQ(Written("Top"), Chosen.y);
        EXPECT_EQ(Written("Width"), 162);
        EXPECT_EQ(Written("PixelsPerInch"), 96);
        // A new clock for the next way, from no file.
        delete form;
        DeleteFileW(Wide(SettingsPath()).c_str());
        form = new TfrmMain(Application);
        form->Show();
        form->Placement()->SetMonitorSource([this] { return layout; });
    }
}

// The scale of the clock's monitor changed while it runs: the clock stays at its pixels, and the
// file keeps them at the monitor's new DPI, as the next start reads them.
TEST_F(ClockPlaceTest, AfterAScaleChangeOfItsMonitorClosingKeepsThePlaceAtTheNewDpi)
{
    ChooseOnTheRight();
    layout = Mixed;
    SendDpiChanged(form->Handle(), 96, 144);
    Settle();
    EXPECT_TRUE(IsAt(TopLeft(), Chosen));
    EXPECT_EQ(form->CurrentPPI(), 144);
    form->pomExit->Click();
    EXPECT_EQ(Written("PixelsPerInch"), 144);
    EXPECT_EQ(Written("Left"), ScaleFromDpi(Chosen.x, 144));
    EXPECT_EQ(Written("Top"), ScaleFromDpi(Chosen.y, 144));
    const ScreenPlace reopened =
        PlaceOnScreen(Written("Left"), Written("Top"), Written("Width"), Written("Height"),
                      Written("PixelsPerInch"), 96, Mixed);
    // Within the pixel that layout values at 144 dpi round to.
    EXPECT_LE(std::abs(reopened.Left - Chosen.x), 1) << "read back at the next start";
    EXPECT_LE(std::abs(reopened.Top - Chosen.y), 1) << "read back at the next start";
    EXPECT_EQ(reopened.Dpi, 144);
}

// Moved by the user while pushed, the clock stays where the user put it when the monitor comes
// back, and that place is written.
TEST_F(ClockPlaceTest, ADragOrAKeyMoveWhilePushedChoosesTheNewPlace)
{
    struct Move {
        const char* name;
        std::function<void(TfrmMain*)> move;
        POINT to;
    };
    const Move moves[] = {
        {"drag",
         [](TfrmMain* form) {
             const POINT grab{form->ClientWidth() - 5, form->ClientHeight() - 5};
             const POINT to{grab.x - 30, grab.y + 20};
             SendMouseWithPointer(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, grab);
             SendMouseWithPointer(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, to);
             SendMouseWithPointer(form->Handle(), WM_LBUTTONUP, 0, to);
         },
         {Pushed.x - 30, Pushed.y + 20}},
        {"arrow key",
         [](TfrmMain* form) { SendMessageW(form->Handle(), WM_KEYDOWN, VK_LEFT, 0); },
         {Pushed.x - 1, Pushed.y}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        ChooseOnTheRight();
        ChangeTo(One);
        Settle();
        ASSERT_EQ(TopLeft().x, Pushed.x);
        move.move(form);
        EXPECT_TRUE(IsAt(TopLeft(), move.to));
        ChangeTo(Two);
        Settle();
        EXPECT_TRUE(IsAt(TopLeft(), move.to)) << "the new place is the chosen one";
    }
    form->Close();
    EXPECT_EQ(Written("Left"), moves[1].to.x);
}

// A size command while pushed changes the size the user chose, not the place: the clock goes back
// there when the screen does, and closing writes it.
TEST_F(ClockPlaceTest, ASizeCommandWhilePushedKeepsThePlaceTheUserChose)
{
    const Layout wide{{0, 0, 1024, 768, 96}};
    const Layout small{{0, 0, 800, 600, 96}};
    layout = wide;
    form->SetBounds(900, 300, 162, 122);
    ChangeTo(small);
    Settle();
    ASSERT_TRUE(IsAt(TopLeft(), {800 - 162, 300}));
    ImageWidth = 162;
    ImageHeight = 122;
    // "縦横を75%にする", below "画像サイズに合わせる" that the submenu opens with.
    InClockMenu(form, {[] { TypeInMenu('w'); }, [] { PressInMenu(VK_DOWN); },
                       [] { PressInMenu(VK_RETURN); }});
    PumpMessages(50ms);
    ASSERT_EQ(form->ClientWidth(), 120);
    ChangeTo(wide);
    Settle();
    EXPECT_TRUE(IsAt(TopLeft(), {900, 300}));
    form->Close();
    EXPECT_EQ(Written("Left"), 900);
    EXPECT_EQ(Written("Width"), form->Width());
}

// A dock brings its monitors in several steps: the clock moves once, to where the last leaves it,
// and not at all when the last step gives back the layout it started on.
TEST_F(ClockPlaceTest, ABurstOfChangesMovesTheClockOnceToWhereTheLastLeavesIt)
{
    ChooseOnTheRight();
    {
        const MoveLog log(form->Handle());
        ASSERT_TRUE(log.Hooked());
        ChangeTo(One);
        PumpMessages(100ms);
        ChangeTo(Narrow, Changes[1]);
        PumpMessages(100ms);
        ChangeTo(One, Changes[3]);
        Settle();
        ASSERT_EQ(log.Moves().size(), 1u);
        EXPECT_TRUE(IsAt(log.Moves()[0], Pushed));
    }
    {
        const MoveLog log(form->Handle());
        ChangeTo(Two);
        PumpMessages(100ms);
        ChangeTo(One);
        PumpMessages(100ms);
        ChangeTo(Two);
        Settle();
        ASSERT_EQ(log.Moves().size(), 1u);
        EXPECT_TRUE(IsAt(log.Moves()[0], Chosen));
    }
    {
        const MoveLog log(form->Handle());
        ChangeTo(One);
        PumpMessages(100ms);
        ChangeTo(Two);
        Settle();
        EXPECT_TRUE(log.Moves().empty());
    }
}

// Hidden, the clock is placed when it is shown: where the layout of that moment lets it be.
TEST_F(ClockPlaceTest, AHiddenClockShowsWhereTheDisplaysOfThatMomentLetItBe)
{
    ChooseOnTheRight();
    ChangeTo(One);
    Settle();
    form->pomVisible->Click();
    ASSERT_FALSE(IsWindowVisible(form->Handle()));
    ChangeTo(Two);
    form->pomVisible->Click();
    EXPECT_TRUE(IsAt(TopLeft(), Chosen));
    form->pomVisible->Click();
    ChangeTo(One);
    form->pomVisible->Click();
    EXPECT_TRUE(IsAt(TopLeft(), Pushed));
}

} // namespace
