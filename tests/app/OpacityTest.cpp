// "不透明度(&T)": the whole clock window drawn at the opacity chosen in the real context menu,
// kept through everything that makes the window again or moves it, and in the settings file.
#include "ClockFixture.h"
#include "ClockMenu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The alpha the window is drawn with; none while the window is not layered.
std::optional<BYTE> LayeredAlpha(HWND window)
{
    if (!(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED))
        return std::nullopt;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA))
        return std::nullopt;
    return alpha;
}

std::optional<BYTE> AlphaOf(int percent)
{
    if (percent == 100)
        return std::nullopt;
    return static_cast<BYTE>((percent * 255 + 50) / 100);
}

class OpacityTest : public ClockFixture {
protected:
    std::optional<BYTE> Alpha() { return LayeredAlpha(form->Handle()); }
    // Each radio item's mark as the shown submenu has it, read while choosing `percent`.
    std::vector<bool> ChooseOpacity(int percent)
    {
        std::vector<bool> marks;
        auto steps = ::ChooseOpacity(percent);
        steps.insert(steps.end() - 1, [&] {
            for (int level : OpacityLevels) {
                const auto item = ShownMenuItem(std::to_wstring(level) + L"%");
                marks.push_back(item && (item->fType & MFT_RADIOCHECK) &&
                                (item->fState & MFS_CHECKED));
            }
        });
        InClockMenu(form, std::move(steps));
        return marks;
    }
    static std::vector<bool> MarkOnly(int percent)
    {
        std::vector<bool> marks;
        for (int level : OpacityLevels)
            marks.push_back(level == percent);
        return marks;
    }
};

} // namespace

TEST_F(OpacityTest, EachLevelChosenInTheMenuIsSetOnTheWholeWindowAndMarked)
{
    EXPECT_EQ(Alpha(), std::nullopt) << "a new clock is not layered";
    int previous = 100;
    for (int percent : {90, 80, 70, 60, 50, 100, 70}) {
        SCOPED_TRACE(percent);
        EXPECT_EQ(ChooseOpacity(percent), MarkOnly(previous));
        EXPECT_EQ(form->Opacity(), percent);
        EXPECT_EQ(Alpha(), AlphaOf(percent));
        previous = percent;
    }
}

TEST_F(OpacityTest, TheOpacitySurvivesTheAlwaysOnTopChangeHidingShowingAndAnotherDpi)
{
    ChooseOpacity(70);
    HWND before = form->Handle();
    form->pomStayOn->Click();
    EXPECT_NE(form->Handle(), before) << "the window was made again";
    EXPECT_EQ(Alpha(), AlphaOf(70));
    form->pomStayOn->Click();
    EXPECT_EQ(Alpha(), AlphaOf(70));

    form->pomVisible->Click();
    form->pomVisible->Click();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(Alpha(), AlphaOf(70));

    SendDpiChanged(form->Handle(), form->CurrentPPI(), form->CurrentPPI() * 3 / 2);
    EXPECT_EQ(Alpha(), AlphaOf(70));
    EXPECT_EQ(ChooseOpacity(100), MarkOnly(70));
    form->pomStayOn->Click();
    EXPECT_EQ(Alpha(), std::nullopt) << "at 100 % the window made again is not layered";
}

// A layered clock keeps its behaviour: a drag moves it, a right click opens the menu, and it
// paints the picture and the lines exactly as the opaque clock does.
TEST_F(OpacityTest, ASeeThroughClockDragsOpensItsMenuAndPaintsAsTheOpaqueOne)
{
    const auto paint = [&] {
        // A tick may have come since: the same text in both shots.
        form->shlTime->SetCaption("12:34:56");
        RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const RECT client = form->ScaledClientRect();
        Dib24 shot(client.right, client.bottom);
        HDC window = GetDC(form->Handle());
        BitBlt(shot.DC(), 0, 0, client.right, client.bottom, window, 0, 0, SRCCOPY);
        ReleaseDC(form->Handle(), window);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                pixels.push_back(shot.Pixel(x, y));
        return pixels;
    };
    const auto opaque = paint();
    ChooseOpacity(50);
    ASSERT_EQ(Alpha(), AlphaOf(50));
    const auto seeThrough = paint();
    ASSERT_EQ(seeThrough.size(), opaque.size());
    size_t differing = 0;
    for (size_t i = 0; i < opaque.size(); ++i)
        differing += seeThrough[i] != opaque[i];
    EXPECT_EQ(differing, 0u) << "of " << opaque.size() << " pixels";

    const POINT start{form->ClientWidth() - 5, form->ClientHeight() - 5};
    SendMouseWithPointer(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, start);
    SendMouseWithPointer(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, {start.x + 30, start.y + 20});
    SendMouseWithPointer(form->Handle(), WM_LBUTTONUP, 0, {start.x + 30, start.y + 20});
    EXPECT_EQ(WindowRect(form->Handle()).left, 30);

    int popups = 0;
    CountMenus(popups);
    RealClick(form->Handle(), start, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(PumpUntil([&] { return popups == 1; }, std::chrono::seconds(5)));
}

TEST_F(OpacityTest, TheOpacityIsKeptInTheSettingsFileAndReadWithinFiftyToOneHundred)
{
    ChooseOpacity(60);
    form->Close();
    EXPECT_EQ(GetPrivateProfileIntA("Window", "Opacity", -1, SettingsPath().c_str()), 60);
    const struct {
        const char* written;
        int read;
    } cases[] = {{"60", 60}, {"30", 50}, {"-5", 50}, {"130", 100},
                 {"85", 85}, {"x", 100}, {"", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        delete form;
        WritePrivateProfileStringA("Window", "Opacity", c.written, SettingsPath().c_str());
        form = new TfrmMain(Application);
        form->Show();
        EXPECT_EQ(form->Opacity(), c.read);
        EXPECT_EQ(Alpha(), AlphaOf(c.read));
    }
}
