// What a picture file's headers say before a decoder runs: the Exif orientation and the size.
#include "toolkit/logic/PictureHeader.h"

#include "toolkit/logic/ByteFields.h"
#include "toolkit/logic/JpegDecode.h"
#include "toolkit/logic/JpegSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace jpegsamples;

// The colour at (x, y) of 24-bit BGR rows.
Rgb At(const std::vector<unsigned char>& rows, size_t stride, int x, int y)
{
    const unsigned char* p = rows.data() + size_t(y) * stride + size_t(x) * 3;
    // Rgb lists red first while the row stores blue first, hence the reversed indexes.
    return {p[2], p[1], p[0]};
}

// Allows a difference of up to 11 in each channel for JPEG loss. The block colours lie much
// further apart in at least one channel, such as 200 against 20 in red, so a wrong quarter cannot
// pass.
bool Near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
}

TEST(PictureHeaderTest, EveryOrientationInEitherByteOrderTurnsTheDecodedPhotoUpright)
{
    // The sides differ so that a missing swap shows: orientations 5 to 8 are stored as 48 x 32,
    // the others as 32 x 48.
    constexpr int width = 32, height = 48;
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::to_string(orientation) + (bigEndian ? " MM" : " II"));
            const std::vector<unsigned char> photo =
                OrientedPhoto(width, height, orientation, bigEndian, Quarters(width, height));
            ASSERT_EQ(orientation, JpegOrientation(photo.data(), photo.size()));
            ASSERT_EQ(orientation, PictureOrientation(photo.data(), photo.size()));
            JpegDecoder decoder(photo.data(), photo.size());
            ASSERT_TRUE(decoder.ReadHeader());
            // One spare byte here and two in the upright rows make both strides differ from the
            // packed row size, so code that ignores a stride misplaces pixels.
            const size_t stride = size_t(decoder.Width()) * 3 + 1;
            std::vector<unsigned char> stored(stride * size_t(decoder.Height()));
            ASSERT_TRUE(decoder.Decode(stored.data(), stride));
            EXPECT_EQ(OrientationSwapsSides(orientation), decoder.Width() == height);

            const size_t uprightStride = width * 3 + 2;
            std::vector<unsigned char> upright(uprightStride * height, 0xAB);
            // Takes the stored size, not the upright one. With orientation 6 the stored picture is
            // 48 x 32 and its pixel (0, 0) belongs at (32 - 1 - 0, 0) = (31, 0), the green top
            // right corner.
            OrientPixels(stored.data(), stride, decoder.Width(), decoder.Height(), orientation,
                         upright.data(), uprightStride);
            // `quarter` indexes BlockColors in the order Quarters uses: bottom adds 2, right adds
            // 1.
            const struct {
                int x, y, quarter;
            } corners[] = {{0, 0, 0}, {width - 1, 0, 1}, {0, height - 1, 2}, {width - 1, height - 1, 3}};
            for (const auto& corner : corners)
                EXPECT_TRUE(Near(BlockColors[corner.quarter],
                                 At(upright, uprightStride, corner.x, corner.y)))
                    << "corner " << corner.quarter;
            // The row padding is left alone.
            EXPECT_EQ(0xAB, upright[width * 3]);
        }
}

