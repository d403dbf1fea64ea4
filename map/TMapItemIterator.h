#pragma once
// The map's markers: an owned list that relays every marker's change as its own.
#include "map/TMapItem.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TMapItemIterator {
public:
    using TOnChange = std::function<void(TMapItemIterator* sender)>;

    TMapItemIterator() = default;
    virtual ~TMapItemIterator();
    TMapItemIterator(const TMapItemIterator&) = delete;
    TMapItemIterator& operator=(const TMapItemIterator&) = delete;

    virtual int Count() const { return int(m_items.size()); }
    // None when i is out of range.
    virtual TMapItem* Item(int i) const;
    virtual void Clear();
    // Takes the item; an item already listed keeps its place and nothing is raised.
    virtual int Add(std::unique_ptr<TMapItem> item);
    int IndexOf(const TMapItem* item) const;

    // Counts every Clear: references to items taken before a change are stale when it moved.
    uint64_t Generation() const { return m_generation; }

    TOnChange OnChange;

protected:
    // Between these, changes are gathered and raised once at the end (a rebuild of a thousand
    // markers is one change, not a thousand).
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    void Changed();

private:
    std::vector<std::unique_ptr<TMapItem>> m_items;
    uint64_t m_generation = 0;
    int m_updating = 0;
    bool m_pending = false;
};
