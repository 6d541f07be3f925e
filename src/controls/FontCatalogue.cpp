/*
 * Enumerates the faces of the screen and of a printer into one sorted list for the whole process,
 * and paints single rows of lists filled from it. BuildFontNameList runs FontEnumProc over each
 * device, merges the results and stores a number with every face in the item's object slot.
 * CollectFontNames copies that number along, so DrawFontNameItem can choose an icon without asking
 * the system again. The list and both icons are shared state that a rebuild replaces.
 */
#include "controls/FontCatalogue.h"

#include "toolkit/Graphics.h"
#include "toolkit/Handles.h"
#include "toolkit/Printers.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/DpiScale.h"
#include "toolkit/logic/Utf8Text.h"

#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- Unit state: built before any form, released after all are gone.
std::unique_ptr<TStringList> allFontNames;

// An icon bitmap kept selected into a memory DC of its own, so that drawing an item makes no DC.
// The DC goes first, then the bitmap it holds.
struct IconSource {
    // Declared before dc, so that destruction in reverse order also lets go of the DC before the
    // bitmap.
    BitmapHandle bitmap;
    MemoryDCHandle dc;
    int width = 0;
    int height = 0;

    void Reset()
    {
        dc.Reset();
        bitmap.Reset();
        width = height = 0;
    }
};
IconSource trueTypeIcon;
IconSource deviceTypeIcon;

// Adding, sorting and merging all take this one comparison, so they agree on the order of names
// and on which names are equal.
const FontNameCompare LocaleCompare = [](std::string_view a, std::string_view b) {
    return AnsiCompareText(a, b);
};

// The pointer only carries the number: no object stands behind it, so it must not be dereferenced.
// FontKindOf casts it back.
TObject* KindObject(std::uint32_t kind)
{
    return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(kind));
}

// Empties the icon first, so that a failed load leaves it without a DC and DrawIcon skips it.
// Until both handles exist they belong to locals, which release them on an exception.
void LoadIcon(IconSource& icon, const char* name)
{
    icon.Reset();
    BitmapHandle bitmap(LoadBitmapW(GetModuleHandleW(nullptr), Wide(name).c_str()));
    if (!bitmap)
        RaiseLastOSError("LoadBitmapW");
    BITMAP info{};
    GetObjectW(bitmap.Get(), sizeof info, &info);
    MemoryDCHandle dc(CreateCompatibleDC(nullptr));
    if (!dc)
        RaiseLastOSError("CreateCompatibleDC");
    SelectObject(dc.Get(), bitmap.Get());
    icon.bitmap = std::move(bitmap);
    icon.dc = std::move(dc);
    icon.width = info.bmWidth;
    icon.height = info.bmHeight;
}

std::vector<FontEntry> EnumerateFaces(HDC dc)
{
    std::vector<FontEntry> entries;
    LOGFONTW logFont{};
    // With DEFAULT_CHARSET and no face name the system reports faces once for each character set,
    // so the callback can see one name several times.
    logFont.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &logFont, &FontEnumProc, reinterpret_cast<LPARAM>(&entries), 0);
    SortFontEntries(entries, LocaleCompare);
    return entries;
}

// Drawn at the DPI of the list's font, like the text beside it.
void DrawIcon(TCanvas& canvas, const IconSource& icon, const RECT& rect, int dpi)
{
    if (!icon.dc)
        return;
    // Under exclusive-or, black pixels of the icon leave the background as it is. SRCCOPY is set
    // again below for later copies on this canvas.
    canvas.SetCopyMode(SRCINVERT);
    const int width = ScaleToDpi(icon.width, dpi), height = ScaleToDpi(icon.height, dpi);
    const int y = rect.top + (rect.bottom - rect.top - height) / 2;
    StretchBlt(canvas.Handle(), rect.left + ScaleToDpi(2, dpi), y, width, height, icon.dc.Get(), 0,
               0, icon.width, icon.height, static_cast<DWORD>(canvas.CopyMode()));
    canvas.SetCopyMode(SRCCOPY);
}

} // namespace

int CALLBACK FontEnumProc(const LOGFONTW* LogFont, const TEXTMETRICW* Metric, DWORD FontType,
                          LPARAM Entries)
{
    return Guarded(1, [&] {
        auto& entries = *reinterpret_cast<std::vector<FontEntry>*>(Entries);
        const wchar_t* face = LogFont->lfFaceName;
        // Never read past the face field, even without a terminator; names are kept to what a
        // font holds (TFont::MaxNameLength), so every listed face can be set on a font as it is.
        const std::string name = TruncateCp932(
            Utf8(std::wstring_view(face, wcsnlen(face, LF_FACESIZE))), TFont::MaxNameLength);
        AddEnumeratedFace(entries, name,
                          FontKindWord(FontType, Metric->tmPitchAndFamily, Metric->tmCharSet),
                          LocaleCompare);
        // Nonzero asks the system to go on with the next font; 0 would end the enumeration.
        return 1;
    });
}

