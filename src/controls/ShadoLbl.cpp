/*
 * Paints a label whose text can have a shadow, a highlight and a colour gradation, over a plain or
 * graduated background. Paint chooses the surface, an off-screen bitmap or the label's own canvas,
 * fills the background and hands the same surface to PaintText, which layers the copies and the
 * text. TextGradationPass colours the text character by character. TShadow holds the settings of
 * one offset copy and reports changes through OnChange, which the label turns into a repaint.
 */
#include "controls/ShadoLbl.h"

#include "toolkit/Bitmap.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/Utf8Text.h"

#include <cstring>
#include <string_view>
#include <vector>

// ColorToRGB comes first because system colours such as clBtnShadow hold no channel values until
// they are resolved. A COLORREF keeps red in its lowest byte, so 0x336699 splits into red 0x99,
// green 0x66 and blue 0x33.
Rgb SplitRGB(TColor Color)
{
    const COLORREF rgb = ColorToRGB(Color);
    return {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
}

namespace {

// Width of a piece of text in the font selected into the DC.
int TextWidthOf(HDC dc, std::string_view text)
{
    // The call counts UTF-16 units, not the bytes of the UTF-8 text, hence the conversion. If it
    // fails, the zeroed size gives a width of 0.
    SIZE size{};
    const std::wstring wide = Wide(text);
    GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &size);
    return size.cx;
}

void DrawPiece(HDC dc, std::string_view text, RECT rect, UINT flags)
{
    DrawTextUtf8(dc, text, rect, flags);
}

// The text pass with a colour gradation: pieces of the text drawn one after another from the
// text rectangle's left edge, which each piece moves on. Colours go straight to the DC: the
// font's own colour would make the canvas build a new font for every character.
class TextGradationPass {
public:
    TextGradationPass(HDC dc, UINT flags, RECT rect) : dc_(dc), flags_(flags), rect_(rect) {}

    void GradateText(TColor startColor, TColor endColor, std::string_view piece)
    {
        const std::vector<int> lengths = Utf8CharacterLengths(piece);
        const int count = static_cast<int>(lengths.size());
        if (count == 0)
            return;
        // One character has no steps to interpolate, so it takes the start colour alone.
        if (count == 1) {
            SetTextColor(dc_, ColorToRGB(startColor));
            DrawPiece(dc_, piece, rect_, flags_);
            rect_.left += TextWidthOf(dc_, piece);
            return;
        }
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc_, &metrics);
        const Rgb start = SplitRGB(startColor);
        const Rgb end = SplitRGB(endColor);
        // Byte position of character k: with lengths 1 and 3, the second character is the three
        // bytes from offset 1.
        std::size_t offset = 0;
        for (int k = 0; k < count; ++k) {
            const Rgb color = InterpolateColor(start, end, k, count);
            SetTextColor(dc_, RGB(color.r, color.g, color.b));
            const std::string_view character = piece.substr(
                offset, static_cast<std::size_t>(lengths[static_cast<std::size_t>(k)]));
            RECT cell = rect_;
            // The measured width includes the overhang that some synthesised fonts add to each
            // string; left in, it would open a gap after every character. A width of 9 with an
            // overhang of 1 moves the next character by 8.
            cell.right = rect_.left + TextWidthOf(dc_, character) - metrics.tmOverhang;
            DrawPiece(dc_, character, cell, flags_);
            // The position outlasts the call, so a second GradateText continues where this one
            // ended.
            rect_.left = cell.right;
            offset += character.size();
        }
    }

private:
    HDC dc_;
    UINT flags_;
    RECT rect_;
};

} // namespace

// ---- TShadow

void TShadow::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TShadow::SetVisible(bool Value)
{
    if (Value == visible_)
        return;
    visible_ = Value;
    Changed();
}

void TShadow::SetColor(TColor Value)
{
    if (Value == color_)
        return;
    color_ = Value;
    Changed();
}

void TShadow::SetOffsetLeft(int Value)
{
    if (Value == offsetLeft_)
        return;
    offsetLeft_ = Value;
    Changed();
}

void TShadow::SetOffsetTop(int Value)
{
    if (Value == offsetTop_)
        return;
    offsetTop_ = Value;
    Changed();
}

void TShadow::Assign(TPersistent* Source)
{
    // A null source or one of another type goes to the base class. The fields are written
    // directly, so four changes give one notification, and OnChange is not copied: the target goes
    // on reporting to its own label.
    auto* source = dynamic_cast<TShadow*>(Source);
    if (!source)
        return TPersistent::Assign(Source);
    visible_ = source->visible_;
    color_ = source->color_;
    offsetLeft_ = source->offsetLeft_;
    offsetTop_ = source->offsetTop_;
    Changed();
}

// ---- TShadowLabel

