// The About box: its layout, its links, closing with OK, Enter and Escape, its place on the
// screen, the clock's menu command that shows it, and a screenshot of it.
#include "ClockFixture.h"
#include "app/About.h"
#include "app/Contact.h"
#include "support/PictureFiles.h"
#include "support/QimTest.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// Gives each test a new box in frmAbout and records what the links hand to the shell.
class AboutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the box, which takes Application as its owner.
        EnsureApplication();
        frmAbout = new TfrmAbout(Application);
    }
    void TearDown() override
    {
        delete frmAbout;
        // Keeps a later test from finding the deleted box through the shared pointer.
        frmAbout = nullptr;
    }
    std::vector<std::string> OpenedTargets() const
    {
        std::vector<std::string> files;
        for (const ShellCall& call : shell.calls)
            files.push_back(call.file);
        return files;
    }
    // Made with the fixture, so it is in place before SetUp creates the box and outlasts the box's
    // deletion in TearDown.
    ShellRecorder shell;
};

// These tests start from the clock instead, and make and delete the box themselves.
class AboutMenuTest : public ClockFixture {};

} // namespace

TEST_F(AboutTest, IsABorderlessBoxLaidOutAsDesigned)
{
    TfrmAbout& box = *frmAbout;
    EXPECT_EQ(box.ClientWidth(), 319);
    EXPECT_EQ(box.ClientHeight(), 109);
    EXPECT_EQ(box.BorderStyle(), bsNone);
    EXPECT_EQ(box.Position(), poScreenCenter);
    EXPECT_EQ(box.Font()->Name(), Utf8(u8"ＭＳ Ｐゴシック"));
    // WS_CAPTION includes WS_BORDER, so even a thin border would fail the second check.
    const LONG style = GetWindowLongA(box.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));

    EXPECT_EQ(box.Color(), clBtnFace);
    EXPECT_EQ(box.Font()->Height(), -12);
    EXPECT_EQ(box.Font()->Charset(), SHIFTJIS_CHARSET);
    EXPECT_EQ(box.Font()->Color(), clWindowText);

    // Every component in creation (and stacking) order: place, size, font and colour. Labels
    // size themselves to their text, which depends on the fonts the system has: for them the
    // table's size is the size they were designed at, and they must be sized to their text.
    struct Row {
        TControl* control;
        RECT bounds;      // left, top, width, height
        const char* face; // nullptr: no font of its own
        int height;
        bool bold;
        TColor color;
    };
    const Row rows[] = {
        {box.Bevel1, {0, 0, 319, 109}, nullptr, 0, false, 0},
        {box.Bevel2, {8, 68, 297, 5}, nullptr, 0, false, 0},
        {box.Label1, {80, 72, 37, 15}, "Arial", -12, false, clWindowText},
        {box.Label2, {48, 32, 131, 13}, "Verdana", -11, true, clTeal},
        {box.Image1, {8, 12, 33, 33}, nullptr, 0, false, 0},
        {box.ShadowLabel3, {112, 16, 99, 18}, "Verdana", -16, true, 12615935},
        {box.URLlink1, {120, 72, 117, 15}, "Arial", -12, false, clBlue},
        {box.URLlink2, {128, 88, 110, 15}, "Arial", -12, false, clBlue},
        {box.ShadowLabel1, {48, 8, 56, 29}, "Verdana", -24, true, 12615935},
        {box.SpeedButton1, {248, 72, 65, 25}, nullptr, 0, false, 0},
        {box.ShadowLabel2, {48, 48, 247, 14}, "Verdana", -12, true, clBtnShadow},
    };
    // Stops the test on a mismatch, because the loop below runs to ControlCount and would read
    // past the end of the table.
    ASSERT_EQ(box.ControlCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < box.ControlCount(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.control->Name());
        EXPECT_EQ(box.Controls(i), row.control) << "stacking order";
        EXPECT_EQ(row.control->Left(), row.bounds.left);
        EXPECT_EQ(row.control->Top(), row.bounds.top);
        if (auto* label = dynamic_cast<TCustomLabel*>(row.control)) {
            EXPECT_TRUE(label->AutoSize());
        } else {
            EXPECT_EQ(row.control->Width(), row.bounds.right);
            EXPECT_EQ(row.control->Height(), row.bounds.bottom);
        }
        // Bevels, the image and the button have no face in the table; their fonts are not
        // compared.
        if (!row.face)
            continue;
        const TFont* font = row.control->Font();
        EXPECT_EQ(font->Name(), row.face);
        EXPECT_EQ(font->Height(), row.height);
        EXPECT_EQ(font->Style().Contains(fsBold), row.bold);
        EXPECT_EQ(font->Color(), row.color);
        EXPECT_EQ(font->Charset(), ANSI_CHARSET);
    }
    EXPECT_TRUE(box.SpeedButton1->ParentFont()) << "the form's font";

    EXPECT_EQ(box.Bevel1->Align(), alClient);
    EXPECT_EQ(box.Bevel1->Style(), bsRaised);
    EXPECT_EQ(box.Bevel2->Shape(), bsTopLine);
    EXPECT_EQ(box.Label1->Caption(), "mailto:");
    EXPECT_FALSE(box.Label2->Caption().empty());
    EXPECT_EQ(box.Image1->Picture()->Width(), 32);
    EXPECT_EQ(box.Image1->Picture()->Height(), 32);
    EXPECT_FALSE(box.Image1->Stretch());

    EXPECT_EQ(box.ShadowLabel1->Caption(), "QIM");
    EXPECT_EQ(box.ShadowLabel3->Caption(), "Version 1.6");
    // All three titles share the same effect: a highlight at -1, -1 and a shadow at 1, 1, with
    // every gradation off. Only their colours differ, and those are checked after this loop.
    for (TShadowLabel* title : {box.ShadowLabel1, box.ShadowLabel2, box.ShadowLabel3}) {
        SCOPED_TRACE(title->Name());
        EXPECT_TRUE(title->Transparent());
        EXPECT_EQ(title->Ellipsis(), elNone);
        EXPECT_FALSE(title->Gradation());
        EXPECT_FALSE(title->GradateVert());
        EXPECT_EQ(title->TextGradation(), tgNone);
        EXPECT_EQ(title->Highlight()->OffsetLeft(), -1);
        EXPECT_EQ(title->Highlight()->OffsetTop(), -1);
        EXPECT_EQ(title->Shadow()->OffsetLeft(), 1);
        EXPECT_EQ(title->Shadow()->OffsetTop(), 1);
        EXPECT_TRUE(title->Highlight()->Visible());
        EXPECT_TRUE(title->Shadow()->Visible());
    }
    for (TShadowLabel* title : {box.ShadowLabel1, box.ShadowLabel3}) {
        EXPECT_EQ(title->GradationColor(), clSilver);
        EXPECT_EQ(title->Shadow()->Color(), clRed);
        EXPECT_EQ(title->Highlight()->Color(), clWhite);
    }
    EXPECT_FALSE(box.ShadowLabel2->Caption().empty());
    EXPECT_EQ(box.ShadowLabel2->Color(), clBtnFace);
    EXPECT_EQ(box.ShadowLabel2->GradationColor(), clBlack);
    EXPECT_EQ(box.ShadowLabel2->Highlight()->Color(), clBtnText);
    EXPECT_EQ(box.ShadowLabel2->Shadow()->Color(), clBtnHighlight);

    // Address and page are compared with the program's own constants, so a change of either needs
    // no change here.
    EXPECT_EQ(box.URLlink1->URLType(), tpMAIL);
    EXPECT_EQ(box.URLlink1->Link(), AuthorMailAddress);
    EXPECT_EQ(box.URLlink1->Caption(), AuthorMailAddress);
    EXPECT_EQ(box.URLlink2->URLType(), tpURL);
    EXPECT_EQ(box.URLlink2->Link(), AuthorWebPage);
    EXPECT_EQ(box.URLlink2->Caption(), "Valtorne");
    // The hints are switched off, yet their font is still checked as part of the design.
    for (TURLLink* link : {box.URLlink1, box.URLlink2}) {
        EXPECT_FALSE(link->EnableShowHint());
        EXPECT_EQ(link->LinkColor(), clRed);
        EXPECT_EQ(link->Cursor(), crHandPoint);
        EXPECT_EQ(link->HintFormFont()->Name(), Utf8(u8"ＭＳ Ｐゴシック"));
        EXPECT_EQ(link->HintFormFont()->Height(), -12);
        EXPECT_EQ(link->HintFormFont()->Charset(), SHIFTJIS_CHARSET);
        EXPECT_EQ(link->HintFormFont()->Color(), clWindowText);
    }
    EXPECT_EQ(box.SpeedButton1->Caption(), "OK");
    EXPECT_TRUE(box.SpeedButton1->Flat());
}

