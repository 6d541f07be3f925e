#include "app/TimeZone.h"

#include "toolkit/OnDemand.h"
#include "toolkit/Registry.h"
#include "toolkit/SysUtils.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

namespace {

// Where the system keeps its zones, one key each; the key of them all for no zone.
TRegistryKey ZoneKey(std::string_view Zone)
{
    std::string path = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";
    if (!Zone.empty())
        path.append("\\").append(Zone);
    return TRegistryKey::OpenToRead(HKEY_LOCAL_MACHINE, path);
}

std::string Text(const wchar_t* Value, size_t Size)
{
    return Utf8(std::wstring_view(Value, wcsnlen(Value, Size)));
}

// Text into a fixed field of the platform's record, cut to fit with its terminator.
template <size_t Size>
void CopyText(std::string_view Value, wchar_t (&Field)[Size])
{
    Field[Wide(Value).copy(Field, Size - 1)] = L'\0';
}

// The zone's rules as its key holds them ("TZI", the names under "Std" and "Dlt"): what the
// enumerator of Windows 8 and later gives, for Windows 7, which lacks it.
bool ReadZone(const std::string& Zone, DYNAMIC_TIME_ZONE_INFORMATION& Information)
{
    struct {
        LONG Bias, StandardBias, DaylightBias;
        SYSTEMTIME StandardDate, DaylightDate;
    } rules{};
    const TRegistryKey key = ZoneKey(Zone);
    if (Wide(Zone).size() >= std::size(Information.TimeZoneKeyName) ||
        !key.ReadBinary("TZI", &rules, sizeof rules))
        return false;
    Information = DYNAMIC_TIME_ZONE_INFORMATION{};
    Information.Bias = rules.Bias;
    Information.StandardBias = rules.StandardBias;
    Information.DaylightBias = rules.DaylightBias;
    Information.StandardDate = rules.StandardDate;
    Information.DaylightDate = rules.DaylightDate;
    CopyText(key.ReadText("Std").value_or(""), Information.StandardName);
    CopyText(key.ReadText("Dlt").value_or(""), Information.DaylightName);
    CopyText(Zone, Information.TimeZoneKeyName);
    return true;
}

using EnumZonesFunction = DWORD(WINAPI*)(DWORD, PDYNAMIC_TIME_ZONE_INFORMATION);

// Each of the system's zones in the system's order, by its rules.
std::vector<DYNAMIC_TIME_ZONE_INFORMATION> ZoneRules()
{
    std::vector<DYNAMIC_TIME_ZONE_INFORMATION> zones;
    DYNAMIC_TIME_ZONE_INFORMATION information{};
    static TOnDemandLibrary library("advapi32.dll");
    if (const auto enumerate =
            library.FunctionIfPresent<EnumZonesFunction>("EnumDynamicTimeZoneInformation")) {
        for (DWORD i = 0; enumerate(i, &information) == ERROR_SUCCESS; ++i)
            zones.push_back(information);
        return zones;
    }
    for (const std::string& name : ZoneKey("").SubKeyNames())
        if (ReadZone(name, information))
            zones.push_back(information);
    return zones;
}

} // namespace

std::vector<TTimeZone> SystemTimeZones()
{
    struct Listed {
        TTimeZone Zone;
        std::wstring Display; // as the comparison takes it
    };
    std::vector<Listed> zones;
    for (const DYNAMIC_TIME_ZONE_INFORMATION& information : ZoneRules()) {
        TTimeZone zone;
        zone.Key = Text(information.TimeZoneKeyName, std::size(information.TimeZoneKeyName));
        if (zone.Key.empty())
            continue;
        // The display name is not in the structure: the standard name stands in where the
        // system gives none.
        zone.Display = ZoneKey(zone.Key).ReadText("Display").value_or("");
        if (zone.Display.empty())
            zone.Display = Text(information.StandardName, std::size(information.StandardName));
        zone.Information = information;
        std::wstring display = Wide(zone.Display);
        zones.push_back({std::move(zone), std::move(display)});
    }
    // The enumerator and the registry both go by key name. The list goes west to east by the
    // offset of standard time, whatever daylight-saving time is in force: by Bias, the minutes
    // that standard time is behind universal time, from the largest.
    std::sort(zones.begin(), zones.end(), [](const Listed& A, const Listed& B) {
        if (A.Zone.Information.Bias != B.Zone.Information.Bias)
            return A.Zone.Information.Bias > B.Zone.Information.Bias;
        const int order = CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, A.Display.c_str(), -1,
                                          B.Display.c_str(), -1, nullptr, nullptr, 0);
        if (order == CSTR_LESS_THAN || order == CSTR_GREATER_THAN)
            return order == CSTR_LESS_THAN;
        return A.Zone.Key < B.Zone.Key;
    });
    std::vector<TTimeZone> sorted;
    sorted.reserve(zones.size());
    for (Listed& listed : zones)
        sorted.push_back(std::move(listed.Zone));
    return sorted;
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
    return TZoneRules(Zone.Information).LocalTime(Universal, Local);
}

bool TZoneRules::LocalTime(const SYSTEMTIME& Universal, SYSTEMTIME& Local)
{
    // The zone's rules of the year, which also hold a rule that changed since. Not
    // SystemTimeToTzSpecificLocalTimeEx, which does the same: Wine has it only as a stub that
    // ends the process.
    const auto convert = [&](WORD Year) {
        const TIME_ZONE_INFORMATION* rules = OfYear(Year);
        return rules && SystemTimeToTzSpecificLocalTime(rules, &Universal, &Local);
    };
    // Around the new year the local year may differ from the universal one: its rules hold.
    if (!convert(Universal.wYear))
        return false;
    return Local.wYear == Universal.wYear || convert(Local.wYear);
}

const TIME_ZONE_INFORMATION* TZoneRules::OfYear(WORD Year)
{
    for (const YearRules& kept : years_)
        if (kept.Year == Year)
            return &kept.Rules;
    YearRules read{Year, {}};
    if (!GetTimeZoneInformationForYear(Year, &zone_, &read.Rules))
        return nullptr;
    if (years_.size() == 2)
        years_.erase(years_.begin());
    years_.push_back(read);
    return &years_.back().Rules;
}