void BuildFontNameList(TPrinter* Printer)
{
    // A second call thus replaces the catalogue and the icons, and a reference taken from
    // AllFontNames before it is no longer valid.
    FreeFontNameList();
    LoadIcon(trueTypeIcon, "TrueTypeIcon");
    LoadIcon(deviceTypeIcon, "DeviceTypeIcon");

    std::vector<FontEntry> catalogue;
    {
        WindowDC screen(nullptr);
        MemoryDCHandle dc(CreateCompatibleDC(screen.Get()));
        if (!dc)
            RaiseLastOSError("CreateCompatibleDC");
        catalogue = EnumerateFaces(dc.Get());
    }
    // The printer's faces are fully enumerated before the merge starts, so an EPrinter from its
    // handle leaves the screen's entries untouched. Other exceptions pass on to the caller.
    if (Printer && !Printer->Printers().empty()) {
        try {
            MergePrinterFaces(catalogue, EnumerateFaces(Printer->Handle()), LocaleCompare);
        } catch (const EPrinter&) {
            // No current printer to ask: the screen's faces make a complete catalogue.
        }
    }

    auto list = std::make_unique<TStringList>();
    for (const FontEntry& entry : catalogue)
        list->AddObject(entry.Name, KindObject(entry.Kind));
    // Stored only when complete: if a step above throws, AllFontNames returns the empty list.
    allFontNames = std::move(list);
}

void BuildFontNameList()
{
    BuildFontNameList(Printer());
}

void FreeFontNameList()
{
    allFontNames.reset();
    trueTypeIcon.Reset();
    deviceTypeIcon.Reset();
}

const TStrings& AllFontNames()
{
    static const TStringList none;
    return allFontNames ? *allFontNames : none;
}

// The catalogue keeps ownership, and the bitmap stays selected into the icon's DC, so a caller
// must neither delete it nor select it into another DC.
HBITMAP TrueTypeIconBitmap()
{
    return trueTypeIcon.bitmap.Get();
}

HBITMAP DeviceTypeIconBitmap()
{
    return deviceTypeIcon.bitmap.Get();
}

// An index out of range gives 0, a word with no bit set, which is why IsPrinterOnlyFont needs no
// range check of its own.
std::uint32_t FontKindOf(const TStrings& List, int Index)
{
    if (Index < 0 || Index >= List.Count())
        return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(List.Objects(Index)));
}

TFontNameFilters FontNameFiltersOf(const TStrings& List, int Index)
{
    if (Index < 0 || Index >= List.Count())
        return {};
    return FontNameFiltersOf(FontKindOf(List, Index), List.Strings(Index));
}

bool IsPrinterOnlyFont(const TStrings& List, int Index)
{
    return (FontKindOf(List, Index) & FontKind::PrinterOnly) != 0;
}

void CollectFontNames(TStrings* Items, const TStrings* VisibleNames, const TStrings* InvisibleNames,
                      TFontNameFilters Collect, TFontNameFilters Exclusive)
{
    Items->BeginUpdate();
    struct EndUpdate {
        TStrings* items;
        ~EndUpdate() { items->EndUpdate(); }
    } endUpdate{Items};
    Items->Clear();
    const TStrings& all = AllFontNames();
    for (int i = 0; i < all.Count(); ++i) {
        const std::string& name = all.Strings(i);
        // A name found in VisibleNames is not looked up in InvisibleNames, so visible wins if both
        // hold it. A null or empty list matches nothing.
        const bool visible =
            VisibleNames && VisibleNames->Count() > 0 && VisibleNames->IndexOf(name) >= 0;
        const bool invisible = !visible && InvisibleNames && InvisibleNames->Count() > 0 &&
                               InvisibleNames->IndexOf(name) >= 0;
        if (CollectsFontName(visible, invisible, FontKindOf(all, i), name, Collect, Exclusive))
            Items->AddObject(name, all.Objects(i));
    }
}

void DrawFontNameItem(TCanvas* Canvas, bool TextFontFace, TFontNameFilters Collect, bool Enabled,
                      bool IconVisible, TFontIconPriority IconPriority, const TStrings* Items,
                      int Index, RECT Rect)
{
    // Painted before the index check, so that a row without an item is still cleared.
    Canvas->FillRect(Rect);
    if (Index < 0 || Index >= Items->Count())
        return;
    const std::string& name = Items->Strings(Index);
    if (TextFontFace) {
        Canvas->Font()->SetName(name);
        Canvas->Font()->SetCharset(DEFAULT_CHARSET);
    }
    const int dpi = Canvas->Font()->PixelsPerInch();
    int offset = ScaleToDpi(2, dpi);
    if (IconVisible) {
        const TFontNameFilters filters = FontNameFiltersOf(*Items, Index);
        // An icon needs the kind both in the face and in Collect. A face of both kinds gets the
        // TrueType icon under fipTrueType and the device icon under fipPrinter; if Collect lacks
        // fnfPrinter, it gets the TrueType icon either way.
        const bool trueType = filters.Contains(fnfTrueType) && Collect.Contains(fnfTrueType);
        const bool printer = filters.Contains(fnfPrinter) && Collect.Contains(fnfPrinter);
        const IconSource* icon = nullptr;
        if (IconPriority == fipTrueType)
            icon = trueType ? &trueTypeIcon : (printer ? &deviceTypeIcon : nullptr);
        else
            icon = printer ? &deviceTypeIcon : (trueType ? &trueTypeIcon : nullptr);
        if (icon)
            DrawIcon(*Canvas, *icon, Rect, dpi);
        // Every name of the list starts after the icon column.
        offset = ScaleToDpi(20, dpi);
    }
    Canvas->Brush()->SetStyle(bsClear);
    if (!Enabled)
        Canvas->Font()->SetColor(clGrayText);
    // DrawTextUtf8 works on the raw DC, so changes to the font and brush have to be made before
    // this call.
    Canvas->RequireFontAndBrush();
    RECT text = Rect;
    text.left += offset;
    DrawTextUtf8(Canvas->Handle(), name, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
