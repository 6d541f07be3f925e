// The parts dialogs are built from: bevels, panels, flat speed buttons, spin buttons and labels
// laid out in a dialog, painted into DIBs and worked with real mouse and key messages.
#include "support/QimTest.h"
#include "support/WindowTest.h"
#include "toolkit/Buttons.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Spin.h"
#include "toolkit/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Paints the small parts of a dialog into DIBs and compares single pixels, colour counts and the
// bounds of coloured shapes, then works the buttons with messages sent to their windows. The
// fixture supplies a 200 by 120 form in a fixed face colour and a font without smoothing, which
// makes exact colour comparison possible. Parts without a window of their own are painted and
// clicked through the form, while the panel and the spin button are reached through their own
// windows. Painting works without showing the form, but tests that use window handles, alignment
// or messages show it first.
const COLORREF Face = RGB(200, 200, 200);
const COLORREF Black = RGB(0, 0, 0);

// System colours such as clBtnShadow depend on the machine's settings, so they are resolved to
// real RGB values before being compared with pixels.
COLORREF Sys(TColor color)
{
    return ColorToRGB(color);
}

// The smallest rectangle around the pixels of a colour inside an area of the DIB.
RECT BoundsOf(const Dib24& dib, COLORREF color, RECT area)
{
    // Starts inside out, so the first match sets each side. For the area 0,0 to 17,12 it starts as
    // left 17, top 12, right -1, bottom -1; with no match left stays greater than right, which
    // callers can test.
    RECT found{area.right, area.bottom, area.left - 1, area.top - 1};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (dib.Pixel(x, y) == color) {
                found.left = std::min<LONG>(found.left, x);
                found.top = std::min<LONG>(found.top, y);
                // The right and bottom sides are exclusive, so a single pixel at 4,3 gives 4,3 to
                // 5,4 and a width of 1.
                found.right = std::max<LONG>(found.right, x + 1);
                found.bottom = std::max<LONG>(found.bottom, y + 1);
            }
    return found;
}

class DialogPartsTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        form = NewTestForm(50, 50, 200, 120);
        form->SetColor(static_cast<TColor>(Face));
        form->Font()->SetName("Arial");
        // A negative height asks for a character height of 12 pixels, without the internal
        // leading.
        form->Font()->SetHeight(-12);
        form->Font()->SetColor(clBlack);
        // Smoothed glyph edges would have blended colours, and the searches for exactly black
        // pixels would miss them.
        form->Font()->SetQuality(fqNonAntialiased);
    }
    void TearDown() override { delete form; }
    void ShowForm()
    {
        form->Show();
        // Lets the messages that follow showing the form be handled before a test goes on.
        PumpMessages(std::chrono::milliseconds(10));
    }
    // The coordinates are relative to the client area of the window passed in, which is the form's
    // for windowless parts and the part's own otherwise.
    void Send(HWND window, UINT message, WPARAM keys, int x, int y)
    {
        SendMessageA(window, message, keys, MAKELPARAM(x, y));
    }
    // The DIB is as large as the control, so its pixel 0,0 is the control's top left corner and
    // not the form's.
    std::unique_ptr<Dib24> Painted(TWinControl* control)
    {
        auto dib = std::make_unique<Dib24>(control->Width(), control->Height());
        control->PaintTo(dib->DC());
        return dib;
    }

    TForm* form = nullptr;
};

} // namespace

TEST_F(DialogPartsTest, BevelShapesAndStylesUseTheShadowAndHighlightColours)
{
    const COLORREF shadow = Sys(clBtnShadow), light = Sys(clBtnHighlight);
    struct Case {
        TBevelShape shape;
        TBevelStyle style;
        POINT darkAt, lightAt, faceAt;
    };
    // The bevel covers 0,0 to 39,19. Lowered puts the shadow at the top left and raised swaps the
    // two colours; the line is two rows thick, so row 2 is face again, and the frame has its light
    // line one pixel inside the dark one.
    const Case cases[] = {
        {bsBox, bsLowered, {0, 0}, {39, 19}, {5, 5}},
        {bsBox, bsRaised, {39, 19}, {0, 0}, {5, 5}},
        {bsTopLine, bsLowered, {10, 0}, {10, 1}, {10, 2}},
        {bsTopLine, bsRaised, {10, 1}, {10, 0}, {10, 2}},
        {bsFrame, bsLowered, {0, 0}, {1, 1}, {5, 5}},
    };
    auto* bevel = new TBevel(form);
    bevel->SetParent(form);
    bevel->SetBounds(0, 0, 40, 20);
    // One bevel is changed from case to case, so each pass also shows that a new shape leaves
    // nothing of the previous one at the tested points.
    for (const Case& c : cases) {
        bevel->SetShape(c.shape);
        bevel->SetStyle(c.style);
        auto dib = Painted(form);
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " style " << c.style);
        EXPECT_EQ(dib->Pixel(c.darkAt.x, c.darkAt.y), shadow);
        EXPECT_EQ(dib->Pixel(c.lightAt.x, c.lightAt.y), light);
        EXPECT_EQ(dib->Pixel(c.faceAt.x, c.faceAt.y), Face);
    }
}

