/*
 * Keeps alarms, timers and the chime on time with one wake timer. Changes to the records, the zone
 * or the clock lead to Round, which checks the records against the clock, shows notices, starts at
 * most one sound, marks what was handled and aims the timer at the next moment. That timer calls
 * Round again, so the cycle runs on while there is work. Notices report back to Stop and Snooze,
 * and a snooze feeds a later round. Round does nothing until settings are loaded; methods that
 * edit the records and save them call Round first, so the file gets the state after it.
 */
#include "app/Alarms.h"

#include "app/AlarmDialog.h"
#include "app/AlarmNotice.h"
#include "app/AlarmSound.h"
#include "app/AlarmTexts.h"
#include "app/TimeZone.h"
#include "app/IniSettingsSections.h"
#include "app/TimerDialog.h"
#include "app/logic/AlarmSchedule.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Handles.h"
#include "toolkit/IniFiles.h"
#include "toolkit/Menus.h"
#include "toolkit/SysUtils.h"
#include "toolkit/WorkArea.h"

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The timer submenu's lengths, in minutes; the first ones have their digit as access key.
constexpr std::array<int, 7> TimerMinutes = {1, 3, 5, 10, 15, 30, 60};
constexpr int KeyedTimerItems = 3;
// A timer from the menu plays this system sound.
constexpr const char* TimerSound = "SystemAsterisk";
// The wake comes this long after the moment, so that the moment's second has begun.
constexpr std::int64_t AimAfterMilliseconds = 5;
// A wake further off is aimed at this distance and asked again then: the timer counts time
// passing, and the system's clock may be adjusted meanwhile without a word.
constexpr std::int64_t LongestAimMilliseconds = 60 * 60 * 1000;
// The computer resumes this long before an alarm that wakes it, to be up at its moment.
constexpr UtcSeconds ResumeLeadSeconds = 30;
constexpr int NoticeGap = 8;

// UTC in units of 100 nanoseconds, joined from the two 32-bit halves. Round and Aim keep this fine
// reading, because whole seconds would be too coarse to compute a delay from.
std::uint64_t ReadClock()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

ZoneYear ZoneYearOf(const TIME_ZONE_INFORMATION& Rules)
{
    // The values go by position, and the weekday comes before the day.
    const auto transition = [](const SYSTEMTIME& Date) {
        return ZoneTransition{Date.wYear, Date.wMonth,  Date.wDayOfWeek,   Date.wDay,
                              Date.wHour, Date.wMinute, Date.wSecond,      Date.wMilliseconds};
    };
    return ZoneYear{Rules.Bias, Rules.StandardBias, Rules.DaylightBias,
                    transition(Rules.StandardDate), transition(Rules.DaylightDate)};
}

// "4:59" or "1:04:59".
std::string Remaining(std::int64_t Seconds)
{
    // A timer that is due but not yet handled shows 0:00, not a negative time.
    Seconds = std::max<std::int64_t>(Seconds, 0);
    char text[32];
    // The hour appears only from 3600 seconds on: 3599 gives "59:59", 3600 gives "1:00:00".
    if (Seconds >= SecondsPerHour)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld",
                      static_cast<long long>(Seconds / SecondsPerHour),
                      static_cast<long long>(Seconds / 60 % 60),
                      static_cast<long long>(Seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(Seconds / 60),
                      static_cast<long long>(Seconds % 60));
    return text;
}

// Words the length with the units it needs: 300 gives 5 minutes, 45 gives 45 seconds, 90 gives 1
// minute 30 seconds. Whole minutes are tested first, so 0 reads as 0 minutes.
std::string TimerMessage(int Seconds)
{
    const std::string minutes = std::to_string(Seconds / 60);
    const std::string seconds = std::to_string(Seconds % 60);
    if (Seconds % 60 == 0)
        return FillText(AlarmText::TimerMinutes, {minutes});
    if (Seconds < 60)
        return FillText(AlarmText::TimerSeconds, {seconds});
    return FillText(AlarmText::TimerMinutesSeconds, {minutes, seconds});
}

