// The clock window's background picture: loading by extension, failed loads, the picture dialog
// and the commands that size the window after the picture.
#include "ClockFixture.h"
#include "support/FileDialogDriver.h"
#include "support/PictureFiles.h"
#include "support/PictureWriters.h"
#include "support/QimTest.h"
#include "toolkit/Bitmap.h"
#include "toolkit/GraphicFiles.h"
#include "toolkit/Jpeg.h"
#include "toolkit/SysUtils.h"
#include "toolkit/WicImage.h"
#include "toolkit/logic/JpegSamples.h"

#include <gtest/gtest.h>

#include <dlgs.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each call gives the bytes of a whole JPEG in memory. Tests write them under names of their
// choice, so a file's name and its content can be varied separately.
std::vector<unsigned char> Jpeg(int width, int height)
{
    return jpegsamples::Encode(width, height, jpegsamples::NoisePixel, {.quality = 60});
}

// RGB keeps only the low byte of each part, so in pictures wider or taller than 256 pixels the
// gradient starts again: column 256 looks like column 0.
std::vector<unsigned char> Bmp(int width, int height)
{
    return BitmapFile(width, height, [](int x, int y) { return RGB(x, y, 99); });
}

// Every test starts with a form from ClockFixture and reads the outcome from the globals
// BackgroundFileName, ImageWidth and ImageHeight and from the graphic held by Image1. Errors reach
// a test in two ways: Load lets them through as exceptions, while those the application handles
// are counted in errorsShown.
class PictureTest : public ClockFixture {
protected:
    void SetUp() override
    {
        // A file dialog can change the process's current directory. It is noted before anything
        // else runs and put back last in TearDown, so no later test starts in this test's
        // temporary folder, which goes when the members are destroyed.
        GetCurrentDirectoryA(sizeof directory_, directory_);
        ClockFixture::SetUp();
        // Takes the application's place in reporting errors, so a test can check how many there
        // were and what the last one said.
        Application->OnException = [this](TObject*, const std::string& message) {
            ++errorsShown;
            lastError = message;
        };
    }
    void TearDown() override
    {
        // The handler holds this, so it must be gone before the fixture is destroyed.
        Application->OnException = nullptr;
        ClockFixture::TearDown();
        SetCurrentDirectoryA(directory_);
    }

    // Loads a picture through ImageLoad, as the window does at start.
    void Load(const std::string& path)
    {
        // The name is set before the load, so it stays set when ImageLoad throws. After a failed
        // Load, BackgroundFileName names the broken file although the earlier picture is still
        // shown.
        BackgroundFileName = path;
        form->ImageLoad();
    }
    // The pointer belongs to the form's picture. Tests keep it to compare identity: the same
    // pointer after a load means that the graphic was not replaced.
    TGraphic* Shown() const { return form->Image1->Picture()->Graphic(); }

    TempFolder folder;
    // Counts only errors that reach Application->OnException. A test that repeats a step sets it
    // back to 0 itself.
    int errorsShown = 0;
    std::string lastError;

private:
    char directory_[MAX_PATH] = {};
};

} // namespace

