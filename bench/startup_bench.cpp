// Start-up and idle cost of the real clock program, measured from outside.
//
//   startup_bench [runs] [idle seconds]
//
// Start-up: time from CreateProcess to the first visible clock window, for QIM.EXE and for the
// minimal window program, alternating, both copied into a temporary folder. Idle: CPU time the
// clock uses while it runs undisturbed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Folder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\'));
}

struct Search {
    DWORD process;
    const char* className;
    HWND found;
};

HWND VisibleWindowOf(DWORD process, const char* className)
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

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

struct Run {
    double startup = -1;
    double cpu = 0;
};

Run Start(const std::string& exe, const char* className, DWORD idleMs)
{
    const std::string folder = exe.substr(0, exe.find_last_of('\\'));
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    LARGE_INTEGER begin, end;
    QueryPerformanceCounter(&begin);
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info))
        return {};
    Run run;
    HWND window = nullptr;
    for (int i = 0; i < 20000 && !window; ++i) {
        window = VisibleWindowOf(info.dwProcessId, className);
        if (!window)
            Sleep(1);
    }
    QueryPerformanceCounter(&end);
    if (window) {
        run.startup = Seconds(begin, end);
        if (idleMs) {
            FILETIME created, exited, kernelBefore, userBefore, kernelAfter, userAfter;
            GetProcessTimes(info.hProcess, &created, &exited, &kernelBefore, &userBefore);
            Sleep(idleMs);
            GetProcessTimes(info.hProcess, &created, &exited, &kernelAfter, &userAfter);
            auto ticks = [](FILETIME t) {
                return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
            };
            run.cpu = double(ticks(kernelAfter) - ticks(kernelBefore) + ticks(userAfter) -
                             ticks(userBefore)) /
                      1e7;
        }
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const DWORD idleSeconds = argc > 2 ? DWORD(std::atoi(argv[2])) : 60;

    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder =
        std::string(temp) + "qim-bench-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string clock = folder + "\\QIM.EXE";
    const std::string minimal = folder + "\\minimal_window.exe";
    CopyFileA((Folder() + "\\QIM.EXE").c_str(), clock.c_str(), FALSE);
    CopyFileA((Folder() + "\\minimal_window.exe").c_str(), minimal.c_str(), FALSE);

    std::vector<double> clockTimes, minimalTimes;
    for (int i = 0; i < runs; ++i) {
        const Run c = Start(clock, "TfrmMain", 0);
        const Run m = Start(minimal, "MinimalWindow", 0);
        if (c.startup < 0 || m.startup < 0) {
            std::printf("a program did not show its window\n");
            return 1;
        }
        clockTimes.push_back(c.startup);
        minimalTimes.push_back(m.startup);
    }
    const double clockMedian = Median(clockTimes), minimalMedian = Median(minimalTimes);
    std::printf("start-up to first visible window, median of %d runs:\n", runs);
    std::printf("  QIM.EXE            %8.1f ms\n", clockMedian * 1000);
    std::printf("  minimal window     %8.1f ms\n", minimalMedian * 1000);
    std::printf("  ratio              %8.2f\n", clockMedian / minimalMedian);

    if (idleSeconds) {
        const Run idle = Start(clock, "TfrmMain", idleSeconds * 1000);
        std::printf("idle: %.3f s of CPU over %lu s of running (%.3f %%)\n", idle.cpu, idleSeconds,
                    100.0 * idle.cpu / idleSeconds);
    }
    DeleteFileA(clock.c_str());
    DeleteFileA(minimal.c_str());
    DeleteFileA((folder + "\\QIM.INI").c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