// Whether the user is not to be disturbed now: presenting, in full-screen work or quiet time.
bool DoNotDisturb()
{
    QUERY_USER_NOTIFICATION_STATE state{};
    // When the state cannot be asked, the chime is allowed to sound.
    if (FAILED(SHQueryUserNotificationState(&state)))
        return false;
    return state == QUNS_BUSY || state == QUNS_RUNNING_D3D_FULL_SCREEN ||
           state == QUNS_PRESENTATION_MODE || state == QUNS_QUIET_TIME;
}

// The rectangle of a window on the screen; for a hidden or minimised one, where it shows when
// restored.
std::optional<RECT> WindowPlace(TComponent* Owner)
{
    auto* window = dynamic_cast<TWinControl*>(Owner);
    // Asking for Handle only once one is allocated avoids creating the owner's window merely to
    // measure it.
    if (!window || !window->HandleAllocated())
        return std::nullopt;
    RECT place{};
    if (IsWindowVisible(window->Handle()) && !IsIconic(window->Handle())) {
        GetWindowRect(window->Handle(), &place);
        return place;
    }
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement fails unless the length is set beforehand.
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window->Handle(), &placement))
        return std::nullopt;
    return placement.rcNormalPosition;
}

} // namespace

// Fills from left to right. Values beyond the last "%s" are dropped, and a "%s" without a value
// stays in the text.
std::string FillText(std::u8string_view Pattern, std::initializer_list<std::string_view> Values)
{
    std::string text = Utf8(Pattern);
    std::size_t from = 0;
    for (const std::string_view value : Values) {
        const std::size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so a "%s" inside a message is left alone:
        // "%s %s" with "7:30" and "50%s" gives "7:30 50%s".
        from = at + value.size();
    }
    return text;
}

// ---- The zone

ZoneRules SystemZoneRules(const std::string& Key)
{
    std::optional<TTimeZone> zone = FindTimeZone(Key);
    std::optional<DYNAMIC_TIME_ZONE_INFORMATION> information;
    if (zone)
        information = zone->Information;
    // The function keeps its own copy of the zone and may be called long after this returns. It is
    // mutable because the system call takes a pointer that is not const.
    return ZoneRules([information](int Year) mutable {
        TIME_ZONE_INFORMATION rules{};
        // A null pointer asks for the zone that the system is set to, which is what a Key not
        // found by FindTimeZone falls back to.
        DYNAMIC_TIME_ZONE_INFORMATION* dynamic = information ? &*information : nullptr;
        // The range test comes first, as the year is then narrowed to 16 bits and a value outside
        // them would turn into another year.
        if (Year >= 1601 && Year <= 30827 &&
            GetTimeZoneInformationForYear(static_cast<USHORT>(Year), dynamic, &rules))
            return ZoneYearOf(rules);
        // The rules of the moment where the system has none by year.
        if (information) {
            const DYNAMIC_TIME_ZONE_INFORMATION& own = *information;
            // Empty transitions leave the zone without a change to daylight time.
            return ZoneYear{own.Bias, own.StandardBias, own.DaylightBias, {}, {}};
        }
        GetTimeZoneInformation(&rules);
        return ZoneYearOf(rules);
    });
}

// ---- TAlarms

struct TAlarms::State {
    // What a notice stands for, to snooze it.
    struct Shown {
        // Kind tells which of the two copies below is filled; the other keeps its defaults. Copies
        // are needed because the record may be gone or moved by the time the user snoozes.
        DueKind Kind = DueKind::Alarm;
        std::size_t Index = 0;
        Alarm AlarmCopy;
        AlarmTimer TimerCopy;
    };

    AlarmSettings Settings;
    std::string FileName;
    bool Loaded = false;
    bool Writable = false;
    std::string ZoneKey;
    std::optional<ZoneRules> Rules;
    // The moment found by the last round; empty when nothing is to come.
    std::optional<UtcSeconds> Next;
    // Resumes the computer for an alarm that asks to (Wake=1); nothing waits on it.
    KernelHandle Resume;
    // The moment that Resume is set for, its lead already taken off. AimResume compares with it to
    // leave a timer alone that is set correctly.
    std::optional<UtcSeconds> ResumeAt;
    std::vector<std::pair<TAlarmNotice*, Shown>> Notices;

