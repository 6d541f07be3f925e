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
    RECT rect = ClientRect();
    if (!transparent_) {
        canvas->Brush()->SetColor(Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(rect);
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    canvas->RequireFontAndBrush();
    const std::string text = DrawnText();
    DrawTextA(canvas->Handle(), text.data(), static_cast<int>(text.size()), &rect, TextFlags());
}

void TCustomLabel::AdjustSize()
{
    if (!autoSize_ || IsLoading() || IsDestroying())
        return;
    // Declared first, so that the DC outlives the canvas that borrows it.
    WindowDC screen(nullptr);
    TCanvas measure;
    RECT rect{0, 0, Width(), 0};
    {
        TCanvasBorrow borrow(measure, screen.Get());
        measure.Font()->Assign(Font());
        measure.RequireFontAndBrush();
        const std::string text = DrawnText();
        DrawTextA(screen.Get(), text.data(), static_cast<int>(text.size()), &rect,
                  TextFlags() | DT_CALCRECT);
    }
    int left = Left();
    if (alignment_ == taRightJustify)
        left += Width() - rect.right;
    SetBounds(left, Top(), rect.right, rect.bottom);
}
