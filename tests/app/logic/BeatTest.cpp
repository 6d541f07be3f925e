#include "app/logic/Beat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Day = 86400;
// Internet Time's midnight is 23:00 UTC; Japan (UTC+9, no daylight saving) is 8 hours ahead of it.
constexpr int MidnightUtc = 23 * 3600;
constexpr int JapanOffset = 9 * 3600;

int BeatAtUniversalSecond(int universal)
{
    return BeatOfUniversalTime(universal / 3600, universal / 60 % 60, universal % 60);
}

// Beat of a second counted from Internet Time's midnight.
int BeatAtShiftedSecond(int shifted)
{
    return BeatAtUniversalSecond((shifted + MidnightUtc) % Day);
}

} // namespace

// The reference table is given in Japanese local time, where the beats were always right.
TEST(Beat, MatchesTheReferenceTableInJapaneseTime)
{
    struct Case {
        int hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {8, 0, 0, "@000"},  {8, 1, 26, "@000"},   {8, 1, 27, "@001"}, {9, 0, 0, "@041"},
        {20, 0, 0, "@500"}, {23, 59, 59, "@666"}, {0, 0, 0, "@666"},  {7, 59, 59, "@999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second);
        const int japan = c.hour * 3600 + c.minute * 60 + c.second;
        EXPECT_EQ(BeatText(BeatAtUniversalSecond((japan - JapanOffset + Day) % Day)), c.text);
    }
}

// Beat k starts at the first whole second not less than 86.4 * k, i.e. ceil(864 * k / 10).
TEST(Beat, EachBeatBeginsAtTheFirstSecondAtOrAfterItsNominalStart)
{
    std::vector<int> firstSecond(1000, -1);
    int previous = BeatAtShiftedSecond(0);
    ASSERT_EQ(previous, 0);
    firstSecond[0] = 0;
    for (int s = 1; s < Day; ++s) {
        const int beat = BeatAtShiftedSecond(s);
        ASSERT_GE(beat, 0);
        ASSERT_LE(beat, 999);
        // Monotone and never skipping a beat.
        ASSERT_TRUE(beat == previous || beat == previous + 1) << "at shifted second " << s;
        if (beat != previous) {
            firstSecond[beat] = s;
        }
        previous = beat;
    }
    EXPECT_EQ(previous, 999);

    for (int k = 0; k < 1000; ++k) {
        EXPECT_EQ(firstSecond[k], (864 * k + 9) / 10) << "beat " << k;
        const int next = k == 999 ? Day : firstSecond[k + 1];
        const int length = next - firstSecond[k];
        EXPECT_TRUE(length == 86 || length == 87) << "beat " << k << " lasts " << length;
    }
    EXPECT_EQ(firstSecond[1], 87);                         // shifted 00:01:27
    EXPECT_EQ(firstSecond[999], 23 * 3600 + 58 * 60 + 34); // shifted 23:58:34
}

TEST(Beat, CountsFromMidnightOfUtcPlusOne)
{
    struct Case {
        int hour, minute, second;
        const char* text;
    };
    // 09:34:01 UTC is 10:34:01 at UTC+1: 38041 s * 1000 / 86400 = 440.
    const Case cases[] = {{23, 0, 0, "@000"},
                          {22, 59, 59, "@999"},
                          {0, 0, 0, "@041"},
                          {9, 34, 1, "@440"},
                          {11, 0, 0, "@500"}};
    for (const Case& c : cases) {
        EXPECT_EQ(BeatText(BeatOfUniversalTime(c.hour, c.minute, c.second)), c.text)
            << c.hour << ":" << c.minute << ":" << c.second << " UTC";
    }
}

TEST(Beat, TextIsAnAtSignAndThreeDigits)
{
    struct Case {
        int beat;
        const char* text;
    };
    // Outside 0..999 the text is held to the range rather than growing or going negative.
    const Case cases[] = {{0, "@000"},   {7, "@007"},  {41, "@041"},  {500, "@500"},
                          {999, "@999"}, {-1, "@000"}, {1000, "@999"}};
    for (const Case& c : cases) {
        EXPECT_EQ(BeatText(c.beat), c.text) << "beat " << c.beat;
    }
}

TEST(Beat, CentibeatsDivideTheDayInto100000Steps)
{
    struct Case {
        int millisecond; // universal time of day
        int decimals;
        const char* text;
    };
    constexpr int MidnightMs = MidnightUtc * 1000;
    const Case cases[] = {
        {MidnightMs, 2, "@000.00"},
        {MidnightMs + 863, 2, "@000.00"},
        {MidnightMs + 864, 2, "@000.01"},
        {MidnightMs + 86'399, 2, "@000.99"},
        {MidnightMs + 86'400, 2, "@001.00"},
        {MidnightMs - 1, 2, "@999.99"},
        {9 * 3600'000 + 34 * 60'000 + 1'000, 2, "@440.28"}, // 38041 s / 86.4 = 440.289...
        {0, 2, "@041.66"},
        // Whole beats keep their rule: counted from whole seconds, so 86.9 s is still beat 0.
        {MidnightMs + 86'900, 0, "@000"},
        {MidnightMs + 87'000, 0, "@001"},
        {MidnightMs + 86'900, 2, "@001.00"},
        // Out-of-range values fall into the day; other decimals show whole beats.
        {MidnightMs + Day * 1000, 2, "@000.00"},
        {-1, 2, "@041.66"},
        {MidnightMs + 87'000, 1, "@001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InternetTimeText(c.millisecond, c.decimals), c.text)
            << c.millisecond << " ms, " << c.decimals << " decimals";
    EXPECT_EQ(CentibeatOfUniversalTime(MidnightMs - 1), 99'999);
}
