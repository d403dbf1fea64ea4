/*
 * Keeps the view state and converts between view pixels and picture pixels through the factor zoom
 * / 100, truncating toward zero. State setters clamp offsets or markers and then raise OnRedraw;
 * marker changes arrive through the item source's OnChange and take the same clamp-and-redraw
 * path. The selection is kept as a raw pointer plus the source's generation at the time, so
 * Selected yields null once a Clear has freed the items.
 */
#include "map/TMapModel.h"
#include <algorithm>

namespace {
int Trunc(double v)
{
    // -1.5 gives -1, not -2.
    return int(v); // toward zero
}
} // namespace

TMapModel::~TMapModel()
{
    if (m_items)
        m_items->OnChange = nullptr;
}

void TMapModel::SetItems(std::unique_ptr<TMapItemIterator> items)
{
    // The same pointer passed again is already owned here; releasing it keeps it from being freed
    // twice.
    if (items.get() == m_items.get()) {
        (void)items.release();
        return;
    }
    // Detaching first stops the old source, once freed, from calling back into this model.
    if (m_items)
        m_items->OnChange = nullptr;
    m_items = std::move(items);
    m_selected = nullptr;
    if (m_items)
        m_items->OnChange = [this](TMapItemIterator*) { ItemsChanged(); };
    Redraw();
}

void TMapModel::ItemsChanged()
{
    // Clamping moves markers, which reports back here: one pass is enough.
    if (m_clamping)
        return;
    ClampItems();
    Redraw();
}

void TMapModel::Redraw()
{
    if (OnRedraw)
        OnRedraw();
}

void TMapModel::SetPictureSize(QSize size)
{
    // A size with a zero side, such as 100 x 0, is stored as 0 x 0.
    m_picture = size.isEmpty() ? QSize(0, 0) : size;
    ClampOffsets();
    ClampItems();
    Redraw();
}

void TMapModel::SetViewSize(QSize size)
{
    if (size == m_view)
        return;
    m_view = size;
    ClampOffsets();
}

void TMapModel::SetZoom(int zoom)
{
    if (IsEmpty() || zoom == m_zoom || zoom < MinZoom || zoom > MaxZoom)
        return;
    m_zoom = zoom;
    ClampOffsets();
    Redraw();
}

QRect TMapModel::SourceRect() const
{
    const double f = Factor();
    // View 200 wide at zoom 200 gives (200 + 1) / 2 = 100, so with offset 30 the rect spans 30 to
    // 129.
    const int right = m_offsetX + Trunc((m_view.width() + 1) / f);
    const int bottom = m_offsetY + Trunc((m_view.height() + 1) / f);
    return QRect(QPoint(m_offsetX, m_offsetY), QPoint(right - 1, bottom - 1));
}

void TMapModel::ClampOffsets()
{
    const double f = Factor();
    const int spanX = Trunc((m_view.width() + 1) / f);
    const int spanY = Trunc((m_view.height() + 1) / f);
    // A picture 500 wide with a span of 100 caps the offset at 400; a picture narrower than the
    // span makes the cap negative, and the outer max pins it to 0.
    m_offsetX = std::max(0, std::min(m_offsetX, m_picture.width() - spanX));
    m_offsetY = std::max(0, std::min(m_offsetY, m_picture.height() - spanY));
}

void TMapModel::SetOffsetX(int v)
{
    if (v == m_offsetX || v < 0)
        return;
    m_offsetX = v;
    ClampOffsets();
    Redraw();
}

void TMapModel::SetOffsetY(int v)
{
    if (v == m_offsetY || v < 0)
        return;
    m_offsetY = v;
    ClampOffsets();
    Redraw();
}

void TMapModel::SetGrayscale(bool on)
{
    if (on == m_grayscale)
        return;
    m_grayscale = on;
    Redraw();
}

