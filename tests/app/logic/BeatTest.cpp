#include "app/logic/Beat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Day = 86400;
constexpr int Shift = 8 * 3600;

// Beat of a second counted from the shifted midnight (local 08:00:00).
int BeatAtShiftedSecond(int shifted)
{
    const int local = (shifted + Shift) % Day;
    return BeatOf(local / 3600, local / 60 % 60, local % 60);
}

} // namespace

TEST(Beat, MatchesTheReferenceTable)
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
        EXPECT_EQ(BeatText(BeatOf(c.hour, c.minute, c.second)), c.text);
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