TShadowLabel::TShadowLabel(TComponent* AOwner)
    : TLabel(AOwner), highlight_(std::make_unique<TShadow>())
{
    // Set before OnChange is attached, so these calls ask for no repaint. Offsets of -1 put the
    // copy up and to the left of the text.
    highlight_->SetColor(clWhite);
    highlight_->SetOffsetLeft(-1);
    highlight_->SetOffsetTop(-1);
    highlight_->OnChange = [this](TObject* Sender) { ShadowChanged(Sender); };
    shadow_ = std::make_unique<TShadow>();
    shadow_->OnChange = [this](TObject* Sender) { ShadowChanged(Sender); };
}

TShadowLabel::~TShadowLabel()
{
    highlight_.reset();
    shadow_.reset();
}

void TShadowLabel::ShadowChanged(TObject*)
{
    Invalidate();
}

void TShadowLabel::SetEllipsis(TEllipsis Value)
{
    if (Value == ellipsis_)
        return;
    ellipsis_ = Value;
    Invalidate();
}

void TShadowLabel::SetGradateVert(bool Value)
{
    if (Value == gradateVert_)
        return;
    gradateVert_ = Value;
    Invalidate();
}

void TShadowLabel::SetGradation(bool Value)
{
    if (Value == gradation_)
        return;
    gradation_ = Value;
    Invalidate();
}

void TShadowLabel::SetGradationColor(TColor Value)
{
    if (Value == gradationColor_)
        return;
    gradationColor_ = Value;
    Invalidate();
}

void TShadowLabel::SetHighlight(TShadow* Value)
{
    if (!Value)
        return;
    // Copies the values: the label keeps its own object with its handler, and the caller keeps
    // Value.
    highlight_->Assign(Value);
    Invalidate();
}

void TShadowLabel::SetShadow(TShadow* Value)
{
    if (!Value)
        return;
    shadow_->Assign(Value);
    Invalidate();
}

void TShadowLabel::SetTextGradation(TTextGradation Value)
{
    if (Value == textGradation_)
        return;
    textGradation_ = Value;
    Invalidate();
}

void TShadowLabel::SetTextGradationColor(TColor Value)
{
    if (Value == textGradationColor_)
        return;
    textGradationColor_ = Value;
    // Without a text gradation the colour is stored but shows nowhere, so no repaint is needed.
    if (textGradation_ != tgNone)
        Invalidate();
}

void TShadowLabel::SetTextMidColor(TColor Value)
{
    if (Value == textMidColor_)
        return;
    textMidColor_ = Value;
    if (textGradation_ == tg3Colors)
        Invalidate();
}

UINT TShadowLabel::DrawFlags() const
{
    UINT flags = TextFlags();
    if (ellipsis_ == elEnd)
        flags |= DT_END_ELLIPSIS;
    else if (ellipsis_ == elPath)
        flags |= DT_PATH_ELLIPSIS;
    return flags;
}

void TShadowLabel::Paint()
{
    const std::string text = DrawnText();
    const UINT flags = DrawFlags();
    const RECT client = ScaledClientRect();
    // An opaque label is built off screen and reaches the screen in one copy. A label too large
    // for an off-screen bitmap is still painted, directly.
    std::unique_ptr<TBitmap> buffer;
    // A transparent label must draw over what lies behind it, which a fresh bitmap would not hold,
    // so it goes straight to the canvas.
    if (Flickerless && !Transparent()) {
        try {
            buffer = std::make_unique<TBitmap>(client.right, client.bottom, pf24bit);
        } catch (const Exception&) {
            buffer.reset();
        }
    }
    const bool offscreen = buffer != nullptr;
    TCanvas* target = offscreen ? buffer->Canvas() : Canvas();
    if (!Transparent()) {
        if (!gradation_) {
            target->Brush()->SetColor(Color());
            target->Brush()->SetStyle(bsSolid);
            target->FillRect(client);
        } else if (offscreen) {
            // The background starts with gradationColor_ at the top or left and runs towards
            // Color().
            GradateBitmap(*buffer, gradationColor_, Color(), gradateVert_);
        } else {
            GradateRect(*Canvas(), client, gradationColor_, Color(), gradateVert_);
        }
    }
    PaintText(*target, text, flags);
    if (offscreen)
        Canvas()->CopyRect(client, buffer->Canvas(), client);
}

