// The settings file beside the real program: written on close or at the end of the session, read
// at the next start.
#include "ClockProcess.h"
#include "support/PictureWriters.h"
#include "support/RunKey.h"
#include "support/WindowTest.h"
#include "toolkit/logic/JpegSamples.h"

#include <gtest/gtest.h>

#include <dlgs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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
    // Waits for the clock's message that it cannot write the settings file and confirms it.
    void ConfirmCannotWrite(const ClockProcess& clock, HWND& box)
    {
        ASSERT_TRUE(WaitUntil(
            [&] { return (box = FindProcessWindow(clock.Id(), "#32770", "QIM", AnyWindow)); }, 5s));
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        EXPECT_NE(std::string(text).find(ini), std::string::npos) << text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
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
    EXPECT_EQ(KeyCount(ini, "Window"), 9);
    EXPECT_EQ(Get("Window", "PixelsPerInch"), "96");
    EXPECT_EQ(Get("Window", "PixelsPerInchPlace"), "0,0");
    EXPECT_EQ(KeyCount(ini, "Clock"), 9);
    EXPECT_EQ(KeyCount(ini, "IT"), 9);
    EXPECT_EQ(KeyCount(ini, "BG"), 1);
    EXPECT_EQ(Get("Window", "StayOn"), "1");
    EXPECT_EQ(Get("Window", "Opacity"), "100");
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
    EXPECT_EQ(WindowRect(window).left, 33);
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
    ASSERT_NO_FATAL_FAILURE(ConfirmCannotWrite(clock, box));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 5s)) << "the message box went";
    EXPECT_TRUE(clock.Running());
    EXPECT_TRUE(IsWindowVisible(window));

    // Once the file can be written, closing works.
    RemoveDirectoryA(ini.c_str());
    clock.Close();
    EXPECT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get("BG", "FN"), "QIM.BMP");
}

namespace {

// Ends the session as a log-off does: every program gets WM_QUERYENDSESSION and WM_ENDSESSION.
void EndSession()
{
    std::string commandLine = "wineboot.exe --end-session";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

} // namespace

TEST_F(SettingsFile, TheEndOfTheSessionKeepsTheClocksPlaceAndTheFontChosenInTheOptionsDialog)
{
    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    const RECT start = WindowRect(window);

    // The user drags the clock by its picture, below the lines, once it is on the screen: Wine
    // shows a window before the X server has mapped it, and a press before that goes elsewhere.
    POINT grip{(start.left + start.right) / 2, start.bottom - 12};
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 10s));
    SetCursorPos(grip.x, grip.y);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    for (int step = 1; step <= 10; ++step) {
        SetCursorPos(grip.x + 12 * step, grip.y + 9 * step);
        Sleep(20);
    }
    MouseButton(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitUntil([&] { return WindowRect(window).left == start.left + 120; }, 5s));
    const RECT moved = WindowRect(window);
    EXPECT_EQ(moved.top, start.top + 90);

    // Then opens "表示設定(&O)" from the context menu and takes the next face for the time line.
    SetCursorPos(grip.x + 120, grip.y + 90);
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    MouseButton(MOUSEEVENTF_RIGHTUP);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = FindProcessWindow(clock.Id(), "#32768")); }, 5s));
    PostMessageA(menu, WM_CHAR, 'o', 0);
    HWND options = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (options = FindProcessWindow(clock.Id(), "TfrmOption")); }, 10s));
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return GetGUIThreadInfo(GetWindowThreadProcessId(options, nullptr), &gui) &&
                   gui.hwndFocus && IsChild(options, gui.hwndFocus);
        },
        5s));
    PostMessageA(gui.hwndFocus, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(gui.hwndFocus, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(options); }, 5s));

    EndSession();
    DWORD exitCode = 1;
    ASSERT_TRUE(clock.WaitForExit(20s, &exitCode)) << "the clock outlived the session";
    EXPECT_EQ(Get("Window", "Left"), std::to_string(moved.left));
    EXPECT_EQ(Get("Window", "Top"), std::to_string(moved.top));
    const std::string face = Get("Clock", "FN");
    EXPECT_NE(face, "Verdana");
    EXPECT_NE(face, "<missing>");
    EXPECT_FALSE(face.empty());
    EXPECT_EQ(Get("IT", "FN"), "Verdana");
}

