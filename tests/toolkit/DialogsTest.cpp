// The open-picture dialog, worked from a background thread: its options, its preview, and what
// it returns for a typed name and for cancelling.
#include "support/FileDialogDriver.h"
#include "support/PictureFiles.h"
#include "support/GdiObjects.h"
#include "support/ImportHook.h"
#include "support/PictureWriters.h"
#include "support/QimTest.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Forms.h"
#include "toolkit/Handles.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/JpegSamples.h"

#include <gtest/gtest.h>

#include <dlgs.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Runs the platform's open-picture and colour dialogs for real, while a driver works their
// controls from a background thread. A test prepares files or a colour, creates the driver, and
// then calls Execute, which blocks until the driver has confirmed or cancelled the dialog. The
// driver's callback mostly records what it sees in local variables, and the test checks them after
// Execute returns and the driver reports that it finished. Further tests measure the time, memory
// and bitmap sizes the preview needs, or replace the function that shows the colour dialog. The
// filter below pairs each description with its patterns, which gives three choices.
const char* const PictureFilter =
    "Pictures (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG (*.jpg,*.jpeg)|*.jpg;*.jpeg|"
    "Bitmap (*.bmp)|*.bmp";

// Gives each test a temporary folder and a dialog without an owner, which is therefore deleted by
// hand. The current directory is noted before a dialog can change it.
class OpenPictureDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        GetCurrentDirectoryA(sizeof directory_, directory_);
        dialog = new TOpenPictureDialog(nullptr);
        dialog->SetFilter(PictureFilter);
    }
    void TearDown() override
    {
        delete dialog;
        // The platform's dialog makes the chosen folder current; go back before the folder goes.
        SetCurrentDirectoryA(directory_);
    }

    TempFolder folder;
    TOpenPictureDialog* dialog = nullptr;

private:
    char directory_[MAX_PATH] = {};
};

} // namespace

TEST_F(OpenPictureDialogTest, ShowsTheDefaultsAndAPreviewAndAcceptsATypedNameOfNoFile)
{
    // The name set beforehand makes the dialog open with this photo, so its preview must appear
    // without a selection. The single colour makes the centre pixel predictable.
    dialog->SetFileName(folder.Write("photo.jpg", jpegsamples::Encode(641, 481, [](int, int) {
                                         return jpegsamples::Rgb{200, 30, 40};
                                     })));
    // The starting values are the opposite of what is expected, so a callback that stopped early
    // cannot pass the checks.
    struct Seen {
        bool readOnlyBoxShown = true;
        bool sizingFrame = false;
        LRESULT filterCount = 0;
        LRESULT filterSelected = -1;
        std::string presetPreview;
        COLORREF previewCentre = CLR_INVALID;
    } seen;
    const std::string typed = folder.File("not there.jpg");
    // Created before Execute, because that call does not return until someone closes the dialog.
    FileDialogDriver driver([&](HWND window) {
        HWND readOnly = GetDlgItem(window, chx1);
        // A missing box and a hidden one both count as not shown.
        seen.readOnlyBoxShown = readOnly && IsWindowVisible(readOnly);
        seen.sizingFrame = (GetWindowLongA(window, GWL_STYLE) & WS_THICKFRAME) != 0;
        seen.filterCount = SendMessageA(GetDlgItem(window, cmb1), CB_GETCOUNT, 0, 0);
        seen.filterSelected = SendMessageA(GetDlgItem(window, cmb1), CB_GETCURSEL, 0, 0);
        // The preview is filled in some time after the window opens, so the callback waits for the
        // size text before looking at the picture.
        seen.presetPreview =
            FileDialogDriver::WaitForText(window, TOpenPictureDialog::PreviewSizeId,
                                          [](const std::string& t) { return !t.empty(); });
        HWND preview = FileDialogDriver::Control(window, TOpenPictureDialog::PreviewPictureId);
        RECT area{};
        GetClientRect(preview, &area);
        // Has a pending paint carried out first, so the pixel read below belongs to the picture.
        UpdateWindow(preview);
        HDC dc = GetDC(preview);
        seen.previewCentre = GetPixel(dc, area.right / 2, area.bottom / 2);
        ReleaseDC(preview, dc);
        FileDialogDriver::TypeAndOpen(window, typed);
    });
    // Placed right before Execute, so that it counts what the dialog run itself creates.
    const GdiObjectWatch gdi;
    const bool confirmed = dialog->Execute();
    // Checked first, since the recorded values mean nothing if the callback did not reach its end.
    ASSERT_TRUE(driver.Finished());
    EXPECT_EQ(gdi.Live(), 0) << "the preview let go of what it made";

    EXPECT_FALSE(seen.readOnlyBoxShown);
    EXPECT_TRUE(seen.sizingFrame);
    EXPECT_EQ(3, seen.filterCount);
    EXPECT_EQ(0, seen.filterSelected);
    EXPECT_EQ("641 x 481", seen.presetPreview);
    // JPEG does not keep colours exactly, so each channel may be off by 2.
    EXPECT_NEAR(200, GetRValue(seen.previewCentre), 2);
    EXPECT_NEAR(30, GetGValue(seen.previewCentre), 2);
    EXPECT_NEAR(40, GetBValue(seen.previewCentre), 2);

    EXPECT_TRUE(confirmed);
    EXPECT_EQ(typed, dialog->FileName());
    // The filter index counts from 1, while the combo box selection above counts from 0, so both
    // stand for the first filter.
    EXPECT_EQ(1, dialog->FilterIndex());
}

