// Cost of one clock tick: the real clock window (TfrmMain) with the time line's caption changed
// and the window updated at once, against the bare clock's own InvalidateRect -> WM_PAINT ->
// DrawTextA round trip in the same run. Then the parts: a window like the clock window (a
// stretched picture filling it, two transparent shadow labels in Verdana 14 pt) with only the
// time line's rectangle invalidated, painted through InvalidateRect + UpdateWindow. Compared with
// one plain DrawTextA of the same text into a buffer of the same size, and with an empty WM_PAINT
// round trip. Also counts the GDI objects that one repaint creates, by wrapping this program's
// imports of gdi32.
//
//   paint_bench [milliseconds per figure]
//
// Figures are the best of seven batches: on a shared machine the best batch is the least
// disturbed one.
#include "BareClock.h"
#include "app/Main.h"
#include "support/ImportHook.h"
#include "controls/ShadoLbl.h"
#include "toolkit/Bitmap.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- Counting GDI objects: this program's import table entries of gdi32 are redirected.

long created = 0;
long deleted = 0;

#define COUNTED(result, name, params, args)                                                        \
    using name##Type = result(WINAPI*) params;                                                     \
    name##Type real##name = nullptr;                                                               \
    result WINAPI Counted##name params                                                             \
    {                                                                                              \
        ++created;                                                                                 \
        return real##name args;                                                                    \
    }

COUNTED(HDC, CreateCompatibleDC, (HDC dc), (dc))
COUNTED(HBITMAP, CreateCompatibleBitmap, (HDC dc, int w, int h), (dc, w, h))
COUNTED(HBITMAP, CreateDIBSection,
        (HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset),
        (dc, info, usage, bits, section, offset))
COUNTED(HBRUSH, CreateSolidBrush, (COLORREF color), (color))
COUNTED(HBRUSH, CreateBrushIndirect, (const LOGBRUSH* brush), (brush))
COUNTED(HRGN, CreateRectRgn, (int l, int t, int r, int b), (l, t, r, b))
COUNTED(HFONT, CreateFontIndirectW, (const LOGFONTW* font), (font))
COUNTED(HPEN, CreatePen, (int style, int width, COLORREF color), (style, width, color))
#undef COUNTED

using DeleteObjectType = BOOL(WINAPI*)(HGDIOBJ);
DeleteObjectType realDeleteObject = nullptr;
BOOL WINAPI CountedDeleteObject(HGDIOBJ object)
{
    ++deleted;
    return realDeleteObject(object);
}
using DeleteDCType = BOOL(WINAPI*)(HDC);
DeleteDCType realDeleteDC = nullptr;
BOOL WINAPI CountedDeleteDC(HDC dc)
{
    ++deleted;
    return realDeleteDC(dc);
}

struct Hook {
    const char* name;
    void* replacement;
    void** original;
};

template <class F>
Hook Counting(const char* name, F replacement, F* original)
{
    return Hook{name, reinterpret_cast<void*>(replacement), reinterpret_cast<void**>(original)};
}

void HookGdiImports()
{
    const Hook hooks[] = {
        Counting("CreateCompatibleDC", &CountedCreateCompatibleDC, &realCreateCompatibleDC),
        Counting("CreateCompatibleBitmap", &CountedCreateCompatibleBitmap,
                 &realCreateCompatibleBitmap),
        Counting("CreateDIBSection", &CountedCreateDIBSection, &realCreateDIBSection),
        Counting("CreateSolidBrush", &CountedCreateSolidBrush, &realCreateSolidBrush),
        Counting("CreateBrushIndirect", &CountedCreateBrushIndirect, &realCreateBrushIndirect),
        Counting("CreateRectRgn", &CountedCreateRectRgn, &realCreateRectRgn),
        Counting("CreateFontIndirectW", &CountedCreateFontIndirectW, &realCreateFontIndirectW),
        Counting("CreatePen", &CountedCreatePen, &realCreatePen),
        Counting("DeleteObject", &CountedDeleteObject, &realDeleteObject),
        Counting("DeleteDC", &CountedDeleteDC, &realDeleteDC),
    };
    for (const Hook& hook : hooks)
        *hook.original = RedirectImport("gdi32.dll", hook.name, hook.replacement);
}

