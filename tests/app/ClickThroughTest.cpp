// "クリックを透過(&C)": clicks and wheel turns on the clock reach the window beneath it, at the
// clock's opacity, through every re-making of the window and in the settings file; the tray icon's
// menu is the way back, and a clock without a tray icon takes its clicks.
#include "ClockFixture.h"
#include "ClockMenu.h"
#include "app/logic/TimePattern.h"
#include "support/PlainWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr LONG PassingClicks = WS_EX_LAYERED | WS_EX_TRANSPARENT;

bool PassesClicks(HWND window)
{
    return (GetWindowLongW(window, GWL_EXSTYLE) & PassingClicks) == PassingClicks;
}

BYTE LayeredAlpha(HWND window)
{
    BYTE alpha = 0;
    GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr);
    return alpha;
}

class ClickThroughTest : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        CountClockPresses();
    }
    // Every press on the picture, as the clock sees it.
    void CountClockPresses()
    {
        const auto pressed = form->Image1->OnMouseDown;
        form->Image1->OnMouseDown = [this, pressed](TObject* Sender, TMouseButton Button,
                                                    TShiftState Shift, int X, int Y) {
            ++clockPresses;
            pressed(Sender, Button, Shift, X, Y);
        };
    }
    void TearDown() override
    {
        TTrayIcon::SetShellNotify(nullptr);
        Application->OnException = nullptr;
        ClockFixture::TearDown();
    }
    void ChooseClickThrough()
    {
        InClockMenu(form, {[] { TypeInMenu('w'); }, [] { TypeInMenu('c'); }});
    }
    // A window of another program under the whole clock.
    std::unique_ptr<PlainWindow> WindowBeneath()
    {
        RECT area = WindowRect(form->Handle());
        InflateRect(&area, 20, 20);
        auto beneath = std::make_unique<PlainWindow>(area);
        // Made after the clock: the clock is put back above it, as it stands in the z-order.
        SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpMessages(100ms);
        return beneath;
    }
    POINT OnThePicture() const { return {form->ClientWidth() - 6, form->ClientHeight() - 6}; }
    // A real left click on the clock's picture, then the messages it brings.
    void ClickOnTheClock(DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP)
    {
        RealClick(form->Handle(), OnThePicture(), down, up);
        PumpMessages(300ms);
    }
    // One notch of the real wheel with the pointer on the clock's picture.
    void TurnTheWheelOnTheClock()
    {
        RealWheel(form->Handle(), OnThePicture(), WHEEL_DELTA);
        PumpMessages(300ms);
    }
    void Reopen()
    {
        delete form;
        form = new TfrmMain(Application);
        form->Show();
        PumpMessages(20ms);
        CountClockPresses();
    }

    int clockPresses = 0;
};

int refusedAdds = 0;
BOOL WINAPI RefusingShellNotify(DWORD action, PNOTIFYICONDATAW data)
{
    if (action == NIM_ADD) {
        ++refusedAdds;
        return FALSE;
    }
    return Shell_NotifyIconW(action, data);
}

// A restarted shell that has lost the icon and takes it neither as new nor as changed.
BOOL WINAPI LostIconShellNotify(DWORD action, PNOTIFYICONDATAW data)
{
    if (action == NIM_ADD || action == NIM_MODIFY) {
        ++refusedAdds;
        return FALSE;
    }
    return Shell_NotifyIconW(action, data);
}

} // namespace

