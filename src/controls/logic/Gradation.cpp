#include "controls/logic/Gradation.h"

#include <cmath>
#include <cstdint>

namespace {

// start + (end - start) * t, exact and truncated toward zero. A plain double product is not enough:
// 255 * (1.0 / 3) rounds up to 85.0, where the exact value lies just below it. long double is no
// help either where it is only a double, so the double is taken apart into its integer mantissa.
unsigned char Channel(int start, int end, double t)
{
    // t = fraction * 2^exponent with 0.5 <= fraction < 1 (or t = fraction = 0), so
    // t = mantissa / 2^shift with an integer mantissa below 2^53.
    int exponent = 0;
    const double fraction = std::frexp(t, &exponent);
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    // At most 255 times 2^53: below 2^61. The value is start + product / 2^shift.
    const std::int64_t product = static_cast<std::int64_t>(end - start) * mantissa;
    const int shift = 53 - exponent;

    // t lies in 0..1, so the value lies between start and end, never below zero: rounding down is
    // truncation toward zero.
    std::int64_t floorQuotient = 0;
    if (shift <= 62) {
        floorQuotient = product >> shift; // arithmetic shift: floor division
    } else {
        // |product| < 2^61 < 2^shift: the quotient lies strictly between -1 and 1.
        floorQuotient = product < 0 ? -1 : 0;
    }
    return static_cast<unsigned char>(start + floorQuotient);
}

} // namespace

Rgb InterpolateColor(Rgb start, Rgb end, int k, int n)
{
    if (n < 2) {
        return start;
    }
    const int position = k < 0 ? 0 : k > n - 1 ? n - 1 : k;
    const double t = static_cast<double>(position) / (n - 1);
    return {Channel(start.r, end.r, t), Channel(start.g, end.g, t), Channel(start.b, end.b, t)};
}