// ---- Timing

double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency;
}

int budgetMs = 400;

// Microseconds per call: the best of seven batches, each run for about budgetMs / 7.
double Measure(const std::function<void()>& work)
{
    for (int i = 0; i < 20; ++i)
        work();
    int perBatch = 1;
    for (;;) {
        const double start = Now();
        for (int i = 0; i < perBatch; ++i)
            work();
        if ((Now() - start) * 1000 >= budgetMs / 7.0 / 4 || perBatch >= (1 << 20))
            break;
        perBatch *= 2;
    }
    perBatch *= 4;
    std::vector<double> batches;
    for (int b = 0; b < 7; ++b) {
        const double start = Now();
        for (int i = 0; i < perBatch; ++i)
            work();
        batches.push_back((Now() - start) * 1e6 / perBatch);
    }
    return *std::min_element(batches.begin(), batches.end());
}

// Two kinds of work in alternating batches, so that a disturbance of the machine hits both alike;
// microseconds per call of each, the best of fifteen batches.
std::pair<double, double> MeasurePair(const std::function<void()>& a,
                                      const std::function<void()>& b)
{
    constexpr int perBatch = 200;
    double bestA = 1e30, bestB = 1e30;
    for (int batch = 0; batch < 15; ++batch) {
        for (auto [work, best] : {std::pair{&a, &bestA}, std::pair{&b, &bestB}}) {
            const double start = Now();
            for (int i = 0; i < perBatch; ++i)
                (*work)();
            *best = std::min(*best, (Now() - start) * 1e6 / perBatch);
        }
    }
    return {bestA, bestB};
}

// ---- The clock-like window

class ClockForm : public TForm {
public:
    explicit ClockForm(TComponent* owner) : TForm(owner) {}

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TForm::CreateParams(Params);
        Params.Style |= WS_THICKFRAME;
    }
};

std::unique_ptr<TBitmap> Picture(int width, int height)
{
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = picture->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(x * 255 / width);
            row[x * 3 + 1] = static_cast<unsigned char>(y * 255 / height);
            row[x * 3 + 2] = static_cast<unsigned char>((x ^ y) & 0xFF);
        }
    }
    return picture;
}

