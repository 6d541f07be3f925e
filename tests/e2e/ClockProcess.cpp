/*
 * Runs a copy of the clock as a separate process and steers it from outside, through its process
 * handle, window searches and posted messages. A test first copies QIM.EXE into its folder, then
 * constructs a ClockProcess, which starts the program and keeps its handles for the later waits.
 * The destructor ends a clock that is still running before it closes them. The atom functions work
 * on the session's global table, not on one process.
 */
#include "ClockProcess.h"

#include "support/WindowTest.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::wstring ModuleFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

} // namespace

std::string CopyClock(const TempFolder& folder, const std::string& name)
{
    const std::string target = folder.File(name);
    // FALSE lets the copy replace a file already there.
    if (!CopyFileW((ModuleFolder() + L"\\QIM.EXE").c_str(), WidePath(target).c_str(), FALSE))
        throw std::runtime_error("cannot copy QIM.EXE");
    return target;
}

// The quotes keep a path with spaces in one piece, and the program's own folder becomes the
// current one.
ClockProcess::ClockProcess(const std::string& exe)
    : ClockProcess(L"\"" + WidePath(exe) + L"\"", WidePath(exe.substr(0, exe.find_last_of('\\'))))
{
}

ClockProcess::ClockProcess(std::wstring commandLine, const std::wstring& currentFolder)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets the constructor's own copy.
    const auto start = [&] {
        return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              currentFolder.c_str(), &startup, &info_) != FALSE;
    };
    // Wine at times fails to start a process at all, as scripts/wine-exec notes for its own
    // starts: that one failure gets one more try, announced in the test's output.
    if (start())
        return;
    // Saved at once, because later calls can overwrite the last error.
    const DWORD first = GetLastError();
    std::printf("ClockProcess: the clock did not start (error %lu): one more try\n", first);
    Sleep(200);
    if (!start())
        throw std::runtime_error("cannot start the clock (error " + std::to_string(first) +
                                 ", then " + std::to_string(GetLastError()) + ")");
}

ClockProcess::~ClockProcess()
{
    // A polite close comes first; only a clock still there after ten seconds is killed.
    if (Running()) {
        Close();
        if (!WaitForExit(std::chrono::seconds(10)))
            Kill();
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

HWND ClockProcess::ClockWindow() const
{
    return FindProcessWindow(info_.dwProcessId, "TfrmMain", nullptr, AnyWindow);
}

HWND ClockProcess::WaitForClockWindow(std::chrono::milliseconds timeout) const
{
    HWND window = nullptr;
    WaitUntil(
        [&] {
            window = FindProcessWindow(info_.dwProcessId, "TfrmMain");
            // An ended process stops the wait early, so a clock that dies at start does not cost
            // the whole timeout.
            return window || !Running();
        },
        timeout);
    return window;
}

bool ClockProcess::WaitForExit(std::chrono::milliseconds timeout, DWORD* exitCode) const
{
    // On a timeout exitCode is left untouched.
    if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return false;
    if (exitCode)
        GetExitCodeProcess(info_.hProcess, exitCode);
    return true;
}

bool ClockProcess::Running() const
{
    // A process handle is signalled once the process ends, so a zero wait that times out means it
    // still runs.
    return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

void ClockProcess::Close() const
{
    // Posted, not sent, so the caller never waits on the clock; without a window nothing happens.
    if (HWND window = ClockWindow())
        PostMessageA(window, WM_CLOSE, 0, 0);
}

void ClockProcess::Kill()
{
    TerminateProcess(info_.hProcess, 9);
    // Termination is only begun by the call above, so this waits for the end.
    WaitForSingleObject(info_.hProcess, 10000);
}

void ClearAtom(const std::string& name)
{
    // Global atoms are counted, and each delete drops one reference, so this repeats until the
    // name is gone.
    while (ATOM atom = GlobalFindAtomA(name.c_str()))
        GlobalDeleteAtom(atom);
}

bool AtomExists(const std::string& name)
{
    return GlobalFindAtomA(name.c_str()) != 0;
}
