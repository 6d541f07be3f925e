#include "toolkit/Jpeg.h"

#include "toolkit/Handles.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/JpegDecode.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

// Far more than any JPEG of the largest picture accepted needs.
constexpr unsigned long long MaxFileSize = 256ull << 20;
// A picture of the window's size is far smaller; a camera's photograph is several times larger
// than the pixels a window keeps of it.
constexpr size_t KeptInMemoryMax = 1u << 20;

// A copy of the bytes in a temporary file that only this process can open, deleted when the last
// handle closes (at the latest when the process ends). None if the temporary folder refuses it.
KernelHandle PrivateCopy(const std::vector<unsigned char>& Bytes)
{
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    wchar_t name[MAX_PATH];
    if (length == 0 || length > MAX_PATH || !GetTempFileNameW(folder, L"QIM", 0, name))
        return {};
    KernelHandle file(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file) {
        DeleteFileW(name);
        return {};
    }
    size_t done = 0;
    while (done < Bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(Bytes.size() - done, 1u << 24));
        if (!WriteFile(file.Get(), Bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return {};
        done += written;
    }
    return file;
}

} // namespace

// The compressed bytes, in memory or in a private copy.
class TJPEGImage::Source {
public:
    explicit Source(std::vector<unsigned char>&& Bytes) : size_(Bytes.size())
    {
        if (size_ > KeptInMemoryMax)
            copy_ = PrivateCopy(Bytes);
        if (!copy_)
            bytes_ = std::move(Bytes);
    }

    // The kept bytes, or those of the copy read into Buffer.
    const std::vector<unsigned char>& Bytes(std::vector<unsigned char>& Buffer) const
    {
        if (!copy_)
            return bytes_;
        Buffer.resize(size_);
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(copy_.Get(), start, nullptr, FILE_BEGIN))
            RaiseLastOSError("SetFilePointerEx");
        size_t done = 0;
        while (done < size_) {
            DWORD read = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size_ - done, 1u << 24));
            if (!ReadFile(copy_.Get(), Buffer.data() + done, chunk, &read, nullptr))
                RaiseLastOSError("ReadFile");
            if (read == 0)
                throw EInvalidGraphic("The picture's temporary copy is cut short");
            done += read;
        }
        return Buffer;
    }

private:
    size_t size_;
    std::vector<unsigned char> bytes_;
    KernelHandle copy_;
};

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
                data_ = std::make_shared<const Source>(std::move(bytes));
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
    if (pixels_.Empty())
        return;
    HDC target = Canvas.Handle();
    const SavedDC targetState(target);
    SetStretchBltMode(target, HALFTONE);
    // Halftone mode needs the brush origin set after it.
    SetBrushOrgEx(target, 0, 0, nullptr);
    StretchBlt(target, Rect.left, Rect.top, width, height, pixels_.Canvas()->Handle(), 0, 0,
               pixels_.Width(), pixels_.Height(), static_cast<DWORD>(Canvas.CopyMode()));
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
