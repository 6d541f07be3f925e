// Writes the fuzzer's seed corpus: small good pictures of each kind the loader handles and the
// broken files of the tests. Built and run by bench/fuzz.sh.
#include "toolkit/logic/JpegSamples.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    using namespace jpegsamples;
    const std::string folder = argv[1];
    Write(folder, "baseline.jpg", Encode(24, 16, NoisePixel, {.quality = 75}));
    Write(folder, "progressive.jpg", Encode(24, 16, NoisePixel, {.progressive = true}));
    Write(folder, "cmyk.jpg", Encode(16, 16, BlockPixel, {.quality = 90, .cmyk = true}));
    Write(folder, "blocks.jpg", Blocks());
    int n = 0;
    for (const BrokenFile& file : BrokenFiles())
        Write(folder, "broken" + std::to_string(++n) + ".jpg", file.bytes);
    return 0;
}
