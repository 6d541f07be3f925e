// The bitmap picture: rows written directly, drawing through its canvas, exact stretching,
// copies, format changes and loading Windows bitmap files.
#include "toolkit/Bitmap.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"

#include "support/PictureFiles.h"
#include "support/PictureWriters.h"
#include "support/GdiObjects.h"
#include "support/QimTest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives neighbouring pixels different colours: Pattern(2, 1) is RGB(100, 80, 21). From x = 6 on
// the red part passes 255 and RGB keeps its low byte, 260 becoming 4. That does no harm, because
// the expected value comes from this same function.
COLORREF Pattern(int x, int y)
{
    return RGB(20 + x * 40, 30 + y * 50, 7 * (x + y));
}

// Writes straight into the row in the order blue, green, red. In the four-byte formats the fourth
// byte is left as it was. x is not checked, so the caller must stay within the width.
void Put(TBitmap& bitmap, int x, int y, COLORREF color)
{
    const int bytes = bitmap.PixelFormat() == pf24bit ? 3 : 4;
    unsigned char* pixel = bitmap.ScanLine(y) + x * bytes;
    pixel[0] = GetBValue(color);
    pixel[1] = GetGValue(color);
    pixel[2] = GetRValue(color);
}

// Compares channel by channel. The byte values are promoted to int before the subtraction, so a
// difference may be negative and abs sees its true size.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The counterpart of Put: reads the three bytes back from the row and ignores a fourth one.
COLORREF Get(TBitmap& bitmap, int x, int y)
{
    const int bytes = bitmap.PixelFormat() == pf24bit ? 3 : 4;
    const unsigned char* pixel = bitmap.ScanLine(y) + x * bytes;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

// The size is set after the format, so the rows that Put fills already have their final layout.
std::unique_ptr<TBitmap> PatternBitmap(int width, int height, TPixelFormat format = pf24bit)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put(*bitmap, x, y, Pattern(x, y));
    return bitmap;
}

// Draws the graphic stretched over a DIB of the given size.
std::unique_ptr<Dib24> DrawOn(TGraphic& graphic, int width, int height)
{
    // The background is a colour of its own, so a pixel the graphic failed to cover shows up as
    // RGB(1, 2, 3) instead of passing for black.
    auto dib = std::make_unique<Dib24>(width, height);
    dib->Fill(RGB(1, 2, 3));
    TCanvas canvas;
    canvas.SetHandle(dib->DC());
    graphic.Draw(canvas, RECT{0, 0, width, height});
    // The canvas only borrows the device context. It is let go here because the DIB that owns it
    // is handed to the caller.
    canvas.SetHandle(nullptr);
    return dib;
}

class BitmapTest : public testing::Test {
protected:
    // The application object is made before each test, ahead of the pictures and forms the test
    // creates.
    void SetUp() override { EnsureApplication(); }
};

