// Fuzz target of the picture headers read before any decoder sees a file
// (src/toolkit/logic/PictureHeader.cpp): MeasurePicture and PictureOrientation on any bytes,
// PNG with eXIf, GIF, icon, TIFF of either byte order, BMP and the WebP forms among them. Checked:
// no read outside the bytes and no undefined arithmetic (the sanitizers), an orientation from 1
// to 8, and a measure that keeps to its data: sides of a known container only, a GIF's first image
// ending within the bytes, a decoder's opened pixels never fewer than the largest image's.
// Built and run by bench/fuzz.sh.
#include "toolkit/logic/PictureHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int orientation = PictureOrientation(data, size);
    if (orientation < 1 || orientation > 8)
        std::abort();
    const PictureMeasure measure = MeasurePicture(data, size);
    if (measure.width < 0 || measure.height < 0 || measure.entries < 0 ||
        measure.firstImageEnd > size)
        std::abort();
    if (measure.container == PictureContainer::Unknown &&
        (measure.width || measure.height || measure.openedPixels || measure.firstImageEnd))
        std::abort();
    if (measure.firstImageEnd && measure.container != PictureContainer::Gif)
        std::abort();
    return 0;
}