TEST_F(PictureTest, EachKindLoadsInEveryLetterCaseWithItsNaturalSize)
{
    enum Kind { jpeg, bmp, png };
    struct Case {
        const char* name;
        Kind kind;
    };
    // ".JPE" is how the short name of a ".jpeg" file ends.
    // ".jfif" (how browsers save JPEGs) and ".dib" are the JPEG and bitmap decoders' too.
    const Case cases[] = {
        {"a.jpg", jpeg}, {"b.JPG", jpeg},  {"c.jpeg", jpeg},      {"d.JPEG", jpeg},
        {"e.Jpg", jpeg}, {"f.jPeG", jpeg}, {"g.bmp", bmp},        {"h.BMP", bmp},
        {"i.Bmp", bmp},  {"j.jpe", jpeg},  {"PHOTO~1.JPE", jpeg}, {"k.png", png},
        {"l.PNG", png},  {"m.jfif", jpeg}, {"n.JFIF", jpeg},      {"o.dib", bmp},
    };
    // The size grows by one per case, from 21 x 28 for the first to 36 x 43 for the last. A
    // picture left over from the case before has the wrong size and is noticed, and the extra 7
    // shows up swapped sides.
    int size = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++size;
        const std::string path = folder.Write(
            c.name, c.kind == jpeg  ? Jpeg(size, size + 7)
                    : c.kind == bmp ? Bmp(size, size + 7)
                                    : PngFile(size, size + 7, PngKind::Rgba8, [](int x, int y) {
                                          return Rgba{static_cast<unsigned char>(x), 0,
                                                      static_cast<unsigned char>(y), 255};
                                      }));
        ASSERT_NO_THROW(Load(path));
        EXPECT_EQ(size, ImageWidth);
        EXPECT_EQ(size + 7, ImageHeight);
        // Shown() is dereferenced from here on, so a missing graphic has to end the test.
        ASSERT_NE(nullptr, Shown());
        EXPECT_EQ(size, Shown()->Width());
        // The three casts are each compared with the expected kind, so exactly one of them may
        // succeed. A JPEG loaded through the general decoder would fail here even though its size
        // is right.
        EXPECT_EQ(c.kind == jpeg, dynamic_cast<TJPEGImage*>(Shown()) != nullptr);
        EXPECT_EQ(c.kind == bmp, dynamic_cast<TBitmap*>(Shown()) != nullptr);
        EXPECT_EQ(c.kind == png, dynamic_cast<TWICImage*>(Shown()) != nullptr);
    }
}

TEST_F(PictureTest, NamesWithoutAPictureExtensionLoadNothing)
{
    Load(folder.Write("first.jpg", Jpeg(40, 30)));
    // The files below are 60 x 50 against 40 x 30 here, so a wrongly accepted name would show in
    // the size as well as in the pointer.
    TGraphic* first = Shown();
    // Each file holds a good JPEG; only the name decides.
    const char* const names[] = {"picture.txt", "my.pics\\photo", "noextension", "photo.jpg.txt",
                                 "photo.jp",    "photo.png.txt",  "photo.pn"};
    // The names probe how the extension is found: a dot that stands in the folder and not in the
    // file name, no dot at all, a picture extension that is not the last one, and extensions one
    // letter short.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(Load(folder.Write(name, Jpeg(60, 50))));
        EXPECT_EQ(40, ImageWidth);
        EXPECT_EQ(30, ImageHeight);
        EXPECT_EQ(first, Shown());
    }
}

TEST_F(PictureTest, AFailedLoadKeepsThePictureShownAndItsSizeAndPassesTheErrorOn)
{
    Load(folder.Write("good.bmp", Bmp(40, 30)));
    TGraphic* good = Shown();
    // The content starts as a JPEG does and stops after six bytes, so the load fails inside the
    // decoder and not over the name.
    const std::string broken = folder.Write("broken.jpg", {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43});
    const std::string notBitmap = folder.Write("text.bmp", {'h', 'e', 'l', 'l', 'o'});
    // Missing files and unreadable ones must raise the same exception type, so callers need to
    // catch only one.
    const std::string names[] = {folder.File("missing.jpg"), folder.File("missing.bmp"), broken,
                                 notBitmap};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Load(name), EInvalidGraphic);
        EXPECT_EQ(40, ImageWidth);
        EXPECT_EQ(30, ImageHeight);
        EXPECT_EQ(good, Shown());
        // The same pointer alone would not prove that the picture survived, since a failed load
        // could have cleared the graphic in place.
        EXPECT_FALSE(Shown()->Empty());
    }
    // An empty file is an empty picture, not an error.
    for (const char* name : {"empty.jpg", "empty.BMP"}) {
        SCOPED_TRACE(name);
        // Loaded anew for each name. Otherwise the second empty file would find the size already
        // at 0 x 0 and prove nothing.
        Load(folder.Write("good.bmp", Bmp(40, 30)));
        EXPECT_NO_THROW(Load(folder.Write(name, {})));
        EXPECT_EQ(0, ImageWidth);
        EXPECT_EQ(0, ImageHeight);
        EXPECT_TRUE(Shown()->Empty());
    }
}

