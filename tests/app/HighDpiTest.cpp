// The clock at the screen's DPI: layout values and the settings file stay in 96-dpi pixels, the
// window shows them scaled. These run at 96 dpi with the other tests, and at 144 and 192 dpi from
// high_dpi.sh, which sets the prefix's DPI and names it in QIM_TEST_DPI.
#include "ClockFixture.h"
#include "app/About.h"
#include "app/Option.h"
#include "support/FileDialogDriver.h"
#include "support/PictureFiles.h"
#include "toolkit/Dialogs.h"
#include "toolkit/logic/DpiScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

int ExpectedDpi()
{
    const char* dpi = std::getenv("QIM_TEST_DPI");
    return dpi ? std::atoi(dpi) : DefaultPixelsPerInch;
}

// The clock's options dialog and About box, made for a test and gone with it.
struct ClockDialogs {
    explicit ClockDialogs(TfrmMain* form)
    {
        frmMain = form;
        frmOption = new TfrmOption(Application);
        frmAbout = new TfrmAbout(Application);
    }
    ~ClockDialogs()
    {
        delete frmAbout;
        frmAbout = nullptr;
        delete frmOption;
        frmOption = nullptr;
        frmMain = nullptr;
    }
    ClockDialogs(const ClockDialogs&) = delete;
    ClockDialogs& operator=(const ClockDialogs&) = delete;
};

std::string ShotName(const char* What, int Dpi)
{
    return std::string(What) + "-" + std::to_string(Dpi) + "dpi";
}

RECT Scaled(const RECT& Bounds, int Dpi)
{
    const int left = ScaleToDpi(Bounds.left, Dpi), top = ScaleToDpi(Bounds.top, Dpi);
    return {left, top, left + ScaleToDpi(Bounds.right - Bounds.left, Dpi),
            top + ScaleToDpi(Bounds.bottom - Bounds.top, Dpi)};
}

void ExpectRect(const RECT& Actual, const RECT& Expected, const char* What)
{
    EXPECT_EQ(Actual.left, Expected.left) << What;
    EXPECT_EQ(Actual.top, Expected.top) << What;
    EXPECT_EQ(Actual.right, Expected.right) << What;
    EXPECT_EQ(Actual.bottom, Expected.bottom) << What;
}

// A windowed control's place in its parent's client area.
RECT ChildRect(HWND child)
{
    RECT rect = WindowRect(child);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// How many pixels of a colour a screenshot of a window has inside a rectangle of its client
// area.
int CountIn(HWND window, const Dib24& shot, const RECT& client, COLORREF colour)
{
    POINT origin{};
    ClientToScreen(window, &origin);
    const RECT frame = WindowRect(window);
    int count = 0;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x)
            count += shot.Pixel(origin.x - frame.left + x, origin.y - frame.top + y) == colour;
    return count;
}

int FontPixelHeight(TFont* Font)
{
    LOGFONTA font{};
    GetObjectA(Font->Handle(), sizeof font, &font);
    return font.lfHeight;
}

