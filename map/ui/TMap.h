#pragma once
// The map widget: the picture (or its gray copy) at the model's zoom and offsets, every marker
// on top, blinking once a second, with panning, marker dragging and hover reporting. All the
// arithmetic is TMapModel's; this class only paints and forwards the pointer.
#include "map/TMapModel.h"
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <unordered_map>

class TNamedMapItem;

class TMap : public QWidget {
    Q_OBJECT
public:
    explicit TMap(QWidget* parent = nullptr);
    ~TMap() override;

    TMapModel& Model() { return m_model; }
    const TMapModel& Model() const { return m_model; }

    // Shows the picture held in a BMP stream; an empty stream clears the map. A stream that
    // cannot be read leaves the map empty and returns false with the reason in why.
    bool LoadPicture(const QByteArray& stream, QString* why = nullptr);
    const QImage& Picture() const { return m_picture; }
    bool IsEmpty() const { return m_model.IsEmpty(); }

    void SetItems(std::unique_ptr<TMapItemIterator> items) { m_model.SetItems(std::move(items)); }
    void SetZoom(int zoom) { m_model.SetZoom(zoom); }
    void SetGrayscale(bool on) { m_model.SetGrayscale(on); }
    void Select(TMapItem* item) { m_model.Select(item); }
    void CenterOn(const TMapItem* item) { m_model.CenterOn(item); }

    bool AllowDrag = false;
    bool BlinkPhase() const { return m_blink; }
    void SetBlinkPhase(bool on);
    QTimer& BlinkTimer() { return m_blinkTimer; }

    // Draws the view as the widget shows it (tests and benchmarks draw into their own images).
    void Render(QPainter& p);

    // Draws one named marker with its top-left corner at the origin; returns its extent
    // (the square, and the name box when the name is shown).
    static QRect DrawNamedItem(QPainter& p, const TNamedMapItem& item, bool blinkPhase, const QFontMetrics& fm);

Q_SIGNALS:
    void PictureChanged();
    void Scrolled();
    // Screen positions: where the balloon's tail should point.
    void ItemEnter(TMapItem* item, QPoint screen);
    void ItemLeave(TMapItem* item, QPoint screen);
    // A press on a marker ended (moved or not); the marker is now selected.
    void ItemRelease(TMapItem* item, QPoint screen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawItem(QPainter& p, const TMapItem& item, const QFontMetrics& fm);
    void DrawArrowsAndZoom(QPainter& p);
    QPoint ScreenPointOf(const TMapItem& item) const;
    TMapItem* Live(TMapItem* item, uint64_t gen) const { return m_model.Alive(item, gen) ? item : nullptr; }

    // Each marker's drawing without its blinking centre, made once and reused while its
    // name, selection, lock and name display stay the same: text is the costly part of a frame.
    // Kept as opaque pieces (square, name box) and a small transparent joint for the leader
    // line: opaque images are copied, not blended, and blending was most of a crowded frame.
    struct TSprite {
        QImage Square;
        QImage Joint;
        QImage Label;
        QPoint LabelAt;
        QSize Extent;
        QString Name;
        bool Selected = false;
        bool ShowName = false;
        bool Locked = false;
    };
    const TSprite& SpriteOf(const TNamedMapItem& item, const QFontMetrics& fm);

    // The outlined zoom text, drawn once per zoom and font.
    QImage m_zoomImage;
    QString m_zoomText;
    QFont m_zoomFont;

    TMapModel m_model;
    std::unordered_map<const TMapItem*, TSprite> m_sprites;
    uint64_t m_spriteGeneration = 0;
    QImage m_picture;
    QImage m_gray;
    QTimer m_blinkTimer;
    bool m_blink = false;
    bool m_panning = false;
    bool m_dragging = false;
    QPoint m_last;
    TMapItem* m_pressed = nullptr;
    uint64_t m_pressedGen = 0;
    TMapItem* m_hovered = nullptr;
    uint64_t m_hoveredGen = 0;
};