TEST_F(PictureTest, ChoosingABrokenFileKeepsThePictureItsNameAndTheWindowAndSaysSoOnce)
{
    const std::string good = folder.Write("good.jpg", Jpeg(40, 30));
    const std::vector<unsigned char> photo = Jpeg(64, 48);
    // Half of a real photo has intact headers and a size that can be read, but its pixel data ends
    // early. This fails later than a file that is no picture at all.
    const std::vector<unsigned char> cutShort(photo.begin(), photo.begin() + photo.size() / 2);
    const std::pair<const char*, std::vector<unsigned char>> broken[] = {
        {"cut short.jpg", cutShort},
        {"not a picture.png", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        Load(good);
        // Gives the window the size that belongs to the good picture, so a resize after the failed
        // choice would show in the comparison of before and after.
        form->pomGSAClick(nullptr);
        TGraphic* shown = Shown();
        const RECT before = WindowRect(form->Handle());
        // Each broken file must cause exactly one report, so the count starts again per file.
        errorsShown = 0;
        const std::string path = folder.Write(name, bytes);
        std::string preset;
        // The driver must exist before the click below: the dialog is modal, and pomBGCClick does
        // not return until something has closed it.
        FileDialogDriver driver([&](HWND dialog) {
            // Waits until the file name box holds text, as an empty one read too early would say
            // nothing about the name the dialog starts with.
            preset = FileDialogDriver::WaitForText(dialog, cmb13,
                                                   [](const std::string& t) { return !t.empty(); });
            FileDialogDriver::TypeAndOpen(dialog, path);
        });
        // Unlike Load, this path must not throw. The failure has to arrive at
        // Application->OnException, where it is counted.
        form->pomBGCClick(form->pomBGC);
        // Checked before preset is read, because the driver's callback fills it by reference.
        ASSERT_TRUE(driver.Finished());
        EXPECT_EQ("good.jpg", preset) << "the dialog starts at the background picture";
        EXPECT_EQ(good, BackgroundFileName);
        EXPECT_EQ(40, ImageWidth);
        EXPECT_EQ(30, ImageHeight);
        EXPECT_EQ(shown, Shown());
        EXPECT_FALSE(Shown()->Empty());
        const RECT after = WindowRect(form->Handle());
        EXPECT_TRUE(EqualRect(&before, &after));
        EXPECT_EQ(1, errorsShown);
        EXPECT_NE(lastError.find(name), std::string::npos) << lastError;
    }
}

TEST_F(PictureTest, TheDialogLoadsAChosenPictureTakesAnyOtherNameAndCancelChangesNothing)
{
    const std::string chosen = folder.Write("chosen.bmp", Bmp(50, 20));
    Load(folder.Write("start.jpg", Jpeg(40, 30)));

    FileDialogDriver choose([&](HWND dialog) { FileDialogDriver::TypeAndOpen(dialog, chosen); });
    form->pomBGCClick(form->pomBGC);
    ASSERT_TRUE(choose.Finished());
    EXPECT_EQ(chosen, BackgroundFileName);
    EXPECT_EQ(50, ImageWidth);
    EXPECT_EQ(20, ImageHeight);
    TGraphic* shown = Shown();

    // Only the path is made here and no file is written. The dialog must still accept the name,
    // and as its extension is no picture's, the name is taken over while the picture stays.
    const std::string notes = folder.File("notes.txt");
    FileDialogDriver typeText([&](HWND dialog) { FileDialogDriver::TypeAndOpen(dialog, notes); });
    form->pomBGCClick(form->pomBGC);
    ASSERT_TRUE(typeText.Finished());
    EXPECT_EQ(notes, BackgroundFileName);
    EXPECT_EQ(50, ImageWidth);
    EXPECT_EQ(20, ImageHeight);
    EXPECT_EQ(shown, Shown());

    FileDialogDriver cancel([](HWND dialog) { FileDialogDriver::Cancel(dialog); });
    form->pomBGCClick(form->pomBGC);
    ASSERT_TRUE(cancel.Finished());
    // Still the name typed before, so cancelling neither restores an older name nor clears this
    // one.
    EXPECT_EQ(notes, BackgroundFileName);
    EXPECT_EQ(50, ImageWidth);
    EXPECT_EQ(shown, Shown());
    // Covers all three dialogs above, as the count is not reset between them.
    EXPECT_EQ(0, errorsShown);
}

TEST_F(PictureTest, SizingCommandsSetTheClientAreaFromTheNaturalSize)
{
    Load(folder.Write("wide.jpg", Jpeg(641, 481)));
    const int left = form->Left(), top = form->Top();
    struct Step {
        void (TfrmMain::*command)(TObject*);
        int width;
        int height;
    };
    // Each command must start from the natural size and not from the present window: half after 75
    // % gives 641 / 2 = 320, not 240. The odd sides also fix the rounding, since 641 / 4 * 3 is
    // 160 * 3 = 480 in whole numbers.
    const Step steps[] = {{&TfrmMain::pomGSAClick, 641, 481},
                          {&TfrmMain::pom75Click, 480, 360},
                          {&TfrmMain::pomHalfClick, 320, 240}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.width);
        (form->*step.command)(nullptr);
        RECT client{};
        GetClientRect(form->Handle(), &client);
        // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
        EXPECT_EQ(step.width, client.right);
        EXPECT_EQ(step.height, client.bottom);
        EXPECT_EQ(left, form->Left());
        EXPECT_EQ(top, form->Top());
    }
    // 75 % divides before it multiplies: 643 x 483 gives 480 x 360, not 482 x 362.
    Load(folder.Write("odd.bmp", Bmp(643, 483)));
    form->pom75Click(nullptr);
    EXPECT_EQ(480, form->ClientWidth());
    EXPECT_EQ(360, form->ClientHeight());
}

