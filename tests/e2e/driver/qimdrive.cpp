// qimdrive: drives a running QIM.EXE from outside, for scripts/run.sh and the end-to-end tests.
//
//   qimdrive wait [ms]   exit 0 once a visible top-level window titled "QIM" exists, 1 on timeout
//   qimdrive close [ms]  post WM_CLOSE to each visible "QIM" window, then wait until no window
//                        titled "QIM" is left (the program has ended): 0 done, 1 none was
//                        visible, 2 timeout
//   qimdrive info        print the visible "QIM" window's geometry, styles and process ID; 1 if
//                        there is none
//   qimdrive menu [ms]   wait for a visible popup menu (class "#32768") and print its size;
//                        1 if none opened
//   qimdrive drag [steps] drag the clock by its picture with the real pointer, one pixel at a
//                        time (right and down in turn), and after each step post the mouse move
//                        that Windows sends after a window moves under a still pointer: 0 if
//                        the window followed the pointer to every pixel and stayed under it, 1 not
//   qimdrive tray [ms]   double-click the live tray icon in Wine's own notification area with the
//                        real mouse: 0 once the clock window was hidden or shown by it, 1 if
//                        there is no icon, 2 if the clock window did not change
//   qimdrive cover [ms]  show a magenta window that fills the screen, in the foreground, as a
//                        full-screen program does, for ms (default 10 s): 0 once it has closed
//   qimdrive keep        stay alive with one hidden window until it is closed; keeps a Wine
//                        session warm so that each test process starts quickly
//   qimdrive display W H change the display's resolution to W x H pixels (in a Wine virtual
//                        desktop, its size): 0 done, 1 refused
//   qimdrive notices [ms] wait for a visible window of the clock's process other than the clock
//                        (an alarm's notice) and print one line for each: its title in UTF-8,
//                        its extended styles, whether it is the foreground window, and when it
//                        was first seen (milliseconds of the Unix epoch); 1 if none came
//   qimdrive --desktop NAME COMMAND ...  the same commands in the desktop NAME (a Wine virtual
//                        desktop), joined by this process's thread; 1 if there is no such desktop
#include "support/WindowTest.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr const char* kTitle = "QIM";
constexpr DWORD kDefaultTimeoutMs = 10000;