TEST_F(OpenPictureDialogTest, PreviewFollowsTheSelectionAndShowsNothingForABrokenPicture)
{
    // Five bytes cannot hold a whole picture, so the preview has nothing it could show.
    const std::string broken = folder.Write("broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00});
    folder.Write("small.bmp", BitmapFile(20, 10, [](int, int) { return RGB(0, 0, 255); }));
    dialog->SetFileName(broken);
    int errors = 0;
    // Counts exceptions that reach the application; a broken file must end in an empty preview and
    // not in an error. The handler refers to a local variable, so it is removed once Execute
    // returns.
    Application->OnException = [&](TObject*, const std::string&) { ++errors; };
    bool selected = false;
    std::string small, afterBroken;
    FileDialogDriver driver([&](HWND window) {
        // The good picture is selected first. The dialog opens on the broken file, whose text is
        // empty as well, so without this step the later wait for an empty text would prove
        // nothing.
        selected = FileDialogDriver::SelectInList(window, "small.bmp");
        small = FileDialogDriver::WaitForText(window, TOpenPictureDialog::PreviewSizeId,
                                              [](const std::string& t) { return !t.empty(); });
        // Stays true only if both selections succeed.
        selected = selected && FileDialogDriver::SelectInList(window, "broken.jpg");
        afterBroken = FileDialogDriver::WaitForText(window, TOpenPictureDialog::PreviewSizeId,
                                                    [](const std::string& t) { return t.empty(); });
        FileDialogDriver::Cancel(window);
    });
    const bool confirmed = dialog->Execute();
    Application->OnException = nullptr;
    ASSERT_TRUE(driver.Finished());
    EXPECT_TRUE(selected);
    EXPECT_EQ("20 x 10", small);
    EXPECT_EQ("", afterBroken);
    EXPECT_EQ(0, errors);
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(broken, dialog->FileName()) << "cancelling keeps the name";
}

// A portrait photo stored turned with its orientation tag shows upright in the preview, with its
// upright size; a giant PNG of a few hundred kilobytes is refused from its header at once.
TEST_F(OpenPictureDialogTest, ThePreviewShowsATaggedPhotoUprightAndRefusesAGiantPngAtOnce)
{
    folder.Write("portrait.jpg",
                 jpegsamples::OrientedPhoto(40, 60, 6, true, jpegsamples::Quarters(40, 60)));
    // This is 256 million pixels, close to a gigabyte at four bytes each, so decoding it could not
    // stay within the memory limit checked below.
    folder.Write("giant.png", BlackPngFile(16000, 16000));
    // The filter has to include PNG for the giant file to appear in the list.
    dialog->SetFilter(Utf8(u8"画像ファイル (*.jpg;*.png)|*.jpg;*.png"));
    dialog->SetFileName(folder.File("portrait.jpg"));
    std::string size, afterGiant;
    COLORREF corners[4] = {CLR_INVALID, CLR_INVALID, CLR_INVALID, CLR_INVALID};
    std::chrono::steady_clock::duration giantTook{};
    PROCESS_MEMORY_COUNTERS before{}, after{};
    FileDialogDriver driver([&](HWND window) {
        size = FileDialogDriver::WaitForText(window, TOpenPictureDialog::PreviewSizeId,
                                             [](const std::string& t) { return !t.empty(); });
        HWND preview = FileDialogDriver::Control(window, TOpenPictureDialog::PreviewPictureId);
        RECT area{};
        GetClientRect(preview, &area);
        UpdateWindow(preview);
        // The picture is centred inside the edge, shrunk only where it does not fit.
        const int inWidth = area.right - 2 * 4, inHeight = area.bottom - 2 * 4;
        // The height is the smallest of the picture's 60, the room available and the height that
        // fits the width, so the picture is never enlarged. With 200 by 200 inside the edge, h is
        // 60, w is 40, left is 4 + 80 = 84 and top is 4 + 70 = 74.
        const int h = std::min(60, std::min(inHeight, inWidth * 60 / 40)), w = h * 40 / 60;
        const int left = 4 + (inWidth - w) / 2, top = 4 + (inHeight - h) / 2;
        // Each point lies three pixels inside a corner, away from the border and from the places
        // where two blocks meet. The order is top left, top right, bottom left, bottom right,
        // matching the indexes of BlockColors.
        const POINT at[] = {{left + 3, top + 3},
                            {left + w - 4, top + 3},
                            {left + 3, top + h - 4},
                            {left + w - 4, top + h - 4}};
        HDC dc = GetDC(preview);
        for (int i = 0; i < 4; ++i)
            corners[i] = GetPixel(dc, at[i].x, at[i].y);
        ReleaseDC(preview, dc);
        // Measured after the portrait is on show, so its decoding is not charged to the giant
        // file.
        GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
        const auto start = std::chrono::steady_clock::now();
        if (FileDialogDriver::SelectInList(window, "giant.png"))
            afterGiant =
                FileDialogDriver::WaitForText(window, TOpenPictureDialog::PreviewSizeId,
                                              [](const std::string& t) { return t.empty(); });
        // Covers the selection as well as the wait, and so the whole delay a user would notice.
        giantTook = std::chrono::steady_clock::now() - start;
        GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
        FileDialogDriver::Cancel(window);
    });
    dialog->Execute();
    ASSERT_TRUE(driver.Finished());
    // The picture as stored, lying on its side, would read 60 x 40.
    EXPECT_EQ("40 x 60", size);
    for (int i = 0; i < 4; ++i) {
        const jpegsamples::Rgb expected = jpegsamples::BlockColors[i];
        // The tolerance is wide because JPEG compression and scaling both shift the colours a
        // little.
        EXPECT_NEAR(expected.r, GetRValue(corners[i]), 24) << "corner " << i;
        EXPECT_NEAR(expected.g, GetGValue(corners[i]), 24) << "corner " << i;
        EXPECT_NEAR(expected.b, GetBValue(corners[i]), 24) << "corner " << i;
    }
    EXPECT_EQ("", afterGiant);
    EXPECT_LT(giantTook, std::chrono::seconds(2));
    // The peak never falls, so the difference also catches memory that was taken and given back in
    // between. The limit is 100 MiB.
    EXPECT_LT(after.PeakWorkingSetSize - before.PeakWorkingSetSize, SIZE_T{100} << 20);
}

namespace {

// The largest DIB section made while the hook is in place, in pixels: the pixels a picture is
// decoded into.
std::atomic<long long> largestDib{0};
// The replacement below calls through this pointer, so it must be set before a bitmap is created
// while the hook is active.
decltype(&CreateDIBSection) realCreateDIBSection = nullptr;
// Stands in for CreateDIBSection: notes the size of the request and then passes it on unchanged,
// so callers still get their bitmap.
HBITMAP WINAPI CreateDIBSectionMeasured(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                        HANDLE section, DWORD offset)
{
    // The height is negative for bitmaps stored from the top row down, so its absolute value is
    // used. Widening the first factor keeps a large product from overflowing an int.
    const long long pixels =
        static_cast<long long>(info->bmiHeader.biWidth) * std::abs(info->bmiHeader.biHeight);
    // Keeps the maximum without a lock. If another thread stores a value in between, the exchange
    // fails and reloads seen: with 300 pixels against a seen of 100, a rival 500 ends the loop and
    // stays.
    long long seen = largestDib;
    while (pixels > seen && !largestDib.compare_exchange_weak(seen, pixels)) {
    }
    return realCreateDIBSection(dc, info, usage, bits, section, offset);
}

} // namespace

// Selecting a large photograph or PNG decodes it at the preview's size, not whole.
TEST_F(OpenPictureDialogTest, ThePreviewOfALargePictureIsDecodedAtThePreviewsSize)
{
    const int width = 2000, height = 1500;
    folder.Write("large.jpg", jpegsamples::Encode(width, height, [](int, int) {
                     return jpegsamples::Rgb{30, 160, 220};
                 }));
    // The PNG is 100 rows shorter than the JPEG, so the size text tells which of the two is on
    // show.
    folder.Write("large.png", PngFile(width, height - 100, PngKind::Rgba8, [](int, int) {
                     return Rgba{220, 60, 30, 255};
                 }));
    dialog->SetFilter(Utf8(u8"画像ファイル (*.jpg;*.png)|*.jpg;*.png"));
    // No file of this name is written, so the dialog opens in the folder without decoding either
    // picture ahead of its turn.
    dialog->SetFileName(folder.File("none.jpg"));
    const ImportHook<decltype(&CreateDIBSection)> hook("gdi32.dll", "CreateDIBSection",
                                                       &CreateDIBSectionMeasured);
    // Has to come before Execute, since the hook is already in place and the replacement would
    // otherwise call a null pointer.
    realCreateDIBSection = hook.Original();
    ASSERT_NE(realCreateDIBSection, nullptr);
    struct Seen {
        std::string size;
        long long largest = 0;
        COLORREF centre = CLR_INVALID;
        RECT area{};
    } seen[2];
    FileDialogDriver driver([&](HWND window) {
        const char* const names[] = {"large.jpg", "large.png"};
        const char* const sizes[] = {"2000 x 1500", "2000 x 1400"};
        for (int i = 0; i < 2; ++i) {
            // Reset for each picture, so the second does not inherit the maximum of the first. If
            // a selection fails, the entry keeps its defaults and the checks on it fail.
            largestDib = 0;
            if (!FileDialogDriver::SelectInList(window, names[i]))
                continue;
            // Waits for the exact size and not just for some text, because the previous picture's
            // size may still be there right after the selection.
            seen[i].size =
                FileDialogDriver::WaitForText(window, TOpenPictureDialog::PreviewSizeId,
                                              [&](const std::string& t) { return t == sizes[i]; });
            // Read once the size is on show and before the next selection starts another decode.
            seen[i].largest = largestDib;
            HWND preview = FileDialogDriver::Control(window, TOpenPictureDialog::PreviewPictureId);
            GetClientRect(preview, &seen[i].area);
            UpdateWindow(preview);
            HDC dc = GetDC(preview);
            seen[i].centre = GetPixel(dc, seen[i].area.right / 2, seen[i].area.bottom / 2);
            ReleaseDC(preview, dc);
        }
        FileDialogDriver::Cancel(window);
    });
    dialog->Execute();
    ASSERT_TRUE(driver.Finished());
    const COLORREF colours[] = {RGB(30, 160, 220), RGB(220, 60, 30)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "JPEG" : "PNG");
        EXPECT_EQ(seen[i].size, i == 0 ? "2000 x 1500" : "2000 x 1400");
        const long long area = static_cast<long long>(seen[i].area.right) * seen[i].area.bottom;
        // Zero would mean that the hook saw no bitmap at all, and the upper limit alone would then
        // pass. That limit allows the preview's own area or an eighth of the JPEG, 2000 / 8 = 250
        // by 1500 / 8 rounded up to 188, which is 47,000 pixels against 3,000,000 for the whole
        // picture.
        EXPECT_GT(seen[i].largest, 0);
        // libjpeg's 1/8 covers the preview; the scaler makes exactly what it shows.
        EXPECT_LE(seen[i].largest, std::max(area, 250LL * 188)) << seen[i].largest;
        EXPECT_NEAR(GetRValue(colours[i]), GetRValue(seen[i].centre), 3);
        EXPECT_NEAR(GetGValue(colours[i]), GetGValue(seen[i].centre), 3);
        EXPECT_NEAR(GetBValue(colours[i]), GetBValue(seen[i].centre), 3);
    }
}

