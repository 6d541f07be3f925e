#pragma once
// The process-wide catalogue of font faces with their kind words, and the owner-drawn combo box
// that lists them through kind filters.

#include "controls/logic/FontFilter.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Strings.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

class TPrinter;

using TFontName = std::string;
enum TFontIconPriority { fipTrueType, fipPrinter };

// ---- The catalogue: every face of the screen and the current printer, sorted by name, each
// with its kind word attached as the item's object.

// Builds the catalogue and loads the two icons; once, before any form. The printer pass asks the
// given printer (none: screen faces only); a printer that cannot be opened leaves the screen's
// faces alone.
void BuildFontNameList(TPrinter* Printer);
void BuildFontNameList();
void FreeFontNameList();

// The catalogue; empty before it is built.
const TStrings& AllFontNames();
// The two 16 x 16 icons drawn by exclusive-or in front of the names; null before the build.
HBITMAP TrueTypeIconBitmap();
HBITMAP DeviceTypeIconBitmap();

// The kind word of an entry of the catalogue or of a list filled from it.
std::uint32_t FontKindOf(const TStrings& List, int Index);
// Index out of range: the empty set, and false.
TFontNameFilters FontNameFiltersOf(const TStrings& List, int Index);
bool IsPrinterOnlyFont(const TStrings& List, int Index);

// Replaces Items with the catalogue's faces that pass the filter, each with its kind word.
void CollectFontNames(TStrings* Items, const TStrings* VisibleNames, const TStrings* InvisibleNames,
                      TFontNameFilters Collect, TFontNameFilters Exclusive);

// One enumeration report into a std::vector<FontEntry> given as the user value.
int CALLBACK FontEnumProc(const LOGFONTA* LogFont, const TEXTMETRICA* Metric, DWORD FontType,
                          LPARAM Entries);

// Draws one item of a font name list: icon column, the name in the list's font or its own face,
// grey when the control is disabled.
void DrawFontNameItem(TCanvas* Canvas, bool TextFontFace, TFontNameFilters Collect, bool Enabled,
                      bool IconVisible, TFontIconPriority IconPriority, const TStrings* Items,
                      int Index, RECT Rect);

// ---- The combo box

class TFontNameComboBox : public TCustomComboBox {
public:
    explicit TFontNameComboBox(TComponent* AOwner);
    ~TFontNameComboBox() override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Also keeps the font no taller than the items (12 pixels at least) and the selection.
    void SetItemHeight(int Value) override;

    TControl* ChangeControl() const { return changeControl_; }
    void SetChangeControl(TControl* Value);
    TFontNameFilters CollectFilters() const { return collectFilters_; }
    void SetCollectFilters(TFontNameFilters Value);
    TFontNameFilters ExclusiveFilters() const { return exclusiveFilters_; }
    void SetExclusiveFilters(TFontNameFilters Value);
    // The selected face; empty when nothing is selected.
    TFontName Value();
    // Selects the face (case-insensitive), or the first item when it is not listed.
    void SetValue(std::string_view Value);
    bool IconVisible() const { return iconVisible_; }
    void SetIconVisible(bool Value);
    bool TextFontFace() const { return textFontFace_; }
    void SetTextFontFace(bool Value);
    TFontIconPriority IconPriority() const { return iconPriority_; }
    void SetIconPriority(TFontIconPriority Value);
    // Names never listed, and names always listed; a name is in one of them at most.
    TStrings* InvisibleFontNames() const { return invisibleFontNames_.get(); }
    void SetInvisibleFontNames(const TStrings* Value);
    TStrings* VisibleFontNames() const { return visibleFontNames_.get(); }
    void SetVisibleFontNames(const TStrings* Value);

    void Loaded() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateWnd() override;
    void DrawItem(int Index, RECT Rect, TOwnerDrawState State) override;
    void Click() override;
    void FontChanged() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    void RebuildItems();
    void SaveValue();
    void RestoreValue();
    void ValueChanged();
    void NamesChanged(TStringList* Changed, TStringList* Other);
    static void RemoveFontNames(TStringList* Target, const TStrings* Names);

    TFontNameFilters collectFilters_ = DefaultCollectFilters;
    TFontNameFilters exclusiveFilters_;
    bool iconVisible_ = true;
    bool textFontFace_ = false;
    TFontIconPriority iconPriority_ = fipTrueType;
    TControl* changeControl_ = nullptr;
    TFontName loadedValue_;
    TFontName savedValue_;
    std::unique_ptr<TStringList> invisibleFontNames_;
    std::unique_ptr<TStringList> visibleFontNames_;
};
