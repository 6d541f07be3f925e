#pragma once
// One window event hook for the life of the object. Out of context: the system queues each event
// to the thread that made the hook, which hears of it while it takes its messages.

#include <windows.h>

#include <functional>

class TWinEventHook {
public:
    using THandler = std::function<void(DWORD Event, HWND Window, LONG Object)>;

    // The events EventMin to EventMax of the process and thread given, 0 for every one. A hook
    // that the system refuses hears nothing.
    TWinEventHook(DWORD EventMin, DWORD EventMax, DWORD Process, DWORD Thread, THandler Handler);
    ~TWinEventHook();
    TWinEventHook(const TWinEventHook&) = delete;
    TWinEventHook& operator=(const TWinEventHook&) = delete;

    bool Installed() const { return hook_ != nullptr; }

private:
    static void CALLBACK EventProc(HWINEVENTHOOK Hook, DWORD Event, HWND Window, LONG Object,
                                   LONG Child, DWORD Thread, DWORD Time);

    HWINEVENTHOOK hook_ = nullptr;
    THandler handler_;
};
