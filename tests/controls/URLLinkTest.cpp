// The link label: its defaults, the shell target of a left click (captured, no program starts),
// the colour under the pointer and the hint window, driven by real mouse messages.
#include "controls/URLLink.h"
#include "support/QimTest.h"
#include "support/WindowTest.h"
#include "toolkit/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a link label on a real form and drives it with mouse messages, then checks the recorded
// shell calls, the font colour and the hint window. SetUp gives every fixture test a fresh form,
// and the helpers send to the form's window in client coordinates, so a message concerns the label
// only when its point lies over it. Hover tests start with HoverAt, because the colour and the
// hint depend on the pointer having entered. The defaults test needs none of this and builds a
// bare label.
class URLLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        form = NewTestForm(100, 100, 300, 100);
        // TearDown deletes only the form, so the label's lifetime rests on the form passed here.
        link = new TURLLink(form);
        link->SetParent(form);
        link->SetBounds(20, 20, 100, 15);
        link->Font()->SetName("Arial");
        link->Font()->SetHeight(-12);
        link->SetCaption("write to us");
        link->SetLink("qim@example.org");
        link->HintFormFont()->SetName("Arial");
        // The hint window test measures its text with the same face and height, so changing either
        // here breaks the sizes expected there.
        link->HintFormFont()->SetHeight(-12);
        // The pointer away from the link, where an earlier test may have left it.
        SetCursorPos(0, 0);
        form->Show();
        window = form->Handle();
        // Lets the messages caused by showing the form run before a test sends its own.
        PumpMessages(std::chrono::milliseconds(10));
    }
    void TearDown() override { delete form; }
    void Send(UINT message, WPARAM keys, POINT at) { SendMouse(window, message, keys, at); }
    void Click(UINT down, UINT up, WPARAM keys)
    {
        Send(down, keys, OnLink);
        // The release carries no key state, since the button is no longer held at that moment.
        Send(up, 0, OnLink);
    }
    // Puts the pointer over the link as the system would, and tells the window so.
    POINT HoverAt(POINT client)
    {
        POINT screen = client;
        ClientToScreen(window, &screen);
        SetCursorPos(screen.x, screen.y);
        Send(WM_MOUSEMOVE, 0, client);
        // Reads the position back because the system may confine the cursor to the screen. The
        // hint offsets are checked against this real point, not the requested one.
        GetCursorPos(&screen);
        return screen;
    }
    // Asks the window system, so that a test can compare the real window with the label's own
    // HintShown flag.
    bool HintVisible() const { return IsWindowVisible(link->HintForm()->Handle()) != FALSE; }

    // With bounds (20, 20, 100, 15) the label covers x 20 to 119 and y 20 to 34. OnLink falls
    // inside, also when a test adds 5 or 20 to its x, and OffLink falls outside.
    static constexpr POINT OnLink{30, 25};
    static constexpr POINT OffLink{250, 80};
    ShellRecorder shell;
    TForm* form = nullptr;
    TURLLink* link = nullptr;
    HWND window = nullptr;
};

} // namespace

TEST(URLLinkDefaults, StartAsDeclaredWithTheRedLinkColour)
{
    EnsureApplication();
    TURLLink link(nullptr);
    EXPECT_EQ(link.URLType(), tpURL);
    EXPECT_EQ(link.Link(), "http://");
    EXPECT_EQ(link.Font()->Color(), clBlue);
    EXPECT_EQ(link.LinkColor(), clRed) << "not the declared default clBlue";
    EXPECT_TRUE(link.EnableShowHint());
    EXPECT_EQ(link.HintFormColor(), clInfoBk);
    EXPECT_EQ(link.HintOffsetX(), 15);
    EXPECT_EQ(link.HintOffsetY(), 15);
    EXPECT_EQ(link.Cursor(), crHandPoint);
    EXPECT_FALSE(link.Transparent());
    EXPECT_FALSE(link.HintShown());
    // No caption was ever set, so link text copied into it would show up in the next check.
    link.SetLink("elsewhere");
    EXPECT_EQ(link.Caption(), "") << "the link does not change the caption";
}

TEST_F(URLLinkTest, LeftClickOpensTheTargetThroughTheShell)
{
    struct Case {
        TURLtype type;
        const char* link;
        const char* target;
    };
    // For tpMAIL the prefix goes before whatever the link holds, even one that already has it. For
    // tpURL the text goes out unchanged, and an empty link still makes a call.
    const Case cases[] = {
        {tpMAIL, "qim@example.org", "mailto:qim@example.org"},
        {tpMAIL, "mailto:qim@example.org", "mailto:mailto:qim@example.org"},
        {tpURL, "http://www.example.org/qim/", "http://www.example.org/qim/"},
        {tpURL, "www.example.org", "www.example.org"},
        {tpURL, "", ""},
    };
    for (const Case& c : cases) {
        // One label serves all rows, so without this the count of one would fail from the second
        // row on.
        shell.calls.clear();
        link->SetURLType(c.type);
        link->SetLink(c.link);
        Click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
        // Must stop the test on failure, because the next lines index the first call.
        ASSERT_EQ(shell.calls.size(), 1u) << c.link;
        EXPECT_EQ(shell.calls[0].file, c.target);
        EXPECT_EQ(shell.calls[0].window, nullptr);
        EXPECT_EQ(shell.calls[0].verb, "OPEN");
        EXPECT_EQ(shell.calls[0].parameters, "");
        EXPECT_EQ(shell.calls[0].directory, "");
        EXPECT_EQ(shell.calls[0].show, SW_SHOW);
    }
}

