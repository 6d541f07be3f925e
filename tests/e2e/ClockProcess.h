#pragma once
// Starting the real QIM.EXE in a folder of its own and watching it from outside.

#include "support/TempFolder.h"

#include <windows.h>

#include <chrono>
#include <string>

// Copies the QIM.EXE that was built beside the test program into the folder.
std::string CopyClock(const TempFolder& folder, const std::string& name = "QIM.EXE");

// One run of the clock program.
class ClockProcess {
public:
    explicit ClockProcess(const std::string& exe);
    // Started by a command line, as the shell starts the programs of the Run key, in the given
    // current folder.
    ClockProcess(std::wstring commandLine, const std::wstring& currentFolder);
    ~ClockProcess();
    ClockProcess(const ClockProcess&) = delete;
    ClockProcess& operator=(const ClockProcess&) = delete;

    DWORD Id() const { return info_.dwProcessId; }
    // The process's clock window, waiting for it up to the timeout; null if none appeared.
    HWND WaitForClockWindow(std::chrono::milliseconds timeout) const;
    HWND ClockWindow() const;
    // Waits for the process to end; true with its exit code if it did.
    bool WaitForExit(std::chrono::milliseconds timeout, DWORD* exitCode = nullptr) const;
    bool Running() const;
    // Asks the clock to close, as the user's exit command does.
    void Close() const;
    void Kill();

private:
    PROCESS_INFORMATION info_{};
};

// Removes every global atom of this name that earlier runs may have left in the session.
void ClearAtom(const std::string& name);
bool AtomExists(const std::string& name);