struct Search {
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    char title[16];
    if (GetWindowTextA(window, title, sizeof title) != 3 || std::strcmp(title, kTitle) != 0)
        return TRUE;
    // The program's own application window has the same title but no size: the clock window is
    // the one that shows.
    RECT rect{};
    GetWindowRect(window, &rect);
    const bool shown = IsWindowVisible(window) && !IsRectEmpty(&rect);
    if (!search->visibleOnly || shown)
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> qimWindows(bool visibleOnly)
{
    Search search{visibleOnly, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool waitFor(DWORD timeoutMs, const std::function<bool()>& done)
{
    return WaitUntil(done, std::chrono::milliseconds(timeoutMs));
}

int commandWait(DWORD timeoutMs)
{
    return waitFor(timeoutMs, [] { return !qimWindows(true).empty(); }) ? 0 : 1;
}

int commandClose(DWORD timeoutMs)
{
    const auto visible = qimWindows(true);
    if (visible.empty()) {
        std::fprintf(stderr, "qimdrive: no visible \"%s\" window\n", kTitle);
        return 1;
    }
    for (HWND window : visible)
        PostMessageA(window, WM_CLOSE, 0, 0);
    if (!waitFor(timeoutMs, [] { return qimWindows(false).empty(); })) {
        std::fprintf(stderr, "qimdrive: a \"%s\" window is still there\n", kTitle);
        return 2;
    }
    return 0;
}

int commandInfo()
{
    const auto visible = qimWindows(true);
    if (visible.empty()) {
        std::fprintf(stderr, "qimdrive: no visible \"%s\" window\n", kTitle);
        return 1;
    }
    HWND window = visible.front();
    RECT rect{};
    GetWindowRect(window, &rect);
    const auto exStyle = static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE));
    std::printf("rect=%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    std::printf("style=0x%08lX\n", static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)));
    std::printf("exstyle=0x%08lX\n", exStyle);
    std::printf("topmost=%d\n", (exStyle & WS_EX_TOPMOST) ? 1 : 0);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    std::printf("process=%lu\n", static_cast<unsigned long>(process));
    return 0;
}

int commandDrag(int steps)
{
    const auto visible = qimWindows(true);
    if (visible.empty()) {
        std::fprintf(stderr, "qimdrive: no visible \"%s\" window\n", kTitle);
        return 1;
    }
    HWND window = visible.front();
    // Wine shows a window before the X server has mapped it; a press before that goes elsewhere.
    if (!waitFor(kDefaultTimeoutMs, [&] { return GetForegroundWindow() == window; })) {
        std::fprintf(stderr, "qimdrive: the clock never came to the foreground\n");
        return 1;
    }
    RECT start{};
    GetWindowRect(window, &start);
    // On the picture, below the clock lines.
    const POINT grip{(start.left + start.right) / 2, start.bottom - 12};
    SetCursorPos(grip.x, grip.y);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    int faults = 0;
    POINT pointer = grip;
    for (int step = 1; step <= steps; ++step) {
        (step % 2 ? pointer.x : pointer.y) += 1;
        SetCursorPos(pointer.x, pointer.y);
        const LONG left = start.left + pointer.x - grip.x;
        const LONG top = start.top + pointer.y - grip.y;
        RECT now{};
        const auto at = [&] {
            GetWindowRect(window, &now);
            return now.left == left && now.top == top;
        };
        if (!waitFor(2000, at)) {
            std::printf("step %d: the window is at %ld,%ld, the pointer asks for %ld,%ld\n", step,
                        now.left, now.top, left, top);
            ++faults;
            continue;
        }
        // The move that follows a window move under a still pointer must leave it there.
        POINT client = pointer;
        ScreenToClient(window, &client);
        PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
        if (waitFor(200, [&] { return !at(); })) {
            std::printf("step %d: the window left %ld,%ld for %ld,%ld under a still pointer\n",
                        step, left, top, now.left, now.top);
            ++faults;
        }
    }
    MouseButton(MOUSEEVENTF_LEFTUP);
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("rect=%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return faults == 0 ? 0 : 1;
}

HWND visibleMenuWindow()
{
    for (HWND window = FindWindowExA(nullptr, nullptr, "#32768", nullptr); window;
         window = FindWindowExA(nullptr, window, "#32768", nullptr))
        if (IsWindowVisible(window))
            return window;
    return nullptr;
}

int commandMenu(DWORD timeoutMs)
{
    HWND window = nullptr;
    if (!waitFor(timeoutMs, [&] { return (window = visibleMenuWindow()) != nullptr; })) {
        std::fprintf(stderr, "qimdrive: no popup menu is open\n");
        return 1;
    }
    // The menu handle belongs to the other process (Wine keeps menus there): its window's size
    // tells how much it holds.
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("size=%ld %ld\n", rect.right - rect.left, rect.bottom - rect.top);
    return 0;
}

LRESULT CALLBACK keeperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int commandKeep()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = keeperProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QimDriveKeeper";
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, windowClass.lpszClassName, "qimdrive keeper", WS_OVERLAPPED, 0, 0, 1, 1,
                         nullptr, nullptr, windowClass.hInstance, nullptr)) {
        std::fprintf(stderr, "qimdrive: cannot create the keeper window (%lu)\n", GetLastError());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

LRESULT CALLBACK coverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int commandCover(DWORD timeoutMs)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = coverProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    windowClass.lpszClassName = "QimDriveCover";
    HWND window = nullptr;
    if (RegisterClassA(&windowClass))
        window = CreateWindowExA(0, windowClass.lpszClassName, "qimdrive cover", WS_POPUP, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        std::fprintf(stderr, "qimdrive: cannot create the covering window (%lu)\n", GetLastError());
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetTimer(window, 1, timeoutMs, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

int commandTray(DWORD timeoutMs)
{
    HWND icon = LiveTrayIcon();
    if (!icon) {
        std::fprintf(stderr, "qimdrive: no tray icon\n");
        return 1;
    }
    const bool shown = !qimWindows(true).empty();
    const RECT bounds = WindowRect(icon);
    RealClick(icon, POINT{(bounds.right - bounds.left) / 2, (bounds.bottom - bounds.top) / 2},
              MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2);
    return waitFor(timeoutMs, [shown] { return qimWindows(true).empty() == shown; }) ? 0 : 2;
}

int commandDisplay(int width, int height)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        std::fprintf(stderr, "qimdrive: the display refused %d x %d (%ld)\n", width, height,
                     result);
        return 1;
    }
    return 0;
}

// Joins this thread to a desktop by name, so that its windows are the ones found and posted to.
bool joinDesktop(const char* name)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(length > 0 ? length : 1));
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), length);
    HDESK desktop = OpenDesktopW(wide.data(), 0, FALSE, GENERIC_ALL);
    if (!desktop || !SetThreadDesktop(desktop)) {
        std::fprintf(stderr, "qimdrive: cannot join the desktop \"%s\" (%lu)\n", name,
                     GetLastError());
        return false;
    }
    return true;
}

