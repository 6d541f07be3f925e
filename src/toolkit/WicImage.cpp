#include "toolkit/WicImage.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/JpegDecode.h"
#include "toolkit/logic/PictureHeader.h"
#include "toolkit/logic/PictureSize.h"

// The GUIDs of the imaging component are defined here rather than taken from its import library:
// the program loads the component through COM only.
#include <initguid.h>

#include <wincodec.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <utility>

namespace {

// A picture of the largest size accepted stored without compression is about this large.
constexpr unsigned long long MaxFileSize = 512ull << 20;
// Rows converted at a time: the full-size picture is never held in 32-bit form.
constexpr int BandRows = 64;

// One reference to a COM object, released at the end of its scope.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* object) : object_(object) {}
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ~ComPtr() { Reset(); }

    T* operator->() const { return object_; }
    T* Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For a call that hands out a new reference.
    T** Out()
    {
        Reset();
        return &object_;
    }
    void Reset()
    {
        if (object_)
            std::exchange(object_, nullptr)->Release();
    }

private:
    T* object_ = nullptr;
};

// COM on the calling thread for the scope (the GUI thread and the read-ahead's own thread both
// decode). A thread that already has COM keeps it as it is.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

void Check(HRESULT result, const char* step)
{
    if (SUCCEEDED(result))
        return;
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(result));
    throw EInvalidGraphic(std::string("Invalid picture: ") + step + " failed (0x" + code + ")");
}

ComPtr<IWICImagingFactory> NewFactory()
{
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           __uuidof(IWICImagingFactory), reinterpret_cast<void**>(factory.Out())),
          "Creating the imaging factory");
    return factory;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The extensions a decoder declares, separated by commas (by semicolons under some versions of
// Wine): ".png,.PNG" as ".png", without repeats.
std::vector<std::string> ExtensionsOf(IWICBitmapDecoderInfo& info)
{
    UINT length = 0;
    if (FAILED(info.GetFileExtensions(0, nullptr, &length)) || length == 0)
        return {};
    std::wstring text(length, L'\0');
    if (FAILED(info.GetFileExtensions(length, text.data(), &length)))
        return {};
    text.resize(wcsnlen(text.c_str(), text.size()));
    std::vector<std::string> extensions;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(L",;", start), text.size());
        std::string extension = LowerAscii(Utf8(text.substr(start, end - start)));
        extension.erase(std::remove(extension.begin(), extension.end(), ' '), extension.end());
        if (extension.size() > 1 && extension[0] == '.' &&
            std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(std::move(extension));
        start = end + 1;
    }
    return extensions;
}

// What the installed decoders read. The JPEG and bitmap decoders' files go to the classes of
// their own, every extension those decoders declare included.
struct Catalogue {
    std::vector<TPictureFormat> formats;
    std::vector<std::string> jpeg{".jpg", ".jpeg", ".jpe"};
    std::vector<std::string> bitmap{".bmp"};
};

Catalogue FindFormats()
{
    const ComScope com;
    Catalogue catalogue;
    try {
        const ComPtr<IWICImagingFactory> factory = NewFactory();
        ComPtr<IEnumUnknown> components;
        if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault,
                                                      components.Out())))
            return catalogue;
        std::vector<TPictureFormat> formats;
        std::vector<std::string> known;
        const auto isKnown = [&](const std::string& extension) {
            return std::find(known.begin(), known.end(), extension) != known.end();
        };
        IUnknown* item = nullptr;
        ULONG fetched = 0;
        std::vector<std::vector<std::string>> others;
        while (components->Next(1, &item, &fetched) == S_OK && item) {
            const ComPtr<IUnknown> component(item);
            ComPtr<IWICBitmapDecoderInfo> info;
            if (FAILED(component->QueryInterface(__uuidof(IWICBitmapDecoderInfo),
                                                 reinterpret_cast<void**>(info.Out()))))
                continue;
            std::vector<std::string> extensions = ExtensionsOf(*info.Get());
            const auto declares = [&](const char* extension) {
                return std::find(extensions.begin(), extensions.end(), extension) !=
                       extensions.end();
            };
            std::vector<std::string>* own = declares(".jpg") || declares(".jpeg") ? &catalogue.jpeg
                                            : declares(".bmp") ? &catalogue.bitmap
                                                               : nullptr;
            if (!own) {
                others.push_back(std::move(extensions));
                continue;
            }
            for (std::string& extension : extensions)
                if (std::find(own->begin(), own->end(), extension) == own->end())
                    own->push_back(std::move(extension));
        }
        known = catalogue.jpeg;
        known.insert(known.end(), catalogue.bitmap.begin(), catalogue.bitmap.end());
        for (std::vector<std::string>& extensions : others) {
            // Another decoder of the same files adds nothing to choose from.
            std::erase_if(extensions, isKnown);
            if (extensions.empty())
                continue;
            known.insert(known.end(), extensions.begin(), extensions.end());
            std::string name = extensions.front().substr(1);
            for (char& c : name)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            formats.push_back(TPictureFormat{std::move(name), std::move(extensions)});
        }
        catalogue.formats = std::move(formats);
    } catch (const Exception&) {
    }
    return catalogue;
}

