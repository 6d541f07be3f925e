// Windowless children: painting through the parent, mouse routing with capture, invalidation.
#include "support/QimTest.h"
#include "support/WindowTest.h"
#include "toolkit/Controls.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives a form with two overlapping windowless children and checks what they paint, which of them
// gets the mouse and which part of the window gets invalidated. The fixture sends mouse messages
// to the form's window in form coordinates, and the handlers installed by the log turn what each
// control receives into short strings such as "upper down0 5,5", in the control's own coordinates.
// Painting is read back from a DIB, and invalidation from the window's update rectangle. The log's
// handlers point back to it, so it has to stay in place while controls can still fire them.
struct MouseLog {
    std::vector<std::string> events;
    void Watch(TControl* control)
    {
        const std::string name = control->Name();
        control->OnMouseDown = [this, name](TObject*, TMouseButton b, TShiftState, int x, int y) {
            events.push_back(name + " down" + std::to_string(b) + " " + std::to_string(x) + "," +
                             std::to_string(y));
        };
        control->OnMouseMove = [this, name](TObject*, TShiftState, int x, int y) {
            events.push_back(name + " move " + std::to_string(x) + "," + std::to_string(y));
        };
        control->OnMouseUp = [this, name](TObject*, TMouseButton b, TShiftState, int, int) {
            events.push_back(name + " up" + std::to_string(b));
        };
        control->OnClick = [this, name](TObject*) { events.push_back(name + " click"); };
    }
};

// A solid rectangle owned and parented by the same control. Its bounds come as edges and are
// turned into a size, so {10, 10, 60, 40} becomes 50 wide and 30 high.
class Block : public TGraphicControl {
public:
    Block(TWinControl* parent, const char* name, RECT bounds, COLORREF color)
        : TGraphicControl(parent), color_(color)
    {
        SetName(name);
        SetParent(parent);
        SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    }
    int paints = 0;

protected:
    void Paint() override
    {
        ++paints;
        // Deliberately larger than the control: the parent's clip must hold it in.
        RECT all{-50, -50, 500, 500};
        BrushHandle brush(CreateSolidBrush(color_));
        FillRect(Canvas()->Handle(), &all, brush.Get());
    }

private:
    COLORREF color_;
};

class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        // The form and the two blocks have three different pure colours, so a single pixel tells
        // which of them painted there last.
        form = NewTestForm(100, 100, 200, 100);
        form->SetName("form");
        form->SetColor(RGB(0, 0, 255));
        lower = new Block(form, "lower", {10, 10, 60, 40}, RGB(255, 0, 0));
        // The blocks share x 40 to 59 and y 20 to 39. This one is created second, so it lies on
        // top there.
        upper = new Block(form, "upper", {40, 20, 90, 60}, RGB(0, 255, 0));
        form->Show();
        window = form->Handle();
        log.Watch(form);
        log.Watch(lower);
        log.Watch(upper);
    }
    // The blocks are owned by the form and go with it.
    void TearDown() override { delete form; }
    // SendMessage returns after the window has handled the message, so the log can be read
    // straight afterwards.
    void Send(UINT message, WPARAM keys, int x, int y)
    {
        SendMessageA(window, message, keys, MAKELPARAM(x, y));
    }

    TForm* form = nullptr;
    Block* lower = nullptr;
    Block* upper = nullptr;
    HWND window = nullptr;
    MouseLog log;
};

} // namespace

TEST_F(ControlsTest, ChildrenPaintInCreationOrderClippedToTheirBounds)
{
    Dib24 dib(200, 100);
    form->PaintTo(dib.DC());
    EXPECT_EQ(dib.Pixel(5, 5), RGB(0, 0, 255));   // the form's own colour
    EXPECT_EQ(dib.Pixel(15, 15), RGB(255, 0, 0)); // lower alone
    EXPECT_EQ(dib.Pixel(45, 25), RGB(0, 255, 0)); // overlap: the later child is on top
    EXPECT_EQ(dib.Pixel(95, 65), RGB(0, 0, 255)); // outside both: clipped
    // Column 61 is just past the lower block's right edge at 60, and row 15 is above the upper
    // block, which starts at 20.
    EXPECT_EQ(dib.Pixel(61, 15), RGB(0, 0, 255));
}

TEST_F(ControlsTest, TopmostChildGetsThePressAndKeepsTheMouseUntilRelease)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 45, 25); // inside both: upper wins
    Send(WM_MOUSEMOVE, MK_LBUTTON, 150, 80);  // far outside: still upper, in its coordinates
    Send(WM_LBUTTONUP, 0, 150, 80);           // released outside: no click
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 15, 15);
    Send(WM_LBUTTONUP, 0, 16, 16); // released inside: click before up
    // Positions are relative to the block: upper starts at 40,20, so the press at 45,25 reads 5,5
    // and the move to 150,80 reads 110,60.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"upper down0 5,5", "upper move 110,60", "upper up0",
                                        "lower down0 5,5", "lower click", "lower up0"}));
}

