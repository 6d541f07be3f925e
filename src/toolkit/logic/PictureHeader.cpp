/*
 * Finds a picture's orientation and pixel size by walking its container's headers, without
 * decoding a pixel. Both entry points, PictureOrientation and MeasurePicture, wrap the data in a
 * Bytes reader, recognise the container by its first bytes and hand over to a walker for that
 * format. The Exif blocks of JPEG and PNG files end in TiffOrientation, since such a block is
 * itself a small TIFF structure. OrientPixels then applies an orientation to decoded pixels. No
 * state is kept between calls, and the readers point into the caller's buffer, which must stay
 * alive during the call.
 */
#include "toolkit/logic/PictureHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// Bounds-checked reads of one byte order: every read past the end gives 0.
class Bytes {
public:
    // Keeps the pointer without copying the data. Formats that store the low byte first need a
    // reader with bigEndian false.
    Bytes(const unsigned char* data, std::size_t size, bool bigEndian = true)
        : data_(data), size_(size), bigEndian_(bigEndian)
    {
    }

    std::size_t Size() const { return size_; }
    bool Has(std::size_t offset, std::size_t count) const
    {
        // Subtracting after the first test keeps a huge count from a damaged file from wrapping
        // round, as offset + count could.
        return offset <= size_ && count <= size_ - offset;
    }
    // A missing byte looks the same as a stored 0, so callers ask Has first wherever a 0 would be
    // taken as valid.
    unsigned U8(std::size_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
    unsigned U16(std::size_t offset) const
    {
        if (!Has(offset, 2))
            return 0;
        const unsigned a = data_[offset], b = data_[offset + 1];
        return bigEndian_ ? a << 8 | b : b << 8 | a;
    }
    std::uint32_t U32(std::size_t offset) const
    {
        if (!Has(offset, 4))
            return 0;
        const std::uint32_t high = U16(offset), low = U16(offset + 2);
        // U16 has already put each pair in order, so just the two halves remain to be swapped: 01
        // 02 03 04 gives 0x01020304 or 0x04030201.
        return bigEndian_ ? high << 16 | low : low << 16 | high;
    }
    bool Is(std::size_t offset, const char* text) const
    {
        const std::size_t length = std::strlen(text);
        return Has(offset, length) && std::memcmp(data_ + offset, text, length) == 0;
    }
    // Unchecked, unlike the reads above: the caller must have proved the range with Has or limited
    // the offset to Size().
    const unsigned char* At(std::size_t offset) const { return data_ + offset; }

private:
    const unsigned char* data_;
    std::size_t size_;
    bool bigEndian_;
};

constexpr unsigned char PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const Bytes& bytes)
{
    return bytes.Has(0, sizeof PngSignature) &&
           std::memcmp(bytes.At(0), PngSignature, sizeof PngSignature) == 0;
}

bool IsTiff(const Bytes& bytes)
{
    // The fourth byte must be 0 here, which U8 also returns past the end, hence the explicit
    // length test. The "MM" form needs none, as its last byte must be '*'.
    return (bytes.Is(0, "II*") && bytes.Has(0, 4) && bytes.U8(3) == 0) ||
           (bytes.Is(0, "MM") && bytes.U8(2) == 0 && bytes.U8(3) == '*');
}

// A TIFF structure's first directory, read in the structure's own byte order.
struct TiffDirectory {
    Bytes bytes;
    std::size_t offset;
    unsigned count;

    // The first value of a SHORT or LONG entry; 0 when missing.
    std::uint32_t Value(unsigned tag) const
    {
        for (unsigned i = 0; i < count; ++i) {
            // The directory starts with a 2-byte count, followed by entries of 12 bytes: tag,
            // type, number of values, and the value or its offset. With the directory at 8, the
            // third entry is at 8 + 2 + 24 = 34.
            const std::size_t entry = offset + 2 + std::size_t{i} * 12;
            if (!bytes.Has(entry, 12))
                return 0;
            if (bytes.U16(entry) != tag || bytes.U32(entry + 4) == 0)
                continue;
            switch (bytes.U16(entry + 2)) {
            case 3: // SHORT
                // A SHORT fills the first two bytes of the 4-byte value field in either byte
                // order, so reading all four would give a wrong number in a big-endian file.
                return bytes.U16(entry + 8);
            case 4: // LONG
                return bytes.U32(entry + 8);
            default:
                return 0;
            }
        }
        return 0;
    }
};

