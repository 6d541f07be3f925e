/*
 * Keeps menu items in a tree of plain pointers and turns that tree into a fresh Win32 menu for
 * each popup. Popup calls OnPopup first, so a handler can still change the items, then AppendTo
 * walks the tree and copies its state. The command id given to an item at construction is the link
 * back: the id returned by the closed menu goes through Find to the item to click.
 */
#include "toolkit/Menus.h"

#include "toolkit/Handles.h"
#include "toolkit/SysUtils.h"

#include <algorithm>

namespace {

UINT NextCommand()
{
    // Ids from 1: TrackPopupMenu returns 0 for "nothing chosen".
    static UINT next = 1;
    // Ids run from 1 to 0xFFFE and then start again at 1, so 0 is never handed out.
    if (next == 0xFFFF)
        next = 1;
    return next++;
}

} // namespace

HWND PopupOwnerWindow()
{
    static const WindowHandle window =
        NewHiddenWindow("TPUtilWindow", DefWindowProcW, nullptr, WS_EX_TOOLWINDOW, WS_POPUP);
    return window.Get();
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), command_(NextCommand()) {}

TMenuItem::~TMenuItem()
{
    BeforeDestruction();
    if (parent_)
        parent_->Remove(this);
    // The children are not deleted here. Clearing their link keeps a child that outlives this item
    // from calling Remove on a destroyed parent.
    for (TMenuItem* item : items_)
        item->parent_ = nullptr;
}

void TMenuItem::Add(TMenuItem* Item)
{
    // An item has one parent at a time. Adding it again to the same parent moves it to the end.
    if (Item->parent_)
        Item->parent_->Remove(Item);
    items_.push_back(Item);
    Item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* Item)
{
    std::erase(items_, Item);
    Item->parent_ = nullptr;
}

TMenuItem* TMenuItem::Find(UINT Command)
{
    if (Command == command_)
        return this;
    for (TMenuItem* item : items_)
        if (TMenuItem* found = item->Find(Command))
            return found;
    return nullptr;
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

void TMenuItem::AppendTo(HMENU Menu) const
{
    for (const TMenuItem* item : items_) {
        if (!item->visible_)
            continue;
        if (item->IsLine()) {
            AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if (item->checked_)
            flags |= MF_CHECKED;
        if (!item->enabled_)
            flags |= MF_GRAYED;
        // Owns the submenu until the append succeeds, so an exception before Detach still destroys
        // it.
        MenuHandle submenu;
        if (!item->items_.empty()) {
            submenu.Reset(CreatePopupMenu());
            if (!submenu)
                RaiseLastOSError("CreatePopupMenu");
            item->AppendTo(submenu.Get());
            flags |= MF_POPUP;
        }
        const UINT_PTR id =
            submenu ? reinterpret_cast<UINT_PTR>(submenu.Get()) : UINT_PTR{item->command_};
        if (!AppendMenuW(Menu, flags, id, Wide(item->caption_).c_str()))
            RaiseLastOSError("AppendMenuW");
        // The parent menu destroys its submenus.
        submenu.Detach();
        if (item->radioItem_) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_STRING | MFT_RADIOCHECK;
            // The new entry is addressed by position, the last one: with 3 entries in the menu
            // that is 2.
            if (!SetMenuItemInfoW(Menu, static_cast<UINT>(GetMenuItemCount(Menu) - 1), TRUE, &info))
                RaiseLastOSError("SetMenuItemInfoW");
        }
    }
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)) {}

void TPopupMenu::Popup(int X, int Y)
{
    if (OnPopup)
        OnPopup(this);
    // The Win32 menu is built for each showing, so it always matches the items' current state.
    MenuHandle menu(CreatePopupMenu());
    if (!menu)
        RaiseLastOSError("CreatePopupMenu");
    items_->AppendTo(menu.Get());
    HWND owner = PopupOwnerWindow();
    const UINT command = static_cast<UINT>(TrackPopupMenuEx(
        menu.Get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, X, Y, owner, nullptr));
    // Lets the menu close cleanly when the owner is not the foreground window.
    PostMessageW(owner, WM_NULL, 0, 0);
    if (command != 0)
        if (TMenuItem* item = items_->Find(command))
            item->Click();
}
