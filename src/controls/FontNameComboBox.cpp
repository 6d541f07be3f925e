#include "controls/FontNameComboBox.h"

#include "toolkit/Handles.h"
#include "toolkit/Printers.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/DbcsText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ---- Unit state: built before any form, released after all are gone.
std::unique_ptr<TStringList> allFontNames;

// An icon bitmap kept selected into a memory DC of its own, so that drawing an item makes no DC.
// The DC goes first, then the bitmap it holds.
struct IconSource {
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

const FontNameCompare LocaleCompare = [](std::string_view a, std::string_view b) {
    return AnsiCompareText(a, b);
};

TObject* KindObject(std::uint32_t kind)
{
    return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(kind));
}

void LoadIcon(IconSource& icon, const char* name)
{
    icon.Reset();
    BitmapHandle bitmap(LoadBitmapA(GetModuleHandleA(nullptr), name));
    if (!bitmap)
        RaiseLastOSError("LoadBitmapA");
    BITMAP info{};
    GetObjectA(bitmap.Get(), sizeof info, &info);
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
    LOGFONTA logFont{};
    logFont.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &logFont, &FontEnumProc, reinterpret_cast<LPARAM>(&entries), 0);
    SortFontEntries(entries, LocaleCompare);
    return entries;
}

void DrawIcon(TCanvas& canvas, const IconSource& icon, const RECT& rect)
{
    if (!icon.dc)
        return;
    canvas.SetCopyMode(SRCINVERT);
    const int y = rect.top + (rect.bottom - rect.top - icon.height) / 2;
    BitBlt(canvas.Handle(), rect.left + 2, y, icon.width, icon.height, icon.dc.Get(), 0, 0,
           static_cast<DWORD>(canvas.CopyMode()));
    canvas.SetCopyMode(SRCCOPY);
}

} // namespace

// ---- The catalogue

int CALLBACK FontEnumProc(const LOGFONTA* LogFont, const TEXTMETRICA* Metric, DWORD FontType,
                          LPARAM Entries)
{
    return Guarded(1, [&] {
        auto& entries = *reinterpret_cast<std::vector<FontEntry>*>(Entries);
        const char* face = LogFont->lfFaceName;
        // The face field holds 31 bytes and a terminator; never read past it, never keep half of
        // a double-byte character.
        const std::string name = TruncateBytes(std::string_view(face, strnlen(face, LF_FACESIZE)),
                                               LF_FACESIZE - 1, IsLeadByte);
        AddEnumeratedFace(entries, name,
                          FontKindWord(FontType, Metric->tmPitchAndFamily, Metric->tmCharSet),
                          LocaleCompare);
        return 1;
    });
}

void BuildFontNameList(TPrinter* Printer)
{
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

HBITMAP TrueTypeIconBitmap()
{
    return trueTypeIcon.bitmap.Get();
}

HBITMAP DeviceTypeIconBitmap()
{
    return deviceTypeIcon.bitmap.Get();
}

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
    Canvas->FillRect(Rect);
    if (Index < 0 || Index >= Items->Count())
        return;
    const std::string& name = Items->Strings(Index);
    if (TextFontFace) {
        Canvas->Font()->SetName(name);
        Canvas->Font()->SetCharset(DEFAULT_CHARSET);
    }
    int offset = 2;
    if (IconVisible) {
        const TFontNameFilters filters = FontNameFiltersOf(*Items, Index);
        const bool trueType = filters.Contains(fnfTrueType) && Collect.Contains(fnfTrueType);
        const bool printer = filters.Contains(fnfPrinter) && Collect.Contains(fnfPrinter);
        const IconSource* icon = nullptr;
        if (IconPriority == fipTrueType)
            icon = trueType ? &trueTypeIcon : (printer ? &deviceTypeIcon : nullptr);
        else
            icon = printer ? &deviceTypeIcon : (trueType ? &trueTypeIcon : nullptr);
        if (icon)
            DrawIcon(*Canvas, *icon, Rect);
        // Every name of the list starts after the icon column.
        offset = 20;
    }
    Canvas->Brush()->SetStyle(bsClear);
    if (!Enabled)
        Canvas->Font()->SetColor(clGrayText);
    Canvas->RequireFontAndBrush();
    RECT text = Rect;
    text.left += offset;
    DrawTextA(Canvas->Handle(), name.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---- TFontNameComboBox

TFontNameComboBox::TFontNameComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), invisibleFontNames_(std::make_unique<TStringList>()),
      visibleFontNames_(std::make_unique<TStringList>())
{
    SetStyle(csOwnerDrawFixed);
    invisibleFontNames_->OnChange = [this](TObject*) {
        NamesChanged(invisibleFontNames_.get(), visibleFontNames_.get());
    };
    visibleFontNames_->OnChange = [this](TObject*) {
        NamesChanged(visibleFontNames_.get(), invisibleFontNames_.get());
    };
    TCustomComboBox::SetItemHeight(16);
}

TFontNameComboBox::~TFontNameComboBox()
{
    BeforeDestruction();
    visibleFontNames_->OnChange = nullptr;
    invisibleFontNames_->OnChange = nullptr;
    // The window goes first: it draws from the lists until then.
    SetParent(nullptr);
    DestroyHandle();
}

void TFontNameComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (AHeight > 6)
        SetItemHeight(AHeight - 6);
}

