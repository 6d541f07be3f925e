/*
 * Keeps item pointers under integer ids and finds them by the id's decimal text, scanning from the
 * oldest entry. Add checks neither Full nor whether the id is taken; both are left to the caller.
 * The items are not owned: removing an entry does not delete its item.
 */
#include "controls/logic/TrayIdList.h"

#include <algorithm>

bool TrayIdList::Full() const
{
    return Count() >= Capacity;
}

// With ids 1, 2 and 3, removing 2 leaves 4 as the next id, but removing 3 makes 3 the next id
// again.
int TrayIdList::NextId() const
{
    // Only the last entry counts: ids freed earlier in the list are not handed out again.
    return entries_.empty() ? 1 : entries_.back().id + 1;
}

void TrayIdList::Add(int id, void* item)
{
    entries_.push_back({IdKey(id), id, item});
}

void* TrayIdList::Find(std::string_view key) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [key](const Entry& entry) { return entry.key == key; });
    return found == entries_.end() ? nullptr : found->item;
}

void TrayIdList::Remove(int id)
{
    const std::string key = IdKey(id);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&key](const Entry& entry) { return entry.key == key; });
    if (found != entries_.end()) {
        entries_.erase(found);
    }
}

int TrayIdList::Count() const
{
    return static_cast<int>(entries_.size());
}

std::string IdKey(int id)
{
    return std::to_string(id);
}

std::vector<void*> TrayIdList::Items() const
{
    std::vector<void*> items;
    items.reserve(entries_.size());
    for (const Entry& entry : entries_)
        items.push_back(entry.item);
    return items;
}