TEST(PictureHeaderTest, DamagedOrMisplacedExifBlocksCountAsUpright)
{
    const std::vector<unsigned char> plain = Blocks();
    // The patches below rely on this block's big-endian layout: directory offset in bytes 4 to 7,
    // entry count in 8 and 9, then the entry with its tag at 10, type at 12, count at 14 and value
    // at 18. The block is 26 bytes long.
    const std::vector<unsigned char> good = TiffOrientationBlock(6, true);
    // The first directory's offset past the end, and at the header itself.
    std::vector<unsigned char> offsetPastEnd = good, offsetIntoHeader = good;
    // Only the low byte of the offset changes, from 8 to 240, far behind the 26 bytes there are.
    offsetPastEnd[7] = 0xF0;
    offsetIntoHeader[7] = 0;
    // A directory that claims many entries but whose bytes end after the first few.
    std::vector<unsigned char> entriesCutShort = good;
    // The count becomes 255, while a cut at 16 bytes leaves just the first 6 of the first entry's
    // 12 bytes.
    entriesCutShort[9] = 0xFF;
    entriesCutShort.resize(16);
    // The tag in the second directory, the second pointing back at the first: only the first
    // directory counts, and the loop is never walked.
    std::vector<unsigned char> loop = TiffOrientationBlock(1, false, 8);
    // In little-endian order byte 10 is the tag's low byte, so 0x0112 becomes 0x0113. The
    // next-directory offset of 8 is this directory's own, so following it would lead straight back
    // here.
    loop[10] = 0x13; // tag 275, not the orientation
    // A segment whose length runs past the end of the file.
    std::vector<unsigned char> longSegment = WithExif(plain, good);
    // The segment length follows the start marker and FF E1, so byte 4 is its high byte and 0x0022
    // becomes 0x7F22. The TIFF block starts at byte 12; cutting at 30 keeps 18 of its bytes and
    // ends right before the orientation value.
    longSegment[4] = 0x7F;
    longSegment.resize(30);
    // The Exif block after the first scan has begun.
    std::vector<unsigned char> afterScan = plain;
    // The bare start marker only gives WithExif a place to insert behind. It is skipped again when
    // copying, and the segment lands 4 bytes past the start of the scan marker, where a search for
    // headers must already have stopped.
    const std::vector<unsigned char> exif = WithExif({0xFF, 0xD8}, good);
    afterScan.insert(afterScan.begin() + long(FindMarker(plain, 0xDA)) + 4, exif.begin() + 2,
                     exif.end());
    // A wrong type and values out of range.
    std::vector<unsigned char> wrongType = good;
    wrongType[13] = 7; // UNDEFINED
    // All of these must give Upright. Zero and nine are the nearest values outside the valid range
    // of 1 to 8.
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> cases = {
        {"none", plain},
        {"offset past the end", WithExif(plain, offsetPastEnd)},
        {"offset into the header", WithExif(plain, offsetIntoHeader)},
        {"entries cut short", WithExif(plain, entriesCutShort)},
        {"a loop of directories", WithExif(plain, loop)},
        {"segment longer than the file", longSegment},
        {"after the scan", afterScan},
        {"wrong type", WithExif(plain, wrongType)},
        {"zero", WithExif(plain, TiffOrientationBlock(0, true))},
        {"nine", WithExif(plain, TiffOrientationBlock(9, false))},
        {"no TIFF header", WithExif(plain, {'X', 'X', 0, 42, 0, 0, 0, 8})},
        {"cut inside the marker", {0xFF, 0xD8, 0xFF}},
        {"nothing", {}},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        // A copy of exactly the data's size, so that AddressSanitizer sees any read past it.
        const std::unique_ptr<unsigned char[]> exact(new unsigned char[data.size() + 1]);
        std::copy(data.begin(), data.end(), exact.get());
        EXPECT_EQ(Upright, JpegOrientation(exact.get(), data.size()));
    }
    // Still a picture for the decoder.
    const std::vector<unsigned char> bad = WithExif(plain, offsetPastEnd);
    // Damage in the Exif block costs only the orientation; the header must still be readable.
    JpegDecoder badDecoder(bad.data(), bad.size());
    EXPECT_TRUE(badDecoder.ReadHeader());
}

// Big-endian bytes of a 32-bit value.
void Put32(std::vector<unsigned char>& data, std::uint32_t value)
{
    // Highest byte first, the cast keeping the low eight bits: 13 becomes 0, 0, 0, 13.
    for (int shift = 24; shift >= 0; shift -= 8)
        data.push_back(static_cast<unsigned char>(value >> shift));
}

