/*
 * Checks how alarms, timers and the chime are read from the text of an INI file and written back
 * to it. TextSections stands between ReadAlarmSettings or WriteAlarmSettings and a string, so a
 * test can compare the whole file after a read, a change and a write. Each item carries a Source
 * with its section number, the values as written and any fault. The rule behind the tests is that
 * a write touches only what changed: hand-written spelling, foreign sections and sections that
 * cannot be used stay as they were.
 */
#include "app/logic/AlarmSettings.h"

#include "toolkit/logic/IniText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The Ini functions ask this of a byte. For UTF-8 the answer can be no throughout, since no byte
// of a multibyte character there can pass for a bracket, an equals sign or a line break.
bool NoLeadBytes(unsigned char)
{
    return false;
}

// The settings file as UTF-8 text, as a file kept in UTF-16 holds it. It notes which keys are
// read and written as text that any character may be in, as "Section/Key".
class TextSections : public SettingsSections {
public:
    explicit TextSections(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }
    const std::set<std::string>& TextKeys() const { return textKeys_; }

    std::vector<std::string> SectionNames() const override
    {
        return IniSectionNames(text_, NoLeadBytes);
    }
    // Reading also notes the key, which is why textKeys_ is mutable. A key that is not in the file
    // gives nullopt, which differs from a key with an empty value.
    std::optional<std::string> Read(std::string_view Section, std::string_view Key,
                                    bool Text) const override
    {
        if (Text)
            textKeys_.emplace(std::string(Section) + "/" + std::string(Key));
        return IniFindValue(text_, Section, Key, NoLeadBytes);
    }
    // The value goes through IniQuotedValue, so that blanks at its ends survive the next read: the
    // message of Alarm3 stands in quotes in the file for this reason.
    void Write(std::string_view Section, std::string_view Key, std::string_view Value,
               bool Text) override
    {
        if (Text)
            textKeys_.emplace(std::string(Section) + "/" + std::string(Key));
        text_ = IniSetValue(text_, Section, Key, IniQuotedValue(Value), NoLeadBytes);
    }
    void EraseSection(std::string_view Section) override
    {
        text_ = IniEraseSection(text_, Section, NoLeadBytes);
    }

private:
    std::string text_;
    mutable std::set<std::string> textKeys_;
};

AlarmSettings Read(const std::string& text)
{
    return ReadAlarmSettings(TextSections(text));
}

// The file after writing the settings read from it, with a change between.
template <typename Change>
std::string Rewritten(const std::string& text, Change change)
{
    // The same object is read and then written, so the write meets the very text the settings came
    // from and can leave unchanged lines alone.
    TextSections file(text);
    AlarmSettings settings = ReadAlarmSettings(file);
    change(settings);
    WriteAlarmSettings(settings, file);
    return file.Text();
}

std::string Rewritten(const std::string& text)
{
    return Rewritten(text, [](AlarmSettings&) {});
}

// This is the exact form the writer gives: every key present and in its order, hours without a
// leading zero, dates with them, days from Monday on, and an empty value where nothing is set. The
// tests compare it byte for byte, so a change of key order or spelling in the writer shows here.
const std::string Written = "[Clock]\r\n"
                            "Format=H:mm\r\n"
                            "[Alarm1]\r\n"
                            "Time=7:30\r\n"
                            "Days=Mon,Tue,Wed,Thu,Fri\r\n"
                            "Date=\r\n"
                            "Message=会議\r\n"
                            "Sound=C:\\Sounds\\bell.wav\r\n"
                            "Snooze=5\r\n"
                            "Enabled=1\r\n"
                            "Wake=0\r\n"
                            "Done=2026-12-18 7:30\r\n"
                            "[Alarm2]\r\n"
                            "Time=0:05\r\n"
                            "Days=\r\n"
                            "Date=2028-02-29\r\n"
                            "Message=\r\n"
                            "Sound=SystemExclamation\r\n"
                            "Snooze=0\r\n"
                            "Enabled=0\r\n"
                            "Wake=1\r\n"
                            "Done=\r\n"
                            "[Alarm3]\r\n"
                            "Time=23:59\r\n"
                            "Days=Mon,Tue,Wed,Thu,Fri,Sat,Sun\r\n"
                            "Date=\r\n"
                            "Message=\" spaced \"\r\n"
                            "Sound=\r\n"
                            "Snooze=1440\r\n"
                            "Enabled=1\r\n"
                            "Wake=0\r\n"
                            "Done=\r\n"
                            "[Timer1]\r\n"
                            "Due=2026-12-18 22:30:15 UTC\r\n"
                            "Message=タイマー (5 分)\r\n"
                            "Sound=\r\n"
                            "Snooze=0\r\n"
                            "[Chime]\r\n"
                            "Every=30\r\n"
                            "Sound=chime.wav\r\n"
                            "Strike=1\r\n"
                            "Quiet=22:00-7:00\r\n";

} // namespace

