#pragma once
// The process-wide list of tray-icon ids: which icon object answers to which callback id.

#include <string>
#include <string_view>
#include <vector>

// Unsorted list of (decimal key text, item) in the order added; keys are the ids as decimal text.
class TrayIdList {
public:
    static constexpr int Capacity = 100;
    bool Full() const;                      // Count() >= Capacity
    int NextId() const;                     // 1 when empty, else the last entry's key value + 1
    void Add(int id, void* item);           // appends (key = decimal text of id)
    void* Find(std::string_view key) const; // exact key match, nullptr if none
    void Remove(int id);                    // removes the entry whose key is the decimal text of id
    int Count() const;
    std::vector<void*> Items() const; // every item, in the order added

private:
    struct Entry {
        std::string key;
        int id;
        void* item;
    };
    std::vector<Entry> entries_;
};

// Decimal, "-" for negatives (callback wParam is written as signed decimal).
std::string IdKey(int id);
