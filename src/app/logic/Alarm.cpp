/*
 * Turns alarms, timers and the hourly chime into the text values of their settings sections and
 * back. Small Take functions each consume a piece from the front of a text view, and the Parse
 * functions combine them and demand that nothing is left over. ValueReader applies those parsers
 * key by key, leaves defaults in place and records the first fault in the record's Source. The
 * functions that write a record look at that fault first: with one, the values as read go back
 * untouched; without one, they are formatted from the fields.
 */
#include "app/logic/Alarm.h"

#include "toolkit/logic/IniValues.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// The index of a name is cast to Weekday and so decides its bit: "Mon" is 1, "Tue" 2, "Sun" 64.
// Reordering the names would change what the parsed days mean.
constexpr std::array<std::string_view, 7> DayNames = {"Mon", "Tue", "Wed", "Thu",
                                                      "Fri", "Sat", "Sun"};
constexpr std::string_view UtcMark = "UTC";
constexpr int ChimeSteps[] = {0, 15, 30, 60};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A number of MinDigits to MaxDigits digits at the front of text, taken off it.
std::optional<int> TakeNumber(std::string_view& text, std::size_t MinDigits, std::size_t MaxDigits)
{
    // The whole run of digits is measured before the limits are applied, so "123:00" fails as an
    // hour instead of being read as 12 with "3:00" left. On failure the text is not touched.
    std::size_t length = 0;
    while (length < text.size() && IsDigit(text[length]))
        ++length;
    if (length < MinDigits || length > MaxDigits)
        return std::nullopt;
    // The callers allow at most 4 digits, so the value cannot overflow.
    int value = 0;
    for (std::size_t i = 0; i < length; ++i)
        value = value * 10 + (text[i] - '0');
    text.remove_prefix(length);
    return value;
}

