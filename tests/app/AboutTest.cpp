// The About box: its layout, its links, closing with OK, Enter and Escape, its place on the
// screen, the clock's menu command that shows it, and a screenshot of it.
#include "ClockFixture.h"
#include "app/About.h"
#include "app/Contact.h"
#include "support/PictureFiles.h"
#include "support/QimTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> openedTargets;
HINSTANCE WINAPI RecordingShellExecute(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    openedTargets.push_back(file);
    return reinterpret_cast<HINSTANCE>(42);
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

POINT CentreOf(const TControl* control)
{
    return {control->Left() + control->Width() / 2, control->Top() + control->Height() / 2};
}

void SendMouse(HWND window, UINT message, WPARAM keys, POINT at)
{
    SendMessageA(window, message, keys, MAKELPARAM(at.x, at.y));
}

// A real click of the left button: press and release posted to the window.
void PostClick(HWND window, POINT at)
{
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void PostKey(HWND window, WORD key)
{
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

class AboutTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        openedTargets.clear();
        TURLLink::SetShellExecute(RecordingShellExecute);
        frmAbout = new TfrmAbout(Application);
    }
    void TearDown() override
    {
        delete frmAbout;
        frmAbout = nullptr;
        TURLLink::SetShellExecute(nullptr);
    }
};

class AboutMenuTest : public ClockFixture {};

} // namespace

TEST_F(AboutTest, IsABorderlessBoxLaidOutAsDesigned)
{
    TfrmAbout& box = *frmAbout;
    EXPECT_EQ(box.ClientWidth(), 319);
    EXPECT_EQ(box.ClientHeight(), 109);
    EXPECT_EQ(box.BorderStyle(), bsNone);
    EXPECT_EQ(box.Position(), poScreenCenter);
    EXPECT_EQ(box.Font()->Name(), Cp932(u8"ＭＳ Ｐゴシック"));
    const LONG style = GetWindowLongA(box.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));

    EXPECT_EQ(box.Bevel1->Align(), alClient);
    EXPECT_EQ(box.Bevel1->Style(), bsRaised);
    EXPECT_EQ(box.Bevel1->Width(), 319);
    EXPECT_EQ(box.Bevel2->Shape(), bsTopLine);
    EXPECT_EQ(box.Image1->Picture()->Width(), 32);
    EXPECT_EQ(box.Image1->Picture()->Height(), 32);
    EXPECT_FALSE(box.Image1->Stretch());

    EXPECT_EQ(box.ShadowLabel1->Caption(), "QIM");
    EXPECT_EQ(box.ShadowLabel3->Caption(), "Version 1.6");
    for (TShadowLabel* title : {box.ShadowLabel1, box.ShadowLabel3}) {
        EXPECT_EQ(title->Font()->Color(), 12615935);
        EXPECT_EQ(title->Shadow()->Color(), clRed);
        EXPECT_EQ(title->Highlight()->Color(), clWhite);
        EXPECT_EQ(title->Highlight()->OffsetLeft(), -1);
        EXPECT_TRUE(title->Transparent());
    }
    EXPECT_EQ(box.ShadowLabel2->Font()->Color(), clBtnShadow);
    EXPECT_EQ(box.ShadowLabel2->Highlight()->Color(), clBtnText);
    EXPECT_EQ(box.ShadowLabel2->Shadow()->Color(), clBtnHighlight);

    EXPECT_EQ(box.URLlink1->URLType(), tpMAIL);
    EXPECT_EQ(box.URLlink1->Link(), AuthorMailAddress);
    EXPECT_EQ(box.URLlink1->Caption(), AuthorMailAddress);
    EXPECT_EQ(box.URLlink2->URLType(), tpURL);
    EXPECT_EQ(box.URLlink2->Link(), AuthorWebPage);
    for (TURLLink* link : {box.URLlink1, box.URLlink2}) {
        EXPECT_FALSE(link->EnableShowHint());
        EXPECT_EQ(link->LinkColor(), clRed);
        EXPECT_EQ(link->Font()->Color(), clBlue);
    }
    EXPECT_EQ(box.SpeedButton1->Caption(), "OK");
    EXPECT_TRUE(box.SpeedButton1->Flat());
    // The mail label stands just left of the mail link, on the line of the OK button.
    EXPECT_LE(box.Label1->Left() + box.Label1->Width(), box.URLlink1->Left() + 2);
    EXPECT_EQ(box.Label1->Top(), box.SpeedButton1->Top());
}

TEST_F(AboutTest, OpensCentredTheFirstTimeAndAtTheSamePlaceLater)
{
    HWND box = frmAbout->Handle();
    RECT first{}, second{};
    RunSteps({[&] {
        first = WindowRect(box);
        PostClick(box, CentreOf(frmAbout->SpeedButton1));
    }});
    frmAbout->ShowModal();
    EXPECT_FALSE(IsWindowVisible(box)) << "OK closed it";
    const int width = first.right - first.left, height = first.bottom - first.top;
    EXPECT_EQ(width, 319);
    EXPECT_EQ(height, 109);
    EXPECT_EQ(first.left, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2));
    EXPECT_EQ(first.top, std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2));

    RunSteps({[&] {
        second = WindowRect(box);
        PostKey(box, VK_RETURN);
    }});
    frmAbout->ShowModal();
    EXPECT_TRUE(EqualRect(&first, &second));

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
    SendMouse(box, WM_RBUTTONDOWN, MK_RBUTTON, CentreOf(frmAbout->URLlink1));
    SendMouse(box, WM_RBUTTONUP, 0, CentreOf(frmAbout->URLlink1));
    EXPECT_TRUE(openedTargets.empty());
    for (TURLLink* link : {frmAbout->URLlink1, frmAbout->URLlink2}) {
        SendMouse(box, WM_MOUSEMOVE, 0, CentreOf(link));
        EXPECT_EQ(link->Font()->Color(), clRed) << "the link colour under the pointer";
        EXPECT_FALSE(link->HintShown());
        SendMouse(box, WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(link));
        SendMouse(box, WM_LBUTTONUP, 0, CentreOf(link));
    }
    SendMouse(box, WM_MOUSEMOVE, 0, {5, 5});
    EXPECT_EQ(frmAbout->URLlink2->Font()->Color(), clBlue);
    EXPECT_EQ(openedTargets, (std::vector<std::string>{std::string("mailto:") + AuthorMailAddress,
                                                       AuthorWebPage}));
    frmAbout->Hide();
}

TEST_F(AboutTest, ScreenshotOfTheOpenBox)
{
    const std::string path = ScreenshotFolder() + "\\about.bmp";
    DeleteFileA(path.c_str());
    HWND box = frmAbout->Handle();
    int dark = 0;
    RunSteps({[] {},
              [&] {
                  dark = SaveScreenshot(box, "about")->Count(RGB(0, 0, 0));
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
    bool shown = false, autoPopup = true;
    RunSteps({[&] {
        shown = IsWindowVisible(frmAbout->Handle()) != FALSE;
        autoPopup = form->TrayIcon1->AutoPopup();
        SendToIcon(WM_RBUTTONDOWN);
        PostClick(frmAbout->Handle(), CentreOf(frmAbout->SpeedButton1));
    }});
    form->pomAbout->Click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(autoPopup);
    EXPECT_EQ(menus, 0);
    EXPECT_FALSE(IsWindowVisible(frmAbout->Handle()));
    EXPECT_TRUE(form->TrayIcon1->AutoPopup());
    SendToIcon(WM_RBUTTONDOWN);
    EXPECT_EQ(menus, 1) << "the menu opens again after the box";
    delete frmAbout;
    frmAbout = nullptr;
}