TShadowLabel* ClockLine(TForm* form, const char* caption, int left, int top)
{
    auto* line = new TShadowLabel(form);
    line->SetParent(form);
    line->SetBounds(left, top, 75, 23);
    line->Font()->SetName("Verdana");
    line->Font()->SetColor(clSilver);
    line->Font()->SetSize(14);
    line->SetTransparent(true);
    line->Highlight()->SetColor(clWhite);
    line->Shadow()->SetColor(clGray);
    line->SetCaption(caption);
    return line;
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

struct Scenario {
    const char* name;
    int clientWidth;
    int clientHeight;
    int pictureWidth;
    int pictureHeight;
};

void RunScenario(const Scenario& scenario, double drawTextUs)
{
    auto form = std::make_unique<ClockForm>(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, scenario.clientWidth + 2, scenario.clientHeight + 2);
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetAlign(alClient);
    image->SetStretch(true);
    const auto picture = Picture(scenario.pictureWidth, scenario.pictureHeight);
    image->Picture()->SetGraphic(picture.get());
    TShadowLabel* time = ClockLine(form.get(), "12:34:56", 16, 16);
    ClockLine(form.get(), "@512", 16, 48);
    form->Show();
    form->SetClientWidth(scenario.clientWidth);
    form->SetClientHeight(scenario.clientHeight);
    HWND window = form->Handle();
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(window);
    Pump();

    RECT client{};
    GetClientRect(window, &client);
    const RECT line = time->BoundsRect();
    auto tick = [&] {
        InvalidateRect(window, &line, FALSE);
        UpdateWindow(window);
    };
    const double tickUs = Measure(tick);

    tick();
    const long createdBefore = created;
    const long deletedBefore = deleted;
    constexpr int counted = 100;
    for (int i = 0; i < counted; ++i)
        tick();
    const double createdPerTick = double(created - createdBefore) / counted;
    const double deletedPerTick = double(deleted - deletedBefore) / counted;

    // The label's own Paint on a buffer of its size, as the window's paint calls it.
    HDC screen = GetDC(nullptr);
    HDC buffer = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, line.right - line.left, line.bottom - line.top);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(buffer, bitmap);
    const double labelUs = Measure([&] { time->PaintTo(buffer); });
    // The picture's part of the same paint: origin at the picture, clipped to the line.
    const int saved = SaveDC(buffer);
    SetViewportOrgEx(buffer, -line.left, -line.top, nullptr);
    HRGN clip = CreateRectRgn(0, 0, line.right - line.left, line.bottom - line.top);
    SelectClipRgn(buffer, clip);
    DeleteObject(clip);
    const double imageUs = Measure([&] { image->PaintTo(buffer); });
    RestoreDC(buffer, saved);
    SelectObject(buffer, old);
    DeleteObject(bitmap);
    DeleteDC(buffer);

    std::printf("%-34s client %4ldx%-4ld line %ldx%ld\n", scenario.name, client.right,
                client.bottom, line.right - line.left, line.bottom - line.top);
    std::printf("    tick repaint  %9.1f us   = %6.1f x DrawTextA\n", tickUs, tickUs / drawTextUs);
    std::printf("    label Paint   %9.1f us   = %6.1f x DrawTextA\n", labelUs,
                labelUs / drawTextUs);
    std::printf("    picture Paint %9.1f us   (clipped to the line)\n", imageUs);
    std::printf("    GDI objects per tick: %.1f created, %.1f deleted\n", createdPerTick,
                deletedPerTick);
    std::fflush(stdout);
}

// Plain DrawTextA of the time text, Verdana 14 pt, into a buffer the size of the time line.
double DrawTextBaseline(SIZE& size)
{
    TFont font;
    font.SetName("Verdana");
    font.SetSize(14);
    HDC screen = GetDC(nullptr);
    HDC buffer = CreateCompatibleDC(screen);
    HGDIOBJ oldFont = SelectObject(buffer, font.Handle());
    char text[] = "12:34:56";
    RECT extent{0, 0, 0, 0};
    DrawTextA(buffer, text, -1, &extent, DT_CALCRECT);
    size = SIZE{extent.right, extent.bottom};
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
    SetBkMode(buffer, TRANSPARENT);
    SetTextColor(buffer, RGB(192, 192, 192));
    RECT rect{0, 0, size.cx, size.cy};
    const double us = Measure([&] { DrawTextA(buffer, text, -1, &rect, DT_EXPANDTABS); });
    SelectObject(buffer, oldBitmap);
    SelectObject(buffer, oldFont);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    return us;
}

// The platform's part of a repaint: WM_PAINT handlers in raw Win32 for the same rectangle, empty,
// with an off-screen buffer made for each paint (a compatible bitmap or a DIB section), and with
// one kept from paint to paint.
enum class RawPaint { Empty, CompatibleBuffer, DibBuffer, KeptBuffer };
RawPaint rawPaint = RawPaint::Empty;
HDC keptBuffer = nullptr;

