#include "toolkit/logic/BitmapFile.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::uint64_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t LargestHeaderSize = 124;
enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, Bitfields = 3 };

std::uint32_t U16(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const unsigned char* p)
{
    return U16(p) | U16(p + 2) << 16;
}

// Walks a run-length stream to its end-of-bitmap mark; false if the stream runs off the end.
bool RunLengthStreamEnds(std::span<const unsigned char> stream, unsigned bitCount)
{
    std::size_t at = 0;
    while (at + 2 <= stream.size()) {
        const unsigned count = stream[at];
        const unsigned code = stream[at + 1];
        at += 2;
        if (count != 0 || code == 0)
            continue; // a run of one value, or the end of a line
        if (code == 1)
            return true;
        if (code == 2) {
            at += 2; // a move by (dx, dy)
            continue;
        }
        // `code` pixels given one by one, padded to a whole 16-bit word.
        const std::size_t bytes = bitCount == 8 ? code : (code + 1) / 2;
        at += (bytes + 1) & ~std::size_t{1};
    }
    return false;
}

} // namespace

bool BitmapFileIsComplete(std::span<const unsigned char> file, std::size_t* pixelsAt)
{
    const std::uint64_t size = file.size();
    if (size < FileHeaderSize + CoreHeaderSize || file[0] != 'B' || file[1] != 'M')
        return false;
    const std::uint64_t pixelOffset = U32(&file[10]);
    const std::uint32_t headerSize = U32(&file[14]);
    const bool core = headerSize == CoreHeaderSize;
    if (!core && (headerSize < InfoHeaderSize || headerSize > LargestHeaderSize))
        return false;
    if (size < FileHeaderSize + headerSize)
        return false;

    const unsigned char* header = &file[FileHeaderSize];
    std::int64_t width = 0;
    std::int64_t height = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = Rgb;
    std::uint64_t colorsUsed = 0;
    if (core) {
        width = U16(header + 4);
        height = U16(header + 6);
        bitCount = U16(header + 10);
    } else {
        width = static_cast<std::int32_t>(U32(header + 4));
        height = static_cast<std::int32_t>(U32(header + 8));
        bitCount = U16(header + 14);
        compression = U32(header + 16);
        colorsUsed = U32(header + 32);
    }
    if (width <= 0 || height == 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return false;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);

    // The colour table (and the three masks of a bit-field file with the short header) follows
    // the header; the loader reads as many colours as the header names, at most 256.
    std::uint64_t table = compression == Bitfields && headerSize == InfoHeaderSize ? 12 : 0;
    std::uint64_t colors = colorsUsed > 256 ? 256 : colorsUsed;
    if (colors == 0 && bitCount <= 8)
        colors = std::uint64_t{1} << bitCount;
    table += colors * (core ? 3 : 4);
    const std::uint64_t tableEnd = FileHeaderSize + headerSize + table;
    if (tableEnd > size)
        return false;
    // The loader takes the rows from the file header's offset, or right after the table when
    // that is 0.
    const std::uint64_t pixels = pixelOffset != 0 ? pixelOffset : tableEnd;
    if (pixels > size)
        return false;
    const std::uint64_t available = size - pixels;
    if (pixelsAt)
        *pixelsAt = static_cast<std::size_t>(pixels);

    switch (compression) {
    case Bitfields:
        if (bitCount != 16 && bitCount != 32)
            return false;
        [[fallthrough]];
    case Rgb: {
        const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
        return rows <= available / stride;
    }
    case Rle8:
    case Rle4:
        if (height < 0 || bitCount != (compression == Rle8 ? 8u : 4u) || pixels < tableEnd)
            return false;
        return RunLengthStreamEnds(file.subspan(static_cast<std::size_t>(pixels)), bitCount);
    default:
        return false;
    }
}