TEST_F(ClickThroughTest, ChosenInTheMenuEveryClickReachesTheWindowBeneathAtTheClocksOpacity)
{
    const auto beneath = WindowBeneath();
    ClickOnTheClock();
    ASSERT_EQ(clockPresses, 1) << "the clock takes a click before the item is chosen";
    ASSERT_EQ(beneath->LeftPresses(), 0);
    EXPECT_FALSE(PassesClicks(form->Handle()));

    ChooseClickThrough();
    EXPECT_TRUE(form->pomClickThrough->Checked());
    EXPECT_TRUE(PassesClicks(form->Handle()));
    EXPECT_EQ(LayeredAlpha(form->Handle()), 255) << "drawn opaque, as before";
    ClickOnTheClock();
    int menus = 0;
    const auto popup = form->PopupMenu1->OnPopup;
    CountMenus(menus);
    ClickOnTheClock(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    form->PopupMenu1->OnPopup = popup;
    EXPECT_EQ(beneath->LeftPresses(), 1);
    EXPECT_EQ(beneath->RightPresses(), 1);
    EXPECT_EQ(clockPresses, 1) << "no press reaches the clock, so no drag starts";
    EXPECT_EQ(menus, 0);

    // The opacity chosen afterwards is kept with the clicks passing, and the other way round.
    InClockMenu(form, ChooseOpacity(70));
    EXPECT_TRUE(PassesClicks(form->Handle()));
    EXPECT_EQ(LayeredAlpha(form->Handle()), 179);
    ChooseClickThrough();
    EXPECT_FALSE(form->pomClickThrough->Checked());
    EXPECT_EQ(GetWindowLongW(form->Handle(), GWL_EXSTYLE) & PassingClicks, WS_EX_LAYERED);
    EXPECT_EQ(LayeredAlpha(form->Handle()), 179);
    ClickOnTheClock();
    EXPECT_EQ(clockPresses, 2);
    EXPECT_EQ(beneath->LeftPresses(), 1);
}

// The wheel goes to the window under the pointer, not to the focus (Windows' default, and Wine's
// too): the beneath window never has the focus here.
TEST_F(ClickThroughTest, AWheelTurnOnTheClockReachesTheWindowBeneathOnlyWhileClicksPass)
{
    const auto beneath = WindowBeneath();
    TurnTheWheelOnTheClock();
    ASSERT_EQ(beneath->WheelTurns(), 0) << "the clock takes the wheel before the item is chosen";

    ChooseClickThrough();
    ASSERT_NE(GetFocus(), beneath->Handle());
    TurnTheWheelOnTheClock();
    EXPECT_EQ(beneath->WheelTurns(), 1);

    ChooseClickThrough();
    TurnTheWheelOnTheClock();
    EXPECT_EQ(beneath->WheelTurns(), 1) << "the clock takes the wheel again once it is off";
}

TEST_F(ClickThroughTest, KeptThroughTheAlwaysOnTopChangeHidingAnotherDpiAndTheSettingsFile)
{
    ChooseClickThrough();
    const HWND before = form->Handle();
    form->pomStayOn->Click();
    EXPECT_NE(form->Handle(), before) << "the window was made again";
    EXPECT_TRUE(PassesClicks(form->Handle()));
    form->pomStayOn->Click();
    form->pomVisible->Click();
    form->pomVisible->Click();
    SendDpiChanged(form->Handle(), form->CurrentPPI(), form->CurrentPPI() * 3 / 2);
    EXPECT_TRUE(PassesClicks(form->Handle()));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));

    // The tray icon's tip tells where the way back is.
    SendToIcon(WM_MOUSEMOVE);
    EXPECT_NE(form->TrayIcon1->TipHelp().find(Utf8(u8"クリック透過中")), std::string::npos)
        << form->TrayIcon1->TipHelp();

    form->Close();
    EXPECT_EQ(GetPrivateProfileIntA("Window", "ClickThrough", -1, SettingsPath().c_str()), 1);
    const struct {
        const char* written;
        bool passes;
    } cases[] = {{"1", true}, {"0", false}, {"7", true}, {"x", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        WritePrivateProfileStringA("Window", "ClickThrough", c.written, SettingsPath().c_str());
        Reopen();
        EXPECT_EQ(form->pomClickThrough->Checked(), c.passes);
        EXPECT_EQ(PassesClicks(form->Handle()), c.passes);
    }
    form->Close();
    EXPECT_EQ(GetPrivateProfileIntA("Window", "ClickThrough", -1, SettingsPath().c_str()), 0);
}

TEST_F(ClickThroughTest, TheTrayIconsMenuTurnsItOff)
{
    ChooseClickThrough();
    ASSERT_TRUE(PassesClicks(form->Handle()));
    InTrayMenu(form, {[] { TypeInMenu('w'); }, [] { TypeInMenu('c'); }});
    EXPECT_FALSE(form->pomClickThrough->Checked());
    EXPECT_FALSE(PassesClicks(form->Handle()));
    ClickOnTheClock();
    EXPECT_EQ(clockPresses, 1);
}