    // Built at first use and kept until SetZone or TimeChanged drops it, since asking the system
    // for its rules in each round would be wasted work.
    const ZoneRules& Zone()
    {
        if (!Rules)
            Rules = SystemZoneRules(ZoneKey);
        return *Rules;
    }

    // Decides whether a round has anything to check. A snoozed alarm counts even when it is no
    // longer armed, and timers whose record has a fault do not count.
    bool HasWork() const
    {
        return std::any_of(Settings.Alarms.begin(), Settings.Alarms.end(),
                           [](const Alarm& a) { return a.Armed() || a.SnoozeDue; }) ||
               std::any_of(Settings.Timers.begin(), Settings.Timers.end(),
                           [](const AlarmTimer& t) { return !t.Source.Fault; }) ||
               Settings.Chime.On();
    }

    Alarm* FindAlarm(const Shown& What)
    {
        // Sound and snooze length are not compared, so an alarm with only those edited is still
        // found.
        const auto same = [&](const Alarm& a) {
            return a.Time == What.AlarmCopy.Time && a.Days == What.AlarmCopy.Days &&
                   a.Date == What.AlarmCopy.Date && a.Message == What.AlarmCopy.Message;
        };
        // The dialog may have moved or removed it since.
        if (What.Index < Settings.Alarms.size() && same(Settings.Alarms[What.Index]))
            return &Settings.Alarms[What.Index];
        // The pointer returned leads into the vector and holds only until alarms are added,
        // removed or replaced.
        const auto found = std::find_if(Settings.Alarms.begin(), Settings.Alarms.end(), same);
        return found == Settings.Alarms.end() ? nullptr : &*found;
    }
};

TAlarms::TAlarms(TComponent* AOwner) : TComponent(AOwner), state_(std::make_unique<State>()) {}

TAlarms::~TAlarms()
{
    // Called here because state_ still exists and virtual calls such as Notification still reach
    // this class; in the base class's destructor neither holds.
    BeforeDestruction();
}

// Drops the pointers to a component being destroyed, whoever destroys it. Without this a notice
// that frees itself, or a menu deleted elsewhere, would leave a dangling pointer in the lists.
void TAlarms::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == wake_)
        wake_ = nullptr;
    if (AComponent == sound_)
        sound_ = nullptr;
    if (AComponent == timerMenu_)
        timerMenu_ = nullptr;
    std::erase(runningItems_, AComponent);
    std::erase(notices_, AComponent);
    std::erase_if(state_->Notices, [AComponent](const auto& entry) { return entry.first == AComponent; });
}

void TAlarms::Read(const TIniFile& Ini)
{
    state_->FileName = Ini.FileName();
    // A file that could not be read is not written later, so that settings which lack its contents
    // do not replace them.
    state_->Writable = !Ini.ReadFailed();
    state_->Settings = ReadAlarmSettings(TIniSettingsSections(Ini));
    state_->Loaded = true;
    Round();
}

// Can be called before Read: the key is kept, and Round returns at once while nothing is loaded.
void TAlarms::SetZone(std::string Key)
{
    if (Key == state_->ZoneKey)
        return;
    state_->ZoneKey = std::move(Key);
    state_->Rules.reset();
    Round();
}

void TAlarms::TimeChanged()
{
    // The zone's rules may be others now.
    state_->Rules.reset();
    Round();
}

// The moment aimed at may have passed during the sleep, so the records are checked at once instead
// of when the timer next fires.
void TAlarms::Resumed()
{
    Round();
}

void TAlarms::StopSound()
{
    // Tests the member rather than calling SoundNeeded, so that stopping does not create a sound
    // object.
    if (sound_)
        sound_->Stop();
}

TAlarmSound* TAlarms::SoundNeeded()
{
    if (!sound_) {
        sound_ = new TAlarmSound(this);
        sound_->SetName("AlarmSound");
    }
    return sound_;
}