class HighDpiTest : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        // Two-colour text: a painted line is exactly its colour.
        for (TShadowLabel* line : {form->shlTime, form->shlIT}) {
            line->Font()->SetQuality(fqNonAntialiased);
            line->Font()->SetColor(RGB(255, 0, 0));
        }
        form->ShowTime(Noon, Noon);
    }

    // The clock at `Dpi` in the window rectangle `Window`: lines and fonts at Dpi / 96 of their
    // layout values; the lines' text painted inside their own rectangles, apart, and not cut off.
    // The screenshot is saved.
    void ExpectClockAt(int Dpi, const RECT& Window)
    {
        EXPECT_EQ(form->CurrentPPI(), Dpi);
        ExpectRect(WindowRect(form->Handle()), Window, "window");
        for (TShadowLabel* line : {form->shlTime, form->shlIT}) {
            ExpectRect(line->ScaledBoundsRect(), Scaled(line->BoundsRect(), Dpi),
                       line->Name().c_str());
            EXPECT_EQ(FontPixelHeight(line->Font()), -MulDiv(line->Font()->Size(), Dpi, 72))
                << line->Name();
        }
        const RECT time = form->shlTime->ScaledBoundsRect();
        const RECT it = form->shlIT->ScaledBoundsRect();
        EXPECT_LE(time.bottom, it.top) << "the lines overlap";

        // The shot once both lines show on the screen.
        std::unique_ptr<Dib24> shot;
        PumpUntil(
            [&] {
                shot = SaveScreenshot(form->Handle(), ShotName("clock", Dpi));
                return shot->Count(RGB(255, 0, 0)) > 0;
            },
            std::chrono::seconds(5));
        POINT client{};
        ClientToScreen(form->Handle(), &client);
        const RECT window = WindowRect(form->Handle());
        const POINT origin{client.x - window.left, client.y - window.top};
        // The text's painted extent in each line, in client pixels.
        RECT painted[2] = {{INT_MAX, INT_MAX, -1, -1}, {INT_MAX, INT_MAX, -1, -1}};
        const RECT clientRect = form->ScaledClientRect();
        for (int y = 0; y < clientRect.bottom; ++y)
            for (int x = 0; x < clientRect.right; ++x) {
                if (shot->Pixel(origin.x + x, origin.y + y) != RGB(255, 0, 0))
                    continue;
                const POINT at{x, y};
                const int line = PtInRect(&time, at) ? 0 : PtInRect(&it, at) ? 1 : -1;
                ASSERT_NE(line, -1) << "text outside both lines at " << x << "," << y;
                RECT& extent = painted[line];
                extent = {std::min<LONG>(extent.left, x), std::min<LONG>(extent.top, y),
                          std::max<LONG>(extent.right, x + 1),
                          std::max<LONG>(extent.bottom, y + 1)};
            }
        for (int i = 0; i < 2; ++i) {
            const RECT& bounds = i == 0 ? time : it;
            const RECT& extent = painted[i];
            ASSERT_GT(extent.right, extent.left) << "line " << i << " painted nothing";
            // Glyphs at least half the font's pixel height tall, and a margin left on the right
            // (the last character is whole).
            EXPECT_GE(extent.bottom - extent.top, MulDiv(14, Dpi, 72) / 2) << "line " << i;
            EXPECT_LT(extent.right, bounds.right) << "line " << i << " cut off";
        }
    }

    static constexpr SYSTEMTIME Noon{2026, 12, 2, 16, 12, 34, 56, 0};
};

} // namespace

TEST_F(HighDpiTest, TheClockShowsItsLayoutAtTheScreensDpi)
{
    const int dpi = ExpectedDpi();
    EXPECT_EQ(ScreenPixelsPerInch(), dpi) << "the prefix's DPI";
    // The layout values of a first run, whatever the DPI.
    EXPECT_EQ(form->Width(), 162);
    EXPECT_EQ(form->Height(), 122);
    EXPECT_EQ(form->shlTime->Left(), 16);
    EXPECT_EQ(form->shlTime->Top(), 10);
    EXPECT_EQ(form->shlIT->Top(), 36);
    MINMAXINFO limits{};
    SendMessageA(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, ScaleToDpi(32, dpi)) << "the smallest size, 32 x 32";
    EXPECT_EQ(limits.ptMinTrackSize.y, ScaleToDpi(32, dpi));
    ExpectClockAt(dpi, Scaled(form->BoundsRect(), dpi));
}