// Without a tray icon nothing could take the clicks back: the clock takes them until the shell
// shows the icon, and the setting waits meanwhile; then clicks pass again, as the setting says.
TEST_F(ClickThroughTest, AClockWhoseTrayIconIsRefusedTakesClicksUntilTheIconComes)
{
    WritePrivateProfileStringA("Window", "ClickThrough", "1", SettingsPath().c_str());
    TTrayIcon::SetShellNotify(RefusingShellNotify);
    refusedAdds = 0;
    std::vector<std::string> errors;
    Application->OnException = [&](TObject*, const std::string& message) {
        errors.push_back(message);
    };
    Reopen();
    ASSERT_GE(refusedAdds, 1);
    EXPECT_EQ(errors.size(), 1u) << "the refused icon is shown once";
    EXPECT_FALSE(PassesClicks(form->Handle()));
    EXPECT_TRUE(form->pomClickThrough->Checked());
    EXPECT_FALSE(form->pomClickThrough->Enabled()) << "it cannot be turned on without the icon";
    const auto beneath = WindowBeneath();
    ClickOnTheClock();
    EXPECT_EQ(clockPresses, 1);
    EXPECT_EQ(beneath->LeftPresses(), 0);

    // The shell comes later and shows the icon: its menu is the way back, so clicks pass.
    TTrayIcon::SetShellNotify(nullptr);
    PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return form->TrayIcon1->Registered(); }, 5s));
    EXPECT_TRUE(PassesClicks(form->Handle()));
    EXPECT_TRUE(form->pomClickThrough->Enabled());
    ClickOnTheClock();
    EXPECT_EQ(clockPresses, 1);
    EXPECT_EQ(beneath->LeftPresses(), 1);
    // And through the re-making of the window.
    form->pomStayOn->Click();
    EXPECT_TRUE(PassesClicks(form->Handle()));

    form->Close();
    EXPECT_EQ(GetPrivateProfileIntA("Window", "ClickThrough", -1, SettingsPath().c_str()), 1);
}

// The shell restarts (Explorer ended and came back) and refuses the icon: the clock no longer
// lets clicks through, for the rest of the run, so that it can still be reached.
TEST_F(ClickThroughTest, AShellThatRestartsWithoutTheIconLeavesAClockThatTakesClicks)
{
    ChooseClickThrough();
    ASSERT_TRUE(PassesClicks(form->Handle()));
    TTrayIcon::SetShellNotify(LostIconShellNotify);
    refusedAdds = 0;
    std::vector<std::string> errors;
    Application->OnException = [&](TObject*, const std::string& message) {
        errors.push_back(message);
    };
    PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return refusedAdds >= 1 && !errors.empty(); }, 5s));
    EXPECT_FALSE(PassesClicks(form->Handle()));
    EXPECT_TRUE(form->pomClickThrough->Checked()) << "the setting is kept";
    EXPECT_FALSE(form->pomClickThrough->Enabled());
    const auto beneath = WindowBeneath();
    ClickOnTheClock();
    EXPECT_EQ(clockPresses, 1);
    EXPECT_EQ(beneath->LeftPresses(), 0);
}

// The tip tells of the way back before the lines, so that the longest pattern cannot cut it off
// at the tip's 127 characters.
TEST_F(ClickThroughTest, TheTipsHintOfTheWayBackSurvivesTheLongestPattern)
{
    ChooseClickThrough();
    ASSERT_TRUE(PassesClicks(form->Handle()));
    const std::string pattern = "'" + std::string(93, 'x') + "' H:mm";
    ASSERT_EQ(PatternError(pattern), "");
    form->SetTimePattern(pattern);
    form->shlIT->SetVisible(true);
    SendToIcon(WM_MOUSEMOVE);
    const std::string tip = form->TrayIcon1->TipHelp();
    const std::string hint = Utf8(u8"クリック透過中 (このアイコンのメニューで解除)");
    EXPECT_EQ(tip.substr(0, 4 + hint.size() + 1), "QIM\n" + hint + "\n") << tip;
    EXPECT_NE(tip.find(std::string(40, 'x')), std::string::npos) << "the time line follows";
}
