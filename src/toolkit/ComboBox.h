#pragma once
// The drop-down list combo box, drawn by its owner when asked, or with an edit field that also
// takes typed text: the system's COMBOBOX window under a toolkit class, its items kept by the
// control so that a new window (another item height, another style) shows the same items,
// selection and text.

#include "toolkit/Controls.h"
#include "toolkit/Strings.h"

#include <memory>

enum TComboBoxStyle { csDropDownList, csOwnerDrawFixed, csDropDown };

enum TOwnerDrawStateFlag { odSelected, odDisabled, odFocused, odComboBoxEdit };
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;

class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    // The items; with a window, every change reaches it at once.
    TStrings* Items() const;
    // The selected index, -1 for none.
    int ItemIndex();
    void SetItemIndex(int Value);

    // The edit field's text (csDropDown): typed, or the item picked last.
    std::string Text() const;
    void SetText(std::string_view Value);

    TComboBoxStyle Style() const { return style_; }
    // A new style makes the window again.
    void SetStyle(TComboBoxStyle Value);
    int ItemHeight() const { return itemHeight_; }
    // A height above 0 is stored and the window made again; others are ignored.
    virtual void SetItemHeight(int Value);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int Value);

    TCanvas* Canvas() { return &canvas_; }
    bool DroppedDown();
    void SetDroppedDown(bool Value);

    long AccessibleRole() const override;
    // The selected item's text.
    std::string AccessibleValue() const override;
    bool UsesStandardAccessible() const override { return true; }

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;

protected:
    void CreateParams(TCreateParams& Params) override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    LRESULT DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void BoundsChanged(const RECT& OldBounds) override;
    void FontChanged() override;
    void CurrentPPIChanged() override;

    // The window exists with its items and selection; subclasses add to it.
    virtual void CreateWnd() {}
    // Draws one item (-1: the empty selection field) on Canvas(), whose brush and font are set
    // for the item's state. The base fills the rectangle and writes the text.
    virtual void DrawItem(int Index, RECT Rect, TOwnerDrawState State);
    // The user picked an item, or typed in the edit field: Click (OnClick, for a pick), then
    // Change (OnChange).
    virtual void Change();
    void Click() override;

private:
    class TComboBoxStrings;

    void FillWindow();
    void SendFont();
    void DrawItemMessage(const DRAWITEMSTRUCT& Item);
    int WindowHeight() const;

    std::unique_ptr<TComboBoxStrings> items_;
    TCanvas canvas_;
    TComboBoxStyle style_ = csDropDownList;
    int itemHeight_ = 16;
    int dropDownCount_ = 8;
    int itemIndex_ = -1;
    // The edit field's text while there is no window.
    std::string text_;
};
