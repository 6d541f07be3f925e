#include "toolkit/StdCtrls.h"

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAutoSize(bool Value)
{
    if (Value == autoSize_)
        return;
    autoSize_ = Value;
    AdjustSize();
}

void TCustomLabel::SetAlignment(TAlignment Value)
{
    if (Value == alignment_)
        return;
    alignment_ = Value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value)
{
    if (Value == layout_)
        return;
    layout_ = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value)
{
    if (Value == wordWrap_)
        return;
    wordWrap_ = Value;
    AdjustSize();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value)
{
    if (Value == showAccelChar_)
        return;
    showAccelChar_ = Value;
    AdjustSize();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value)
{
    if (Value == transparent_)
        return;
    transparent_ = Value;
    Invalidate();
}

std::string TCustomLabel::DrawnText() const
{
    std::string text = Caption();
    if (text.empty() || (showAccelChar_ && text == "&"))
        text += ' ';
    return text;
}

UINT TCustomLabel::TextFlags() const
{
    UINT flags = DT_EXPANDTABS;
    if (alignment_ == taRightJustify)
        flags |= DT_RIGHT;
    else if (alignment_ == taCenter)
        flags |= DT_CENTER;
    if (wordWrap_)
        flags |= DT_WORDBREAK;
    if (!showAccelChar_)
        flags |= DT_NOPREFIX;
    return flags;
}

void TCustomLabel::Paint()
{
    TCanvas* canvas = Canvas();
    RECT rect = ScaledClientRect();
    if (!transparent_) {
        canvas->Brush()->SetColor(Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(rect);
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    canvas->RequireFontAndBrush();
    const std::string text = DrawnText();
    if (layout_ != tlTop) {
        // DrawText centres vertically only single lines: measure the text and move it instead.
        RECT measured = rect;
        DrawTextUtf8(canvas->Handle(), text, measured, TextFlags() | DT_CALCRECT);
        const int spare = rect.bottom - measured.bottom;
        rect.top += layout_ == tlCenter ? spare / 2 : spare;
    }
    DrawTextUtf8(canvas->Handle(), text, rect, TextFlags());
}

void TCustomLabel::AdjustSize()
{
    if (!autoSize_ || IsLoading() || IsDestroying())
        return;
    // The clock measures its caption every second: with the font the label holds, on the kept
    // measuring DC, rather than a canvas with a font copy on a borrowed screen DC each time.
    const std::string text = DrawnText();
    RECT rect{0, 0, ScaleValue(Width()), 0};
    {
        HDC dc = MeasuringDC();
        SavedDC state(dc);
        SelectObject(dc, Font()->Handle());
        DrawTextUtf8(dc, text, rect, TextFlags() | DT_CALCRECT);
    }
    // Measured in pixels at the label's DPI; the size keeps all of them.
    const int width = ScaleFromDpiCovering(rect.right, CurrentPPI());
    const int height = ScaleFromDpiCovering(rect.bottom, CurrentPPI());
    int left = Left();
    if (alignment_ == taRightJustify)
        left += Width() - width;
    SetBounds(left, Top(), width, height);
}
