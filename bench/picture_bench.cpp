// Cost of a 1920 x 1080 background JPEG: decoding it (TJPEGImage::LoadFromFile), drawing it
// scaled (the stretch modes the picture classes use), loading and showing it in the clock window
// (ImageLoad, the 50 % command, one full repaint), one clock-tick repaint over it, and the clock's
// private memory without and with the picture. bench/picture_bench.sh compares the decode with
// libjpeg-turbo's djpeg on the same file.
//
//   picture_bench <folder for the picture> [runs]
#include "BenchPhoto.h"
#include "app/Main.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Forms.h"
#include "toolkit/Jpeg.h"
#include "toolkit/logic/JpegDecode.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Milliseconds as a double, counted from an arbitrary origin, so only the difference of two calls
// means anything. At a frequency of 10,000,000 per second, 25,000 counts come out as 2.5 ms.
double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Median and minimum of `runs` timings of `work`, in milliseconds.
void Report(const char* what, int runs, const std::function<void()>& work)
{
    // Needs at least one run, because front() on an empty vector is undefined; main clamps the
    // count to 1 or more.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = Now();
        work();
        times.push_back(Now() - start);
    }
    // Taken before the sort, which loses the run order: the first run can carry one-off costs that
    // the median hides. With 20 runs the median is times[10], the upper of the two middle values.
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("%-52s median %8.3f ms   min %8.3f ms   first %8.3f ms   (%d runs)\n", what,
                times[times.size() / 2], times.front(), first, runs);
}

// Committed private memory, the process's own pages: Wine reports no PrivateUsage, so the
// address space is walked as well.
struct Memory {
    double privateUsage;
    double committedPrivate;
};

Memory PrivateMemory()
{
    // Zeroed first, so a field the system does not fill in reads as 0.
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    // Each step jumps to the end of the region just described, and the walk ends when VirtualQuery
    // fails past the last user address. Reserved but uncommitted space, mapped files and program
    // images are left out.
    double committed = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* address = nullptr;
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize)
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += static_cast<double>(region.RegionSize);
    const double megabyte = 1024.0 * 1024.0;
    return {static_cast<double>(counters.PrivateUsage) / megabyte, committed / megabyte};
}

// Draws the picture stretched onto a 24-bit bitmap in the given stretch mode.
void Stretch(TJPEGImage& picture, TBitmap& target, int mode)
{
    HDC dc = target.Canvas()->Handle();
    SetStretchBltMode(dc, mode);
    // Windows requires the brush origin to be set again after HALFTONE is chosen, or the brush can
    // be misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    const MemoryDCHandle source(CreateCompatibleDC(dc));
    // Declared after source and therefore destroyed before it, while the memory DC still exists.
    const SavedDC selection(source.Get());
    SelectObject(source.Get(), picture.Handle());
    StretchBlt(dc, 0, 0, target.Width(), target.Height(), source.Get(), 0, 0, picture.Width(),
               picture.Height(), SRCCOPY);
    // GDI may batch calls, so without the flush the timing could stop before the drawing is done.
    GdiFlush();
}