void TShadowLabel::PaintText(TCanvas& Target, const std::string& Text, UINT Flags)
{
    Target.Font()->Assign(Font());
    Target.Brush()->SetStyle(bsClear);
    Target.RequireFontAndBrush();
    HDC dc = Target.Handle();
    const RECT client = ScaledClientRect();
    RECT rect = client;
    // Measures only: DT_CALCRECT draws nothing and fits rect to the text, which is why rect is set
    // back to the client area afterwards.
    DrawTextUtf8(dc, Text, rect, Flags | DT_CALCRECT);
    const int textHeight = rect.bottom - rect.top;
    rect = client;
    // The text is placed by hand because DT_VCENTER and DT_BOTTOM work on single lines only. In a
    // client area 40 high, a text of 16 moves down 12 when centred and 24 at the bottom.
    if (Layout() == tlCenter)
        OffsetRect(&rect, 0, (client.bottom - textHeight) / 2);
    else if (Layout() == tlBottom)
        OffsetRect(&rect, 0, client.bottom - textHeight);

    const bool enabled = Enabled();
    const TColor shadowColor = enabled ? shadow_->Color() : clGray;
    const TColor highlightColor = enabled ? highlight_->Color() : clBtnHighlight;
    const TColor textColor = enabled ? Font()->Color() : clBtnShadow;
    // Works on a moved copy of rect, so offsets do not add up from one pass to the next. The
    // shadow is drawn first, then the highlight, then the text, each covering what came before.
    auto drawCopy = [&](const TShadow& copy, TColor color) {
        RECT moved = rect;
        OffsetRect(&moved, ScaleValue(copy.OffsetLeft()), ScaleValue(copy.OffsetTop()));
        SetTextColor(dc, ColorToRGB(color));
        DrawTextUtf8(dc, Text, moved, Flags);
    };
    if (shadow_->Visible())
        drawCopy(*shadow_, shadowColor);
    if (highlight_->Visible())
        drawCopy(*highlight_, highlightColor);

    const int characters = Utf8CharacterCount(Text);
    if (textGradation_ == tgNone || characters <= 1) {
        SetTextColor(dc, ColorToRGB(textColor));
        DrawTextUtf8(dc, Text, rect, Flags);
        return;
    }
    // The gradation starts at the font's colour even on a disabled label.
    TextGradationPass pass(dc, Flags, rect);
    const std::string_view text = Text;
    // Two characters leave no place for a middle colour, so they use the two-colour pass even
    // under tg3Colors.
    if (textGradation_ == tg2Colors || characters == 2) {
        pass.GradateText(Font()->Color(), textGradationColor_, text);
        return;
    }
    const std::size_t split = Utf8GradationSplit(text);
    const std::string_view rest = text.substr(split);
    pass.GradateText(Font()->Color(), textMidColor_, text.substr(0, split));
    // GradateText gives a lone character its start colour, which here would be textMidColor_, and
    // the end colour would not appear at all. Passing the end colour twice makes the last
    // character show it.
    if (Utf8CharacterCount(rest) == 1)
        pass.GradateText(textGradationColor_, textGradationColor_, rest);
    else
        pass.GradateText(textMidColor_, textGradationColor_, rest);
}

void TShadowLabel::GradateBitmap(TBitmap& Bitmap, TColor StartColor, TColor EndColor, bool Vertical)
{
    const Rgb start = SplitRGB(StartColor);
    const Rgb end = SplitRGB(EndColor);
    const int width = Bitmap.Width();
    const int height = Bitmap.Height();
    if (width <= 0 || height <= 0)
        return;
    const std::size_t pixelBytes = Bitmap.PixelFormat() == pf24bit ? 3 : 4;
    // Pixels lie in memory as blue, green, red; the fourth byte of a 4-byte pixel is not written.
    auto put = [](unsigned char* pixel, Rgb color) {
        pixel[0] = color.b;
        pixel[1] = color.g;
        pixel[2] = color.r;
    };
    // One colour per row or column: compute one column or row and spread it.
    if (Vertical) {
        // Sets the first pixel of each row, which the copy below stretches across the width.
        for (int y = 0; y < height; ++y)
            put(Bitmap.ScanLine(y), InterpolateColor(start, end, y, height));
        if (width >= 2)
            Bitmap.Canvas()->CopyRect(RECT{0, 0, width, height}, Bitmap.Canvas(),
                                      RECT{0, 0, 1, height});
    } else {
        unsigned char* top = Bitmap.ScanLine(0);
        for (int x = 0; x < width; ++x)
            put(top + static_cast<std::size_t>(x) * pixelBytes,
                InterpolateColor(start, end, x, width));
        // ScanLine gives each row's address, as rows of a Windows bitmap are padded to a multiple
        // of 4 bytes: 5 pixels of 3 bytes fill 15 bytes of a 16-byte row.
        for (int y = 1; y < height; ++y)
            std::memcpy(Bitmap.ScanLine(y), top, static_cast<std::size_t>(width) * pixelBytes);
    }
}

void TShadowLabel::GradateRect(TCanvas& Canvas, const RECT& Rect, TColor StartColor,
                               TColor EndColor, bool Vertical)
{
    const int width = Rect.right - Rect.left;
    const int height = Rect.bottom - Rect.top;
    if (width <= 0 || height <= 0)
        return;
    // The gradation changes along one axis only, so a sliver of the rectangle holds all of it.
    TBitmap reduced(Vertical ? 1 : width, Vertical ? height : height / 20 + 1, pf24bit);
    // For a horizontal gradation of 400 by 100 the bitmap is 400 by 6 (100 / 20 + 1); the added 1
    // keeps one row when the height is under 20.
    GradateBitmap(reduced, StartColor, EndColor, Vertical);
    // Makes the stretched copy replace what is on the canvas, whatever copy mode was set before.
    Canvas.SetCopyMode(SRCCOPY);
    Canvas.CopyRect(Rect, reduced.Canvas(), RECT{0, 0, reduced.Width(), reduced.Height()});
}