LRESULT CALLBACK RawPaintProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, w, l);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const RECT& update = paint.rcPaint;
    const int width = update.right - update.left;
    const int height = update.bottom - update.top;
    if (rawPaint == RawPaint::CompatibleBuffer || rawPaint == RawPaint::DibBuffer) {
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP bitmap = nullptr;
        if (rawPaint == RawPaint::CompatibleBuffer) {
            bitmap = CreateCompatibleBitmap(dc, width, height);
        } else {
            BITMAPINFO info{};
            info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        }
        HGDIOBJ old = SelectObject(buffer, bitmap);
        PatBlt(buffer, 0, 0, width, height, WHITENESS);
        BitBlt(dc, update.left, update.top, width, height, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
        DeleteObject(bitmap);
        DeleteDC(buffer);
    } else if (rawPaint == RawPaint::KeptBuffer) {
        PatBlt(keptBuffer, 0, 0, width, height, WHITENESS);
        BitBlt(dc, update.left, update.top, width, height, keptBuffer, 0, 0, SRCCOPY);
    }
    EndPaint(window, &paint);
    return 0;
}

void RawPaintRoundTrips(double drawTextUs)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RawPaintProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PaintBenchRaw";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                  162, 122, nullptr, nullptr, windowClass.hInstance, nullptr);
    HDC screen = GetDC(nullptr);
    keptBuffer = CreateCompatibleDC(screen);
    HBITMAP kept = CreateCompatibleBitmap(screen, 162, 122);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(keptBuffer, kept);
    Pump();
    const RECT line{16, 16, 100, 38};
    const std::pair<RawPaint, const char*> variants[] = {
        {RawPaint::Empty, "empty"},
        {RawPaint::CompatibleBuffer, "new compatible-bitmap buffer + blit"},
        {RawPaint::DibBuffer, "new DIB-section buffer + blit"},
        {RawPaint::KeptBuffer, "kept buffer + blit"},
    };
    std::printf("raw WM_PAINT round trips (InvalidateRect + UpdateWindow, 84x22):\n");
    for (const auto& [variant, name] : variants) {
        rawPaint = variant;
        const double us = Measure([&] {
            InvalidateRect(window, &line, FALSE);
            UpdateWindow(window);
        });
        std::printf("    %-38s %7.1f us = %6.1f x DrawTextA\n", name, us, us / drawTextUs);
    }
    DestroyWindow(window);
    SelectObject(keptBuffer, old);
    DeleteObject(kept);
    DeleteDC(keptBuffer);
}

// An opaque label with Flickerless, painted on its own: the off-screen bitmap is made and freed
// by every paint.
void OpaqueLabel(double drawTextUs)
{
    auto form = std::make_unique<ClockForm>(Application);
    TShadowLabel* label = ClockLine(form.get(), "12:34:56", 16, 16);
    label->SetTransparent(false);
    label->SetColor(clNavy);
    HDC screen = GetDC(nullptr);
    HDC buffer = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, label->Width(), label->Height());
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(buffer, bitmap);
    for (bool flickerless : {true, false}) {
        label->Flickerless = flickerless;
        const double us = Measure([&] { label->PaintTo(buffer); });
        const long createdBefore = created;
        constexpr int counted = 100;
        for (int i = 0; i < counted; ++i)
            label->PaintTo(buffer);
        std::printf("opaque label Paint, Flickerless %-5s %7.1f us = %5.1f x DrawTextA, "
                    "%.1f GDI objects made and freed\n",
                    flickerless ? "on" : "off", us, us / drawTextUs,
                    double(created - createdBefore) / counted);
    }
    SelectObject(buffer, old);
    DeleteObject(bitmap);
    DeleteDC(buffer);
}