bool FirstDirectory(const unsigned char* data, std::size_t size, TiffDirectory& directory)
{
    const Bytes probe(data, size);
    if (!IsTiff(probe))
        return false;
    // The probe's byte order does not matter for single bytes; from here on the file's own order
    // applies.
    const Bytes bytes(data, size, probe.U8(0) == 'M');
    const std::size_t offset = bytes.U32(4);
    // The header takes 8 bytes, so a smaller offset is damage. This also catches the 0 that U32
    // returns when the data ends too early.
    if (offset < 8 || !bytes.Has(offset, 2))
        return false;
    directory = TiffDirectory{bytes, offset, bytes.U16(offset)};
    return true;
}

constexpr unsigned OrientationTag = 274;

int PngOrientation(const Bytes& bytes)
{
    // Chunks of 12 bytes at least, so the walk ends; the pixels' own chunks are skipped unread.
    for (std::size_t chunk = 8; bytes.Has(chunk, 12);) {
        const std::uint32_t length = bytes.U32(chunk);
        if (bytes.Is(chunk + 4, "IEND") || !bytes.Has(chunk + 8, length))
            break;
        if (bytes.Is(chunk + 4, "eXIf"))
            return TiffOrientation(bytes.At(chunk + 8), length);
        // Length, type and checksum make up the 12 bytes around the data. An IHDR of 13 bytes at 8
        // puts the next chunk at 8 + 12 + 13 = 33.
        chunk += 12 + std::size_t{length};
    }
    return Upright;
}

// The source pixel that lands at the upright picture's (x, y).
struct StoredAt {
    int width, height, orientation;

    void operator()(int x, int y, int& sx, int& sy) const
    {
        // Cases 5 to 8 take sx from y and sy from x, so x runs over the stored height there. For a
        // stored 4 x 3 picture with orientation 6, upright (0, 0) comes from stored (0, 2), the
        // bottom left corner.
        switch (orientation) {
        case 2: sx = width - 1 - x, sy = y; break;
        case 3: sx = width - 1 - x, sy = height - 1 - y; break;
        case 4: sx = x, sy = height - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = height - 1 - x; break;
        case 7: sx = width - 1 - y, sy = height - 1 - x; break;
        case 8: sx = width - 1 - y, sy = x; break;
        default: sx = x, sy = y; break;
        }
    }
};

// Walks the blocks up to the first image descriptor and stops there. An extension that is cut
// short, or another block before any image, gives an unknown measure.
PictureMeasure MeasureGif(const Bytes& bytes)
{
    PictureMeasure measure;
    const Bytes little(bytes.At(0), bytes.Size(), false);
    const int screenWidth = static_cast<int>(little.U16(6));
    const int screenHeight = static_cast<int>(little.U16(8));
    const unsigned flags = bytes.U8(10);
    // The colour table is optional and holds 3 bytes for each of 2 to 256 colours. With size bits
    // of 7 it takes 3 << 8 = 768 bytes, so the blocks start at 781.
    std::size_t at = 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
    // Data sub-blocks: a length byte, that many bytes, until a zero length.
    const auto skipBlocks = [&](std::size_t& offset) {
        // A block whose length runs past the end makes this test fail on the next round, which
        // reports the chain as incomplete.
        while (bytes.Has(offset, 1)) {
            const unsigned length = bytes.U8(offset);
            offset += 1 + length;
            if (length == 0)
                return bytes.Has(offset, 0);
        }
        return false;
    };
    while (bytes.Has(at, 1)) {
        const unsigned introducer = bytes.U8(at);
        if (introducer == 0x21) {
            // Skips the introducer and the label; the rest of an extension is a chain of
            // sub-blocks.
            at += 2;
            if (!skipBlocks(at))
                return {};
        } else if (introducer == 0x2C) {
            if (!bytes.Has(at, 10))
                return {};
            const int width = static_cast<int>(little.U16(at + 5));
            const int height = static_cast<int>(little.U16(at + 7));
            const unsigned imageFlags = bytes.U8(at + 9);
            measure.container = PictureContainer::Gif;
            // An image may be larger than the logical screen. A 100 x 50 screen with a 120 x 40
            // image measures 120 x 50, with 5000 + 4800 = 9800 opened pixels.
            measure.width = std::max(screenWidth, width);
            measure.height = std::max(screenHeight, height);
            measure.openedPixels = std::uint64_t(screenWidth) * std::uint64_t(screenHeight) +
                                   std::uint64_t(width) * std::uint64_t(height);
            at += 10 + ((imageFlags & 0x80) ? 3u << ((imageFlags & 7) + 1) : 0);
            at += 1; // the LZW code size
            // When the image data is cut short the size is still reported, and firstImageEnd stays
            // 0.
            if (skipBlocks(at))
                measure.firstImageEnd = at;
            return measure;
        } else {
            break;
        }
    }
    return {};
}

