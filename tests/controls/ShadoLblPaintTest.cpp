// How the shadow label paints: the copies and their colours, text and background gradations,
// layout, the off-screen path of opaque labels, and that painting keeps no GDI object.
#include "controls/ShadoLbl.h"
#include "support/GdiObjects.h"
#include "support/QimTest.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Forms.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Paints labels into bitmaps filled with this colour and compares the pixels with a simple model
// of the result. Most tests first paint a plain version, turn it into a Mask of the pixels that
// differ from the background, and derive the expected picture from it. Two further means look
// behind the pixels: a subclass records the bitmaps a gradation is computed in, and a metafile
// records which drawing calls reach the target. No expected text or gradation colour may equal
// this one, or drawn pixels would pass for background.
constexpr COLORREF Background = RGB(10, 90, 30);

std::string Gothic()
{
    return Utf8(u8"ＭＳ ゴシック");
}

COLORREF Rgb8(int value)
{
    return RGB(value, value, value);
}

// A label of a fixed size with a font whose pixels are exact, drawn in red.
std::unique_ptr<TShadowLabel> NewLabel(std::string_view caption, int width, int height,
                                       const std::string& face = "Tahoma", int fontHeight = 15)
{
    // There is no owner, so the returned pointer alone decides how long the label lives.
    auto label = std::make_unique<TShadowLabel>(nullptr);
    // Automatic sizing is turned off before the bounds are set, so later changes of font or
    // caption cannot resize the label.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, width, height);
    label->Font()->SetName(face);
    // A positive height is the height of the whole character cell, a negative one that of the
    // characters without internal leading. The layout tests count on the cell height.
    label->Font()->SetHeight(fontHeight);
    label->Font()->SetQuality(fqNonAntialiased);
    label->Font()->SetColor(clRed);
    label->SetTransparent(true);
    label->SetCaption(caption);
    return label;
}

std::unique_ptr<Dib24> Paint(TGraphicControl& control, COLORREF background = Background)
{
    // The bitmap takes the control's size, so this suits small controls only; the test with the
    // huge label makes its own bitmap.
    auto dib = std::make_unique<Dib24>(control.Width(), control.Height());
    dib->Fill(background);
    control.PaintTo(dib->DC());
    // GDI may still hold batched calls, which have to reach the bitmap before its pixels are read.
    GdiFlush();
    return dib;
}

std::vector<COLORREF> Pixels(const Dib24& dib)
{
    std::vector<COLORREF> pixels;
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            pixels.push_back(dib.Pixel(x, y));
    return pixels;
}

// Which pixels differ from the background.
struct Mask {
    explicit Mask(const Dib24& dib, COLORREF background = Background)
        : width(dib.Width()), height(dib.Height())
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                set.push_back(dib.Pixel(x, y) != background);
    }
    // Coordinates outside the bitmap count as background. The copy tests depend on this, as they
    // look up x - 3 or y + 1 at the edges.
    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height &&
               set[static_cast<size_t>(y * width + x)];
    }
    // Returns -1 when nothing was drawn. Callers check for that before they subtract two rows,
    // since two blank paints would otherwise look like a shift of 0.
    int TopRow() const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y))
                    return y;
        return -1;
    }
    int BottomRow() const
    {
        // The condition lowers y before the body runs, so the scan covers height - 1 down to 0.
        for (int y = height; y-- > 0;)
            for (int x = 0; x < width; ++x)
                if (At(x, y))
                    return y;
        return -1;
    }
    int Count() const { return static_cast<int>(std::count(set.begin(), set.end(), true)); }

    int width;
    int height;
    std::vector<bool> set;
};

class ShadowLabelPaint : public testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

// ---- Copies

struct CopyCase {
    const char* name;
    bool shadowVisible;
    bool highlightVisible;
    bool enabled;
    TAlignment alignment;
    // When true the label's offsets are left alone and the test expects (1, 1) for the shadow and
    // (-1, -1) for the highlight. When false the test sets its own.
    bool defaultOffsets;
};

// googletest finds this overload by its name and uses it to show the case in messages; without it
// the structure would be printed as raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShadowLabelCopies : public testing::TestWithParam<CopyCase> {
protected:
    void SetUp() override { EnsureApplication(); }
};

