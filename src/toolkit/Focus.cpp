// The keyboard focus: windowless controls that take it, tab order across windowed and windowless
// children, and the focus rectangle as the system decides to show it.

#include "toolkit/Controls.h"

#include "toolkit/Handles.h"

#include <oleacc.h>

#include <algorithm>
#include <utility>

// ---- TControl

void TControl::KeyDown(WORD&, TShiftState) {}

// The climb ends at the topmost control, which has no parent, so that control's own Visible and
// Enabled are not asked; a hidden or disabled container in between rules out everything inside it.
bool TControl::CanFocus() const
{
    if (!tabStop_ || !parent_)
        return false;
    // The form itself may be hidden still: its tab order is worked out before it shows.
    for (const TControl* control = this; control->Parent(); control = control->Parent())
        if (!control->Visible() || !control->Enabled())
            return false;
    return true;
}

// Both halves are needed: the parent keeps its focusedChild_ while the keyboard focus is in
// another window.
bool TControl::Focused() const
{
    return parent_ && parent_->FocusedChild() == this && parent_->Focused();
}

void TControl::SetFocus()
{
    TWinControl* parent = parent_;
    if (!parent)
        return;
    // Recorded before the parent takes the focus, since the focus messages that follow act on
    // focusedChild_. Both controls are invalidated here because a move between two children of an
    // already focused window sends no such message.
    TControl* previous = std::exchange(parent->focusedChild_, this);
    if (previous && previous != this)
        previous->Invalidate();
    Invalidate();
    parent->SetFocus();
}

std::string TControl::AccessibleName() const
{
    if (!accessibleName_.empty())
        return accessibleName_;
    // "&&" shows one "&"; a single "&" marks the access key and is not read.
    std::string name;
    const std::string& caption = Caption();
    for (size_t i = 0; i < caption.size(); ++i) {
        // "&Save && Exit" becomes "Save & Exit": the mark is skipped and the character after it is
        // copied unseen, so the second "&" of a pair survives. An "&" at the very end has nothing
        // to mark and is kept.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    return name;
}

long TControl::AccessibleRole() const
{
    return ROLE_SYSTEM_STATICTEXT;
}

long TWinControl::AccessibleRole() const
{
    return ROLE_SYSTEM_CLIENT;
}

// ---- TGraphicControl

void TGraphicControl::PaintFocusRect(RECT Inside)
{
    TWinControl* parent = Parent();
    // Focused() is asked first: it is false without a parent, which makes the call on parent safe
    // to reach.
    if (!Focused() || !parent->ShowsFocus())
        return;
    HDC dc = canvas_.Handle();
    SavedDC state(dc);
    // DrawFocusRect takes its dot pattern from the text and background colours and combines it
    // with the pixels by XOR, so both are set to fixed values.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &Inside);
}

// ---- TWinControl

bool TWinControl::Focused() const
{
    return window_ && GetFocus() == window_.Get();
}

void TWinControl::SetFocus()
{
    ::SetFocus(Handle());
}

bool TWinControl::ShowsFocus()
{
    if (!window_)
        return true;
    return (SendMessageW(window_.Get(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

// Works in the order of tabList_: an edit, a panel holding A and B, and a button give edit, A, B,
// button. A hidden or disabled container contributes nothing.
std::vector<TControl*> TWinControl::TabStops() const
{
    std::vector<TControl*> stops;
    for (TControl* control : tabList_) {
        if (control->CanFocus()) {
            stops.push_back(control);
            continue;
        }
        // A container such as a panel is passed through: its own tab stops stand in its place.
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (windowed && !control->TabStop() && control->Visible() && control->Enabled()) {
            const std::vector<TControl*> inner = windowed->TabStops();
            stops.insert(stops.end(), inner.begin(), inner.end());
        }
    }
    return stops;
}

TControl* TWinControl::NextTabStop(TControl* Current, bool Forward) const
{
    const std::vector<TControl*> stops = TabStops();
    if (stops.empty())
        return nullptr;
    const auto found = std::find(stops.begin(), stops.end(), Current);
    // Null, or a control that is no longer a stop, starts from the end that the direction leaves
    // from.
    if (found == stops.end())
        return Forward ? stops.front() : stops.back();
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const std::ptrdiff_t index = found - stops.begin();
    // Stepping back adds count - 1 to avoid a negative remainder: of three stops, index 0 goes
    // back to (0 + 2) % 3 = 2, and index 2 goes forward to 0.
    return stops[static_cast<size_t>((index + (Forward ? 1 : count - 1)) % count)];
}

TControl* TWinControl::FocusedControl() const
{
    HWND focus = GetFocus();
    if (!focus || !window_)
        return nullptr;
    if (focus == window_.Get())
        return focusedChild_ ? focusedChild_ : const_cast<TWinControl*>(this);
    if (!IsChild(window_.Get(), focus))
        return nullptr;
    for (TControl* control : controls_) {
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (!windowed || !windowed->window_)
            continue;
        if (windowed->window_.Get() == focus || IsChild(windowed->window_.Get(), focus)) {
            TControl* inner = windowed->FocusedControl();
            // The inner search finds nothing when the focus is in a child window that no control
            // stands for; the control around it then answers.
            return inner ? inner : windowed;
        }
    }
    return nullptr;
}

// Needs a focusedChild_, which it uses unchecked. Result counts only when this returns true.
bool TWinControl::HandleChildFocus(UINT Msg, WPARAM WParam, LRESULT& Result)
{
    switch (Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focusedChild_->Invalidate();
        return false;
    case WM_UPDATEUISTATE:
        // Default handling comes first because it changes the state that ShowsFocus reads at the
        // repaint.
        Result = DefaultHandler(Msg, WParam, 0);
        focusedChild_->Invalidate();
        return true;
    case WM_GETDLGCODE:
        // The dialog manager hands the keys of a focused windowless child on to it.
        Result = DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        return Focused();
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        if (!Focused() || !focusedChild_->CanFocus())
            return false;
        WORD key = static_cast<WORD>(WParam);
        focusedChild_->DeliverKeyDown(key, KeyboardShiftState());
        Result = 0;
        // A handler uses up the key by setting it to zero; any other value leaves the message
        // unhandled.
        return key == 0;
    }
    }
    return false;
}
