#pragma once
// What a picture file's own headers say before any decoder sees its bytes: the Exif orientation
// a camera stores beside landscape pixels, and the pixel size of the common containers, so that a
// picture too large to decode is refused from a few bytes. Every read stays within the data given;
// damaged or missing headers give the defaults (upright, size unknown).

#include <cstddef>
#include <cstdint>

// Exif orientation (tag 274): 1 upright, 2 mirrored left to right, 3 turned 180 degrees,
// 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 to be turned 90 degrees
// clockwise to view, 7 mirrored along the other diagonal, 8 to be turned 90 degrees
// anticlockwise to view. Anything else counts as 1.
constexpr int Upright = 1;

// Whether the upright picture has the stored picture's width as its height.
constexpr bool OrientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The orientation in a TIFF structure (a TIFF file, or the body of an Exif block after its
// "Exif\0\0"): tag 274 of the first directory, in either byte order.
int TiffOrientation(const unsigned char* data, std::size_t size);
// The orientation of a JPEG file, from its first Exif APP1 segment before the first scan.
int JpegOrientation(const unsigned char* data, std::size_t size);
// The orientation of a JPEG, TIFF or PNG file (PNG's eXIf chunk); upright for anything else.
int PictureOrientation(const unsigned char* data, std::size_t size);

// Writes the upright form of a picture of 3-byte pixels stored with the orientation: `width` x
// `height` stored pixels from `source`, rows `sourceStride` bytes apart, into `target`, whose
// rows are `targetStride` bytes apart and whose size has the sides swapped where the
// orientation swaps them.
void OrientPixels(const unsigned char* source, std::size_t sourceStride, int width, int height,
                  int orientation, unsigned char* target, std::size_t targetStride);

// More images than any real icon holds; the platform's icon decoder decodes every one of them
// when it opens the file.
constexpr int MaxIconEntries = 256;

enum class PictureContainer { Unknown, Png, Gif, Icon, Tiff, Bmp, WebP };

struct PictureMeasure {
    // Unknown when the data is none of the containers read here, or their header is cut short.
    PictureContainer container = PictureContainer::Unknown;
    // The largest image's size.
    int width = 0;
    int height = 0;
    // The pixels a decoder decodes as it opens the file: those of every icon image, of a GIF's
    // logical screen and its first image.
    std::uint64_t openedPixels = 0;
    // An icon's images.
    int entries = 0;
    // A GIF: the bytes up to the end of its first image, which is all that is shown; 0 when the
    // first image is not whole.
    std::size_t firstImageEnd = 0;
};

PictureMeasure MeasurePicture(const unsigned char* data, std::size_t size);
