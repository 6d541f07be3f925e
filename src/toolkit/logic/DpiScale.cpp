#include "toolkit/logic/DpiScale.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Held to the range of an int: a value near the limit grows past it at a higher DPI.
int DivideRounded(long long numerator, long long denominator)
{
    const long long half = denominator / 2;
    return static_cast<int>(std::clamp(
        numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator),
        static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

} // namespace

int ScaleToDpi(int Value, int Dpi)
{
    if (Dpi == DefaultPixelsPerInch || Dpi <= 0)
        return Value;
    return DivideRounded(static_cast<long long>(Value) * Dpi, DefaultPixelsPerInch);
}

int ScaleFromDpi(int Value, int Dpi)
{
    if (Dpi == DefaultPixelsPerInch || Dpi <= 0)
        return Value;
    return DivideRounded(static_cast<long long>(Value) * DefaultPixelsPerInch, Dpi);
}

int ScaleFromDpiCovering(int Value, int Dpi)
{
    const int nearest = ScaleFromDpi(Value, Dpi);
    return Value > 0 && ScaleToDpi(nearest, Dpi) < Value ? nearest + 1 : nearest;
}
