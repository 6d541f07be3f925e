// The imaging component's picture class: PNG, GIF, TIFF and icons made by the tests' own writers,
// read back pixel by pixel; damaged files as errors; the size kept for a smaller window.
#include "support/PictureWriters.h"
#include "support/QimTest.h"
#include "support/TempFolder.h"
#include "toolkit/GraphicFiles.h"
#include "toolkit/Jpeg.h"
#include "toolkit/WicImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pattern repeats every 5 columns and 4 rows, with steps of 40 in red and 50 in green, far
// above the tolerance of 2 used later, so a shifted, mirrored or transposed picture does not
// match. Blue still tells one repeat from the next: 90 at x = 0, 95 at x = 5.
Rgba Colours(int x, int y)
{
    return Rgba{static_cast<unsigned char>(10 + 40 * (x % 5)),
                static_cast<unsigned char>(20 + 50 * (y % 4)), static_cast<unsigned char>(90 + x),
                255};
}

// Stays within a byte at the size used here: the last pixel, 12,8, gives 12 * 17 + 8 * 3 = 228.
Rgba Grey(int x, int y)
{
    const auto v = static_cast<unsigned char>(x * 17 + y * 3);
    return Rgba{v, v, v, 255};
}

// Alpha runs from 0 at the first pixel, where only the background shows, through partial values to
// the cap: at 12,8 the sum is 332, held at 255.
Rgba Translucent(int x, int y)
{
    Rgba c = Colours(x, y);
    c.a = static_cast<unsigned char>(std::min(255, x * 23 + y * 7));
    return c;
}

// Marks the frames, pages and icon sizes that must not be picked: its red of 200 is out of reach
// for Colours, which stops at 170.
Rgba Plain(int, int)
{
    return Rgba{200, 30, 60, 255};
}

// The colour a pixel shows once composed over the window colour.
COLORREF Shown(Rgba c)
{
    const COLORREF back = ColorToRGB(clBtnFace);
    // Straight alpha, rounded down: value 50 with alpha 23 over 240 gives (1150 + 55680) / 255 =
    // 222. Alpha 0 leaves the background, 255 the value itself.
    auto over = [&](int value, int behind) { return (value * c.a + behind * (255 - c.a)) / 255; };
    return RGB(over(c.r, GetRValue(back)), over(c.g, GetGValue(back)), over(c.b, GetBValue(back)));
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::unique_ptr<Dib24> DrawOn(TGraphic& picture, int width, int height)
{
    auto dib = std::make_unique<Dib24>(width, height);
    TCanvas canvas;
    canvas.SetHandle(dib->DC());
    canvas.StretchDraw(RECT{0, 0, width, height}, &picture);
    // The canvas only borrows the DC, which belongs to the bitmap handed to the caller, so it is
    // detached before the canvas is destroyed.
    canvas.SetHandle(nullptr);
    return dib;
}

// The extension in the name selects the picture class; size and pixel describe the one frame that
// is expected to show.
struct FormatCase {
    const char* name;
    std::vector<unsigned char> bytes;
    int width, height;
    RgbaPixel pixel;
};

// Width and height differ, so swapped axes show, and 13 pixels of 3 bytes make 39, so the rows of
// a 24-bit bitmap need padding.
constexpr int W = 13, H = 9;

// Where a file holds several images, the first GIF frame and the first TIFF page are expected,
// although the second page is larger. Of the icon the largest is expected; it stands in the
// middle, so taking the first or the last would fail.
std::vector<FormatCase> FormatCases()
{
    return {
        {"palette.png", PngFile(W, H, PngKind::Palette8, Colours), W, H, Colours},
        {"grey.png", PngFile(W, H, PngKind::Grey8, Grey), W, H, Grey},
        {"deep.PNG", PngFile(W, H, PngKind::Rgb16, Colours), W, H, Colours},
        {"alpha.png", PngFile(W, H, PngKind::Rgba8, Translucent), W, H, Translucent},
        {"interlaced.png", PngFile(W, H, PngKind::Interlaced, Colours), W, H, Colours},
        {"frames.gif", GifFile(W, H, {Colours, Plain}), W, H, Colours},
        {"pages.tif", TiffFile({{W, H, Colours}, {W + 4, H + 2, Plain}}), W, H, Colours},
        {"pages.TIFF", TiffFile({{W, H, Grey}}), W, H, Grey},
        {"sizes.ico", IconFile({{16, 16, Plain}, {32, 32, Translucent}, {24, 24, Plain}}), 32, 32,
         Translucent},
    };
}

class WicImageTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    TempFolder folder;
};

} // namespace