TEST_F(SettingsFile, AFailedWriteAtTheEndOfTheSessionShowsNoDialog)
{
    ClockProcess clock(exe);
    ASSERT_NE(clock.WaitForClockWindow(20s), nullptr);
    // A folder in the settings file's place: nothing can be written there.
    ASSERT_TRUE(CreateDirectoryA(ini.c_str(), nullptr));
    bool dialog = false;
    EndSession();
    const bool ended = WaitUntil(
        [&] {
            dialog = dialog || FindProcessWindow(clock.Id(), "#32770");
            return !clock.Running();
        },
        20s);
    RemoveDirectoryA(ini.c_str());
    EXPECT_TRUE(ended);
    EXPECT_FALSE(dialog);
}

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream file(std::filesystem::path(WidePath(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

// A backup or synchronisation tool holds the file at logon for longer than the clock waits: the
// clock starts with the defaults, and closing says it cannot write the file and leaves it as the
// user had it.
TEST_F(SettingsFile, AFileLockedAtLogonIsLeftAsItWasAndClosingSaysSo)
{
    Put("Window", "Left", "33");
    Put("Clock", "FN", "Tahoma");
    const std::string before = ReadAll(ini);
    ClockProcess clock(exe);
    HWND window = nullptr;
    {
        const HANDLE held =
            CreateFileA(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        window = clock.WaitForClockWindow(20s);
        CloseHandle(held);
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowRect(window).left, 0) << "the defaults";
    clock.Close();
    HWND box = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConfirmCannotWrite(clock, box));
    EXPECT_TRUE(clock.WaitForExit(10s)) << "nothing is left to save: the close goes on";
    EXPECT_EQ(ReadAll(ini), before);
}

// A clock killed while it replaced the file, between the steps: the file already under its backup
// name, the new file (whole and flushed before the replace began) not yet in its place. The next
// start puts the new file in its place, with the settings the closing wrote, and clears up.
TEST_F(SettingsFile, WhatAKillDuringClosingLeftIsPutRightAtTheNextStart)
{
    DWORD killed = 0;
    {
        ClockProcess first(exe);
        ASSERT_NE(first.WaitForClockWindow(20s), nullptr);
        killed = first.Id();
        first.Kill();
        ASSERT_TRUE(first.WaitForExit(10s));
    }
    Put("Window", "Left", "33");
    const std::string leftover = ini + "." + std::to_string(killed) + ".0.new";
    ASSERT_TRUE(MoveFileA(ini.c_str(), (leftover + ".old").c_str()));
    std::ofstream(leftover, std::ios::binary) << "[Window]\r\nLeft=44\r\n";

    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowRect(window).left, 44);
    clock.Close();
    ASSERT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get("Window", "Left"), "44");
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"QIM.EXE", "QIM.INI"}));
}

TEST_F(SettingsFile, AClockSavedOffTheScreensStartsOnTheWorkArea)
{
    Put("Window", "Left", "5000");
    Put("Window", "Top", "3000");
    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const RECT rect = WindowRect(window);
    EXPECT_GE(rect.left, work.left);
    EXPECT_GE(rect.top, work.top);
    EXPECT_LE(rect.right, work.right);
    EXPECT_LE(rect.bottom, work.bottom);
    EXPECT_EQ(rect.right - rect.left, 162);
}

namespace {

// A point of the client area that no clock line covers, as the screen shows it.
COLORREF screenPixel(HWND window)
{
    POINT at{8, 100};
    ClientToScreen(window, &at);
    HDC screen = GetDC(nullptr);
    const COLORREF pixel = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return pixel;
}

bool matches(COLORREF pixel, COLORREF expected)
{
    return std::abs(GetRValue(pixel) - GetRValue(expected)) <= 3 &&
           std::abs(GetGValue(pixel) - GetGValue(expected)) <= 3 &&
           std::abs(GetBValue(pixel) - GetBValue(expected)) <= 3;
}

} // namespace

TEST_F(SettingsFile,
       APictureNamedInTheSettingsIsShownAtStartAndABrokenOneLeavesNoPictureAndNoMessage)
{
    // A camera-sized photograph in one colour, and the same cut short: decoding fails at its end.
    const jpegsamples::Rgb colour{200, 40, 90};
    const std::vector<unsigned char> photo =
        jpegsamples::Encode(2400, 1800, [&](int, int) { return colour; }, {.quality = 90});
    folder.Write("photo.jpg", photo);
    folder.Write("broken.jpg",
                 std::vector<unsigned char>(photo.begin(), photo.begin() + photo.size() * 3 / 4));
    // A PNG of the imaging component's formats, whole and cut short.
    const std::vector<unsigned char> png = PngFile(1600, 1200, PngKind::Rgba8, [](int, int) {
        return Rgba{30, 170, 120, 255};
    });
    folder.Write("picture.png", png);
    folder.Write("cut.png",
                 std::vector<unsigned char>(png.begin(), png.begin() + png.size() * 3 / 4));
    const struct {
        const char* name;
        COLORREF shown;
    } cases[] = {{"photo.jpg", RGB(colour.r, colour.g, colour.b)},
                 {"broken.jpg", GetSysColor(COLOR_BTNFACE)},
                 {"picture.png", RGB(30, 170, 120)},
                 {"cut.png", GetSysColor(COLOR_BTNFACE)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put("BG", "FN", c.name);
        ClockProcess clock(exe);
        HWND window = clock.WaitForClockWindow(20s);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return matches(screenPixel(window), c.shown); }, 5s))
            << std::hex << screenPixel(window);
        clock.Close();
        bool dialog = false;
        EXPECT_TRUE(WaitUntil(
            [&] {
                dialog = dialog || FindProcessWindow(clock.Id(), "#32770", nullptr, AnyWindow);
                return !clock.Running();
            },
            10s));
        EXPECT_FALSE(dialog);
        EXPECT_EQ(Get("BG", "FN"), c.name);
    }
}

