#pragma once
// The size a picture is kept at when it is decoded for a smaller window.

// The smallest size of the picture's proportions that still has at least as many pixels as shown
// in each direction, never more than the picture's own; the whole picture when nothing is shown
// yet (0 x 0).
struct PictureSize {
    int width;
    int height;
    bool operator==(const PictureSize&) const = default;
};
PictureSize PictureSizeFor(int fullWidth, int fullHeight, int shownWidth, int shownHeight);

// The size asked for where it lies within the largest size allowed, else the largest size of its
// proportions that does (at least 1 x 1).
PictureSize PictureSizeWithin(int width, int height, int maxWidth, int maxHeight);
