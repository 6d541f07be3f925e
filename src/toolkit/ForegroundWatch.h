#pragma once
// Whether the foreground window fills the monitor that a window is on, as a full-screen video, game
// or slide show does. Follows the foreground by the system's window events and the shell's
// full-screen notice to application bars; it never polls.

#include "toolkit/Classes.h"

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

    // Looks at the foreground again, as events do; for a change the events do not tell of.
    void Check();

    // Runs when the cover changes: a window covers the monitor, another one does, or none.
    TNotifyEvent OnChange;

private:
    static void CALLBACK EventProc(HWINEVENTHOOK Hook, DWORD Event, HWND Window, LONG Object,
                                   LONG Child, DWORD Thread, DWORD Time);
    void Event(HWINEVENTHOOK Hook, HWND Window, LONG Object);
    // Follows the moves, hiding and closing of the windows of the foreground's process.
    void FollowProcess(DWORD Process);
    void UnhookProcess();
    bool FillsMonitor(HWND Foreground) const;

    TWinControl* window_;
    HWINEVENTHOOK foregroundHook_ = nullptr;
    HWINEVENTHOOK focusHook_ = nullptr;
    HWINEVENTHOOK shownHook_ = nullptr;
    HWINEVENTHOOK movedHook_ = nullptr;
    DWORD followedProcess_ = 0;
    HWND foreground_ = nullptr;
    HWND cover_ = nullptr;
    int applicationHook_ = 0;
    bool appBar_ = false;
    // The foreground window when the shell's last notice said a full-screen program opened; null
    // once it said the program closed.
    HWND shellFullScreen_ = nullptr;
};
