/*
 * Builds small bitmap files in memory and checks that BitmapFileIsComplete accepts those whose
 * headers, tables and pixel data are all present and rejects the rest. File and CoreFile lay out
 * the long and the short header through Put16 and Put32. The defaults of Layout describe a valid
 * picture of 3 by 2 pixels at 24 bits, so a case names just the fields in which it differs. The
 * builders write what they are told without checking it, which lets a case promise more than its
 * file holds.
 */
#include "toolkit/logic/BitmapFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low byte first and drops bits above the sixteenth. The buffer must already reach past
// at + 1, since indexing does not grow it.
void Put16(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

// Writes the low half, then the high half, so a height of -2, passed as 0xFFFFFFFE, becomes FE FF
// FF FF.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

struct Layout {
    std::int32_t width = 3;
    std::int32_t height = 2;
    unsigned bitCount = 24;
    std::uint32_t compression = 0;
    // Goes into the header independently of tableBytes, so a case can promise colours that it does
    // not store. With 0 the palette has its full size, such as 256 entries of four bytes at 8
    // bits.
    std::uint32_t colorsUsed = 0;
    std::uint32_t tableBytes = 0; // colour table and masks written after the header
    std::uint32_t pixelBytes = 0; // 0: as many as the rows need
    bool zeroOffset = false;
};

// A bitmap file with the long header; pixel bytes are 0 unless given.
Bytes File(const Layout& layout, const Bytes& pixels = {})
{
    // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes. A negative or huge width wraps here, so cases with one set pixelBytes and the file
    // size does not depend on this value.
    const std::uint32_t stride =
        (static_cast<std::uint32_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
    // A negative height means rows stored top-down; they take as many bytes as the same count
    // bottom-up.
    const std::uint32_t rows =
        static_cast<std::uint32_t>(layout.height < 0 ? -layout.height : layout.height);
    const std::uint32_t offset = 14 + 40 + layout.tableBytes;
    const std::uint32_t pixelBytes = !pixels.empty()     ? static_cast<std::uint32_t>(pixels.size())
                                     : layout.pixelBytes ? layout.pixelBytes
                                                         : stride * rows;
    // Everything starts at 0, so header fields not written below read as 0.
    Bytes bytes(offset + pixelBytes);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    // With zeroOffset the pixels still follow the table directly; just the field that says so is
    // 0.
    Put32(bytes, 10, layout.zeroOffset ? 0 : offset);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(layout.width));
    Put32(bytes, 22, static_cast<std::uint32_t>(layout.height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, layout.bitCount);
    Put32(bytes, 30, layout.compression);
    Put32(bytes, 46, layout.colorsUsed);
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + offset);
    return bytes;
}

// The old short header: 16-bit sizes and three-byte palette entries.
Bytes CoreFile(unsigned width, unsigned height, unsigned bitCount, unsigned tableBytes)
{
    // The size field at offset 2 stays 0 in these files, and they are still expected to pass, so
    // the check must go by the real length.
    const unsigned stride = (width * bitCount + 31) / 32 * 4;
    Bytes bytes(14 + 12 + tableBytes + stride * height);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 10, 14 + 12 + tableBytes);
    Put32(bytes, 14, 12);
    Put16(bytes, 18, width);
    Put16(bytes, 20, height);
    Put16(bytes, 22, 1);
    Put16(bytes, 24, bitCount);
    return bytes;
}

bool Complete(const Bytes& bytes)
{
    return BitmapFileIsComplete(bytes);
}

} // namespace

TEST(BitmapFile, CompleteFilesPass)
{
    EXPECT_TRUE(Complete(File({})));
    EXPECT_TRUE(Complete(File({.height = -2})));
    EXPECT_TRUE(Complete(File({.width = 5, .bitCount = 8, .tableBytes = 1024})));
    EXPECT_TRUE(Complete(File({.bitCount = 8, .colorsUsed = 4, .tableBytes = 16})));
    EXPECT_TRUE(Complete(File({.bitCount = 1, .tableBytes = 8})));
    // Compression 3 stores three four-byte colour masks after the header, hence 12 table bytes.
    EXPECT_TRUE(Complete(File({.bitCount = 16, .compression = 3, .tableBytes = 12})));
    EXPECT_TRUE(Complete(File({.bitCount = 32})));
    EXPECT_TRUE(
        Complete(File({.bitCount = 4, .colorsUsed = 2, .tableBytes = 8, .zeroOffset = true})));
    EXPECT_TRUE(Complete(CoreFile(3, 2, 8, 256 * 3)));
    EXPECT_TRUE(Complete(CoreFile(3, 2, 24, 0)));
}

