// The clock window's background picture and the commands that size the window after it.

#include "app/Main.h"
#include "app/SettingsKeys.h"
#include "app/logic/WindowPlace.h"

#include "toolkit/Bitmap.h"
#include "toolkit/WorkArea.h"
#include "toolkit/GraphicFiles.h"
#include "toolkit/IniFiles.h"
#include "toolkit/SysUtils.h"
#include "toolkit/Threads.h"
#include "toolkit/WicImage.h"
#include "toolkit/logic/DpiScale.h"
#include "toolkit/logic/PictureSize.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A picture file loaded into a new picture object. A failed load leaves the object empty and holds
// the error; no object means the name gives no picture.
struct LoadedPicture {
    std::unique_ptr<TGraphic> picture;
    std::exception_ptr error;
};

LoadedPicture LoadPicture(const std::string& FileName, SIZE Shown)
{
    // A picture that can be decoded smaller is kept only as fine as the window shows it; the
    // sizing commands still get its own size, and a larger window has it decoded again.
    LoadedPicture loaded{NewGraphicForFile(FileName, Shown), nullptr};
    if (!loaded.picture)
        return loaded;
    try {
        loaded.picture->LoadFromFile(FileName);
    } catch (...) {
        loaded.error = std::current_exception();
    }
    return loaded;
}

// Loads a picture on a thread of its own. Whatever the load raises stays with its result: it
// reaches the GUI thread only when the result is taken.
class TPictureReader final : public TThread {
public:
    TPictureReader(std::string FileName, SIZE Shown) : fileName_(std::move(FileName)), shown_(Shown)
    {
        Start();
    }
    ~TPictureReader() override
    {
        Terminate();
        WaitFor();
    }

    const std::string& FileName() const { return fileName_; }
    // Waits for the load; null picture if it could not even begin.
    LoadedPicture Take()
    {
        WaitFor();
        return std::move(loaded_);
    }

protected:
    void Execute() override
    {
        try {
            loaded_ = LoadPicture(fileName_, shown_);
        } catch (...) {
            loaded_ = LoadedPicture{};
        }
    }

private:
    const std::string fileName_;
    const SIZE shown_;
    LoadedPicture loaded_;
};

std::unique_ptr<TPictureReader> pictureReadAhead;

// The picture read ahead, when it was read from this file and kept at the scale a load for this
// size keeps: then it is what loading now would give. Taken or dropped either way.
std::optional<LoadedPicture> TakePictureReadAhead(const std::string& FileName, SIZE Shown)
{
    const std::unique_ptr<TPictureReader> reader = std::move(pictureReadAhead);
    if (!reader || reader->FileName() != FileName)
        return std::nullopt;
    LoadedPicture loaded = reader->Take();
    if (!loaded.picture)
        return std::nullopt;
    if (!KeptForShownSize(*loaded.picture, Shown))
        return std::nullopt;
    return loaded;
}

// The DPI the clock starts at: that of the monitor that holds its saved place, which may differ
// from the main display's.
int StartDpi(const TIniFile& ini)
{
    const TSettingsRead settings(ini);
    const WindowBounds saved = settings.Bounds();
    // As the settings read places the window.
    return PlaceOnScreen(saved.Left, saved.Top, saved.Width, saved.Height, settings.Dpi(saved),
                         ScreenPixelsPerInch(), SystemMonitors())
        .Dpi;
}

} // namespace

std::string PictureFileName(const std::string& Name)
{
    const bool folderRelative =
        !Name.empty() && Name[0] != '\\' && Name[0] != '/' && !(Name.size() > 1 && Name[1] == ':');
    if (!folderRelative || FileExists(Name))
        return Name;
    const std::string program = ModuleFileName();
    const std::string beside =
        program.substr(0, program.size() - ExtractFileName(program).size()) + Name;
    return FileExists(beside) ? beside : Name;
}

void ReadBackgroundPictureAhead() noexcept
{
    try {
        const TIniFile ini(ChangeFileExt(ModuleFileName(), ".INI"), TIniFile::lwNoWait);
        const TSettingsRead settings(ini);
        std::string name = PictureFileName(settings.Text(TSetting::Background));
        // Only a compressed picture is worth a thread; a bitmap is copied in no time. The window's
        // outer size stands for the area that shows it, a little smaller: the size kept is the
        // same or covers it, unless a photograph's scale lies between the two, and then ImageLoad
        // loads again.
        const std::unique_ptr<TGraphic> kind = NewGraphicForFile(name);
        if (!kind || dynamic_cast<TBitmap*>(kind.get()) || !FileExists(name))
            return;
        const int dpi = StartDpi(ini);
        const WindowBounds saved = settings.Bounds();
        const SIZE shown{ScaleToDpi(saved.Width, dpi), ScaleToDpi(saved.Height, dpi)};
        pictureReadAhead = std::make_unique<TPictureReader>(std::move(name), shown);
    } catch (...) {
        // Loaded when the settings are read, as without reading ahead.
    }
}

