/*
 * Puts the system combo box behind a toolkit window class and keeps its items, selection and text
 * usable with or without a window. The items live in the control's own list, which repeats each
 * change in the window. While a window exists it is asked for the selection and text; otherwise
 * the fields answer. WM_CREATE fills the window from the fields and WM_DESTROY reads them back, so
 * the window can be recreated for a new style, item height or resolution.
 */
#include "toolkit/ComboBox.h"

#include "toolkit/SysUtils.h"

#include <oleacc.h>

namespace {

constexpr char ClassName[] = "TQimComboBox";

// The system combo box's procedure, found once when the toolkit class over it is registered.
WNDPROC comboProcedure = nullptr;

// Registers a copy of the system class under the toolkit's name with the toolkit's procedure in
// front. The system procedure is saved, since DefaultHandler passes messages on to it.
void RegisterComboClass(WNDPROC toolkitProcedure)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring name = Wide(ClassName);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (comboProcedure && GetClassInfoExW(instance, name.c_str(), &existing))
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExW(nullptr, L"COMBOBOX", &windowClass))
        RaiseLastOSError("GetClassInfoExW");
    comboProcedure = windowClass.lpfnWndProc;
    // The system class's extra bytes and styles stay; only procedure, module and name change.
    windowClass.lpfnWndProc = toolkitProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name.c_str();
    // Without this flag the copy is local to this module instead of visible to the whole process.
    windowClass.style &= ~UINT{CS_GLOBALCLASS};
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        RaiseLastOSError("RegisterClassExW");
}

} // namespace

// The control's own list, mirrored into the window while there is one.
class TCustomComboBox::TComboBoxStrings : public TStringList {
public:
    explicit TComboBoxStrings(TCustomComboBox& Combo) : combo_(Combo) {}

    void InsertObject(int Index, std::string_view S, TObject* AObject) override
    {
        // One past the end is allowed, which appends.
        CheckIndex(Index, Count() + 1);
        if (combo_.HandleAllocated()) {
            // The window takes the item first: if it refuses, the exception leaves the list
            // unchanged and the two still agree.
            const std::wstring text = Wide(S);
            const LRESULT at = SendMessageW(combo_.Handle(), CB_INSERTSTRING, WPARAM(Index),
                                            reinterpret_cast<LPARAM>(text.c_str()));
            if (at == CB_ERR || at == CB_ERRSPACE)
                throw Exception("Cannot add an item to the combo box");
        } else if (Index <= combo_.itemIndex_) {
            // Inserting at 1 moves a selection of 2 to 3, so it stays on the same item. No
            // selection, -1, never shifts.
            ++combo_.itemIndex_;
        }
        TStringList::InsertObject(Index, S, AObject);
    }
    // Without a window, deleting item 1 moves a selection of 3 to 2, and deleting item 3 itself
    // sets it to -1.
    void Delete(int Index) override
    {
        CheckIndex(Index, Count());
        // Without a window the selection is the control's to keep in step.
        if (combo_.HandleAllocated())
            SendMessageW(combo_.Handle(), CB_DELETESTRING, WPARAM(Index), 0);
        else if (Index == combo_.itemIndex_)
            combo_.itemIndex_ = -1;
        else if (Index < combo_.itemIndex_)
            --combo_.itemIndex_;
        TStringList::Delete(Index);
    }
    void Clear() override
    {
        if (combo_.HandleAllocated())
            SendMessageW(combo_.Handle(), CB_RESETCONTENT, 0, 0);
        combo_.itemIndex_ = -1;
        TStringList::Clear();
    }

protected:
    void SetUpdateState(bool Updating) override
    {
        if (!combo_.HandleAllocated())
            return;
        // Painting is held back during a batch of changes. Turning it on again repaints nothing by
        // itself, hence the InvalidateRect.
        SendMessageW(combo_.Handle(), WM_SETREDRAW, Updating ? FALSE : TRUE, 0);
        if (!Updating)
            InvalidateRect(combo_.Handle(), nullptr, TRUE);
    }

private:
    TCustomComboBox& combo_;
};

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TComboBoxStrings>(*this))
{
    SetBounds(0, 0, 145, 22);
    SetColor(clWindow);
}

TCustomComboBox::~TCustomComboBox()
{
    // Called here and not left to the base destructor, so that items_ and this class's overrides
    // still exist while others are notified and the window is destroyed.
    BeforeDestruction();
    // The window goes while the items it mirrors still exist.
    SetParent(nullptr);
    DestroyHandle();
}

TStrings* TCustomComboBox::Items() const
{
    return items_.get();
}

int TCustomComboBox::ItemIndex()
{
    // CB_GETCURSEL answers -1 when nothing is selected, the same value that itemIndex_ uses.
    if (HandleAllocated())
        return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
    return itemIndex_;
}