void TFontNameComboBox::SetItemHeight(int Value)
{
    if (Value == ItemHeight())
        return;
    SaveValue();
    if (Value > 0)
        TCustomComboBox::SetItemHeight(Value);
    else
        RecreateWnd();
    if (std::abs(Font()->Height()) > ItemHeight())
        Font()->SetHeight(-std::max(std::abs(ItemHeight()), 12));
    RestoreValue();
}

void TFontNameComboBox::FontChanged()
{
    TCustomComboBox::FontChanged();
    if (std::abs(Font()->Height()) > ItemHeight())
        SetItemHeight(std::abs(Font()->Height()));
}

void TFontNameComboBox::SetChangeControl(TControl* Value)
{
    if (Value == changeControl_)
        return;
    if (changeControl_)
        RemoveFreeNotification(changeControl_);
    changeControl_ = Value;
    if (Value) {
        FreeNotification(Value);
        SetValue(Value->Font()->Name());
    }
}

void TFontNameComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent && AComponent == changeControl_)
        changeControl_ = nullptr;
    TCustomComboBox::Notification(AComponent, Operation);
}

void TFontNameComboBox::SetCollectFilters(TFontNameFilters Value)
{
    if (Value == collectFilters_)
        return;
    collectFilters_ = Value;
    RebuildItems();
}

void TFontNameComboBox::SetExclusiveFilters(TFontNameFilters Value)
{
    if (Value == exclusiveFilters_)
        return;
    exclusiveFilters_ = AdjustExclusiveFilters(exclusiveFilters_, Value);
    RebuildItems();
}

TFontName TFontNameComboBox::Value()
{
    const int index = ItemIndex();
    return index >= 0 && index < Items()->Count() ? Items()->Strings(index) : TFontName();
}

void TFontNameComboBox::SetValue(std::string_view Value)
{
    if (IsLoading()) {
        loadedValue_ = Value;
        return;
    }
    // An empty list has nothing to select: no change, and no empty face for the change control.
    if (Items()->Count() == 0)
        return;
    const int index = std::max(Items()->IndexOf(Value), 0);
    if (index == ItemIndex())
        return;
    SetItemIndex(index);
    ValueChanged();
}

void TFontNameComboBox::SetIconVisible(bool Value)
{
    if (Value == iconVisible_)
        return;
    iconVisible_ = Value;
    Invalidate();
}

void TFontNameComboBox::SetTextFontFace(bool Value)
{
    if (Value == textFontFace_)
        return;
    textFontFace_ = Value;
    Invalidate();
}

void TFontNameComboBox::SetIconPriority(TFontIconPriority Value)
{
    if (Value == iconPriority_)
        return;
    iconPriority_ = Value;
    Invalidate();
}

void TFontNameComboBox::SetInvisibleFontNames(const TStrings* Value)
{
    if (!Value || invisibleFontNames_->Equals(*Value))
        return;
    // The copy's change notification removes the names from the other list and refills.
    invisibleFontNames_->Assign(const_cast<TStrings*>(Value));
}

void TFontNameComboBox::SetVisibleFontNames(const TStrings* Value)
{
    if (!Value || visibleFontNames_->Equals(*Value))
        return;
    visibleFontNames_->Assign(const_cast<TStrings*>(Value));
}

void TFontNameComboBox::NamesChanged(TStringList* Changed, TStringList* Other)
{
    RemoveFontNames(Other, Changed);
    RebuildItems();
}

void TFontNameComboBox::RemoveFontNames(TStringList* Target, const TStrings* Names)
{
    TNotifyEvent suspended = std::move(Target->OnChange);
    Target->OnChange = nullptr;
    struct Restore {
        TStringList* target;
        TNotifyEvent& event;
        ~Restore() { target->OnChange = std::move(event); }
    } restore{Target, suspended};
    for (int i = 0; i < Names->Count(); ++i)
        if (const int at = Target->IndexOf(Names->Strings(i)); at >= 0)
            Target->Delete(at);
}

void TFontNameComboBox::Loaded()
{
    TCustomComboBox::Loaded();
    RebuildItems();
    SetValue(loadedValue_);
}

void TFontNameComboBox::CreateWnd()
{
    TCustomComboBox::CreateWnd();
    if (Items()->Count() == 0)
        RebuildItems();
}

void TFontNameComboBox::RebuildItems()
{
    if (IsLoading())
        return;
    SaveValue();
    try {
        CollectFontNames(Items(), visibleFontNames_.get(), invisibleFontNames_.get(),
                         collectFilters_, exclusiveFilters_);
    } catch (...) {
        RestoreValue();
        throw;
    }
    RestoreValue();
}

void TFontNameComboBox::SaveValue()
{
    savedValue_ = HandleAllocated() ? Value() : TFontName();
}

void TFontNameComboBox::RestoreValue()
{
    if (HandleAllocated())
        SetValue(savedValue_);
}

void TFontNameComboBox::ValueChanged()
{
    if (changeControl_)
        changeControl_->Font()->SetName(Value());
    if (OnChange)
        OnChange(this);
}

void TFontNameComboBox::Click()
{
    ValueChanged();
    TCustomComboBox::Click();
}

void TFontNameComboBox::DrawItem(int Index, RECT Rect, TOwnerDrawState)
{
    DrawFontNameItem(Canvas(), textFontFace_, collectFilters_, Enabled(), iconVisible_,
                     iconPriority_, Items(), Index, Rect);
}

LRESULT TFontNameComboBox::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_ENABLE) {
        const LRESULT result = TCustomComboBox::WndProc(Msg, WParam, LParam);
        Invalidate();
        return result;
    }
    return TCustomComboBox::WndProc(Msg, WParam, LParam);
}