namespace {

constexpr int RedBox = FileDialogDriver::RedBox;
constexpr int AddCustomButton = FileDialogDriver::AddCustomButton;
constexpr auto Press = &FileDialogDriver::Press;
constexpr auto TypeColour = &FileDialogDriver::TypeColour;

COLORREF firstCustomSeen = 0;
// Notes the first custom colour the dialog is started with, before the platform can change the
// array, and then shows the real dialog.
BOOL WINAPI ChooseColorSeeingCustomColours(LPCHOOSECOLORW parameters)
{
    firstCustomSeen = parameters->lpCustColors[0];
    return ChooseColorW(parameters);
}

// The real dialog asked for a template that is not there: the platform cannot show it.
BOOL WINAPI ChooseColorThatCannotShow(LPCHOOSECOLORW parameters)
{
    // The flag makes the platform look for the named template in this program's module. The lookup
    // fails, so the call returns false for a reason other than cancelling.
    parameters->Flags |= CC_ENABLETEMPLATE;
    // The structure declares this field as a window handle although it takes a module here, hence
    // the cast.
    parameters->hInstance = reinterpret_cast<HWND>(GetModuleHandleA(nullptr));
    parameters->lpTemplateName = L"NoSuchColourTemplate";
    return ChooseColorW(parameters);
}

// Each test gets a fresh dialog without an owner. The replaced function is set through the class
// and not through the dialog, so it would outlast the dialog and is reset with null after each
// test.
class ColorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        dialog = new TColorDialog(nullptr);
    }
    void TearDown() override
    {
        TColorDialog::SetChooseColor(nullptr);
        delete dialog;
    }
    TColorDialog* dialog = nullptr;
};

} // namespace

