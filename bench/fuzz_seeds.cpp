// Writes the fuzzers' seed corpora: small good pictures of each kind the loaders handle and the
// broken JPEG files of the tests. Built and run by bench/fuzz.sh.
#include "toolkit/logic/JpegSamples.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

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

void Put(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A bitmap file with the long header, `table` bytes of colours or masks and `pixels` bytes.
std::vector<unsigned char> Bitmap(int width, int height, int bits, std::uint32_t compression,
                                  std::size_t table, const std::vector<unsigned char>& pixels)
{
    std::vector<unsigned char> bytes(14 + 40 + table);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put(bytes, 2, static_cast<std::uint32_t>(bytes.size() + pixels.size()), 4);
    Put(bytes, 10, static_cast<std::uint32_t>(bytes.size()), 4);
    Put(bytes, 14, 40, 4);
    Put(bytes, 18, static_cast<std::uint32_t>(width), 4);
    Put(bytes, 22, static_cast<std::uint32_t>(height), 4);
    Put(bytes, 26, 1, 2);
    Put(bytes, 28, static_cast<std::uint32_t>(bits), 2);
    Put(bytes, 30, compression, 4);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

void WriteBitmaps(const std::string& folder)
{
    Write(folder, "rgb24.bmp", Bitmap(3, 2, 24, 0, 0, std::vector<unsigned char>(24, 0x40)));
    Write(folder, "topdown32.bmp", Bitmap(2, -2, 32, 0, 0, std::vector<unsigned char>(16, 0x80)));
    Write(folder, "palette8.bmp", Bitmap(4, 2, 8, 0, 1024, std::vector<unsigned char>(8, 1)));
    Write(folder, "mono.bmp", Bitmap(9, 3, 1, 0, 8, std::vector<unsigned char>(12, 0xAA)));
    Write(folder, "bitfields16.bmp", Bitmap(2, 2, 16, 3, 12, std::vector<unsigned char>(8, 0x1F)));
    // Runs, a literal stretch, a move, line ends and the end of the bitmap.
    Write(folder, "rle8.bmp",
          Bitmap(8, 3, 8, 1, 1024, {4, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 1, 2, 5, 0, 1}));
    Write(folder, "rle4.bmp", Bitmap(8, 2, 4, 2, 64, {8, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1}));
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <JPEG folder> <bitmap folder>\n");
        return 2;
    }
    using namespace jpegsamples;
    WriteBitmaps(argv[2]);
    const std::string folder = argv[1];
    Write(folder, "baseline.jpg", Encode(24, 16, NoisePixel, {.quality = 75}));
    Write(folder, "progressive.jpg", Encode(24, 16, NoisePixel, {.progressive = true}));
    Write(folder, "cmyk.jpg", Encode(16, 16, BlockPixel, {.quality = 90, .cmyk = true}));
    Write(folder, "blocks.jpg", Blocks());
    // Exif orientation blocks of both byte orders, for the orientation reader.
    Write(folder, "exif6.jpg", OrientedPhoto(16, 24, 6, true, Quarters(16, 24)));
    Write(folder, "exif7.jpg", OrientedPhoto(16, 24, 7, false, Quarters(16, 24)));
    int n = 0;
    for (const BrokenFile& file : BrokenFiles())
        Write(folder, "broken" + std::to_string(++n) + ".jpg", file.bytes);
    return 0;
}