void Pump()
{
    // Empties the queue and returns instead of waiting for more, so leftover messages are handled
    // between timings and not inside one.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// One clock tick's repaint: the time line's rectangle invalidated and painted at once.
void TickRepaint(TfrmMain& form)
{
    // InvalidateRect only marks the area. UpdateWindow then sends WM_PAINT straight to the window,
    // past the queue, and sends nothing if no area is marked, so the order matters.
    const RECT line = form.shlTime->BoundsRect();
    InvalidateRect(form.Handle(), &line, FALSE);
    UpdateWindow(form.Handle());
    GdiFlush();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_bench <folder> [runs]\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "\\bench.jpg";
    // No argument gives 20 runs; text that is not a number reads as 0 and becomes 1.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    WritePhoto(path, 1920, 1080, 90, 8);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes);
    std::printf("picture: 1920 x 1080, %lu bytes, %s\n", attributes.nFileSizeLow, path.c_str());

    {
        // The file is read once, outside the timing, so this figure holds no disk access, unlike
        // the LoadFromFile one below.
        std::vector<unsigned char> data(attributes.nFileSizeLow);
        FILE* file = std::fopen(path.c_str(), "rb");
        const size_t read = std::fread(data.data(), 1, data.size(), file);
        std::fclose(file);
        // A row is 1920 * 3 = 5760 bytes, already a multiple of 4, so it needs no padding; the
        // whole buffer is 6,220,800 bytes.
        std::vector<unsigned char> rows(size_t{1920} * 3 * 1080);
        Report("decoder core into a reused buffer (JpegDecoder)", runs, [&] {
            // A new decoder for each run, so its setup and the header parsing count towards the
            // time, while allocating the output does not.
            JpegDecoder decoder(data.data(), read);
            if (!decoder.ReadHeader() || !decoder.Decode(rows.data(), size_t{1920} * 3))
                std::exit(1);
        });
    }
    TJPEGImage picture;
    Report("decode (TJPEGImage::LoadFromFile)", runs, [&] { picture.LoadFromFile(path); });
    {
        // HALFTONE averages source pixels and COLORONCOLOR drops them, so the two differ most in
        // the 480 x 270 target, where 16 source pixels fall on each target pixel.
        TBitmap full(1920, 1080, pf24bit);
        TBitmap quarter(480, 270, pf24bit);
        Report("draw 1:1, HALFTONE", runs, [&] { Stretch(picture, full, HALFTONE); });
        Report("draw 1:1, COLORONCOLOR", runs, [&] { Stretch(picture, full, COLORONCOLOR); });
        Report("draw to 480 x 270, HALFTONE", runs, [&] { Stretch(picture, quarter, HALFTONE); });
        Report("draw to 480 x 270, COLORONCOLOR", runs,
               [&] { Stretch(picture, quarter, COLORONCOLOR); });
    }
    // Comes before the first PrivateMemory call: pixels still held here would count towards the
    // clock's baseline.
    picture.Assign(nullptr);

    TApplication application;
    auto* form = new TfrmMain(&application);
    form->Show();
    Pump();
    form->SetClientWidth(320);
    form->SetClientHeight(240);
    Pump();
    Report("clock tick repaint, no picture", runs, [&] { TickRepaint(*form); });
    // Read once the window has been shown and repainted, so those costs are in both readings and
    // cancel out in the difference.
    const Memory without = PrivateMemory();

    // ImageLoad takes no argument, so the path has to be in this global before the call.
    BackgroundFileName = path;
    double start = Now();
    form->ImageLoad();
    // Each timestamp ends one step and starts the next. Nothing pumps messages in between, so a
    // pending paint waits for UpdateWindow and falls in the last interval.
    const double loaded = Now();
    form->pomHalfClick(nullptr);
    const double sized = Now();
    UpdateWindow(form->Handle());
    GdiFlush();
    const double painted = Now();
    std::printf("%-52s %8.3f ms\n", "clock: ImageLoad (decode, copy into Image1)", loaded - start);
    std::printf("%-52s %8.3f ms\n", "clock: 50 % command (320 x 240 to 960 x 540)", sized - loaded);
    std::printf("%-52s %8.3f ms\n", "clock: first full paint at 960 x 540", painted - sized);
    Pump();
    Report("clock tick repaint, 1920 x 1080 picture at 50 %", runs, [&] { TickRepaint(*form); });
    start = Now();
    // A null rectangle marks the whole client area, where a tick marks only the time line.
    InvalidateRect(form->Handle(), nullptr, FALSE);
    UpdateWindow(form->Handle());
    GdiFlush();
    std::printf("%-52s %8.3f ms\n", "clock: full repaint with the picture", Now() - start);
    // Read after the repaints, so memory that painting with the picture allocates and keeps is
    // included.
    const Memory with = PrivateMemory();
    std::printf("clock private memory (PrivateUsage): %.1f MB without picture, %.1f MB with\n",
                without.privateUsage, with.privateUsage);
    // The pixels come to 6,220,800 / 1,048,576, printed as 5.9 MB; growth beyond that is more than
    // one 24-bit copy of the picture.
    std::printf("clock committed private pages: %.1f MB without picture, %.1f MB with (+%.1f MB; "
                "the pixels alone are %.1f MB)\n",
                without.committedPrivate, with.committedPrivate,
                with.committedPrivate - without.committedPrivate,
                1920.0 * 1080 * 3 / (1024.0 * 1024.0));
    // The form goes first, while application, its owner and a local of main, still exists.
    delete form;
    return 0;
}
