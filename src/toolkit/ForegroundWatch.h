#pragma once
// Whether a full-screen window, as a video, game or slide show is, fills the monitor that a window
// is on. Follows the foreground by the system's window event and the shell's full-screen notice to
// application bars, and the covering window by its own events; it never polls, and hears nothing
// of the windows that do not cover.

#include "toolkit/Classes.h"
#include "toolkit/WinEventHook.h"

#include <memory>

#include <windows.h>

class TWinControl;

class TForegroundWatch : public TComponent {
public:
    // Watches the monitor of Window (its window may be made again); the owner destroys the watch
    // before the window.
    TForegroundWatch(TComponent* AOwner, TWinControl* Window);
    ~TForegroundWatch() override;

    // The full-screen window that covers the watched window's monitor, or null.
    HWND Cover() const { return cover_; }
    bool FullScreen() const { return cover_ != nullptr; }

    // Looks at the foreground and the cover again, as events do; for a change the events do not
    // tell of (the watched window moved to another monitor).
    void Check();
    // Looks again once the messages already queued are handled: for a change told of before it
    // is done.
    void CheckSoon();

    // Runs when the cover changes: a window covers the monitor, another one does, or none.
    TNotifyEvent OnChange;

private:
    // Follows the moves, hiding and closing of the windows of the cover's thread.
    void FollowCover(HWND Cover);
    bool FillsMonitor(HWND Window) const;
    // Whether the window lies over the cover on the watched window's monitor.
    bool OverCover(HWND Window) const;
    // Tells the shell of the bar; false where it refuses, or knows the bar already.
    bool RegisterAppBar();

    TWinControl* window_;
    std::unique_ptr<TWinEventHook> foregroundHook_;
    std::unique_ptr<TWinEventHook> coverShownHook_;
    std::unique_ptr<TWinEventHook> coverMovedHook_;
    DWORD followedThread_ = 0;
    HWND cover_ = nullptr;
    int applicationHook_ = 0;
    bool appBar_ = false;
    // The foreground window when the shell's last notice said a full-screen program opened; null
    // once it said the program closed, or a new shell came.
    HWND shellFullScreen_ = nullptr;
};