TEST_F(ColorDialogTest, ConfirmedPickReplacesTheColourAndCustomColoursLastBetweenRuns)
{
    dialog->SetColor(clRed);
    COLORREF shownFirst = 0;
    FileDialogDriver driver(
        [&](HWND window) {
            // The red box holds one channel as a number, and clRed has 255 there.
            shownFirst = GetDlgItemInt(window, RedBox, nullptr, FALSE);
            TypeColour(window, RGB(10, 200, 30));
            // The typed colour is added to the custom colours before confirming, so the run has
            // two results: the colour picked and the first custom entry.
            Press(window, AddCustomButton);
            Press(window, IDOK);
        },
        RedBox);
    EXPECT_TRUE(dialog->Execute());
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(shownFirst, 255u) << "the dialog opens with the given colour";
    EXPECT_EQ(dialog->Color(), static_cast<TColor>(RGB(10, 200, 30)));
    EXPECT_EQ(dialog->CustomColors()[0], RGB(10, 200, 30));

    TColorDialog::SetChooseColor(ChooseColorSeeingCustomColours);
    // Nothing is typed this time, so confirming must give back the colour of the first run.
    FileDialogDriver again([](HWND window) { Press(window, IDOK); }, RedBox);
    EXPECT_TRUE(dialog->Execute());
    EXPECT_TRUE(again.Finished());
    EXPECT_EQ(firstCustomSeen, RGB(10, 200, 30)) << "the next run starts with them";
    EXPECT_EQ(dialog->Color(), static_cast<TColor>(RGB(10, 200, 30)));
}

TEST_F(ColorDialogTest, CancelLeavesTheColourAndAFailedDialogIsAnError)
{
    dialog->SetColor(clBlue);
    FileDialogDriver driver(
        [](HWND window) {
            // A colour is typed before cancelling, so the check below shows that it is dropped and
            // not merely that nothing changed.
            TypeColour(window, RGB(1, 2, 3));
            Press(window, IDCANCEL);
        },
        RedBox);
    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(dialog->Color(), clBlue);

    TColorDialog::SetChooseColor(ChooseColorThatCannotShow);
    // A dialog that cannot be shown must not look like a cancelled one, which returns false. No
    // driver is needed, as no window appears.
    EXPECT_THROW(dialog->Execute(), EOSError);
    EXPECT_EQ(dialog->Color(), clBlue);
}
