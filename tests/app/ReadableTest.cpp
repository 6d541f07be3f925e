// The Japanese user interface reads the same whatever the system's code page: the menu items, the
// options dialog's caption and its Japanese face as the platform holds them, with a screenshot of
// each named after the code page (menu-cp1252.bmp on an English system).
#include "ClockFixture.h"
#include "app/Option.h"
#include "support/PictureFiles.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string ShotName(const char* what)
{
    return std::string(what) + "-cp" + std::to_string(GetACP());
}

std::wstring MenuText(HMENU menu, UINT position)
{
    wchar_t text[128] = {};
    GetMenuStringW(menu, position, text, static_cast<int>(std::size(text)), MF_BYPOSITION);
    return text;
}

// The face the platform made a font with, as it names it.
std::wstring ResolvedFace(TFont& font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.Handle());
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    DeleteDC(dc);
    return face;
}

class ReadableTest : public ClockFixture {};

} // namespace

TEST_F(ReadableTest, TheClockMenuShowsItsJapaneseItems)
{
    std::vector<std::wstring> items;
    bool shot = false;
    form->PopupMenu1->OnPopup = [&](TObject*) {
        RunSteps({[] {}, [] {},
                  [&] {
                      HWND window = FindProcessWindow(GetCurrentProcessId(), "#32768");
                      if (window) {
                          auto menu =
                              reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
                          for (int i = 0; i < GetMenuItemCount(menu); ++i)
                              items.push_back(MenuText(menu, static_cast<UINT>(i)));
                          shot = SaveScreenshot(window, ShotName("menu")) != nullptr;
                      }
                      EndMenu();
                  }});
    };
    SendMessageW(form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->Handle()),
                 MAKELPARAM(form->Left() + 5, form->Top() + 5));
    EXPECT_TRUE(shot);
    const std::vector<std::wstring> expected = {
        L"背景変更(&B)", L"表示設定(&O)", L"アラーム(&A)...", L"タイマー(&T)", L"ウィンドウ(&W)",
        L"",           L"ヘルプ！(&H)", L"終了(&X)"};
    EXPECT_EQ(items, expected);
}

TEST_F(ReadableTest, TheOptionsDialogShowsItsJapaneseCaptionInItsJapaneseFace)
{
    frmMain = form;
    frmOption = new TfrmOption(Application);
    std::wstring caption;
    bool shot = false;
    RunSteps({[] {},
              [&] {
                  wchar_t text[64] = {};
                  GetWindowTextW(frmOption->Handle(), text, static_cast<int>(std::size(text)));
                  caption = text;
                  shot = SaveScreenshot(frmOption->Handle(), ShotName("option")) != nullptr;
                  PostKey(frmOption->Handle(), VK_ESCAPE);
              }});
    form->pomOption->Click();
    EXPECT_TRUE(shot);
    EXPECT_EQ(caption, L"表示設定");
    // Named in code page 1252 the face would not be found, and another one would stand in.
    EXPECT_EQ(ResolvedFace(*frmOption->Font()), L"ＭＳ Ｐゴシック");
    delete frmOption;
    frmOption = nullptr;
    frmMain = nullptr;
}