TEST(AlarmSettings, ReadsAndWritesTheFormPeopleWriteByHand)
{
    const AlarmSettings settings = Read(Written);
    ASSERT_EQ(settings.Alarms.size(), 3u);
    const Alarm& weekdays = settings.Alarms[0];
    EXPECT_FALSE(weekdays.Source.Fault) << weekdays.Source.Fault.Text();
    EXPECT_EQ(weekdays.Source.Number, 1);
    EXPECT_EQ(weekdays.Time, (TimeOfDay{7, 30}));
    EXPECT_EQ(weekdays.Days, EveryDay & ~DayBit(Weekday::Saturday) & ~DayBit(Weekday::Sunday));
    EXPECT_EQ(weekdays.Repeat(), AlarmRepeat::Weekdays);
    EXPECT_EQ(weekdays.Message, "会議");
    EXPECT_EQ(weekdays.Sound, "C:\\Sounds\\bell.wav");
    EXPECT_EQ(weekdays.Snooze, 5);
    EXPECT_TRUE(weekdays.Armed());
    EXPECT_EQ(weekdays.Done, (LocalMinute{{2026, 12, 18}, {7, 30}}));
    const Alarm& leapDay = settings.Alarms[1];
    EXPECT_EQ(leapDay.Repeat(), AlarmRepeat::OnDate);
    EXPECT_EQ(leapDay.Date, (CivilDate{2028, 2, 29}));
    EXPECT_EQ(leapDay.Time, (TimeOfDay{0, 5}));
    EXPECT_FALSE(leapDay.Enabled);
    EXPECT_TRUE(leapDay.Wake);
    EXPECT_EQ(leapDay.Done, std::nullopt);
    EXPECT_EQ(settings.Alarms[2].Repeat(), AlarmRepeat::EveryDay);
    EXPECT_EQ(settings.Alarms[2].Message, " spaced ");
    ASSERT_EQ(settings.Timers.size(), 1u);
    // The text gives the due time in UTC, so its reading turns into seconds without any zone.
    // LocalMinute holds no seconds, and the 15 are added apart.
    EXPECT_EQ(settings.Timers[0].Due, WallSecondsOf({{2026, 12, 18}, {22, 30}}) + 15);
    EXPECT_EQ(settings.Timers[0].Message, "タイマー (5 分)");
    EXPECT_EQ(settings.Chime.Every, 30);
    EXPECT_TRUE(settings.Chime.Strike);
    EXPECT_EQ(settings.Chime.Quiet->From, (TimeOfDay{22, 0}));
    EXPECT_EQ(settings.Chime.Quiet->To, (TimeOfDay{7, 0}));
    EXPECT_TRUE(settings.Chime.On());

    // Read and written again, nothing changes; written afresh, every key is as above.
    EXPECT_EQ(Rewritten(Written), Written);
    // Clearing each Source takes away the section number and the values as written, so the items
    // count as new and are written whole, not compared with old lines.
    AlarmSettings fresh = settings;
    for (Alarm& alarm : fresh.Alarms)
        alarm.Source = {};
    for (AlarmTimer& timer : fresh.Timers)
        timer.Source = {};
    fresh.Chime.Source = {};
    TextSections file("[Clock]\r\nFormat=H:mm\r\n");
    WriteAlarmSettings(fresh, file);
    EXPECT_EQ(file.Text(), Written);
    // Writing also updates the settings passed in: the number cleared above is set again to the
    // section the alarm was given.
    EXPECT_EQ(fresh.Alarms[2].Source.Number, 3);
    // Message and Sound can hold any character and are marked as text; times, days, numbers and
    // switches are not.
    EXPECT_EQ(file.TextKeys(),
              (std::set<std::string>{"Alarm1/Message", "Alarm1/Sound", "Alarm2/Message",
                                     "Alarm2/Sound", "Alarm3/Message", "Alarm3/Sound",
                                     "Timer1/Message", "Timer1/Sound", "Chime/Sound"}));
}

