#include "app/logic/WindowPlace.h"

#include "toolkit/logic/DpiScale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Saved {
    int left, top, dpi;
};

// The clock's outer size in layout values.
constexpr int Width = 162;
constexpr int Height = 122;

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
    const std::vector<MonitorArea> sameDpi{{0, 0, 1920, 1080, 96}, {1920, 0, 3840, 1080, 96}};
    const std::vector<MonitorArea> sameHighDpi{{0, 0, 1920, 1080, 144}, {1920, 0, 3840, 1080, 144}};
    const Case cases[] = {
        {"96 | 144, on the second", mixed, 96, {2000, 300, 144}},
        {"96 | 144, on the main", mixed, 96, {151, 77, 96}},
        {"144 | 96, on the second", mixedReversed, 144, {3000, 500, 96}},
        {"144 | 96, on the main", mixedReversed, 144, {151, 77, 144}},
        {"144 left of 96, on the left", leftOfMain, 96, {-1001, 41, 144}},
        {"120 over 192, below", stacked, 120, {2500, 2001, 192}},
        {"120 over 192, above", stacked, 120, {2500, 1001, 120}},
        // Across two monitors the window has the DPI of the one that holds most of it.
        {"96 | 144, straddling, most on the second", mixed, 96, {1900, 300, 144}},
        {"96 | 144, straddling, most on the main", mixed, 96, {1800, 300, 96}},
        {"144 | 96, straddling, most on the second", mixedReversed, 144, {1850, 300, 96}},
        {"144 left of 96, straddling, most on the left", leftOfMain, 96, {-200, 41, 144}},
        {"120 over 192, straddling, most below", stacked, 120, {100, 1400, 192}},
        // Partly or wholly off the screens, which bringing the clock back allows: the nearest.
        {"96 | 144, above the second", mixed, 96, {2500, -40, 144}},
        {"96 | 144, above the main", mixed, 96, {500, -40, 96}},
        {"96 | 144, off both, right", mixed, 96, {5000, 300, 144}},
        {"96 | 144, off both, left", mixed, 96, {-900, 300, 96}},
        {"120 over 192, below both", stacked, 120, {3000, 4000, 192}},
        {"96 | 96, straddling", sameDpi, 96, {1900, 300, 96}},
        {"144 | 144, straddling", sameHighDpi, 144, {1900, -20, 144}},
    };
    for (const Case& c : cases) {
        ScreenPlace place = c.closed;
        for (int restart = 1; restart <= 3; ++restart) {
            const Saved saved = Save(place);
            const ScreenPlace reopened = PlaceOnScreen(saved.left, saved.top, Width, Height,
                                                       saved.dpi, c.systemDpi, c.monitors);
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
        const ScreenPlace place =
            PlaceOnScreen(c.left, c.top, Width, Height, c.savedDpi, c.systemDpi, one);
        EXPECT_EQ(place.Left, c.expected.Left) << c.left << " at " << c.savedDpi;
        EXPECT_EQ(place.Top, c.expected.Top) << c.top << " at " << c.savedDpi;
        EXPECT_EQ(place.Dpi, c.expected.Dpi) << c.left << " at " << c.savedDpi;
    }
    // A mixed layout and a file of an older version: as before, at the system's DPI.
    const std::vector<MonitorArea> mixed{{0, 0, 1920, 1080, 96}, {1920, 0, 3840, 1080, 144}};
    const ScreenPlace old = PlaceOnScreen(1333, 200, Width, Height, 0, 96, mixed);
    EXPECT_EQ(old.Left, 1333);
    EXPECT_EQ(old.Dpi, 96);
}

// An older version that knows nothing of the DPI rewrites the place: the DPI kept beside the old
// place no longer counts, and the place reads as that version meant it.
TEST(WindowPlace, ADpiKeptWithAnotherPlaceNoLongerCounts)
{
    const std::vector<MonitorArea> mixed{{0, 0, 1920, 1080, 96}, {1920, 0, 3840, 1080, 144}};
    const Saved saved = Save({2000, 300, 144});
    const std::string place = DpiPlace(saved.left, saved.top);
    EXPECT_EQ(KeptDpi(saved.dpi, place, saved.left, saved.top), 144);
    EXPECT_EQ(KeptDpi(saved.dpi, "", saved.left, saved.top), 144) << "kept before the place was";
    // Rewritten at 1400, 200 by the older version: on the main monitor, not at 2100 on the second.
    const int dpi = KeptDpi(saved.dpi, place, 1400, 200);
    EXPECT_EQ(dpi, 0);
    const ScreenPlace reopened = PlaceOnScreen(1400, 200, Width, Height, dpi, 96, mixed);
    EXPECT_EQ(reopened.Left, 1400);
    EXPECT_EQ(reopened.Top, 200);
    EXPECT_EQ(reopened.Dpi, 96);
}