// Shows one box three times and closes it a different way each time: with OK, Enter and Escape.
TEST_F(AboutTest, OpensCentredTheFirstTimeAndAtTheSamePlaceLater)
{
    HWND box = frmAbout->Handle();
    RECT first{}, second{};
    // The steps are set up before ShowModal, which returns only once the box is closed. They run
    // while it is open, read its place and then close it.
    RunSteps({[&] {
        first = WindowRect(box);
        PostClick(box, CentreOf(frmAbout->SpeedButton1));
    }});
    frmAbout->ShowModal();
    EXPECT_FALSE(IsWindowVisible(box)) << "OK closed it";
    const int width = first.right - first.left, height = first.bottom - first.top;
    EXPECT_EQ(width, 319);
    EXPECT_EQ(height, 109);
    // On a screen of 1024 x 768 this is (1024 - 319) / 2 = 352 and (768 - 109) / 2 = 329, both
    // rounded down. The 0 holds the box at the edge of a screen smaller than itself.
    EXPECT_EQ(first.left, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2));
    EXPECT_EQ(first.top, std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2));

    RunSteps({[&] {
        second = WindowRect(box);
        PostKey(box, VK_RETURN);
    }});
    frmAbout->ShowModal();
    EXPECT_TRUE(EqualRect(&first, &second));

    // The second showing would look the same if the box were centred each time. Only a box moved
    // away from the centre tells the two apart.
    frmAbout->SetBounds(20, 30, 319, 109);
    RunSteps({[&] {
        second = WindowRect(box);
        PostKey(box, VK_ESCAPE);
    }});
    frmAbout->ShowModal();
    EXPECT_EQ(second.left, 20) << "not centred again";
    EXPECT_EQ(second.top, 30);
    EXPECT_FALSE(IsWindowVisible(box));
}