TEST(AlarmSettings, ReadsWhatAHandWritesAndChangesOnlyWhatChanged)
{
    struct Case {
        const char* name;
        std::string section;
        Alarm expected;
    };
    // Starts from the defaults of Alarm, so a row names only the fields its section should change.
    const auto alarm = [](TimeOfDay time, auto change) {
        Alarm a;
        a.Time = time;
        change(a);
        return a;
    };
    const auto same = [](Alarm&) {};
    // Days become bits of a set, so naming Sunday twice or out of order makes no difference.
    // Numbers may be hexadecimal with $ or 0x, so 0x0A is a snooze of 10. A switch is on for a
    // number such as 7, not just for 1.
    const Case cases[] = {
        {"Time alone: once, the next time, on, snooze 5", "Time=7:30", alarm({7, 30}, same)},
        {"leading zero, blanks, quotes", "Time = 07:30 \r\nMessage='x'",
         alarm({7, 30}, [](Alarm& a) { a.Message = "x"; })},
        {"days in any case, blanks, twice, out of order", "Time=6:00\r\nDays=sun, MON ,sun",
         alarm({6, 0},
               [](Alarm& a) { a.Days = DayBit(Weekday::Sunday) | DayBit(Weekday::Monday); })},
        {"a date without leading zeros", "Time=0:00\r\nDate=2026-2-9",
         alarm({0, 0},
               [](Alarm& a) {
                   a.Date = CivilDate{2026, 2, 9};
               })},
        {"any number is on; hexadecimal", "Time=1:00\r\nEnabled=7\r\nWake=$1\r\nSnooze=0x0A",
         alarm({1, 0},
               [](Alarm& a) {
                   a.Wake = true;
                   a.Snooze = 10;
               })},
        {"empty values take the defaults",
         "Time=1:00\r\nEnabled=\r\nSnooze=\r\nDone=", alarm({1, 0}, same)},
        {"Done with blanks between", "Time=1:00\r\nDone=2026-12-18  7:30",
         alarm({1, 0},
               [](Alarm& a) {
                   a.Done = LocalMinute{{2026, 12, 18}, {7, 30}};
               })},
    };
    for (const Case& c : cases) {
        // The section name is in lower case on purpose: it must be found as Alarm1 and still come
        // back unchanged from the rewrite below.
        const std::string text = "[alarm1]\r\n" + c.section + "\r\n";
        const AlarmSettings settings = Read(text);
        ASSERT_EQ(settings.Alarms.size(), 1u) << c.name;
        const Alarm& a = settings.Alarms[0];
        EXPECT_FALSE(a.Source.Fault) << c.name << ": " << a.Source.Fault.Text();
        // AlarmValues gives the keys with their written values, so the comparison leaves out
        // Source, which the expected alarm does not have.
        EXPECT_EQ(AlarmValues(a), AlarmValues(c.expected)) << c.name;
        // What reads the same is not written over, nor are the keys it lacks added.
        EXPECT_EQ(Rewritten(text), text) << c.name;
    }

    // A change rewrites the line of its key only.
    EXPECT_EQ(Rewritten("[Alarm1]\r\nTime = 07:30\r\nMessage=x\r\n",
                        [](AlarmSettings& s) {
                            // The key and the blank before the equals sign stay as typed;
                            // everything after the sign is replaced, so the blank there goes along
                            // with the old 07:30.
                            s.Alarms[0].Time = {8, 0};
                        }),
              "[Alarm1]\r\nTime =8:00\r\nMessage=x\r\n");
    // A line break cannot be in a value.
    EXPECT_EQ(AlarmValues([] {
                  // Entry 3 of the list is Message, after Time, Days and Date. The carriage return
                  // and the line feed each become a blank, so two stand between the words.
                  Alarm a;
                  a.Message = "two\r\nlines";
                  return a;
              }())[3]
                  .second,
              "two  lines");
}