long TCustomComboBox::AccessibleRole() const
{
    return ROLE_SYSTEM_COMBOBOX;
}

std::string TCustomComboBox::Text() const
{
    if (!HandleAllocated())
        return text_;
    HWND window = const_cast<TCustomComboBox*>(this)->Handle();
    // The extra character is for the terminating null: a text of 5 gets a buffer of 6, and the
    // resize below trims it to the 5 copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), int(text.size()))));
    return Utf8(text);
}

void TCustomComboBox::SetText(std::string_view Value)
{
    // With a window, later typing does not reach text_; Text() asks the window, and WM_DESTROY
    // brings text_ up to date for csDropDown.
    text_ = Value;
    if (HandleAllocated())
        SetWindowTextW(Handle(), Wide(text_).c_str());
}

std::string TCustomComboBox::AccessibleValue() const
{
    // Only csDropDown has an edit field whose text may match no item. The other styles report the
    // selected item, or an empty string if there is none.
    if (style_ == csDropDown)
        return Text();
    const int index = const_cast<TCustomComboBox*>(this)->ItemIndex();
    return index >= 0 && index < items_->Count() ? items_->Strings(index) : std::string();
}

void TCustomComboBox::SetItemIndex(int Value)
{
    // An index out of range clears the selection instead of raising an error. CB_SETCURSEL sends
    // no CBN_SELCHANGE, so OnChange does not run for a selection set here.
    if (Value < -1 || Value >= items_->Count())
        Value = -1;
    itemIndex_ = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), CB_SETCURSEL, WPARAM(Value), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    if (Value == style_)
        return;
    style_ = Value;
    // The system reads the combo styles only when the window is made, so a new style needs a new
    // window.
    RecreateWnd();
}

void TCustomComboBox::SetItemHeight(int Value)
{
    if (Value <= 0)
        return;
    itemHeight_ = Value;
    RecreateWnd();
}

void TCustomComboBox::SetDropDownCount(int Value)
{
    if (Value == dropDownCount_ || Value < 1)
        return;
    dropDownCount_ = Value;
    // The bounds have not changed, but the list's share of the window height has. BoundsChanged
    // ignores its argument and works the height out again.
    BoundsChanged(BoundsRect());
}

bool TCustomComboBox::DroppedDown()
{
    return HandleAllocated() && SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool Value)
{
    // Without a window the request is dropped, not kept for the next one.
    if (HandleAllocated())
        SendMessageW(Handle(), CB_SHOWDROPDOWN, Value ? TRUE : FALSE, 0);
}

// In unscaled units: a field of 22 with 8 rows of 16 gives 22 + 128 + 2 = 152. Callers scale the
// sum.
int TCustomComboBox::WindowHeight() const
{
    // The window's height includes the dropped-down list; the system shows the field alone.
    return Height() + dropDownCount_ * itemHeight_ + 2;
}

void TCustomComboBox::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // The class must be registered before a window can be made under its name. This also sets
    // comboProcedure, which DefaultHandler needs from the first message on.
    RegisterComboClass(ToolkitWindowProcedure());
    Params.WinClassName = ClassName;
    Params.Style |= WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS;
    // csDropDown can be typed into; the other styles only offer the list. CBS_HASSTRINGS above
    // makes the window keep the item texts even when the items are owner-drawn.
    Params.Style |= style_ == csDropDown ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST;
    if (style_ == csOwnerDrawFixed)
        Params.Style |= CBS_OWNERDRAWFIXED;
    Params.Height = ScaleValue(WindowHeight());
}

void TCustomComboBox::BoundsChanged(const RECT&)
{
    if (!HandleAllocated())
        return;
    // Only position and width come from the bounds. Their height is that of the field alone and
    // would leave no room for the list.
    const RECT bounds = ScaledBoundsRect();
    SetWindowPos(Handle(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 ScaleValue(WindowHeight()), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomComboBox::CurrentPPIChanged()
{
    TWinControl::CurrentPPIChanged();
    // The item height is measured once, when the window is made.
    RecreateWnd();
}

void TCustomComboBox::FontChanged()
{
    SendFont();
    TWinControl::FontChanged();
}

void TCustomComboBox::SendFont()
{
    if (HandleAllocated())
        SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), FALSE);
}

void TCustomComboBox::FillWindow()
{
    HWND window = Handle();
    // Items are added in list order, so both sides use the same indexes. The test for a negative
    // result catches both CB_ERR and CB_ERRSPACE.
    for (int i = 0; i < items_->Count(); ++i)
        if (SendMessageW(window, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(Wide(items_->Strings(i)).c_str())) < 0)
            throw Exception("Cannot add an item to the combo box");
    // Comes after the items, because an index can only be selected once its item is there.
    SendMessageW(window, CB_SETCURSEL, WPARAM(itemIndex_), 0);
}

LRESULT TCustomComboBox::DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!HandleAllocated())
        return 0;
    return CallWindowProcW(comboProcedure, Handle(), Msg, WParam, LParam);
}