TEST_F(BitmapTest, RowsAreTopDownBlueGreenRed)
{
    // Put writes through the rows and DrawOn reads through drawing, so a row order or channel
    // order that is wrong on one side only would show here.
    for (TPixelFormat format : {pf24bit, pfDevice, pf32bit}) {
        auto bitmap = PatternBitmap(3, 2, format);
        const auto drawn = DrawOn(*bitmap, 3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(drawn->Pixel(x, y), Pattern(x, y)) << format << ' ' << x << ',' << y;
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes make 15, rounded up to 16,
    // while 5 pixels of 4 bytes make exactly 20.
    EXPECT_EQ(TBitmap(5, 1, pf24bit).BytesPerLine(), 16u);
    EXPECT_EQ(TBitmap(5, 1, pfDevice).BytesPerLine(), 20u);
}

TEST_F(BitmapTest, StretchingCopiesWholePixels)
{
    auto bitmap = PatternBitmap(3, 2);
    // At twice the size each source pixel covers a 2 by 2 block, so target (5, 3) must equal
    // Pattern(2, 1) exactly, without blending.
    const auto doubled = DrawOn(*bitmap, 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(doubled->Pixel(x, y), Pattern(x / 2, y / 2)) << x << ',' << y;

    // Shrinking picks pixels; it does not combine them (red AND green would be black).
    TBitmap pair(2, 1, pf24bit);
    Put(pair, 0, 0, RGB(255, 0, 0));
    Put(pair, 1, 0, RGB(0, 255, 0));
    const COLORREF shrunk = DrawOn(pair, 1, 1)->Pixel(0, 0);
    EXPECT_TRUE(shrunk == RGB(255, 0, 0) || shrunk == RGB(0, 255, 0)) << std::hex << shrunk;
}

TEST_F(BitmapTest, CanvasDrawingShowsInTheRows)
{
    TBitmap bitmap(4, 3, pf24bit);
    bitmap.Canvas()->Brush()->SetColor(RGB(200, 100, 50));
    // The right and bottom edges of a RECT are excluded, so this paints just (1, 1) and (2, 1).
    // The pixels at 0 and 3 are checked for staying black.
    bitmap.Canvas()->FillRect(RECT{1, 1, 3, 2});
    EXPECT_EQ(Get(bitmap, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Get(bitmap, 1, 1), RGB(200, 100, 50));
    EXPECT_EQ(Get(bitmap, 2, 1), RGB(200, 100, 50));
    EXPECT_EQ(Get(bitmap, 3, 1), RGB(0, 0, 0));

    // A new size makes a new bitmap; the canvas draws on that one.
    bitmap.SetSize(6, 3);
    // The brush is not set again: its colour has to survive the change of bitmap. Column 5 did not
    // exist at the old width of 4, so the paint can only land in the new rows.
    bitmap.Canvas()->FillRect(RECT{5, 2, 6, 3});
    EXPECT_EQ(Get(bitmap, 5, 2), RGB(200, 100, 50));
}

TEST_F(BitmapTest, SizeAndFormatChangesKeepThePixels)
{
    auto bitmap = PatternBitmap(3, 3);
    // One row is cut and one column added. What both sizes share keeps its pixels, and the new
    // column 3 is black.
    bitmap->SetSize(4, 2);
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(bitmap->Height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Get(*bitmap, x, y), Pattern(x, y));
        EXPECT_EQ(Get(*bitmap, 3, y), RGB(0, 0, 0));
    }

    // Four pixels of 4 bytes give 16 bytes a row. Going there and back to 24 bits must lose no
    // colour.
    bitmap->SetPixelFormat(pfDevice);
    EXPECT_EQ(bitmap->BytesPerLine(), 16u);
    bitmap->SetPixelFormat(pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Get(*bitmap, x, y), Pattern(x, y));

    int changes = 0;
    bitmap->OnChange = [&](TObject*) { ++changes; };
    // One zero side is enough to empty the bitmap, and the height then reads 0 instead of the 5
    // asked for. The change is announced once.
    bitmap->SetSize(0, 5);
    EXPECT_TRUE(bitmap->Empty());
    EXPECT_EQ(bitmap->Width(), 0);
    EXPECT_EQ(bitmap->Height(), 0);
    EXPECT_EQ(bitmap->Handle(), nullptr);
    EXPECT_EQ(changes, 1);
    // Negative sides count as empty too. The bitmap is empty already, so nothing changes and
    // nothing is announced.
    bitmap->SetSize(-3, -3);
    EXPECT_EQ(changes, 1);
}

TEST_F(BitmapTest, ScanLineOutsideTheRowsRaises)
{
    TBitmap bitmap(2, 2, pf24bit);
    // Valid rows run from 0 to Height() - 1. For two rows, -1 and 2 lie just outside, and an empty
    // bitmap has not even a row 0.
    EXPECT_THROW(bitmap.ScanLine(-1), EInvalidOperation);
    EXPECT_THROW(bitmap.ScanLine(2), EInvalidOperation);
    EXPECT_THROW(TBitmap().ScanLine(0), EInvalidOperation);
    EXPECT_NE(bitmap.ScanLine(1), nullptr);
}

TEST_F(BitmapTest, CopiesAreIndependent)
{
    auto original = PatternBitmap(3, 2);
    std::unique_ptr<TGraphic> clone = original->Clone();
    auto* copy = dynamic_cast<TBitmap*>(clone.get());
    ASSERT_NE(copy, nullptr);
    TBitmap assigned;
    assigned.Assign(original.get());
    // Each copy is compared with the original and then painted over at (0, 0). The check after the
    // loop would fail if a copy shared its pixels with the original.
    for (TBitmap* target : {copy, &assigned}) {
        EXPECT_EQ(target->PixelFormat(), pf24bit);
        EXPECT_EQ(target->Width(), 3);
        EXPECT_EQ(target->Height(), 2);
        EXPECT_EQ(Get(*target, 2, 1), Pattern(2, 1));
        EXPECT_NE(target->Handle(), original->Handle());
        Put(*target, 0, 0, RGB(9, 9, 9));
    }
    EXPECT_EQ(Get(*original, 0, 0), Pattern(0, 0));

    // Assigning null empties the bitmap. Assigning an object that is no picture, such as a font,
    // raises EConvertError.
    assigned.Assign(nullptr);
    EXPECT_TRUE(assigned.Empty());
    TFont font;
    EXPECT_THROW(assigned.Assign(&font), EConvertError);
}

TEST_F(BitmapTest, LoadsBitmapFiles)
{
    TempFolder folder;
    TBitmap bitmap;
    int changes = 0;
    bitmap.OnChange = [&](TObject*) { ++changes; };

    // Five pixels of three bytes need one byte of padding per row. A loader that skipped the
    // padding wrongly would shift the colours from one row to the next.
    bitmap.LoadFromFile(folder.Write("true.bmp", BitmapFile(5, 3, Pattern)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Get(bitmap, x, y), Pattern(x, y)) << x << ',' << y;

    // The indices are (x + y) % 4, which for 3 by 2 pixels run from 0 at (0, 0) to 3 at (2, 1), so
    // all four palette entries are used.
    const COLORREF palette[4] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(1, 2, 3), RGB(250, 240, 0)};
    bitmap.LoadFromFile(folder.Write(
        "palette.bmp", PaletteBitmapFile(3, 2, {std::begin(palette), std::end(palette)},
                                         [](int x, int y) { return (x + y) % 4; })));
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Get(bitmap, x, y), palette[(x + y) % 4]) << x << ',' << y;
}

// An empty file is an empty picture; anything else that is no bitmap fails and leaves the
// bitmap empty.
TEST_F(BitmapTest, LoadingFailsOnlyForFilesThatAreNoBitmaps)
{
    TempFolder folder;
    TBitmap bitmap;
    bitmap.LoadFromFile(folder.Write("empty.bmp", {}));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);

    // Cut down below in two ways. Its first 40 bytes end inside the headers, which take 14 + 40 =
    // 54 bytes, and the other copy lacks just the last byte.
    const std::vector<unsigned char> whole = BitmapFile(8, 8, Pattern);
    // A picture that claims 4000 x 4000 pixels in a file of a few bytes: the platform's loader
    // would read far past its end.
    std::vector<unsigned char> huge = BitmapFile(1, 1, Pattern);
    const LONG side = 4000;
    // Copied bytewise, because the field is not aligned in the buffer: the file header takes 14
    // bytes and biWidth lies 4 further on, at offset 18.
    std::memcpy(huge.data() + sizeof(BITMAPFILEHEADER) + offsetof(BITMAPINFOHEADER, biWidth), &side,
                sizeof side);
    std::memcpy(huge.data() + sizeof(BITMAPFILEHEADER) + offsetof(BITMAPINFOHEADER, biHeight),
                &side, sizeof side);
    // The last two entries are names without a readable file behind them: one that was not written
    // and the folder itself. They must raise the same error as damaged contents.
    const std::vector<std::string> bad{
        folder.Write("text.bmp", {'h', 'e', 'l', 'l', 'o'}),
        folder.Write("header.bmp", {whole.begin(), whole.begin() + 40}),
        folder.Write("rows.bmp", {whole.begin(), whole.end() - 1}),
        folder.Write("huge.bmp", huge),
        folder.File("missing.bmp"),
        folder.Path(),
    };
    for (const std::string& file : bad) {
        // A good picture is loaded before each bad one. Without it the bitmap would be empty from
        // the round before, and the size checks would not show that the failed load cleared it.
        bitmap.LoadFromFile(folder.Write("good.bmp", BitmapFile(2, 2, Pattern)));
        ASSERT_FALSE(bitmap.Empty());
        EXPECT_THROW(bitmap.LoadFromFile(file), EInvalidGraphic) << file;
        EXPECT_EQ(bitmap.Width(), 0) << file;
        EXPECT_EQ(bitmap.Height(), 0) << file;
    }
}

// Rows stored bottom-up or top-down (a negative height), at every depth and with bit fields, load
// the right way up with their colours.
TEST_F(BitmapTest, LoadsBothRowOrdersAtEveryDepth)
{
    TempFolder folder;
    // The second list holds ten colours, fewer than 4 or 8 bits can index, so the loader also
    // meets palettes that are not full.
    const std::vector<COLORREF> two{RGB(0, 0, 0), RGB(255, 255, 255)};
    const std::vector<COLORREF> sixteen{
        RGB(255, 0, 0),   RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255),
        RGB(255, 0, 255), RGB(128, 0, 0), RGB(0, 128, 0), RGB(0, 0, 128),   RGB(10, 20, 30)};
    // A null palette means that the pixels hold their colours directly. bitFields asks for a file
    // that describes its channels by masks.
    struct Case {
        int bits;
        bool bitFields;
        const std::vector<COLORREF>* palette;
    };
    const Case cases[] = {{1, false, &two},    {4, false, &sixteen}, {8, false, &sixteen},
                          {16, true, nullptr}, {24, false, nullptr}, {32, false, nullptr},
                          {32, true, nullptr}};
    // Colours every depth holds exactly (multiples of 8, which 5-6-5 keeps).
    const auto colour = [&](const Case& c, int x, int y) -> COLORREF {
        // The factors 3 and 5 make rows and columns differ, so a flipped picture is noticed. With
        // ten colours, (4, 1) gives 17 % 10 = 7, which is RGB(0, 128, 0).
        if (c.palette)
            return (*c.palette)[static_cast<size_t>(x * 3 + y * 5) % c.palette->size()];
        // Each channel stays between 0 and 8 * 31 = 248. At (10, 6) this gives RGB(240, 240, 128).
        return RGB(8 * (x * 3 % 32), 8 * (y * 5 % 32), 8 * ((x + y) % 32));
    };
    // Eleven pixels leave a row unfilled at every depth below 32 bits: 11 bits are padded to 4
    // bytes, 44 bits to 8, and 33 bytes to 36.
    const int width = 11, height = 7;
    for (const Case& c : cases) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(c.bits) + (c.bitFields ? " bits, bit fields" : " bits") +
                         (topDown ? ", top-down" : ", bottom-up"));
            // A fresh bitmap for each case, so no format or pixels from the case before can hide a
            // failed load.
            TBitmap bitmap;
            const auto pixel = [&](int x, int y) { return colour(c, x, y); };
            ASSERT_NO_THROW(bitmap.LoadFromFile(folder.Write(
                "rows.bmp",
                WindowsBitmapFile(width, height, c.bits, topDown, c.bitFields,
                                  c.palette ? *c.palette : std::vector<COLORREF>{}, pixel))));
            ASSERT_EQ(bitmap.Width(), width);
            ASSERT_EQ(bitmap.Height(), height);
            const auto drawn = DrawOn(bitmap, width, height);
            // 5 bits widen to 8 by repeating their top bits.
            const int tolerance = c.bits == 16 ? 7 : 0;
            // The largest gap at 16 bits is 255 - 248 = 7, for a channel whose five bits are all
            // set. Mismatches are counted, so a wrong case reports one failure instead of up to
            // 77.
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    wrong += !Near(drawn->Pixel(x, y), pixel(x, y), tolerance);
            EXPECT_EQ(wrong, 0) << std::hex << "0x" << drawn->Pixel(0, 0) << " for 0x"
                                << pixel(0, 0);
        }
    }
}

