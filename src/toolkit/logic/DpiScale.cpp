#include "toolkit/logic/DpiScale.h"

#include <cstdlib>

namespace {

int DivideRounded(long long numerator, long long denominator)
{
    const long long half = denominator / 2;
    return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator
                                           : -((-numerator + half) / denominator));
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