TEST_F(PictureTest, APhotoIsKeptAsFineAsTheWindowShowsAndTheMenuSizesItByItsOwnSize)
{
    // Stripes two pixels wide: decoded at 1/2 they alternate pixel by pixel, at 1/4 they are grey.
    const std::string path =
        folder.Write("photo.jpg", jpegsamples::Encode(1240, 960, [](int x, int) {
                         // Two white columns, then two black ones: x = 0 and 1 give 255, x = 2 and
                         // 3 give 0.
                         const unsigned char v = x / 2 % 2 ? 0 : 255;
                         return jpegsamples::Rgb{v, v, v};
                     }));
    // The window gets its size before the load, because the load picks the scale by it.
    form->SetClientWidth(162);
    form->SetClientHeight(122);
    Load(path);
    // With the file gone, the finer scales asked for below can only come from data the picture
    // holds itself.
    ASSERT_TRUE(DeleteFileW(Wide(path).c_str())) << "the picture no longer needs its file";
    auto* photo = dynamic_cast<TJPEGImage*>(Shown());
    ASSERT_NE(nullptr, photo);
    EXPECT_EQ(4, photo->Scale()) << "1/8 would be 155 x 120, less than the window";
    EXPECT_EQ(1240, ImageWidth);
    EXPECT_EQ(960, ImageHeight);

    struct Step {
        TMenuItem* TfrmMain::*item;
        int width, height, scale;
    };
    // The steps go from small to large, so each needs at least as fine a scale as the one before.
    // Half is 1240 / 2 = 620, just what scale 2 gives. For 930 that is too narrow, so scale 1 is
    // needed and the picture is drawn smaller.
    const Step steps[] = {{&TfrmMain::pomHalf, 620, 480, 2},
                          {&TfrmMain::pom75, 930, 720, 1},
                          {&TfrmMain::pomGSA, 1240, 960, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.width);
        (form->*step.item)->Click();
        EXPECT_EQ(step.width, form->ClientWidth());
        EXPECT_EQ(step.height, form->ClientHeight());
        // The finer picture may arrive after the click has returned, so messages are pumped until
        // the scale changes or five seconds pass.
        EXPECT_TRUE(
            PumpUntil([&] { return photo->Scale() == step.scale; }, std::chrono::seconds(5)));
        if (step.width * step.scale != 1240)
            continue; // stretched, not one to one
        const std::unique_ptr<Dib24> shot = SaveScreenshot(form->Handle(), "photo");
        // Below the clock lines: stripes, not the grey of a coarser scale.
        int sharp = 0;
        // Compares 40 pairs of neighbours. At scale 1 the colour changes at every second pixel,
        // about 20 times, and at scale 2 at every pixel, about 40 times. An even grey gives 0, so
        // more than 15 tells stripes from grey.
        for (int x = 100; x < 140; ++x)
            sharp +=
                std::abs(GetRValue(shot->Pixel(x, 100)) - GetRValue(shot->Pixel(x + 1, 100))) > 100;
        EXPECT_GT(sharp, 15);
    }
    // The natural size must not follow the scale the picture happens to be decoded at.
    EXPECT_EQ(1240, ImageWidth);
}