void TAlarms::Round()
{
    if (!state_->Loaded)
        return;
    // Without work both timers are put to rest. Whatever adds work calls Round again, which aims
    // them anew.
    if (!state_->HasWork()) {
        state_->Next.reset();
        if (wake_)
            wake_->SetEnabled(false);
        AimResume(std::nullopt);
        return;
    }
    const std::uint64_t reading = ReadClock();
    const UtcSeconds now = UtcSecondsFromFileTime(reading);
    // The due items refer to records by index, so no record may be added or removed between this
    // check and MarkHandled.
    const AlarmWake wake = CheckAlarms(state_->Settings, state_->Zone(), now);

    // The notices take their words before the records change: a timer handled is gone.
    for (const DueItem& item : wake.Ring)
        ShowNotice(item, false);
    for (const DueItem& item : wake.Missed)
        ShowNotice(item, true);
    // The first ringing item that has a sound decides: a silent alarm followed by a timer with a
    // sound plays the timer's. Missed items get a notice but are not searched for a sound.
    std::string ring;
    for (const DueItem& item : wake.Ring) {
        const std::string& sound = item.Kind == DueKind::Timer
                                       ? state_->Settings.Timers.at(item.Index).Sound
                                       : state_->Settings.Alarms.at(item.Index).Sound;
        if (!sound.empty()) {
            ring = sound;
            break;
        }
    }
    // A chime alone does not count as a change, so striking the hour does not write the file.
    const bool changed = !wake.Ring.empty() || !wake.Missed.empty() || !wake.Lapsed.empty();
    // Used below with at least one strike, because TAlarmSound::Strike plays nothing for a count
    // under 1.
    const std::optional<ChimeStrike> chime = wake.Chime;
    const HourlyChime chimeSettings = state_->Settings.Chime;
    MarkHandled(state_->Settings, wake);

    // One sound: an alarm's rather than the chime; the chime keeps silent while the user is not
    // to be disturbed, an alarm rings all the same.
    if (!ring.empty())
        SoundNeeded()->Play(ring, true);
    else if (chime && !chimeSettings.Sound.empty() && !DoNotDisturb())
        SoundNeeded()->Strike(chimeSettings.Sound, std::max(chime->Strikes, 1));

    Aim(reading, wake);
    if (changed)
        Write();
}

// Sets both timers from one check. Reading is the clock as Round took it at its start, so the
// delay is counted from the same instant as the check.
void TAlarms::Aim(std::uint64_t Reading, const AlarmWake& Wake)
{
    state_->Next = Wake.Next;
    AimResume(Wake.NextResume);
    if (!Wake.Next) {
        if (wake_)
            wake_->SetEnabled(false);
        return;
    }
    if (!wake_) {
        wake_ = new TTimer(this);
        wake_->SetName("AlarmWake");
        wake_->SetEnabled(false);
        // Should a round fail, the next is tried this long after.
        wake_->SetInterval(static_cast<UINT>(LongestAimMilliseconds));
        wake_->SetOnTimer([this](TObject*) { Round(); });
    }
    // For a moment 2.5 seconds ahead the difference is 25,000,000 units, which makes 2500 and with
    // the margin 2505 milliseconds. The casts come before the subtraction, since an unsigned
    // difference would wrap for a moment already past.
    const std::int64_t delay =
        (static_cast<std::int64_t>(FileTimeFromUtcSeconds(*Wake.Next)) -
         static_cast<std::int64_t>(Reading)) /
            10'000 +
        AimAfterMilliseconds;
    wake_->SetEnabled(true);
    // A moment already past is aimed at 1 millisecond, and one three hours off at a single hour;
    // the round that runs then finds nothing due and aims again.
    wake_->Aim(static_cast<UINT>(std::clamp<std::int64_t>(delay, 1, LongestAimMilliseconds)));
}

void TAlarms::AimResume(std::optional<UtcSeconds> At)
{
    // An alarm at 7:30:00 sets the resume for 7:29:30. The lead is taken off before the
    // comparison, as ResumeAt holds the shortened time too.
    if (At)
        *At -= ResumeLeadSeconds;
    if (At == state_->ResumeAt)
        return;
    state_->ResumeAt = At;
    if (!At) {
        if (state_->Resume)
            CancelWaitableTimer(state_->Resume.Get());
        return;
    }
    if (!state_->Resume)
        state_->Resume = KernelHandle(CreateWaitableTimerW(nullptr, TRUE, nullptr));
    // Best effort: the power settings decide whether a timer may resume the computer.
    LARGE_INTEGER due{};
    // A positive value is an absolute UTC time, where a negative one would be a delay. Setting the
    // timer again replaces its earlier time.
    due.QuadPart = static_cast<LONGLONG>(FileTimeFromUtcSeconds(*At));
    if (state_->Resume)
        SetWaitableTimer(state_->Resume.Get(), &due, 0, nullptr, nullptr, TRUE);
}

