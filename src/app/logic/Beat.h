#pragma once
// Internet Time: the day divided into 1000 beats, counted from midnight of UTC+1, the same
// everywhere in the world.

#include <string>

// Beat 0..999 of a universal time of day (hour 0..23, minute 0..59, second 0..59). From 23:00
// UTC on the time belongs to the next Internet Time day.
int BeatOfUniversalTime(int hour, int minute, int second);

// "@" and exactly three digits: "@000", "@041", "@999"; a beat outside 0..999 is held to it.
std::string BeatText(int beat);

// Centibeat 0..99999 (a hundredth of a beat, 864 ms) of a universal time of day in
// milliseconds, 0..86399999; a value outside one day is taken into it.
int CentibeatOfUniversalTime(int millisecond);

// The Internet Time line for a universal time of day in milliseconds: with Decimals 0 the beat
// of its whole seconds ("@041"), with 2 the beat and its centibeats ("@041.66"). Other values of
// Decimals are taken as 0.
std::string InternetTimeText(int universalMillisecond, int decimals);
