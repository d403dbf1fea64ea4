/*
 * Owns the markers in insertion order, relays each marker's OnChange as its own, and counts Clear
 * calls in a generation number. Changes made between BeginUpdate and EndUpdate are held back and
 * raised once, when the outermost EndUpdate runs.
 */
#include "map/TMapItemIterator.h"
#include <algorithm>

TMapItemIterator::~TMapItemIterator()
{
    OnChange = nullptr; // the owner is going too
    m_items.clear();
}

TMapItem* TMapItemIterator::Item(int i) const
{
    return i < 0 || i >= int(m_items.size()) ? nullptr : m_items[size_t(i)].get();
}

int TMapItemIterator::IndexOf(const TMapItem* item) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto& p) { return p.get() == item; });
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TMapItemIterator::Clear()
{
    m_items.clear();
    // Clear frees every item, so pointers handed out earlier dangle; the new generation lets their
    // holders notice.
    ++m_generation;
    Changed();
}

int TMapItemIterator::Add(std::unique_ptr<TMapItem> item)
{
    if (!item)
        return -1;
    if (const int at = IndexOf(item.get()); at >= 0) {
        (void)item.release(); // already ours
        return at;
    }
    // Each added item reports through this list; the item's own handler is replaced.
    item->OnChange = [this](TMapItem*) { Changed(); };
    m_items.push_back(std::move(item));
    Changed();
    return int(m_items.size()) - 1;
}

void TMapItemIterator::Changed()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    if (OnChange)
        OnChange(this);
}

void TMapItemIterator::EndUpdate()
{
    // Only the outermost EndUpdate raises, and only if some change arrived meanwhile.
    if (--m_updating > 0 || !m_pending)
        return;
    m_pending = false;
    Changed();
}