namespace {

// The clock's context menu opened with a real right click on its picture; null if none opened.
HWND OpenContextMenu(const ClockProcess& clock, HWND window)
{
    if (!WaitUntil([&] { return GetForegroundWindow() == window; }, 10s))
        return nullptr;
    const RECT bounds = WindowRect(window);
    SetCursorPos((bounds.left + bounds.right) / 2, bounds.bottom - 12);
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    MouseButton(MOUSEEVENTF_RIGHTUP);
    HWND menu = nullptr;
    WaitUntil([&] { return (menu = FindProcessWindow(clock.Id(), "#32768")); }, 5s);
    return menu;
}

// "背景変更(&B)" from the context menu and a name typed into the real picture dialog.
void ChooseInPictureDialog(const ClockProcess& clock, HWND window, const std::string& path)
{
    HWND menu = OpenContextMenu(clock, window);
    ASSERT_NE(menu, nullptr);
    PostMessageA(menu, WM_CHAR, 'b', 0);
    HWND dialog = nullptr;
    HWND name = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            dialog = FindProcessWindow(clock.Id(), "#32770");
            name = dialog ? GetDlgItem(dialog, cmb13) : nullptr;
            if (dialog && !name)
                name = GetDlgItem(dialog, edt1);
            return name != nullptr;
        },
        20s));
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

} // namespace

// "背景変更(&B)" from the context menu, a PNG typed into the real picture dialog: the clock shows
// it and keeps its name.
TEST_F(SettingsFile, APngChosenInThePictureDialogShowsOnTheClock)
{
    const std::string chosen =
        folder.Write("chosen.png", PngFile(800, 600, PngKind::Rgba8, [](int, int) {
                         return Rgba{240, 200, 20, 255};
                     }));
    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    ChooseInPictureDialog(clock, window, chosen);
    EXPECT_TRUE(WaitUntil([&] { return matches(screenPixel(window), RGB(240, 200, 20)); }, 10s))
        << std::hex << screenPixel(window);
    clock.Close();
    ASSERT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get("BG", "FN"), chosen);
}