TEST_F(DialogPartsTest, AClientAlignedBevelFramesTheWholeForm)
{
    auto* bevel = new TBevel(form);
    bevel->SetParent(form);
    bevel->SetAlign(alClient);
    bevel->SetStyle(bsRaised);
    // Shown before measuring, so that the alignment has been applied to the bevel's size.
    ShowForm();
    EXPECT_EQ(bevel->Width(), form->ClientWidth());
    EXPECT_EQ(bevel->Height(), form->ClientHeight());
    auto dib = Painted(form);
    EXPECT_EQ(dib->Pixel(0, 0), Sys(clBtnHighlight));
    // This is the last pixel of the 200 by 120 client area.
    EXPECT_EQ(dib->Pixel(199, 119), Sys(clBtnShadow));
}

TEST_F(DialogPartsTest, APanelPaintsItsChildrenInsideItsBevel)
{
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(8, 8, 60, 40);
    panel->SetBevelOuter(bvLowered);
    // Owned by the form but parented by the panel: the parent decides where it is painted and
    // clipped.
    auto* label = new TLabel(form);
    label->SetParent(panel);
    label->SetAutoSize(false);
    label->SetBounds(4, 4, 200, 200); // far larger than the panel
    label->SetColor(clRed);
    ShowForm();
    EXPECT_NE(panel->Handle(), form->Handle());
    EXPECT_EQ(GetParent(panel->Handle()), form->Handle());
    EXPECT_FALSE(GetWindowLongA(panel->Handle(), GWL_STYLE) & WS_TABSTOP);

    auto dib = Painted(panel);
    // In a 60 by 40 panel the bevel takes the outermost pixel, so 59,39 is bevel and 58,38 is the
    // last pixel a child can reach. The point 2,2 lies between the bevel and the label, which
    // starts at 4,4.
    EXPECT_EQ(dib->Pixel(0, 0), Sys(clBtnShadow));
    EXPECT_EQ(dib->Pixel(59, 39), Sys(clBtnHighlight));
    EXPECT_EQ(dib->Pixel(58, 38), RGB(255, 0, 0)) << "the child runs to the bevel";
    EXPECT_EQ(dib->Pixel(2, 2), Sys(clBtnFace)) << "the panel's own colour";
    // The form does not paint the panel's child: the panel's window holds it.
    auto whole = Painted(form);
    EXPECT_EQ(whole->Count(RGB(255, 0, 0)), 0);

    // With no bevel the child area grows by that pixel, so the label now reaches 59,39 itself.
    panel->SetBevelOuter(bvNone);
    auto plain = Painted(panel);
    EXPECT_EQ(plain->Pixel(0, 0), Sys(clBtnFace));
    EXPECT_EQ(plain->Pixel(59, 39), RGB(255, 0, 0));
}

