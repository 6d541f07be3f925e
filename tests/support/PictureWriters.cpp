/*
 * Composes PNG, GIF, TIFF, icon and bitmap files byte by byte in memory from pixel callbacks. The
 * writers append in file order, so sizes and offsets that point ahead are worked out beforehand.
 * PNG chunks go through Chunk, which adds length and checksum, with numbers big-endian through
 * Put32Big; the other formats use Put16 and Put32, low byte first. PaletteOf gathers the colours
 * of a picture and IndexOf finds a colour's position among them. SetPngSize alone changes a
 * finished file.
 */
#include "support/PictureWriters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Put32Big(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// The value is inverted on the way in and out, so an earlier result passed as `crc` carries the
// sum on over the next piece; no bytes at all give back `crc`.
std::uint32_t Crc32(const unsigned char* data, size_t size, std::uint32_t crc = 0)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// A zlib stream of stored blocks.
Bytes Stored(const Bytes& data)
{
    Bytes out{0x78, 0x01};
    size_t at = 0;
    // Runs at least once, so empty data still gets its one final block. 70000 bytes make two
    // blocks: 65535 with the flag 0, the most a 16-bit length can say, then 4465 with the flag 1.
    do {
        const size_t length = std::min<size_t>(data.size() - at, 65535);
        out.push_back(at + length == data.size() ? 1 : 0);
        Put16(out, static_cast<unsigned>(length));
        Put16(out, static_cast<unsigned>(~length & 0xFFFF));
        out.insert(out.end(), data.begin() + at, data.begin() + at + length);
        at += length;
    } while (at < data.size());
    // The Adler-32 checksum of the data itself, without the block headers: a single byte 5 gives a
    // = 6 and b = 6, written as 00 06 00 06.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32Big(out, b << 16 | a);
    return out;
}

void Chunk(Bytes& out, const char* type, const Bytes& data)
{
    Put32Big(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data but not the length, hence the start taken here. `type` has
    // to have at least four characters.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32Big(out, Crc32(out.data() + start, out.size() - start));
}

COLORREF Rgb(const Rgba& c)
{
    return RGB(c.r, c.g, c.b);
}

// The distinct colours of the frames, in order of first use; at most 256.
std::vector<COLORREF> PaletteOf(int width, int height, const std::vector<RgbaPixel>& frames)
{
    std::vector<COLORREF> palette;
    // The callback is asked again for the same pixels, here and when the picture is written, so it
    // has to give the same colour each time.
    for (const RgbaPixel& pixel : frames)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (std::find(palette.begin(), palette.end(), Rgb(pixel(x, y))) == palette.end())
                    palette.push_back(Rgb(pixel(x, y)));
    if (palette.size() > 256)
        throw std::invalid_argument("more than 256 colours");
    return palette;
}

// Gives the first match. The colour has to be in the palette: otherwise the search ends at
// palette.size(), which names no entry of it.
unsigned char IndexOf(const std::vector<COLORREF>& palette, COLORREF color)
{
    return static_cast<unsigned char>(std::find(palette.begin(), palette.end(), color) -
                                      palette.begin());
}

} // namespace