TEST_F(HighDpiTest, SettingsDragsAndResetsAreIn96DpiPixels)
{
    delete form;
    const std::string path = SettingsPath();
    const auto put = [&](const char* section, const char* key, const char* value) {
        WritePrivateProfileStringA(section, key, value, path.c_str());
    };
    put("Window", "Left", "40");
    put("Window", "Top", "30");
    put("Window", "Width", "200");
    put("Window", "Height", "150");
    put("Clock", "Left", "20");
    put("Clock", "Top", "12");
    put("IT", "Left", "24");
    put("IT", "Top", "70");
    form = new TfrmMain(Application);
    form->Show();
    const int dpi = ExpectedDpi();
    ExpectRect(WindowRect(form->Handle()), Scaled(RECT{40, 30, 240, 180}, dpi), "window");
    ExpectRect(form->shlIT->ScaledBoundsRect(), Scaled(form->shlIT->BoundsRect(), dpi), "IT");
    EXPECT_EQ(form->shlIT->Left(), 24);

    // A drag of the time line by 10 x 6 layout pixels, as the mouse moves it on the screen.
    const RECT line = form->shlTime->ScaledBoundsRect();
    const POINT press{line.left + ScaleToDpi(4, dpi), line.top + ScaleToDpi(4, dpi)};
    const POINT release{press.x + ScaleToDpi(10, dpi), press.y + ScaleToDpi(6, dpi)};
    HWND window = form->Handle();
    SendMouseWithPointer(window, WM_LBUTTONDOWN, MK_LBUTTON, press);
    SendMouseWithPointer(window, WM_MOUSEMOVE, MK_LBUTTON, release);
    SendMouseWithPointer(window, WM_LBUTTONUP, 0, release);
    EXPECT_EQ(form->shlTime->Left(), 30);
    EXPECT_EQ(form->shlTime->Top(), 18);
    ExpectRect(form->shlTime->ScaledBoundsRect(),
               Scaled(RECT{30, 18, 30 + form->shlTime->Width(), 18 + form->shlTime->Height()}, dpi),
               "dragged line");

    // The window reset puts it at 0, 0 of the screen in any unit.
    form->pomWFind->Click();
    EXPECT_EQ(WindowRect(window).left, 0);
    TCloseAction action = caHide;
    form->FormClose(form, action);
    const auto get = [&](const char* section, const char* key) {
        return GetPrivateProfileIntA(section, key, -1, path.c_str());
    };
    EXPECT_EQ(get("Window", "Left"), 0);
    EXPECT_EQ(get("Window", "Top"), 0);
    EXPECT_EQ(get("Window", "Width"), 200);
    EXPECT_EQ(get("Window", "Height"), 150);
    EXPECT_EQ(get("Clock", "Left"), 30);
    EXPECT_EQ(get("Clock", "Top"), 18);
    EXPECT_EQ(get("IT", "Left"), 24);
    EXPECT_EQ(get("IT", "Top"), 70);
    EXPECT_EQ(get("Clock", "FS"), 14) << "sizes stay points";
}

TEST_F(HighDpiTest, MovingToAMonitorOfAnotherDpiLaysTheClockOutThereAndBack)
{
    const int dpi = ExpectedDpi();
    const int other = dpi == 192 ? 96 : 192;
    HWND window = form->Handle();
    const RECT before = WindowRect(window);
    const RECT layout = form->BoundsRect();
    const RECT time = form->shlTime->BoundsRect();
    // What Windows suggests: the same place, the size at the other DPI.
    RECT suggested = Scaled(layout, other);
    OffsetRect(&suggested, before.left - suggested.left, before.top - suggested.top);
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(other, other),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->Width(), layout.right - layout.left);
    EXPECT_EQ(form->Height(), layout.bottom - layout.top);
    ExpectRect(form->shlTime->BoundsRect(), time, "time line's layout");
    ExpectClockAt(other, suggested);

    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&before));
    ExpectRect(WindowRect(window), before, "window back");
    ExpectRect(form->BoundsRect(), layout, "layout back");
    ExpectRect(form->shlTime->BoundsRect(), time, "time line back");
    ExpectClockAt(dpi, before);
}

TEST_F(HighDpiTest, TheOptionsDialogAndTheAboutBoxShowTheirLayoutsAtTheScreensDpi)
{
    const int dpi = ExpectedDpi();
    const ClockDialogs dialogs(form);

    // The options dialog, opened from the clock's menu: the previews in the clock's colour.
    form->shlTime->Font()->SetSize(20);
    RECT client{}, faces{}, spin{};
    int itemHeight = 0, previewRed = 0, okText = 0;
    RunSteps({[] {},
              [&] {
                  HWND dialog = frmOption->Handle();
                  GetClientRect(dialog, &client);
                  faces = ChildRect(frmOption->fncbTime->Handle());
                  itemHeight = static_cast<int>(
                      SendMessageA(frmOption->fncbTime->Handle(), CB_GETITEMHEIGHT, 0, 0));
                  spin = ChildRect(frmOption->spbTime->Handle());
                  const auto shot = SaveScreenshot(dialog, ShotName("option", dpi));
                  previewRed = CountIn(frmOption->Panel1->Handle(), *shot,
                                       frmOption->Panel1->ScaledClientRect(), RGB(255, 0, 0));
                  okText = CountIn(dialog, *shot, frmOption->sbtOK->ScaledBoundsRect(),
                                   GetSysColor(COLOR_WINDOWTEXT));
                  PostKey(dialog, VK_ESCAPE);
              }});
    form->pomOption->Click();
    // A dialog's size is its client size plus its frame, both layout values: the frame's pixels
    // rounded to 96-dpi pixels and back may add one.
    EXPECT_NEAR(client.right, ScaleToDpi(449, dpi), 1);
    EXPECT_NEAR(client.bottom, ScaleToDpi(299, dpi), 1);
    const TControl* combo = frmOption->fncbTime;
    EXPECT_EQ(faces.left, ScaleToDpi(combo->Left(), dpi));
    EXPECT_EQ(faces.top, ScaleToDpi(combo->Top(), dpi));
    EXPECT_EQ(faces.right - faces.left, ScaleToDpi(combo->Width(), dpi));
    EXPECT_EQ(itemHeight, ScaleToDpi(19, dpi)) << "the font list's item height";
    ExpectRect(spin, Scaled(frmOption->spbTime->BoundsRect(), dpi), "spin button");
    EXPECT_GT(previewRed, 0) << "the time preview in its panel";
    EXPECT_GT(okText, 0) << "the OK caption inside its button";

    // The About box, opened from the clock's menu.
    int aboutText = 0;
    RunSteps({[] {},
              [&] {
                  HWND box = frmAbout->Handle();
                  GetClientRect(box, &client);
                  const auto shot = SaveScreenshot(box, ShotName("about", dpi));
                  RECT ok = frmAbout->SpeedButton1->ScaledBoundsRect();
                  InflateRect(&ok, -ScaleToDpi(2, dpi), -ScaleToDpi(2, dpi));
                  aboutText = CountIn(box, *shot, ok, RGB(0, 0, 0));
                  PostKey(box, VK_ESCAPE);
              }});
    form->pomAbout->Click();
    EXPECT_NEAR(client.right, ScaleToDpi(319, dpi), 1);
    EXPECT_NEAR(client.bottom, ScaleToDpi(109, dpi), 1);
    EXPECT_GT(aboutText, 0) << "the OK caption inside its button";
}

