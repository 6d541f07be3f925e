#include "toolkit/logic/PictureSize.h"

#include <algorithm>
#include <cstdint>

namespace {

// a * b / c rounded up, without overflow for picture sizes.
int ScaledUp(int a, int b, int c)
{
    return static_cast<int>((std::int64_t{a} * b + c - 1) / c);
}

} // namespace

PictureSize PictureSizeFor(int fullWidth, int fullHeight, int shownWidth, int shownHeight)
{
    const PictureSize full{fullWidth, fullHeight};
    if (fullWidth <= 0 || fullHeight <= 0 || (shownWidth <= 0 && shownHeight <= 0))
        return full;
    shownWidth = std::max(shownWidth, 1);
    shownHeight = std::max(shownHeight, 1);
    if (shownWidth >= fullWidth || shownHeight >= fullHeight)
        return full;
    // The direction that needs the larger share of its pixels decides.
    PictureSize kept{};
    if (std::int64_t{shownWidth} * fullHeight >= std::int64_t{shownHeight} * fullWidth)
        kept = {shownWidth, ScaledUp(fullHeight, shownWidth, fullWidth)};
    else
        kept = {ScaledUp(fullWidth, shownHeight, fullHeight), shownHeight};
    return {std::clamp(kept.width, 1, fullWidth), std::clamp(kept.height, 1, fullHeight)};
}

PictureSize PictureSizeWithin(int width, int height, int maxWidth, int maxHeight)
{
    maxWidth = std::max(maxWidth, 1);
    maxHeight = std::max(maxHeight, 1);
    if (width <= maxWidth && height <= maxHeight)
        return {width, height};
    // The direction that overshoots by the larger share decides.
    if (std::int64_t{width} * maxHeight >= std::int64_t{height} * maxWidth)
        return {maxWidth, std::max(1, static_cast<int>(std::int64_t{height} * maxWidth / width))};
    return {std::max(1, static_cast<int>(std::int64_t{width} * maxHeight / height)), maxHeight};
}
