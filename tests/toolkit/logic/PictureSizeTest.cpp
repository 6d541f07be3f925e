// The size a picture is kept at behind a smaller window.
#include "toolkit/logic/PictureSize.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PictureSizeTest, CoversTheShownSizeWithTheProportionsKept)
{
    struct Case {
        int fullWidth, fullHeight, shownWidth, shownHeight;
        PictureSize kept;
    };
    const Case cases[] = {
        {6000, 4000, 162, 122, {183, 122}},   // the height decides
        {6000, 4000, 300, 100, {300, 200}},   // the width decides
        {6000, 4000, 0, 0, {6000, 4000}},     // nothing shown yet: all of it
        {6000, 4000, 6000, 10, {6000, 4000}}, // as wide as the picture
        {200, 100, 400, 300, {200, 100}},     // never enlarged
        {4000, 3, 100, 1, {1334, 1}},         // a thin picture: one row decides
        {7, 5, 3, 3, {5, 3}},                 // rounded up: 4.2 columns need 5
        {65000, 65000, 1, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        const PictureSize kept =
            PictureSizeFor(c.fullWidth, c.fullHeight, c.shownWidth, c.shownHeight);
        EXPECT_EQ(kept, c.kept) << c.fullWidth << 'x' << c.fullHeight << " shown " << c.shownWidth
                                << 'x' << c.shownHeight << ": " << kept.width << 'x' << kept.height;
        EXPECT_TRUE(kept == PictureSize(c.fullWidth, c.fullHeight) ||
                    (kept.width >= c.shownWidth && kept.height >= c.shownHeight));
    }
}

} // namespace

namespace {

TEST(PictureSizeTest, WithinALimitKeepsTheSizeOrTheLargestOfItsProportionsThatFits)
{
    struct Case {
        int width, height, maxWidth, maxHeight;
        PictureSize fitted;
    };
    const Case cases[] = {
        {641, 481, 1280, 1000, {641, 481}},     // fits: unchanged
        {1280, 1000, 1280, 1000, {1280, 1000}}, // exactly
        {3000, 2000, 1272, 967, {1272, 848}},   // too wide: the width decides
        {400, 3000, 1272, 967, {128, 967}},     // too tall: the height decides
        {6000, 4000, 1272, 80, {120, 80}},      // both too large
        {50000, 1, 100, 100, {100, 1}},         // never below one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(c.fitted, PictureSizeWithin(c.width, c.height, c.maxWidth, c.maxHeight));
    }
}

} // namespace
