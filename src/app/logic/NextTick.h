#pragma once
// When the clock next wakes: just after the next moment at which a line it shows changes.

#include <cstdint>

// What the lines show, as far as it sets how often they change.
struct ShownLines {
    bool Seconds = true;      // the time line shows seconds; otherwise it changes by the minute
    bool InternetTime = true; // the Internet Time line is shown
    int BeatDecimals = 0;     // 0: whole beats, from whole seconds; 2: centibeats
};

// Milliseconds from Reading (the system clock as a Windows file time: 100-nanosecond units from
// a universal midnight) until just after the first change of a shown line that lies strictly
// after it. Local time differs from universal time by whole minutes, so minutes and seconds
// change at the same moments in both.
unsigned DelayToNextChange(std::uint64_t Reading, const ShownLines& Lines);
