#include "app/TimeZone.h"

#include "toolkit/SysUtils.h"

#include <cwchar>
#include <string_view>

namespace {

std::string Text(const wchar_t* Value, size_t Size)
{
    return Utf8(std::wstring_view(Value, wcsnlen(Value, Size)));
}

} // namespace

std::vector<TTimeZone> SystemTimeZones()
{
    std::vector<TTimeZone> zones;
    DYNAMIC_TIME_ZONE_INFORMATION information{};
    for (DWORD i = 0; EnumDynamicTimeZoneInformation(i, &information) == ERROR_SUCCESS; ++i) {
        TTimeZone zone;
        zone.Key = Text(information.TimeZoneKeyName, std::size(information.TimeZoneKeyName));
        if (zone.Key.empty())
            continue;
        // The display name is not in the structure: the standard name stands in where the
        // system gives none.
        wchar_t display[128] = {};
        DWORD size = sizeof display;
        const std::wstring path = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\" +
                                  std::wstring(information.TimeZoneKeyName);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"Display", RRF_RT_REG_SZ, nullptr,
                         display, &size) == ERROR_SUCCESS)
            zone.Display = Text(display, std::size(display));
        if (zone.Display.empty())
            zone.Display = Text(information.StandardName, std::size(information.StandardName));
        zone.Information = information;
        zones.push_back(std::move(zone));
    }
    return zones;
}

std::optional<TTimeZone> FindTimeZone(const std::string& Key)
{
    if (Key.empty())
        return std::nullopt;
    for (TTimeZone& zone : SystemTimeZones())
        if (zone.Key == Key)
            return std::move(zone);
    return std::nullopt;
}

bool LocalTimeIn(const TTimeZone& Zone, const SYSTEMTIME& Universal, SYSTEMTIME& Local)
{
    // The zone's rules of the year, which also hold a rule that changed since. Not
    // SystemTimeToTzSpecificLocalTimeEx, which does the same: Wine has it only as a stub that
    // ends the process.
    auto* zone = const_cast<DYNAMIC_TIME_ZONE_INFORMATION*>(&Zone.Information);
    const auto convert = [&](WORD Year) {
        TIME_ZONE_INFORMATION rules{};
        return GetTimeZoneInformationForYear(Year, zone, &rules) &&
               SystemTimeToTzSpecificLocalTime(&rules, &Universal, &Local);
    };
    // Around the new year the local year may differ from the universal one: its rules hold.
    if (!convert(Universal.wYear))
        return false;
    return Local.wYear == Universal.wYear || convert(Local.wYear);
}
