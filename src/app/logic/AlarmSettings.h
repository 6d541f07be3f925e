#pragma once
// The alarms, timers and chime in the settings file (their form: app/logic/Alarm.h), read all at
// once and written back changing only what changed: a key whose value reads the same is not
// touched, so a section that was not changed, or that cannot be used, keeps its bytes.

#include "app/logic/Alarm.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings file as these sections need it, in UTF-8 text. The program's TIniFile stands
// behind it: Read is ReadString (a missing key told apart, for instance, by a default that no
// value can be, such as "\n"), or ReadText for a Text key; Write is WriteString, or WriteText.
// SectionNames and EraseSection work on the file's text (IniSectionNames and IniEraseSection).
class SettingsSections {
public:
    // The names of the file's sections in file order, as written.
    virtual std::vector<std::string> SectionNames() const = 0;
    // The key's value, as the file's reading gives it; none when the section has no such key. A
    // Text key takes the exact text of the "_UTF8" key beside it where that agrees.
    virtual std::optional<std::string> Read(std::string_view Section, std::string_view Key,
                                            bool Text) const = 0;
    virtual void Write(std::string_view Section, std::string_view Key, std::string_view Value,
                       bool Text) = 0;
    // Removes every section of that name with all its lines.
    virtual void EraseSection(std::string_view Section) = 0;

protected:
    ~SettingsSections() = default;
};

struct AlarmSettings {
    std::vector<Alarm> Alarms;      // [Alarm1], [Alarm2], ...
    std::vector<AlarmTimer> Timers; // [Timer1], [Timer2], ...
    HourlyChime Chime;              // [Chime]
};

// Every [Alarm<n>] and [Timer<n>] section (n from 1, without leading zeros; the first of a
// name counts), in the order of their numbers, and [Chime]. A file without them reads as no
// alarms, no timers and the chime off.
AlarmSettings ReadAlarmSettings(const SettingsSections& File);

// Writes the records as [Alarm1], [Alarm2], ... and [Timer1], ... in their order, and removes
// the sections numbered beyond them. A record in the section it was read from changes only the
// keys whose values differ; one that moved (a record before it was removed) or that is new
// replaces the section whole. Afterwards each record's Source.Number is its section's number.
// A chime that is off and was not in the file writes nothing, nor do no alarms and no timers.
void WriteAlarmSettings(AlarmSettings& Settings, SettingsSections& File);
