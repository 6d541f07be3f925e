/*
 * Implements a label that opens its link through the shell on a left click or the Return key, and
 * shows the link text in a small hint window while the pointer is over it. Entering the label
 * swaps the font colour and leaving restores it; the first movement in between sizes, places and
 * shows the hint. Both ways of opening end in the same method, which hides the hint and throws
 * when the shell refuses. The shell function is one pointer shared by all the labels.
 */
#include "controls/URLLink.h"

#include "toolkit/SysUtils.h"

#include <oleacc.h>
#include <shellapi.h>

namespace {

TShellExecuteFunction shellExecute = &ShellExecuteW;

// The hint window: a borderless top-level form that shows one line of text at (2, 2). It paints
// the text itself, so that the text outlasts a repaint of the window.
class THintForm final : public TForm {
public:
    THintForm() : TForm(nullptr) {}

    void SetText(std::string_view Value)
    {
        if (Value == text_)
            return;
        // Stored before the repaint is requested, since painting reads this copy; an equal text
        // returns above and costs no repaint.
        text_ = Value;
        Invalidate();
    }

protected:
    void PaintWindow(HDC DC, const RECT& Update) override
    {
        TForm::PaintWindow(DC, Update);
        TCanvas canvas;
        // Declared after the canvas, so the borrow ends before the canvas is destroyed.
        TCanvasBorrow borrow(canvas, DC);
        canvas.Font()->Assign(Font());
        canvas.Brush()->SetStyle(bsClear);
        canvas.TextOut(ScaleValue(2), ScaleValue(2), text_);
    }

private:
    std::string text_;
};

} // namespace

TURLLink::TURLLink(TComponent* AOwner) : TCustomLabel(AOwner), hintForm_(new THintForm)
{
    SetCursor(crHandPoint);
    Font()->SetColor(clBlue);
}

TURLLink::~TURLLink() = default;

// Replaces the function for the whole process, not for one label; null brings back ShellExecuteW.
void TURLLink::SetShellExecute(TShellExecuteFunction Function)
{
    shellExecute = Function ? Function : &ShellExecuteW;
}

void TURLLink::SetURLType(TURLtype Value)
{
    if (Value == urlType_)
        return;
    urlType_ = Value;
    Invalidate();
}

void TURLLink::SetLink(std::string_view Value)
{
    if (Value == link_)
        return;
    link_ = Value;
    Invalidate();
}

void TURLLink::SetHintFormFont(TFont* Value)
{
    hintFormFont_.Assign(Value);
    Invalidate();
}

void TURLLink::SetEnableShowHint(bool Value)
{
    if (Value == enableShowHint_)
        return;
    enableShowHint_ = Value;
    Invalidate();
}

void TURLLink::SetHintFormColor(TColor Value)
{
    if (Value == hintFormColor_)
        return;
    hintFormColor_ = Value;
    Invalidate();
}

void TURLLink::SetHintOffsetX(int Value)
{
    if (Value == hintOffsetX_)
        return;
    hintOffsetX_ = Value;
    Invalidate();
}

void TURLLink::SetHintOffsetY(int Value)
{
    if (Value == hintOffsetY_)
        return;
    hintOffsetY_ = Value;
    Invalidate();
}

// While the pointer is over the label the font keeps the colour taken on entry, so a new value
// shows from the next entry.
void TURLLink::SetLinkColor(TColor Value)
{
    if (Value == linkColor_)
        return;
    linkColor_ = Value;
    Invalidate();
}

// Adds the scheme for mail links only: with link_ "abc", tpMAIL gives "mailto:abc" and other types
// give "abc". The hint shows link_ without the prefix.
std::string TURLLink::Target() const
{
    return urlType_ == tpMAIL ? "mailto:" + link_ : link_;
}

void TURLLink::MouseEnter()
{
    TCustomLabel::MouseEnter();
    // Must be read before the next line overwrites it. A font colour set while the pointer is
    // inside is lost on leaving, because this saved one is put back.
    savedFontColor_ = Font()->Color();
    Font()->SetColor(linkColor_);
    Invalidate();
}

void TURLLink::MouseLeave()
{
    TCustomLabel::MouseLeave();
    Font()->SetColor(savedFontColor_);
    Invalidate();
    HideHint();
}

void TURLLink::HideHint()
{
    if (!hintShown_)
        return;
    ShowWindow(hintForm_->Handle(), SW_HIDE);
    hintShown_ = false;
}

void TURLLink::MouseMove(TShiftState, int, int)
{
    // Shown at the first movement after entering; it does not follow the pointer.
    if (!enableShowHint_ || hintShown_)
        return;
    POINT pointer{};
    GetCursorPos(&pointer);
    // The cast relies on the constructor having put a THintForm into hintForm_.
    auto& hint = static_cast<THintForm&>(*hintForm_);
    hint.SetColor(hintFormColor_);
    hint.SetFormStyle(fsStayOnTop);
    hint.SetBorderStyle(bsNone);
    hint.Font()->Assign(&hintFormFont_);
    SIZE text{};
    {
        // Measured in the hint window's font, on the DC the toolkit keeps for measuring.
        TCanvas measure;
        TCanvasBorrow borrow(measure, MeasuringDC());
        measure.Font()->Assign(&hintFormFont_);
        measure.Font()->SetPixelsPerInch(hint.CurrentPPI());
        text = measure.TextExtent(link_);
    }
    // Measured in pixels; the hint's size, place and offsets are layout values.
    hint.SetClientWidth(ScaleFromDpiCovering(text.cx, hint.CurrentPPI()) + 6);
    // The text starts at (2, 2), so the extra 6 and 3 leave 4 units free on its right and 1 below.
    hint.SetHeight(ScaleFromDpiCovering(text.cy, hint.CurrentPPI()) + 3);
    hint.SetTop(hint.UnscaleValue(pointer.y) + hintOffsetY_);
    hint.SetLeft(hint.UnscaleValue(pointer.x) + hintOffsetX_);
    hint.SetText(link_);
    // SW_SHOWNA shows the window without activating it, so the keyboard focus stays where it was.
    ShowWindow(hint.Handle(), SW_SHOWNA);
    UpdateWindow(hint.Handle());
    hintShown_ = true;
}

void TURLLink::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Invalidate();
    TCustomLabel::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft)
        OpenTarget();
}

void TURLLink::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomLabel::KeyDown(Key, Shift);
    if (Key == VK_RETURN) {
        // Cleared before opening, so the key counts as handled even if OpenTarget throws.
        Key = 0;
        OpenTarget();
    }
}

void TURLLink::Paint()
{
    TCustomLabel::Paint();
    PaintFocusRect(ScaledClientRect());
}

long TURLLink::AccessibleRole() const
{
    return ROLE_SYSTEM_LINK;
}

void TURLLink::OpenTarget()
{
    const std::string target = Target();
    const auto result = reinterpret_cast<INT_PTR>(
        shellExecute(nullptr, L"OPEN", Wide(target).c_str(), L"", L"", SW_SHOW));
    // Done before the result is checked, so the hint disappears on failure too.
    HideHint();
    // The shell's own error codes end at 32. A link that opens nothing (no mail program, say)
    // is reported rather than ignored.
    if (result <= 32) {
        const DWORD code = GetLastError();
        throw EOSError(FormatMessageText(Utf8(u8"リンク先を開けませんでした: %s"), target) + " (" +
                           std::to_string(result) + ")",
                       code);
    }
}
