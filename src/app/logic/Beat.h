#pragma once
// Internet Time: the day divided into 1000 beats, counted from midnight of UTC+1, the same
// everywhere in the world.

#include <string>

// Beat 0..999 of a universal time of day (hour 0..23, minute 0..59, second 0..59). From 23:00
// UTC on the time belongs to the next Internet Time day.
int BeatOfUniversalTime(int hour, int minute, int second);

// "@" and exactly three digits: "@000", "@041", "@999"; a beat outside 0..999 is held to it.
std::string BeatText(int beat);
