// A camera photo as the clock's background against a picture of the window's size.
//
//   photo_bench write <folder>
//       writes clock folders, each with a picture and a QIM.INI that names it: photo.jpg in
//       "window" (162 x 122, the default window's size), "24MP" (6000 x 4000) and "48MP"
//       (8000 x 6000); photo.png, written by the imaging component's encoder, in "window-png" and
//       "24MP-png" (which also gets a copy of the 24 MP photo.jpg, for the preview); and in
//       "24MP-tag6" the 24 MP photo.jpg with an Exif block that tags it to be turned 90 degrees
//       clockwise, as a phone keeps a portrait photo
//   photo_bench startup <QIM.EXE> <runs> <folder>...
//       copies the clock into each folder and starts them in turn, round after round: the time from
//       CreateProcess until its window is visible, median of the rounds, and when each of its
//       traced start-up steps ended
//   photo_bench paint <folder> <runs>
//       in this process, with the pictures of the folders written above: the picture as the window
//       shows it against a full decode shrunk with an exact area-average filter, the paint cost of
//       one tick and of a full repaint, and the options dialog's opening time
//   photo_bench preview <folder> <runs>
//       the picture dialog opened on the "24MP-png" folder: the time from selecting the 24 MP JPEG
//       or PNG in its list to the preview painted, median of the runs
#include "BenchPhoto.h"
#include "BenchPng.h"
#include "StartProcess.h"
#include "app/Main.h"
#include "app/Option.h"
#include "support/FileDialogDriver.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Forms.h"
#include "toolkit/GraphicFiles.h"
#include "toolkit/Jpeg.h"
#include "toolkit/logic/JpegDecode.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

double Now()
{
    return startprocess::Milliseconds(0, startprocess::Counter());
}

using startprocess::Median;
using startprocess::StepTimes;

// Median of `runs` timings of `work`, in milliseconds.
double Time(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = Now();
        work();
        times.push_back(Now() - start);
    }
    return Median(times);
}

struct Folder {
    const char* name;
    int width;
    int height;
    const char* file;
    bool Jpeg() const { return std::string(file).ends_with(".jpg"); }
};

constexpr Folder Folders[] = {{"window", 162, 122, "photo.jpg"},
                              {"24MP", 6000, 4000, "photo.jpg"},
                              {"48MP", 8000, 6000, "photo.jpg"},
                              {"window-png", 162, 122, "photo.png"},
                              {"24MP-png", 6000, 4000, "photo.png"}};