// The painted label is the text's pixels in the text colour over the highlight copy over the
// shadow copy, each copy the text's pixels moved by its offset, over an untouched background.
TEST_P(ShadowLabelCopies, LayersTextOverHighlightOverShadow)
{
    const CopyCase& c = GetParam();
    auto label = NewLabel("Hg", 40, 24);
    label->SetAlignment(c.alignment);
    POINT shadowOffset{1, 1};
    POINT highlightOffset{-1, -1};
    if (!c.defaultOffsets) {
        shadowOffset = {3, 2};
        highlightOffset = {-2, -1};
        label->Shadow()->SetOffsetLeft(3);
        label->Shadow()->SetOffsetTop(2);
        label->Highlight()->SetOffsetLeft(-2);
        label->Highlight()->SetOffsetTop(-1);
    }

    // Both copies are hidden for the first paint, so the mask holds the bare text from which the
    // shifted copies are worked out.
    label->Shadow()->SetVisible(false);
    label->Highlight()->SetVisible(false);
    const Mask text(*Paint(*label));
    ASSERT_GT(text.Count(), 20);

    label->Shadow()->SetVisible(c.shadowVisible);
    label->Highlight()->SetVisible(c.highlightVisible);
    // Set after the mask was taken, so the disabled case also proves that the glyphs stay where
    // the enabled text had them.
    label->SetEnabled(c.enabled);
    const auto painted = Paint(*label);

    const COLORREF textColor = c.enabled ? RGB(255, 0, 0) : GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlightColor =
        c.enabled ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadowColor = c.enabled ? RGB(192, 192, 192) : RGB(128, 128, 128);
    int wrong = 0;
    for (int y = 0; y < painted->Height(); ++y) {
        for (int x = 0; x < painted->Width(); ++x) {
            // The layers are tried from the top down and the first hit wins, which is the reverse
            // of the order they are painted in. A copy is looked up by taking its offset away:
            // with the shadow at (3, 2), pixel (10, 9) is shadow if the text covers (7, 7).
            COLORREF expected = Background;
            if (text.At(x, y))
                expected = textColor;
            else if (c.highlightVisible && text.At(x - highlightOffset.x, y - highlightOffset.y))
                expected = highlightColor;
            else if (c.shadowVisible && text.At(x - shadowOffset.x, y - shadowOffset.y))
                expected = shadowColor;
            wrong += painted->Pixel(x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The right-justified and centred cases use offsets that differ in the two directions, so
// exchanging left and top would show up as wrong pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowLabelCopies,
    testing::Values(CopyCase{"Defaults", true, true, true, taLeftJustify, true},
                    CopyCase{"ShadowHidden", false, true, true, taLeftJustify, true},
                    CopyCase{"HighlightHidden", true, false, true, taLeftJustify, true},
                    CopyCase{"Disabled", true, true, false, taLeftJustify, true},
                    CopyCase{"RightJustified", true, true, true, taRightJustify, false},
                    CopyCase{"Centered", true, true, true, taCenter, false}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST_F(ShadowLabelPaint, WithoutCopiesPaintsLikeAPlainLabel)
{
    auto shadowLabel = NewLabel("Hg", 40, 24);
    shadowLabel->Shadow()->SetVisible(false);
    shadowLabel->Highlight()->SetVisible(false);
    TLabel plain(nullptr);
    plain.SetAutoSize(false);
    plain.SetBounds(0, 0, 40, 24);
    // Takes over the whole font, including the quality setting; antialiased text would differ in
    // its edge pixels.
    plain.Font()->Assign(shadowLabel->Font());
    plain.SetTransparent(true);
    plain.SetCaption("Hg");
    EXPECT_EQ(Pixels(*Paint(*shadowLabel)), Pixels(*Paint(plain)));
}

// On a form the copies are cut off at the label's bounds.
TEST_F(ShadowLabelPaint, CopiesStayInsideTheLabelOnItsParent)
{
    auto form = std::make_unique<TForm>(Application);
    form->SetBounds(0, 0, 80, 60);
    form->SetColor(clGreen);
    auto* label = new TShadowLabel(form.get());
    label->SetParent(form.get());
    label->SetAutoSize(false);
    label->SetBounds(20, 20, 12, 16);
    label->Font()->SetName("Tahoma");
    label->Font()->SetHeight(15);
    label->Font()->SetQuality(fqNonAntialiased);
    label->Font()->SetColor(clRed);
    label->SetTransparent(true);
    label->SetCaption("WW"); // wider than the label
    // The shadow moves right and down and the highlight left and up by 4 pixels, so between them
    // they push against all four sides of the label.
    label->Shadow()->SetOffsetLeft(4);
    label->Shadow()->SetOffsetTop(4);
    label->Highlight()->SetOffsetLeft(-4);
    label->Highlight()->SetOffsetTop(-4);

    Dib24 dib(80, 60);
    form->PaintTo(dib.DC());
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            // The label covers columns 20 to 31 and rows 20 to 35; the upper limits are exclusive.
            const bool isInside = x >= 20 && x < 32 && y >= 20 && y < 36;
            const bool drawn = dib.Pixel(x, y) != RGB(0, 128, 0);
            (isInside ? inside : outside) += drawn;
        }
    }
    // Some pixels must be drawn inside, or a label that painted nothing would pass the check for
    // the outside.
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

// ---- Text gradations

struct TextGradationCase {
    const char* name;
    const char8_t* caption;
    TTextGradation gradation;
    bool enabled;
    TColor fontColor;
    // Black to white over four characters gives 0, 84, 169, 255. The inner values are not the 85
    // and 170 of an exact division, so they are written out instead of computed. With three
    // colours over four characters both inner ones take the middle colour, and over two characters
    // the middle colour does not appear.
    std::vector<COLORREF> characters; // the colour of each character, in order
};

void PrintTo(const TextGradationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShadowLabelTextGradation : public testing::TestWithParam<TextGradationCase> {
protected:
    void SetUp() override { EnsureApplication(); }
};

// Each character's pixels have exactly its colour, and the characters sit where the text drawn
// in one piece puts them.
TEST_P(ShadowLabelTextGradation, ColoursEachCharacter)
{
    const TextGradationCase& c = GetParam();
    const std::string caption = Utf8(c.caption);
    auto label = NewLabel(caption, 90, 20, Gothic());
    label->Font()->SetColor(c.fontColor);
    label->SetTextMidColor(clBlue);
    // Black runs to white so that each step is a plain grey; red runs to lime, with blue set as
    // the middle colour for tg3Colors.
    label->SetTextGradationColor(c.fontColor == clBlack ? clWhite : clLime);
    label->Shadow()->SetVisible(false);
    label->Highlight()->SetVisible(false);
    // Painted while the gradation is still off, as the reference for where the text belongs when
    // it is drawn in one piece.
    const Mask whole(*Paint(*label));

    label->SetTextGradation(c.gradation);
    // A disabled label with several characters still starts its gradation at the font colour. A
    // single character has nothing to grade and takes the disabled text colour.
    label->SetEnabled(c.enabled);
    const auto painted = Paint(*label);
    // Compares shapes and not colours: drawing character by character must neither move, cut nor
    // add a pixel.
    EXPECT_EQ(Mask(*painted).set, whole.set);

    // Character cells from the font's own widths.
    Dib24 measure(1, 1);
    SelectObject(measure.DC(), label->Font()->Handle());
    // Character k covers the columns from edges[k] up to, but not including, edges[k + 1].
    // Starting at 0 is right because the label is left-justified.
    std::vector<int> edges{0};
    for (const wchar_t character : Wide(caption)) {
        SIZE size{};
        GetTextExtentPoint32W(measure.DC(), &character, 1, &size);
        edges.push_back(edges.back() + size.cx);
    }
    // Selects a stock font again, so the label's font is no longer held by this DC when the label
    // changes or frees it.
    SelectObject(measure.DC(), GetStockObject(SYSTEM_FONT));
    // Guards the loop below, which indexes both vectors with the same k.
    ASSERT_EQ(edges.size(), c.characters.size() + 1);

    for (size_t k = 0; k < c.characters.size(); ++k) {
        int drawn = 0;
        int wrong = 0;
        for (int y = 0; y < painted->Height(); ++y) {
            for (int x = edges[k]; x < edges[k + 1]; ++x) {
                const COLORREF pixel = painted->Pixel(x, y);
                if (pixel == Background)
                    continue;
                ++drawn;
                wrong += pixel != c.characters[k];
            }
        }
        // Each character must have drawn something, since a cell without pixels would have no
        // wrong ones either.
        EXPECT_GT(drawn, 0) << "character " << k;
        EXPECT_EQ(wrong, 0) << "character " << k;
    }
}

const COLORREF Red = RGB(255, 0, 0);
const COLORREF Blue = RGB(0, 0, 255);
const COLORREF Lime = RGB(0, 255, 0);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowLabelTextGradation,
    testing::Values(
        TextGradationCase{"TwoColorsOverFour", u8"ABCD", tg2Colors, true, clBlack,
                          {Rgb8(0), Rgb8(84), Rgb8(169), Rgb8(255)}},
        TextGradationCase{"TwoColorsOverThree", u8"ABC", tg2Colors, true, clBlack,
                          {Rgb8(0), Rgb8(127), Rgb8(255)}},
        TextGradationCase{"ThreeColorsOverThree", u8"ABC", tg3Colors, true, clRed,
                          {Red, Blue, Lime}},
        TextGradationCase{"ThreeColorsOverFour", u8"ABCD", tg3Colors, true, clRed,
                          {Red, Blue, Blue, Lime}},
        TextGradationCase{"ThreeColorsOverTwo", u8"AB", tg3Colors, true, clRed, {Red, Lime}},
        TextGradationCase{"ThreeColorsOverDoubleByte", u8"あいう", tg3Colors, true, clRed,
                          {Red, Blue, Lime}},
        TextGradationCase{"SplitMovesPastALeadByte", u8"aあい", tg3Colors, true, clRed,
                          {Red, Blue, Lime}},
        TextGradationCase{"DisabledStartsAtFontColor", u8"AB", tg2Colors, false, clRed,
                          {Red, Lime}},
        TextGradationCase{"OneCharacterUsesTheTextColor", u8"A", tg2Colors, false, clRed,
                          {GetSysColor(COLOR_BTNSHADOW)}}),
    [](const testing::TestParamInfo<TextGradationCase>& info) {
        // The name becomes part of the test's name, so it must be unique within the suite and use
        // only letters, digits and underscores.
        return std::string(info.param.name);
    });
// clang-format on

// ---- Background gradations

// Records the size of every bitmap a gradation is computed in.
class RecordingLabel : public TShadowLabel {
public:
    using TShadowLabel::TShadowLabel;
    std::vector<SIZE> gradated;

protected:
    // Notes the size and then hands over to the base class, so the label paints as it would
    // without the recording.
    void GradateBitmap(TBitmap& Bitmap, TColor StartColor, TColor EndColor, bool Vertical) override
    {
        gradated.push_back(SIZE{Bitmap.Width(), Bitmap.Height()});
        TShadowLabel::GradateBitmap(Bitmap, StartColor, EndColor, Vertical);
    }
};

std::unique_ptr<RecordingLabel> NewGradatedLabel(int width, int height, bool vertical,
                                                 bool flickerless)
{
    auto label = std::make_unique<RecordingLabel>(nullptr);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, width, height);
    // Without a caption the painted pixels are those of the background alone, so each one can be
    // compared with its grey step.
    label->SetCaption("");
    label->SetTransparent(false);
    label->SetGradation(true);
    label->SetGradateVert(vertical);
    // The gradation runs from this colour to the label's own: black in the first row or column,
    // white in the last.
    label->SetGradationColor(clBlack);
    label->SetColor(clWhite);
    label->Flickerless = flickerless;
    return label;
}

struct BackgroundCase {
    const char* name;
    bool vertical;
    bool flickerless;
    int width;
    int height;
    // Off screen the gradation is computed at the label's full size. The direct path uses a
    // reduced bitmap, 1 by 3 for a vertical gradation of 10 by 3, and must still fill the whole
    // label.
    SIZE computedIn;
    // Five columns take 255 * k / 4 with the fraction dropped: 0, 63, 127, 191, 255.
    std::vector<int> steps; // grey of each row (vertical) or column (horizontal)
};

void PrintTo(const BackgroundCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShadowLabelBackground : public testing::TestWithParam<BackgroundCase> {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_P(ShadowLabelBackground, HasOneColourPerRowOrColumn)
{
    const BackgroundCase& c = GetParam();
    auto label = NewGradatedLabel(c.width, c.height, c.vertical, c.flickerless);
    const auto painted = Paint(*label);
    // One paint must compute its gradation exactly once; this also guards the access to the first
    // entry below.
    ASSERT_EQ(label->gradated.size(), 1u);
    EXPECT_EQ(label->gradated[0].cx, c.computedIn.cx);
    EXPECT_EQ(label->gradated[0].cy, c.computedIn.cy);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            wrong += painted->Pixel(x, y) != Rgb8(c.steps[static_cast<size_t>(c.vertical ? y : x)]);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowLabelBackground,
    testing::Values(
        BackgroundCase{"VerticalOffScreen", true, true, 10, 3, {10, 3}, {0, 127, 255}},
        BackgroundCase{"VerticalReduced", true, false, 10, 3, {1, 3}, {0, 127, 255}},
        BackgroundCase{"HorizontalOffScreen", false, true, 5, 45, {5, 45}, {0, 63, 127, 191, 255}},
        BackgroundCase{"HorizontalReduced", false, false, 5, 45, {5, 3}, {0, 63, 127, 191, 255}}),
    [](const testing::TestParamInfo<BackgroundCase>& info) {
        return std::string(info.param.name);
    });

// ---- Opaque labels

// Every record type that puts pixels on the target.
bool IsDrawingRecord(DWORD type)
{
    // Records that only change state, such as selecting an object or setting a colour, are not
    // counted. A type missing from this list is ignored without notice, so drawing by another kind
    // of call means adding it here.
    switch (type) {
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_MASKBLT:
    case EMR_PLGBLT:
    case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT:
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW:
    case EMR_FILLRGN:
    case EMR_PAINTRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_RECTANGLE:
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
    case EMR_FILLPATH:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_GRADIENTFILL:
    case EMR_SETPIXELV:
        return true;
    default:
        return false;
    }
}

// The last two fields stay 0 for records other than the two blits, which are the ones they are
// read from.
struct DrawingRecord {
    DWORD type;
    DWORD rop;
    DWORD sourceBits;
};

// The drawing that a paint sends to its target, recorded in a metafile.
std::vector<DrawingRecord> RecordPaint(TGraphicControl& control)
{
    // Without a file name the metafile is kept in memory, and without a reference DC it follows
    // the current display.
    HDC recorder = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    control.PaintTo(recorder);
    // Closing ends the recording DC and yields the metafile, which can only then be enumerated.
    HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
    std::vector<DrawingRecord> records;
    EnumEnhMetaFile(
        nullptr, metafile,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) -> int {
            // Returning 1 continues the enumeration; 0 would stop it at the first record that
            // draws nothing.
            if (!IsDrawingRecord(record->iType))
                return 1;
            DrawingRecord entry{record->iType, 0, 0};
            if (record->iType == EMR_BITBLT) {
                const auto* blit = reinterpret_cast<const EMRBITBLT*>(record);
                entry.rop = blit->dwRop;
                entry.sourceBits = blit->cbBitsSrc;
            } else if (record->iType == EMR_STRETCHBLT) {
                const auto* blit = reinterpret_cast<const EMRSTRETCHBLT*>(record);
                entry.rop = blit->dwRop;
                entry.sourceBits = blit->cbBitsSrc;
            }
            // A Windows callback cannot be a lambda with captures, so the vector travels through
            // the LPARAM argument.
            reinterpret_cast<std::vector<DrawingRecord>*>(data)->push_back(entry);
            return 1;
        },
        &records, nullptr);
    DeleteEnhMetaFile(metafile);
    return records;
}

std::unique_ptr<TShadowLabel> NewOpaqueLabel(bool flickerless)
{
    auto label = NewLabel("Hg", 40, 24);
    label->SetTransparent(false);
    label->SetColor(clNavy);
    label->Flickerless = flickerless;
    return label;
}

TEST_F(ShadowLabelPaint, OpaqueFlickerlessLabelReachesItsTargetInOneCopy)
{
    auto label = NewOpaqueLabel(true);
    const std::vector<DrawingRecord> records = RecordPaint(*label);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].type == EMR_BITBLT || records[0].type == EMR_STRETCHBLT);
    EXPECT_EQ(records[0].rop, static_cast<DWORD>(SRCCOPY));
    // A blit can also be recorded without a source bitmap. Source bits prove that a finished
    // picture was copied.
    EXPECT_GT(records[0].sourceBits, 0u);

    // Drawn directly: a fill and three passes of text.
    label->Flickerless = false;
    EXPECT_GE(RecordPaint(*label).size(), 4u);
}

// The off-screen path paints exactly what the direct path paints.
TEST_F(ShadowLabelPaint, OffScreenPaintMatchesDirectPaint)
{
    struct Setup {
        const char* name;
        std::function<void(TShadowLabel&)> apply;
    };
    const std::vector<Setup> setups{
        {"plain", [](TShadowLabel&) {}},
        {"three colours", [](TShadowLabel& l) { l.SetTextGradation(tg3Colors); }},
        {"horizontal gradation", [](TShadowLabel& l) { l.SetGradation(true); }},
        {"vertical gradation",
         [](TShadowLabel& l) {
             l.SetGradation(true);
             l.SetGradateVert(true);
         }},
        {"centered at the bottom",
         [](TShadowLabel& l) {
             l.SetAlignment(taCenter);
             l.SetLayout(tlBottom);
         }},
    };
    for (const Setup& setup : setups) {
        auto direct = NewOpaqueLabel(false);
        auto offscreen = NewOpaqueLabel(true);
        // The same change goes to both labels, so they differ in Flickerless alone.
        setup.apply(*direct);
        setup.apply(*offscreen);
        const auto expected = Paint(*direct);
        const auto actual = Paint(*offscreen);
        EXPECT_EQ(Pixels(*actual), Pixels(*expected)) << setup.name;
        // Equality would also hold if both paths left the same gap. As the bitmap was filled with
        // Background beforehand, all 960 pixels must have changed.
        EXPECT_EQ(Mask(*actual).Count(), 40 * 24) << setup.name << ": background not filled";
    }
}

// A label too large for an off-screen bitmap paints directly instead.
TEST_F(ShadowLabelPaint, HugeOpaqueLabelPaintsDirectly)
{
    auto huge = NewOpaqueLabel(true);
    // This is 2.8 billion pixels, more than 8 GB even at three bytes each, so the off-screen
    // bitmap cannot be had.
    huge->SetBounds(0, 0, 70000, 40000);
    auto direct = NewOpaqueLabel(false);
    direct->SetBounds(0, 0, 70000, 40000);
    // The bitmaps cover just the top left corner and the DC clips the rest; Paint would try to
    // make one as large as the label.
    Dib24 expected(40, 24);
    direct->PaintTo(expected.DC());
    Dib24 actual(40, 24);
    huge->PaintTo(actual.DC());
    EXPECT_EQ(Pixels(actual), Pixels(expected));
    // Two blank or black bitmaps would also be equal, so navy must fill more than 480 of the 960
    // pixels and the text must show against it.
    EXPECT_GT(actual.Count(RGB(0, 0, 128)), 40 * 24 / 2); // the background
    EXPECT_GT(Mask(actual, RGB(0, 0, 128)).Count(), 20);  // the text
}

// ---- Layout and measuring

struct LayoutCase {
    const char* name;
    int fontHeight;
    TTextLayout layout;
    // Rows the text moves from the label's initial layout, in a label 20 high. Centred, that is
    // (20 - 15) / 2 = 2 and (20 - 25) / 2 = -2, both cut towards zero; at the bottom it is 20 - 15
    // = 5 and 20 - 25 = -5.
    int shift;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShadowLabelLayout : public testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_P(ShadowLabelLayout, MovesTheTextByTheMeasuredHeight)
{
    const LayoutCase& c = GetParam();
    auto label = NewLabel("H", 30, 20, Gothic(), c.fontHeight);
    label->Shadow()->SetVisible(false);
    label->Highlight()->SetVisible(false);

    // The fonts are chosen so that one line is as high as the font.
    Dib24 measure(1, 1);
    SelectObject(measure.DC(), label->Font()->Handle());
    RECT rect{0, 0, 30, 20};
    // A writable array, because DrawTextExA takes a pointer to non-const text.
    char text[] = "H";
    // DT_CALCRECT draws nothing and sets the rectangle to the size of the text, which confirms the
    // line height behind the expected shifts.
    DrawTextExA(measure.DC(), text, 1, &rect, DT_CALCRECT, nullptr);
    SelectObject(measure.DC(), GetStockObject(SYSTEM_FONT));
    ASSERT_EQ(rect.bottom - rect.top, c.fontHeight);

    const int top = Mask(*Paint(*label)).TopRow();
    label->SetLayout(c.layout);
    const int moved = Mask(*Paint(*label)).TopRow();
    ASSERT_GE(top, 0);
    // Only the difference counts, so the blank rows above the H within its cell do not matter.
    EXPECT_EQ(moved - top, c.shift);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadowLabelLayout,
                         testing::Values(LayoutCase{"CenterShorter", 15, tlCenter, 2},
                                         LayoutCase{"CenterTaller", 25, tlCenter, -2},
                                         LayoutCase{"BottomShorter", 15, tlBottom, 5},
                                         LayoutCase{"BottomTaller", 25, tlBottom, -5}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

// An empty caption or a lone access-key "&" is painted with a space: the empty one shows nothing,
// the "&" underlines the space as its access key. Either measures one line, which an underlined
// font makes visible at the bottom of the label.
TEST_F(ShadowLabelPaint, EmptyCaptionAndLoneAmpersandPaintASpace)
{
    EXPECT_EQ(Mask(*Paint(*NewLabel("", 30, 40, Gothic(), 15))).Count(), 0);
    const auto ampersand = Paint(*NewLabel("&", 30, 40, Gothic(), 15));
    EXPECT_GT(Mask(*ampersand).Count(), 0);
    // The lone "&" must look exactly like an "&" followed by a space, underline included.
    EXPECT_EQ(Pixels(*ampersand), Pixels(*Paint(*NewLabel("& ", 30, 40, Gothic(), 15))));

    for (const char* caption : {"", "&"}) {
        auto label = NewLabel(caption, 30, 40, Gothic(), 15);
        label->Shadow()->SetVisible(false);
        label->Highlight()->SetVisible(false);
        // A space has no pixels of its own; the underline gives BottomRow something to find.
        label->Font()->SetStyle(TFontStyles{fsUnderline});
        const int top = Mask(*Paint(*label)).BottomRow();
        label->SetLayout(tlBottom);
        const int bottom = Mask(*Paint(*label)).BottomRow();
        ASSERT_GE(top, 0) << '"' << caption << '"';
        EXPECT_EQ(bottom - top, 40 - 15) << '"' << caption << '"';
    }
    auto literal = NewLabel("&", 30, 20, Gothic(), 15);
    // With access keys off, the "&" is an ordinary character and its glyph is drawn.
    literal->SetShowAccelChar(false);
    EXPECT_GT(Mask(*Paint(*literal)).Count(), 10);
}

// ---- Resources

TEST_F(ShadowLabelPaint, PaintingKeepsNoGdiObject)
{
    // The four labels take different ways through the painting code: off-screen and direct
    // gradations, an opaque text gradation, and a transparent disabled one with double-byte text.
    std::vector<std::unique_ptr<TShadowLabel>> labels;
    labels.push_back(NewOpaqueLabel(true));
    labels.back()->SetGradation(true);
    labels.back()->SetGradateVert(true);
    labels.push_back(NewOpaqueLabel(false));
    labels.back()->SetGradation(true);
    labels.push_back(NewOpaqueLabel(true));
    labels.back()->SetTextGradation(tg2Colors);
    labels.push_back(NewLabel(Utf8(u8"あいう"), 60, 20, Gothic()));
    labels.back()->SetTextGradation(tg3Colors);
    labels.back()->SetEnabled(false);

    Dib24 dib(60, 24);
    // What a paint must leave as it found it on the DC it was given. (The process's GDI object
    // count cannot serve: Wine always reports 0.)
    auto selected = [&dib] {
        return std::array<HGDIOBJ, 4>{
            GetCurrentObject(dib.DC(), OBJ_FONT), GetCurrentObject(dib.DC(), OBJ_BRUSH),
            GetCurrentObject(dib.DC(), OBJ_PEN), GetCurrentObject(dib.DC(), OBJ_BITMAP)};
    };
    // One round of paints comes before the watch starts, so objects made once and then kept do not
    // count against the later paints.
    for (auto& label : labels)
        label->PaintTo(dib.DC());
    const GdiObjectWatch gdi;
    const auto before = selected();
    const COLORREF textColor = GetTextColor(dib.DC());
    const int backgroundMode = GetBkMode(dib.DC());
    int changed = 0;
    // 2500 rounds of four labels are 10000 paints, as many as the GDI handles Windows allows a
    // process by default, so even one handle kept per paint would matter.
    for (int i = 0; i < 2500; ++i)
        for (auto& label : labels) {
            label->PaintTo(dib.DC());
            // Checked after each paint and not just at the end, where a later paint could have put
            // back what an earlier one changed.
            changed += selected() != before || GetTextColor(dib.DC()) != textColor ||
                       GetBkMode(dib.DC()) != backgroundMode;
        }
    EXPECT_EQ(gdi.Live(), 0);
    EXPECT_EQ(changed, 0) << "paints that left another object or colour in the DC";
}

} // namespace
