#include "toolkit/OnDemand.h"

#include "toolkit/SysUtils.h"

#include <string>

#include <winspool.h>

HMODULE LoadSystemLibrary(const char* Name)
{
    const std::wstring name = Wide(Name);
    // Only from the system folder: a DLL of the same name beside the program, or in the current
    // folder, is never loaded.
    if (HMODULE module = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        return module;
    // Windows 7 without its DLL-search update does not know the flag: the full path instead.
    if (GetLastError() != ERROR_INVALID_PARAMETER)
        return nullptr;
    UINT size = GetSystemDirectoryW(nullptr, 0);
    if (size == 0)
        return nullptr;
    std::wstring path(size, L'\0');
    size = GetSystemDirectoryW(path.data(), size);
    if (size == 0 || size >= path.size())
        return nullptr;
    path.resize(size);
    path += L'\\';
    path += name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC TOnDemandLibrary::Address(const char* Name)
{
    if (!module_) {
        module_ = LibraryHandle(LoadSystemLibrary(name_));
        if (!module_)
            RaiseLastOSError(std::string("LoadLibraryExW ") + name_);
    }
    FARPROC address = GetProcAddress(module_.Get(), Name);
    if (!address)
        RaiseLastOSError(std::string("GetProcAddress ") + Name);
    return address;
}

FARPROC TOnDemandLibrary::FindAddress(const char* Name)
{
    if (!module_)
        module_ = LibraryHandle(LoadSystemLibrary(name_));
    return module_ ? GetProcAddress(module_.Get(), Name) : nullptr;
}

TOnDemandLibrary& CommonDialogLibrary()
{
    static TOnDemandLibrary library("comdlg32.dll");
    return library;
}

TOnDemandLibrary& UserLibrary()
{
    static TOnDemandLibrary library("user32.dll");
    return library;
}

TOnDemandLibrary& ShellCoreLibrary()
{
    static TOnDemandLibrary library("shcore.dll");
    return library;
}

TOnDemandLibrary& PrintSpoolerLibrary()
{
    static TOnDemandLibrary library("winspool.drv");
    return library;
}

namespace OnDemand {

BOOL GetOpenFileNameW(OPENFILENAMEW* Dialog)
{
    return CommonDialogLibrary().Function<decltype(&::GetOpenFileNameW)>("GetOpenFileNameW")(
        Dialog);
}

BOOL ChooseColorW(CHOOSECOLORW* Dialog)
{
    return CommonDialogLibrary().Function<decltype(&::ChooseColorW)>("ChooseColorW")(Dialog);
}

DWORD CommDlgExtendedError()
{
    // Nothing was asked of a library that is not loaded, so nothing can have failed.
    if (!CommonDialogLibrary().Loaded())
        return 0;
    return CommonDialogLibrary().Function<decltype(&::CommDlgExtendedError)>(
        "CommDlgExtendedError")();
}

UINT GetDpiForWindow(HWND Window)
{
    using Function = UINT(WINAPI*)(HWND);
    static const auto function = UserLibrary().FunctionIfPresent<Function>("GetDpiForWindow");
    return function ? function(Window) : 0;
}

UINT GetDpiForMonitor(HMONITOR Monitor)
{
    // Only where windows have a DPI of their own does the monitor's matter.
    if (!Monitor || !OnDemand::GetDpiForWindow(GetDesktopWindow()))
        return 0;
    // MONITOR_DPI_TYPE's MDT_EFFECTIVE_DPI, which older headers lack.
    constexpr int effectiveDpi = 0;
    using Function = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    const auto function = ShellCoreLibrary().FunctionIfPresent<Function>("GetDpiForMonitor");
    UINT x = 0, y = 0;
    return function && SUCCEEDED(function(Monitor, effectiveDpi, &x, &y)) ? y : 0;
}

void RestrictDllSearch()
{
    using Function = BOOL(WINAPI*)(DWORD);
    // kernel32 is loaded in every process; GetModuleHandleW loads nothing.
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
        if (auto set = reinterpret_cast<Function>(
                reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories"))))
            set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE Buffer, DWORD Size, LPDWORD Needed,
                   LPDWORD Returned)
{
    return PrintSpoolerLibrary().Function<decltype(&::EnumPrintersW)>("EnumPrintersW")(
        Flags, Name, Level, Buffer, Size, Needed, Returned);
}

BOOL GetDefaultPrinterW(LPWSTR Buffer, LPDWORD Size)
{
    return PrintSpoolerLibrary().Function<decltype(&::GetDefaultPrinterW)>("GetDefaultPrinterW")(
        Buffer, Size);
}

void SetDpiAwareness()
{
    using ContextFunction = BOOL(WINAPI*)(HANDLE);
    using SystemFunction = BOOL(WINAPI*)();
    // Aware already when Windows took the manifest's word for it.
    if (auto aware = UserLibrary().FunctionIfPresent<SystemFunction>("IsProcessDPIAware");
        aware && aware())
        return;
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, which older headers lack.
    const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    if (auto set =
            UserLibrary().FunctionIfPresent<ContextFunction>("SetProcessDpiAwarenessContext");
        set && set(perMonitorV2))
        return;
    if (auto set = UserLibrary().FunctionIfPresent<SystemFunction>("SetProcessDPIAware"))
        set();
}

} // namespace OnDemand