// The photo with an Exif block of orientation 6 after its start marker, in a clock folder.
void WriteTagged(const std::string& photo, const std::string& folder)
{
    std::vector<unsigned char> data;
    if (FILE* file = std::fopen(photo.c_str(), "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            data.push_back(static_cast<unsigned char>(c));
        std::fclose(file);
    }
    const unsigned char exif[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0,  'M', 'M',
                                  0,    42,   0, 0,  0,   8,   0,   1,   1, 18, 0,   3,
                                  0,    0,    0, 1,  0,   6,   0,   0,   0, 0,  0,   0};
    data.insert(data.begin() + 2, std::begin(exif), std::end(exif));
    CreateDirectoryA(folder.c_str(), nullptr);
    if (FILE* file = std::fopen((folder + "\\photo.jpg").c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
    }
    WritePrivateProfileStringA("BG", "FN", "photo.jpg", (folder + "\\QIM.INI").c_str());
    std::printf("%-10s %5d x %-5d tagged 6\n", "24MP-tag6", 6000, 4000);
}

int Write(const std::string& root)
{
    for (const Folder& folder : Folders) {
        const std::string path = root + "\\" + folder.name;
        const std::string file = path + "\\" + folder.file;
        CreateDirectoryA(path.c_str(), nullptr);
        // About 2.2 bits a pixel, as a camera writes them; a drawing's PNG has no grain.
        if (folder.Jpeg())
            WritePhoto(file, folder.width, folder.height, 93, 8);
        else
            WritePhotoPng(file, folder.width, folder.height, 0);
        WritePrivateProfileStringA("BG", "FN", folder.file, (path + "\\QIM.INI").c_str());
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &attributes);
        std::printf("%-10s %5d x %-5d %6.2f MB\n", folder.name, folder.width, folder.height,
                    attributes.nFileSizeLow / (1024.0 * 1024.0));
    }
    CopyFileA((root + "\\24MP\\photo.jpg").c_str(), (root + "\\24MP-png\\photo.jpg").c_str(),
              FALSE);
    WriteTagged(root + "\\24MP\\photo.jpg", root + "\\24MP-tag6");
    return 0;
}

int Startup(const std::string& exe, int runs, const std::vector<std::string>& folders)
{
    std::vector<std::vector<double>> times(folders.size());
    std::vector<StepTimes> steps(folders.size());
    std::vector<std::string> copies;
    for (const std::string& folder : folders) {
        copies.push_back(folder + "\\QIM.EXE");
        if (!CopyFileA(exe.c_str(), copies.back().c_str(), FALSE)) {
            std::printf("cannot copy the clock into %s\n", folder.c_str());
            return 1;
        }
    }
    for (int round = 0; round < runs; ++round)
        for (size_t i = 0; i < copies.size(); ++i) {
            LONGLONG started = 0;
            const double ms = startprocess::Start(copies[i], "TfrmMain", &started);
            if (ms < 0) {
                std::printf("%s: no window\n", copies[i].c_str());
                return 1;
            }
            times[i].push_back(ms);
            steps[i].AddTrace(copies[i], started);
        }
    const double base = Median(times[0]);
    std::printf("start to visible window, median of %d rounds:\n", runs);
    for (size_t i = 0; i < folders.size(); ++i) {
        const auto [low, high] = std::minmax_element(times[i].begin(), times[i].end());
        std::printf("  %-40s %7.1f ms  x%.2f  (%.1f .. %.1f)\n", folders[i].c_str(),
                    Median(times[i]), Median(times[i]) / base, *low, *high);
    }
    std::printf("each start-up step's end since CreateProcess, median of %d rounds (ms):\n", runs);
    std::printf("  %-34s", "");
    for (const std::string& folder : folders)
        std::printf(" %9s", folder.substr(folder.find_last_of('\\') + 1).c_str());
    std::printf("\n");
    for (const std::string& step : steps[0].Steps()) {
        std::printf("  %-34s", step.c_str());
        for (const StepTimes& times : steps)
            std::printf(" %9.1f", times.MedianOf(step));
        std::printf("\n");
    }
    for (const std::string& copy : copies)
        DeleteFileA(copy.c_str());
    return 0;
}

// Shrinks BGR rows of width x height to `size` columns (across) or rows: each target pixel is the
// mean of the source pixels it covers, partial ones weighted by their share.
template <typename Sample>
std::vector<double> ShrinkAlong(const Sample* source, int width, int height, int size, bool across)
{
    const int from = across ? width : height;
    const int outWidth = across ? size : width, outHeight = across ? height : size;
    std::vector<double> result(size_t(outWidth) * outHeight * 3);
    for (int t = 0; t < size; ++t) {
        const double begin = double(t) * from / size, end = double(t + 1) * from / size;
        for (int other = 0; other < (across ? height : width); ++other)
            for (int c = 0; c < 3; ++c) {
                double sum = 0, total = 0;
                for (int s = static_cast<int>(begin); s < end && s < from; ++s) {
                    const double share = std::min<double>(s + 1, end) - std::max<double>(s, begin);
                    const size_t at =
                        across ? size_t(other) * width + s : size_t(s) * width + other;
                    sum += share * source[at * 3 + c];
                    total += share;
                }
                const size_t to =
                    across ? size_t(other) * outWidth + t : size_t(t) * outWidth + other;
                result[to * 3 + c] = sum / total;
            }
    }
    return result;
}

// The picture decoded whole and shrunk with an exact area average: each target pixel is the mean
// of the source area it covers, partial pixels weighted by their share. BGR rows, no padding.
std::vector<double> AreaAverage(const std::string& path, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> data;
    for (int c; (c = std::fgetc(file)) != EOF;)
        data.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    JpegDecoder decoder(data.data(), data.size());
    if (!decoder.ReadHeader())
        std::exit(1);
    const int sw = decoder.Width(), sh = decoder.Height();
    std::vector<unsigned char> full(size_t(sw) * sh * 3);
    if (!decoder.Decode(full.data(), size_t(sw) * 3))
        std::exit(1);
    // Columns first, then rows.
    const std::vector<double> columns = ShrinkAlong(full.data(), sw, sh, width, true);
    return ShrinkAlong(columns.data(), width, sh, height, false);
}

// Mean absolute difference per channel between the reference and the picture as the clock's
// image control draws it at that size (its shrunk copy, made through the picture's Draw).
double Difference(const std::vector<double>& reference, TGraphic& picture, int width, int height)
{
    TBitmap shown(width, height, pf24bit);
    shown.Canvas()->StretchDraw(RECT{0, 0, width, height}, &picture);
    GdiFlush();
    double sum = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = shown.ScanLine(y);
        for (int i = 0; i < width * 3; ++i)
            sum += std::abs(row[i] - reference[(size_t(y) * width) * 3 + i]);
    }
    return sum / (double(width) * height * 3);
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void Repaint(TfrmMain& form, const RECT* part)
{
    InvalidateRect(form.Handle(), part, FALSE);
    UpdateWindow(form.Handle());
    GdiFlush();
}

// Menu command to the options dialog painted. A message posted when the dialog's first WM_PAINT
// is taken from the queue comes back once that paint has been dispatched (posted messages go
// before paints): then the time ends and the dialog is closed.
constexpr UINT PaintedMark = WM_APP + 77;
double optionStart = 0;
double optionPainted = 0;
bool optionPaintSeen = false;

LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && frmOption &&
        message->hwnd == frmOption->Handle()) {
        if (message->message == WM_PAINT && !optionPaintSeen) {
            optionPaintSeen = true;
            PostMessageA(message->hwnd, PaintedMark, 0, 0);
        } else if (message->message == PaintedMark) {
            GdiFlush();
            optionPainted = Now();
            PostMessageA(message->hwnd, WM_CLOSE, 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

double OpenOptions(TfrmMain& form)
{
    optionPainted = 0;
    optionPaintSeen = false;
    optionStart = Now();
    form.pomOption->Click();
    return optionPainted - optionStart;
}

int Paint(const std::string& root, int runs)
{
    const int width = 162, height = 122;
    std::printf("the picture as the window shows it against a full decode shrunk by an exact area "
                "average, mean absolute difference per channel (0..255):\n");
    for (const Folder& folder : Folders) {
        if (!folder.Jpeg())
            continue;
        const std::string path = root + "\\" + folder.name + "\\" + folder.file;
        for (const SIZE& size : {SIZE{width, height}, SIZE{640, 480}}) {
            const std::vector<double> reference = AreaAverage(path, size.cx, size.cy);
            TJPEGImage kept;
            kept.SetShownSize(size.cx, size.cy);
            kept.LoadFromFile(path);
            TJPEGImage whole;
            whole.LoadFromFile(path);
            std::printf("  %-8s at %3ld x %-3ld  kept at 1/%d: %5.2f   whole picture: %5.2f\n",
                        folder.name, size.cx, size.cy, kept.Scale(),
                        Difference(reference, kept, size.cx, size.cy),
                        Difference(reference, whole, size.cx, size.cy));
        }
    }

    TApplication application;
    Application->CreateForm(frmMain);
    Application->CreateForm(frmOption);
    TfrmMain& form = *frmMain;
    form.Show();
    form.SetClientWidth(width);
    form.SetClientHeight(height);
    Pump();
    const HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, OnMessage, nullptr, GetCurrentThreadId());
    std::printf("paint and dialog costs in the %d x %d window, medians of %d runs (ms):\n", width,
                height, runs);
    std::printf("  %-34s %10s %10s %10s %12s\n", "picture", "load", "1st paint", "tick",
                "full repaint");
    const auto measure = [&](const char* label, const std::function<void()>& load) {
        std::vector<double> loads, firsts;
        for (int i = 0; i < std::max(3, runs / 4); ++i) {
            double start = Now();
            load();
            loads.push_back(Now() - start);
            start = Now();
            Repaint(form, nullptr);
            firsts.push_back(Now() - start);
        }
        const RECT line = form.shlTime->BoundsRect();
        const double tick = Time(runs, [&] { Repaint(form, &line); });
        const double full = Time(runs, [&] { Repaint(form, nullptr); });
        std::printf("  %-34s %10.2f %10.2f %10.3f %12.3f\n", label, Median(loads), Median(firsts),
                    tick, full);
        std::vector<double> options;
        for (int i = 0; i < std::max(3, runs / 4); ++i)
            options.push_back(OpenOptions(form));
        std::printf("  %-34s options dialog, command to painted: %.1f ms\n", "", Median(options));
    };
    for (const Folder& folder : Folders) {
        const std::string path = root + "\\" + folder.name + "\\" + folder.file;
        measure((std::string(folder.name) + " (ImageLoad)").c_str(), [&] {
            BackgroundFileName = path;
            form.ImageLoad();
        });
        if (folder.width > width && folder.Jpeg())
            measure((std::string(folder.name) + " decoded whole, as before").c_str(), [&] {
                TJPEGImage whole;
                whole.LoadFromFile(path);
                form.Image1->Picture()->SetGraphic(&whole);
            });
    }
    UnhookWindowsHookEx(hook);
    return 0;
}

// Selecting a file in the picture dialog's list to its preview painted: the selection reaches the
// dialog's hook, which decodes the preview; the size text shows it is there, and the preview
// control's paint, forced from here, ends the time.
int Preview(const std::string& root, int runs)
{
    TApplication application;
    TOpenPictureDialog dialog(nullptr);
    dialog.SetFilter("Pictures (*.jpg;*.png)|*.jpg;*.png");
    dialog.SetFileName(root + "\\24MP-png\\none");
    std::vector<double> times[2];
    const char* const names[] = {"photo.jpg", "photo.png"};
    FileDialogDriver driver([&](HWND window) {
        HWND size = FileDialogDriver::Control(window, TOpenPictureDialog::PreviewSizeId);
        HWND preview = FileDialogDriver::Control(window, TOpenPictureDialog::PreviewPictureId);
        for (int run = 0; run < runs; ++run)
            for (int i = 0; i < 2; ++i) {
                // Away first, so that each selection is a change.
                FileDialogDriver::SelectInList(window, names[1 - i]);
                FileDialogDriver::WaitForText(
                    window, TOpenPictureDialog::PreviewSizeId,
                    [](const std::string& t) { return !t.empty(); }, std::chrono::seconds(30));
                SetWindowTextA(size, "");
                const double start = Now();
                FileDialogDriver::SelectInList(window, names[i]);
                FileDialogDriver::WaitForText(
                    window, TOpenPictureDialog::PreviewSizeId,
                    [](const std::string& t) { return !t.empty(); }, std::chrono::seconds(30));
                UpdateWindow(preview);
                times[i].push_back(Now() - start);
            }
        FileDialogDriver::Cancel(window);
    });
    dialog.Execute();
    if (!driver.Finished())
        return 1;
    std::printf("picture dialog, selection to preview painted, median of %d runs, and the load "
                "at the preview's size alone:\n",
                runs);
    // About the preview's picture area at 96 dpi.
    const SIZE area{180, 160};
    for (int i = 0; i < 2; ++i) {
        const std::string path = root + "\\24MP-png\\" + names[i];
        const double load = Time(runs, [&] { NewGraphicForFile(path, area)->LoadFromFile(path); });
        const auto [low, high] = std::minmax_element(times[i].begin(), times[i].end());
        std::printf("  24 MP %-10s %7.1f ms  (%.1f .. %.1f)   load alone %7.1f ms\n", names[i],
                    Median(times[i]), *low, *high, load);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // The imaging component's encoder writes the PNG pictures.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (command == "write" && argc == 3)
        return Write(argv[2]);
    if (command == "preview" && argc == 4)
        return Preview(argv[2], std::max(1, std::atoi(argv[3])));
    if (command == "startup" && argc >= 5)
        return Startup(argv[2], std::max(1, std::atoi(argv[3])),
                       std::vector<std::string>(argv + 4, argv + argc));
    if (command == "paint" && argc == 4)
        return Paint(argv[2], std::max(1, std::atoi(argv[3])));
    std::fprintf(stderr, "usage: photo_bench write <folder> | startup <QIM.EXE> <runs> <folder>... "
                         "| paint <folder> <runs> | preview <folder> <runs>\n");
    return 2;
}
