#include "toolkit/ScaledPicture.h"

#include "toolkit/Graphics.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/PictureHeader.h"

#include <algorithm>
#include <new>
#include <typeinfo>
#include <utility>

namespace {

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

TKeptBytes::TKeptBytes(std::vector<unsigned char>&& Bytes) : size_(Bytes.size())
{
    if (size_ > KeptInMemoryMax)
        copy_ = PrivateCopy(Bytes);
    if (!copy_)
        bytes_ = std::move(Bytes);
}

const std::vector<unsigned char>& TKeptBytes::Bytes(std::vector<unsigned char>& Buffer) const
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

void TScaledPicture::SetShownSize(int AWidth, int AHeight)
{
    shown_ = SIZE{AWidth, AHeight};
}

void TScaledPicture::Clear()
{
    data_.reset();
    width_ = height_ = 0;
    pixels_.SetSize(0, 0);
}

void TScaledPicture::SetUpright(int Orientation, int StoredWidth, int StoredHeight)
{
    const bool swapped = OrientationSwapsSides(Orientation);
    if (Orientation != Upright && !pixels_.Empty()) {
        // The pixels kept are of the window's size: turning them costs little.
        try {
            TBitmap upright;
            upright.SetPixelFormat(pf24bit);
            upright.SetSize(swapped ? pixels_.Height() : pixels_.Width(),
                            swapped ? pixels_.Width() : pixels_.Height());
            OrientPixels(pixels_.ScanLine(0), pixels_.BytesPerLine(), pixels_.Width(),
                         pixels_.Height(), Orientation, upright.ScanLine(0),
                         upright.BytesPerLine());
            pixels_.SetSize(0, 0);
            pixels_.CopyPixelsFrom(upright);
        } catch (const std::exception&) {
            // No pixels rather than sideways ones, as after any failed decode.
            pixels_.SetSize(0, 0);
            throw EInvalidGraphic("Not enough memory to turn the picture upright");
        }
    }
    width_ = swapped ? StoredHeight : StoredWidth;
    height_ = swapped ? StoredWidth : StoredHeight;
}

void TScaledPicture::LoadFromFile(const std::string& FileName)
{
    const bool wasEmpty = Empty();
    Clear();
    try {
        try {
            std::vector<unsigned char> bytes = ReadFileBytes(FileName, maxFileSize_);
            if (!bytes.empty()) {
                // Decoded from the bytes just read; kept afterwards for finer pixels later.
                Decode(bytes, shown_);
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

void TScaledPicture::Draw(TCanvas& Canvas, const RECT& Rect)
{
    if (Empty())
        return;
    const SIZE shown{Rect.right - Rect.left, Rect.bottom - Rect.top};
    if (WantsFinerFor(shown)) {
        try {
            std::vector<unsigned char> buffer;
            Decode(data_->Bytes(buffer), shown);
        } catch (const std::exception&) {
            // Out of memory, or the copy unreadable: nothing is drawn, and the next paint tries
            // again.
        }
    }
    DrawAveraged(pixels_, Canvas, Rect);
}

void TScaledPicture::CopyFrom(const TScaledPicture& Source)
{
    pixels_.CopyPixelsFrom(Source.pixels_);
    data_ = Source.data_;
    width_ = Source.width_;
    height_ = Source.height_;
    shown_ = Source.shown_;
}

std::unique_ptr<TGraphic> TScaledPicture::Clone() const
{
    std::unique_ptr<TScaledPicture> copy = NewEmpty();
    copy->CopyFrom(*this);
    return copy;
}

void TScaledPicture::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    auto* source = dynamic_cast<TScaledPicture*>(Source);
    if (!Source) {
        Clear();
    } else if (source && typeid(*source) == typeid(*this)) {
        CopyFrom(*source);
    } else {
        return TGraphic::Assign(Source);
    }
    Changed();
}
