#pragma once
// The map's state and arithmetic without a screen: picture and view sizes, zoom, offsets,
// the markers and which one is selected. Every coordinate that reaches the widget is made
// here, so drawing, hit tests and drags agree.
//
// Offsets are picture pixels: the picture point at the view's top-left corner. They are kept
// so that the view never runs past the picture's right or bottom edge (when the picture is
// wider than the view), and are corrected again whenever the zoom, the view or the picture
// changes, so the picture can never leave the view.
#include "map/TMapItemIterator.h"
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

// The gray level the map shows for a colour (at most 251 for white).
constexpr int MapGray(int r, int g, int b)
{
    return r / 4 + r / 16 + g / 2 + g / 16 + b / 8;
}

class TMapModel {
public:
    static constexpr int MinZoom = 20;
    static constexpr int MaxZoom = 300;

    TMapModel() = default;
    ~TMapModel();
    TMapModel(const TMapModel&) = delete;
    TMapModel& operator=(const TMapModel&) = delete;

    // Takes the item source (the model owns it); the same source again is ignored.
    void SetItems(std::unique_ptr<TMapItemIterator> items);
    TMapItemIterator* Items() const { return m_items.get(); }

    void SetPictureSize(QSize size); // empty: no picture
    QSize PictureSize() const { return m_picture; }
    bool IsEmpty() const { return m_picture.isEmpty(); }
    void SetViewSize(QSize size);
    QSize ViewSize() const { return m_view; }

    int Zoom() const { return m_zoom; }
    // Only with a picture and within MinZoom..MaxZoom; anything else is ignored.
    void SetZoom(int zoom);
    int OffsetX() const { return m_offsetX; }
    int OffsetY() const { return m_offsetY; }
    // Negative values are ignored; a view past the picture's right/bottom edge is pulled back.
    void SetOffsetX(int v);
    void SetOffsetY(int v);
    bool Grayscale() const { return m_grayscale; }
    void SetGrayscale(bool on);

    // The part of the picture the view shows (right and bottom exclusive).
    QRect SourceRect() const;
    // A marker's square in view pixels; the name box, if any, lies beyond its lower right.
    QRect MarkerRect(const TMapItem& item) const;
    // The first marker whose square holds the view point (earlier markers lie on top).
    TMapItem* ItemAt(int x, int y) const;
    // A view point in picture pixels.
    QPoint ToPicture(int x, int y) const;
    // A marker's centre in view pixels.
    QPoint ToView(const TMapItem& item) const;

    void CenterOn(const TMapItem* item);
    // Pushes markers inside the picture: at least their size from the left and top edge, and as
    // far from the right and bottom ones. Locked markers keep their place.
    void ClampItems();
    // Moves a marker to a view point, never off the picture.
    void DragTo(TMapItem* item, int x, int y);
    // Shifts the view by a pointer move from (lastX, lastY) to (x, y).
    void Pan(int lastX, int lastY, int x, int y);

    TMapItem* Selected() const { return Alive(m_selected, m_selectedGeneration) ? m_selected : nullptr; }
    void Select(TMapItem* item);
    // True while the item taken at generation gen has not been freed by a rebuild since.
    bool Alive(const TMapItem* item, uint64_t gen) const;
    uint64_t Generation() const { return m_items ? m_items->Generation() : 0; }

    // Raised whenever what the view shows has changed.
    std::function<void()> OnRedraw;

private:
    double Factor() const { return m_zoom / 100.0; }
    void ClampOffsets();
    void ItemsChanged();
    void Redraw();

    std::unique_ptr<TMapItemIterator> m_items;
    QSize m_picture{0, 0};
    QSize m_view{0, 0};
    int m_zoom = 100;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_grayscale = false;
    TMapItem* m_selected = nullptr;
    uint64_t m_selectedGeneration = 0;
    bool m_clamping = false;
};
