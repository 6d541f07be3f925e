#include "toolkit/Jpeg.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/JpegDecode.h"
#include "toolkit/logic/PictureHeader.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

// Far more than any JPEG of the largest picture accepted needs.
constexpr unsigned long long MaxFileSize = 256ull << 20;

} // namespace

TJPEGImage::TJPEGImage() : TScaledPicture(MaxFileSize) {}

void TJPEGImage::Clear()
{
    TScaledPicture::Clear();
    scale_ = 1;
}

// Decodes the bytes at the coarsest scale that covers the shown size, and turns the decoded
// pixels upright as the camera's orientation tag says.
void TJPEGImage::Decode(const std::vector<unsigned char>& Data, SIZE Shown)
{
    JpegDecoder decoder(Data.data(), Data.size());
    if (!decoder.ReadHeader())
        throw EInvalidGraphic("Invalid JPEG picture: " + decoder.Error());
    const int orientation = JpegOrientation(Data.data(), Data.size());
    const SIZE stored = OrientationSwapsSides(orientation) ? SIZE{Shown.cy, Shown.cx} : Shown;
    const int scale = JpegScaleFor(decoder.FullWidth(), decoder.FullHeight(), stored.cx, stored.cy);
    if (!decoder.SetScale(scale))
        throw EInvalidGraphic("Invalid JPEG picture: " + decoder.Error());
    // The old pixels go first: a photograph's pixels at two scales at once may not fit.
    pixels_.SetSize(0, 0);
    pixels_.SetPixelFormat(pf24bit);
    try {
        pixels_.SetSize(decoder.Width(), decoder.Height());
    } catch (const Exception&) {
        throw EInvalidGraphic("Not enough memory for a picture of " +
                              std::to_string(decoder.Width()) + " x " +
                              std::to_string(decoder.Height()) + " pixels");
    }
    if (!decoder.Decode(pixels_.ScanLine(0), pixels_.BytesPerLine())) {
        pixels_.SetSize(0, 0);
        throw EInvalidGraphic("Invalid JPEG picture: " + decoder.Error());
    }
    SetUpright(orientation, decoder.FullWidth(), decoder.FullHeight());
    scale_ = scale;
}

bool TJPEGImage::WantsFinerFor(SIZE Shown) const
{
    return JpegScaleFor(width_, height_, Shown.cx, Shown.cy) < scale_;
}

void TJPEGImage::CopyFrom(const TScaledPicture& Source)
{
    TScaledPicture::CopyFrom(Source);
    scale_ = static_cast<const TJPEGImage&>(Source).scale_;
}

std::unique_ptr<TScaledPicture> TJPEGImage::NewEmpty() const
{
    return std::make_unique<TJPEGImage>();
}
