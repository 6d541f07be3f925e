#pragma once
// Starting the real QIM.EXE in a folder of its own and watching it from outside.

#include <windows.h>

#include <chrono>
#include <string>

// A temporary folder, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }
    // Copies the QIM.EXE that was built beside the test program into this folder.
    std::string CopyClock(const std::string& name = "QIM.EXE") const;

private:
    std::string path_;
};

// One run of the clock program.
class ClockProcess {
public:
    explicit ClockProcess(const std::string& exe);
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
