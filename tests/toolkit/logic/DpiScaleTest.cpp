/*
 * Checks the conversion of layout values, which are pixels at 96 dpi, to another dpi and back.
 * Tables fix the rounding and the stop at the integer limits; sweeps then check the round trip and
 * the covering variant.
 */
#include "toolkit/logic/DpiScale.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(DpiScale, ScalesToTheNearestPixelAndBack)
{
    struct Case {
        int value, dpi, scaled;
    };
    // Halves round away from zero: 10 at 120 dpi is 12.5 and gives 13, -635 at 144 is -952.5 and
    // gives -953. A dpi of 0 leaves the value unchanged.
    const Case cases[] = {
        {162, 96, 162}, {162, 144, 243},   {162, 192, 324}, {1, 144, 2}, {3, 144, 5},
        {-1, 144, -2},  {-635, 144, -953}, {10, 120, 13},   {0, 192, 0}, {7, 0, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
        EXPECT_EQ(ScaleFromDpi(c.scaled, c.dpi), c.value) << c.scaled << " at " << c.dpi;
    }
}

TEST(DpiScale, ValuesNearTheIntegerLimitsStopAtTheLimits)
{
    EXPECT_EQ(ScaleToDpi(INT_MAX, 192), INT_MAX);
    EXPECT_EQ(ScaleToDpi(INT_MIN, 144), INT_MIN);
    EXPECT_EQ(ScaleFromDpi(INT_MAX, 48), INT_MAX);
    EXPECT_EQ(ScaleFromDpi(INT_MIN + 1, 72), INT_MIN);
    EXPECT_EQ(ScaleToDpi(INT_MAX, 48), INT_MAX / 2 + 1);
}

TEST(DpiScale, EveryLayoutValueComesBackFromEveryCommonDpi)
{
    // Holds because no dpi here is below 96; at 48, both 1 and 2 would become 1.
    for (const int dpi : {96, 120, 144, 168, 192, 240, 288})
        for (int value = -2000; value <= 4000; ++value)
            ASSERT_EQ(ScaleFromDpi(ScaleToDpi(value, dpi), dpi), value) << value << " at " << dpi;
}

TEST(DpiScale, ACoveringLayoutValueNeverShowsSmallerThanWhatWasMeasured)
{
    for (const int dpi : {96, 120, 144, 192})
        for (int pixels = 0; pixels <= 500; ++pixels) {
            const int layout = ScaleFromDpiCovering(pixels, dpi);
            ASSERT_GE(ScaleToDpi(layout, dpi), pixels) << pixels << " at " << dpi;
            ASSERT_LE(layout, ScaleFromDpi(pixels, dpi) + 1);
        }
}

} // namespace