TEST(AlarmSettings, ASectionThatCannotBeUsedIsKeptAsWrittenWithItsReason)
{
    struct Case {
        std::string section;
        SettingsFault code;
        const char* key;
    };
    // Time is the one key an alarm cannot do without, so an empty one counts as missing instead of
    // taking a default. Minutes need two digits and years four, and 29 February is refused in
    // 2027, which is no leap year. Snooze ends at 1440 minutes, one day. Days and a date are each
    // valid alone but refused together.
    const Case cases[] = {
        {"Message=no time", SettingsFault::MissingKey, "Time"},
        {"Time=", SettingsFault::MissingKey, "Time"},
        {"Time=24:00", SettingsFault::BadTime, "Time"},
        {"Time=7:60", SettingsFault::BadTime, "Time"},
        {"Time=7:5", SettingsFault::BadTime, "Time"},
        {"Time=7.30", SettingsFault::BadTime, "Time"},
        {"Time=7:30 pm", SettingsFault::BadTime, "Time"},
        {"Time=-1:30", SettingsFault::BadTime, "Time"},
        {"Time=7:30\r\nDays=Mon,Tues", SettingsFault::BadDays, "Days"},
        {"Time=7:30\r\nDays=Mon,,Tue", SettingsFault::BadDays, "Days"},
        {"Time=7:30\r\nDays=月", SettingsFault::BadDays, "Days"},
        {"Time=7:30\r\nDate=2027-02-29", SettingsFault::BadDate, "Date"},
        {"Time=7:30\r\nDate=2026-13-01", SettingsFault::BadDate, "Date"},
        {"Time=7:30\r\nDate=26-12-24", SettingsFault::BadDate, "Date"},
        {"Time=7:30\r\nDate=2026/12/24", SettingsFault::BadDate, "Date"},
        {"Time=7:30\r\nDays=Mon\r\nDate=2026-12-24", SettingsFault::DateWithDays, "Date"},
        {"Time=7:30\r\nSnooze=-5", SettingsFault::BadSnooze, "Snooze"},
        {"Time=7:30\r\nSnooze=1441", SettingsFault::BadSnooze, "Snooze"},
        {"Time=7:30\r\nSnooze=five", SettingsFault::BadSnooze, "Snooze"},
        {"Time=7:30\r\nEnabled=yes", SettingsFault::BadSwitch, "Enabled"},
        {"Time=7:30\r\nWake=0x", SettingsFault::BadSwitch, "Wake"},
        {"Time=7:30\r\nDone=2026-12-18", SettingsFault::BadDone, "Done"},
        {"Time=7:30\r\nDone=2026-12-18 7:30:00", SettingsFault::BadDone, "Done"},
        {"Time=7:30\r\nDone=2026-12-187:30", SettingsFault::BadDone, "Done"},
    };
    for (const Case& c : cases) {
        // Between two good alarms, with a key of its own, a value for every code page and
        // blanks that a rewrite would drop.
        const std::string text = "[Alarm1]\r\nTime=6:00\r\n"
                                 "[Alarm2]\r\n" +
                                 c.section +
                                 "\r\nNote = mine \r\nMessage=会議\r\nMessage_UTF8=%E4\r\n"
                                 "[Alarm3]\r\nTime=6:30\r\n";
        const AlarmSettings settings = Read(text);
        ASSERT_EQ(settings.Alarms.size(), 3u) << c.section;
        const Alarm& bad = settings.Alarms[1];
        EXPECT_EQ(bad.Source.Fault.Code, c.code) << c.section;
        EXPECT_EQ(bad.Source.Fault.Key, c.key) << c.section;
        EXPECT_FALSE(bad.Armed()) << c.section;
        EXPECT_NE(bad.Source.Fault.Text().find(c.key), std::string::npos) << c.section;
        EXPECT_TRUE(settings.Alarms[0].Armed() && settings.Alarms[2].Armed()) << c.section;

        // Kept byte for byte while the alarms around it change.
        const std::string rewritten = Rewritten(text, [](AlarmSettings& s) {
            // Changing the alarms on both sides makes the writer work before and after the bad
            // section, which must come through with its blanks and unknown keys in place.
            s.Alarms[0].Enabled = false;
            s.Alarms[2].Enabled = false;
        });
        const std::size_t begin = text.find("[Alarm2]");
        const std::size_t end = text.find("[Alarm3]");
        EXPECT_NE(rewritten.find(text.substr(begin, end - begin)), std::string::npos) << c.section;
        EXPECT_EQ(Read(rewritten).Alarms[1].Source.AsWritten, bad.Source.AsWritten) << c.section;
    }
    // The text quotes the entry as written and then says, in Japanese, which form is accepted. For
    // a missing key there is no value to quote, so only the key is named.
    const SectionFault fault = Read("[Alarm1]\r\nTime=25:00\r\n").Alarms[0].Source.Fault;
    EXPECT_EQ(fault.Text(), "Time=25:00: 時刻は 0:00 から 23:59 を H:mm で書きます");
    EXPECT_EQ(Read("[Alarm1]\r\n").Alarms[0].Source.Fault.Text(), "Time がありません");
}

