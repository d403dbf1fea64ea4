/*
 * A widget that shows the map picture through a TMapModel and turns mouse input into panning,
 * marker drags and hover and release signals. The model's OnRedraw schedules a repaint; paintEvent
 * runs Render, which draws the picture or a placeholder, the scroll arrows and zoom label, every
 * marker back to front, and a border. Markers come from cached sprites keyed by marker pointer and
 * dropped whenever the model's generation changes, while the blinking centre is painted afresh
 * from a one-second timer phase. Pointers to the pressed and hovered markers are stored with the
 * generation at which they were taken and checked through Live before use.
 */
#include "map/ui/TMap.h"
#include "link/Translate.h"
#include "map/ui/TMapPicture.h"
#include <QMouseEvent>
#include <QPainter>

namespace {
QColor FromBGR(uint32_t v)
{
    // Red is the low byte: 0x000000FF becomes pure red.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The key shown on locked markers: red, with a yellow key drawn in it.
const QImage& KeyGlyph()
{
    // Built on first use and shared by every later draw.
    static const QImage glyph = [] {
        QImage img(5, 9, QImage::Format_RGB32);
        img.fill(QColor(0xFF, 0, 0));
        const QPoint key[] = {{2, 1}, {1, 2}, {3, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {2, 6}, {2, 7}, {3, 7}};
        for (const QPoint& pt : key)
            img.setPixel(pt, qRgb(0xFF, 0xFF, 0));
        return img;
    }();
    return glyph;
}

QFont BoldOf(const QFont& f)
{
    QFont b = f;
    b.setBold(true);
    return b;
}
} // namespace

TMap::TMap(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pbMap"));
    setMinimumSize(100, 80);
    setMouseTracking(true);
    // Render covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_model.OnRedraw = [this] { update(); };
    m_blinkTimer.setInterval(1000);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] { SetBlinkPhase(!m_blink); });
    m_blinkTimer.start();
}

TMap::~TMap()
{
    // Stops the model from requesting repaints of a widget being destroyed.
    m_model.OnRedraw = nullptr;
}

void TMap::SetBlinkPhase(bool on)
{
    m_blink = on;
    update();
}

bool TMap::LoadPicture(const QByteArray& stream, QString* why)
{
    QImage picture;
    bool ok = true;
    // An empty stream clears the picture and counts as success; a stream that fails to decode also
    // clears it but returns false.
    if (!stream.isEmpty()) {
        picture = TMapPicture::Decode(stream, why);
        ok = !picture.isNull();
    }
    m_picture = picture;
    // The gray copy is made once per load, so toggling Grayscale only switches images.
    m_gray = picture.isNull() ? QImage() : TMapPicture::GrayCopy(picture);
    m_model.SetPictureSize(m_picture.size());
    if (!m_picture.isNull())
        Q_EMIT PictureChanged();
    return ok;
}

void TMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_model.SetViewSize(size());
}

void TMap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Render(p);
}

void TMap::Render(QPainter& p)
{
    // The view size is refreshed here as well, so the offsets are clamped to the current size
    // before SourceRect is read.
    m_model.SetViewSize(size());
    const int w = width();
    const int h = height();
    if (m_model.IsEmpty()) {
        p.fillRect(QRect(0, 0, w, h), Qt::white);
        const QFont bold = BoldOf(font());
        p.setFont(bold);
        p.setPen(QColor(0xFF, 0, 0));
        const QString text = Tr("No Map Image");
        const QFontMetrics fm(bold);
        p.drawText((w - fm.horizontalAdvance(text)) / 2, (h - fm.height()) / 2 + fm.ascent(), text);
        p.setFont(font());
    } else {
        const QImage& image = m_model.Grayscale() ? m_gray : m_picture;
        const QRect source = m_model.SourceRect().intersected(image.rect());
        const double f = m_model.Zoom() / 100.0;
        // Zoom 50, offset 0, view 400 and picture 600 wide: the source is 802 wide, clipped to
        // 600, and the target is 300 wide, so white shows on the right 100 pixels.
        const QRectF target((source.left() - m_model.OffsetX()) * f, (source.top() - m_model.OffsetY()) * f,
                            source.width() * f, source.height() * f);
        // White only where the picture leaves the view uncovered.
        if (source.isEmpty() || !target.contains(QRectF(0, 0, w, h)))
            p.fillRect(QRect(0, 0, w, h), Qt::white);
        if (!source.isEmpty()) {
            if (m_model.Zoom() == 100)
                p.drawImage(QPoint(source.left() - m_model.OffsetX(), source.top() - m_model.OffsetY()), image, source);
            else
                p.drawImage(target, image, source);
        }
        DrawArrowsAndZoom(p);
    }
    const QFontMetrics fm(font());
    p.setFont(font());
    if (TMapItemIterator* items = m_model.Items())
        for (int i = items->Count() - 1; i >= 0; --i) // the first marker ends on top
            if (const TMapItem* item = items->Item(i))
                DrawItem(p, *item, fm);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, w - 1, h - 1));
}

