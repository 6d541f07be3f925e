/*
 * Tests the JPEG decoder on pictures encoded in memory, so no sample files are read. The pixel and
 * damage tests go through DecodeAll, which calls ReadHeader, SetScale and Decode in that order and
 * gathers size, pixels and error text in a Decoded. Good pictures are compared with known block
 * colours or with a plain libjpeg decode; damaged ones must fail with a message. The last tests
 * drive JpegDecoder directly to pin down its size limit and the calls it refuses.
 */
#include "toolkit/logic/JpegDecode.h"

#include "toolkit/logic/JpegSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace jpegsamples;

// Owns its pixels and message, so it stays valid after the decoder is gone. When the header or the
// scale is refused, the sizes stay 0 and `rows` stays empty, so check `ok` before indexing.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    std::vector<unsigned char> rows;
    std::string error;
};

// Decodes at 1/scale into rows with `padding` spare bytes each, filled with 0xAB to catch overruns.
Decoded DecodeAll(const std::vector<unsigned char>& data, size_t padding = 0, int scale = 1)
{
    Decoded result;
    JpegDecoder decoder(data.data(), data.size());
    // The order matters: a scale is refused before the header is read, and Width() and Height()
    // are asked for only afterwards because they then give the scaled size the rows must hold.
    if (decoder.ReadHeader() && decoder.SetScale(scale)) {
        result.width = decoder.Width();
        result.height = decoder.Height();
        // A width of 32 with 5 spare bytes gives 32 * 3 + 5 = 101 bytes a row.
        result.stride = static_cast<size_t>(result.width) * 3 + padding;
        result.rows.assign(result.stride * static_cast<size_t>(result.height), 0xAB);
        result.ok = decoder.Decode(result.rows.data(), result.stride);
    }
    result.error = decoder.Error();
    return result;
}

// The same data decoded to RGB by libjpeg with nothing changed but the scale.
std::vector<unsigned char> PlainLibjpegRgb(const std::vector<unsigned char>& data, int scale = 1)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // The standard error manager ends the whole process on a fatal error, so give this helper only
    // data that is known to decode.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Colour space and scale belong between these two calls: jpeg_read_header sets defaults that
    // would overwrite them, and jpeg_start_decompress derives the output size from them.
    info.out_color_space = JCS_RGB;
    info.scale_denom = static_cast<unsigned>(scale);
    jpeg_start_decompress(&info);
    const size_t stride = size_t{info.output_width} * 3;
    std::vector<unsigned char> rgb(stride * info.output_height);
    // jpeg_read_scanlines advances output_scanline, which both picks the next row's place in `rgb`
    // and ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row[] = {rgb.data() + info.output_scanline * stride};
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}

} // namespace