const Catalogue& Installed()
{
    static const Catalogue catalogue = FindFormats();
    return catalogue;
}

// The frame shown: the largest image of an icon, the first frame or page of anything else.
ComPtr<IWICBitmapFrameDecode> ShownFrame(IWICBitmapDecoder& decoder)
{
    UINT count = 0;
    Check(decoder.GetFrameCount(&count), "Counting the frames");
    if (count == 0)
        throw EInvalidGraphic("Invalid picture: no frame");
    GUID container{};
    const bool icon =
        SUCCEEDED(decoder.GetContainerFormat(&container)) && container == GUID_ContainerFormatIco;
    ComPtr<IWICBitmapFrameDecode> chosen;
    unsigned long long chosenArea = 0;
    for (UINT index = 0; index < (icon ? count : 1); ++index) {
        ComPtr<IWICBitmapFrameDecode> frame;
        Check(decoder.GetFrame(index, frame.Out()), "Reading a frame");
        UINT width = 0, height = 0;
        Check(frame->GetSize(&width, &height), "Reading the size");
        const unsigned long long area = static_cast<unsigned long long>(width) * height;
        if (!chosen || area > chosenArea) {
            chosenArea = area;
            std::swap(chosen, frame);
        }
    }
    return chosen;
}

// The Exif orientation of the frame, from its metadata where the platform exposes it (JPEG XR,
// HEIF and whatever its codecs know), else from the file's own headers (TIFF, PNG's eXIf chunk).
int FrameOrientation(IWICBitmapFrameDecode& frame, const std::vector<unsigned char>& data)
{
    ComPtr<IWICMetadataQueryReader> metadata;
    if (SUCCEEDED(frame.GetMetadataQueryReader(metadata.Out()))) {
        PROPVARIANT value;
        PropVariantInit(&value);
        if (SUCCEEDED(metadata->GetMetadataByName(L"System.Photo.Orientation", &value))) {
            const int orientation = value.vt == VT_UI2 ? value.uiVal : 0;
            PropVariantClear(&value);
            if (orientation >= 1 && orientation <= 8)
                return orientation;
        }
    }
    return PictureOrientation(data.data(), data.size());
}

std::string PixelsText(unsigned long long width, unsigned long long height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Refuses, from the container's own header, a picture that the platform's decoder would spend
// gigabytes and seconds on before its size could be asked: PNG's decoder inflates the whole
// image, GIF's decodes every frame and the icon decoder every image as the decoder is made.
// Gives the bytes to decode: for a GIF only its first image, the one shown. Containers not read
// here have their size checked once the decoder is made.
std::vector<unsigned char> MeasuredBytes(const std::vector<unsigned char>& Data)
{
    const PictureMeasure measure = MeasurePicture(Data.data(), Data.size());
    if (measure.entries > MaxIconEntries)
        throw EInvalidGraphic("Invalid picture: an icon of " + std::to_string(measure.entries) +
                              " images");
    if (std::uint64_t(measure.width) * std::uint64_t(measure.height) > MaxJpegPixels ||
        measure.openedPixels > MaxJpegPixels)
        throw EInvalidGraphic("Invalid picture: " + PixelsText(measure.width, measure.height));
    if (measure.container != PictureContainer::Gif || measure.firstImageEnd == 0)
        return {};
    std::vector<unsigned char> first(
        Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(measure.firstImageEnd));
    first.push_back(0x3B); // the trailer
    return first;
}

// Premultiplied blue, green, red, alpha over the background colour, into blue, green, red.
void ComposeRow(const unsigned char* source, unsigned char* target, int count, COLORREF back)
{
    const unsigned backBlue = GetBValue(back), backGreen = GetGValue(back),
                   backRed = GetRValue(back);
    for (int x = 0; x < count; ++x, source += 4, target += 3) {
        const unsigned cover = 255u - source[3];
        target[0] = static_cast<unsigned char>(source[0] + (backBlue * cover + 127) / 255);
        target[1] = static_cast<unsigned char>(source[1] + (backGreen * cover + 127) / 255);
        target[2] = static_cast<unsigned char>(source[2] + (backRed * cover + 127) / 255);
    }
}

} // namespace

const std::vector<TPictureFormat>& TWICImage::Formats()
{
    return Installed().formats;
}

