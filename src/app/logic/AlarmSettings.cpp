/*
 * Carries the records between numbered sections of the settings file and vectors in memory.
 * Reading collects the section numbers, sorts them and turns each section's values into a record
 * that remembers its number in Source.Number. Writing numbers the records by position and compares
 * that with the remembered number to choose between changing single keys and replacing the
 * section. The file written to should therefore be the one the numbers came from, or the one last
 * written.
 */
#include "app/logic/AlarmSettings.h"

#include <algorithm>
#include <map>

namespace {

constexpr std::string_view AlarmPrefix = "Alarm";
constexpr std::string_view TimerPrefix = "Timer";
constexpr std::string_view ChimeSection = "Chime";
// Far more than anyone keeps; a longer number is not ours.
constexpr std::size_t MaxNumberDigits = 6;

// The n of a section named Prefix<n>; none for other names.
std::optional<int> SectionNumber(std::string_view name, std::string_view prefix)
{
    // "Alarm12" gives 12, while "Alarm", "Alarm01" and "AlarmClock" give none. The size test comes
    // first, so digits is never empty when front() is called, and the limit on digits keeps the
    // sum within an int.
    if (name.size() <= prefix.size() || !SameSettingsName(name.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.size() > MaxNumberDigits || digits.front() == '0')
        return std::nullopt;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string NumberedName(std::string_view prefix, int number)
{
    return std::string(prefix) + std::to_string(number);
}

std::vector<int> SectionNumbers(const SettingsSections& file, std::string_view prefix)
{
    std::vector<int> numbers;
    for (const std::string& name : file.SectionNames())
        if (const auto number = SectionNumber(name, prefix))
            numbers.push_back(*number);
    // Sorted as numbers, so 10 follows 2. A section name that occurs twice yields one number and
    // so one record.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool HasSection(const SettingsSections& file, std::string_view section)
{
    const std::vector<std::string> names = file.SectionNames();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return SameSettingsName(name, section); });
}

SectionValues ReadSection(const SettingsSections& file, std::string_view section, SettingsKeys keys)
{
    SectionValues values;
    // A missing key is left out and not given as empty, so the conversion to a record can tell the
    // two apart.
    for (const SettingsKey& key : keys)
        if (auto value = file.Read(section, key.Name, key.Text))
            values.emplace_back(key.Name, std::move(*value));
    return values;
}

// A record's values into its section. In place, a key is written only where the section's
// value, read as a record and written again, differs: a hand's "07:30" stays while the time
// is 7:30, and a section that cannot be used, whose values are given as written, stays whole.
template <typename Canonical>
void WriteSection(SettingsSections& file, std::string_view section, SettingsKeys keys,
                  const SectionValues& values, bool inPlace, Canonical canonical)
{
    std::map<std::string, std::string> present;
    if (inPlace) {
        // What the file holds goes through the same conversion as the record, so both sides are
        // compared in one form. A missing key for which the conversion supplies the same value is
        // not written either.
        for (auto& [key, value] : canonical(ReadSection(file, section, keys)))
            present.emplace(key, std::move(value));
    } else {
        // With the section gone, present stays empty and each value is written.
        file.EraseSection(section);
    }
    for (const auto& [key, value] : values) {
        const auto found = present.find(key);
        if (found != present.end() && found->second == value)
            continue;
        const auto entry = std::find_if(keys.begin(), keys.end(),
                                        [&](const SettingsKey& k) { return k.Name == key; });
        file.Write(section, key, value, entry != keys.end() && entry->Text);
    }
}

template <typename Record, typename FromValues, typename ToValues>
void WriteNumbered(SettingsSections& file, std::string_view prefix, std::vector<Record>& records,
                   SettingsKeys keys, FromValues fromValues, ToValues toValues)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        Record& record = records[i];
        // The section is kept only if the record came from this very number. With Alarm1 and
        // Alarm3 in the file, the second record becomes number 2: Alarm2 is written whole, and the
        // loop below erases Alarm3. Overwriting a section whose own record is still to be written
        // loses nothing, because the records are already in memory.
        WriteSection(file, NumberedName(prefix, number), keys, toValues(record),
                     record.Source.Number == number, [&](const SectionValues& values) {
                         return toValues(fromValues(values, number));
                     });
        record.Source.Number = number;
    }
    for (const int number : SectionNumbers(file, prefix))
        if (number > static_cast<int>(records.size()))
            file.EraseSection(NumberedName(prefix, number));
}

} // namespace

AlarmSettings ReadAlarmSettings(const SettingsSections& File)
{
    AlarmSettings settings;
    for (const int number : SectionNumbers(File, AlarmPrefix))
        settings.Alarms.push_back(AlarmFromValues(
            ReadSection(File, NumberedName(AlarmPrefix, number), AlarmKeys), number));
    for (const int number : SectionNumbers(File, TimerPrefix))
        settings.Timers.push_back(TimerFromValues(
            ReadSection(File, NumberedName(TimerPrefix, number), TimerKeys), number));
    if (HasSection(File, ChimeSection)) {
        settings.Chime = ChimeFromValues(ReadSection(File, ChimeSection, ChimeKeys));
        // Marks that the section exists; 0 means that it does not, which WriteAlarmSettings relies
        // on.
        settings.Chime.Source.Number = 1;
    }
    return settings;
}

void WriteAlarmSettings(AlarmSettings& Settings, SettingsSections& File)
{
    WriteNumbered(File, AlarmPrefix, Settings.Alarms, AlarmKeys, AlarmFromValues, AlarmValues);
    WriteNumbered(File, TimerPrefix, Settings.Timers, TimerKeys, TimerFromValues, TimerValues);
    HourlyChime& chime = Settings.Chime;
    // Both conditions are needed: a chime that was in the file must be written even when it is
    // back at its defaults, or the old values would stay there.
    if (chime.Source.Number == 0 && ChimeValues(chime) == ChimeValues(HourlyChime{}))
        return;
    WriteSection(File, ChimeSection, ChimeKeys, ChimeValues(chime), chime.Source.Number == 1,
                 [](const SectionValues& values) { return ChimeValues(ChimeFromValues(values)); });
    chime.Source.Number = 1;
}
