#pragma once
// The system clock read in the time line's zone: what the clock's tick, the options dialog's
// samples and the tray icon's tip show.

#include "app/TimeZone.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// One reading of the system clock: the instant, and the same instant as universal time and as
// the local time of the clock's zone.
struct TClockReading {
    FILETIME Instant{};
    SYSTEMTIME Universal{};
    SYSTEMTIME Local{};
    // False when the instant could not be turned into those times: only Instant holds.
    bool Dated = false;
};

class TZoneClock {
public:
    // The zone by its key name, empty for the system's local time. A name the system does not
    // know is kept, and the clock reads local time.
    const std::string& Key() const { return key_; }
    bool Found() const { return rules_.has_value(); }
    void SetZone(std::string Key);
    // The same, the zone looked up in a list of the system's zones the caller already has.
    void SetZone(std::string Key, const std::vector<TTimeZone>& Zones);

    // The system's time or zones changed: the zone's rules are read again at the next reading.
    void TimeChanged();

    // Reads the system clock once.
    TClockReading Read();

private:
    // Zone is null where the system lacks the zone.
    void Use(std::string Key, const TTimeZone* Zone);

    std::string key_;
    // The zone's rules, kept between readings: read once a year.
    std::optional<TZoneRules> rules_;
};
