#pragma once

#include "ui/main/MainMenuIds.h"

#include <vector>

/** The entries behind a generated part of a menu, each with the item number
    it was given when the menu was built. A chosen number is looked up here,
    never recomputed from a position in some other list, so the item always
    leads to what it showed. Message thread. */
template <typename Value>
class MenuItemList
{
public:
    struct Entry
    {
        int id;
        Value value;
    };

    explicit MenuItemList (MainMenuIds::IdRange idRange) : range (idRange) {}

    /** Appends the value and returns its item number. */
    int add (Value value)
    {
        const auto id = range.idFor ((int) entries.size());
        entries.push_back ({ id, std::move (value) });
        return id;
    }

    /** The value of that item number, or null when the list has none. */
    const Value* find (int id) const
    {
        for (const auto& entry : entries)
            if (entry.id == id)
                return &entry.value;

        return nullptr;
    }

    void clear() { entries.clear(); }
    int size() const noexcept { return (int) entries.size(); }
    bool isEmpty() const noexcept { return entries.empty(); }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

private:
    MainMenuIds::IdRange range;
    std::vector<Entry> entries;
};