namespace {

// Whether the window lies wholly within the work area of the monitor it is on.
::testing::AssertionResult WithinItsWorkArea(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT bounds = WindowRect(window), &work = monitor.rcWork;
    if (bounds.left >= work.left && bounds.top >= work.top && bounds.right <= work.right &&
        bounds.bottom <= work.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << bounds.left << ", " << bounds.top << ") - (" << bounds.right << ", "
           << bounds.bottom << ") outside the work area (" << work.left << ", " << work.top
           << ") - (" << work.right << ", " << work.bottom << ")";
}

} // namespace

// The clock in the bottom right corner of the screen, each of its dialogs opened: every one lies
// wholly within the work area of the monitor, whatever size the DPI gives it.
TEST_F(HighDpiTest, EveryDialogOpensWhollyWithinTheWorkArea)
{
    const ClockDialogs dialogs(form);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT clock = WindowRect(form->Handle());
    SetWindowPos(form->Handle(), nullptr, monitor.rcWork.right - (clock.right - clock.left),
                 monitor.rcWork.bottom - (clock.bottom - clock.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    ::testing::AssertionResult options = ::testing::AssertionFailure() << "not shown";
    RunSteps({[] {},
              [&] {
                  options = WithinItsWorkArea(frmOption->Handle());
                  PostKey(frmOption->Handle(), VK_ESCAPE);
              }});
    form->pomOption->Click();
    EXPECT_TRUE(options) << "options";

    ::testing::AssertionResult about = ::testing::AssertionFailure() << "not shown";
    RunSteps({[] {},
              [&] {
                  about = WithinItsWorkArea(frmAbout->Handle());
                  PostKey(frmAbout->Handle(), VK_ESCAPE);
              }});
    form->pomAbout->Click();
    EXPECT_TRUE(about) << "About";

    ::testing::AssertionResult picture = ::testing::AssertionFailure() << "not shown";
    FileDialogDriver pictureDriver([&](HWND dialog) {
        FileDialogDriver::WaitForText(dialog, TOpenPictureDialog::PreviewSizeId,
                                      [](const std::string&) { return true; });
        picture = WithinItsWorkArea(dialog);
        FileDialogDriver::Cancel(dialog);
    });
    form->pomBGC->Click();
    ASSERT_TRUE(pictureDriver.Finished());
    EXPECT_TRUE(picture) << "picture";

    ::testing::AssertionResult colour = ::testing::AssertionFailure() << "not shown";
    FileDialogDriver colourDriver(
        [&](HWND dialog) {
            colour = WithinItsWorkArea(dialog);
            FileDialogDriver::Cancel(dialog);
        },
        FileDialogDriver::RedBox);
    TColorDialog colours(nullptr);
    colours.Execute();
    ASSERT_TRUE(colourDriver.Finished());
    EXPECT_TRUE(colour) << "colour";
}