// The visible top-level windows of the clock's process, the clock's own and its application
// window left out.
std::vector<HWND> noticeWindows()
{
    const std::vector<HWND> clocks = qimWindows(false);
    if (clocks.empty())
        return {};
    DWORD process = 0;
    GetWindowThreadProcessId(clocks.front(), &process);
    struct Found {
        DWORD process;
        const std::vector<HWND>* clocks;
        std::vector<HWND> windows;
    } found{process, &clocks, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& found = *reinterpret_cast<Found*>(param);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            // Menus and tooltips are no notices.
            if (process == found.process && IsWindowVisible(window) && name[0] != L'#' &&
                std::wcscmp(name, L"tooltips_class32") != 0 &&
                std::find(found.clocks->begin(), found.clocks->end(), window) ==
                    found.clocks->end())
                found.windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

int commandNotices(DWORD timeoutMs)
{
    if (!waitFor(timeoutMs, [] { return !noticeWindows().empty(); }))
        return 1;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const unsigned long long seen =
        ((static_cast<unsigned long long>(now.dwHighDateTime) << 32 | now.dwLowDateTime) -
         116444736000000000ull) /
        10000;
    for (HWND window : noticeWindows()) {
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        char utf8[1024] = {};
        WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("title=%s exstyle=0x%lx foreground=%d seen=%llu\n", utf8,
                    static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)),
                    GetForegroundWindow() == window ? 1 : 0, seen);
    }
    return 0;
}

DWORD timeoutArgument(int argc, char** argv)
{
    return argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : kDefaultTimeoutMs;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--desktop") == 0) {
        if (!joinDesktop(argv[2]))
            return 1;
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    const char* command = argc > 1 ? argv[1] : "";
    if (std::strcmp(command, "wait") == 0)
        return commandWait(timeoutArgument(argc, argv));
    if (std::strcmp(command, "close") == 0)
        return commandClose(timeoutArgument(argc, argv));
    if (std::strcmp(command, "info") == 0)
        return commandInfo();
    if (std::strcmp(command, "menu") == 0)
        return commandMenu(timeoutArgument(argc, argv));
    if (std::strcmp(command, "cover") == 0)
        return commandCover(timeoutArgument(argc, argv));
    if (std::strcmp(command, "keep") == 0)
        return commandKeep();
    if (std::strcmp(command, "tray") == 0)
        return commandTray(timeoutArgument(argc, argv));
    if (std::strcmp(command, "notices") == 0)
        return commandNotices(timeoutArgument(argc, argv));
    if (std::strcmp(command, "drag") == 0)
        return commandDrag(argc > 2 ? std::atoi(argv[2]) : 12);
    if (std::strcmp(command, "display") == 0 && argc > 3)
        return commandDisplay(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: qimdrive [--desktop NAME] wait [ms] | close [ms] | info | "
                         "menu [ms] | drag [steps] | tray [ms] | cover [ms] | keep | "
                         "display W H\n");
    return 64;
}