const std::vector<std::string>& TWICImage::JpegExtensions()
{
    return Installed().jpeg;
}

const std::vector<std::string>& TWICImage::BitmapExtensions()
{
    return Installed().bitmap;
}

bool TWICImage::Reads(const std::string& Extension)
{
    const std::string extension = LowerAscii(Extension);
    for (const TPictureFormat& format : Formats())
        if (std::find(format.Extensions.begin(), format.Extensions.end(), extension) !=
            format.Extensions.end())
            return true;
    return false;
}

TWICImage::TWICImage() : TScaledPicture(MaxFileSize) {}

// Decodes the bytes into pixels of the size kept for `Shown`.
void TWICImage::Decode(const std::vector<unsigned char>& Data, SIZE Shown)
{
    if (Data.size() > ULONG_MAX)
        throw EInvalidGraphic("Invalid picture: the file is too large");
    const std::vector<unsigned char> firstImage = MeasuredBytes(Data);
    const std::vector<unsigned char>& decoded = firstImage.empty() ? Data : firstImage;
    const ComScope com;
    const ComPtr<IWICImagingFactory> factory = NewFactory();
    ComPtr<IWICStream> stream;
    Check(factory->CreateStream(stream.Out()), "Creating a stream");
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(decoded.data()),
                                       static_cast<DWORD>(decoded.size())),
          "Reading the file");
    ComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                           decoder.Out()),
          "Finding a decoder");
    const ComPtr<IWICBitmapFrameDecode> frame = ShownFrame(*decoder.Get());
    UINT width = 0, height = 0;
    Check(frame->GetSize(&width, &height), "Reading the size");
    // Refused before any pixel is decoded, as a JPEG of that size would be.
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX ||
        static_cast<unsigned long long>(width) * height > MaxJpegPixels)
        throw EInvalidGraphic("Invalid picture: " + PixelsText(width, height));
    const int orientation = FrameOrientation(*frame.Get(), Data);
    const SIZE stored = OrientationSwapsSides(orientation) ? SIZE{Shown.cy, Shown.cx} : Shown;
    const PictureSize kept =
        PictureSizeFor(static_cast<int>(width), static_cast<int>(height), stored.cx, stored.cy);

    ComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(converter.Out()), "Creating a converter");
    Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                nullptr, 0.0, WICBitmapPaletteTypeCustom),
          "Converting the pixels");
    IWICBitmapSource* source = converter.Get();
    ComPtr<IWICBitmapScaler> scaler;
    if (kept.width != static_cast<int>(width) || kept.height != static_cast<int>(height)) {
        Check(factory->CreateBitmapScaler(scaler.Out()), "Creating a scaler");
        Check(scaler->Initialize(converter.Get(), static_cast<UINT>(kept.width),
                                 static_cast<UINT>(kept.height), WICBitmapInterpolationModeFant),
              "Scaling");
        source = scaler.Get();
    }

    // The old pixels go first: a picture's pixels at two sizes at once may not fit.
    pixels_.SetSize(0, 0);
    pixels_.SetPixelFormat(pf24bit);
    try {
        pixels_.SetSize(kept.width, kept.height);
        const UINT stride = static_cast<UINT>(kept.width) * 4;
        std::vector<unsigned char> band(static_cast<size_t>(stride) * BandRows);
        const COLORREF back = ColorToRGB(clBtnFace);
        for (int top = 0; top < kept.height; top += BandRows) {
            const int rows = std::min(BandRows, kept.height - top);
            const WICRect part{0, top, kept.width, rows};
            Check(source->CopyPixels(&part, stride, stride * static_cast<UINT>(rows), band.data()),
                  "Decoding the pixels");
            for (int y = 0; y < rows; ++y)
                ComposeRow(band.data() + static_cast<size_t>(y) * stride, pixels_.ScanLine(top + y),
                           kept.width, back);
        }
    } catch (const std::bad_alloc&) {
        pixels_.SetSize(0, 0);
        throw EInvalidGraphic("Not enough memory for a picture of " + std::to_string(kept.width) +
                              " x " + std::to_string(kept.height) + " pixels");
    } catch (...) {
        pixels_.SetSize(0, 0);
        throw;
    }
    // Turned after the scaler: the cost stays that of the window's size.
    SetUpright(orientation, static_cast<int>(width), static_cast<int>(height));
}

bool TWICImage::WantsFinerFor(SIZE Shown) const
{
    const PictureSize needed = PictureSizeFor(width_, height_, Shown.cx, Shown.cy);
    return needed.width > pixels_.Width() || needed.height > pixels_.Height();
}

std::unique_ptr<TScaledPicture> TWICImage::NewEmpty() const
{
    return std::make_unique<TWICImage>();
}
