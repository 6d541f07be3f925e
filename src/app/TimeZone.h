#pragma once
// The system's time zones, by their key names and display names, and the local time of one of
// them with its daylight-saving rules, as the system keeps them year by year.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct TTimeZone {
    std::string Key;     // the registry key name, "GMT Standard Time": what the settings keep
    std::string Display; // "(UTC+00:00) Dublin, Edinburgh, Lisbon, London", UTF-8
    DYNAMIC_TIME_ZONE_INFORMATION Information{};
};

// Every zone on the system, from the furthest west: by the offset of its standard time (its
// Bias), then by display name in the user's locale's order.
std::vector<TTimeZone> SystemTimeZones();

// The zone of that key name, if the system still has it.
std::optional<TTimeZone> FindTimeZone(const std::string& Key);

// A universal time as the local time of a zone, by the zone's rules of that year. False when the
// system cannot convert it.
bool LocalTimeIn(const TTimeZone& Zone, const SYSTEMTIME& Universal, SYSTEMTIME& Local);

// A zone's rules, each year's read from the system once (GetTimeZoneInformationForYear) and kept
// until Forget: a clock that converts each second reads them once a year.
class TZoneRules {
public:
    explicit TZoneRules(const DYNAMIC_TIME_ZONE_INFORMATION& Zone) : zone_(Zone) {}

    // As LocalTimeIn.
    bool LocalTime(const SYSTEMTIME& Universal, SYSTEMTIME& Local);
    // The system's time or its rules may have changed: each year's are read again.
    void Forget() { years_.clear(); }

private:
    struct YearRules {
        WORD Year;
        TIME_ZONE_INFORMATION Rules;
    };
    const TIME_ZONE_INFORMATION* OfYear(WORD Year);

    DYNAMIC_TIME_ZONE_INFORMATION zone_;
    // The last two years read: around the new year a clock needs the universal and the local one.
    std::vector<YearRules> years_;
};
