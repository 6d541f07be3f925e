/*
 * Reads the system clock once and gives that instant as universal time and as local time in a
 * chosen zone. SetZone finds the zone and Use stores its key and rules; Read then converts by
 * those rules, or by the system's local time when there are none.
 */
#include "app/ZoneClock.h"

#include <algorithm>
#include <utility>

void TZoneClock::SetZone(std::string Key)
{
    // An unchanged key keeps the rules already held and skips the lookup.
    if (Key == key_)
        return;
    const std::optional<TTimeZone> zone = FindTimeZone(Key);
    Use(std::move(Key), zone ? &*zone : nullptr);
}

void TZoneClock::SetZone(std::string Key, const std::vector<TTimeZone>& Zones)
{
    if (Key == key_)
        return;
    const auto zone = std::find_if(Zones.begin(), Zones.end(),
                                   [&](const TTimeZone& Zone) { return Zone.Key == Key; });
    Use(std::move(Key), zone != Zones.end() ? &*zone : nullptr);
}

void TZoneClock::Use(std::string Key, const TTimeZone* Zone)
{
    key_ = std::move(Key);
    // Dropped first, so an unknown zone does not keep the previous one's rules.
    rules_.reset();
    if (Zone)
        rules_.emplace(Zone->Information);
}

void TZoneClock::TimeChanged()
{
    if (rules_)
        rules_->Forget();
}

TClockReading TZoneClock::Read()
{
    TClockReading reading;
    GetSystemTimeAsFileTime(&reading.Instant);
    // On failure Dated is still false.
    if (!FileTimeToSystemTime(&reading.Instant, &reading.Universal))
        return reading;
    if (rules_) {
        reading.Dated = rules_->LocalTime(reading.Universal, reading.Local);
        return reading;
    }
    // The way GetLocalTime turns it into local time.
    FILETIME local{};
    reading.Dated = FileTimeToLocalFileTime(&reading.Instant, &local) &&
                    FileTimeToSystemTime(&local, &reading.Local);
    return reading;
}
