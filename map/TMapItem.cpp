/*
 * Setters for a marker's place, selection, lock, colour, name and name flag; each ignores an
 * unchanged value, stores a new one and calls Changed, which raises OnChange only when a handler
 * is attached.
 */
#include "map/TMapItem.h"

void TMapItem::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TMapItem::SetX(int32_t v)
{
    // With a width of 20, v = 19 is refused, so the centre stays at least one marker size from the
    // left edge.
    if (m_locked || v < GetWidth() || v == m_x)
        return;
    m_x = v;
    Changed();
}

void TMapItem::SetY(int32_t v)
{
    if (m_locked || v < GetHeight() || v == m_y)
        return;
    m_y = v;
    Changed();
}

void TMapItem::SetSelected(bool on)
{
    if (on == m_selected)
        return;
    m_selected = on;
    Changed();
}

void TMapItem::SetLocked(bool on)
{
    if (on == m_locked)
        return;
    m_locked = on;
    Changed();
}

void TNamedMapItem::SetColor(uint32_t v)
{
    if (v == m_color)
        return;
    m_color = v;
    Changed();
}

void TNamedMapItem::SetName(const QString& v)
{
    if (v == m_name)
        return;
    m_name = v;
    Changed();
}

void TNamedMapItem::SetShowName(bool v)
{
    if (v == m_showName)
        return;
    m_showName = v;
    Changed();
}