// Leaves the text as it was when the character is not there.
bool TakeChar(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// Whatever follows the minute stays in the text, so ParseUtcMoment can go on with ":15". The hour
// may have one digit but the minute needs two: "7:05" passes, "7:5" does not. On failure part of
// the text may already be gone, so callers must give up then.
std::optional<TimeOfDay> TakeTime(std::string_view& text)
{
    const auto hour = TakeNumber(text, 1, 2);
    if (!hour || !TakeChar(text, ':'))
        return std::nullopt;
    const auto minute = TakeNumber(text, 2, 2);
    if (!minute)
        return std::nullopt;
    const TimeOfDay time{*hour, *minute};
    return IsValidTime(time) ? std::optional(time) : std::nullopt;
}

std::optional<CivilDate> TakeDate(std::string_view& text)
{
    const auto year = TakeNumber(text, 4, 4);
    if (!year || !TakeChar(text, '-'))
        return std::nullopt;
    const auto month = TakeNumber(text, 1, 2);
    if (!month || !TakeChar(text, '-'))
        return std::nullopt;
    const auto day = TakeNumber(text, 1, 2);
    if (!day)
        return std::nullopt;
    // The digit counts let "2026-2-30" through; the check of the whole date has to refuse it.
    const CivilDate date{*year, *month, *day};
    return IsValidDate(date) ? std::optional(date) : std::nullopt;
}

// At least one blank, taken off the front.
bool TakeSpaces(std::string_view& text)
{
    const std::string_view rest = TrimSpaces(text);
    const bool taken = rest.size() < text.size();
    text = text.substr(text.size() - rest.size());
    return taken;
}

// An integer by the file's rule (decimal, or hexadecimal after "$" or "0x"); none for other text.
std::optional<int> IniInteger(std::string_view text)
{
    // Decoded twice with different defaults: a readable number gives the same value both times,
    // while unreadable text gives 0 and then 1 and so is told apart from a real 0.
    const int value = DecodeIniInteger(text, 0);
    return value == DecodeIniInteger(text, 1) ? std::optional(value) : std::nullopt;
}

std::string TwoDigits(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// One line: a line break would end the value in the file.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    // Each break character becomes one blank, so "\r\n" leaves two.
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

// Reads a section's values in key order, noting the first value that cannot be used.
class ValueReader {
public:
    // Both are held by reference, so the values and the record must outlive the reader.
    ValueReader(const SectionValues& values, SettingsSource& source)
        : values_(values), source_(source)
    {
    }

    // Keys are compared exactly, case included, and the first of duplicate keys wins. The view
    // points into the section's values and is good as long as they are.
    std::optional<std::string_view> Find(std::string_view key) const
    {
        for (const auto& [name, value] : values_)
            if (name == key)
                return std::string_view(value);
        return std::nullopt;
    }

    std::string Text(std::string_view key) const { return std::string(Find(key).value_or("")); }

    // The first fault stays and later ones are dropped, so the order of the reads decides which is
    // reported. Reading goes on after a fault, and the other fields are still filled.
    void Fail(SettingsFault code, std::string_view key)
    {
        if (!source_.Fault)
            source_.Fault = {code, std::string(key), std::string(Find(key).value_or(""))};
    }

    // A value parsed; a missing or empty key leaves the default, as it does for every key of
    // the file, unless it is required.
    template <typename T, typename Parse>
    void Read(std::string_view key, T& field, Parse parse, SettingsFault code,
              bool required = false)
    {
        const auto text = Find(key);
        if (!text || text->empty()) {
            if (required)
                Fail(SettingsFault::MissingKey, key);
            return;
        }
        // A value that fails to parse leaves the field at its default. The field may itself be an
        // optional, as Date and Done are.
        if (const auto value = parse(*text))
            field = *value;
        else
            Fail(code, key);
    }

    void ReadSwitch(std::string_view key, bool& field)
    {
        Read(
            key, field,
            [](std::string_view text) -> std::optional<bool> {
                // Any number other than 0 switches on, so "2" counts as true; text that is no
                // number is a fault.
                const auto value = IniInteger(text);
                return value ? std::optional(*value != 0) : std::nullopt;
            },
            SettingsFault::BadSwitch);
    }

    void ReadSnooze(int& field)
    {
        Read(
            "Snooze", field,
            [](std::string_view text) -> std::optional<int> {
                const auto value = IniInteger(text);
                // Both ends count: 0 and 1440 pass, 1441 is a fault.
                return value && *value >= 0 && *value <= MaxSnoozeMinutes ? value : std::nullopt;
            },
            SettingsFault::BadSnooze);
    }

    // The values are copied whether or not there was a fault; the writing functions use the copy
    // when there was one.
    void Finish(int number)
    {
        source_.Number = number;
        source_.AsWritten = values_;
    }

private:
    const SectionValues& values_;
    SettingsSource& source_;
};

} // namespace

std::string SectionFault::Text() const
{
    std::string reason;
    switch (Code) {
    case SettingsFault::None:
        return {};
    case SettingsFault::MissingKey:
        // Returns here because there is no value to show; the other faults share the line at the
        // end, which quotes the value.
        return Key + " がありません";
    case SettingsFault::BadTime:
        reason = "時刻は 0:00 から 23:59 を H:mm で書きます";
        break;
    case SettingsFault::BadDays:
        reason = "曜日は Mon,Tue,Wed,Thu,Fri,Sat,Sun からコンマで区切って書きます";
        break;
    case SettingsFault::BadDate:
        reason = "日付は 2026-12-24 のように書きます";
        break;
    case SettingsFault::DateWithDays:
        reason = "日付は Days が空のときだけ使えます";
        break;
    case SettingsFault::BadSnooze:
        reason = "スヌーズは 0 (なし) から 1440 分です";
        break;
    case SettingsFault::BadSwitch:
        reason = "0 か 1 で書きます";
        break;
    case SettingsFault::BadDone:
        reason = "2026-12-18 7:30 のように書きます";
        break;
    case SettingsFault::BadDue:
        reason = "2026-12-18 22:30:15 UTC のように書きます";
        break;
    case SettingsFault::BadEvery:
        reason = "0、15、30、60 のどれかです";
        break;
    case SettingsFault::BadQuiet:
        reason = "22:00-7:00 のように書くか、空にします";
        break;
    }
    return Key + "=" + Value + ": " + reason;
}

bool SameSettingsName(std::string_view A, std::string_view B)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal reads as many characters of B as A has.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                              [&](char a, char b) { return lower(a) == lower(b); });
}