TEST_F(BitmapTest, KeepsNoGdiObjectWhenGone)
{
    // Made before the first bitmap. The inner block then ends the lives of all pictures before the
    // last count.
    const GdiObjectWatch gdi;
    {
        auto bitmap = PatternBitmap(8, 8);
        bitmap->Canvas()->FillRect(RECT{0, 0, 2, 2});
        // Resizing after a drawing is the delicate case: GDI does not delete a bitmap while it is
        // selected into a device context, so the old one must be released from the canvas first.
        bitmap->SetSize(9, 9);
        bitmap->Canvas()->FillRect(RECT{0, 0, 2, 2});
        std::unique_ptr<TGraphic> clone = bitmap->Clone();
        DrawOn(*clone, 4, 4);
        // Shows that the watch does count the objects. Without this a zero at the end would prove
        // nothing.
        EXPECT_GT(gdi.Live(), 0);
    }
    EXPECT_EQ(gdi.Live(), 0);
}

TEST(IconTest, OwnsTheHandleItIsGivenAndNothingElse)
{
    const GdiObjectWatch gdi;
    // LoadIcon returns a shared icon that must not be destroyed. CopyIcon makes one of the test's
    // own, whose ownership can be passed on.
    HICON raw = CopyIcon(LoadIconA(nullptr, IDI_APPLICATION));
    ASSERT_NE(raw, nullptr);
    {
        TIcon icon;
        // Ownership goes to the icon here. raw is kept only as a value, to ask later whether the
        // handle still exists.
        icon.SetHandle(IconHandle(raw));
        EXPECT_EQ(icon.Width(), GetSystemMetrics(SM_CXICON));
        EXPECT_EQ(icon.Height(), GetSystemMetrics(SM_CYICON));
        EXPECT_EQ(gdi.Live(), 1) << "the icon, not the bitmaps it was measured by";
        // The clone must hold an icon of its own, hence two live objects. With a shared handle,
        // clearing the first picture would break the second.
        std::unique_ptr<TGraphic> copy = icon.Clone();
        EXPECT_EQ(gdi.Live(), 2);
        icon.SetHandle(IconHandle{});
        EXPECT_TRUE(icon.Empty());
        // When GetIconInfo fails it hands out no bitmaps, so the expected outcome leaves nothing
        // to free.
        ICONINFO info{};
        EXPECT_FALSE(GetIconInfo(raw, &info)) << "clearing the picture destroyed the icon";
    }
    EXPECT_EQ(gdi.Live(), 0);
}

