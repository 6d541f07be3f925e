// Fuzz target of the JPEG loader's core: any bytes must give either a picture or an error, never
// a crash, a leak, an overrun of the rows or an exit; the Exif orientation read before decoding
// must stay within the bytes and give a valid value. Built and run by bench/fuzz.sh.
#include "toolkit/logic/JpegDecode.h"
#include "toolkit/logic/PictureHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// Pictures larger than a megapixel are legal, but each one costs the fuzzer milliseconds of
// decoding without reaching code a small one does not: refused by the header's size, before any
// pixel is decoded at any scale. The size check itself is still fuzzed on every input.
constexpr std::uint64_t MaxFuzzPixels = 1u << 20;
// A progressive picture has about ten scans. Inputs of hundreds cost tens of milliseconds each in
// libjpeg's set-up of every scan, on paths that the decoder's scan limit and its unit test cover.
constexpr std::size_t MaxFuzzScans = 64;

// Start-of-scan markers: in entropy-coded data a 0xFF byte is always followed by 0x00 or a
// restart marker, so every 0xFF 0xDA is a scan's header. Searched with memchr, which the fuzzer's
// comparison tracing does not slow down.
std::size_t ScanMarkers(const std::uint8_t* data, std::size_t size)
{
    std::size_t count = 0;
    const std::uint8_t* end = data + size;
    for (const std::uint8_t* p = data; end - p >= 2;) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, std::size_t(end - p - 1)));
        if (!p)
            break;
        count += p[1] == 0xDA;
        ++p;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int orientation = JpegOrientation(data, size);
    if (orientation < 1 || orientation > 8)
        std::abort();
    if (ScanMarkers(data, size) > MaxFuzzScans)
        return 0;
    JpegDecoder decoder(data, size);
    if (!decoder.ReadHeader()) {
        if (decoder.Error().empty())
            std::abort();
        return 0;
    }
    if (decoder.Width() <= 0 || decoder.Height() <= 0)
        std::abort();
    if (std::uint64_t(decoder.FullWidth()) * std::uint64_t(decoder.FullHeight()) > MaxFuzzPixels)
        return 0;
    // The picture class decodes at any of the scales; the input's last byte picks one.
    const int scale = JpegScales[data[size - 1] % std::size(JpegScales)];
    if (!decoder.SetScale(scale))
        std::abort();
    if (decoder.Width() != JpegScaled(decoder.FullWidth(), scale) ||
        decoder.Height() != JpegScaled(decoder.FullHeight(), scale))
        std::abort();
    // Rows exactly as long as the picture needs, so that AddressSanitizer sees any overrun; left
    // uninitialised, since filling megabytes would cost more than many a decode.
    const std::size_t stride = std::size_t(decoder.Width()) * 3;
    const std::unique_ptr<unsigned char[]> rows(
        new unsigned char[stride * std::size_t(decoder.Height())]);
    if (!decoder.Decode(rows.get(), stride)) {
        if (decoder.Error().empty())
            std::abort();
        return 0;
    }
    // Turned upright as the picture class turns it, into exactly as many bytes.
    const std::unique_ptr<unsigned char[]> upright(
        new unsigned char[stride * std::size_t(decoder.Height())]);
    const bool swapped = OrientationSwapsSides(orientation);
    OrientPixels(rows.get(), stride, decoder.Width(), decoder.Height(), orientation, upright.get(),
                 std::size_t(swapped ? decoder.Height() : decoder.Width()) * 3);
    return 0;
}
