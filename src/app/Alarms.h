#pragma once
// The alarms, the timers and the hourly chime of the clock: the settings sections read once at
// start and written whenever what was handled changes, one wake at the next moment that anything
// is due, the notices and the one sound. The schedule itself is portable logic
// (app/logic/AlarmSchedule.h); this is its round: check, ring and show, mark, aim, write.
//
// A clock without alarms, timers or a chime makes nothing here but this object: no window, no
// timer, no sound library, no zone rules.

#include "app/logic/CivilTime.h"
#include "toolkit/Classes.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AlarmSettings;
struct AlarmWake;
struct DueItem;
class TAlarmNotice;
class TAlarmSound;
class TIniFile;
class TMenuItem;
class TTimer;
class ZoneRules;

// The rules of the system's zone of that key name (Clock/TimeZone), year by year as the system
// keeps them; local time for an empty name or one the system does not have.
ZoneRules SystemZoneRules(const std::string& Key);

class TAlarms : public TComponent {
public:
    explicit TAlarms(TComponent* AOwner);
    ~TAlarms() override;

    // The sections of the settings file the clock read at start; a file it could not read is
    // never written. What passed while the clock did not run is shown as missed now.
    void Read(const TIniFile& Ini);
    // The clock's zone by its key name; empty for local time.
    void SetZone(std::string Key);
    // The system's time or zone changed (WM_TIMECHANGE), or the computer resumed: what is due is
    // asked again, and the wake aimed anew.
    void TimeChanged();
    void Resumed();
    // A click on the tray icon or on the clock: the sound stops; the notices stay.
    void StopSound();

    // The records as the alarm dialog edits them (a snooze running included), and the edited
    // ones taken: an alarm that is new, changed or switched on counts nothing before now as
    // missed. They are written at once.
    const AlarmSettings& Settings() const;
    void Apply(AlarmSettings Edited);
    // "アラーム(&A)...": the alarm dialog, and what it gives taken.
    void EditAlarms();

    // A timer of that many seconds from now, with the message of its length.
    void StartTimer(int Seconds);
    // The timer submenu: its lengths and "その他(&O)..." added to Menu once; the running timers,
    // each to cancel, listed anew by UpdateTimerMenu as the menu opens.
    void AddTimerItems(TMenuItem* Menu);
    void UpdateTimerMenu();
    // A line for each running timer with the time that remains, each after a line feed, for the
    // tray icon's tip; empty without timers.
    std::string TimerTip() const;

    // Runs a modal dialog as the clock runs its own (with the tray menu off); unset, directly.
    std::function<void(const std::function<void()>&)> RunModal;

    // The notices shown, oldest first; the sound, once one was played.
    const std::vector<TAlarmNotice*>& Notices() const { return notices_; }
    TAlarmSound* Sound() const { return sound_; }
    // The moment the next wake is aimed at; none while nothing is ahead.
    std::optional<UtcSeconds> NextWake() const;
    // Whether a wake timer was ever made (a clock with nothing to ring makes none).
    bool HasWakeTimer() const;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The records, the zone, the wake and what each notice stands for.
    struct State;

    void Round();
    void Aim(std::uint64_t Reading, const AlarmWake& Wake);
    void AimResume(std::optional<UtcSeconds> At);
    void Write();
    TAlarmSound* SoundNeeded();
    void ShowNotice(const DueItem& Item, bool Missed);
    POINT NoticePlace(TAlarmNotice* Notice) const;
    void Stop(TAlarmNotice* Notice);
    void Snooze(TAlarmNotice* Notice);
    void Dismiss(TAlarmNotice* Notice);
    void CancelTimer(UtcSeconds Due, const std::string& Message);
    void OtherTimer();

    std::unique_ptr<State> state_;
    TTimer* wake_ = nullptr;
    TAlarmSound* sound_ = nullptr;
    std::vector<TAlarmNotice*> notices_;
    TMenuItem* timerMenu_ = nullptr;
    std::vector<TMenuItem*> runningItems_;
};
