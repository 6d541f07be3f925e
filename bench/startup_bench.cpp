// Start-up of the clock program against the bare clock, measured from outside.
//
//   startup_bench runs QIM.EXE traced-QIM.EXE bare_clock.exe minimal_window.exe
//
// Each program is copied into a temporary folder of its own and started in turn, round after
// round: the time from CreateProcess until a visible window of its class exists, seen by polling
// from this process. Then the traced copy of the clock (built with QIM_STARTUP_TRACE) runs as many
// times, and the time of each of its start-up steps since CreateProcess is reported too.
#include "StartProcess.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using startprocess::Median;
using startprocess::Program;
using startprocess::Start;
using startprocess::StepTimes;

std::string Copy(const std::string& from, const std::string& folder, const char* name)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string to = folder + "\\" + name;
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) {
        std::printf("cannot copy %s\n", from.c_str());
        std::exit(1);
    }
    return to;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::printf("usage: startup_bench runs QIM.EXE traced-QIM.EXE bare_clock.exe "
                    "minimal_window.exe\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string root =
        std::string(temp) + "qim-startup-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(root.c_str(), nullptr);

    std::vector<Program> programs = {
        {"bare clock", "BareClock", Copy(argv[4], root + "\\bare", "bare_clock.exe"), {}},
        {"QIM.EXE (Release, stripped)", "TfrmMain", Copy(argv[2], root + "\\qim", "QIM.EXE"), {}},
        {"minimal window", "MinimalWindow", Copy(argv[5], root + "\\minimal", "minimal.exe"), {}},
    };
    for (int i = 0; i < runs; ++i)
        for (Program& program : programs) {
            const double ms = Start(program.exe, program.className);
            if (ms < 0) {
                std::printf("%s did not show its window\n", program.label);
                return 1;
            }
            program.startups.push_back(ms);
        }

    const double bare = Median(programs[0].startups);
    std::printf("start-up to the first visible window, median of %d rounds:\n", runs);
    for (const Program& program : programs) {
        const auto [low, high] =
            std::minmax_element(program.startups.begin(), program.startups.end());
        std::printf("  %-30s %7.1f ms  x%.2f of the bare clock  (%.1f .. %.1f)\n", program.label,
                    Median(program.startups), Median(program.startups) / bare, *low, *high);
    }

    // The traced copy: when each step ended, in ms since CreateProcess.
    const std::string traced = Copy(argv[3], root + "\\traced", "QIM.EXE");
    StepTimes steps;
    for (int i = 0; i < runs; ++i) {
        LONGLONG started = 0;
        const double visible = Start(traced, "TfrmMain", &started);
        steps.AddTrace(traced, started);
        steps.Add("window visible (poller)", visible);
    }
    std::printf("traced QIM.EXE: each step's end since CreateProcess, median of %d runs:\n", runs);
    double previous = 0;
    for (const std::string& step : steps.Steps()) {
        const double at = steps.MedianOf(step);
        std::printf("  %-30s %7.1f ms  (+%.1f)\n", step.c_str(), at, at - previous);
        previous = at;
    }

    for (const char* folder : {"bare", "qim", "minimal", "traced"}) {
        const std::string path = root + "\\" + folder;
        for (const char* file : {"bare_clock.exe", "QIM.EXE", "minimal.exe", "QIM.INI"})
            DeleteFileA((path + "\\" + file).c_str());
        RemoveDirectoryA(path.c_str());
    }
    RemoveDirectoryA(root.c_str());
    return 0;
}