// One tick of the clock window against one of the bare clock: the second changes, the window
// repaints. Both timers are stopped; the ticks are driven from here.
void TickAgainstBareClock()
{
    HWND bare = bareclock::Create(GetModuleHandleA(nullptr), SW_SHOWNOACTIVATE);
    KillTimer(bare, bareclock::TimerId);
    Application->CreateForm(frmMain);
    frmMain->Timer1->SetEnabled(false);
    frmMain->Show();
    HWND clock = frmMain->Handle();
    Pump();

    SYSTEMTIME now{};
    GetLocalTime(&now);
    now.wHour = 12;
    now.wMinute = 0;
    auto nextSecond = [&now] { now.wSecond = now.wSecond == 1 ? 2 : 1; };
    const auto [bareUs, clockUs] = MeasurePair(
        [&] {
            nextSecond();
            bareclock::SetTime(now);
            InvalidateRect(bare, nullptr, TRUE);
            UpdateWindow(bare);
        },
        [&] {
            nextSecond();
            frmMain->ShowTime(now, now);
            UpdateWindow(clock);
        });
    const long createdBefore = created;
    constexpr int counted = 100;
    for (int i = 0; i < counted; ++i) {
        nextSecond();
        frmMain->ShowTime(now, now);
        UpdateWindow(clock);
    }
    std::printf("one tick (second changes, window repaints), no picture:\n");
    std::printf("    bare clock: InvalidateRect -> WM_PAINT -> DrawTextA %8.1f us\n", bareUs);
    std::printf("    clock window: ShowTime + UpdateWindow             %8.1f us = x%.2f, "
                "%.1f GDI objects made\n",
                clockUs, clockUs / bareUs, double(created - createdBefore) / counted);

    // The caption's measuring step (TCustomLabel::AdjustSize) on its own: a canvas with a copy of
    // the label's font on the screen DC, as it was, against the font the label holds, on the
    // screen DC and on the kept measuring DC, as it is now.
    TShadowLabel* line = frmMain->shlTime;
    const std::string text = "12:34:56";
    auto measure = [&](HDC dc) {
        RECT rect{0, 0, line->Width(), 0};
        DrawTextA(dc, text.data(), static_cast<int>(text.size()), &rect, DT_CALCRECT);
    };
    const double copyUs = Measure([&] {
        TCanvas canvas;
        WindowDC screen(nullptr);
        canvas.SetHandle(screen.Get());
        canvas.Font()->Assign(line->Font());
        canvas.RequireFontAndBrush();
        measure(screen.Get());
        canvas.SetHandle(nullptr);
    });
    const double heldUs = Measure([&] {
        WindowDC screen(nullptr);
        SavedDC state(screen.Get());
        SelectObject(screen.Get(), line->Font()->Handle());
        measure(screen.Get());
    });
    const double memoryUs = Measure([&] {
        SavedDC state(MeasuringDC());
        SelectObject(MeasuringDC(), line->Font()->Handle());
        measure(MeasuringDC());
    });
    std::printf("    caption measuring (AdjustSize): canvas with a font copy on the screen DC "
                "%.1f us, the label's font on the screen DC %.1f us, on MeasuringDC() %.1f us\n",
                copyUs, heldUs, memoryUs);
    std::fflush(stdout);
    DestroyWindow(bare);
    DeleteObject(bareclock::state.font);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        budgetMs = std::max(50, std::atoi(argv[1]));
    HookGdiImports();
    TApplication application;
    TickAgainstBareClock();

    SIZE line{};
    const double drawTextUs = DrawTextBaseline(line);
    std::printf("DrawTextA \"12:34:56\" Verdana 14 pt, %ldx%ld buffer: %.2f us\n", line.cx, line.cy,
                drawTextUs);
    RawPaintRoundTrips(drawTextUs);

    const Scenario scenarios[] = {
        {"162x122, picture 162x122", 162, 122, 162, 122},
        {"162x122, picture 1920x1080 shrunk", 162, 122, 1920, 1080},
        {"1920x1080, picture 1920x1080", 1920, 1080, 1920, 1080},
        {"1920x1080, picture 640x480 grown", 1920, 1080, 640, 480},
    };
    for (const Scenario& scenario : scenarios)
        RunScenario(scenario, drawTextUs);
    OpaqueLabel(drawTextUs);
    return 0;
}