void TAlarms::Write()
{
    // Without a file, or with one that could not be read, changes live in memory only and the rest
    // works as usual.
    if (!state_->Writable || state_->FileName.empty())
        return;
    TIniFile ini(state_->FileName);
    TIniSettingsSections file(ini);
    WriteAlarmSettings(state_->Settings, file);
    ini.UpdateFile();
}

// Builds the notice from the record that Item points to, so it must run before MarkHandled. The
// notice is owned by this component and listed twice: in notices_ for stacking, and in the state
// with what a snooze needs.
void TAlarms::ShowNotice(const DueItem& Item, bool Missed)
{
    State::Shown what;
    what.Kind = Item.Kind;
    what.Index = Item.Index;
    TAlarmNoticeContent content;
    if (Item.Kind == DueKind::Timer) {
        what.TimerCopy = state_->Settings.Timers.at(Item.Index);
        // A timer has no time of day of its own, so the notice takes that of the occurrence; an
        // alarm shows the time it is set to.
        content.Time = FormatTimeOfDay(Item.Occurrence.Time);
        content.Message = what.TimerCopy.Message;
        content.Snooze = what.TimerCopy.Snooze > 0;
    } else {
        what.AlarmCopy = state_->Settings.Alarms.at(Item.Index);
        content.Time = FormatTimeOfDay(what.AlarmCopy.Time);
        content.Message = what.AlarmCopy.Message;
        content.Snooze = what.AlarmCopy.Snooze > 0;
    }
    if (Missed)
        content.MissedAt = FormatLocalMinute(Item.Occurrence);
    auto* notice = new TAlarmNotice(this, content);
    notice->OnStop = [this](TObject* Sender) { Stop(static_cast<TAlarmNotice*>(Sender)); };
    notice->OnSnooze = [this](TObject* Sender) { Snooze(static_cast<TAlarmNotice*>(Sender)); };
    // Closing must free the form, as Dismiss only hides and closes it.
    notice->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    // Taken before the notice joins notices_, whose size is the number of notices already placed.
    const POINT place = NoticePlace(notice);
    notices_.push_back(notice);
    state_->Notices.emplace_back(notice, std::move(what));
    notice->ShowAt(place);
}

// Works out the top left corner from the notice's real size, the owner's window and the number of
// notices on show. Notice must not be in notices_ yet, or it would leave a gap for itself.
POINT TAlarms::NoticePlace(TAlarmNotice* Notice) const
{
    RECT size{};
    GetWindowRect(Notice->Handle(), &size);
    const LONG width = size.right - size.left;
    const LONG height = size.bottom - size.top;
    const LONG step = height + NoticeGap;
    const LONG stacked = static_cast<LONG>(notices_.size());
    RECT clock{};
    if (const auto place = WindowPlace(Owner())) {
        clock = *place;
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &clock, 0);
        // With no window to go by, the clock becomes a line at the bottom of the work area.
        // Nothing fits below it, so notices stack upwards from the bottom right.
        clock.top = clock.bottom;
    }
    // Below the clock, right-aligned with it, each further notice below the one before; above it
    // where the work area ends first.
    RECT place{clock.right - width, clock.bottom + NoticeGap + stacked * step, clock.right,
               clock.bottom + NoticeGap + stacked * step + height};
    const RECT inside = WithinWorkArea(place);
    // A changed top means that the place below did not fit. With a step of 128 and the clock's top
    // at 900, the first notice then goes to 772 and the second to 644.
    if (inside.top != place.top) {
        place.top = clock.top - (stacked + 1) * step;
        place.bottom = place.top + height;
    }
    // Fitted once more, for a place above may also reach past an edge, and a clock near the left
    // side can push the notice out sideways.
    const RECT shown = WithinWorkArea(place);
    return POINT{shown.left, shown.top};
}

