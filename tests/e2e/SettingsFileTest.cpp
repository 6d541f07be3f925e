// The settings file beside the real program: written on close, read at the next start.
#include "ClockProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace std::chrono_literals;

namespace {

class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        ClearAtom("QIM.EXE");
        exe = CopyClock(folder);
        ini = folder.File("QIM.INI");
    }
    void TearDown() override { ClearAtom("QIM.EXE"); }
    std::string Get(const char* section, const char* key)
    {
        char value[256] = {};
        GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, ini.c_str());
        return value;
    }
    void Put(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, ini.c_str());
    }
    static int KeyCount(const std::string& file, const char* section)
    {
        char keys[4096] = {};
        const DWORD length = GetPrivateProfileSectionA(section, keys, sizeof keys, file.c_str());
        int count = 0;
        for (DWORD i = 0; i < length; i += static_cast<DWORD>(strlen(keys + i)) + 1)
            ++count;
        return count;
    }
    static HWND MessageBoxOf(DWORD process)
    {
        HWND box = nullptr;
        while ((box = FindWindowExA(nullptr, box, "#32770", "QIM"))) {
            DWORD owner = 0;
            GetWindowThreadProcessId(box, &owner);
            if (owner == process)
                return box;
        }
        return nullptr;
    }

    TempFolder folder;
    std::string exe;
    std::string ini;
};

} // namespace

TEST_F(SettingsFile, FirstCloseWritesAllKeysBesideTheProgram)
{
    ClockProcess clock(exe);
    ASSERT_NE(clock.WaitForClockWindow(20s), nullptr);
    clock.Close();
    ASSERT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(KeyCount(ini, "Window"), 5);
    EXPECT_EQ(KeyCount(ini, "Clock"), 7);
    EXPECT_EQ(KeyCount(ini, "IT"), 8);
    EXPECT_EQ(KeyCount(ini, "BG"), 1);
    EXPECT_EQ(Get("Window", "StayOn"), "1");
    EXPECT_EQ(Get("Window", "Width"), "162");
    EXPECT_EQ(Get("Clock", "FN"), "Verdana");
    EXPECT_EQ(Get("IT", "FN"), "Verdana");
    EXPECT_EQ(Get("BG", "FN"), "QIM.BMP");
}

TEST_F(SettingsFile, SavedStateIsRestoredAtTheNextStart)
{
    Put("Window", "StayOn", "0");
    Put("Window", "Left", "33");
    Put("Clock", "FC", "$FF");
    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 33);
    clock.Close();
    ASSERT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get("Window", "StayOn"), "0");
    EXPECT_EQ(Get("Clock", "FC"), "255");
}

TEST_F(SettingsFile, AFailedWriteShowsTheMessageAndKeepsTheClockRunning)
{
    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    // A folder in the settings file's place: nothing can be written there.
    ASSERT_TRUE(CreateDirectoryA(ini.c_str(), nullptr));
    clock.Close();
    HWND box = nullptr;
    for (int i = 0; i < 250 && !box; ++i, Sleep(20))
        box = MessageBoxOf(clock.Id());
    ASSERT_NE(box, nullptr);
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_NE(std::string(text).find(ini), std::string::npos) << text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 250 && IsWindow(box); ++i)
        Sleep(20);
    ASSERT_FALSE(IsWindow(box)) << "the message box went";
    EXPECT_TRUE(clock.Running());
    EXPECT_TRUE(IsWindowVisible(window));

    // Once the file can be written, closing works.
    RemoveDirectoryA(ini.c_str());
    clock.Close();
    EXPECT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get("BG", "FN"), "QIM.BMP");
}
