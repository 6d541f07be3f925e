// Fuzz target of the bitmap file check that guards the platform's loader: any bytes must give an
// answer without reading outside them, and a file that passes must hold the bytes the loader will
// read. Built and run by bench/fuzz.sh.
#include "toolkit/logic/BitmapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// The last byte of the rows of an uncompressed file with the long header, computed apart from the
// check: the loader reads up to it.
volatile std::uint8_t sink;

void TouchLastRowByte(const std::uint8_t* data, std::size_t size)
{
    if (size < 54 || U32(data + 14) != 40 || U32(data + 30) != 0)
        return;
    const std::int64_t width = static_cast<std::int32_t>(U32(data + 18));
    const std::int64_t height = static_cast<std::int32_t>(U32(data + 22));
    const std::uint64_t bits = data[28] | data[29] << 8;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const std::uint64_t offset = U32(data + 10);
    // Rows right after the colour table: its length depends on more fields; left to the check.
    if (offset == 0)
        return;
    sink = data[offset + stride * rows - 1];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!BitmapFileIsComplete(std::span<const unsigned char>(data, size)))
        return 0;
    if (size < 26 || data[0] != 'B' || data[1] != 'M')
        std::abort();
    TouchLastRowByte(data, size);
    return 0;
}
