// Writes the fuzzers' seed corpora: small good pictures of each kind the loaders handle and the
// broken JPEG files of the tests. Built and run by bench/fuzz.sh.
#include "toolkit/logic/ByteFields.h"
#include "toolkit/logic/JpegSamples.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Replaces a file of the same name. A file that cannot be opened is reported and left out, and the
// caller goes on with the next seed.
void Write(const std::string& folder, const std::string& name,
           const std::vector<unsigned char>& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Stores the low `size` bytes of the value, least significant first, over bytes that must already
// be there: 40 in four bytes becomes 28 00 00 00.
void Put(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A bitmap file with the long header, `table` bytes of colours or masks and `pixels` bytes.
std::vector<unsigned char> Bitmap(int width, int height, int bits, std::uint32_t compression,
                                  std::size_t table, const std::vector<unsigned char>& pixels)
{
    // Zero-filled, so header fields not set below and the whole table stay 0.
    std::vector<unsigned char> bytes(14 + 40 + table);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The vector holds only headers and table until the pixels are appended at the end, so its
    // size is the pixel offset, and the file size needs the pixels added. For rgb24.bmp these are
    // 54 and 78.
    Put(bytes, 2, static_cast<std::uint32_t>(bytes.size() + pixels.size()), 4);
    Put(bytes, 10, static_cast<std::uint32_t>(bytes.size()), 4);
    Put(bytes, 14, 40, 4);
    Put(bytes, 18, static_cast<std::uint32_t>(width), 4);
    // A negative height wraps to its two's complement, as the signed field stores it: -2 becomes
    // 0xFFFFFFFE, which marks rows stored from the top down.
    Put(bytes, 22, static_cast<std::uint32_t>(height), 4);
    Put(bytes, 26, 1, 2);
    Put(bytes, 28, static_cast<std::uint32_t>(bits), 2);
    Put(bytes, 30, compression, 4);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

void WriteBitmaps(const std::string& folder)
{
    // The pixel counts of the uncompressed files follow from rows padded to four bytes: 3 pixels
    // of 24 bits are 9 bytes, padded to 12, and two rows make 24.
    Write(folder, "rgb24.bmp", Bitmap(3, 2, 24, 0, 0, std::vector<unsigned char>(24, 0x40)));
    Write(folder, "topdown32.bmp", Bitmap(2, -2, 32, 0, 0, std::vector<unsigned char>(16, 0x80)));
    Write(folder, "palette8.bmp", Bitmap(4, 2, 8, 0, 1024, std::vector<unsigned char>(8, 1)));
    // Nine pixels of one bit need two bytes, padded to four, so three rows take 12. The table
    // holds two colours of four bytes.
    Write(folder, "mono.bmp", Bitmap(9, 3, 1, 0, 8, std::vector<unsigned char>(12, 0xAA)));
    Write(folder, "bitfields16.bmp", Bitmap(2, 2, 16, 3, 12, std::vector<unsigned char>(8, 0x1F)));
    // Runs, a literal stretch, a move, line ends and the end of the bitmap.
    Write(folder, "rle8.bmp",
          Bitmap(8, 3, 8, 1, 1024, {4, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 1, 2, 5, 0, 1}));
    // A run of eight pixels alternating 1 and 2, a line end, four literal pixels 3, 4, 5, 6 packed
    // in two bytes, and the end of the bitmap. The table is 16 colours of four bytes.
    Write(folder, "rle4.bmp", Bitmap(8, 2, 4, 2, 64, {8, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1}));
    // The short 12-byte header has two-byte sides and three-byte colours: two colours take 6
    // bytes, and the single row of two one-bit pixels is padded to 4.
    std::vector<unsigned char> core(14 + 12 + 6 + 4);
    core[0] = 'B';
    core[1] = 'M';
    Put(core, 10, 14 + 12 + 6, 4);
    Put(core, 14, 12, 4);
    Put(core, 18, 2, 2);
    Put(core, 20, 1, 2);
    Put(core, 22, 1, 2);
    Put(core, 24, 1, 2);
    Write(folder, "core1.bmp", core);
}

std::vector<unsigned char> Cat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> data;
    for (const std::vector<unsigned char>& part : parts)
        data.insert(data.end(), part.begin(), part.end());
    return data;
}

std::vector<unsigned char> Text(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Most significant byte first, the order of PNG lengths and sides; the Little fields serve the
// other containers.
std::vector<unsigned char> Big32(std::uint32_t value)
{
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

// A TIFF directory of width, height and orientation, in either byte order.
std::vector<unsigned char> Tiff(bool bigEndian, int orientation)
{
    // Pairs of value and byte count. After the magic number come the directory's offset, 8, and
    // its entry count, 3; an entry is tag, type, count and value. The values are two-byte numbers
    // followed by two bytes of padding, because a short value sits at the start of its four-byte
    // field in both byte orders.
    std::vector<std::pair<std::uint32_t, int>> fields{{0x2A, 2},
                                                      {8, 4},
                                                      {3, 2},
                                                      {256, 2},
                                                      {3, 2},
                                                      {1, 4},
                                                      {20, 2},
                                                      {0, 2},
                                                      {257, 2},
                                                      {3, 2},
                                                      {1, 4},
                                                      {10, 2},
                                                      {0, 2},
                                                      {274, 2},
                                                      {3, 2},
                                                      {1, 4},
                                                      {std::uint32_t(orientation), 2},
                                                      {0, 2},
                                                      {0, 4}};
    std::vector<unsigned char> data = Text(bigEndian ? "MM" : "II");
    // The byte order is applied per field: 0x2A in two bytes is 00 2A after "MM" and 2A 00 after
    // "II".
    for (const auto& [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i)
            data.push_back(
                static_cast<unsigned char>(value >> (8 * (bigEndian ? bytes - 1 - i : i))));
    return data;
}

// One file of each container that MeasurePicture and PictureOrientation read.
void WriteHeaders(const std::string& folder)
{
    // The length counts the body alone, not the type or the four bytes after the body: 13 for
    // IHDR, 0 for IEND.
    const auto chunk = [](const char* type, const std::vector<unsigned char>& body) {
        return Cat({Big32(static_cast<std::uint32_t>(body.size())), Text(type), body, Big32(0)});
    };
    const std::vector<unsigned char> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::vector<unsigned char> ihdr =
        chunk("IHDR", Cat({Big32(40), Big32(30), {8, 2, 0, 0, 0}}));
    // The eXIf body is a complete TIFF block with its own byte order mark, so Tiff serves here as
    // well as for the .tif files.
    Write(folder, "exif.png",
          Cat({signature, ihdr, chunk("eXIf", Tiff(true, 6)), chunk("IEND", {})}));
    Write(folder, "plain.png", Cat({signature, ihdr, chunk("IEND", {})}));
    // The first image, 10 by 5, is smaller than the 30 by 20 screen and the second fills it. The
    // first image's data ends after 42 bytes, well before the end of the file.
    Write(folder, "animated.gif",
          Cat({Text("GIF89a"), Little({{30, 2}, {20, 2}, {0x80, 1}, {0, 1}, {0, 1}}),
               std::vector<unsigned char>(6, 0x7F),
               Little({{0x21, 1}, {0xF9, 1}, {4, 1}, {0, 4}, {0, 1}}),
               Little({{0x2C, 1}, {1, 2}, {1, 2}, {10, 2}, {5, 2}, {0, 1}}),
               Little({{2, 1}, {2, 1}, {0x4C, 1}, {0x01, 1}, {0, 1}}),
               Little({{0x2C, 1}, {0, 2}, {0, 2}, {30, 2}, {20, 2}, {0, 1}, {2, 1}, {0, 1}}),
               Little({{0x3B, 1}})}));
    // An icon's bitmap header gives twice the height, colour rows plus mask rows: 32 for a picture
    // of 16 by 16.
    const std::vector<unsigned char> bitmapImage =
        Cat({Little({{40, 4}, {16, 4}, {32, 4}, {1, 2}, {32, 2}}), std::vector<unsigned char>(24)});
    const std::vector<unsigned char> pngImage = Cat({signature, ihdr, chunk("IEND", {})});
    // The directory takes 6 bytes and two entries of 16, so the first image starts at 38 and the
    // second at 38 + 40 = 78. Changing the number of entries moves both offsets. Sides of 0 in the
    // second entry stand for 256 in this format, while the PNG itself says 40 by 30.
    Write(folder, "two.ico",
          Cat({Little({{0, 2}, {1, 2}, {2, 2}}),
               Little({{16, 1},
                       {16, 1},
                       {0, 2},
                       {1, 2},
                       {32, 2},
                       {std::uint32_t(bitmapImage.size()), 4},
                       {38, 4}}),
               Little({{0, 1},
                       {0, 1},
                       {0, 2},
                       {1, 2},
                       {32, 2},
                       {std::uint32_t(pngImage.size()), 4},
                       {std::uint32_t(38 + bitmapImage.size()), 4}}),
               bitmapImage, pngImage}));
    Write(folder, "little.tif", Tiff(false, 8));
    Write(folder, "big.tif", Tiff(true, 3));
    // Stops after the bit count, at 30 bytes, with no pixels. The height is -2, a top-down
    // picture.
    Write(folder, "info.bmp",
          Cat({Text("BM"), Little({{0, 4}, {0, 4}, {54, 4}}),
               Little({{40, 4}, {3, 4}, {0xFFFFFFFE, 4}, {1, 2}, {24, 2}})}));
    Write(folder, "core.bmp",
          Cat({Text("BM"), Little({{0, 4}, {0, 4}, {26, 4}, {12, 4}, {3, 2}, {2, 2}})}));
    // The outer size covers "WEBP", the form's name, its size field and the body, hence the 12: a
    // body of 10 bytes gives 22.
    const auto riff = [](const char* form, const std::vector<unsigned char>& body) {
        return Cat({Text("RIFF"), Little({{std::uint32_t(body.size() + 12), 4}}), Text("WEBP"),
                    Text(form), Little({{std::uint32_t(body.size()), 4}}), body});
    };
    Write(folder, "lossy.webp",
          riff("VP8 ", Little({{0, 3}, {0x9D, 1}, {0x01, 1}, {0x2A, 1}, {40, 2}, {30, 2}})));
    // Both sides are stored less one in 14 bits each, width lowest, so 39 and 29 mean 40 by 30.
    // The extended form also stores them less one, in three bytes each; the lossy form stores them
    // as they are.
    Write(folder, "lossless.webp", riff("VP8L", Little({{0x2F, 1}, {39u | (29u << 14), 4}})));
    Write(folder, "extended.webp", riff("VP8X", Little({{8, 4}, {39, 3}, {29, 3}})));
}

} // namespace

// The three folders must exist already, as nothing here creates them.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: fuzz_seeds <JPEG folder> <bitmap folder> <header folder>\n");
        return 2;
    }
    using namespace jpegsamples;
    WriteBitmaps(argv[2]);
    WriteHeaders(argv[3]);
    const std::string folder = argv[1];
    Write(folder, "baseline.jpg", Encode(24, 16, NoisePixel, {.quality = 75}));
    Write(folder, "progressive.jpg", Encode(24, 16, NoisePixel, {.progressive = true}));
    Write(folder, "cmyk.jpg", Encode(16, 16, BlockPixel, {.quality = 90, .cmyk = true}));
    Write(folder, "blocks.jpg", Blocks());
    // Exif orientation blocks of both byte orders, for the orientation reader.
    Write(folder, "exif6.jpg", OrientedPhoto(16, 24, 6, true, Quarters(16, 24)));
    Write(folder, "exif7.jpg", OrientedPhoto(16, 24, 7, false, Quarters(16, 24)));
    int n = 0;
    // Numbered from 1 in the order of BrokenFiles(), so a sample inserted in the middle renames
    // the seeds after it.
    for (const BrokenFile& file : BrokenFiles())
        Write(folder, "broken" + std::to_string(++n) + ".jpg", file.bytes);
    return 0;
}