void TMap::DrawArrowsAndZoom(QPainter& p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(QColor(0, 0, 0xFF));
    p.setPen(QPen(m_blink ? QColor(0xFF, 0, 0) : QColor(Qt::white), 1));
    // Arrows appear only when the view can still scroll left or up.
    if (m_model.OffsetX() > 0) {
        const QPoint left[] = {{14, 8}, {20, 2}, {20, 6}, {26, 6}, {26, 10}, {20, 10}, {20, 14}};
        p.drawPolygon(left, 7);
    }
    if (m_model.OffsetY() > 0) {
        const QPoint up[] = {{8, 14}, {14, 20}, {10, 20}, {10, 26}, {6, 26}, {6, 20}, {2, 20}};
        p.drawPolygon(up, 7);
    }
    const QString text = QStringLiteral("%1%").arg(m_model.Zoom());
    // The zoom label image is rebuilt only when its text or the font changes.
    if (text != m_zoomText || font() != m_zoomFont || m_zoomImage.isNull()) {
        const QFont bold = BoldOf(font());
        const QFontMetrics fm(bold);
        // Black outline one pixel around white text; the image's (5, 0) is the text's origin.
        m_zoomImage = QImage(fm.horizontalAdvance(text) + 6, fm.height() + 6, QImage::Format_ARGB32_Premultiplied);
        m_zoomImage.fill(Qt::transparent);
        QPainter t(&m_zoomImage);
        t.setFont(bold);
        const int base = fm.ascent();
        t.setPen(Qt::black);
        // Four black copies one pixel around the white text's position form the outline; the white
        // copy is drawn last, on top.
        for (const QPoint d : {QPoint(-3, 4), QPoint(-5, 4), QPoint(-4, 3), QPoint(-4, 5)})
            t.drawText(5 + d.x(), d.y() + base, text);
        t.setPen(Qt::white);
        t.drawText(5 - 4, 4 + base, text);
        m_zoomText = text;
        m_zoomFont = font();
    }
    // Places the image so the text ends 4 pixels from the right edge.
    p.drawImage(width() - (m_zoomImage.width() - 6) - 5, 0, m_zoomImage);
    p.restore();
}

QRect TMap::DrawNamedItem(QPainter& p, const TNamedMapItem& item, bool blinkPhase, const QFontMetrics& fm)
{
    const int s = TNamedMapItem::Size;
    QRect extent(0, 0, s, s);
    // Draws at the painter's origin; the returned extent covers the square and, when shown, the
    // name box.
    p.fillRect(QRect(0, 0, s, s), Qt::white);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(item.Selected() ? QColor(0xFF, 0, 0) : QColor(Qt::black), 1));
    p.drawRect(QRect(0, 0, s - 1, s - 1));
    if (item.ShowName()) {
        // The box starts at (25, 25) with 2 pixels of padding around the text; the leader line
        // joins it to the square's lower-right corner.
        const QRect a(25, 25, fm.horizontalAdvance(item.Name()) + 4, fm.height() + 4);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(19, 19, 25, 25);
        p.fillRect(a, item.Selected() ? QColor(0x99, 0xFF, 0xFF) : QColor(0xFF, 0xFF, 0x99));
        p.setPen(QPen(Qt::black, 1));
        p.drawText(a.left() + 2, a.top() + 2 + fm.ascent(), item.Name());
        p.drawRect(a.adjusted(0, 0, -1, -1));
        extent = extent.united(a);
    }
    if (item.Locked())
        p.drawImage(0, 0, KeyGlyph());
    // The centre is a 10 x 10 patch at (5, 5), white in the blink phase.
    p.fillRect(QRect(s / 4, s / 4, s / 2, s / 2), blinkPhase ? QColor(Qt::white) : FromBGR(item.Color()));
    return extent;
}