TEST_F(WicImageTest, TheInstalledDecodersDeclareTheCommonFormats)
{
    for (const char* extension : {".png", ".gif", ".tif", ".tiff", ".ico", ".PNG", ".Gif"})
        EXPECT_TRUE(TWICImage::Reads(extension)) << extension;
    // Left to the classes of their own, and no decoder's at all.
    for (const char* extension : {".jpg", ".jpeg", ".jpe", ".bmp", ".txt", ".", ""})
        EXPECT_FALSE(TWICImage::Reads(extension)) << extension;
    for (const TPictureFormat& format : TWICImage::Formats()) {
        EXPECT_FALSE(format.Name.empty());
        ASSERT_FALSE(format.Extensions.empty());
        // Each extension must carry its dot: "x.png" gives ".png" back, while a bare "png" would
        // make "xpng", which has no extension.
        for (const std::string& extension : format.Extensions)
            EXPECT_EQ(extension, ExtractFileExt("x" + extension)) << format.Name;
    }
}

TEST_F(WicImageTest, EachFormatLoadsAtItsSizeWithItsPixelsOverTheWindowColour)
{
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TGraphic> picture = NewGraphicForFile(c.name);
        ASSERT_NE(dynamic_cast<TWICImage*>(picture.get()), nullptr);
        int changes = 0;
        // Attached before loading, so the count covers the load alone: one notification, not one
        // per step.
        picture->OnChange = [&](TObject*) { ++changes; };
        ASSERT_NO_THROW(picture->LoadFromFile(folder.Write(c.name, c.bytes)));
        EXPECT_EQ(changes, 1);
        ASSERT_EQ(picture->Width(), c.width);
        ASSERT_EQ(picture->Height(), c.height);
        const auto drawn = DrawOn(*picture, c.width, c.height);
        // Every wrong pixel is counted, but only the first three are reported one by one.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (!Near(drawn->Pixel(x, y), Shown(c.pixel(x, y)), 2) && wrong++ < 3)
                    ADD_FAILURE() << x << ',' << y << std::hex << ": 0x" << drawn->Pixel(x, y)
                                  << " for 0x" << Shown(c.pixel(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

// A damaged file raises the picture error and leaves the picture empty, as a broken JPEG does.
TEST_F(WicImageTest, DamagedFilesRaiseThePictureErrorAndLeaveThePictureEmpty)
{
    struct Damage {
        const char* what;
        std::vector<unsigned char> (*spoil)(std::vector<unsigned char>);
    };
    const Damage damages[] = {
        // Inside the first page of a document of two.
        {"cut short",
         [](std::vector<unsigned char> b) {
             b.resize(b.size() / 3);
             return b;
         }},
        {"bad header",
         [](std::vector<unsigned char> b) {
             // XOR with a nonzero value changes the byte whatever the format's signature holds
             // there.
             b[0] ^= 0x55;
             b[1] ^= 0x55;
             return b;
         }},
    };
    // A PNG whose image data no longer matches its checksum.
    std::vector<unsigned char> checksum = PngFile(W, H, PngKind::Rgba8, Colours);
    // The closing IEND chunk takes the last 12 bytes; 30 further back lies beyond the 4-byte
    // checksum before it, among the image data.
    checksum[checksum.size() - 12 - 30] ^= 0xFF;
    // A header that claims 20000 x 20000 pixels: refused before its pixels are decoded.
    std::vector<unsigned char> huge = PngFile(W, H, PngKind::Rgba8, Colours);
    SetPngSize(huge, 20000, 20000);
    std::vector<std::pair<std::string, std::vector<unsigned char>>> broken{
        {"checksum.png", checksum}, {"huge.png", huge}, {"text.png", {'h', 'i'}}};
    // The format's name comes last, so the extension still selects the class. Nine formats with
    // two damages each join the three files above: 21 cases.
    for (const FormatCase& c : FormatCases())
        for (const Damage& damage : damages)
            broken.emplace_back(std::string(damage.what) + " " + c.name, damage.spoil(c.bytes));

    const std::string good = folder.Write("good.png", PngFile(W, H, PngKind::Rgba8, Colours));
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        std::unique_ptr<TGraphic> picture = NewGraphicForFile(name);
        ASSERT_NE(picture, nullptr);
        // A good picture goes in first, so that being empty afterwards proves the failed load
        // dropped it. The same PNG serves the .gif, .tif and .ico names too: the content decides
        // how it is decoded, not the extension.
        picture->LoadFromFile(good);
        ASSERT_FALSE(picture->Empty());
        EXPECT_THROW(picture->LoadFromFile(folder.Write(name, bytes)), EInvalidGraphic);
        EXPECT_TRUE(picture->Empty());
        EXPECT_EQ(picture->Width(), 0);
        EXPECT_EQ(picture->Height(), 0);
    }
    TWICImage picture;
    EXPECT_THROW(picture.LoadFromFile(folder.File("missing.png")), EInvalidGraphic);
    // A file of no bytes is no error but an empty picture, unlike the two bytes of text.png.
    EXPECT_NO_THROW(picture.LoadFromFile(folder.Write("empty.png", {})));
    EXPECT_TRUE(picture.Empty());
}

TEST_F(WicImageTest, KeptAtTheShownSizeAndDecodedAgainWhenDrawnLarger)
{
    const auto stripes = [](int x, int y) {
        return Rgba{static_cast<unsigned char>(x / 50 % 2 ? 250 : 10),
                    static_cast<unsigned char>(y / 50 % 2 ? 240 : 20), 128, 255};
    };
    const std::string file = folder.Write("large.png", PngFile(800, 600, PngKind::Rgba8, stripes));
    std::unique_ptr<TGraphic> picture = NewGraphicForFile(file, SIZE{80, 60});
    auto* wic = dynamic_cast<TWICImage*>(picture.get());
    ASSERT_NE(wic, nullptr);
    wic->LoadFromFile(file);
    EXPECT_EQ(wic->Width(), 800);
    EXPECT_EQ(wic->Height(), 600);
    EXPECT_EQ(wic->KeptSize().cx, 80);
    EXPECT_EQ(wic->KeptSize().cy, 60);
    // The kept pixels suffice for the same or a smaller size; a single pixel more in width is
    // already too much.
    EXPECT_TRUE(KeptForShownSize(*wic, SIZE{80, 60}));
    EXPECT_TRUE(KeptForShownSize(*wic, SIZE{70, 60}));
    EXPECT_FALSE(KeptForShownSize(*wic, SIZE{81, 60}));

    // Shrunk with the proportions kept: the stripes' colours at their middles.
    auto small = DrawOn(*wic, 80, 60);
    // One pixel here stands for ten of the file: 2 covers 20 to 29, inside the first stripe, and 7
    // covers 70 to 79, inside the second.
    EXPECT_TRUE(Near(small->Pixel(2, 2), Shown(stripes(25, 25)), 8));
    EXPECT_TRUE(Near(small->Pixel(7, 7), Shown(stripes(75, 75)), 8));

    // The file goes; a larger window still gets the finer pixels, from the kept bytes.
    DeleteFileW(WidePath(file).c_str());
    auto large = DrawOn(*wic, 400, 300);
    // Drawing alone brought the finer pixels; no second load was asked for.
    EXPECT_EQ(wic->KeptSize().cx, 400);
    EXPECT_EQ(wic->KeptSize().cy, 300);
    EXPECT_TRUE(Near(large->Pixel(12, 12), Shown(stripes(25, 25)), 8));
    EXPECT_TRUE(Near(large->Pixel(37, 37), Shown(stripes(75, 75)), 8));

    // Cloned after the file is gone, so the copy has to draw from what the picture holds. All 100
    // pixels in the window colour would mean that nothing was drawn.
    std::unique_ptr<TGraphic> copy = wic->Clone();
    EXPECT_EQ(copy->Width(), 800);
    EXPECT_FALSE(DrawOn(*copy, 10, 10)->Count(ColorToRGB(clBtnFace)) == 100);
}