// Cut anywhere, a file no longer holds what its headers promise.
TEST(BitmapFile, EveryTruncationFails)
{
    const std::vector<Bytes> files{
        File({}),
        File({.width = 5, .bitCount = 8, .colorsUsed = 3, .tableBytes = 12}),
        File({.bitCount = 16, .compression = 3, .tableBytes = 12}),
        CoreFile(3, 2, 4, 16 * 3),
    };
    for (const Bytes& file : files) {
        // Without this, a check that rejected everything would pass the loop below.
        ASSERT_TRUE(Complete(file));
        for (std::size_t length = 0; length < file.size(); ++length)
            EXPECT_FALSE(BitmapFileIsComplete(std::span(file.data(), length))) << length;
    }
}

TEST(BitmapFile, HeadersThatPromiseMoreThanTheFileHoldsFail)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    // Each of these starts as a complete file and has one field spoiled, so a rejection can come
    // from that field alone.
    Bytes notBm = File({});
    notBm[1] = 'A';
    Bytes oddHeader = File({});
    Put32(oddHeader, 14, 20);
    Bytes offsetPastEnd = File({});
    Put32(offsetPastEnd, 10, static_cast<std::uint32_t>(offsetPastEnd.size() + 1));
    // Sizes are chosen so that one thing is wrong. In the last case 762 palette bytes and a 4-byte
    // row make 766, still short of the 768 that 256 three-byte entries need. The huge sizes give
    // products beyond 32 bits, which must not wrap into something that seems to fit.
    const std::vector<Case> cases{
        {"not BM", notBm},
        {"unknown header size", oddHeader},
        {"offset past the end", offsetPastEnd},
        {"no width", File({.width = 0, .pixelBytes = 16})},
        {"negative width", File({.width = -3, .pixelBytes = 16})},
        {"no height", File({.height = 0, .pixelBytes = 16})},
        {"seven bits", File({.bitCount = 7, .pixelBytes = 64})},
        {"palette missing", File({.bitCount = 8})},
        {"masks missing", File({.width = 1, .height = 1, .bitCount = 32, .compression = 3})},
        {"masks on 24 bits", File({.compression = 3, .tableBytes = 12})},
        {"huge rows", File({.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .pixelBytes = 64})},
        {"huge negative height", File({.height = -0x7FFFFFFF, .pixelBytes = 64})},
        {"unknown compression", File({.compression = 4, .pixelBytes = 64})},
        {"core palette missing", CoreFile(1, 1, 8, 3 * 254)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Complete(c.file)) << c.name;
}

// A run-length stream must reach its end mark inside the file.
TEST(BitmapFile, RunLengthStreamsMustEnd)
{
    const Layout rle8{.width = 4, .height = 2, .bitCount = 8, .compression = 1, .tableBytes = 1024};
    const Layout rle4{.width = 4, .height = 2, .bitCount = 4, .compression = 2, .tableBytes = 64};
    struct Case {
        const char* name;
        Layout layout;
        Bytes stream;
        bool complete;
    };
    // Streams are read in byte pairs. A first byte of 0 is an escape: 0, 1 ends the picture, 0, 2
    // is followed by two bytes of movement, and 0, 3 by three literal pixels. At 8 bits those take
    // three bytes and one of padding; at 4 bits they fill two bytes and need none.
    const std::vector<Case> cases{
        {"runs and end", rle8, {4, 1, 0, 0, 4, 2, 0, 1}, true},
        {"delta", rle8, {0, 2, 1, 1, 2, 7, 0, 1}, true},
        {"absolute, padded", rle8, {0, 3, 1, 2, 3, 0, 0, 1}, true},
        {"four-bit absolute", rle4, {0, 3, 0x12, 0x30, 0, 1}, true},
        {"no end mark", rle8, {4, 1, 0, 0, 4, 2, 0, 0}, false},
        {"absolute past the end", rle8, {0, 200, 1, 2, 0, 1}, false},
        {"delta cut short", rle8, {0, 2}, false},
        {"lone byte", rle8, {0}, false},
        {"top-down", Layout{rle8.width, -2, 8, 1, 0, 1024}, {0, 1}, false},
        {"eight-bit stream marked four-bit", Layout{4, 2, 8, 2, 0, 1024}, {0, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Complete(File(c.layout, c.stream)), c.complete) << c.name;
}