TEST_F(PictureTest, APngIsKeptAsFineAsTheWindowShowsAndTheMenuSizesItByItsOwnSize)
{
    const std::string path = folder.Write(
        "large.png", PngFile(1240, 960, PngKind::Rgba8, [](int x, int y) {
            return Rgba{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7, 255};
        }));
    form->SetClientWidth(162);
    form->SetClientHeight(122);
    Load(path);
    ASSERT_TRUE(DeleteFileW(Wide(path).c_str())) << "the picture no longer needs its file";
    auto* picture = dynamic_cast<TWICImage*>(Shown());
    ASSERT_NE(nullptr, picture);
    // The kept size covers the window in the picture's proportions. The width decides: 162 * 960 /
    // 1240 is 125.4, rounded up to 126, which is more than the 122 needed. Fitting the height
    // would leave the width short.
    EXPECT_EQ(picture->KeptSize().cx, 162);
    EXPECT_EQ(picture->KeptSize().cy, 126);
    EXPECT_EQ(1240, ImageWidth);
    EXPECT_EQ(960, ImageHeight);
    form->pomHalf->Click();
    EXPECT_EQ(620, form->ClientWidth());
    EXPECT_EQ(480, form->ClientHeight());
    // As with the photo, the larger version has to be made without the file and may come after the
    // click.
    EXPECT_TRUE(PumpUntil([&] { return picture->KeptSize().cx == 620; }, std::chrono::seconds(5)));
    EXPECT_EQ(picture->KeptSize().cy, 480);
}