// ---- A stretched picture control

struct ImageCase {
    // Becomes the last part of the test's name, for which GoogleTest accepts letters, digits and
    // underscores only.
    const char* name;
    SIZE picture;
    SIZE client;
};

// GoogleTest finds this function by its name and argument type, and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const ImageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImagePaint : public testing::TestWithParam<ImageCase> {
protected:
    void SetUp() override { EnsureApplication(); }
};

// Whether painted in full or only in part, and after the picture or the size changed, the
// control shows the picture as drawing it stretched over the whole control does.
TEST_P(ImagePaint, ShowsThePictureStretchedOverTheControl)
{
    const ImageCase& c = GetParam();
    auto form = std::make_unique<TForm>(Application);
    form->SetBounds(0, 0, c.client.cx, c.client.cy);
    // The form is given as owner, so the test does not delete the image itself.
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetAlign(alClient);
    image->SetStretch(true);

    // Draws the picture straight onto one DIB as the reference, then has the form paint itself
    // twice, in full and clipped, and compares both with it. It depends on the form having the
    // size passed as client.
    auto check = [&](TBitmap& picture, SIZE client, const char* step) {
        Dib24 expected(client.cx, client.cy);
        TCanvas canvas;
        canvas.SetHandle(expected.DC());
        picture.Draw(canvas, RECT{0, 0, client.cx, client.cy});
        canvas.SetHandle(nullptr);

        Dib24 whole(client.cx, client.cy);
        form->PaintTo(whole.DC());
        // Only a small part, the way a tick's paint is clipped to one line.
        Dib24 part(client.cx, client.cy);
        part.Fill(RGB(1, 2, 3));
        // A rectangle inside the control, away from its edges. For 21 by 15 it is {5, 5, 10, 7},
        // ten pixels in all. A stretch computed from the clipped part instead of the whole control
        // would put other pixels there.
        const RECT line{client.cx / 4, client.cy / 3, client.cx / 2, client.cy / 2};
        HRGN clip = CreateRectRgnIndirect(&line);
        SelectClipRgn(part.DC(), clip);
        // SelectClipRgn works with a copy of the region, so this one can be deleted straight away.
        DeleteObject(clip);
        form->PaintTo(part.DC());
        SelectClipRgn(part.DC(), nullptr);

        int wrongWhole = 0;
        int wrongPart = 0;
        for (int y = 0; y < client.cy; ++y) {
            for (int x = 0; x < client.cx; ++x) {
                wrongWhole += whole.Pixel(x, y) != expected.Pixel(x, y);
                const POINT point{x, y};
                // Inside the rectangle the pixel must match the reference, outside it the fill
                // colour must still stand. Painting too little and painting past the clip are both
                // counted.
                const COLORREF inPart =
                    PtInRect(&line, point) ? expected.Pixel(x, y) : RGB(1, 2, 3);
                wrongPart += part.Pixel(x, y) != inPart;
            }
        }
        EXPECT_EQ(wrongWhole, 0) << step;
        EXPECT_EQ(wrongPart, 0) << step;
    };

    // SetGraphic gets a plain pointer while the test keeps the ownership, and the same bitmap
    // serves as the reference in the check.
    auto first = PatternBitmap(c.picture.cx, c.picture.cy);
    image->Picture()->SetGraphic(first.get());
    check(*first, c.client, "first picture");

    // The second is handed over: the picture holds that very object and repaints with it.
    auto owned = std::make_unique<TBitmap>(c.picture.cx, c.picture.cy, pf24bit);
    // The reference is taken before the pointer is moved away. It stays usable only because the
    // picture keeps this very object, which the next expectation confirms.
    TBitmap& second = *owned;
    // Unlike Pattern, these colours do not wrap: at the largest case, pixel (63, 47), they come to
    // RGB(66, 20, 90).
    for (int y = 0; y < c.picture.cy; ++y)
        for (int x = 0; x < c.picture.cx; ++x)
            Put(second, x, y, RGB(255 - x * 3, 255 - y * 5, 90));
    image->Picture()->TakeGraphic(std::move(owned));
    EXPECT_EQ(image->Picture()->Graphic(), &second);
    check(second, c.client, "second picture");

    // The width grows while the height shrinks, so 21 by 15 becomes 28 by 12. A stretched image
    // kept from the old size would fail in both directions.
    const SIZE resized{c.client.cx + 7, c.client.cy - 3};
    form->SetBounds(0, 0, resized.cx, resized.cy);
    check(second, resized, "resized");
}

// The sizes are mostly not whole multiples, so the choice of source pixels matters. The last case
// shrinks from 64 to 30 across and doubles from 6 to 12 down.
INSTANTIATE_TEST_SUITE_P(Cases, ImagePaint,
                         testing::Values(ImageCase{"Shrunk", {64, 48}, {21, 15}},
                                         ImageCase{"Grown", {10, 8}, {31, 20}},
                                         ImageCase{"ShrunkOneWay", {64, 6}, {30, 12}}),
                         [](const testing::TestParamInfo<ImageCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
