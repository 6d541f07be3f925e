#pragma once
// Starting a program and waiting for its window, for the start-up benchmarks: the time is seen
// from outside, by polling, as a user would see the window appear.

#include <windows.h>

#include <string>

namespace startprocess {

struct Search {
    DWORD process;
    const char* className;
    HWND found;
};

inline HWND VisibleWindowOf(DWORD process, const char* className)
{
    Search search{process, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (owner == s->process && std::string(name) == s->className &&
                IsWindowVisible(window)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline LONGLONG Counter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

inline double Milliseconds(LONGLONG from, LONGLONG to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to - from) * 1000.0 / double(frequency.QuadPart);
}

struct Program {
    const char* label;
    const char* className;
    std::string exe;
    std::vector<double> startups;
};

// Starts the program, waits for its window, closes it; the start-up time in ms (-1: no window)
// and the counter at CreateProcess.
inline double Start(const std::string& exe, const char* className, LONGLONG* started = nullptr)
{
    const std::string folder = exe.substr(0, exe.find_last_of('\\'));
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const LONGLONG begin = Counter();
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info))
        return -1;
    HWND window = nullptr;
    for (int i = 0; i < 20000 && !window; ++i) {
        window = VisibleWindowOf(info.dwProcessId, className);
        if (!window)
            Sleep(1);
    }
    const LONGLONG end = Counter();
    if (window)
        PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (started)
        *started = begin;
    return window ? Milliseconds(begin, end) : -1;
}

} // namespace startprocess