PictureMeasure MeasureIcon(const Bytes& bytes)
{
    const Bytes little(bytes.At(0), bytes.Size(), false);
    PictureMeasure measure;
    measure.container = PictureContainer::Icon;
    measure.entries = static_cast<int>(little.U16(4));
    // Returns before any entry is read: the size stays 0 x 0, and the entry count tells the caller
    // why.
    if (measure.entries > MaxIconEntries)
        return measure;
    for (int i = 0; i < measure.entries; ++i) {
        const std::size_t entry = 6 + std::size_t(i) * 16;
        if (!little.Has(entry, 16))
            return {};
        // The directory says 0 for 256; the image's own header has the real size.
        std::uint32_t width = little.U8(entry) ? little.U8(entry) : 256;
        std::uint32_t height = little.U8(entry + 1) ? little.U8(entry + 1) : 256;
        const std::size_t image = little.U32(entry + 12);
        // The offset comes from the file and At does not check it, so it is limited to the end,
        // where the reader is empty and IsPng fails.
        const Bytes png(bytes.At(0) + std::min(image, bytes.Size()),
                        bytes.Size() - std::min(image, bytes.Size()));
        if (IsPng(png) && png.Is(12, "IHDR")) {
            width = png.U32(16);
            height = png.U32(20);
        } else if (little.Has(image, 12) && little.U32(image) >= 40) {
            width = little.U32(image + 4);
            // The height of the colours and the mask together.
            height = little.U32(image + 8) / 2;
        }
        // Sizes as signed 32-bit values: a negative one is as bad as a huge one.
        width = std::min<std::uint32_t>(width, 0x7FFFFFFF);
        // A width of -1 reads as 0xFFFFFFFF and becomes 0x7FFFFFFF, which also fits the int fields
        // below.
        height = std::min<std::uint32_t>(height, 0x7FFFFFFF);
        measure.openedPixels += std::uint64_t(width) * height;
        // Compares by area; of equally large images the later one is kept.
        if (std::uint64_t(width) * height >=
            std::uint64_t(measure.width) * std::uint64_t(measure.height)) {
            measure.width = static_cast<int>(width);
            measure.height = static_cast<int>(height);
        }
    }
    return measure;
}

PictureMeasure Measured(PictureContainer container, std::uint64_t width, std::uint64_t height)
{
    PictureMeasure measure;
    measure.container = container;
    // Limiting each side keeps the conversion to int in range, and the product of two such sides
    // still fits in 64 bits.
    measure.width = static_cast<int>(std::min<std::uint64_t>(width, 0x7FFFFFFF));
    measure.height = static_cast<int>(std::min<std::uint64_t>(height, 0x7FFFFFFF));
    measure.openedPixels = std::uint64_t(measure.width) * std::uint64_t(measure.height);
    return measure;
}

PictureMeasure MeasureWebP(const Bytes& bytes)
{
    const Bytes little(bytes.At(0), bytes.Size(), false);
    const auto u24 = [&](std::size_t offset) {
        return little.U8(offset) | little.U8(offset + 1) << 8 | little.U8(offset + 2) << 16;
    };
    // The extended header stores each side less one in 24 bits: bytes 7F 07 00 are 1919, a width
    // of 1920.
    if (bytes.Is(12, "VP8X") && bytes.Has(24, 6))
        return Measured(PictureContainer::WebP, u24(24) + 1u, u24(27) + 1u);
    if (bytes.Is(12, "VP8L") && bytes.Has(21, 4) && bytes.U8(20) == 0x2F) {
        // Two 14-bit fields, each side less one, packed from the lowest bit up.
        const std::uint32_t bits = little.U32(21);
        return Measured(PictureContainer::WebP, (bits & 0x3FFF) + 1u, (bits >> 14 & 0x3FFF) + 1u);
    }
    if (bytes.Is(12, "VP8 ") && bytes.Has(26, 4) && bytes.U8(23) == 0x9D && bytes.U8(24) == 0x01 &&
        bytes.U8(25) == 0x2A)
        return Measured(PictureContainer::WebP, little.U16(26) & 0x3FFF, little.U16(28) & 0x3FFF);
    return {};
}

} // namespace

int TiffOrientation(const unsigned char* data, std::size_t size)
{
    // An empty placeholder, needed because Bytes has no default constructor; FirstDirectory
    // replaces it on success.
    TiffDirectory directory{Bytes(data, 0), 0, 0};
    if (!FirstDirectory(data, size, directory))
        return Upright;
    const std::uint32_t value = directory.Value(OrientationTag);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : Upright;
}

