// The JPEG picture class: decoding files into a DIB, drawing, copying, and bad files as errors.
#include "support/PictureFiles.h"
#include "support/GdiObjects.h"
#include "support/ImportHook.h"
#include "support/QimTest.h"
#include "toolkit/Graphics.h"
#include "toolkit/GraphicFiles.h"
#include "toolkit/Jpeg.h"
#include "toolkit/logic/JpegSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace jpegsamples;

COLORREF BlockColor(int block)
{
    return RGB(BlockColors[block].r, BlockColors[block].g, BlockColors[block].b);
}

::testing::AssertionResult Near(COLORREF expected, COLORREF actual)
{
    const int tolerance = 2;
    if (std::abs(GetRValue(expected) - GetRValue(actual)) <= tolerance &&
        std::abs(GetGValue(expected) - GetGValue(actual)) <= tolerance &&
        std::abs(GetBValue(expected) - GetBValue(actual)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hex << "expected 0x" << expected << ", got 0x" << actual;
}

void DrawOn(Dib24& dib, TGraphic& picture, const RECT& rect)
{
    TCanvas canvas;
    canvas.SetHandle(dib.DC());
    canvas.StretchDraw(rect, &picture);
    canvas.SetHandle(nullptr);
}

class JpegTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    TempFolder folder;
};

} // namespace

TEST_F(JpegTest, DecodesToItsNaturalSizeAndDrawsTheColours)
{
    TJPEGImage picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromFile(folder.Write("blocks.jpg", Blocks()));
    EXPECT_EQ(1, changes);
    ASSERT_EQ(32, picture.Width());
    ASSERT_EQ(32, picture.Height());
    EXPECT_FALSE(picture.Empty());

    // One to one, and stretched to twice the size into the lower right of the target.
    Dib24 dib(96, 96);
    dib.Fill(RGB(1, 2, 3));
    DrawOn(dib, picture, RECT{0, 0, 32, 32});
    DrawOn(dib, picture, RECT{32, 32, 96, 96});
    for (int block = 0; block < 4; ++block) {
        const int x = (block % 2) * 16 + 8, y = (block / 2) * 16 + 8;
        EXPECT_TRUE(Near(BlockColor(block), dib.Pixel(x, y))) << "block " << block;
        EXPECT_TRUE(Near(BlockColor(block), dib.Pixel(32 + 2 * x, 32 + 2 * y)))
            << "block " << block;
    }
    EXPECT_EQ(RGB(1, 2, 3), dib.Pixel(40, 10)) << "drawn outside its rectangle";
    EXPECT_EQ(RGB(1, 2, 3), dib.Pixel(10, 40)) << "drawn outside its rectangle";
}

TEST_F(JpegTest, DrawingOneToOneCopiesTheDecodedPixelsExactly)
{
    TJPEGImage picture;
    picture.LoadFromFile(folder.Write("noise.jpg", Encode(37, 23, NoisePixel, {.quality = 80})));
    DIBSECTION section{};
    ASSERT_EQ(int(sizeof section), GetObjectA(picture.Handle(), sizeof section, &section));
    EXPECT_EQ(24, section.dsBm.bmBitsPixel);
    const auto* bits = static_cast<const unsigned char*>(section.dsBm.bmBits);

    Dib24 dib(37, 23);
    DrawOn(dib, picture, RECT{0, 0, 37, 23});
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const unsigned char* p = bits + y * section.dsBm.bmWidthBytes + x * 3;
            ASSERT_EQ(RGB(p[2], p[1], p[0]), dib.Pixel(x, y)) << x << "," << y;
        }
}

TEST_F(JpegTest, BadFilesRaiseEInvalidGraphicAndLeaveThePictureEmptyAtEveryScale)
{
    const std::string good = folder.Write("good.jpg", Blocks());
    const GdiObjectWatch gdi;
    // The broken files are 64 x 48 pictures, the shown sizes those of 1/1 to 1/8.
    for (const BrokenFile& file : BrokenFiles())
        for (int scale : {1, 2, 4, 8}) {
            SCOPED_TRACE(file.name + " at 1/" + std::to_string(scale));
            TJPEGImage picture;
            picture.SetShownSize(64 / scale, 48 / scale);
            picture.LoadFromFile(good);
            int changes = 0;
            picture.OnChange = [&](TObject*) { ++changes; };
            EXPECT_THROW(picture.LoadFromFile(folder.Write("broken.jpg", file.bytes)),
                         EInvalidGraphic);
            EXPECT_TRUE(picture.Empty());
            EXPECT_EQ(0, picture.Width());
            EXPECT_EQ(0, picture.Height());
            EXPECT_EQ(nullptr, picture.Handle());
            EXPECT_EQ(1, changes) << "the picture it held is gone";
        }
    EXPECT_EQ(gdi.Live(), 0);
}

