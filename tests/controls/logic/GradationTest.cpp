#include "controls/logic/Gradation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};

std::vector<int> RedSteps(Rgb start, Rgb end, int n)
{
    std::vector<int> steps;
    for (int k = 0; k < n; ++k) {
        steps.push_back(InterpolateColor(start, end, k, n).r);
    }
    return steps;
}

// Small fixed generator so the sweep sees the same colours everywhere.
struct Lcg {
    std::uint32_t state = 12345;
    unsigned char Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<unsigned char>(state >> 24);
    }
    Rgb NextColor() { return {Next(), Next(), Next()}; }
};

// Besides the type, the x87 precision control can cut long double arithmetic to 53 bits at run
// time; 1 + 2^-63 survives only with the full 64-bit significand.
bool LongDoubleIsExtended()
{
    if (std::numeric_limits<long double>::digits < 64) {
        return false;
    }
    volatile long double one = 1.0L;
    volatile long double tiny = std::ldexp(1.0L, -63);
    return one + tiny != one;
}

} // namespace

// The doubles 1.0/3 and 2.0/3 lie just below 1/3 and 2/3, so the exact products with 255 lie just
// below 85 and 170: rising steps truncate to 84 and 169, and falling ones (255 minus a little
// under 85 or 170) to 170 and 85. 0.5 is exact: 127.5 truncates to 127.
TEST(Gradation, StepsUseTheExactProductOfTheDouble)
{
    EXPECT_EQ(RedSteps(Black, White, 4), (std::vector<int>{0, 84, 169, 255}));
    EXPECT_EQ(RedSteps(White, Black, 4), (std::vector<int>{255, 170, 85, 0}));
    EXPECT_EQ(RedSteps(Black, White, 3), (std::vector<int>{0, 127, 255}));
    EXPECT_EQ(RedSteps(White, Black, 3), (std::vector<int>{255, 127, 0}));
    EXPECT_EQ(RedSteps(Rgb{10, 0, 0}, Rgb{13, 0, 0}, 2), (std::vector<int>{10, 13}));
}

// 59 times the double 1.0/59 is 1 - 2^-58. Added to 69 that is exactly half a unit of a 64-bit
// significand, so an x87 evaluation would round the sum up to 70; the exact value truncates to 69.
TEST(Gradation, SumIsNotRoundedBeforeTruncation)
{
    EXPECT_EQ(InterpolateColor(Rgb{69, 0, 0}, Rgb{128, 0, 0}, 1, 60).r, 69);
}

TEST(Gradation, ChannelsAreIndependent)
{
    EXPECT_EQ(InterpolateColor(Rgb{0, 255, 10}, Rgb{255, 0, 10}, 1, 4), (Rgb{84, 170, 10}));
    EXPECT_EQ(InterpolateColor(Rgb{0, 255, 10}, Rgb{255, 0, 10}, 1, 3), (Rgb{127, 127, 10}));
}

TEST(Gradation, EndsAreTheGivenColours)
{
    Lcg random;
    for (int n = 2; n <= 300; ++n) {
        const Rgb start = random.NextColor();
        const Rgb end = random.NextColor();
        EXPECT_EQ(InterpolateColor(start, end, 0, n), start) << "n " << n;
        EXPECT_EQ(InterpolateColor(start, end, n - 1, n), end) << "n " << n;
    }
}

// Fewer than two positions give the start colour; positions outside the gradation are held to
// its ends.
TEST(Gradation, DegenerateArguments)
{
    const Rgb start{1, 2, 3};
    const Rgb end{200, 100, 50};
    for (int n : {1, 0, -5}) {
        EXPECT_EQ(InterpolateColor(start, end, 0, n), start) << "n " << n;
        EXPECT_EQ(InterpolateColor(start, end, 3, n), start) << "n " << n;
    }
    EXPECT_EQ(InterpolateColor(start, end, -1, 5), start);
    EXPECT_EQ(InterpolateColor(start, end, 5, 5), end);
    EXPECT_EQ(InterpolateColor(start, end, 1000, 5), end);
}

// Against an independent reference: where long double has a 64-bit significand, the product of a
// channel difference (9 bits) and the double t (53 bits) is exact in it, and floorl of an exact
// value is exact.
TEST(Gradation, AgreesWithAnExactExtendedPrecisionReference)
{
    if (!LongDoubleIsExtended()) {
        GTEST_SKIP() << "long double is too narrow to serve as the reference here";
    }
    Lcg random;
    std::vector<std::pair<Rgb, Rgb>> pairs = {{Black, White}, {White, Black}};
    for (int i = 0; i < 8; ++i) {
        pairs.emplace_back(random.NextColor(), random.NextColor());
    }
    const auto reference = [](int start, int end, double t) {
        const long double product = static_cast<long double>(end - start) * t;
        return static_cast<int>(start + static_cast<long long>(std::floor(product)));
    };
    int mismatches = 0;
    for (const auto& [start, end] : pairs) {
        for (int n = 2; n <= 300; ++n) {
            for (int k = 0; k < n; ++k) {
                const double t = static_cast<double>(k) / (n - 1);
                const Rgb expected{static_cast<unsigned char>(reference(start.r, end.r, t)),
                                   static_cast<unsigned char>(reference(start.g, end.g, t)),
                                   static_cast<unsigned char>(reference(start.b, end.b, t))};
                const Rgb actual = InterpolateColor(start, end, k, n);
                if (actual != expected && ++mismatches <= 10) {
                    ADD_FAILURE() << "k " << k << " of " << n << ": got " << int(actual.r) << ","
                                  << int(actual.g) << "," << int(actual.b) << " expected "
                                  << int(expected.r) << "," << int(expected.g) << ","
                                  << int(expected.b);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}
