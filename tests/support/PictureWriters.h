#pragma once
// Picture files of the imaging component's formats, written here byte by byte so that the tests
// depend on no encoder: PNG with stored (uncompressed) deflate blocks, GIF with codes that never
// grow past 9 bits, uncompressed TIFF and icons of 32-bit images; and Windows bitmaps of every
// depth, either row order and bit fields.

#include <windows.h>

#include <functional>
#include <vector>

struct Rgba {
    unsigned char r, g, b, a;
};
using RgbaPixel = std::function<Rgba(int x, int y)>;

enum class PngKind {
    Palette8,   // 8-bit palette (colour type 3); the pixels' colours must be at most 256
    Grey8,      // 8-bit grey (type 0) from the red sample
    Rgb16,      // 16 bits a sample (type 2)
    Rgba8,      // with alpha (type 6)
    Interlaced, // 8-bit RGB, Adam7 interlaced
};
std::vector<unsigned char> PngFile(int width, int height, PngKind kind, const RgbaPixel& pixel);
// Makes a PNG file's header claim another size, its checksum kept right.
void SetPngSize(std::vector<unsigned char>& png, int width, int height);

// A valid black PNG of one bit a pixel, compressed with deflate's fixed codes: a few hundred
// kilobytes for 16000 x 16000 pixels, which a decoder inflates to gigabytes.
std::vector<unsigned char> BlackPngFile(int width, int height);

// An animated GIF whose frames each cover the whole picture; colours of all frames at most 256.
std::vector<unsigned char> GifFile(int width, int height, const std::vector<RgbaPixel>& frames);
// A little-endian TIFF of uncompressed 8-bit RGB pages, each of its own size and, where not 0,
// with an Exif orientation tag.
struct TiffPage {
    int width, height;
    RgbaPixel pixel;
    int orientation = 0;
};
std::vector<unsigned char> TiffFile(const std::vector<TiffPage>& pages);
// An icon of 32-bit images with alpha (sides up to 256).
std::vector<unsigned char> IconFile(const std::vector<TiffPage>& images);

// A Windows bitmap file of 1, 4, 8, 16, 24 or 32 bits, stored bottom-up or top-down (a negative
// height). 1-, 4- and 8-bit files get the palette given (the pixels must use only its colours);
// `bitFields` writes 16- and 32-bit files with the masks of 5-6-5 and 8-8-8 bits.
std::vector<unsigned char> WindowsBitmapFile(int width, int height, int bitCount, bool topDown,
                                             bool bitFields, const std::vector<COLORREF>& palette,
                                             const std::function<COLORREF(int x, int y)>& pixel);
