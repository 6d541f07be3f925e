/*
 * Checks a user's date and time pattern and writes a moment in it. Split turns the pattern into
 * pieces, runs of one picture letter or literal text, or returns a Japanese message on the first
 * thing it cannot read. PatternError adds a length limit and asks for a letter other than g;
 * FormatPattern runs that check again, then writes the pieces in order. No state is kept between
 * calls, so the pattern is split anew each time.
 */
#include "app/logic/TimePattern.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace {

// Counted in code points, not bytes, so 100 kana pass though they take 300 bytes in UTF-8.
constexpr std::size_t MaximumPatternLength = 100;

// A u8 literal is made of char8_t in C++20 and does not convert to std::string; its UTF-8 bytes
// are read as char instead.
std::string Text(const char8_t* Value)
{
    return reinterpret_cast<const char*>(Value);
}

// One piece of a pattern: a run of one picture letter, or literal text.
struct Piece {
    char Letter = 0; // 0 for literal text
    int Count = 0;
    std::string Literal;
};

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The counts each picture letter takes; zero for a letter that is none.
int AllowedCounts(char Letter)
{
    // Bit n set: a run of n letters is a picture.
    switch (Letter) {
    case 'y':
        // A single y means the last digit or the last two as the platform's version has it.
        return 1 << 2 | 1 << 4;
    case 'M':
    case 'd':
        return 1 << 1 | 1 << 2 | 1 << 3 | 1 << 4;
    case 'g':
    case 'h':
    case 'H':
    case 'm':
    case 's':
    case 't':
        return 1 << 1 | 1 << 2;
    default:
        return 0;
    }
}

// Lists the accepted runs for an error message, read from the same bits as the check: for y it
// gives "yy, yyyy".
std::string AllowedRuns(char Letter)
{
    std::string runs;
    for (int count = 1; count <= 4; ++count) {
        if (!(AllowedCounts(Letter) & 1 << count))
            continue;
        if (!runs.empty())
            runs += ", ";
        runs.append(static_cast<std::size_t>(count), Letter);
    }
    return runs;
}

