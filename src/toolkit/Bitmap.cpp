#include "toolkit/Bitmap.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/BitmapFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Larger than any bitmap worth showing.
constexpr unsigned long long MaxFileSize = 512ull << 20;

int BytesPerPixel(TPixelFormat format)
{
    return format == pf24bit ? 3 : 4;
}

// Rows of a DIB are padded to whole 32-bit words.
std::size_t RowBytes(int width, TPixelFormat format)
{
    const std::size_t bits = static_cast<std::size_t>(width) * BytesPerPixel(format) * 8;
    return (bits + 31) / 32 * 4;
}

// Copies `count` pixels between rows of possibly different formats; the fourth byte of a 32-bit
// pixel made from a 24-bit one is 0, as GDI leaves it.
void ConvertRow(const unsigned char* source, TPixelFormat sourceFormat, unsigned char* target,
                TPixelFormat targetFormat, int count)
{
    const int from = BytesPerPixel(sourceFormat);
    const int to = BytesPerPixel(targetFormat);
    if (from == to) {
        std::memcpy(target, source, static_cast<std::size_t>(count) * from);
        return;
    }
    for (int x = 0; x < count; ++x, source += from, target += to) {
        target[0] = source[0];
        target[1] = source[1];
        target[2] = source[2];
        if (to == 4)
            target[3] = 0;
    }
}

} // namespace

// ---- TBitmapCanvas

TBitmapCanvas::~TBitmapCanvas()
{
    FreeHandle();
}

void TBitmapCanvas::CreateHandle()
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        RaiseLastOSError("CreateCompatibleDC");
    dc_.Reset(dc);
    // An empty bitmap has no DIB: the DC keeps its own 1 x 1 bitmap and drawing goes nowhere.
    // The saved state gives the DC its own bitmap back before it is deleted.
    selection_.emplace(dc);
    if (bitmap_.Handle())
        SelectObject(dc, bitmap_.Handle());
    SetHandle(dc);
}

void TBitmapCanvas::FreeHandle()
{
    if (!dc_)
        return;
    SetHandle(nullptr);
    selection_.reset();
    dc_.Reset();
}

// ---- TBitmap

TBitmap::TBitmap(int AWidth, int AHeight, TPixelFormat AFormat)
{
    Recreate(AWidth, AHeight, AFormat);
}

TBitmap::~TBitmap()
{
    // The DC lets go of the DIB before the DIB is deleted.
    canvas_.reset();
}

BitmapHandle TBitmap::Recreate(int width, int height, TPixelFormat format)
{
    if (canvas_)
        canvas_->FreeHandle();
    BitmapHandle old = std::move(dib_);
    bits_ = nullptr;
    stride_ = 0;
    width_ = height_ = 0;
    format_ = format;
    if (width <= 0 || height <= 0)
        return old;

    const std::size_t stride = RowBytes(width, format);
    // GDI addresses a DIB's bytes with 32-bit sizes.
    if (stride > 0x7FFFFFFF / static_cast<std::size_t>(height))
        throw EInvalidGraphic("Bitmap is too large");
    void* bits = nullptr;
    dib_ = NewTopDownDib(width, height, static_cast<int>(BytesPerPixel(format) * 8), &bits);
    bits_ = static_cast<unsigned char*>(bits);
    stride_ = stride;
    width_ = width;
    height_ = height;
    return old;
}

void TBitmap::SetSize(int AWidth, int AHeight)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth == 0 || AHeight == 0)
        AWidth = AHeight = 0;
    if (AWidth == width_ && AHeight == height_)
        return;
    if (canvas_ && canvas_->HandleAllocated())
        GdiFlush();
    const unsigned char* oldBits = bits_;
    const std::size_t oldStride = stride_;
    const int oldWidth = width_;
    const int oldHeight = height_;
    const BitmapHandle old = Recreate(AWidth, AHeight, format_);
    if (oldBits && bits_) {
        const int columns = std::min(oldWidth, width_);
        const int rows = std::min(oldHeight, height_);
        for (int y = 0; y < rows; ++y)
            ConvertRow(oldBits + y * oldStride, format_, bits_ + y * stride_, format_, columns);
    }
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value)
{
    if (Value == format_)
        return;
    if (canvas_ && canvas_->HandleAllocated())
        GdiFlush();
    const unsigned char* oldBits = bits_;
    const std::size_t oldStride = stride_;
    const TPixelFormat oldFormat = format_;
    const BitmapHandle old = Recreate(width_, height_, Value);
    if (oldBits && bits_) {
        for (int y = 0; y < height_; ++y)
            ConvertRow(oldBits + y * oldStride, oldFormat, bits_ + y * stride_, format_, width_);
    }
    Changed();
}