TEST_F(DialogPartsTest, FlatSpeedButtonShowsItsFrameOnlyUnderThePointerAndClicksOnRelease)
{
    auto* button = new TSpeedButton(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 60, 24);
    button->SetFlat(true);
    button->SetCaption("OK");
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ShowForm();
    // The speed button gets its mouse input through the form's window, so the positions below are
    // form coordinates. The button covers 20,20 to 79,43.
    HWND window = form->Handle();
    const COLORREF shadow = Sys(clBtnShadow), light = Sys(clBtnHighlight);

    EXPECT_EQ(Painted(form)->Pixel(20, 20), Face) << "no frame away from the pointer";
    // The light corner at the top left and the dark one at the bottom right make the button look
    // raised; pressing it swaps the two.
    Send(window, WM_MOUSEMOVE, 0, 30, 30);
    EXPECT_TRUE(button->MouseInControl());
    auto hover = Painted(form);
    EXPECT_EQ(hover->Pixel(20, 20), light);
    EXPECT_EQ(hover->Pixel(79, 43), shadow);

    Send(window, WM_LBUTTONDOWN, MK_LBUTTON, 30, 30);
    EXPECT_TRUE(button->Pressed());
    auto pressed = Painted(form);
    EXPECT_EQ(pressed->Pixel(20, 20), shadow);
    EXPECT_EQ(pressed->Pixel(79, 43), light);
    EXPECT_EQ(clicks, 0) << "a press alone does not click";
    // Released one pixel away but still inside, so it counts as a click.
    Send(window, WM_LBUTTONUP, 0, 31, 31);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->Pressed());

    // Pressed, dragged off and released outside: no click, and up while outside.
    Send(window, WM_LBUTTONDOWN, MK_LBUTTON, 30, 30);
    // The button still follows the mouse after the press, which is how it learns that the pointer
    // has left.
    Send(window, WM_MOUSEMOVE, MK_LBUTTON, 150, 100);
    EXPECT_FALSE(button->Pressed());
    Send(window, WM_LBUTTONUP, 0, 150, 100);
    EXPECT_EQ(clicks, 1);
    // A right click does nothing either.
    Send(window, WM_RBUTTONDOWN, MK_RBUTTON, 30, 30);
    Send(window, WM_RBUTTONUP, 0, 30, 30);
    EXPECT_EQ(clicks, 1);

    // The right click left the pointer over the button, so it takes one more move away from it for
    // the frame to go.
    Send(window, WM_MOUSEMOVE, 0, 150, 100);
    EXPECT_FALSE(button->MouseInControl());
    EXPECT_EQ(Painted(form)->Pixel(20, 20), Face);
}

TEST_F(DialogPartsTest, SpeedButtonCentresItsCaptionInTheParentsFont)
{
    auto* button = new TSpeedButton(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 80, 30);
    button->SetFlat(true);
    button->SetCaption("OK");
    auto dib = Painted(form);
    // The search is limited to the button's rectangle. Its centre is 20 + 80 / 2 = 60 across and
    // 20 + 30 / 2 = 35 down, and the tolerance allows for uneven glyph shapes.
    const RECT text = BoundsOf(*dib, Black, RECT{20, 20, 100, 50});
    ASSERT_LT(text.left, text.right) << "the caption is drawn in the form's black";
    EXPECT_NEAR((text.left + text.right) / 2.0, 60, 1.5);
    EXPECT_NEAR((text.top + text.bottom) / 2.0, 35, 1.5);

    form->Font()->SetColor(clBlue);
    EXPECT_EQ(Painted(form)->Count(Black), 0) << "the form's new font colour is followed";
    button->Font()->Assign(form->Font());
    button->Font()->SetColor(clRed);
    // Turning the form black again proves the separation: a button that still followed its parent
    // would lose its red.
    form->Font()->SetColor(clBlack);
    EXPECT_FALSE(button->ParentFont());
    EXPECT_GT(Painted(form)->Count(RGB(255, 0, 0)), 10) << "its own font once one is set";
}

TEST_F(DialogPartsTest, SpinButtonArrowsAreBlackTrianglesNineBySix)
{
    auto* spin = new TSpinButton(form);
    spin->SetParent(form);
    spin->SetBounds(10, 10, 17, 25);
    ShowForm();
    auto dib = Painted(spin);
    // The 25 rows are split into 0 to 11 for the upper button and 12 to 24 for the lower, so each
    // search finds one arrow.
    const RECT up = BoundsOf(*dib, Black, RECT{0, 0, 17, 12});
    const RECT down = BoundsOf(*dib, Black, RECT{0, 12, 17, 25});
    for (const RECT& arrow : {up, down}) {
        EXPECT_EQ(arrow.right - arrow.left, 9);
        EXPECT_EQ(arrow.bottom - arrow.top, 6);
    }
    // Apex up in the upper button: one pixel at the top row, nine at the bottom row.
    auto rowCount = [&](int y, const RECT& r) {
        int n = 0;
        for (int x = r.left; x < r.right; ++x)
            n += dib->Pixel(x, y) == Black;
        return n;
    };
    EXPECT_EQ(rowCount(up.top, up), 1);
    EXPECT_EQ(rowCount(up.bottom - 1, up), 9);
    // The lower arrow is the mirror image, nine pixels wide at its top row with the apex at the
    // bottom.
    EXPECT_EQ(rowCount(down.top, down), 9);
    EXPECT_EQ(rowCount(down.bottom - 1, down), 1);

    spin->SetEnabled(false);
    auto grey = Painted(spin);
    EXPECT_EQ(grey->Count(Black), 0) << "grey arrows while disabled";
    // The search starts two pixels in, because an edge drawn in the same shadow colour would widen
    // the bounds found.
    const RECT greyUp = BoundsOf(*grey, Sys(clBtnShadow), RECT{2, 2, 15, 10});
    EXPECT_EQ(greyUp.right - greyUp.left, 9);
}