// A file edited by hand may hold any 32-bit number. Every edge is still worked out without
// overflow, and the bounds the window is given stay where every sum and scaling fits an int.
TEST(WindowPlace, NumbersAtTheIntegerLimitsAreWorkedOutAndHeldWithinReach)
{
    constexpr int Far = WindowPlaceLimit;
    constexpr int Big = WindowSizeLimit;
    struct Case {
        WindowBounds read, held;
    };
    const Case cases[] = {
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {Far, Far, Big, Big}},
        {{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {-Far, -Far, WindowSizeMinimum, WindowSizeMinimum}},
        {{0, 0, 0, -1}, {0, 0, WindowSizeMinimum, WindowSizeMinimum}},
        {{INT_MAX - 1, INT_MIN + 1, 162, 122}, {Far, -Far, 162, 122}},
        {{INT_MIN, INT_MAX, INT_MAX, INT_MIN}, {-Far, Far, Big, WindowSizeMinimum}},
        {{-5000, 3000, 162, 122}, {-5000, 3000, 162, 122}},
    };
    const std::vector<MonitorArea> mixed{{0, 0, 1920, 1080, 96}, {1920, 0, 3840, 1080, 144}};
    for (const Case& c : cases) {
        const WindowBounds held = WithinLimits(c.read);
        EXPECT_EQ(held.Left, c.held.Left) << c.read.Left;
        EXPECT_EQ(held.Top, c.held.Top) << c.read.Top;
        EXPECT_EQ(held.Width, c.held.Width) << c.read.Width;
        EXPECT_EQ(held.Height, c.held.Height) << c.read.Height;
        for (const int dpi : {0, 96, 144, 192}) {
            // Off every monitor: the DPI is the nearest monitor's, for the off-screen rule.
            for (const WindowBounds& b : {c.read, held}) {
                const ScreenPlace place =
                    PlaceOnScreen(b.Left, b.Top, b.Width, b.Height, dpi, 96, mixed);
                const MonitorArea* nearest =
                    MonitorOfWindow(place.Left, place.Top, place.Left, place.Top, mixed);
                ASSERT_NE(nearest, nullptr);
                EXPECT_EQ(place.Dpi, nearest->Dpi) << b.Left << "," << b.Top << " at " << dpi;
            }
        }
    }
}