void TAlarms::Stop(TAlarmNotice* Notice)
{
    // There is one sound for all notices, so stopping any of them silences it while the others
    // stay open.
    StopSound();
    Dismiss(Notice);
}

void TAlarms::Snooze(TAlarmNotice* Notice)
{
    const auto entry = std::find_if(state_->Notices.begin(), state_->Notices.end(),
                                    [Notice](const auto& e) { return e.first == Notice; });
    StopSound();
    if (entry == state_->Notices.end()) {
        Dismiss(Notice);
        return;
    }
    // A copy, because Dismiss erases the entry that the iterator points to.
    const State::Shown what = entry->second;
    Dismiss(Notice);
    const UtcSeconds now = UtcSecondsFromFileTime(ReadClock());
    if (what.Kind == DueKind::Timer) {
        // A timer comes back as a new one, which a restart keeps as well.
        AlarmTimer timer = what.TimerCopy;
        // Counted from the click, not from the old due time: a snooze of 5 minutes adds 300
        // seconds to now.
        timer.Due = now + timer.Snooze * SecondsPerMinute;
        // Cleared so that the new timer does not pass for the record it was copied from.
        timer.Source = {};
        state_->Settings.Timers.push_back(std::move(timer));
        Round();
        Write();
        return;
    }
    // The alarm may have been removed in the dialog meanwhile; then only the notice goes.
    if (Alarm* alarm = state_->FindAlarm(what))
        SnoozeAlarm(*alarm, now);
    Round();
}

// Takes the notice off both lists first, so that one placed later does not count it. Closing frees
// the form, so callers must not use Notice afterwards.
void TAlarms::Dismiss(TAlarmNotice* Notice)
{
    std::erase(notices_, Notice);
    std::erase_if(state_->Notices, [Notice](const auto& entry) { return entry.first == Notice; });
    Notice->Hide();
    Notice->Close();
}

// Takes over the edited settings, arming alarms anew where needed. The old records are compared
// first and must stay in place until the loop is done.
void TAlarms::Apply(AlarmSettings Edited)
{
    const UtcSeconds now = UtcSecondsFromFileTime(ReadClock());
    for (Alarm& alarm : Edited.Alarms) {
        if (!alarm.Armed())
            continue;
        const auto before = std::find_if(
            state_->Settings.Alarms.begin(), state_->Settings.Alarms.end(), [&](const Alarm& old) {
                // Number 0 matches nothing, so such an alarm counts as changed and is armed.
                return alarm.Source.Number != 0 && old.Source.Number == alarm.Source.Number;
            });
        const bool same = before != state_->Settings.Alarms.end() && before->Armed() &&
                          before->Time == alarm.Time && before->Days == alarm.Days &&
                          before->Date == alarm.Date;
        // Only an alarm that is done and whose time, days and date are unchanged is left alone. A
        // new message on an alarm that rang at 7:30 does not bring it back, but moving it to 8:00
        // does.
        if (!alarm.Done || !same)
            ArmAlarm(alarm, state_->Zone(), now);
    }
    // Rounds may have run while the settings were being edited, so the current mark is kept over
    // the one in the older copy.
    Edited.Chime.Handled = state_->Settings.Chime.Handled;
    state_->Settings = std::move(Edited);
    state_->Loaded = true;
    Round();
    Write();
}

void TAlarms::StartTimer(int Seconds)
{
    AlarmTimer timer;
    timer.Due = UtcSecondsFromFileTime(ReadClock()) + Seconds;
    timer.Message = TimerMessage(Seconds);
    timer.Sound = TimerSound;
    state_->Settings.Timers.push_back(std::move(timer));
    // Lets Round work even when no settings were read before.
    state_->Loaded = true;
    Round();
    Write();
}

void TAlarms::CancelTimer(UtcSeconds Due, const std::string& Message)
{
    // Found by what the menu showed: another may have rung while it was open.
    const auto found = std::find_if(state_->Settings.Timers.begin(), state_->Settings.Timers.end(),
                                    [&](const AlarmTimer& t) {
                                        return t.Due == Due && t.Message == Message;
                                    });
    if (found == state_->Settings.Timers.end())
        return;
    state_->Settings.Timers.erase(found);
    Round();
    Write();
}