TEST(AlarmSettings, SectionsAreRenumberedFromOneWhenOneGoes)
{
    // Alarm3 is left out, so the numbers have a gap. Alarm04, Alarm0 and AlarmX do not count as
    // alarms and must stay in the file untouched. Timer2 lacks UTC and is refused, but still holds
    // its place in the list.
    const std::string text = "[Alarm1]\r\nTime=1:00\r\n"
                             "[Alarm2]\r\nTime=2:00\r\nDays=Xyz\r\n"
                             "[Alarm4]\r\nTime=4:00\r\n"
                             "[Alarm04]\r\nTime=9:00\r\n"
                             "[Alarm0]\r\nTime=9:00\r\n"
                             "[AlarmX]\r\nTime=9:00\r\n"
                             "[Timer1]\r\nDue=2026-01-01 0:00:00 UTC\r\n"
                             "[Timer2]\r\nDue=2026-01-01 0:00:00\r\n"
                             "[Timer3]\r\nDue=2026-01-01 0:00:01 UTC\r\n";
    const AlarmSettings settings = Read(text);
    ASSERT_EQ(settings.Alarms.size(), 3u) << "only Alarm<n> from 1 without leading zeros";
    EXPECT_EQ(settings.Alarms[2].Source.Number, 4);
    ASSERT_EQ(settings.Timers.size(), 3u);
    EXPECT_EQ(settings.Timers[1].Source.Fault.Code, SettingsFault::BadDue);
    EXPECT_EQ(settings.Timers[2].Due, settings.Timers[0].Due + 1);

    const std::string rewritten = Rewritten(text, [](AlarmSettings& s) {
        s.Alarms.erase(s.Alarms.begin());
        s.Timers.erase(s.Timers.begin());
    });
    const AlarmSettings after = Read(rewritten);
    ASSERT_EQ(after.Alarms.size(), 2u);
    EXPECT_EQ(after.Alarms[0].Source.Fault.Code, SettingsFault::BadDays);
    // The section that could not be used moves from Alarm2 to Alarm1 with its values as written,
    // so taking away a neighbour does not lose what was typed in it.
    EXPECT_EQ(after.Alarms[0].Source.AsWritten, (SectionValues{{"Time", "2:00"}, {"Days", "Xyz"}}));
    EXPECT_EQ(after.Alarms[1].Time, (TimeOfDay{4, 0}));
    EXPECT_EQ(after.Alarms[1].Source.Number, 2);
    ASSERT_EQ(after.Timers.size(), 2u);
    EXPECT_EQ(after.Timers[0].Source.Fault.Code, SettingsFault::BadDue);
    EXPECT_EQ(after.Timers[1].Due, settings.Timers[2].Due);
    // Renumbered sections are erased and written again at the end of the file, so the three that
    // are not alarms now come first. The old Alarm4 and Timer3 are gone.
    EXPECT_EQ(IniSectionNames(rewritten, NoLeadBytes),
              (std::vector<std::string>{"Alarm04", "Alarm0", "AlarmX", "Alarm1", "Alarm2", "Timer1",
                                        "Timer2"}));

    // None left: no section left either.
    EXPECT_EQ(Rewritten("[Alarm1]\r\nTime=1:00\r\n[Timer1]\r\nDue=x\r\n[Chime]\r\nEvery=15\r\n",
                        [](AlarmSettings& s) {
                            // Sections follow the lists even when they had a fault: Timer1 with
                            // its unreadable Due goes too, while the chime stays.
                            s.Alarms.clear();
                            s.Timers.clear();
                        }),
              "[Chime]\r\nEvery=15\r\n");
}

