#pragma once
// The owner-drawn combo box that lists the font catalogue's faces through kind filters.

#include "controls/FontCatalogue.h"
#include "controls/logic/FontFilter.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Strings.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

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
