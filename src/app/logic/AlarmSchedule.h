#pragma once
// When the alarms, timers and the chime ring. The schedule is a pure function of the records
// (with their Done values), the zone's rules and the moment asked about: a clock set back or
// forward, a change of zone, a sleep or a restart give the right answer at the next question,
// and nothing rings twice, because each occurrence handled is recorded (Done) before the next.
// A clock set back rings the occurrences it comes to again, all but the one last handled: a
// step back over an alarm's minute does not ring it twice, a clock corrected by days rings
// on those days again. The chime likewise never repeats the last one it played.
//
// The caller's round, at start, at each wake, after a resume or a change of the system time or
// of the zone, and after any change of the records:
//   1. AlarmWake wake = CheckAlarms(settings, zone, now);
//   2. ring wake.Ring (notice and sound), show wake.Missed (notice, no sound), play wake.Chime,
//      copying what the notices show;
//   3. MarkHandled(settings, wake); write the settings (Done changed, timers went);
//   4. aim one timer just after wake.Next (a whole second; a timer that comes a moment early
//      finds nothing due and the same Next, so it is aimed again), capped so that a wake far
//      off is re-asked now and then; and a waitable timer that resumes the computer at
//      wake.NextResume.
//
// Times of day are the clock's own wall clock. An alarm's occurrence is its time on a day it
// applies to; it rings at the first moment the wall clock shows it: in an hour skipped by a
// switch to daylight time, when the skip ends (2:30 rings at 3:00); in an hour that repeats,
// the first time only. The chime chimes on the wall clock's quarters, halves or full hours
// (in a UTC+5:30 zone at 10:00 there), not in its quiet hours, not in a skipped hour, and in
// a repeated hour the first time only.

#include "app/logic/AlarmSettings.h"
#include "app/logic/ZoneRules.h"

#include <cstddef>
#include <optional>
#include <vector>

// A wake this soon after a moment still rings it; later it is missed.
inline constexpr std::int64_t RingWithinSeconds = 60;
// A moment passed longer ago than this is neither rung nor shown missed.
inline constexpr std::int64_t MissedWithinSeconds = 24 * 3600;

enum class DueKind {
    Alarm,  // an alarm's occurrence
    Snooze, // a snoozed alarm ringing again
    Timer,
};

struct DueItem {
    DueKind Kind = DueKind::Alarm;
    std::size_t Index = 0;  // into AlarmSettings::Alarms (Alarm, Snooze) or Timers (Timer)
    UtcSeconds Moment = 0;  // when it was due
    LocalMinute Occurrence; // an alarm's occurrence, which becomes its Done; for a snooze or
                            // a timer, the wall clock's minute at its moment
    auto operator<=>(const DueItem&) const = default;
};

struct ChimeStrike {
    UtcSeconds Moment = 0;
    TimeOfDay Time;  // the wall clock's time it marks
    int Strikes = 0; // at a full hour with Strike on, the hour: 1 to 12; else 0 (one chime)
};

struct AlarmWake {
    // Due in the last RingWithinSeconds: the notice and the sound. Two at once all show.
    std::vector<DueItem> Ring;
    // Passed while the computer slept or the clock did not run, within MissedWithinSeconds:
    // the notice saying so, without sound. An alarm that missed several occurrences shows the
    // last one.
    std::vector<DueItem> Missed;
    // Will never ring: a one-time alarm, a snooze or a timer whose moment passed longer ago
    // than that, or a one-time alarm on although its occurrence was handled. Switched off
    // (alarms), dropped (snoozes and timers), without a word.
    std::vector<DueItem> Lapsed;
    // A chime of the last RingWithinSeconds that has not been played; one that passed longer
    // ago is never played late.
    std::optional<ChimeStrike> Chime;
    // The next moment anything is due, strictly after the moment asked about; none when nothing
    // is ahead.
    std::optional<UtcSeconds> Next;
    // The next moment of an alarm (or its snooze) that wakes the computer (Wake=1).
    std::optional<UtcSeconds> NextResume;
};

// What is due at Now and when to wake next. An alarm with no Done yet has handled nothing: a
// repeating or "next time" alarm rings at its next moment (or one within the last
// RingWithinSeconds) and shows nothing missed before, while one on a date counts its date as
// any other. Records that cannot be used (Source.Fault), switched off or with Every 0 are
// left out; a snooze rings even for an alarm switched off since.
AlarmWake CheckAlarms(const AlarmSettings& Settings, const ZoneRules& Zone, UtcSeconds Now);

// Records what a wake reported as handled: an alarm's occurrence becomes its Done, and a
// one-time alarm is switched off (and kept); a snooze is over; a timer is removed (the indexes
// of the timers after it change); the chime is not played again.
void MarkHandled(AlarmSettings& Settings, const AlarmWake& Wake);

// The snooze button: the alarm rings again Snooze minutes from Now (its occurrence stays done).
// A timer snoozes by coming back with Due = Now + Snooze minutes.
void SnoozeAlarm(Alarm& Alarm, UtcSeconds Now);

// For an alarm the user just added, changed or switched on: nothing before Now counts as
// missed. Its Done becomes its time on the latest day at or before the wall clock's minute at
// Now (for a "next time" alarm, the one before the next time that comes), and a snooze ends.
void ArmAlarm(Alarm& Alarm, const ZoneRules& Zone, UtcSeconds Now);