// Every extension that loads is in the first entry, selected first; the JPEG and bitmap entries
// follow, then one entry per further format.
TEST_F(PictureTest, TheDialogFilterListsEveryFormatThatLoads)
{
    const std::string filter = PictureDialogFilter();
    std::vector<std::string> parts;
    // Splits the filter at each bar. For the last part end is npos, so the length passed to substr
    // is far too large, and substr cuts it to what is left.
    for (size_t start = 0;;) {
        const size_t end = filter.find('|', start);
        parts.push_back(filter.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::vector<TPictureFormat>& formats = TWICImage::Formats();
    // Each entry has two parts, a description and its patterns. Three fixed entries come before
    // those of the further formats.
    ASSERT_EQ(parts.size(), 2 * (3 + formats.size()));
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins this way.
    EXPECT_EQ(parts[0].rfind(Utf8(u8"画像ファイル ("), 0), 0u);
    EXPECT_EQ(parts[0], Utf8(u8"画像ファイル (") + parts[1] + ")");
    EXPECT_EQ(parts[2], "JPEG Image File (*.jpg,*.jpeg)");
    EXPECT_EQ(parts[3].rfind("*.jpg;*.jpeg;", 0), 0u);
    EXPECT_EQ(parts[4], "Bitmap (*.bmp)");
    EXPECT_EQ(parts[5].rfind("*.bmp", 0), 0u);
    // Semicolons are put around the list so that a search for ";*.jpe;" finds only the whole
    // pattern and not the start of "*.jpeg", and so that the first and last patterns can be found
    // too.
    const std::string all = ";" + parts[1] + ";";
    // The further extensions of the JPEG and bitmap decoders are listed with their formats.
    for (const char* pattern : {"*.jpg", "*.jpeg", "*.jpe", "*.jfif", "*.bmp", "*.dib", "*.png",
                                "*.gif", "*.tif", "*.tiff", "*.ico"})
        EXPECT_NE(all.find(std::string(";") + pattern + ";"), std::string::npos) << pattern;
    EXPECT_NE((";" + parts[3] + ";").find(";*.jfif;"), std::string::npos);
    EXPECT_NE((";" + parts[5] + ";").find(";*.dib;"), std::string::npos);
    for (size_t i = 0; i < formats.size(); ++i) {
        // The first six parts belong to the fixed entries, so format 0 has its description in
        // parts[6] and its patterns in parts[7].
        const std::string& patterns = parts[6 + 2 * i + 1];
        EXPECT_EQ(parts[6 + 2 * i], formats[i].Name + " (" + patterns + ")");
        for (const std::string& extension : formats[i].Extensions) {
            EXPECT_NE(patterns.find("*" + extension), std::string::npos);
            EXPECT_NE(all.find(";*" + extension + ";"), std::string::npos);
            // What the filter offers loads.
            EXPECT_NE(NewGraphicForFile("x" + extension), nullptr) << extension;
        }
    }
}

TEST_F(PictureTest, WithoutAPictureTheSizingCommandsLeaveTheWindowAsItIs)
{
    // As at a start whose picture did not load.
    ImageWidth = ImageHeight = 0;
    form->SetBounds(30, 40, 200, 150);
    const RECT before = WindowRect(form->Handle());
    for (TMenuItem* item : {form->pomGSA, form->pom75, form->pomHalf}) {
        SCOPED_TRACE(item->Name());
        item->Click();
        const RECT after = WindowRect(form->Handle());
        EXPECT_TRUE(EqualRect(&before, &after));
    }
}

// A picture far larger than the screen: each command gives a window that fits the work area of
// its monitor with the picture's proportions, at the DPIs a monitor may have.
TEST_F(PictureTest, SizingCommandsOnAPictureLargerThanTheScreenGiveAWindowThatFits)
{
    // 96 is 100 % scaling and 144 is 150 %.
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        if (dpi != 96)
            SendDpiChanged(form->Handle(), 96, dpi);
        // Only the two globals are set, as the commands size by them. No picture of 24 million
        // pixels has to be made, and even its half is 3000 x 2000.
        ImageWidth = 6000;
        ImageHeight = 4000;
        for (TMenuItem* TfrmMain::*item :
             {&TfrmMain::pomHalf, &TfrmMain::pom75, &TfrmMain::pomGSA}) {
            // Each command starts from the same small window, so none profits from the size and
            // place the one before it left.
            form->SetBounds(200, 150, 162, 122);
            const HMONITOR monitor = MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST);
            MONITORINFO info{};
            // GetMonitorInfoW fails unless cbSize is set first.
            info.cbSize = sizeof info;
            ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
            (form->*item)->Click();
            const RECT window = WindowRect(form->Handle());
            RECT client{};
            GetClientRect(form->Handle(), &client);
            EXPECT_GE(window.left, info.rcWork.left);
            EXPECT_GE(window.top, info.rcWork.top);
            EXPECT_LE(window.right, info.rcWork.right);
            EXPECT_LE(window.bottom, info.rcWork.bottom);
            // With MONITOR_DEFAULTTONULL a window that lies off every monitor gives null, so this
            // also shows that it did not jump to another one.
            EXPECT_EQ(monitor, MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONULL));
            // As large as fits: one side reaches across the work area.
            EXPECT_TRUE(window.right - window.left >= info.rcWork.right - info.rcWork.left - 2 ||
                        window.bottom - window.top >= info.rcWork.bottom - info.rcWork.top - 2);
            // 6000 / 4000 is 1.5. The client area is measured, not the window, since the frame
            // would distort the proportions.
            EXPECT_NEAR(1.5, double(client.right) / client.bottom, 0.01);
        }
        // A picture that fits keeps its size, and the window its place.
        ImageWidth = 300;
        ImageHeight = 200;
        form->SetBounds(200, 150, 162, 122);
        form->pomGSA->Click();
        EXPECT_EQ(300, form->ClientWidth());
        EXPECT_EQ(200, form->ClientHeight());
        EXPECT_EQ(200, form->Left());
        EXPECT_EQ(150, form->Top());
        // Takes the form back to 96, the DPI it had before this round.
        if (dpi != 96)
            SendDpiChanged(form->Handle(), dpi, 96);
    }
}