const TMap::TSprite& TMap::SpriteOf(const TNamedMapItem& item, const QFontMetrics& fm)
{
    // A Clear may free markers and a new marker can take a freed address, so the whole cache is
    // dropped.
    if (m_spriteGeneration != m_model.Generation()) {
        m_sprites.clear(); // the markers were made anew
        m_spriteGeneration = m_model.Generation();
    }
    TSprite& s = m_sprites[&item];
    // Colour is not part of the key because DrawItem repaints the centre in the current colour on
    // every draw.
    if (!s.Square.isNull() && s.Name == item.Name() && s.Selected == item.Selected() && s.ShowName == item.ShowName() &&
        s.Locked == item.Locked())
        return s;
    s.Name = item.Name();
    s.Selected = item.Selected();
    s.ShowName = item.ShowName();
    s.Locked = item.Locked();
    const int size = TNamedMapItem::Size;
    // With a name, the image reaches the box's right and bottom edges: 25 + advance + 4 wide.
    QImage whole(item.ShowName() ? QSize(29 + fm.horizontalAdvance(item.Name()), 29 + fm.height()) : QSize(size, size),
                 QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    QRect extent;
    {
        QPainter p(&whole);
        p.setFont(font());
        extent = DrawNamedItem(p, item, false, fm);
    }
    s.Extent = whole.size();
    s.Square = whole.copy(0, 0, size, size).convertToFormat(QImage::Format_RGB32);
    if (item.ShowName()) {
        // The leader line runs from the square's corner to the name box at (25, 25).
        s.Joint = whole.copy(size - 2, size - 2, 29 - size, 29 - size);
        s.LabelAt = QPoint(25, 25);
        // Cut from (25, 25) to the extent's inclusive bottom-right corner.
        s.Label = whole.copy(QRect(s.LabelAt, extent.bottomRight())).convertToFormat(QImage::Format_RGB32);
    } else {
        s.Joint = QImage();
        s.Label = QImage();
    }
    return s;
}

void TMap::DrawItem(QPainter& p, const TMapItem& item, const QFontMetrics& fm)
{
    // Only named markers have a drawing; other marker types are skipped.
    const auto* named = dynamic_cast<const TNamedMapItem*>(&item);
    if (!named)
        return;
    const QRect r = m_model.MarkerRect(item);
    // The drawing only reaches right and down from the square's corner.
    if (r.left() >= width() || r.top() >= height())
        return;
    const TSprite& sprite = SpriteOf(*named, fm);
    // Skips markers whose whole sprite, name box included, lies outside the widget.
    if (!QRect(r.topLeft(), sprite.Extent).intersects(rect()))
        return;
    p.drawImage(r.topLeft(), sprite.Square);
    if (!sprite.Label.isNull()) {
        p.drawImage(r.topLeft() + QPoint(TNamedMapItem::Size - 2, TNamedMapItem::Size - 2), sprite.Joint);
        p.drawImage(r.topLeft() + sprite.LabelAt, sprite.Label);
    }
    const int s = TNamedMapItem::Size;
    // The sprite was made with blink off; the centre is repainted here with the current phase.
    p.fillRect(QRect(r.left() + s / 4, r.top() + s / 4, s / 2, s / 2), m_blink ? QColor(Qt::white) : FromBGR(named->Color()));
}

QPoint TMap::ScreenPointOf(const TMapItem& item) const
{
    return mapToGlobal(m_model.ToView(item));
}

void TMap::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_pressed = m_model.ItemAt(pos.x(), pos.y());
    // Lets Live recognise the pointer as stale if the markers are rebuilt before release.
    m_pressedGen = m_model.Generation();
    if (!m_pressed) {
        m_panning = true;
        setCursor(Qt::SizeAllCursor);
    } else if (AllowDrag) {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
        // Starting a drag ends any hover, so listeners get ItemLeave for the hovered marker.
        if (TMapItem* hovered = Live(m_hovered, m_hoveredGen))
            Q_EMIT ItemLeave(hovered, mapToGlobal(pos));
    }
    m_last = pos;
}

void TMap::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_panning) {
        m_model.Pan(m_last.x(), m_last.y(), pos.x(), pos.y());
        m_last = pos;
        // Hover tracking stops while panning or dragging and restarts on the next plain move.
        m_hovered = nullptr;
        Q_EMIT Scrolled();
        return;
    }
    if (m_dragging) {
        if (TMapItem* pressed = Live(m_pressed, m_pressedGen))
            m_model.DragTo(pressed, pos.x(), pos.y());
        m_hovered = nullptr;
        return;
    }
    TMapItem* item = m_model.ItemAt(pos.x(), pos.y());
    TMapItem* hovered = Live(m_hovered, m_hoveredGen);
    if (item) {
        // ItemEnter is raised only when the marker under the pointer differs from the one already
        // hovered.
        if (item != hovered)
            Q_EMIT ItemEnter(item, ScreenPointOf(*item));
        m_hovered = item;
        m_hoveredGen = m_model.Generation();
    } else {
        if (hovered)
            Q_EMIT ItemLeave(hovered, ScreenPointOf(*hovered));
        m_hovered = nullptr;
    }
}

void TMap::mouseReleaseEvent(QMouseEvent* event)
{
    if (TMapItem* pressed = Live(m_pressed, m_pressedGen)) {
        // Release selects the pressed marker whether or not it was dragged; a press that started a
        // pan selects nothing.
        m_model.Select(pressed);
        Q_EMIT ItemRelease(m_model.Selected(), mapToGlobal(event->position().toPoint()));
    }
    m_pressed = nullptr;
    m_panning = false;
    m_dragging = false;
    unsetCursor();
}