TEST_F(JpegTest, KeepsTheCoarsestScaleThatCoversTheShownSizeAndDecodesFinerWhenDrawnLarger)
{
    // Four blocks of 16 x 16 at full size: 2 x 2 pixels each at 1/8.
    const std::string path = folder.Write("blocks.jpg", Blocks());
    struct Step {
        int draw; // the side of the square drawn
        int scale;
    };
    TJPEGImage picture;
    picture.SetShownSize(4, 4);
    picture.LoadFromFile(path);
    EXPECT_EQ(8, picture.Scale());
    EXPECT_EQ(32, picture.Width()) << "the picture's own size whatever the scale";
    BITMAP kept{};
    ASSERT_NE(0, GetObjectA(picture.Handle(), sizeof kept, &kept));
    EXPECT_EQ(4, kept.bmWidth);
    EXPECT_EQ(4, kept.bmHeight);
    // The file goes: growing decodes again from the bytes kept.
    ASSERT_TRUE(DeleteFileW(Wide(path).c_str()));
    const Step steps[] = {{4, 8}, {3, 8}, {5, 4}, {16, 2}, {8, 2}, {32, 1}, {64, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.draw);
        Dib24 dib(step.draw, step.draw);
        DrawOn(dib, picture, RECT{0, 0, step.draw, step.draw});
        EXPECT_EQ(step.scale, picture.Scale());
        // The middle of each block is its colour at every scale.
        for (int block = 0; block < 4; ++block) {
            const int x = (block % 2) * step.draw / 2 + step.draw / 4;
            const int y = (block / 2) * step.draw / 2 + step.draw / 4;
            if (step.draw >= 8) {
                EXPECT_TRUE(Near(BlockColor(block), dib.Pixel(x, y))) << "block " << block;
            }
        }
    }
    // A copy shares the bytes: it too decodes finer after the file is gone.
    TJPEGImage coarse;
    coarse.SetShownSize(4, 4);
    coarse.LoadFromFile(folder.Write("again.jpg", Blocks()));
    std::unique_ptr<TGraphic> copy = coarse.Clone();
    coarse.Assign(nullptr);
    ASSERT_TRUE(DeleteFileW(Wide(folder.File("again.jpg")).c_str()));
    Dib24 dib(32, 32);
    DrawOn(dib, *copy, RECT{0, 0, 32, 32});
    EXPECT_EQ(1, dynamic_cast<TJPEGImage&>(*copy).Scale());
    EXPECT_TRUE(Near(BlockColor(3), dib.Pixel(24, 24)));
}