TEST_F(ControlsTest, AReleaseOnAControlsEdgePixelsClicksAndOneBeyondDoesNotAtEveryDpi)
{
    // Scales such as 120 dpi put the edge at 10 on 12.5 pixels, so the bounds need rounding, and
    // the hit test has to agree with the rounded rectangle.
    for (const int dpi : {96, 120, 144, 168, 192}) {
        SendDpiChanged(window, form->CurrentPPI(), dpi);
        ASSERT_EQ(form->CurrentPPI(), dpi);
        // Mouse messages carry pixels, so the positions are taken from the scaled rectangle and
        // not from the logical bounds.
        const RECT px = lower->ScaledBoundsRect();
        const POINT middle{(px.left + px.right) / 2, (px.top + px.bottom) / 2};
        // Right and bottom are exclusive. With edges 10 and 60, a release at 59 still clicks and
        // one at 60 does not; left and top belong to the control, so 10 clicks and 9 does not.
        const struct {
            POINT release;
            bool clicks;
        } cases[] = {
            {{px.left, px.top}, true},         {{px.right - 1, middle.y}, true},
            {{middle.x, px.bottom - 1}, true}, {{px.right - 1, px.bottom - 1}, true},
            {{px.right, middle.y}, false},     {{middle.x, px.bottom}, false},
            {{px.left - 1, middle.y}, false},  {{middle.x, px.top - 1}, false},
        };
        for (const auto& c : cases) {
            // Without this, a click from an earlier case would count for the present one.
            log.events.clear();
            Send(WM_LBUTTONDOWN, MK_LBUTTON, middle.x, middle.y);
            Send(WM_LBUTTONUP, 0, c.release.x, c.release.y);
            const bool clicked =
                std::find(log.events.begin(), log.events.end(), "lower click") != log.events.end();
            EXPECT_EQ(clicked, c.clicks)
                << dpi << " dpi, released at " << c.release.x << "," << c.release.y << " of "
                << px.left << "," << px.top << "-" << px.right << "," << px.bottom;
        }
    }
}

TEST_F(ControlsTest, CaptureLastsUntilEveryButtonIsUp)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 15, 15);
    // This point lies outside the lower block, but the left button still holds the capture, so the
    // press arrives there as 140,70, which is 150,80 less the block's origin of 10,10.
    Send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 150, 80);
    // The left button is still down after this release, so the capture must survive it; the next
    // release is the one that ends it.
    Send(WM_RBUTTONUP, MK_LBUTTON, 150, 80);
    Send(WM_LBUTTONUP, 0, 150, 80);
    Send(WM_MOUSEMOVE, 0, 150, 80); // nothing held: the form itself
    EXPECT_EQ(log.events, (std::vector<std::string>{"lower down0 5,5", "lower down1 140,70",
                                                    "lower up1", "lower up0", "form move 150,80"}));
}

TEST_F(ControlsTest, InvalidatingAWindowlessChildInvalidatesOnlyItsRectangle)
{
    UpdateWindow(window);
    // Starts with an empty update region, so what is found below comes from the one Invalidate
    // call.
    ValidateRect(window, nullptr);
    lower->Invalidate();
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 10);
    EXPECT_EQ(update.right, 60);
    EXPECT_EQ(update.bottom, 40);
}

TEST_F(ControlsTest, LabelCaptionChangeRepaintsOnlyWhenTheTextChanges)
{
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(120, 10, 40, 20);
    label->SetCaption("one");
    UpdateWindow(window);
    ValidateRect(window, nullptr);
    // The same text again must leave the update region empty; the query with a null rectangle just
    // tells whether there is one.
    label->SetCaption("one");
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    label->SetCaption("two");
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    const RECT bounds = label->BoundsRect();
    EXPECT_TRUE(EqualRect(&update, &bounds));
}

TEST_F(ControlsTest, AutoSizedLabelFollowsItsTextAndKeepsItsRightEdgeWhenRightAligned)
{
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption("WWWW");
    // Nothing sets a size here, so the width is the one measured from the four letters.
    const int wide = label->Width();
    label->SetCaption("W");
    EXPECT_LT(label->Width(), wide);
    EXPECT_GT(label->Height(), 0);
    label->SetAlignment(taRightJustify);
    label->SetLeft(100);
    // The right edge is noted while the caption is short. The longer caption widens the label, so
    // its left side has to move for the sum to stay the same.
    const int right = label->Left() + label->Width();
    label->SetCaption("WWWW");
    EXPECT_EQ(label->Left() + label->Width(), right);
    // An empty caption still measures one line.
    label->SetCaption("");
    EXPECT_GT(label->Height(), 0);
}