// Photos as cameras keep them: stored turned, with the Exif tag saying how to view them.
TEST_F(PictureTest, PhotosWithAnOrientationTagShowUprightAndSizeByTheirUprightSize)
{
    // The sides differ so that a picture turned wrongly also has the wrong size, and each quarter
    // is 16 x 24, so the colours meet at the edges of JPEG's 8 x 8 blocks.
    constexpr int width = 32, height = 48;
    // The two text lines would otherwise cover some of the pixels that are sampled.
    form->shlTime->SetVisible(false);
    form->shlIT->SetVisible(false);
    // A failed ASSERT in here leaves only the lambda, so the loops go on with the next
    // orientation.
    const auto checkCorners = [&] {
        form->pomGSA->Click();
        ASSERT_EQ(width, form->ClientWidth());
        ASSERT_EQ(height, form->ClientHeight());
        Dib24 client(width, height);
        // The window paints into a bitmap in memory, so nothing that covers it on the screen can
        // get into the result.
        SendMessageA(form->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(client.DC()),
                     PRF_CLIENT);
        // The points lie two pixels inside each corner, in the order of BlockColors: top left, top
        // right, bottom left, bottom right. A turn or a mirroring puts at least two colours in the
        // wrong place.
        const POINT corners[] = {{2, 2}, {width - 3, 2}, {2, height - 3}, {width - 3, height - 3}};
        for (int quarter = 0; quarter < 4; ++quarter) {
            const COLORREF seen = client.Pixel(corners[quarter].x, corners[quarter].y);
            const jpegsamples::Rgb expected = jpegsamples::BlockColors[quarter];
            // JPEG changes colours slightly, so each channel may be off by up to 16.
            EXPECT_NEAR(expected.r, GetRValue(seen), 16) << "quarter " << quarter;
            EXPECT_NEAR(expected.g, GetGValue(seen), 16) << "quarter " << quarter;
            EXPECT_NEAR(expected.b, GetBValue(seen), 16) << "quarter " << quarter;
        }
    };
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (bool bigEndian : {false, true}) {
            // MM and II are the marks for the two byte orders in which the tag's data can be
            // stored. Both must be read alike.
            SCOPED_TRACE(std::to_string(orientation) + (bigEndian ? " MM" : " II"));
            Load(folder.Write("photo.jpg",
                              jpegsamples::OrientedPhoto(width, height, orientation, bigEndian,
                                                         jpegsamples::Quarters(width, height))));
            EXPECT_EQ(width, ImageWidth);
            EXPECT_EQ(height, ImageHeight);
            checkCorners();
        }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("TIFF " + std::to_string(orientation));
        // Orientations 5 to 8 include a quarter turn, so the 32 x 48 picture is stored as 48 x 32.
        const bool swapped = orientation >= 5;
        const int storedWidth = swapped ? height : width, storedHeight = swapped ? width : height;
        const auto quarters = jpegsamples::Quarters(width, height);
        Load(folder.Write("photo.tif",
                          TiffFile({{storedWidth, storedHeight,
                                     [&](int x, int y) {
                                         // Works backwards: for each stored pixel it asks where
                                         // that pixel is seen upright and takes the colour of that
                                         // place. A correct reader then shows the same quarters
                                         // for all eight values.
                                         const auto [ux, uy] = jpegsamples::UprightPlace(
                                             x, y, storedWidth, storedHeight, orientation);
                                         const jpegsamples::Rgb c = quarters(ux, uy);
                                         return Rgba{c.r, c.g, c.b, 255};
                                     },
                                     orientation}})));
        EXPECT_EQ(width, ImageWidth);
        EXPECT_EQ(height, ImageHeight);
        checkCorners();
    }
    // A portrait photo behind a small window is decoded at the scale its upright size needs:
    // 600 x 400 stored pixels are 150 x 100 at 1/4, which cover a 100 x 150 window turned.
    form->SetClientWidth(100);
    form->SetClientHeight(150);
    Load(folder.Write("portrait.jpg", jpegsamples::OrientedPhoto(400, 600, 6, false,
                                                                 jpegsamples::Quarters(400, 600))));
    auto* photo = dynamic_cast<TJPEGImage*>(Shown());
    ASSERT_NE(nullptr, photo);
    // At 1/8 the upright photo would be 50 x 75, too small. Had the scale been chosen from the
    // stored sides, 150 x 100 would not reach the window's height of 150, and the answer would be
    // 2.
    EXPECT_EQ(4, photo->Scale());
    EXPECT_EQ(400, ImageWidth);
    EXPECT_EQ(600, ImageHeight);
}