void DropBackgroundPictureReadAhead() noexcept
{
    pictureReadAhead.reset();
}

void TfrmMain::ImageLoad()
{
    const RECT client = Image1->ScaledClientRect();
    const SIZE shown{client.right, client.bottom};
    const std::string file = PictureFileName(BackgroundFileName);
    std::optional<LoadedPicture> loaded = TakePictureReadAhead(file, shown);
    if (!loaded)
        loaded = LoadPicture(file, shown);
    if (!loaded->picture)
        return;
    // A picture that does not load leaves the one shown and its size as they were.
    if (loaded->error)
        std::rethrow_exception(loaded->error);
    ImageWidth = loaded->picture->Width();
    ImageHeight = loaded->picture->Height();
    // Handed over: a decoded picture is not copied a second time.
    Image1->Picture()->TakeGraphic(std::move(loaded->picture));
}

// The picture dialog's filter: every extension that loads first, then JPEG and bitmap files,
// then one entry per format of the imaging component.
std::string PictureDialogFilter()
{
    const auto patternsOf = [](const std::vector<std::string>& extensions) {
        std::string patterns;
        for (const std::string& extension : extensions)
            patterns += (patterns.empty() ? "*" : ";*") + extension;
        return patterns;
    };
    const std::string jpeg = patternsOf(TWICImage::JpegExtensions());
    const std::string bitmap = patternsOf(TWICImage::BitmapExtensions());
    std::string all = jpeg + ";" + bitmap;
    std::string further;
    for (const TPictureFormat& format : TWICImage::Formats()) {
        const std::string patterns = patternsOf(format.Extensions);
        all += ";" + patterns;
        further += "|" + format.Name + " (" + patterns + ")|" + patterns;
    }
    return Utf8(u8"画像ファイル (") + all + ")|" + all + "|JPEG Image File (*.jpg,*.jpeg)|" + jpeg +
           "|Bitmap (*.bmp)|" + bitmap + further;
}

void TfrmMain::pomBGCClick(TObject*)
{
    if (OpenPictureDialog1->Filter().empty())
        OpenPictureDialog1->SetFilter(PictureDialogFilter());
    OpenPictureDialog1->SetFileName(BackgroundFileName);
    RunModal([this] {
        if (!OpenPictureDialog1->Execute())
            return;
        const std::string previous = BackgroundFileName;
        BackgroundFileName = OpenPictureDialog1->FileName();
        try {
            ImageLoad();
        } catch (const std::exception&) {
            // The window keeps the picture it had, and its name; the user learns why nothing
            // changed.
            const std::string chosen = std::exchange(BackgroundFileName, previous);
            Application->HandleException(std::make_exception_ptr(
                EInvalidGraphic(Utf8(u8"「") + ExtractFileName(chosen) +
                                Utf8(u8"」は画像として読み込めませんでした。"))));
        }
    });
}

namespace {

// Sets the clock's client area to a size that follows the picture: as asked where the window then
// fits the work area of its monitor, else the largest of the same proportions that fits, with the
// window moved onto that work area. Nothing without a picture.
void SetClientSizeForPicture(TfrmMain& Form, int AWidth, int AHeight)
{
    if (ImageWidth <= 0 || ImageHeight <= 0)
        return;
    const HWND window = Form.Handle();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    // The largest outer size in layout pixels whose screen pixels still fit.
    const auto fitting = [&](int pixels) {
        int value = Form.UnscaleValue(pixels);
        while (value > 0 && Form.ScaleValue(value) > pixels)
            --value;
        return value;
    };
    const SIZE frame{Form.Width() - Form.ClientWidth(), Form.Height() - Form.ClientHeight()};
    const PictureSize client =
        PictureSizeWithin(AWidth, AHeight, fitting(work.right - work.left) - frame.cx,
                          fitting(work.bottom - work.top) - frame.cy);
    Form.SetClientWidth(client.width);
    Form.SetClientHeight(client.height);
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const RECT inside = WithinWorkArea(bounds);
    if (inside.left != bounds.left || inside.top != bounds.top)
        Form.Placement()->MoveOntoWorkArea(inside.left, inside.top);
}

} // namespace

void TfrmMain::pomGSAClick(TObject*)
{
    SetClientSizeForPicture(*this, ImageWidth, ImageHeight);
}

void TfrmMain::pom75Click(TObject*)
{
    // Divided before multiplied: 643 gives 480, not 482.
    SetClientSizeForPicture(*this, ImageWidth / 4 * 3, ImageHeight / 4 * 3);
}

void TfrmMain::pomHalfClick(TObject*)
{
    SetClientSizeForPicture(*this, ImageWidth / 2, ImageHeight / 2);
}
