#pragma once
// Internet Time: the day divided into 1000 beats, counted from midnight of a fixed zone eight hours
// behind the clock's local time.

#include <string>

// Beat 0..999 of a local time of day (hour 0..23, minute 0..59, second 0..59). Before 08:00 the
// time belongs to the previous shifted day.
int BeatOf(int hour, int minute, int second);

// "@" and exactly three digits: "@000", "@041", "@999"; a beat outside 0..999 is held to it.
std::string BeatText(int beat);