// Started at logon: by the command line that "Windows の起動時に開始(&L)" wrote to the Run key, in
// the shell's current folder (the system folder). The default picture beside the program shows,
// and so does a picture named relative to it in the settings; the names are kept as they were.
TEST_F(SettingsFile, AClockStartedThroughItsRunValueFromAnotherFolderShowsItsPicture)
{
    struct RunValueRemoved {
        RunValueRemoved() { DeleteRunValue(L"QIM"); }
        ~RunValueRemoved() { DeleteRunValue(L"QIM"); }
    } removed;
    folder.Write("QIM.BMP", WindowsBitmapFile(162, 122, 24, false, false, {},
                                              [](int, int) { return RGB(30, 160, 200); }));
    folder.Write("pictures\\mine.png", PngFile(400, 300, PngKind::Rgba8, [](int, int) {
                     return Rgba{230, 120, 40, 255};
                 }));
    {
        ClockProcess clock(exe);
        HWND window = clock.WaitForClockWindow(20s);
        ASSERT_NE(window, nullptr);
        HWND menu = OpenContextMenu(clock, window);
        ASSERT_NE(menu, nullptr);
        PostMessageA(menu, WM_CHAR, 'w', 0);
        Sleep(100);
        PostMessageA(menu, WM_CHAR, 'l', 0);
        ASSERT_TRUE(WaitUntil([] { return RunValue(L"QIM").has_value(); }, 5s));
    }
    const std::optional<std::wstring> command = RunValue(L"QIM");
    ASSERT_TRUE(command);
    wchar_t system[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
    struct Start {
        const char* saved; // the name in the settings
        COLORREF shown;
    };
    for (const Start start :
         {Start{"QIM.BMP", RGB(30, 160, 200)}, Start{"pictures\\mine.png", RGB(230, 120, 40)}}) {
        const std::string saved = start.saved;
        Put("BG", "FN", start.saved);
        ClockProcess clock(*command, system);
        HWND window = clock.WaitForClockWindow(20s);
        ASSERT_NE(window, nullptr) << saved;
        EXPECT_TRUE(WaitUntil([&] { return matches(screenPixel(window), start.shown); }, 10s))
            << saved << ": " << std::hex << screenPixel(window);
        clock.Close();
        ASSERT_TRUE(clock.WaitForExit(10s));
        EXPECT_EQ(Get("BG", "FN"), saved);
    }
}

// A portrait phone photo, stored landscape with the tag to turn it, chosen in the real dialog: the
// clock shows it upright, and "画像サイズに合わせる" makes the window taller than wide. A JPEG
// saved by a browser as ".jfif" loads too.
TEST_F(SettingsFile, APortraitPhotoShowsUprightAndAJfifLoads)
{
    // Upright: a red top half over a blue bottom half.
    const auto halves = [](int, int y) {
        return y < 300 ? jpegsamples::Rgb{220, 30, 30} : jpegsamples::Rgb{30, 30, 220};
    };
    const std::string portrait =
        folder.Write("portrait.jpg", jpegsamples::OrientedPhoto(400, 600, 6, false, halves));
    const std::string jfif = folder.Write("saved.jfif", jpegsamples::Encode(300, 200, [](int, int) {
                                              return jpegsamples::Rgb{40, 200, 90};
                                          }));
    ClockProcess clock(exe);
    HWND window = clock.WaitForClockWindow(20s);
    ASSERT_NE(window, nullptr);
    ChooseInPictureDialog(clock, window, portrait);
    // Below the lines, at the left: the bottom half of the upright picture; turned the wrong way
    // the point would show its top.
    EXPECT_TRUE(WaitUntil([&] { return matches(screenPixel(window), RGB(30, 30, 220)); }, 10s))
        << std::hex << screenPixel(window);
    HWND menu = OpenContextMenu(clock, window);
    ASSERT_NE(menu, nullptr);
    PostMessageA(menu, WM_CHAR, 'w', 0);
    // The submenu "ウィンドウ(&W)" opens with its first item, "画像サイズに合わせる", selected.
    HWND submenu = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            struct Search {
                DWORD process;
                HWND menu, found;
            } search{clock.Id(), menu, nullptr};
            EnumWindows(
                [](HWND candidate, LPARAM param) -> BOOL {
                    auto& search = *reinterpret_cast<Search*>(param);
                    char name[16] = {};
                    DWORD owner = 0;
                    GetWindowThreadProcessId(candidate, &owner);
                    if (owner == search.process && candidate != search.menu &&
                        IsWindowVisible(candidate) && GetClassNameA(candidate, name, sizeof name) &&
                        std::strcmp(name, "#32768") == 0)
                        search.found = candidate;
                    return search.found == nullptr;
                },
                reinterpret_cast<LPARAM>(&search));
            submenu = search.found;
            return submenu != nullptr;
        },
        5s));
    PostMessageA(submenu, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            RECT client{};
            GetClientRect(window, &client);
            return client.bottom > client.right;
        },
        5s));
    ChooseInPictureDialog(clock, window, jfif);
    EXPECT_TRUE(WaitUntil([&] { return matches(screenPixel(window), RGB(40, 200, 90)); }, 10s))
        << std::hex << screenPixel(window);
    clock.Close();
    ASSERT_TRUE(clock.WaitForExit(10s));
    EXPECT_EQ(Get("BG", "FN"), jfif);
}

// A folder whose name code page 932 cannot hold (Korean, an accented letter): the clock starts
// from it, finds its settings file beside itself and writes it back there, still code page 932
// byte for byte.
TEST(ForeignFolder, TheClockRunsThereAndKeepsItsCodePage932SettingsBesideItself)
{
    ClearAtom("QIM.EXE");
    const TempFolder folder(reinterpret_cast<const char*>(u8"-시계-Café"));
    const std::string exe = CopyClock(folder);
    const std::string ini = folder.File("QIM.INI");
    // "ＭＳ ゴシック" as an earlier version wrote it.
    const std::string face = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
    {
        std::ofstream file(std::filesystem::path(WidePath(ini)), std::ios::binary);
        file << "[Clock]\r\nFN=" << face << "\r\n";
    }
    {
        ClockProcess clock(exe);
        ASSERT_NE(clock.WaitForClockWindow(20s), nullptr);
        clock.Close();
        ASSERT_TRUE(clock.WaitForExit(10s));
    }
    const std::string written = ReadAll(ini);
    EXPECT_NE(written.find("[Clock]\r\nFN=" + face + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[BG]\r\nFN=QIM.BMP\r\n"), std::string::npos) << written;
    ClearAtom("QIM.EXE");
}
