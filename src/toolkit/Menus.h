#pragma once
// Menus: menu items in a tree and the popup menu that shows them.

#include "toolkit/Classes.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // "&" marks the access key; "-" makes a separator.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view Value) { caption_ = Value; }
    bool Checked() const { return checked_; }
    void SetChecked(bool Value) { checked_ = Value; }
    // One choice of several: its check mark is a dot.
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool Value) { radioItem_ = Value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value) { enabled_ = Value; }
    bool Visible() const { return visible_; }
    void SetVisible(bool Value) { visible_ = Value; }
    bool IsLine() const { return caption_ == "-"; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int Index) const { return items_.at(static_cast<size_t>(Index)); }
    TMenuItem* Parent() const { return parent_; }
    void Add(TMenuItem* Item);
    void Remove(TMenuItem* Item);

    // The command id this item has in a shown menu.
    UINT Command() const { return command_; }
    // The item of this tree with the command id, or null.
    TMenuItem* Find(UINT Command);

    virtual void Click();

    TNotifyEvent OnClick;

    // Adds this item's entries to a Win32 menu.
    void AppendTo(HMENU Menu) const;

private:
    std::string caption_;
    bool checked_ = false;
    bool radioItem_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    UINT command_;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);

    TMenuItem* Items() const { return items_; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool Value) { autoPopup_ = Value; }

    // Shows the menu at a screen point and runs the chosen item's click once the menu has closed.
    virtual void Popup(int X, int Y);

    TNotifyEvent OnPopup;

private:
    TMenuItem* items_;
    bool autoPopup_ = true;
};

// The hidden window that owns the toolkit's popup menus while they are shown.
HWND PopupOwnerWindow();