LRESULT TCustomComboBox::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_CREATE: {
        // The system procedure goes first, as it sets up the list and edit field that the steps
        // below fill. A result of -1 refuses the window, so nothing is filled then.
        const LRESULT result = DefaultHandler(Msg, WParam, LParam);
        if (result != -1) {
            SendFont();
            // The selection field keeps the measured height; some combo implementations size
            // it from the font instead.
            if (style_ == csOwnerDrawFixed)
                SendMessageW(Handle(), CB_SETITEMHEIGHT, WPARAM(-1), ScaleValue(itemHeight_));
            // Setting the selection also changes the edit field, so the kept text is written after
            // this call; the other way round it would be lost.
            FillWindow();
            if (style_ == csDropDown)
                SetWindowTextW(Handle(), Wide(text_).c_str());
            CreateWnd();
        }
        return result;
    }
    // The window still answers messages at this point, so selection and text can be read before
    // the system procedure tears it down.
    case WM_DESTROY:
        // Kept for the next window.
        itemIndex_ = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
        if (style_ == csDropDown)
            text_ = Text();
        break;
    case CN_COMMAND:
        switch (HIWORD(WParam)) {
        case CBN_SELCHANGE:
            // The edit field takes the picked item only after this notification: it is given it
            // now, so that Text() is the pick.
            if (const int index = ItemIndex(); style_ == csDropDown && index >= 0)
                SetWindowTextW(Handle(), Wide(items_->Strings(index)).c_str());
            // A pick from the list counts as a click and a change, in that order; typing below
            // counts as a change only.
            Click();
            Change();
            break;
        case CBN_EDITCHANGE:
            Change();
            break;
        case CBN_DROPDOWN:
            if (OnDropDown)
                OnDropDown(this);
            break;
        }
        return 0;
    case CN_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(LParam)->itemHeight = UINT(ScaleValue(itemHeight_));
        return TRUE;
    case CN_DRAWITEM:
        DrawItemMessage(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
        return TRUE;
    // Of the messages that reach this switch, these go to the base class, while those without a
    // case go straight to the system procedure. Another message that TWinControl must handle has
    // to be added here.
    case WM_WINDOWPOSCHANGED:
    case WM_CONTEXTMENU:
        return TWinControl::WndProc(Msg, WParam, LParam);
    }
    return DefaultHandler(Msg, WParam, LParam);
}

void TCustomComboBox::DrawItemMessage(const DRAWITEMSTRUCT& Item)
{
    TOwnerDrawState state;
    if (Item.itemState & ODS_SELECTED)
        state.Include(odSelected);
    if (Item.itemState & ODS_DISABLED)
        state.Include(odDisabled);
    if (Item.itemState & ODS_FOCUS)
        state.Include(odFocused);
    if (Item.itemState & ODS_COMBOBOXEDIT)
        state.Include(odComboBoxEdit);

    // The DC belongs to this message, so the canvas is lent it only for the lifetime of this
    // object.
    TCanvasBorrow borrow(canvas_, Item.hDC);
    // Assigned afresh for each item, so the highlight colour of a selected one does not carry over
    // to the next.
    canvas_.Font()->Assign(Font());
    canvas_.Brush()->SetStyle(bsSolid);
    if (state.Contains(odSelected)) {
        canvas_.Brush()->SetColor(clHighlight);
        canvas_.Font()->SetColor(clHighlightText);
    } else {
        canvas_.Brush()->SetColor(Color());
    }
    // An item ID of -1 means there is no item to draw. The window also receives a new item before
    // the list does, so an index the list does not have yet is passed on as -1.
    const int index = Item.itemID == UINT(-1) ? -1 : static_cast<int>(Item.itemID);
    DrawItem(index < items_->Count() ? index : -1, Item.rcItem, state);
    if (state.Contains(odFocused)) {
        HDC dc = canvas_.Handle();
        // DrawItem may leave other colours in the DC; black on white keeps the focus frame
        // independent of them.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &Item.rcItem);
    }
}

void TCustomComboBox::DrawItem(int Index, RECT Rect, TOwnerDrawState)
{
    // The background is filled even for index -1, so a field without a selection is still painted.
    canvas_.FillRect(Rect);
    if (Index >= 0)
        canvas_.TextOut(Rect.left + 2, Rect.top, items_->Strings(Index));
}

void TCustomComboBox::Click()
{
    TWinControl::Click();
}

void TCustomComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}