TEST(AlarmSettings, TheChimeIsWrittenOnceItIsSetAndKeptWhenItCannotBeUsed)
{
    // A clock that never had a chime writes none; one switched on writes it whole.
    EXPECT_EQ(Rewritten("[Clock]\r\nFN=x\r\n"), "[Clock]\r\nFN=x\r\n");
    // There was no section before, so all four keys are written, the empty ones too. The existing
    // section below gets only its Every line changed and no keys added.
    EXPECT_EQ(Rewritten("", [](AlarmSettings& s) { s.Chime.Every = 60; }),
              "[Chime]\r\nEvery=60\r\nSound=\r\nStrike=0\r\nQuiet=\r\n");
    // Switched off again, it stays in the file, off.
    EXPECT_EQ(Rewritten("[Chime]\r\nEvery=15\r\n", [](AlarmSettings& s) { s.Chime.Every = 0; }),
              "[Chime]\r\nEvery=0\r\n");

    const struct {
        const char* value;
        SettingsFault code;
    } bad[] = {
        {"Every=20", SettingsFault::BadEvery},          {"Every=hourly", SettingsFault::BadEvery},
        {"Strike=on", SettingsFault::BadSwitch},        {"Quiet=22:00", SettingsFault::BadQuiet},
        {"Quiet=22:00-24:00", SettingsFault::BadQuiet}, {"Quiet=-", SettingsFault::BadQuiet},
    };
    for (const auto& c : bad) {
        // The first key of a name counts.
        const std::string text = std::string("[Chime]\r\n") + c.value + "\r\nEvery=60\r\n";
        // In the first two rows the bad Every comes before Every=60 and decides. In the others
        // Every=60 is the only one and would switch the chime on, so it is the fault that keeps it
        // off.
        const HourlyChime chime = Read(text).Chime;
        EXPECT_EQ(chime.Source.Fault.Code, c.code) << c.value;
        EXPECT_FALSE(chime.On()) << c.value;
        EXPECT_EQ(Rewritten(text), text) << c.value;
    }
    // Blanks around either time are accepted when read; FormatQuietHours gives the span without
    // them.
    const HourlyChime quiet = Read("[Chime]\r\nEvery=15\r\nQuiet= 12:00 - 13:30 \r\n").Chime;
    ASSERT_TRUE(quiet.Quiet);
    EXPECT_EQ(FormatQuietHours(*quiet.Quiet), "12:00-13:30");
}