TEST_F(URLLinkTest, RightAndMiddleClicksOpenNothingAndLeaveTheHint)
{
    HoverAt(OnLink);
    ASSERT_TRUE(HintVisible());
    Click(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
    Click(WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(HintVisible());
    EXPECT_TRUE(link->HintShown());

    // The same click helper now gives exactly one call, which shows that the earlier clicks were
    // ignored and did not simply miss the label.
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    EXPECT_EQ(shell.calls.size(), 1u);
    EXPECT_FALSE(HintVisible()) << "a left click hides it";
    EXPECT_EQ(link->Font()->Color(), clRed) << "the link colour stays until the pointer leaves";
}

TEST_F(URLLinkTest, AFailingShellCallShowsTheErrorAndChangesNothingElse)
{
    // ShellExecute signals failure with values of 32 or less, and this one is 31.
    shell.result = SE_ERR_NOASSOC;
    link->SetURLType(tpMAIL);
    HoverAt(OnLink);
    // Has to exist before the click, so that it is already watching when the error box appears.
    MessageBoxWatcher watcher(Application->Title());
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Count() > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(watcher.Count(), 1);
    EXPECT_NE(watcher.LastText().find("mailto:qim@example.org"), std::string::npos)
        << watcher.LastText();
    EXPECT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(link->Font()->Color(), clRed);
    EXPECT_EQ(link->Link(), "qim@example.org");
    // Leaving must still restore the blue, which shows that the failed call did not lose the saved
    // colour.
    Send(WM_MOUSEMOVE, 0, OffLink);
    EXPECT_EQ(link->Font()->Color(), clBlue);
}

TEST_F(URLLinkTest, HoverTakesTheLinkColourAndLeavingRestoresTheColourItHad)
{
    // Green differs from both the default blue and the hover red, so restoring a fixed default
    // would be noticed.
    link->Font()->SetColor(clGreen);
    link->SetEnableShowHint(false);
    HoverAt(OnLink);
    EXPECT_EQ(link->Font()->Color(), clRed);
    EXPECT_FALSE(link->HintShown());
    EXPECT_FALSE(HintVisible()) << "no hint window while it is switched off";
    // A second move inside the label must not save the colour again. It would save red, and the
    // last check would then find red instead of green.
    Send(WM_MOUSEMOVE, 0, {OnLink.x + 5, OnLink.y});
    EXPECT_FALSE(HintVisible());
    Send(WM_MOUSEMOVE, 0, OffLink);
    EXPECT_EQ(link->Font()->Color(), clGreen);
}

TEST_F(URLLinkTest, HintWindowSitsBesideThePointerSizedToTheLinkText)
{
    link->SetLink("http://www.example.org/qim/");
    link->SetHintOffsetX(15);
    // Differs from the horizontal offset, so swapped axes would fail.
    link->SetHintOffsetY(20);
    const POINT pointer = HoverAt(OnLink);
    ASSERT_TRUE(link->HintShown());
    ASSERT_TRUE(HintVisible());
    HWND hint = link->HintForm()->Handle();
    EXPECT_EQ(GetWindow(hint, GW_OWNER), Application->Handle());
    EXPECT_TRUE(GetWindowLongA(hint, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(GetWindowLongA(hint, GWL_STYLE) & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
    EXPECT_NE(GetActiveWindow(), hint) << "shown without activation";

    // The text measured independently in the same font.
    HDC screen = GetDC(nullptr);
    HFONT font =
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(screen, font);
    SIZE text{};
    GetTextExtentPoint32A(screen, link->Link().c_str(), static_cast<int>(link->Link().size()),
                          &text);
    // The old font goes back first, because a GDI font should not be deleted while it is selected
    // into a device context.
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);

    RECT rect{}, client{};
    GetWindowRect(hint, &rect);
    GetClientRect(hint, &client);
    // A client rectangle starts at zero, so its right edge is the width. Text of 150 by 15 pixels,
    // for example, calls for a hint of 156 by 18.
    EXPECT_EQ(client.right, text.cx + 6);
    EXPECT_EQ(rect.bottom - rect.top, text.cy + 3);
    EXPECT_EQ(rect.left, pointer.x + 15);
    EXPECT_EQ(rect.top, pointer.y + 20);

    // The text at (2, 2) on the tool-tip colour.
    Dib24 dib(client.right, client.bottom);
    link->HintForm()->PaintTo(dib.DC());
    EXPECT_EQ(dib.Pixel(0, 0), ColorToRGB(clInfoBk));
    EXPECT_EQ(dib.Pixel(1, 1), ColorToRGB(clInfoBk));
    // A bitmap of nothing but background would count exactly width times height, so a smaller
    // count means that something was drawn over it.
    EXPECT_LT(dib.Count(ColorToRGB(clInfoBk)), client.right * client.bottom) << "text drawn";

    // It does not follow the pointer, and goes when the pointer leaves the label.
    Send(WM_MOUSEMOVE, 0, {OnLink.x + 20, OnLink.y});
    RECT still{};
    GetWindowRect(hint, &still);
    EXPECT_TRUE(EqualRect(&rect, &still));
    Send(WM_MOUSEMOVE, 0, OffLink);
    EXPECT_FALSE(HintVisible());
    EXPECT_FALSE(link->HintShown());
}
