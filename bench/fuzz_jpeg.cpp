// Fuzz target of the JPEG loader's core: any bytes must give either a picture or an error, never
// a crash, a leak, an overrun of the rows or an exit. Built and run by bench/fuzz.sh.
#include "toolkit/logic/JpegDecode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// Larger pictures are legal but only cost the fuzzer time and memory.
constexpr std::uint64_t MaxFuzzPixels = 1u << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    JpegDecoder decoder(data, size);
    if (!decoder.ReadHeader()) {
        if (decoder.Error().empty())
            std::abort();
        return 0;
    }
    if (decoder.Width() <= 0 || decoder.Height() <= 0)
        std::abort();
    // The picture class decodes at any of the scales; the input's last byte picks one.
    const int scale = JpegScales[data[size - 1] % std::size(JpegScales)];
    if (!decoder.SetScale(scale))
        std::abort();
    if (decoder.Width() != JpegScaled(decoder.FullWidth(), scale) ||
        decoder.Height() != JpegScaled(decoder.FullHeight(), scale))
        std::abort();
    const std::uint64_t pixels = std::uint64_t(decoder.Width()) * std::uint64_t(decoder.Height());
    if (pixels > MaxFuzzPixels)
        return 0;
    // Rows exactly as long as the picture needs, so that AddressSanitizer sees any overrun.
    const std::size_t stride = std::size_t(decoder.Width()) * 3;
    std::vector<unsigned char> rows(stride * std::size_t(decoder.Height()));
    if (!decoder.Decode(rows.data(), stride) && decoder.Error().empty())
        std::abort();
    return 0;
}