TEST_F(DialogPartsTest, SpinButtonClicksOnPressRepeatsWhileHeldAndTakesArrowKeys)
{
    auto* spin = new TSpinButton(form);
    spin->SetParent(form);
    spin->SetBounds(10, 10, 17, 25);
    int ups = 0, downs = 0;
    spin->OnUpClick = [&](TObject*) { ++ups; };
    spin->OnDownClick = [&](TObject*) { ++downs; };
    ShowForm();
    HWND window = spin->Handle();
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP);
    // With this answer the dialog's keyboard handling passes arrow keys to the button instead of
    // moving the focus with them.
    EXPECT_EQ(SendMessageA(window, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);

    // Row 3 is in the upper button and row 20, used further down, in the lower one. The step is
    // counted on the press, before any release.
    Send(window, WM_LBUTTONDOWN, MK_LBUTTON, 8, 3);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(spin->PressedPart(), sbUp);
    EXPECT_EQ(GetFocus(), window);
    Send(window, WM_LBUTTONUP, 0, 8, 3);
    EXPECT_EQ(spin->PressedPart(), sbNone);
    // Waits beyond the first repeat delay, so a timer left running after the release would add a
    // step.
    PumpMessages(std::chrono::milliseconds(TSpinButton::InitialRepeatDelay + 150));
    EXPECT_EQ(ups, 1) << "a quick click is one step";

    Send(window, WM_LBUTTONDOWN, MK_LBUTTON, 8, 20);
    EXPECT_EQ(downs, 1);
    // One step comes from the press, so reaching four takes three repeats. The limit is generous
    // because timers run late on a busy machine.
    EXPECT_TRUE(PumpUntil([&] { return downs >= 4; }, std::chrono::seconds(3)))
        << "held down, it repeats";
    Send(window, WM_LBUTTONUP, 0, 8, 20);
    // How many repeats fit in depends on timing, so later checks compare with this count and not
    // with a fixed number.
    const int held = downs;
    PumpMessages(std::chrono::milliseconds(300));
    EXPECT_EQ(downs, held) << "released, it stops";
    EXPECT_EQ(ups, 1);

    SendMessageA(window, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(downs, held + 1);
}

TEST_F(DialogPartsTest, LabelDrawsBoldAndRightJustifiedCentredText)
{
    auto* label = new TLabel(form);
    label->SetParent(form);
    // Gives the label a font of its own, so the bold style set later changes the label and not the
    // form.
    label->Font()->Assign(form->Font());
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 60, 30);
    label->SetCaption("72");
    label->SetAlignment(taRightJustify);
    label->SetLayout(tlCenter);
    EXPECT_EQ(label->Width(), 60) << "no automatic sizing";

    auto regular = Painted(form);
    const RECT text = BoundsOf(*regular, Black, RECT{10, 10, 70, 40});
    ASSERT_LT(text.left, text.right);
    // The label ends at 10 + 60 = 70, and up to three pixels are left for the blank margin of the
    // last digit.
    EXPECT_GE(text.right, 67) << "right-justified";
    EXPECT_NEAR((text.top + text.bottom) / 2.0, 25, 2.0) << "centred vertically";

    label->Font()->SetStyle({fsBold});
    auto bold = Painted(form);
    // Bold must add more than a quarter: with 40 black pixels in the regular text, more than 50
    // are needed.
    EXPECT_GT(bold->Count(Black), regular->Count(Black) * 5 / 4) << "bold strokes are wider";
}
