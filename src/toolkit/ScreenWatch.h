#pragma once
// Whether anyone can see the screen of the program's session: the session is neither locked nor
// disconnected, and its display is on. Learns the session's state at start and follows the
// system's session and display notifications, which reach the application's window.

#include "toolkit/Classes.h"

#include <windows.h>

class TScreenWatch : public TComponent {
public:
    // Registers for the notifications; where Windows lacks them the screen counts as seen.
    explicit TScreenWatch(TComponent* AOwner);
    ~TScreenWatch() override;

    bool SessionActive() const { return !locked_ && !disconnected_; }
    // On or dimmed; off only when every display is off.
    bool DisplayOn() const { return displayOn_; }
    bool Seen() const { return SessionActive() && DisplayOn(); }

    // Runs when Seen changes.
    TNotifyEvent OnChange;
    // Runs when the session is connected again, locally or remotely: its displays may be others.
    TNotifyEvent OnConnect;

private:
    void Message(UINT Msg, WPARAM WParam, LPARAM LParam);
    void Set(bool& Flag, bool Value);
    void ReadSessionState();

    int hook_ = 0;
    bool sessionRegistered_ = false;
    HPOWERNOTIFY displayNotify_ = nullptr;
    // The display setting registered for: the session's, or where refused the console's.
    GUID displaySetting_{};
    bool locked_ = false;
    bool disconnected_ = false;
    bool displayOn_ = true;
};