QRect TMapModel::MarkerRect(const TMapItem& item) const
{
    const double f = Factor();
    const int w = item.GetWidth();
    const int h = item.GetHeight();
    const int cx = Trunc(item.X() * f) - Trunc(m_offsetX * f);
    const int cy = Trunc(item.Y() * f) - Trunc(m_offsetY * f);
    // w / 2 * 2 keeps the square even around the centre: a 20-pixel marker at view x 100 spans 90
    // to 109.
    return QRect(cx - w / 2, cy - h / 2, w / 2 * 2, h / 2 * 2);
}

TMapItem* TMapModel::ItemAt(int x, int y) const
{
    for (int i = 0; m_items && i < m_items->Count(); ++i) {
        TMapItem* item = m_items->Item(i);
        if (item && MarkerRect(*item).contains(x, y))
            return item;
    }
    return nullptr;
}

QPoint TMapModel::ToPicture(int x, int y) const
{
    const double f = Factor();
    return QPoint(Trunc(x / f + m_offsetX), Trunc(y / f + m_offsetY));
}

QPoint TMapModel::ToView(const TMapItem& item) const
{
    const double f = Factor();
    return QPoint(Trunc((item.X() - m_offsetX) * f), Trunc((item.Y() - m_offsetY) * f));
}

void TMapModel::CenterOn(const TMapItem* item)
{
    if (!item)
        return;
    const double f = Factor();
    // View 300 wide at zoom 150 puts the offset 100 picture pixels left of the marker; SetOffsetX
    // then clamps it.
    SetOffsetX(std::max(0, item->X() - Trunc((m_view.width() / 2) / f)));
    SetOffsetY(std::max(0, item->Y() - Trunc((m_view.height() / 2) / f)));
}

void TMapModel::ClampItems()
{
    if (!m_items || IsEmpty() || m_clamping)
        return;
    m_clamping = true;
    for (int i = 0; i < m_items->Count(); ++i) {
        TMapItem* item = m_items->Item(i);
        const int w = item->GetWidth();
        const int h = item->GetHeight();
        // With a picture 30 wide and w 20, maxX is 20, so the marker is pinned at exactly 20.
        const int maxX = std::max(w, m_picture.width() - w);
        const int maxY = std::max(h, m_picture.height() - h);
        // Each accepted move reports back through the source into ItemsChanged, which returns
        // early while m_clamping is set; locked markers refuse the move.
        item->SetX(std::clamp(item->X(), w, maxX));
        item->SetY(std::clamp(item->Y(), h, maxY));
    }
    m_clamping = false;
}

void TMapModel::DragTo(TMapItem* item, int x, int y)
{
    if (!item)
        return;
    QPoint p = ToPicture(x, y);
    if (!IsEmpty()) {
        // Same bounds as ClampItems; with no picture the point is not clamped, but SetX and SetY
        // still refuse values below the marker size.
        p.setX(std::clamp(p.x(), item->GetWidth(), std::max(item->GetWidth(), m_picture.width() - item->GetWidth())));
        p.setY(std::clamp(p.y(), item->GetHeight(), std::max(item->GetHeight(), m_picture.height() - item->GetHeight())));
    }
    item->SetX(p.x());
    item->SetY(p.y());
}

void TMapModel::Pan(int lastX, int lastY, int x, int y)
{
    const double f = Factor();
    // Dragging towards the left or top edge may ask for a negative offset: stop at the edge.
    SetOffsetX(std::max(0, m_offsetX + Trunc((lastX - x) / f)));
    SetOffsetY(std::max(0, m_offsetY + Trunc((lastY - y) / f)));
}

void TMapModel::Select(TMapItem* item)
{
    TMapItem* previous = Selected();
    if (item == previous)
        return;
    m_selected = item;
    // The generation taken here lets Selected drop the pointer after a later Clear.
    m_selectedGeneration = Generation();
    if (previous)
        previous->SetSelected(false);
    if (item)
        item->SetSelected(true);
}

bool TMapModel::Alive(const TMapItem* item, uint64_t gen) const
{
    // A matching generation shows no Clear happened since; IndexOf also rejects pointers that were
    // never listed.
    return item && m_items && gen == m_items->Generation() && m_items->IndexOf(item) >= 0;
}