namespace {

// Refuses the next bitmap of the given size, as a memory that has run short does.
struct RefusedBitmap {
    static inline SIZE size{};
    static inline bool armed = false;
    static inline decltype(&CreateDIBSection) original = nullptr;
    static HBITMAP WINAPI Create(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                 HANDLE section, DWORD offset)
    {
        if (armed && info && info->bmiHeader.biWidth == size.cx &&
            std::abs(info->bmiHeader.biHeight) == size.cy) {
            armed = false;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        return original(dc, info, usage, bits, section, offset);
    }
};

} // namespace

// A portrait photo decoded finer for a larger window when no bitmap is left to turn it upright
// in: the picture holds no pixels and draws nothing, rather than the new pixels sideways; the
// next paint decodes again and shows it upright.
TEST_F(JpegTest, AFailedTurnUprightLeavesNoPixelsAndTheNextPaintTurnsIt)
{
    // Upright 48 x 80: red above, blue below; stored turned, with orientation 6.
    const std::string path =
        folder.Write("portrait.jpg", OrientedPhoto(48, 80, 6, false, [](int, int y) {
                         return y < 40 ? Rgb{220, 30, 30} : Rgb{30, 30, 220};
                     }));
    TJPEGImage picture;
    picture.SetShownSize(6, 10);
    picture.LoadFromFile(path);
    ASSERT_EQ(8, picture.Scale());
    Dib24 dib(48, 80);
    dib.Fill(RGB(0, 255, 0));
    const ImportHook hook("gdi32.dll", "CreateDIBSection", &RefusedBitmap::Create);
    ASSERT_TRUE(hook.Original());
    RefusedBitmap::original = hook.Original();
    RefusedBitmap::size = SIZE{48, 80};
    RefusedBitmap::armed = true;
    DrawOn(dib, picture, RECT{0, 0, 48, 80});
    EXPECT_FALSE(RefusedBitmap::armed) << "the turn asked for its bitmap";
    EXPECT_EQ(nullptr, picture.Handle());
    EXPECT_EQ(48 * 80, dib.Count(RGB(0, 255, 0))) << "nothing drawn";
    EXPECT_EQ(48, picture.Width());
    EXPECT_EQ(80, picture.Height());

    DrawOn(dib, picture, RECT{0, 0, 48, 80});
    EXPECT_EQ(1, picture.Scale());
    EXPECT_TRUE(Near(RGB(220, 30, 30), dib.Pixel(24, 10)));
    EXPECT_TRUE(Near(RGB(30, 30, 220), dib.Pixel(24, 70)));
}

TEST_F(JpegTest, EmptyFileIsAnEmptyPictureAndMissingFileAnError)
{
    TJPEGImage picture;
    picture.LoadFromFile(folder.Write("good.jpg", Blocks()));
    ASSERT_NO_THROW(picture.LoadFromFile(folder.Write("empty.jpg", {})));
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(0, picture.Width());
    EXPECT_EQ(0, picture.Height());

    picture.LoadFromFile(folder.File("good.jpg"));
    EXPECT_THROW(picture.LoadFromFile(folder.File("missing.jpg")), EInvalidGraphic);
    EXPECT_TRUE(picture.Empty());
}

TEST_F(JpegTest, CloneAndAssignMakeIndependentCopies)
{
    const GdiObjectWatch gdi;
    {
        TJPEGImage picture;
        picture.LoadFromFile(folder.Write("blocks.jpg", Blocks()));
        std::unique_ptr<TGraphic> clone = picture.Clone();
        auto* copy = dynamic_cast<TJPEGImage*>(clone.get());
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(32, copy->Width());
        EXPECT_NE(picture.Handle(), copy->Handle());

        TPicture holder;
        holder.SetGraphic(&picture);
        picture.Assign(nullptr);
        EXPECT_TRUE(picture.Empty());
        EXPECT_EQ(32, holder.Width()) << "the holder keeps its own copy";

        Dib24 dib(32, 32);
        DrawOn(dib, *copy, RECT{0, 0, 32, 32});
        EXPECT_TRUE(Near(BlockColor(3), dib.Pixel(24, 24)));

        picture.Assign(copy);
        EXPECT_EQ(32, picture.Height());
        TIcon icon;
        EXPECT_THROW(picture.Assign(&icon), EConvertError);
    }
    EXPECT_EQ(gdi.Live(), 0);
}

namespace {

// The temporary copies of this process's pictures in the temporary folder.
int TemporaryCopies()
{
    char folder[MAX_PATH + 1];
    GetTempPathA(sizeof folder, folder);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((std::string(folder) + "QIM*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do
        ++count;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

} // namespace

TEST_F(JpegTest, ALargeFileIsKeptInAPrivateCopyThatGoesWithTheLastPicture)
{
    const int before = TemporaryCopies();
    // A small picture stays in memory.
    TJPEGImage small;
    small.LoadFromFile(folder.Write("small.jpg", Blocks()));
    EXPECT_EQ(before, TemporaryCopies());

    // A photograph-sized file: a solid corner in detail that no coder squeezes.
    const auto pixel = [](int x, int y) {
        return x < 256 && y < 256 ? BlockColors[0] : NoisePixel(x, y);
    };
    const std::vector<unsigned char> photo = Encode(1024, 1024, pixel);
    ASSERT_GT(photo.size(), 1u << 20);
    const std::string path = folder.Write("photo.jpg", photo);
    auto picture = std::make_unique<TJPEGImage>();
    picture->SetShownSize(128, 128);
    picture->LoadFromFile(path);
    EXPECT_EQ(8, picture->Scale());
    EXPECT_EQ(before + 1, TemporaryCopies());
    ASSERT_TRUE(DeleteFileW(Wide(path).c_str()));

    // Growing reads the copy back; a clone shares it and keeps it after the picture goes.
    std::unique_ptr<TGraphic> copy = picture->Clone();
    picture.reset();
    EXPECT_EQ(before + 1, TemporaryCopies());
    Dib24 dib(1024, 1024);
    DrawOn(dib, *copy, RECT{0, 0, 1024, 1024});
    EXPECT_EQ(1, dynamic_cast<TJPEGImage&>(*copy).Scale());
    EXPECT_TRUE(Near(BlockColor(0), dib.Pixel(128, 128)));
    copy.reset();
    EXPECT_EQ(before, TemporaryCopies());
}

// Pictures in a folder whose name code page 932 cannot hold: both kinds are read through the
// file's Unicode name (JPEG through our own file reading, bitmaps through the platform's loader).
TEST(ForeignFolderPicture, BitmapsAndJpegsLoadFromAFolderOutsideCodePage932)
{
    EnsureApplication();
    const TempFolder folder(Utf8(u8"-그림-Ünïcode"));
    const std::string names[] = {
        folder.Write(Utf8(u8"사진.jpg"), Blocks()),
        folder.Write(Utf8(u8"배경.bmp"), BitmapFile(32, 32, [](int x, int y) {
                         return BlockColor((y / 16) * 2 + x / 16);
                     }))};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::unique_ptr<TGraphic> picture = NewGraphicForFile(name);
        ASSERT_NE(picture, nullptr);
        picture->LoadFromFile(name);
        ASSERT_EQ(picture->Width(), 32);
        ASSERT_EQ(picture->Height(), 32);
        Dib24 dib(32, 32);
        DrawOn(dib, *picture, RECT{0, 0, 32, 32});
        EXPECT_TRUE(Near(BlockColor(3), dib.Pixel(24, 24)));
    }
}