int JpegOrientation(const unsigned char* data, std::size_t size)
{
    const Bytes bytes(data, size);
    if (bytes.U16(0) != 0xFFD8)
        return Upright;
    for (std::size_t at = 2; bytes.Has(at, 4);) {
        if (bytes.U8(at) != 0xFF)
            return Upright;
        const unsigned marker = bytes.U8(at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // The scans begin, or the picture ends, before any Exif block.
        if (marker == 0xDA || marker == 0xD9)
            return Upright;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const unsigned length = bytes.U16(at + 2);
        if (length < 2)
            return Upright;
        // The length counts its own two bytes but not the marker. A segment cut off by the end of
        // the data is limited to what is there.
        const std::size_t body = at + 4, bodySize = std::min<std::size_t>(length - 2,
                                                                            size - body);
        // Other data, such as XMP, also uses this marker, so the walk goes on until a body starts
        // with the Exif signature.
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(data + body, "Exif\0\0", 6) == 0)
            return TiffOrientation(data + body + 6, bodySize - 6);
        at += 2 + length;
    }
    return Upright;
}

int PictureOrientation(const unsigned char* data, std::size_t size)
{
    const Bytes bytes(data, size);
    if (bytes.U16(0) == 0xFFD8)
        return JpegOrientation(data, size);
    if (IsTiff(bytes))
        return TiffOrientation(data, size);
    if (IsPng(bytes))
        return PngOrientation(bytes);
    return Upright;
}

// Walks the target so that each of its pixels is written once; bytes beyond the pixels of a row
// are left alone. The buffers must not overlap, or pixels would be overwritten before they are
// read.
void OrientPixels(const unsigned char* source, std::size_t sourceStride, int width, int height,
                  int orientation, unsigned char* target, std::size_t targetStride)
{
    const bool swapped = OrientationSwapsSides(orientation);
    const int uprightWidth = swapped ? height : width, uprightHeight = swapped ? width : height;
    const StoredAt storedAt{width, height, orientation};
    for (int y = 0; y < uprightHeight; ++y) {
        unsigned char* row = target + std::size_t(y) * targetStride;
        for (int x = 0; x < uprightWidth; ++x) {
            int sx = 0, sy = 0;
            storedAt(x, y, sx, sy);
            std::memcpy(row + std::size_t(x) * 3, source + std::size_t(sy) * sourceStride +
                                                      std::size_t(sx) * 3,
                        3);
        }
    }
}

PictureMeasure MeasurePicture(const unsigned char* data, std::size_t size)
{
    const Bytes bytes(data, size);
    if (IsPng(bytes)) {
        if (!bytes.Is(12, "IHDR") || !bytes.Has(16, 8))
            return {};
        return Measured(PictureContainer::Png, bytes.U32(16), bytes.U32(20));
    }
    if (bytes.Is(0, "GIF87a") || bytes.Is(0, "GIF89a"))
        return MeasureGif(bytes);
    // Read big-endian, these are the little-endian types 1 and 2, icon and cursor.
    if (bytes.Has(0, 6) && bytes.U16(0) == 0 && (bytes.U16(2) == 0x0100 || bytes.U16(2) == 0x0200))
        return MeasureIcon(bytes);
    if (IsTiff(bytes)) {
        TiffDirectory directory{Bytes(data, 0), 0, 0};
        if (!FirstDirectory(data, size, directory))
            return {};
        return Measured(PictureContainer::Tiff, directory.Value(256), directory.Value(257));
    }
    if (bytes.Is(0, "BM")) {
        const Bytes little(data, size, false);
        // The old 12-byte header has 16-bit sides; the headers of 40 bytes and more have signed
        // 32-bit ones.
        if (little.U32(14) == 12 && little.Has(14, 8))
            return Measured(PictureContainer::Bmp, little.U16(18), little.U16(20));
        const auto signedAbs = [&](std::size_t offset) {
            // A negative height marks rows stored from the top down. Widening to 64 bits first
            // lets even -2147483648 be negated.
            const std::int64_t value = static_cast<std::int32_t>(little.U32(offset));
            return static_cast<std::uint64_t>(value < 0 ? -value : value);
        };
        if (little.U32(14) >= 40 && little.Has(14, 12))
            return Measured(PictureContainer::Bmp, signedAbs(18), signedAbs(22));
        return {};
    }
    if (bytes.Is(0, "RIFF") && bytes.Is(8, "WEBP"))
        return MeasureWebP(bytes);
    return {};
}