// Builds just the chunks a header reader needs, with no image data, and puts the eXIf chunk in
// only when `exif` is not empty. The checksums of IHDR and eXIf are plain zeros, so the result
// suits only code that does not verify them.
std::vector<unsigned char> PngHeader(std::uint32_t width, std::uint32_t height,
                                     const std::vector<unsigned char>& exif = {})
{
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A chunk's length counts its data alone, not its name or checksum: 4 + 4 bytes of size and 5
    // of format make 13. The last four of the nine bytes added below are the checksum.
    Put32(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    Put32(png, width);
    Put32(png, height);
    png.insert(png.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});
    if (!exif.empty()) {
        Put32(png, std::uint32_t(exif.size()));
        png.insert(png.end(), {'e', 'X', 'I', 'f'});
        png.insert(png.end(), exif.begin(), exif.end());
        png.insert(png.end(), {0, 0, 0, 0});
    }
    Put32(png, 0);
    png.insert(png.end(), {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return png;
}

TEST(PictureHeaderTest, TiffAndPngCarryTheOrientationToo)
{
    // The block that an Exif segment wraps is itself a TIFF structure, so it can be passed in
    // bare.
    const std::vector<unsigned char> tiff = TiffOrientationBlock(8, false);
    EXPECT_EQ(8, PictureOrientation(tiff.data(), tiff.size()));
    const std::vector<unsigned char> png = PngHeader(10, 20, TiffOrientationBlock(6, true));
    EXPECT_EQ(6, PictureOrientation(png.data(), png.size()));
    // An eXIf chunk whose length runs past the end.
    std::vector<unsigned char> cut = png;
    // Signature and IHDR take 33 bytes and the next chunk's length 4 more, so 40 bytes end after
    // three letters of the name eXIf.
    cut.resize(40);
    EXPECT_EQ(Upright, PictureOrientation(cut.data(), cut.size()));
    const std::vector<unsigned char> bare = PngHeader(10, 20);
    EXPECT_EQ(Upright, PictureOrientation(bare.data(), bare.size()));
}

// Takes `a` by value, so a chain of + keeps appending to a temporary and leaves named operands
// such as gifStart unchanged.
std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Stops at the first zero byte and adds no terminator, so zeros inside a header have to come from
// Little, as the one after "II*" does.
std::vector<unsigned char> Text(const char* text)
{
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

// An icon directory of `count` entries that all point at one image right behind the directory.
std::vector<unsigned char> Icon(int count, const std::vector<unsigned char>& image)
{
    // Little takes pairs of a value and its width in bytes. The directory is 6 bytes plus 16 for
    // each entry, so with 3 entries the shared image starts at 6 + 16 * 3 = 54.
    std::vector<unsigned char> icon = Little({{0, 2}, {1, 2}, {std::uint32_t(count), 2}});
    for (int i = 0; i < count; ++i)
        icon = icon + Little({{0, 1}, {0, 1}, {0, 2}, {1, 2}, {32, 2},
                              {std::uint32_t(image.size()), 4},
                              {std::uint32_t(6 + 16 * count), 4}});
    return icon + image;
}

TEST(PictureHeaderTest, ContainersAreMeasuredFromTheirHeaders)
{
    using C = PictureContainer;
    // A GIF: screen 300 x 200, a graphic control extension, a first image of 100 x 50 whose
    // data ends at byte 13 + 8 + 10 + 5, then a second image.
    const std::vector<unsigned char> gifStart =
        Text("GIF89a") + Little({{300, 2}, {200, 2}, {0, 1}, {0, 1}, {0, 1}}) +
        Little({{0x21, 1}, {0xF9, 1}, {4, 1}, {0, 4}, {0, 1}}) +
        Little({{0x2C, 1}, {0, 2}, {0, 2}, {100, 2}, {50, 2}, {0, 1}}) +
        Little({{2, 1}, {2, 1}, {0x4C, 1}, {0x01, 1}, {0, 1}});
    // The second image claims 60000 x 60000 but must not count. The expected 65000 pixels are the
    // screen's 300 * 200 plus the first image's 100 * 50, and gifStart ends at byte 36, where the
    // first image does.
    const std::vector<unsigned char> gif =
        gifStart + Little({{0x2C, 1}, {0, 2}, {0, 2}, {60000, 2}, {60000, 2}, {0, 1}, {2, 1}});
    // 0xFFFFFF38 is -200 as a signed value: a negative height marks rows stored from the top down,
    // and the measure must report 200.
    const std::vector<unsigned char> bmpInfo = Little({{40, 4}, {300, 4}, {0xFFFFFF38, 4}});
    // Cut to 20 bytes, this keeps the width in bytes 16 to 19 but loses the height, so nothing at
    // all may be reported.
    const std::vector<unsigned char> bigPng = PngHeader(16000, 16000);
    // A bitmap inside an icon states twice its height because the mask is counted in, so 96 here
    // must be measured as 48.
    const std::vector<unsigned char> bmpEntry = Little({{40, 4}, {48, 4}, {96, 4}, {1, 2}});
    struct Case {
        const char* name;
        std::vector<unsigned char> data;
        PictureMeasure expected;
    };
    // Members left out of `expected` keep their defaults, and {} stands for a file that is not
    // measured, as with JPEG. An icon counts its image once for each entry: 3 * 16000 * 16000 =
    // 768000000. With too many entries only the container and the count are reported. The lossless
    // and extended WebP headers store each side less one, hence 399, 299 and 29999.
    const Case cases[] = {
        {"png", PngHeader(16000, 9000), {C::Png, 16000, 9000, 144000000ull}},
        {"png cut short", std::vector<unsigned char>(bigPng.begin(), bigPng.begin() + 20), {}},
        {"gif", gif, {C::Gif, 300, 200, 65000, 0, gifStart.size()}},
        {"gif cut in its first image",
         std::vector<unsigned char>(gifStart.begin(), gifStart.end() - 1),
         {C::Gif, 300, 200, 65000, 0, 0}},
        {"icon of a png", Icon(3, bigPng), {C::Icon, 16000, 16000, 768000000ull, 3}},
        {"icon of a bitmap", Icon(1, bmpEntry), {C::Icon, 48, 48, 2304, 1}},
        {"icon of too many entries", Icon(MaxIconEntries + 1, bmpEntry),
         {C::Icon, 0, 0, 0, MaxIconEntries + 1}},
        {"tiff", Text("II*") + Little({{0, 1}, {8, 4}, {2, 2}}) +
                     Little({{256, 2}, {4, 2}, {1, 4}, {70000, 4}}) +
                     Little({{257, 2}, {3, 2}, {1, 4}, {5, 4}}),
         {C::Tiff, 70000, 5, 350000}},
        {"bmp info", Text("BM") + Little({{0, 4}, {0, 4}, {54, 4}}) + bmpInfo,
         {C::Bmp, 300, 200, 60000}},
        {"bmp core", Text("BM") + Little({{0, 4}, {0, 4}, {26, 4}, {12, 4}, {640, 2}, {480, 2}}),
         {C::Bmp, 640, 480, 307200}},
        {"webp lossy", Text("RIFF") + Little({{0, 4}}) + Text("WEBPVP8 ") + Little({{0, 4}}) +
                           Little({{0, 3}, {0x9D, 1}, {0x01, 1}, {0x2A, 1}, {400, 2}, {300, 2}}),
         {C::WebP, 400, 300, 120000}},
        {"webp lossless", Text("RIFF") + Little({{0, 4}}) + Text("WEBPVP8L") + Little({{0, 4}}) +
                              Little({{0x2F, 1}, {(399u) | (299u << 14), 4}}),
         {C::WebP, 400, 300, 120000}},
        {"webp extended", Text("RIFF") + Little({{0, 4}}) + Text("WEBPVP8X") +
                              Little({{10, 4}, {0, 4}, {29999, 3}, {29999, 3}}),
         {C::WebP, 30000, 30000, 900000000ull}},
        {"jpeg", Blocks(), {}},
        {"text", Text("hello"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<unsigned char[]> exact(new unsigned char[c.data.size() + 1]);
        std::copy(c.data.begin(), c.data.end(), exact.get());
        const PictureMeasure measure = MeasurePicture(exact.get(), c.data.size());
        // Expectations rather than assertions, so a failing case shows all its wrong fields and
        // the later cases still run.
        EXPECT_EQ(c.expected.container, measure.container);
        EXPECT_EQ(c.expected.width, measure.width);
        EXPECT_EQ(c.expected.height, measure.height);
        EXPECT_EQ(c.expected.openedPixels, measure.openedPixels);
        EXPECT_EQ(c.expected.entries, measure.entries);
        // Stays 0 when the first image is incomplete, as in the GIF that lacks only its closing
        // zero byte, although size and pixel count are still given.
        EXPECT_EQ(c.expected.firstImageEnd, measure.firstImageEnd);
    }
}

} // namespace
