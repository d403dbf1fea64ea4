/*
 * Stores pixmaps by index and emits Changed after every Add, Replace and Clear. Width and Height
 * only record the size given at construction; added pixmaps are not checked against it.
 * MakeStatusLamps fills a list with four painted lamps.
 */
#include "monitor/ui/TImageList.h"
#include <QPainter>
#include <QRadialGradient>

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), width_(width), height_(height)
{
}

QPixmap TImageList::Image(int i) const
{
    // Any out-of-range index, such as 4 on the four-lamp list, gives an empty pixmap instead of
    // failing.
    return i >= 0 && i < Count() ? images_[i] : QPixmap();
}

void TImageList::Add(const QPixmap& image)
{
    images_.append(image);
    Q_EMIT Changed();
}

void TImageList::Replace(int i, const QPixmap& image)
{
    // An out-of-range Replace does nothing and emits no Changed.
    if (i < 0 || i >= Count())
        return;
    images_[i] = image;
    Q_EMIT Changed();
}

void TImageList::Clear()
{
    images_.clear();
    Q_EMIT Changed();
}

namespace {

// A round lamp behind glass: a rim, the lens with a hot spot when lit, and a small reflection.
QPixmap Lamp(int size, const QColor& colour, bool lit)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rim(0.5, 0.5, size - 1.0, size - 1.0);
    p.setPen(QPen(QColor(30, 30, 30), 1.0));
    p.setBrush(QColor(70, 70, 70));
    p.drawEllipse(rim);
    const QRectF lens = rim.adjusted(2, 2, -2, -2);
    // For a 16 px lamp the lens is 11 px wide, so the glow radius is 7.7 px. Its centre is shifted
    // 1.5 px up and left to put the hot spot off-centre.
    QRadialGradient glow(lens.center() - QPointF(1.5, 1.5), lens.width() * 0.7);
    if (lit) {
        glow.setColorAt(0.0, colour.lighter(170));
        glow.setColorAt(0.5, colour);
        glow.setColorAt(1.0, colour.darker(160));
    } else {
        // Unlit lamps use a quarter of each channel; red (240, 40, 30) becomes (60, 10, 7).
        const QColor dark = QColor(colour.red() / 4, colour.green() / 4, colour.blue() / 4);
        glow.setColorAt(0.0, dark.lighter(160));
        glow.setColorAt(1.0, dark);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(lens);
    // The reflection is more opaque on a lit lamp (alpha 150) than on a dark one (60).
    p.setBrush(QColor(255, 255, 255, lit ? 150 : 60));
    p.drawEllipse(QRectF(lens.left() + lens.width() * 0.22, lens.top() + lens.height() * 0.15,
                         lens.width() * 0.3, lens.height() * 0.22));
    return pm;
}

} // namespace

TImageList* MakeStatusLamps(QObject* parent)
{
    auto* list = new TImageList(16, 16, parent);
    const QColor red(240, 40, 30);
    const QColor green(40, 230, 60);
    // The adding order fixes the indices: lit then dark for each colour, which suits TDualImage1,
    // as it shows StartIndex when lit and StartIndex + 1 when not.
    list->Add(Lamp(16, red, true));
    list->Add(Lamp(16, red, false));
    list->Add(Lamp(16, green, true));
    list->Add(Lamp(16, green, false));
    return list;
}
