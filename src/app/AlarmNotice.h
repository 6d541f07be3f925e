#pragma once
// The notice of an alarm or a timer: a small window of its own on top near the clock with the
// time, the message and the buttons to stop it and to snooze it. It is shown without taking the
// activation and never takes it, not even by a click, so that keys typed elsewhere never reach
// it; it stays until the user acts on it.

#include "toolkit/Buttons.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

#include <optional>
#include <string>

struct TAlarmNoticeContent {
    std::string Time;    // "7:30"
    std::string Message; // may be empty
    // For an alarm that passed unrung: when it was to ring ("2026-12-18 7:30").
    std::optional<std::string> MissedAt;
    // Whether it can be snoozed.
    bool Snooze = false;
};

class TAlarmNotice final : public TForm {
public:
    TAlarmNotice(TComponent* AOwner, const TAlarmNoticeContent& Content);

    TLabel* lblTime;
    TLabel* lblMessage;
    // Says that the alarm was missed; hidden for one that rings.
    TLabel* lblMissed;
    TSpeedButton* sbtStop;
    // Hidden where there is no snooze.
    TSpeedButton* sbtSnooze;

    // Shows the notice on top, its frame's top left at a screen point in pixels, without
    // activating it.
    void ShowAt(POINT TopLeft);

    // "止める(&S)", or the window's close box.
    TNotifyEvent OnStop;
    TNotifyEvent OnSnooze;

protected:
    void CreateParams(TCreateParams& Params) override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
};
