#include "toolkit/Jpeg.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/JpegDecode.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

// Far more than any JPEG of the largest picture accepted needs.
constexpr unsigned long long MaxFileSize = 256ull << 20;

} // namespace

void TJPEGImage::SetShownSize(int AWidth, int AHeight)
{
    shown_ = SIZE{AWidth, AHeight};
}

void TJPEGImage::Clear()
{
    data_.reset();
    width_ = height_ = 0;
    scale_ = 1;
    pixels_.SetSize(0, 0);
}

void TJPEGImage::LoadFromFile(const std::string& FileName)
{
    const bool wasEmpty = Empty();
    Clear();
    try {
        try {
            std::vector<unsigned char> bytes = ReadFileBytes(FileName, MaxFileSize);
            if (!bytes.empty()) {
                // Decoded from the bytes just read; kept afterwards for a finer scale later.
                Decode(bytes, 0);
                data_ = std::make_shared<const TKeptBytes>(std::move(bytes));
            }
        } catch (const std::bad_alloc&) {
            throw EInvalidGraphic("Not enough memory to load " + FileName);
        } catch (const EInvalidGraphic&) {
            throw;
        } catch (const Exception& error) {
            throw EInvalidGraphic(error.Message());
        }
    } catch (...) {
        Clear();
        if (!wasEmpty)
            Changed();
        throw;
    }
    Changed();
}

// Decodes the kept bytes at 1/scale into the pixels; 0 chooses the scale for the shown size. On
// failure the pixels are empty.
void TJPEGImage::Decode(const std::vector<unsigned char>& Data, int scale)
{
    JpegDecoder decoder(Data.data(), Data.size());
    if (!decoder.ReadHeader())
        throw EInvalidGraphic("Invalid JPEG picture: " + decoder.Error());
    if (scale == 0)
        scale = JpegScaleFor(decoder.FullWidth(), decoder.FullHeight(), shown_.cx, shown_.cy);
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
    width_ = decoder.FullWidth();
    height_ = decoder.FullHeight();
    scale_ = scale;
}

void TJPEGImage::Draw(TCanvas& Canvas, const RECT& Rect)
{
    if (Empty())
        return;
    const int width = Rect.right - Rect.left, height = Rect.bottom - Rect.top;
    const int finer = JpegScaleFor(width_, height_, width, height);
    if (finer < scale_) {
        try {
            std::vector<unsigned char> buffer;
            Decode(data_->Bytes(buffer), finer);
        } catch (const std::exception&) {
            // Out of memory, or the copy unreadable: nothing is drawn, and the next paint tries
            // again.
        }
    }
    DrawAveraged(pixels_, Canvas, Rect);
}

void TJPEGImage::CopyFrom(const TJPEGImage& Source)
{
    pixels_.CopyPixelsFrom(Source.pixels_);
    data_ = Source.data_;
    width_ = Source.width_;
    height_ = Source.height_;
    scale_ = Source.scale_;
    shown_ = Source.shown_;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->CopyFrom(*this);
    return copy;
}

void TJPEGImage::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    if (!Source) {
        Clear();
    } else if (auto* source = dynamic_cast<TJPEGImage*>(Source)) {
        CopyFrom(*source);
    } else {
        return TGraphic::Assign(Source);
    }
    Changed();
}