AlarmRepeat Alarm::Repeat() const
{
    // Tested before the general case, since all seven days are also "not 0". Date counts only when
    // no day is set.
    if (Days == EveryDay)
        return AlarmRepeat::EveryDay;
    if (Days != 0)
        return AlarmRepeat::Weekdays;
    return Date ? AlarmRepeat::OnDate : AlarmRepeat::NextTime;
}

bool QuietHours::Contains(TimeOfDay Time) const
{
    if (From < To)
        return Time >= From && Time < To;
    // For 22:00-7:00, 23:00 passes the first test and 3:00 the second, while 7:00 passes neither.
    // Equal ends give false.
    return From != To && (Time >= From || Time < To);
}

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view Text)
{
    const auto time = TakeTime(Text);
    // TakeTime has shortened Text by now, so anything left over, as in "7:30x", makes the result
    // none.
    return Text.empty() ? time : std::nullopt;
}

std::string FormatTimeOfDay(TimeOfDay Time)
{
    return std::to_string(Time.Hour) + ":" + TwoDigits(Time.Minute);
}

// Empty text is a valid set of no days, not a failure. "mon, tue" gives 1 | 2 = 3, and a repeated
// name sets the same bit again.
std::optional<WeekdaySet> ParseDays(std::string_view Text)
{
    WeekdaySet days = 0;
    if (TrimSpaces(Text).empty())
        return days;
    for (;;) {
        const std::size_t comma = Text.find(',');
        const std::string_view name = TrimSpaces(Text.substr(0, comma));
        std::size_t day = 0;
        while (day < DayNames.size() && !SameSettingsName(name, DayNames[day]))
            ++day;
        // An empty name matches no day, so "Mon," and "Mon,,Tue" are refused as a whole; no
        // partial set is returned.
        if (day == DayNames.size())
            return std::nullopt;
        days |= DayBit(static_cast<Weekday>(day));
        // Without a comma, the substr above took the rest of the text, so this was the last name.
        if (comma == std::string_view::npos)
            return days;
        Text.remove_prefix(comma + 1);
    }
}

std::string FormatDays(WeekdaySet Days)
{
    std::string text;
    // Walks the bits from Monday, so the order the days were typed in is not kept: "Tue,Mon" is
    // written as "Mon,Tue".
    for (std::size_t day = 0; day < DayNames.size(); ++day) {
        if (!(Days & DayBit(static_cast<Weekday>(day))))
            continue;
        if (!text.empty())
            text += ',';
        text += DayNames[day];
    }
    return text;
}

std::optional<CivilDate> ParseDate(std::string_view Text)
{
    const auto date = TakeDate(Text);
    return Text.empty() ? date : std::nullopt;
}

std::string FormatDate(const CivilDate& Date)
{
    return std::to_string(Date.Year) + "-" + TwoDigits(Date.Month) + "-" + TwoDigits(Date.Day);
}

std::optional<LocalMinute> ParseLocalMinute(std::string_view Text)
{
    const auto date = TakeDate(Text);
    // At least one blank must part date and time; several are accepted.
    if (!date || !TakeSpaces(Text))
        return std::nullopt;
    const auto time = TakeTime(Text);
    if (!time || !Text.empty())
        return std::nullopt;
    return LocalMinute{*date, *time};
}

