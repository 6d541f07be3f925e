#include "toolkit/WinEventHook.h"

#include "toolkit/SysUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Window events carry no context: each is matched to its hook object by the hook's handle.
std::vector<TWinEventHook*>& Hooks()
{
    static std::vector<TWinEventHook*> hooks;
    return hooks;
}

} // namespace

TWinEventHook::TWinEventHook(DWORD EventMin, DWORD EventMax, DWORD Process, DWORD Thread,
                             THandler Handler)
    : handler_(std::move(Handler))
{
    Hooks().push_back(this);
    hook_ = SetWinEventHook(EventMin, EventMax, nullptr, &TWinEventHook::EventProc, Process, Thread,
                            WINEVENT_OUTOFCONTEXT);
}

TWinEventHook::~TWinEventHook()
{
    std::erase(Hooks(), this);
    if (hook_)
        UnhookWinEvent(hook_);
}

void CALLBACK TWinEventHook::EventProc(HWINEVENTHOOK Hook, DWORD Event, HWND Window, LONG Object,
                                       LONG, DWORD, DWORD)
{
    Guarded(0, [&] {
        const auto found = std::ranges::find_if(
            Hooks(), [Hook](const TWinEventHook* h) { return h->hook_ == Hook; });
        if (found == Hooks().end() || !(*found)->handler_)
            return 0;
        // The handler may free its own hook, and with it the function object.
        const THandler handler = (*found)->handler_;
        handler(Event, Window, Object);
        return 0;
    });
}
