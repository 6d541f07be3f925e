// The window submenu's "Windows の起動時に開始(&L)" and "不透明度(&T)" chosen in the real
// QIM.EXE's context menu: the Run key of the session's registry and the settings file.
#include "ClockProcess.h"
#include "support/RunKey.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What a key does in the open menu: an access key typed, or a key pressed.
struct MenuKey {
    UINT message;
    WPARAM code;
};
constexpr MenuKey Letter(char c)
{
    return {WM_CHAR, static_cast<WPARAM>(c)};
}
constexpr MenuKey Press(WORD key)
{
    return {WM_KEYDOWN, key};
}

// A right click on the clock's picture with the real mouse, then the keys into its menu.
void ChooseInMenu(const ClockProcess& clock, HWND window, const std::vector<MenuKey>& keys)
{
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 10s));
    const RECT bounds = WindowRect(window);
    SetCursorPos((bounds.left + bounds.right) / 2, bounds.bottom - 12);
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    MouseButton(MOUSEEVENTF_RIGHTUP);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = FindProcessWindow(clock.Id(), "#32768")); }, 5s));
    for (const MenuKey& key : keys) {
        PostMessageW(menu, key.message, key.code, 1);
        Sleep(100);
    }
    EXPECT_TRUE(WaitUntil([&] { return !FindProcessWindow(clock.Id(), "#32768"); }, 5s))
        << "the menu closed";
}

std::optional<BYTE> LayeredAlpha(HWND window)
{
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        !GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA))
        return std::nullopt;
    return alpha;
}

class WindowMenu : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"QIM.EXE", "Tokei.exe"})
            ClearAtom(name);
        CleanRunKey();
    }
    void TearDown() override
    {
        CleanRunKey();
        for (const char* name : {"QIM.EXE", "Tokei.exe"})
            ClearAtom(name);
    }
    // A stale entry would start a test's clock at the next start of the prefix.
    static void CleanRunKey()
    {
        DeleteRunValue(L"QIM");
        DeleteRunValue(L"Tokei");
    }
    std::string Get(const std::string& ini, const char* section, const char* key)
    {
        char value[256] = {};
        GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, ini.c_str());
        return value;
    }
    TempFolder folder;
};

} // namespace

TEST_F(WindowMenu, SeventyPercentChosenInTheMenuIsKeptAcrossARestart)
{
    const std::string exe = CopyClock(folder);
    const std::string ini = folder.File("QIM.INI");
    {
        ClockProcess clock(exe);
        HWND window = clock.WaitForClockWindow(20s);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(LayeredAlpha(window), std::nullopt);
        ChooseInMenu(clock, window,
                     {Letter('w'), Letter('t'), Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN),
                      Press(VK_RETURN)});
        EXPECT_TRUE(WaitUntil([&] { return LayeredAlpha(window) == BYTE{179}; }, 5s));
        clock.Close();
        ASSERT_TRUE(clock.WaitForExit(10s));
    }
    EXPECT_EQ(Get(ini, "Window", "Opacity"), "70");
    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(LayeredAlpha(window), BYTE{179});
    clock.Close();
    ASSERT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get(ini, "Window", "Opacity"), "70");
}

// Each copy has its own entry, named after its file; an entry left by a copy that stood in
// another folder is taken over by choosing the item.
TEST_F(WindowMenu, StartAtLogonRoundTripsThroughTheRegistryForEachCopyByItsOwnName)
{
    const std::string qim = CopyClock(folder);
    const std::string tokei = CopyClock(folder, "Tokei.exe");
    const auto choose = [&](const std::string& exe) {
        ClockProcess clock(exe);
        HWND window = clock.WaitForClockWindow(20s);
        ASSERT_NE(window, nullptr);
        ChooseInMenu(clock, window, {Letter('w'), Letter('l')});
        clock.Close();
        ASSERT_TRUE(clock.WaitForExit(10s));
    };
    const std::wstring qimCommand = L"\"" + WidePath(qim) + L"\"";
    const std::wstring tokeiCommand = L"\"" + WidePath(tokei) + L"\"";

    choose(qim);
    EXPECT_EQ(RunValue(L"QIM"), qimCommand);
    choose(tokei);
    EXPECT_EQ(RunValue(L"Tokei"), tokeiCommand);
    EXPECT_EQ(RunValue(L"QIM"), qimCommand);
    choose(qim);
    EXPECT_EQ(RunValue(L"QIM"), std::nullopt);
    EXPECT_EQ(RunValue(L"Tokei"), tokeiCommand);

    SetRunValue(L"QIM", L"\"C:\\Moved away\\QIM.EXE\"");
    choose(qim);
    EXPECT_EQ(RunValue(L"QIM"), qimCommand);
}
