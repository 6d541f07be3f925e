// The clock window by keyboard: the arrow keys move it, Shift+F10 and the menu key open its menu
// at the window, Alt+F4 closes it as any close request does. Keys come from the real keyboard.
#include "ClockFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class ClockKeyboardTest : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        form->SetBounds(300, 300, 162, 122);
        SetForegroundWindow(form->Handle());
        ::SetFocus(form->Handle());
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form->Handle(); }, 2s));
        // Far from the window: a menu that opened at the pointer would show it.
        SetCursorPos(5, 5);
    }
    void Press(WORD modifier, WORD key)
    {
        if (modifier)
            PressChord(modifier, key);
        else
            PressKey(key);
    }
};

// Where the clock's menu showed, measured while it is open; it is closed then.
RECT menuShown;

} // namespace

TEST_F(ClockKeyboardTest, ArrowsMoveTheWindowOnePixelWithCtrlTenAndKeepItOnTheScreen)
{
    struct Case {
        WORD modifier, key;
        POINT from, to;
    };
    const Case cases[] = {
        {0, VK_RIGHT, {300, 300}, {301, 300}},
        {0, VK_UP, {301, 300}, {301, 299}},
        {VK_CONTROL, VK_LEFT, {301, 299}, {291, 299}},
        {VK_CONTROL, VK_DOWN, {291, 299}, {291, 309}},
        // One pixel left on the screen, then none: it comes back to the screen's edge.
        {0, VK_LEFT, {-161, 300}, {0, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetWindowPos(form->Handle(), nullptr, c.from.x, c.from.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Press(c.modifier, c.key);
        EXPECT_TRUE(PumpUntil(
            [&] {
                const RECT now = WindowRect(form->Handle());
                return now.left != c.from.x || now.top != c.from.y;
            },
            2s));
        PumpMessages(50ms);
        const RECT now = WindowRect(form->Handle());
        EXPECT_EQ(now.left, c.to.x);
        EXPECT_EQ(now.top, c.to.y);
        EXPECT_EQ(now.right - now.left, 162) << "the size stays";
        EXPECT_EQ(form->Left(), c.to.x) << "the bounds follow the window";
    }
}

TEST_F(ClockKeyboardTest, ShiftF10AndTheMenuKeyOpenTheMenuAtTheWindowNotAtThePointer)
{
    for (const bool shiftF10 : {true, false}) {
        SCOPED_TRACE(shiftF10 ? "Shift+F10" : "menu key");
        int shown = 0;
        menuShown = RECT{};
        form->PopupMenu1->OnPopup = [&shown](TObject*) {
            ++shown;
            SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
                KillTimer(nullptr, id);
                HWND menu = nullptr;
                while ((menu = FindWindowExA(nullptr, menu, "#32768", nullptr)))
                    if (IsWindowVisible(menu))
                        GetWindowRect(menu, &menuShown);
                EndMenu();
            });
        };
        Press(shiftF10 ? VK_SHIFT : 0, shiftF10 ? VK_F10 : VK_APPS);
        EXPECT_TRUE(PumpUntil([&] { return shown > 0 && !IsRectEmpty(&menuShown); }, 3s));
        PumpMessages(50ms);
        form->PopupMenu1->OnPopup = nullptr;
        EXPECT_EQ(shown, 1);
        const RECT window = WindowRect(form->Handle());
        const POINT corner{menuShown.left, menuShown.top};
        EXPECT_TRUE(PtInRect(&window, corner))
            << "menu at " << corner.x << "," << corner.y << ", window at " << window.left << ","
            << window.top;
    }
}

TEST_F(ClockKeyboardTest, AltF4ClosesTheClockAndWritesTheSettingsAsClosingDoes)
{
    const std::string ini = SettingsPath();
    PressChord(VK_MENU, VK_F4);
    EXPECT_TRUE(PumpUntil([&] { return FileExists(ini); }, 3s));
    EXPECT_EQ(GetPrivateProfileIntA("Window", "Left", -1, ini.c_str()), 300);
    EXPECT_EQ(GetPrivateProfileIntA("Window", "Top", -1, ini.c_str()), 300);
}
