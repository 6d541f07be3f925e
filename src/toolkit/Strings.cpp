/*
 * Keeps a list of texts with an object pointer beside each, and reports edits through OnChange.
 * TStrings builds searching, comparing and copying on the accessors that TStringList supplies from
 * its vector. Each edit ends in Changed, which runs the event at once or, between BeginUpdate and
 * EndUpdate, only notes that it is due.
 */
#include "toolkit/Strings.h"

#include <windows.h>

#include <algorithm>
#include <climits>

int AnsiCompareText(std::string_view A, std::string_view B)
{
    const std::wstring a = Wide(A);
    const std::wstring b = Wide(B);
    // Texts of a string list are far below INT_MAX; clamp rather than wrap for safety.
    const int aLength = static_cast<int>(std::min<size_t>(a.size(), INT_MAX));
    const int bLength = static_cast<int>(std::min<size_t>(b.size(), INT_MAX));
    // CompareStringW answers 1, 2 or 3 for less, equal or greater; taking off CSTR_EQUAL (2) gives
    // -1, 0 or 1.
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), aLength, b.data(),
                          bLength) -
           CSTR_EQUAL;
}

int TStrings::AddObject(std::string_view S, TObject* AObject)
{
    const int index = Count();
    InsertObject(index, S, AObject);
    return index;
}

// A linear search for the first match, ignoring case by the user's locale.
int TStrings::IndexOf(std::string_view S) const
{
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(Strings(i), S) == 0)
            return i;
    return -1;
}

// Unlike IndexOf this is case-sensitive; the objects are not compared.
bool TStrings::Equals(const TStrings& Other) const
{
    if (Count() != Other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (Strings(i) != Other.Strings(i))
            return false;
    return true;
}

void TStrings::BeginUpdate()
{
    if (updateCount_++ == 0) {
        changedWhileUpdating_ = false;
        SetUpdateState(true);
    }
}

void TStrings::EndUpdate()
{
    // An unmatched call is ignored, and only the outermost one goes on: after two BeginUpdate
    // calls the first EndUpdate leaves the count at 1.
    if (updateCount_ == 0 || --updateCount_ > 0)
        return;
    SetUpdateState(false);
    if (changedWhileUpdating_) {
        changedWhileUpdating_ = false;
        Changed();
    }
}

void TStrings::Changed()
{
    if (updateCount_ > 0) {
        changedWhileUpdating_ = true;
        return;
    }
    if (OnChange)
        OnChange(this);
}

void TStrings::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TStrings*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Clearing the list would empty the source as well.
    if (source == this)
        return;
    BeginUpdate();
    // Ends the update even if adding throws, and makes the whole copy raise OnChange once at most.
    struct End {
        TStrings* list;
        ~End() { list->EndUpdate(); }
    } end{this};
    Clear();
    for (int i = 0; i < source->Count(); ++i)
        AddObject(source->Strings(i), source->Objects(i));
}

void TStrings::CheckIndex(int Index, int Limit) const
{
    if (Index < 0 || Index >= Limit)
        throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// The reference points into the vector, so inserting or deleting items can invalidate it.
const std::string& TStringList::Strings(int Index) const
{
    CheckIndex(Index, Count());
    return items_[static_cast<size_t>(Index)].text;
}

TObject* TStringList::Objects(int Index) const
{
    CheckIndex(Index, Count());
    return items_[static_cast<size_t>(Index)].object;
}

void TStringList::PutObject(int Index, TObject* AObject)
{
    CheckIndex(Index, Count());
    items_[static_cast<size_t>(Index)].object = AObject;
    Changed();
}

void TStringList::InsertObject(int Index, std::string_view S, TObject* AObject)
{
    // One past the end is allowed, for appending: with 3 items, 3 is valid and 4 raises.
    CheckIndex(Index, Count() + 1);
    items_.insert(items_.begin() + Index, Item{std::string(S), AObject});
    Changed();
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index, Count());
    items_.erase(items_.begin() + Index);
    Changed();
}

void TStringList::Clear()
{
    if (items_.empty())
        return;
    items_.clear();
    Changed();
}
