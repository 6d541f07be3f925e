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
