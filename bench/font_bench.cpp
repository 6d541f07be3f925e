// Cost of the font catalogue that the program builds at start (screen and printer passes, sort,
// merge) against a bare EnumFontFamiliesExA of the same two device contexts, and of one refill of
// a font name combo box with a window, in one run.
//
//   font_bench [runs]
//
// Figures are the best of the runs (after one warm-up): on a shared machine the best run is the
// least disturbed one. Run with a printer (bench/run.sh starts the tests' CUPS queue) to include
// the printer pass.
#include "controls/FontNameComboBox.h"
#include "toolkit/Forms.h"
#include "toolkit/Printers.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

int runs = 30;

// Milliseconds of the fastest of `runs` calls, after one call that warms the caches.
double BestMs(const std::function<void()>& work)
{
    using Clock = std::chrono::steady_clock;
    work();
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Count)
{
    ++*reinterpret_cast<int*>(Count);
    return 1;
}

int BareEnumeration(HDC dc)
{
    int reports = 0;
    LOGFONTW logFont{};
    logFont.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &logFont, &CountFace, reinterpret_cast<LPARAM>(&reports), 0);
    return reports;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        runs = std::max(1, std::atoi(argv[1]));
    TApplication application;

    // The first build of the process: cold font caches, the printer opened for the first time.
    const auto coldStart = std::chrono::steady_clock::now();
    BuildFontNameList();
    const double coldMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - coldStart)
            .count();

    HDC printer = nullptr;
    if (!Printer()->Printers().empty()) {
        try {
            printer = Printer()->Handle();
        } catch (const EPrinter&) {
        }
    }
    WindowDC screen(nullptr);
    MemoryDCHandle memory(CreateCompatibleDC(screen.Get()));

    int screenReports = 0;
    int printerReports = 0;
    const double bareMs = BestMs([&] {
        screenReports = BareEnumeration(memory.Get());
        printerReports = printer ? BareEnumeration(printer) : 0;
    });
    const double buildMs = BestMs([] { BuildFontNameList(); });

    int printerFaces = 0;
    for (int i = 0; i < AllFontNames().Count(); ++i)
        printerFaces += (FontKindOf(AllFontNames(), i) & FontKind::OnPrinter) != 0;
    std::printf("printer: %s; enumeration reports: screen %d, printer %d; catalogue %d faces "
                "(%d on the printer)\n",
                printer ? "yes" : "none", screenReports, printerReports, AllFontNames().Count(),
                printerFaces);
    std::printf("first catalogue build (cold): %.2f ms\n", coldMs);
    std::printf("bare EnumFontFamiliesExA of the same DCs: %.3f ms\n", bareMs);
    std::printf("catalogue build: %.3f ms = %.2f x the bare enumeration\n", buildMs,
                buildMs / bareMs);

    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 300, 100);
    auto* combo = new TFontNameComboBox(&form);
    combo->SetParent(&form);
    form.Show();
    combo->HandleNeeded();
    combo->SetValue("Tahoma");
    bool lying = false;
    // Every refill lists everything: the two sets differ only in the "@" faces.
    const double refillMs = BestMs([&] {
        lying = !lying;
        combo->SetCollectFilters(FontNameFiltersFromWord(lying ? 0x1FF : 0xFF));
    });
    std::printf("combo box refill (%d items, window, selection kept): %.3f ms = %.2f x the bare "
                "enumeration, %.2f x the catalogue build\n",
                combo->Items()->Count(), refillMs, refillMs / bareMs, refillMs / buildMs);
    return 0;
}
