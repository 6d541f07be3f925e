#include "toolkit/Jpeg.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/JpegDecode.h"

#include <new>
#include <vector>

namespace {

// Far more than any JPEG of the largest picture accepted needs.
constexpr unsigned long long MaxFileSize = 256ull << 20;

} // namespace

void TJPEGImage::LoadFromFile(const std::string& FileName)
{
    const bool wasEmpty = Empty();
    pixels_.SetSize(0, 0);
    try {
        try {
            const std::vector<unsigned char> data = ReadFileBytes(FileName, MaxFileSize);
            if (!data.empty())
                Decode(data);
        } catch (const std::bad_alloc&) {
            throw EInvalidGraphic("Not enough memory to load " + FileName);
        } catch (const EInvalidGraphic&) {
            throw;
        } catch (const Exception& error) {
            throw EInvalidGraphic(error.Message());
        }
    } catch (...) {
        pixels_.SetSize(0, 0);
        if (!wasEmpty)
            Changed();
        throw;
    }
    Changed();
}

void TJPEGImage::Decode(const std::vector<unsigned char>& Data)
{
    JpegDecoder decoder(Data.data(), Data.size());
    if (!decoder.ReadHeader())
        throw EInvalidGraphic("Invalid JPEG picture: " + decoder.Error());
    pixels_.SetPixelFormat(pf24bit);
    try {
        pixels_.SetSize(decoder.Width(), decoder.Height());
    } catch (const Exception&) {
        throw EInvalidGraphic("Not enough memory for a picture of " +
                              std::to_string(decoder.Width()) + " x " +
                              std::to_string(decoder.Height()) + " pixels");
    }
    if (!decoder.Decode(pixels_.ScanLine(0), pixels_.BytesPerLine()))
        throw EInvalidGraphic("Invalid JPEG picture: " + decoder.Error());
}

void TJPEGImage::Draw(TCanvas& Canvas, const RECT& Rect)
{
    if (Empty())
        return;
    HDC target = Canvas.Handle();
    const SavedDC targetState(target);
    SetStretchBltMode(target, HALFTONE);
    // Halftone mode needs the brush origin set after it.
    SetBrushOrgEx(target, 0, 0, nullptr);
    StretchBlt(target, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top,
               pixels_.Canvas()->Handle(), 0, 0, Width(), Height(),
               static_cast<DWORD>(Canvas.CopyMode()));
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->pixels_.CopyPixelsFrom(pixels_);
    return copy;
}

void TJPEGImage::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    if (!Source) {
        pixels_.SetSize(0, 0);
    } else if (auto* source = dynamic_cast<TJPEGImage*>(Source)) {
        pixels_.CopyPixelsFrom(source->pixels_);
    } else {
        return TGraphic::Assign(Source);
    }
    Changed();
}