TEST(JpegDecode, SolidBlocksComeBackAsBgrWithinRounding)
{
    struct Case {
        const char* name;
        EncodeOptions options;
    };
    const Case cases[] = {
        {"baseline", {}},
        {"progressive", {.progressive = true}},
        {"inverted CMYK", {.cmyk = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded picture = DecodeAll(Blocks(c.options), 5);
        ASSERT_TRUE(picture.ok) << picture.error;
        ASSERT_EQ(32, picture.width);
        ASSERT_EQ(32, picture.height);
        for (int block = 0; block < 4; ++block) {
            // The middle of a block keeps clear of its neighbours' edges. Block 3 gives x = 24 and
            // y = 24, so with a stride of 101 its pixel starts at byte 24 * 101 + 24 * 3 = 2496.
            const int x = (block % 2) * 16 + 8, y = (block / 2) * 16 + 8;
            const unsigned char* p = &picture.rows[y * picture.stride + x * 3];
            EXPECT_NEAR(BlockColors[block].b, p[0], 2) << "block " << block;
            EXPECT_NEAR(BlockColors[block].g, p[1], 2) << "block " << block;
            EXPECT_NEAR(BlockColors[block].r, p[2], 2) << "block " << block;
        }
        // Bytes 96 to 100 of each row lie behind its 32 pixels and must keep their fill value.
        for (int y = 0; y < 32; ++y)
            for (size_t i = 96; i < picture.stride; ++i)
                ASSERT_EQ(0xAB, picture.rows[y * picture.stride + i]) << "padding of row " << y;
    }
}

TEST(JpegDecode, PixelsEqualLibjpegsOwnDecodeSwappedToBgrAtEveryScale)
{
    // An odd size, where rows and the scaled sizes have edges.
    const std::vector<unsigned char> data = Encode(37, 23, NoisePixel, {.quality = 75});
    for (int scale : JpegScales) {
        SCOPED_TRACE(scale);
        const Decoded picture = DecodeAll(data, 3, scale);
        ASSERT_TRUE(picture.ok) << picture.error;
        // Scaled sizes round up: at 1/8, 37 x 23 becomes 5 x 3, the last column and row covering
        // only part of a full block.
        const int width = JpegScaled(37, scale), height = JpegScaled(23, scale);
        ASSERT_EQ(width, picture.width);
        ASSERT_EQ(height, picture.height);
        const std::vector<unsigned char> rgb = PlainLibjpegRgb(data, scale);
        // Confirms the rounding against libjpeg's own output size, and keeps the indexing below
        // inside `rgb`.
        ASSERT_EQ(rgb.size(), size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* bgr = &picture.rows[y * picture.stride + x * 3];
                // The reference rows are packed, without the 3 spare bytes of the decoded ones, so
                // the two offsets are computed differently.
                const unsigned char* expected = &rgb[(y * width + x) * 3];
                ASSERT_EQ(expected[2], bgr[0]) << x << "," << y;
                ASSERT_EQ(expected[1], bgr[1]) << x << "," << y;
                ASSERT_EQ(expected[0], bgr[2]) << x << "," << y;
            }
    }
}

TEST(JpegDecode, ScaleIsTheCoarsestThatStillCoversTheShownSize)
{
    struct Case {
        int fullWidth, fullHeight, shownWidth, shownHeight, scale;
    };
    // Both sides must be covered after rounding up. For 751 x 500 an eighth gives only 750
    // columns, so the quarter with 1500 x 1000 is the first that suffices.
    const Case cases[] = {
        {6000, 4000, 162, 122, 8},   // a camera photo behind the default window: 750 x 500
        {6000, 4000, 750, 500, 8},   // exactly the eighth
        {6000, 4000, 751, 500, 4},   // one pixel wider
        {6000, 4000, 1500, 1001, 2}, // one pixel higher than the quarter
        {6000, 4000, 3001, 10, 1},   // wider than the half
        {6000, 4000, 0, 0, 1},       // nothing shown yet: the whole picture
        {162, 122, 162, 122, 1},     // a picture of the window's size
        {641, 481, 1200, 900, 1},    // enlarged
        {1289, 980, 162, 122, 8},    // 1289 / 8 rounds up to 162
        {1288, 980, 162, 122, 4},    // 161 is one short
        {100, 4000, 162, 122, 1},    // too narrow even whole; the height alone would allow 1/8
        {7, 5, 1, 1, 8},             // rounding up keeps a pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scale, JpegScaleFor(c.fullWidth, c.fullHeight, c.shownWidth, c.shownHeight))
            << c.fullWidth << " x " << c.fullHeight << " shown at " << c.shownWidth << " x "
            << c.shownHeight;
}

TEST(JpegDecode, BrokenFilesFailWithAMessageAtEveryScale)
{
    for (const BrokenFile& file : BrokenFiles())
        for (int scale : JpegScales) {
            SCOPED_TRACE(file.name + " at 1/" + std::to_string(scale));
            const Decoded picture = DecodeAll(file.bytes, 0, scale);
            EXPECT_FALSE(picture.ok);
            EXPECT_FALSE(picture.error.empty());
        }
    const std::vector<unsigned char> nothing;
    // An empty vector's data() may be null, so this also covers a decoder built on no bytes at
    // all.
    const Decoded empty = DecodeAll(nothing);
    EXPECT_FALSE(empty.ok);
    EXPECT_FALSE(empty.error.empty());
}

TEST(JpegDecode, WarningsThatLeaveThePictureWholeDoNotFailIt)
{
    const Decoded reference = DecodeAll(Blocks());
    ASSERT_TRUE(reference.ok);
    for (const BrokenFile& file : WholePicturesWithWarnings()) {
        SCOPED_TRACE(file.name);
        const Decoded picture = DecodeAll(file.bytes);
        ASSERT_TRUE(picture.ok) << picture.error;
        // Byte equality holds for the progressive sample too, since a progression only sends the
        // same quantised coefficients in another order.
        EXPECT_EQ(picture.rows, reference.rows);
    }
}

TEST(JpegDecode, SizeLimitIsCheckedFromTheHeaderBeforeAnyPixelMemory)
{
    const std::vector<unsigned char> good = Blocks();
    // WithSize changes only the size fields, and the data still holds 32 x 32 pixels. So these
    // decoders stop at ReadHeader and are never asked to decode.
    const std::vector<unsigned char> atLimit = WithSize(good, 8192, 8192);
    JpegDecoder limit(atLimit.data(), atLimit.size());
    EXPECT_TRUE(limit.ReadHeader()) << limit.Error();
    EXPECT_EQ(8192, limit.Width());

    const std::vector<unsigned char> overLimit = WithSize(good, 8193, 8192);
    JpegDecoder decoder(overLimit.data(), overLimit.size());
    EXPECT_FALSE(decoder.ReadHeader());
    EXPECT_NE(std::string::npos, decoder.Error().find("8193 x 8192")) << decoder.Error();
    // A refused header must not leave the claimed width behind for a caller to allocate from.
    EXPECT_EQ(0, decoder.Width());
}

TEST(JpegDecode, DecodeNeedsTheHeaderFirstAndWorksOnce)
{
    const std::vector<unsigned char> good = Blocks();
    // Room for 32 rows of 32 * 3 = 96 bytes, the smallest stride Decode can accept here.
    std::vector<unsigned char> rows(32 * 96);
    // Each refusal gets a decoder of its own, so that an earlier failed call cannot be the reason
    // for the next one.
    JpegDecoder early(good.data(), good.size());
    EXPECT_FALSE(early.Decode(rows.data(), 96));
    EXPECT_FALSE(early.Error().empty());

    JpegDecoder twice(good.data(), good.size());
    ASSERT_TRUE(twice.ReadHeader());
    EXPECT_FALSE(twice.Decode(rows.data(), 95)) << "a stride too small for a row";
    JpegDecoder unscaled(good.data(), good.size());
    EXPECT_FALSE(unscaled.SetScale(2)) << "a scale before the header";
    JpegDecoder third(good.data(), good.size());
    ASSERT_TRUE(third.ReadHeader());
    EXPECT_FALSE(third.SetScale(3));
    EXPECT_FALSE(third.Error().empty());

    JpegDecoder once(good.data(), good.size());
    ASSERT_TRUE(once.ReadHeader());
    EXPECT_TRUE(once.Decode(rows.data(), 96)) << once.Error();
    // Same buffer and stride as the successful call, so only the repetition can make it fail.
    EXPECT_FALSE(once.Decode(rows.data(), 96));
}