void TAlarms::OtherTimer()
{
    std::optional<int> seconds;
    // The result comes back through a captured reference, so RunModal has to finish the call
    // before it returns.
    const auto ask = [&] {
        TfrmTimer dialog(nullptr);
        seconds = dialog.Execute();
    };
    if (RunModal)
        RunModal(ask);
    else
        ask();
    if (seconds)
        StartTimer(*seconds);
}

void TAlarms::AddTimerItems(TMenuItem* Menu)
{
    timerMenu_ = Menu;
    // The menu is not this component's own; the notice of its end lets Notification clear
    // timerMenu_.
    FreeNotification(Menu);
    const auto add = [&](std::string Caption, TNotifyEvent Click) {
        auto* item = new TMenuItem(this);
        item->SetCaption(Caption);
        item->OnClick = std::move(Click);
        Menu->Add(item);
    };
    for (std::size_t i = 0; i < TimerMinutes.size(); ++i) {
        const std::string minutes = std::to_string(TimerMinutes[i]);
        // The number serves as both text and access key, which suits single digits: 1, 3 and 5 get
        // their own keys, while "&10" would claim the 1 again.
        add(i < KeyedTimerItems ? FillText(AlarmText::TimerMinutesKeyItem, {minutes, minutes})
                                : FillText(AlarmText::TimerMinutesItem, {minutes}),
            [this, i](TObject*) { StartTimer(TimerMinutes[i] * 60); });
    }
    add(Utf8(AlarmText::TimerOtherItem), [this](TObject*) { OtherTimer(); });
}

// Rebuilds the entries for running timers, so the remaining times are those of this call and do
// not count down in an open menu.
void TAlarms::UpdateTimerMenu()
{
    // Goes through a copy, since deleting an item can reach Notification, which erases from
    // runningItems_.
    for (TMenuItem* item : std::vector<TMenuItem*>(runningItems_))
        delete item;
    runningItems_.clear();
    if (!timerMenu_ || state_->Settings.Timers.empty())
        return;
    const UtcSeconds now = UtcSecondsFromFileTime(ReadClock());
    const auto add = [&](std::string Caption) {
        auto* item = new TMenuItem(this);
        item->SetCaption(Caption);
        timerMenu_->Add(item);
        runningItems_.push_back(item);
        return item;
    };
    add("-");
    for (const AlarmTimer& timer : state_->Settings.Timers) {
        if (timer.Source.Fault)
            continue;
        TMenuItem* item =
            add(FillText(AlarmText::TimerCancelItem, {timer.Message, Remaining(timer.Due - now)}));
        // Due time and message are captured by value, because the timer's record may be gone when
        // the item is clicked.
        item->OnClick = [this, due = timer.Due, message = timer.Message](TObject*) {
            CancelTimer(due, message);
        };
    }
}

// Each timer's line starts with the line break, so the result can follow other text directly and
// is empty when no timer runs.
std::string TAlarms::TimerTip() const
{
    std::string tip;
    const UtcSeconds now = UtcSecondsFromFileTime(ReadClock());
    for (const AlarmTimer& timer : state_->Settings.Timers)
        if (!timer.Source.Fault)
            tip += '\n' + FillText(AlarmText::TimerTipLine, {timer.Message, Remaining(timer.Due - now)});
    return tip;
}

// Refers to the live settings, which a later round or edit changes; copy them to keep a state.
const AlarmSettings& TAlarms::Settings() const
{
    return state_->Settings;
}

// The true moment, without the resume lead or the one-hour limit on the wake timer.
std::optional<UtcSeconds> TAlarms::NextWake() const
{
    return state_->Next;
}

// Tells whether the timer was created, not whether it is running: Round and Aim disable it but
// keep it.
bool TAlarms::HasWakeTimer() const
{
    return wake_ != nullptr;
}

void TAlarms::EditAlarms()
{
    std::optional<AlarmSettings> edited;
    const auto edit = [&] { edited = ExecuteAlarmDialog(state_->Settings); };
    if (RunModal)
        RunModal(edit);
    else
        edit();
    // An empty result changes nothing: no alarm is armed again and the file is not written.
    if (edited)
        Apply(std::move(*edited));
}
