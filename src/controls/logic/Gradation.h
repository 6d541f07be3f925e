#pragma once
// Colour steps of a gradation, identical on every compiler and floating-point unit.

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Colour at position k of n positions (n >= 2): t = k/(n-1) held as a double; for each channel
// start + (end - start) * t evaluated exactly (as long double / a 64-bit significand would), then
// truncated toward zero. n < 2 gives start; k outside 0..n-1 is held to that range.
Rgb InterpolateColor(Rgb start, Rgb end, int k, int n);