std::string FormatLocalMinute(const LocalMinute& Minute)
{
    return FormatDate(Minute.Date) + " " + FormatTimeOfDay(Minute.Time);
}

std::optional<UtcSeconds> ParseUtcMoment(std::string_view Text)
{
    const auto date = TakeDate(Text);
    if (!date || !TakeSpaces(Text))
        return std::nullopt;
    const auto time = TakeTime(Text);
    if (!time || !TakeChar(Text, ':'))
        return std::nullopt;
    const auto second = TakeNumber(Text, 2, 2);
    // The steps run from left to right and each needs the text the one before it left. Seconds
    // stop at 59, and "utc" is as good as "UTC".
    if (!second || *second > 59 || !TakeSpaces(Text) || !SameSettingsName(Text, UtcMark))
        return std::nullopt;
    // The fields are counted as if on a wall clock, with no zone applied, because they are already
    // universal time.
    return WallSecondsOf({*date, *time}) + *second;
}

std::string FormatUtcMoment(UtcSeconds Moment)
{
    // LocalMinute has no seconds, so they are won back as the difference from the start of the
    // minute: 15 for 22:30:15.
    const LocalMinute minute = LocalMinuteOf(Moment);
    return FormatLocalMinute(minute) + ":" +
           TwoDigits(static_cast<int>(Moment - WallSecondsOf(minute))) + " " + std::string(UtcMark);
}

// Blanks around either time are allowed, as in "22:00 - 7:00". Both ends must be valid; equal ones
// are accepted, and Contains then finds no time in them.
std::optional<QuietHours> ParseQuietHours(std::string_view Text)
{
    const std::size_t dash = Text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto from = ParseTimeOfDay(TrimSpaces(Text.substr(0, dash)));
    const auto to = ParseTimeOfDay(TrimSpaces(Text.substr(dash + 1)));
    if (!from || !to)
        return std::nullopt;
    return QuietHours{*from, *to};
}

std::string FormatQuietHours(const QuietHours& Quiet)
{
    return FormatTimeOfDay(Quiet.From) + "-" + FormatTimeOfDay(Quiet.To);
}

namespace {

// Tables of constants, so that nothing of them is made before the first alarm is read.
constexpr SettingsKey AlarmKeyTable[] = {
    {"Time", false},   {"Days", false},    {"Date", false}, {"Message", true}, {"Sound", true},
    {"Snooze", false}, {"Enabled", false}, {"Wake", false}, {"Done", false},
};
constexpr SettingsKey TimerKeyTable[] = {
    {"Due", false}, {"Message", true}, {"Sound", true}, {"Snooze", false}};
constexpr SettingsKey ChimeKeyTable[] = {
    {"Every", false}, {"Sound", true}, {"Strike", false}, {"Quiet", false}};

} // namespace

// These spans only view the tables above. constinit has them set at compile time, so code that
// runs during static initialization can already use them.
constinit const SettingsKeys AlarmKeys = AlarmKeyTable;
constinit const SettingsKeys TimerKeys = TimerKeyTable;
constinit const SettingsKeys ChimeKeys = ChimeKeyTable;

Alarm AlarmFromValues(const SectionValues& Values, int Number)
{
    Alarm alarm;
    ValueReader reader(Values, alarm.Source);
    // Time is the one required key here: without it the alarm gets a MissingKey fault and is never
    // armed.
    reader.Read("Time", alarm.Time, ParseTimeOfDay, SettingsFault::BadTime, true);
    reader.Read("Days", alarm.Days, ParseDays, SettingsFault::BadDays);
    reader.Read("Date", alarm.Date, ParseDate, SettingsFault::BadDate);
    // Tests the date's text rather than the parsed field. A date that also failed to parse keeps
    // its BadDate fault, since that came first, and unreadable days leave Days at 0 and do not
    // bring up this fault.
    if (alarm.Days != 0 && !reader.Text("Date").empty())
        reader.Fail(SettingsFault::DateWithDays, "Date");
    alarm.Message = reader.Text("Message");
    alarm.Sound = reader.Text("Sound");
    reader.ReadSnooze(alarm.Snooze);
    reader.ReadSwitch("Enabled", alarm.Enabled);
    reader.ReadSwitch("Wake", alarm.Wake);
    reader.Read("Done", alarm.Done, ParseLocalMinute, SettingsFault::BadDone);
    reader.Finish(Number);
    return alarm;
}