// The displays change step by step (a dock, a monitor switched off and on, a resolution or scale
// change), or the clock is closed and started again on another layout: each step shows the clock
// where that layout lets it be, and the place the user chose is kept throughout, so the clock goes
// back when the layout does.
TEST(WindowPlace, TheChosenPlaceIsKeptThroughEveryLayoutAndTakenAgainWhenItFits)
{
    using Layout = std::vector<MonitorArea>;
    const MonitorArea main{0, 0, 1920, 1080, 96, {0, 0, 1920, 1040}};
    const Layout one{main};
    const Layout two{main, {1920, 0, 3840, 1080, 96}};
    // The second monitor narrowed to a strip that the clock chosen at 2500 overlaps by 10 pixels.
    const Layout strip{main, {1920, 0, 2510, 1080, 96}};
    const Layout narrow{{0, 0, 1280, 1024, 96, {0, 0, 1280, 984}}};
    const Layout leftOfMain{{-1920, 0, 0, 1080, 96}, main};
    const Layout mixed{main, {1920, 0, 4800, 1620, 144}};
    const Layout scaled{{0, 0, 1920, 1080, 144, {0, 0, 1920, 1020}}};
    const Layout taskbarLeft{{0, 0, 1920, 1080, 96, {60, 0, 1920, 1080}}};
    struct Step {
        const Layout* layout;
        ScreenPlace shown;
        // Closed on the layout before and started again on this one, at the main monitor's DPI.
        bool restarted = false;
        // Given this size in layout values on the layout before, by a command of the program.
        WindowBounds resized{};
    };
    struct Sequence {
        const char* name;
        const Layout* chosenOn;
        ScreenPlace chosen;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        {"on the second monitor: one, two again",
         &two,
         {2500, 300, 96},
         {{&one, {1758, 300, 96}}, {&two, {2500, 300, 96}}, {&one, {1758, 300, 96}}}},
        {"1920 wide made 1280 and back",
         &one,
         {1700, 900, 96},
         {{&narrow, {1118, 862, 96}}, {&one, {1700, 900, 96}}}},
        {"left of the main monitor, switched off and on",
         &leftOfMain,
         {-1000, 200, 96},
         {{&one, {0, 200, 96}}, {&leftOfMain, {-1000, 200, 96}}}},
        {"on a 144-dpi second monitor: pushed at the main one's DPI, back at its own",
         &mixed,
         {2400, 300, 144},
         {{&one, {1758, 300, 96}}, {&mixed, {2400, 300, 144}}}},
        {"the main monitor's scale made 144 and back",
         &one,
         {100, 100, 96},
         {{&scaled, {100, 100, 144}}, {&one, {100, 100, 96}}}},
        {"straddling two, mostly on the one switched off",
         &two,
         {1850, 300, 96},
         {{&one, {1758, 300, 96}}, {&two, {1850, 300, 96}}}},
        {"straddling two, mostly on the one that stays",
         &two,
         {1800, 300, 96},
         {{&one, {1800, 300, 96}}}},
        {"partly off the screen by choice, through other changes",
         &one,
         {-60, 1000, 96},
         {{&taskbarLeft, {-60, 1000, 96}},
          {&leftOfMain, {-60, 1000, 96}},
          {&one, {-60, 1000, 96}}}},
        {"mostly off the right edge by choice, the screen made narrower and back",
         &one,
         {1850, 100, 96},
         {{&narrow, {1118, 100, 96}}, {&one, {1850, 100, 96}}}},
        {"wholly off every monitor when chosen",
         &one,
         {5000, 3000, 96},
         {{&one, {1758, 918, 96}}, {&two, {3678, 958, 96}}}},
        {"on a 144-dpi second monitor, started without it: its pixels kept for its return",
         &mixed,
         {3000, 500, 144},
         {{&one, {1758, 500, 96}, true},
          {&mixed, {3000, 500, 144}},
          {&one, {1758, 500, 96}, true},
          {&one, {1758, 500, 96}, true},
          {&mixed, {3000, 500, 144}, true}}},
        {"mostly off the right edge by choice, made smaller while pushed",
         &one,
         {1880, 100, 96},
         {{&narrow, {1118, 100, 96}}, {&one, {1880, 100, 96}, false, {0, 0, 120, 90}}}},
        {"started without its monitor, which comes back as a strip: no fit",
         &two,
         {2500, 300, 96},
         {{&one, {1758, 300, 96}, true}, {&strip, {2348, 300, 96}}, {&two, {2500, 300, 96}}}},
    };
    for (const Sequence& sequence : sequences) {
        WindowPlaces places;
        places.Choose(sequence.chosen.Left, sequence.chosen.Top, Width, Height, sequence.chosen.Dpi,
                      *sequence.chosenOn);
        const WindowBounds chosen = places.Chosen();
        int step = 0;
        const Layout* last = sequence.chosenOn;
        for (const Step& s : sequence.steps) {
            if (s.resized.Width > 0)
                places.Resize(s.resized.Width, s.resized.Height, DefaultPixelsPerInch, *last);
            if (s.restarted) {
                int dpi = 0;
                const WindowBounds kept = places.Kept(*last, dpi);
                places = WindowPlaces{};
                places.ChooseKept(kept, dpi, DefaultPixelsPerInch, *s.layout);
            }
            last = s.layout;
            const ScreenPlace shown = places.Shown(*s.layout);
            ++step;
            EXPECT_EQ(shown.Left, s.shown.Left) << sequence.name << ", step " << step;
            EXPECT_EQ(shown.Top, s.shown.Top) << sequence.name << ", step " << step;
            EXPECT_EQ(shown.Dpi, s.shown.Dpi) << sequence.name << ", step " << step;
            const WindowBounds kept = places.Chosen();
            EXPECT_EQ(kept.Left, chosen.Left) << sequence.name << ", step " << step;
            EXPECT_EQ(kept.Top, chosen.Top) << sequence.name << ", step " << step;
            EXPECT_EQ(places.ChosenDpi(), sequence.chosen.Dpi) << sequence.name;
        }
    }
}

// What closing writes is the chosen place in layout values with its DPI, whatever was shown.
TEST(WindowPlace, TheChosenPlaceIsKeptInLayoutValuesAtItsDpi)
{
    WindowPlaces places;
    const std::vector<MonitorArea> mixed{{0, 0, 1920, 1080, 96}, {1920, 0, 4800, 1620, 144}};
    places.Choose(2400, 301, Width, Height, 144, mixed);
    const WindowBounds chosen = places.Chosen();
    EXPECT_EQ(chosen.Left, 1600);
    EXPECT_EQ(chosen.Top, 201);
    EXPECT_EQ(chosen.Width, Width);
    EXPECT_EQ(chosen.Height, Height);
    EXPECT_EQ(places.ChosenDpi(), 144);
    // Shown where a layout has no room for it, the chosen place is still the one kept.
    EXPECT_EQ(places.Shown(std::vector<MonitorArea>{{0, 0, 1280, 1024, 96}}).Left, 1118);
    EXPECT_EQ(places.Chosen().Left, 1600);

    // What the file keeps: at the DPI of the monitor that holds the place now; at the place's own
    // where its monitor is gone.
    const struct {
        const char* layout;
        std::vector<MonitorArea> monitors;
        int left, dpi;
    } kept[] = {
        {"as chosen", mixed, 1600, 144},
        {"its monitor gone", {{0, 0, 1920, 1080, 96}}, 1600, 144},
        {"its monitor at 96 dpi now",
         {{0, 0, 1920, 1080, 96}, {1920, 0, 4800, 1620, 96}},
         2400,
         96},
    };
    for (const auto& k : kept) {
        int dpi = 0;
        EXPECT_EQ(places.Kept(k.monitors, dpi).Left, k.left) << k.layout;
        EXPECT_EQ(dpi, k.dpi) << k.layout;
    }
}

} // namespace