std::vector<unsigned char> PngFile(int width, int height, PngKind kind, const RgbaPixel& pixel)
{
    const std::vector<COLORREF> palette =
        kind == PngKind::Palette8 ? PaletteOf(width, height, {pixel}) : std::vector<COLORREF>{};
    auto sample = [&](Bytes& row, int x, int y) {
        const Rgba c = pixel(x, y);
        switch (kind) {
        case PngKind::Palette8:
            row.push_back(IndexOf(palette, Rgb(c)));
            break;
        case PngKind::Grey8:
            row.push_back(c.r);
            break;
        case PngKind::Rgb16:
            // Each 8-bit value fills both bytes of its 16-bit sample, so 0x80 becomes 0x8080 and
            // 255 becomes the full 65535.
            for (unsigned char v : {c.r, c.g, c.b})
                row.insert(row.end(), {v, v});
            break;
        case PngKind::Rgba8:
            row.insert(row.end(), {c.r, c.g, c.b, c.a});
            break;
        case PngKind::Interlaced:
            row.insert(row.end(), {c.r, c.g, c.b});
            break;
        }
    };
    // Adam7's passes: first column and row, then steps; a plain picture is one pass of steps 1.
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        kind == PngKind::Interlaced
            ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
            : std::vector<Pass>{{0, 0, 1, 1}};
    Bytes raw;
    for (const Pass& pass : passes) {
        // A pass without pixels writes nothing, not even filter bytes. At width 3 the second pass,
        // which starts at column 4, would otherwise add a filter byte for every row it visits.
        if (pass.x0 >= width || pass.y0 >= height)
            continue;
        for (int y = pass.y0; y < height; y += pass.dy) {
            raw.push_back(0); // no filter
            for (int x = pass.x0; x < width; x += pass.dx)
                sample(raw, x, y);
        }
    }
    Bytes header;
    Put32Big(header, static_cast<std::uint32_t>(width));
    Put32Big(header, static_cast<std::uint32_t>(height));
    // Indexed by the value of PngKind, so the entries have to follow the order of its enumerators:
    // palette, grey, colour, colour with alpha, and colour again for the interlaced kind.
    const unsigned char colourType[] = {3, 0, 2, 6, 2};
    header.push_back(kind == PngKind::Rgb16 ? 16 : 8);
    header.push_back(colourType[static_cast<int>(kind)]);
    header.insert(header.end(), {0, 0, static_cast<unsigned char>(kind == PngKind::Interlaced)});

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Chunk(out, "IHDR", header);
    if (!palette.empty()) {
        Bytes table;
        for (COLORREF c : palette)
            table.insert(table.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        Chunk(out, "PLTE", table);
    }
    Chunk(out, "IDAT", Stored(raw));
    Chunk(out, "IEND", {});
    return out;
}

// `png` has to start with the signature and the header chunk. These take 8 + 4 + 4 bytes up to the
// first field, so the width starts at 16. The pixel data stays as it was.
void SetPngSize(std::vector<unsigned char>& png, int width, int height)
{
    // The signature, the header's length and type, then its fields and checksum.
    Bytes size;
    Put32Big(size, static_cast<std::uint32_t>(width));
    Put32Big(size, static_cast<std::uint32_t>(height));
    std::copy(size.begin(), size.end(), png.begin() + 16);
    Bytes crc;
    // Taken after the new sizes are in place. It covers the type and 13 bytes of fields, from 12
    // up to 29, where the checksum itself is stored.
    Put32Big(crc, Crc32(png.data() + 12, 4 + 13));
    std::copy(crc.begin(), crc.end(), png.begin() + 12 + 4 + 13);
}

// Writes the compressed stream directly, without laying out the zeros in memory. For 1000 x 1000
// the rows hold 1000 * 126 = 126000 bytes: one literal, 488 copies of 258 and 95 more literals,
// under 1 KB in all. The height has to be at least 1, as `total - 1` is unsigned.
std::vector<unsigned char> BlackPngFile(int width, int height)
{
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32Big(header, static_cast<std::uint32_t>(width));
    Put32Big(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {1, 0, 0, 0, 0}); // 1-bit grey
    Chunk(png, "IHDR", header);
    // Every row a zero filter byte and zero pixels: one literal zero, then copies of the byte
    // before it, 258 at a time.
    const std::uint64_t total = std::uint64_t(height) * (1 + (std::uint64_t(width) + 7) / 8);
    Bytes zlib{0x78, 0x01};
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](std::uint32_t value, int length) { // least significant bit first
        bits |= value << count;
        count += length;
        while (count >= 8) {
            zlib.push_back(static_cast<unsigned char>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    const auto code = [&](std::uint32_t value, int length) { // a Huffman code, first bit first
        for (int i = length - 1; i >= 0; --i)
            put(value >> i & 1, 1);
    };
    put(1, 1);     // the last block
    put(1, 2);     // fixed codes
    code(0x30, 8); // literal 0
    std::uint64_t left = total - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of block
    // Fills the last byte with zero bits, since the checksum starts on a whole byte.
    if (count > 0)
        put(0, 8 - count);
    // The Adler-32 of zeros needs no loop: a stays 1 and b grows by 1 for each byte, so 126000
    // bytes give b = 60479.
    Put32Big(zlib, static_cast<std::uint32_t>(total % 65521) << 16 | 1);
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", {});
    return png;
}

std::vector<unsigned char> GifFile(int width, int height, const std::vector<RgbaPixel>& frames)
{
    std::vector<COLORREF> palette = PaletteOf(width, height, frames);
    // The header promises 256 colours, so black fills the rest. IndexOf takes the first match, so
    // a black already in use keeps its position.
    palette.resize(256, RGB(0, 0, 0));
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, static_cast<unsigned>(width));
    Put16(out, static_cast<unsigned>(height));
    out.insert(out.end(), {0xF7, 0, 0}); // a global table of 256 colours
    for (COLORREF c : palette)
        out.insert(out.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    for (const RgbaPixel& pixel : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0}); // 0.1 s, kept, no transparency
        out.push_back(0x2C);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, static_cast<unsigned>(width));
        Put16(out, static_cast<unsigned>(height));
        out.push_back(0);
        // 9-bit codes, a clear code before the table would need 10 bits.
        Bytes codes;
        unsigned bits = 0, held = 0;
        auto code = [&](unsigned value) {
            bits |= value << held;
            for (held += 9; held >= 8; held -= 8, bits >>= 8)
                codes.push_back(static_cast<unsigned char>(bits));
        };
        int sinceClear = 0;
        code(256);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Codes 0 to 255 are colours, 256 clears and 257 ends. A decoder adds entries from
                // 258 on, one per code after the first, so 250 codes reach 506, short of the 512
                // that would widen the codes. The count restarts at 1 because this pixel follows
                // the clear code.
                if (sinceClear++ == 250) {
                    code(256);
                    sinceClear = 1;
                }
                code(IndexOf(palette, Rgb(pixel(x, y))));
            }
        code(257);
        if (held)
            codes.push_back(static_cast<unsigned char>(bits));
        out.push_back(8);
        // A block's length is one byte, so 600 bytes go out as 255, 255 and 90. The empty block
        // after the loop ends the data.
        for (size_t at = 0; at < codes.size(); at += 255) {
            const size_t length = std::min<size_t>(255, codes.size() - at);
            out.push_back(static_cast<unsigned char>(length));
            out.insert(out.end(), codes.begin() + at, codes.begin() + at + length);
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

std::vector<unsigned char> TiffFile(const std::vector<TiffPage>& pages)
{
    Bytes out{'I', 'I', 42, 0};
    Put32(out, 8);
    for (size_t page = 0; page < pages.size(); ++page) {
        const TiffPage& p = pages[page];
        const std::uint32_t entries = p.orientation ? 10 : 9;
        const std::uint32_t ifd = static_cast<std::uint32_t>(out.size());
        // Each page is laid out as directory, three bit depths, pixels. A first page of 2 x 2
        // without orientation starts at 8, has its depths at 8 + 2 + 108 + 4 = 122, its pixels at
        // 128 and the next page at 140. These sums have to match what is appended below.
        const std::uint32_t bitsAt = ifd + 2 + entries * 12 + 4;
        const std::uint32_t pixelsAt = bitsAt + 6;
        const std::uint32_t size = static_cast<std::uint32_t>(p.width * p.height * 3);
        const std::uint32_t next = page + 1 < pages.size() ? pixelsAt + size : 0;
        Put16(out, entries);
        // The tags have to be added in rising order. A 16-bit value written by Put32 lands in the
        // first two bytes of its field, where the format wants it.
        auto entry = [&](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
            Put16(out, tag);
            Put16(out, type);
            Put32(out, count);
            Put32(out, value);
        };
        entry(256, 4, 1, static_cast<std::uint32_t>(p.width));
        entry(257, 4, 1, static_cast<std::uint32_t>(p.height));
        // Three 16-bit numbers take 6 bytes and the field has 4, so it holds their offset.
        entry(258, 3, 3, bitsAt);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, 2);
        entry(273, 4, 1, pixelsAt);
        if (p.orientation)
            entry(274, 3, 1, static_cast<std::uint32_t>(p.orientation));
        entry(277, 3, 1, 3);
        entry(278, 4, 1, static_cast<std::uint32_t>(p.height));
        entry(279, 4, 1, size);
        Put32(out, next);
        for (int i = 0; i < 3; ++i)
            Put16(out, 8);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Rgba c = p.pixel(x, y);
                out.insert(out.end(), {c.r, c.g, c.b});
            }
    }
    return out;
}

