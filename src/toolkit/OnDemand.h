#pragma once
// System libraries that only some commands need, loaded on the first call instead of at start-up:
// the common dialogs library drags in the print spooler and its Unix libraries, which a clock
// that nobody opens a dialog in never needs. They are loaded from the system folder only.

#include "toolkit/Handles.h"

#include <windows.h>

#include <commdlg.h>

// A library loaded on first use and freed with the object.
class TOnDemandLibrary {
public:
    explicit TOnDemandLibrary(const char* Name) : name_(Name) {}
    TOnDemandLibrary(const TOnDemandLibrary&) = delete;
    TOnDemandLibrary& operator=(const TOnDemandLibrary&) = delete;

    bool Loaded() const { return static_cast<bool>(module_); }
    // The named function, loading the library first; raises EOSError when either is missing.
    template <class F>
    F Function(const char* Name)
    {
        return Cast<F>(Address(Name));
    }
    // The named function, or null where this version of Windows does not have it.
    template <class F>
    F FunctionIfPresent(const char* Name)
    {
        return Cast<F>(FindAddress(Name));
    }

private:
    template <class F>
    static F Cast(FARPROC Address)
    {
        // Through void (*)(), which converts to any function pointer type without a warning.
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Address));
    }
    FARPROC Address(const char* Name);
    FARPROC FindAddress(const char* Name);

    const char* name_;
    LibraryHandle module_;
};

// The process's one handle on comdlg32.
TOnDemandLibrary& CommonDialogLibrary();
// user32, for the functions that only newer versions of Windows have.
TOnDemandLibrary& UserLibrary();
// shcore (Windows 8.1 and later), for the DPI of each monitor.
TOnDemandLibrary& ShellCoreLibrary();
// The print spooler, which only the printer pass of the font list needs.
TOnDemandLibrary& PrintSpoolerLibrary();

// A system library by name, from the system folder only; null (with the last error) if it fails.
HMODULE LoadSystemLibrary(const char* Name);

// The common dialog functions, called through CommonDialogLibrary(); same contracts as the
// platform's.
namespace OnDemand {
BOOL GetOpenFileNameW(OPENFILENAMEW* Dialog);
BOOL ChooseColorW(CHOOSECOLORW* Dialog);
DWORD CommDlgExtendedError();

// The DPI a window is shown at, or 0 where Windows has no DPI per window (before Windows 10).
UINT GetDpiForWindow(HWND Window);
// Libraries are looked for in the system folder only, for the libraries that Windows loads on
// the program's behalf too (a DLL put beside the program is not loaded). Where Windows lacks the
// function (Windows 7 without its update) nothing changes. Called first, before any window.
void RestrictDllSearch();

// The print spooler's functions, called through PrintSpoolerLibrary(); same contracts.
BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE Buffer, DWORD Size, LPDWORD Needed,
                   LPDWORD Returned);
BOOL GetDefaultPrinterW(LPWSTR Buffer, LPDWORD Size);

// The DPI a window on the monitor is shown at, or 0 where Windows has no DPI per monitor. Looked
// up at each call: it is asked for once at start.
UINT GetDpiForMonitor(HMONITOR Monitor);
// Per-monitor awareness (version 2) where Windows has it, else awareness of the system's DPI, so
// that Windows does not stretch the program's windows into a blur. Called before any window.
void SetDpiAwareness();
} // namespace OnDemand
