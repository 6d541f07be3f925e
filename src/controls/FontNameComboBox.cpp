/*
 * A combo box of font faces that keeps its selection by name while its rows are refilled. A
 * changed filter or name list ends in RebuildItems, which saves the selected name, refills the
 * rows through CollectFontNames and selects the name again. Selections made in code pass through
 * SetValue and those of the user through Click; both reach ValueChanged, which sets the face on
 * the linked control and then calls OnChange. While the component loads, rebuilding and selecting
 * wait for Loaded.
 */
#include "controls/FontNameComboBox.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

TFontNameComboBox::TFontNameComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), invisibleFontNames_(std::make_unique<TStringList>()),
      visibleFontNames_(std::make_unique<TStringList>())
{
    SetStyle(csOwnerDrawFixed);
    // Each list reports itself as the changed one, so the latest edit wins: a name added here is
    // struck from the other list.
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
    // Without handlers, no change to a list can start a rebuild while the control is being taken
    // apart.
    visibleFontNames_->OnChange = nullptr;
    invisibleFontNames_->OnChange = nullptr;
    // The window goes first: it draws from the lists until then.
    SetParent(nullptr);
    DestroyHandle();
}

void TFontNameComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A control height of 22 gives items of 16. Heights of 6 or less leave the items as they are.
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
    // Shrinks the font to the items, but not below 12: with items of 10 and a font of 16 the font
    // becomes 12. FontChanged works the other way and raises the items to a taller font.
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
        // Asks to be told when the control goes away, so that Notification can clear the pointer
        // that ValueChanged uses.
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
    // IndexOf gives -1 for an unlisted face, which becomes row 0, so the linked control can
    // receive a face other than the one asked for.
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
    // With its handler in place, each Delete would call NamesChanged the other way round and
    // refill the items once per name. Restore puts the handler back even when the loop throws.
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
    // The base call ends the loading state that RebuildItems and SetValue test, and the stored
    // value can be selected only once there are rows.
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
    // Kept by name, since the index shifts with the filter: a face in row 5 moves to row 3 when
    // two before it drop out. If the face itself is gone, SetValue takes the first row.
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
    // DrawItem greys the text by Enabled(), so the rows must be painted again once the base class
    // has handled the change.
    if (Msg == WM_ENABLE) {
        const LRESULT result = TCustomComboBox::WndProc(Msg, WParam, LParam);
        Invalidate();
        return result;
    }
    return TCustomComboBox::WndProc(Msg, WParam, LParam);
}
