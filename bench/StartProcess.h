#pragma once
// Starting a program and waiting for its window, for the start-up benchmarks: the time is seen
// from outside, by polling, as a user would see the window appear.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The start-up steps of a traced clock (src/app/StartupTrace.h) over several runs: when each step
// ended, in ms since CreateProcess, in the order the steps first came.
class StepTimes {
public:
    void Add(const std::string& step, double ms)
    {
        if (!steps_.count(step))
            order_.push_back(step);
        steps_[step].push_back(ms);
    }
    // Reads the trace the program at `exe` wrote when it ended, and deletes it.
    void AddTrace(const std::string& exe, LONGLONG started)
    {
        const std::string path = exe + ".trace";
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            LONGLONG counter = 0;
            std::string step;
            fields >> counter;
            std::getline(fields >> std::ws, step);
            Add(step, Milliseconds(started, counter));
        }
        file.close();
        DeleteFileA(path.c_str());
    }
    const std::vector<std::string>& Steps() const { return order_; }
    double MedianOf(const std::string& step) const
    {
        const auto found = steps_.find(step);
        return found == steps_.end() ? 0 : Median(found->second);
    }

private:
    std::vector<std::string> order_;
    std::map<std::string, std::vector<double>> steps_;
};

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