std::vector<unsigned char> IconFile(const std::vector<TiffPage>& images)
{
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(images.size()));
    std::vector<Bytes> data;
    for (const TiffPage& image : images) {
        Bytes dib;
        Put32(dib, 40);
        Put32(dib, static_cast<std::uint32_t>(image.width));
        Put32(dib, static_cast<std::uint32_t>(image.height * 2)); // colours and mask
        Put16(dib, 1);
        Put16(dib, 32);
        for (int i = 0; i < 6; ++i)
            Put32(dib, 0);
        for (int y = image.height - 1; y >= 0; --y)
            for (int x = 0; x < image.width; ++x) {
                const Rgba c = image.pixel(x, y);
                dib.insert(dib.end(), {c.b, c.g, c.r, c.a});
            }
        // A mask of zeros, one bit per pixel with rows padded to 4 bytes, which leaves
        // transparency to the alpha values.
        dib.resize(dib.size() + static_cast<size_t>((image.width + 31) / 32 * 4) * image.height);
        data.push_back(std::move(dib));
    }
    // Two 16 x 16 images take 40 + 1024 + 64 = 1128 bytes each, so they start at 38 and 1166.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A side of 256 becomes 0, which is how the format writes it.
        out.push_back(static_cast<unsigned char>(images[i].width & 0xFF));
        out.push_back(static_cast<unsigned char>(images[i].height & 0xFF));
        out.insert(out.end(), {0, 0});
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(data[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(data[i].size());
    }
    for (const Bytes& dib : data)
        out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<unsigned char> WindowsBitmapFile(int width, int height, int bitCount, bool topDown,
                                             bool bitFields, const std::vector<COLORREF>& palette,
                                             const std::function<COLORREF(int x, int y)>& pixel)
{
    const bool indexed = bitCount <= 8;
    const size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    const size_t tableSize = indexed ? palette.size() * 4 : bitFields ? 12 : 0;
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + 40 + tableSize);
    Bytes out{'B', 'M'};
    Put32(out, static_cast<std::uint32_t>(offset + stride * height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bitCount));
    Put32(out, bitFields ? BI_BITFIELDS : BI_RGB);
    Put32(out, static_cast<std::uint32_t>(stride * height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, indexed ? static_cast<std::uint32_t>(palette.size()) : 0);
    Put32(out, 0);
    if (indexed)
        for (COLORREF c : palette)
            out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    if (bitFields) {
        // The masks have to match the packing of the pixels below: 5, 6 and 5 bits at 16 bits per
        // pixel, whole bytes otherwise.
        const bool sixteen = bitCount == 16;
        Put32(out, sixteen ? 0xF800 : 0xFF0000);
        Put32(out, sixteen ? 0x07E0 : 0x00FF00);
        Put32(out, sixteen ? 0x001F : 0x0000FF);
    }
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        Bytes line(stride, 0);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            if (indexed) {
                const unsigned index = IndexOf(palette, c);
                // The leftmost pixel takes the highest bits. At 4 bits per pixel, x = 1 starts at
                // bit 4 and shifts by 8 - 4 - 4 = 0, the low half of byte 0. The palette position
                // has to fit in bitCount bits, or it spills into its neighbours.
                const size_t bit = static_cast<size_t>(x) * bitCount;
                line[bit / 8] |= static_cast<unsigned char>(index << (8 - bitCount - bit % 8));
            } else if (bitCount == 16) {
                const unsigned value =
                    bitFields
                        ? (GetRValue(c) >> 3) << 11 | (GetGValue(c) >> 2) << 5 | GetBValue(c) >> 3
                        : (GetRValue(c) >> 3) << 10 | (GetGValue(c) >> 3) << 5 | GetBValue(c) >> 3;
                line[x * 2] = static_cast<unsigned char>(value);
                line[x * 2 + 1] = static_cast<unsigned char>(value >> 8);
            } else {
                // At 32 bits per pixel the fourth byte keeps the 0 that `line` starts with.
                const size_t at = static_cast<size_t>(x) * (bitCount / 8);
                line[at] = GetBValue(c);
                line[at + 1] = GetGValue(c);
                line[at + 2] = GetRValue(c);
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}