namespace {

// The largest working set the process has had, in bytes.
SIZE_T PeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

// An icon whose entries all point at one image behind the directory.
std::vector<unsigned char> IconOfOneImage(int entries, const std::vector<unsigned char>& image)
{
    std::vector<unsigned char> icon = {
        0, 0, 1, 0, static_cast<unsigned char>(entries), static_cast<unsigned char>(entries >> 8)};
    // The image follows a header of 6 bytes and 16 bytes per entry. With three entries it starts
    // at 6 + 48 = 54.
    const std::uint32_t at = 6 + 16 * static_cast<std::uint32_t>(entries);
    const std::uint32_t size = static_cast<std::uint32_t>(image.size());
    // Every entry gets the same size and offset, written with the low byte first.
    for (int i = 0; i < entries; ++i)
        icon.insert(icon.end(),
                    {0, 0, 0, 0, 1, 0, 32, 0, static_cast<unsigned char>(size),
                     static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size >> 16),
                     static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(at),
                     static_cast<unsigned char>(at >> 8), static_cast<unsigned char>(at >> 16),
                     static_cast<unsigned char>(at >> 24)});
    icon.insert(icon.end(), image.begin(), image.end());
    return icon;
}

} // namespace

// Pictures whose few hundred kilobytes claim more pixels than memory holds are refused from their
// headers, before the platform's decoder inflates them.
TEST_F(PictureTest, AGiantPictureIsRefusedFastWithoutDecodingIt)
{
    // 16000 x 16000 is 256 million pixels, about 1 GB at four bytes each, yet a single colour
    // packs into very little.
    const std::vector<unsigned char> giant = BlackPngFile(16000, 16000);
    ASSERT_LT(giant.size(), 1u << 20);
    // Three ways to claim too much: one huge image, an icon that points at it three times, and an
    // icon that is large only through its number of entries.
    const std::pair<const char*, std::vector<unsigned char>> files[] = {
        {"giant.png", giant},
        {"giant.ico", IconOfOneImage(3, giant)},
        {"many.ico", IconOfOneImage(65535, BlackPngFile(16, 16))},
    };
    Load(folder.Write("good.bmp", Bmp(40, 30)));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = folder.Write(name, bytes);
        // The peak and the time are read after the file is written, so only the load is measured.
        const SIZE_T peak = PeakWorkingSet();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(Load(path), EInvalidGraphic);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // 100 MB is far below the 1 GB that the decoded giant would take, so decoding it even once
        // would stand out.
        EXPECT_LT(PeakWorkingSet() - peak, SIZE_T{100} << 20);
        EXPECT_EQ(40, ImageWidth);
    }
}

namespace {

// WCAG's relative luminance of an sRGB colour.
double Luminance(COLORREF colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(colour)) + 0.7152 * channel(GetGValue(colour)) +
           0.0722 * channel(GetBValue(colour));
}

// The order of the colours does not matter. The result runs from 1 for equal colours to 1.05 /
// 0.05 = 21 for black and white, and the added 0.05 keeps black from dividing by zero.
double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The picture shipped beside the program fills the default window, and the default text colour
// stands out from every pixel of it behind either line.
TEST_F(PictureTest, TheDefaultLinesReadClearlyOnTheShippedPicture)
{
    // The path is built from the program's own folder, so the test does not depend on the current
    // directory.
    const std::string program = ModuleFileName();
    Load(program.substr(0, program.find_last_of('\\')) + "\\QIM.BMP");
    ASSERT_EQ(ImageWidth, 162);
    ASSERT_EQ(ImageHeight, 122);
    form->SetBounds(0, 0, 162, 122);
    // The picture alone, where the lines stand.
    form->shlTime->SetVisible(false);
    form->shlIT->SetVisible(false);
    Dib24 client(form->ClientWidth(), form->ClientHeight());
    SendMessageA(form->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(client.DC()), PRF_CLIENT);
    for (const TShadowLabel* line : {form->shlTime, form->shlIT}) {
        SCOPED_TRACE(line->Name());
        const RECT bounds = line->BoundsRect();
        // Starts above 21, the highest ratio there is, so the first pixel replaces it.
        double worst = 100;
        // The lines' bounds are in client coordinates and the bitmap starts at the client area's
        // corner, so they can be used as pixel positions directly.
        for (int y = bounds.top; y < bounds.bottom; ++y)
            for (int x = bounds.left; x < bounds.right; ++x)
                worst = std::min(worst, ContrastRatio(line->Font()->Color(), client.Pixel(x, y)));
        // The worst pixel decides, not the average: one light patch behind a digit is enough to
        // make it hard to read.
        EXPECT_GE(worst, 3.0);
    }
}