// Splits the pattern into pieces; the reason it cannot, or empty.
std::string Split(std::string_view Pattern, std::vector<Piece>& Pieces)
{
    const auto literal = [&](std::string_view Text) {
        // Neighbouring literal characters, quoted or not, grow one piece; a new one starts only
        // after a picture letter or at the beginning.
        if (Pieces.empty() || Pieces.back().Letter != 0)
            Pieces.emplace_back();
        Pieces.back().Literal += Text;
    };
    std::size_t i = 0;
    while (i < Pattern.size()) {
        const char c = Pattern[i];
        if (c == '\'') {
            // Two quotes are one quote, in quoted text and out of it.
            if (i + 1 < Pattern.size() && Pattern[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            ++i;
            for (;;) {
                if (i == Pattern.size())
                    return Text(u8"引用符 ' が閉じていません。");
                if (Pattern[i] == '\'') {
                    if (i + 1 < Pattern.size() && Pattern[i + 1] == '\'') {
                        literal("'");
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(Pattern.substr(i, 1));
                ++i;
            }
            continue;
        }
        if (!IsAsciiLetter(c)) {
            literal(Pattern.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < Pattern.size() && Pattern[end] == c)
            ++end;
        const std::size_t count = end - i;
        if (AllowedCounts(c) == 0)
            return Text(u8"「") + c + Text(u8"」は書式の文字ではありません。") +
                   Text(u8"文字のまま表示するには ' で囲んでください。");
        // The count is held to 4 before the shift, as a run can be longer than an int has bits.
        // For yyy the bit is 8 and the mask 4 + 16, so the run is refused.
        if (count > 4 || !(AllowedCounts(c) & 1 << count))
            return Text(u8"「") + std::string(Pattern.substr(i, count)) +
                   Text(u8"」は使えません（") + AllowedRuns(c) + Text(u8" のどれかです）。");
        Pieces.push_back({c, static_cast<int>(count), {}});
        i = end;
    }
    return {};
}

std::size_t CodePoints(std::string_view Text)
{
    // Counts the bytes that do not continue a character (continuation bytes are 10xxxxxx): あ is E3
    // 81 82 and counts as one.
    std::size_t count = 0;
    for (const char c : Text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::string Number(int Value, int Digits)
{
    // Digits is a minimum: 7 in two digits becomes 07, while 2024 in two stays 2024, so the caller
    // cuts a short year first.
    std::string text = std::to_string(Value);
    if (text.size() < static_cast<std::size_t>(Digits))
        text.insert(0, static_cast<std::size_t>(Digits) - text.size(), '0');
    return text;
}

// The first character of a UTF-8 text.
std::string FirstCharacter(const std::string& Text)
{
    if (Text.empty())
        return {};
    std::size_t end = 1;
    while (end < Text.size() && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80)
        ++end;
    return Text.substr(0, end);
}

int Index(int Value, int Size)
{
    // The remainder of a negative value is negative in C++, so Size is added and the remainder
    // taken again: -1 in 12 gives 11. The result is a valid index into an array of Size names.
    return ((Value % Size) + Size) % Size;
}

} // namespace

std::string PatternError(std::string_view Pattern)
{
    if (CodePoints(Pattern) > MaximumPatternLength)
        return Text(u8"書式が長すぎます（") + std::to_string(MaximumPatternLength) +
               Text(u8" 文字まで）。");
    std::vector<Piece> pieces;
    if (std::string error = Split(Pattern, pieces); !error.empty())
        return error;
    for (const Piece& piece : pieces)
        if (piece.Letter != 0 && piece.Letter != 'g')
            return {};
    return Text(u8"日付か時刻を表す文字がありません。");
}

std::string FormatPattern(std::string_view Pattern, const DateTimeNames& Names,
                          const CivilTime& Time, const CalendarText& Calendar)
{
    std::vector<Piece> pieces;
    // PatternError splits into pieces of its own, so the pattern is split again here to fill
    // these.
    if (!PatternError(Pattern).empty() || !Split(Pattern, pieces).empty())
        return {};
    // As the platform does, a month's name stands in its genitive form beside a day's number.
    bool dayNumber = false;
    // The whole pattern is looked at before any text is written, since the day may come after the
    // month, as in MMMM d. A ddd or dddd is a name and does not count.
    for (const Piece& piece : pieces)
        dayNumber = dayNumber || (piece.Letter == 'd' && piece.Count <= 2);

    const int month = Index(Time.Month - 1, 12);
    const int hour12 = Time.Hour % 12 == 0 ? 12 : Time.Hour % 12;
    const std::string& designator = Time.Hour < 12 ? Names.Am : Names.Pm;
    const auto inCalendar = [&](std::string_view Picture, std::string Otherwise) {
        // Calling an empty std::function would throw, so it is tested first; with no calendar, or
        // an empty answer from it, Otherwise stands.
        std::string written = Calendar ? Calendar(Picture) : std::string();
        return written.empty() ? Otherwise : written;
    };
    std::string text;
    for (const Piece& piece : pieces) {
        const int n = piece.Count;
        switch (piece.Letter) {
        case 0:
            text += piece.Literal;
            break;
        case 'y':
            text += n == 4 ? inCalendar("yyyy", Number(Time.Year, 4))
                           : inCalendar("yy", Number(Time.Year % 100, n));
            break;
        case 'M':
            if (n <= 2)
                text += Number(Time.Month, n);
            else if (n == 3)
                text += Names.ShortMonths[month];
            else if (dayNumber && !Names.GenitiveMonths[month].empty())
                text += Names.GenitiveMonths[month];
            else
                text += Names.Months[month];
            break;
        case 'd':
            if (n <= 2)
                text += Number(Time.Day, n);
            else
                text += (n == 3 ? Names.ShortDays : Names.Days)[Index(Time.DayOfWeek, 7)];
            break;
        case 'g':
            // One era for "g" and "gg" alike, as Windows writes it (Wine repeats it per letter).
            text += inCalendar("g", Names.Era);
            break;
        case 'h':
            text += Number(hour12, n);
            break;
        case 'H':
            text += Number(Time.Hour, n);
            break;
        case 'm':
            text += Number(Time.Minute, n);
            break;
        case 's':
            text += Number(Time.Second, n);
            break;
        case 't':
            text += n == 1 ? FirstCharacter(designator) : designator;
            break;
        }
    }
    return text;
}

bool PatternShowsSeconds(std::string_view Pattern)
{
    std::vector<Piece> pieces;
    if (!Split(Pattern, pieces).empty())
        return false;
    // A quoted s lies in a literal piece, whose Letter is 0, so it does not count.
    for (const Piece& piece : pieces)
        if (piece.Letter == 's')
            return true;
    return false;
}
