#include "app/logic/WindowPlace.h"

#include "toolkit/logic/DpiScale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Saved {
    int left, top, dpi;
};

// What closing writes for a window at a pixel place shown at a DPI: the place in layout values,
// and the DPI.
Saved Save(const ScreenPlace& place)
{
    return {ScaleFromDpi(place.Left, place.Dpi), ScaleFromDpi(place.Top, place.Dpi), place.Dpi};
}

TEST(WindowPlace, AClockReopensWhereItWasOnEveryMonitorAndStaysThereAtEveryRestart)
{
    struct Case {
        const char* layout;
        std::vector<MonitorArea> monitors;
        int systemDpi;
        ScreenPlace closed; // where the clock stood when it was closed
    };
    const std::vector<MonitorArea> mixed{{0, 0, 1920, 1080, 96}, {1920, 0, 3840, 1080, 144}};
    const std::vector<MonitorArea> mixedReversed{{0, 0, 1920, 1080, 144},
                                                 {1920, 0, 3840, 1080, 96}};
    const std::vector<MonitorArea> leftOfMain{{-2880, 0, 0, 1620, 144}, {0, 0, 1920, 1080, 96}};
    const std::vector<MonitorArea> stacked{{0, 0, 2560, 1440, 120}, {0, 1440, 3840, 3600, 192}};
    const Case cases[] = {
        {"96 | 144, on the second", mixed, 96, {2000, 300, 144}},
        {"96 | 144, on the main", mixed, 96, {151, 77, 96}},
        {"144 | 96, on the second", mixedReversed, 144, {3000, 500, 96}},
        {"144 | 96, on the main", mixedReversed, 144, {151, 77, 144}},
        {"144 left of 96, on the left", leftOfMain, 96, {-1001, 41, 144}},
        {"120 over 192, below", stacked, 120, {2500, 2001, 192}},
        {"120 over 192, above", stacked, 120, {2500, 1001, 120}},
    };
    for (const Case& c : cases) {
        ScreenPlace place = c.closed;
        for (int restart = 1; restart <= 3; ++restart) {
            const Saved saved = Save(place);
            const ScreenPlace reopened =
                PlaceOnScreen(saved.left, saved.top, saved.dpi, c.systemDpi, c.monitors);
            EXPECT_LE(std::abs(reopened.Left - c.closed.Left), 1) << c.layout << ", " << restart;
            EXPECT_LE(std::abs(reopened.Top - c.closed.Top), 1) << c.layout << ", " << restart;
            EXPECT_EQ(reopened.Dpi, c.closed.Dpi) << c.layout << ", " << restart;
            place = reopened;
        }
    }
}

TEST(WindowPlace, ASingleMonitorFileAndAFileWithoutTheDpiReadAsBefore)
{
    struct Case {
        int left, top, savedDpi, systemDpi;
        ScreenPlace expected;
    };
    const Case cases[] = {
        // One monitor, the file written at its DPI, with or without the DPI beside the place.
        {40, 30, 96, 96, {40, 30, 96}},
        {40, 30, 120, 120, {50, 38, 120}},
        {40, 30, 144, 144, {60, 45, 144}},
        {40, 30, 0, 144, {60, 45, 144}},
        {40, 30, 168, 168, {70, 53, 168}},
        {40, 30, 192, 192, {80, 60, 192}},
        {40, 30, 0, 192, {80, 60, 192}},
        // The monitor's scale changed since: the layout values are kept, as before.
        {40, 30, 144, 96, {40, 30, 96}},
        {40, 30, 96, 192, {80, 60, 192}},
        // Off every monitor: at the system's DPI, for the off-screen rule to bring back.
        {-5000, 30, 144, 144, {-7500, 45, 144}},
    };
    for (const Case& c : cases) {
        const std::vector<MonitorArea> one{{0, 0, 1920, 1080, c.systemDpi}};
        const ScreenPlace place = PlaceOnScreen(c.left, c.top, c.savedDpi, c.systemDpi, one);
        EXPECT_EQ(place.Left, c.expected.Left) << c.left << " at " << c.savedDpi;
        EXPECT_EQ(place.Top, c.expected.Top) << c.top << " at " << c.savedDpi;
        EXPECT_EQ(place.Dpi, c.expected.Dpi) << c.left << " at " << c.savedDpi;
    }
    // A mixed layout and a file of an older version: as before, at the system's DPI.
    const std::vector<MonitorArea> mixed{{0, 0, 1920, 1080, 96}, {1920, 0, 3840, 1080, 144}};
    const ScreenPlace old = PlaceOnScreen(1333, 200, 0, 96, mixed);
    EXPECT_EQ(old.Left, 1333);
    EXPECT_EQ(old.Dpi, 96);
}

} // namespace