unsigned char* TBitmap::ScanLine(int y)
{
    if (y < 0 || y >= height_)
        throw EInvalidOperation("Scan line index out of range");
    // Drawing through the canvas may still be queued; the bytes must show it.
    if (canvas_ && canvas_->HandleAllocated())
        GdiFlush();
    return bits_ + static_cast<std::size_t>(y) * stride_;
}

TBitmapCanvas* TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<TBitmapCanvas>(*this);
    return canvas_.get();
}

void TBitmap::Draw(TCanvas& ACanvas, const RECT& Rect)
{
    if (Empty())
        return;
    HDC target = ACanvas.Handle();
    HDC source = Canvas()->Handle();
    // Whole pixels only: the default mode would AND shrunk rows together, HALFTONE is slow.
    const int oldMode = SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, source,
               0, 0, width_, height_, static_cast<DWORD>(ACanvas.CopyMode()));
    SetStretchBltMode(target, oldMode);
}

void TBitmap::LoadFromFile(const std::string& FileName)
{
    // A failed load leaves the bitmap empty.
    Recreate(0, 0, pfDevice);
    std::vector<unsigned char> bytes;
    try {
        bytes = ReadFileBytes(FileName, MaxFileSize);
    } catch (const Exception&) {
        Changed();
        throw EInvalidGraphic("Bitmap image is not valid");
    }
    if (bytes.empty()) {
        Changed();
        return;
    }
    // The platform's loader reads past the end of a file that is shorter than its headers say.
    // It is given the full path: with a bare name Wine's loader finds a file of that name beside
    // the program before the one in the current folder that was just read.
    const std::wstring path = FullPathName(Wide(FileName));
    const BitmapHandle loaded(
        BitmapFileIsComplete(bytes)
            ? static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                              LR_LOADFROMFILE | LR_CREATEDIBSECTION))
            : nullptr);
    DIBSECTION section{};
    if (!loaded || GetObjectW(loaded.Get(), sizeof section, &section) != sizeof section ||
        section.dsBm.bmWidth <= 0 || section.dsBm.bmHeight == 0) {
        Changed();
        throw EInvalidGraphic("Bitmap image is not valid");
    }
    const int width = section.dsBm.bmWidth;
    const int height = section.dsBm.bmHeight < 0 ? -section.dsBm.bmHeight : section.dsBm.bmHeight;
    try {
        Recreate(width, height, section.dsBm.bmBitsPixel == 24 ? pf24bit : pfDevice);
        // GDI turns any depth, palette or row order into this bitmap's top-down rows.
        MemoryDCHandle sourceDC(CreateCompatibleDC(nullptr));
        if (!sourceDC)
            RaiseLastOSError("CreateCompatibleDC");
        const SavedDC selection(sourceDC.Get());
        SelectObject(sourceDC.Get(), loaded.Get());
        if (!BitBlt(Canvas()->Handle(), 0, 0, width, height, sourceDC.Get(), 0, 0, SRCCOPY))
            RaiseLastOSError("BitBlt");
        GdiFlush();
    } catch (const Exception&) {
        Recreate(0, 0, pfDevice);
        Changed();
        throw EInvalidGraphic("Bitmap image is not valid");
    }
    Changed();
}

void TBitmap::CopyPixelsFrom(const TBitmap& Source)
{
    GdiFlush();
    Recreate(Source.width_, Source.height_, Source.format_);
    if (bits_)
        std::memcpy(bits_, Source.bits_, stride_ * static_cast<std::size_t>(height_));
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    auto copy = std::make_unique<TBitmap>();
    copy->CopyPixelsFrom(*this);
    return copy;
}

void TBitmap::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    if (!Source) {
        Recreate(0, 0, format_);
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
        CopyPixelsFrom(*bitmap);
    } else if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
        Recreate(graphic->Width(), graphic->Height(), pf24bit);
        if (!Empty())
            graphic->Draw(*Canvas(), RECT{0, 0, width_, height_});
        GdiFlush();
    } else {
        return TGraphic::Assign(Source);
    }
    Changed();
}