SectionValues AlarmValues(const Alarm& Alarm)
{
    // The fields of such an alarm may hold defaults in place of what could not be read, so
    // formatting them would overwrite the user's text.
    if (Alarm.Source.Fault)
        return Alarm.Source.AsWritten;
    // Listed in the order of AlarmKeyTable; a new key needs a place in both, and a read in
    // AlarmFromValues. SnoozeDue is left out and so does not outlast the program.
    return {
        {"Time", FormatTimeOfDay(Alarm.Time)},
        {"Days", FormatDays(Alarm.Days)},
        {"Date", Alarm.Date && Alarm.Days == 0 ? FormatDate(*Alarm.Date) : ""},
        {"Message", OneLine(Alarm.Message)},
        {"Sound", OneLine(Alarm.Sound)},
        {"Snooze", EncodeIniInteger(Alarm.Snooze)},
        {"Enabled", EncodeIniBool(Alarm.Enabled)},
        {"Wake", EncodeIniBool(Alarm.Wake)},
        {"Done", Alarm.Done ? FormatLocalMinute(*Alarm.Done) : ""},
    };
}

AlarmTimer TimerFromValues(const SectionValues& Values, int Number)
{
    AlarmTimer timer;
    ValueReader reader(Values, timer.Source);
    // A timer without its moment cannot ring, so a missing or empty Due is a fault, not the
    // default 0.
    reader.Read("Due", timer.Due, ParseUtcMoment, SettingsFault::BadDue, true);
    timer.Message = reader.Text("Message");
    timer.Sound = reader.Text("Sound");
    reader.ReadSnooze(timer.Snooze);
    reader.Finish(Number);
    return timer;
}

SectionValues TimerValues(const AlarmTimer& Timer)
{
    if (Timer.Source.Fault)
        return Timer.Source.AsWritten;
    // Due is written in universal time to the second and reads back as the same moment.
    return {
        {"Due", FormatUtcMoment(Timer.Due)},
        {"Message", OneLine(Timer.Message)},
        {"Sound", OneLine(Timer.Sound)},
        {"Snooze", EncodeIniInteger(Timer.Snooze)},
    };
}

HourlyChime ChimeFromValues(const SectionValues& Values)
{
    HourlyChime chime;
    ValueReader reader(Values, chime.Source);
    reader.Read(
        "Every", chime.Every,
        [](std::string_view text) -> std::optional<int> {
            const auto value = IniInteger(text);
            for (const int step : ChimeSteps)
                if (value == step)
                    return value;
            return std::nullopt;
        },
        SettingsFault::BadEvery);
    chime.Sound = reader.Text("Sound");
    reader.ReadSwitch("Strike", chime.Strike);
    reader.Read("Quiet", chime.Quiet, ParseQuietHours, SettingsFault::BadQuiet);
    reader.Finish(0);
    return chime;
}

SectionValues ChimeValues(const HourlyChime& Chime)
{
    if (Chime.Source.Fault)
        return Chime.Source.AsWritten;
    // Handled is not written. Without quiet hours the value is empty, which reads back as none.
    return {
        {"Every", EncodeIniInteger(Chime.Every)},
        {"Sound", OneLine(Chime.Sound)},
        {"Strike", EncodeIniBool(Chime.Strike)},
        {"Quiet", Chime.Quiet ? FormatQuietHours(*Chime.Quiet) : ""},
    };
}