TEST_F(AboutTest, LinksOpenTheMailProgramAndThePageOnALeftClickOnly)
{
    frmAbout->Show();
    HWND box = frmAbout->Handle();
    // The right click comes first, while no call has been recorded, so anything it opened would
    // show at once.
    SendMouse(box, WM_RBUTTONDOWN, MK_RBUTTON, CentreOf(frmAbout->URLlink1));
    SendMouse(box, WM_RBUTTONUP, 0, CentreOf(frmAbout->URLlink1));
    EXPECT_TRUE(shell.calls.empty());
    for (TURLLink* link : {frmAbout->URLlink1, frmAbout->URLlink2}) {
        // The mouse messages go to the form's window at the link's centre, and the form has to
        // pass them on to the link.
        SendMouse(box, WM_MOUSEMOVE, 0, CentreOf(link));
        EXPECT_EQ(link->Font()->Color(), clRed) << "the link colour under the pointer";
        EXPECT_FALSE(link->HintShown());
        SendMouse(box, WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(link));
        SendMouse(box, WM_LBUTTONUP, 0, CentreOf(link));
    }
    // This point lies outside both links, so the last one must return to its normal colour.
    SendMouse(box, WM_MOUSEMOVE, 0, {5, 5});
    EXPECT_EQ(frmAbout->URLlink2->Font()->Color(), clBlue);
    // The whole list is compared: one call for each link, in the order clicked, and none besides.
    // The first link holds the bare address, so "mailto:" must have been added on opening.
    EXPECT_EQ(OpenedTargets(), (std::vector<std::string>{std::string("mailto:") + AuthorMailAddress,
                                                         AuthorWebPage}));
    frmAbout->Hide();
}

TEST_F(AboutTest, ScreenshotOfTheOpenBox)
{
    const std::string path = ScreenshotFolder() + "\\about.bmp";
    // Removes the picture of an earlier run, so that the file found at the end was written by this
    // one.
    DeleteFileW(Wide(path).c_str());
    HWND box = frmAbout->Handle();
    int dark = 0;
    const TSpeedButton* ok = frmAbout->SpeedButton1;
    // The empty first step puts the picture off to the second one instead of taking it as soon as
    // the steps begin.
    RunSteps({[] {},
              [&] {
                  // The two-pixel margin leaves out the button's edges. With the button at 248, 72
                  // and 65 x 25 in size, the loops cover x from 250 to 310 and y from 74 to 94.
                  const auto shot = SaveScreenshot(box, "about");
                  // Inside the button only: other black pixels stand nearby.
                  for (int y = ok->Top() + 2; y < ok->Top() + ok->Height() - 2; ++y)
                      for (int x = ok->Left() + 2; x < ok->Left() + ok->Width() - 2; ++x)
                          dark += shot->Pixel(x, y) == RGB(0, 0, 0);
                  // Without this the box would stay open and ShowModal below would not return.
                  PostKey(box, VK_ESCAPE);
              }});
    frmAbout->ShowModal();
    EXPECT_TRUE(FileExists(path)) << path;
    EXPECT_GT(dark, 0) << "the OK caption in black";
}

TEST_F(AboutMenuTest, ShowsTheBoxWithTheTrayMenuOff)
{
    frmAbout = new TfrmAbout(Application);
    int menus = 0;
    CountMenus(menus);
    // Both start at the opposite of what is expected, so the test fails if the step never runs.
    bool shown = false, autoPopup = true;
    // Runs while the menu command below has the box open. The right press on the icon comes before
    // the click on OK, so it meets the box still open.
    RunSteps({[&] {
        shown = IsWindowVisible(frmAbout->Handle()) != FALSE;
        autoPopup = form->TrayIcon1->AutoPopup();
        SendToIcon(WM_RBUTTONDOWN);
        PostClick(frmAbout->Handle(), CentreOf(frmAbout->SpeedButton1));
    }});
    // Shows the box and returns after the step has closed it; the values read inside the step are
    // checked from here on.
    form->pomAbout->Click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(autoPopup);
    EXPECT_EQ(menus, 0);
    EXPECT_FALSE(IsWindowVisible(frmAbout->Handle()));
    EXPECT_TRUE(form->TrayIcon1->AutoPopup());
    // The same press now opens a menu, which also proves that the count of 0 above did not come
    // from a counter that misses menus.
    SendToIcon(WM_RBUTTONDOWN);
    EXPECT_EQ(menus, 1) << "the menu opens again after the box";
    // The test made the box, so it deletes it and clears the pointer, as AboutTest does in
    // TearDown.
    delete frmAbout;
    frmAbout = nullptr;
}
