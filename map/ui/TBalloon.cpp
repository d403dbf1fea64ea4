/*
 * Builds a tooltip-style window shaped as a rounded body plus a triangular tail, placed so the
 * tail's tip sits on an anchor point in global coordinates. Each anchor setter and showEvent run
 * Layout, which takes the anchor from the anchor control's edges, picks the tail corner, stacks
 * the icon, title and added controls, then sets geometry, mask and outline and restarts the hide
 * timer. paintEvent fills the whole rectangle and strokes the outline, and the mask clips both to
 * the shape. Clicks, timer expiry and loss of window or application activation hide it.
 */
#include "map/ui/TBalloon.h"
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

TBalloon::TBalloon(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    // Clicks pass through the labels, so clicking the title still reaches mousePressEvent and
    // hides the balloon.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &TBalloon::HideNow);
    // The balloon itself is never activated, so losing activation means the program lost it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && HideOnDeactivate && isVisible())
            HideNow();
    });
}

TBalloon::~TBalloon() = default;

void TBalloon::SetAnchorControl(QWidget* control)
{
    m_anchor = control;
    Layout();
}

void TBalloon::SetHorzAnchor(int mode)
{
    m_horz = mode;
    Layout();
}

void TBalloon::SetVertAnchor(int mode)
{
    m_vert = mode;
    Layout();
}

void TBalloon::SetAnchorX(int x)
{
    m_anchorPoint.setX(x);
    Layout();
}

void TBalloon::SetAnchorY(int y)
{
    m_anchorPoint.setY(y);
    Layout();
}

void TBalloon::AddControl(QWidget* control)
{
    if (!control)
        return;
    // Held through QPointer, so a control deleted elsewhere turns null and Layout skips it.
    m_controls.emplace_back(control);
    control->setParent(this);
    control->move(0, 0);
    control->show();
}

void TBalloon::SetIcon(const QString& name)
{
    // The name is lower-cased: "INFO" looks for ":/icons/info.svg".
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name.toLower());
    if (!QFile::exists(path))
        return;
    m_icon->setPixmap(QIcon(path).pixmap(16, 16));
}

void TBalloon::HideNow()
{
    m_hideTimer.stop();
    hide();
}

namespace {
// Halves to even, as the anchor rule asks.
int HalfOf(int span)
{
    // lrint rounds in the current mode, by default to nearest even: span 5 gives 2, span 7 gives
    // 4.
    return int(std::lrint(span / 2.0));
}

int TailFor(int horz, int vert)
{
    // Tails 0 and 1 sit on the bottom edge with the balloon above the anchor, 2 and 3 on the top
    // edge; 0 and 2 sit near the right end, 1 and 3 near the left. Pairs not listed, such as
    // centre and bottom, fall to 3.
    if (vert == 0 && (horz == 0 || horz == 1))
        return 0;
    if (horz == 2 && (vert == 0 || vert == 1))
        return 1;
    if (horz == 0 && (vert == 1 || vert == 2))
        return 2;
    return 3;
}
} // namespace

void TBalloon::Layout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;

    if (m_anchor) {
        const QPoint tl = m_anchor->mapToGlobal(QPoint(0, 0));
        const QRect r(tl, m_anchor->size());
        const int left = r.x(), right = r.x() + r.width();
        const int top = r.y(), bottom = r.y() + r.height();
        // A mode other than 0, 1 or 2 yields coordinate 0.
        const int x = m_horz == 0 ? left : m_horz == 1 ? left + HalfOf(right - left) : m_horz == 2 ? right : 0;
        const int y = m_vert == 0 ? top : m_vert == 1 ? top + HalfOf(bottom - top) : m_vert == 2 ? bottom : 0;
        m_anchorPoint = QPoint(x, y);
    }
    m_tail = TailFor(m_horz, m_vert);
    const bool tailTop = m_tail >= 2;
    const int th = TailHeight, tw = TailWidth, to = TailOffset, mg = Margin;

    int w = 0, y = 0;
    if (!m_caption.isEmpty()) {
        m_title->setText(m_caption);
        m_title->adjustSize();
        m_icon->move(mg, mg);
        // Centres the title vertically on the 16-pixel icon.
        const int titleTop = mg + (m_icon->height() - m_title->height()) / 2;
        m_title->move(m_icon->x() + m_icon->width() + 5, titleTop);
        w = m_icon->width() + m_title->width() + 5;
        y = titleTop + m_title->height();
        if (tailTop) {
            m_icon->move(m_icon->x(), m_icon->y() + th);
            m_title->move(m_title->x(), m_title->y() + th);
        }
        m_icon->show();
        m_title->show();
    } else {
        m_icon->hide();
        m_title->hide();
    }
    for (const auto& c : m_controls) {
        if (!c)
            continue;
        if (auto* label = qobject_cast<QLabel*>(c.data()))
            label->adjustSize();
        w = std::max(w, c->width());
        // Controls start one margin below the caption, are shifted down by the tail height when
        // the tail is on top, and are spaced 5 pixels apart.
        c->move(mg, y + mg + (tailTop ? th : 0));
        y += c->height() + 5;
    }
    y += 5;
    const int W = 2 * mg + w;
    // With only a caption whose title is 16 high: y = 10 + 16 + 5 = 31, so H = 15 + 31 + 10 = 56.
    const int H = th + y + mg;
    const int ax = m_anchorPoint.x(), ay = m_anchorPoint.y();

    QRect body;
    QPolygon tail;
    QPoint pos;
    switch (m_tail) {
    case 0:
        // The window ends at the anchor's y, and the tail tip (W - to, H) maps to the anchor
        // point.
        pos = QPoint(ax + to - W, ay - H);
        // The body reaches 2 pixels into the tail band so body and tail overlap without a gap.
        body = QRect(QPoint(0, 0), QPoint(W, H - th + 2));
        tail << QPoint(W - tw - to, H - th) << QPoint(W - to, H) << QPoint(W - to, H - th);
        break;
    case 1:
        pos = QPoint(ax - to, ay - H);
        body = QRect(QPoint(0, 0), QPoint(W, H - th + 2));
        tail << QPoint(to, H - th) << QPoint(to, H) << QPoint(to + tw, H - th);
        break;
    case 2:
        pos = QPoint(ax + to - W, ay - 2);
        body = QRect(QPoint(0, th + 2), QPoint(W, H));
        tail << QPoint(W - to, 2) << QPoint(W - to, th + 2) << QPoint(W - to - tw, th + 2);
        break;
    default:
        pos = QPoint(ax - to, ay - 2);
        body = QRect(QPoint(0, th + 2), QPoint(W, H));
        tail << QPoint(to, 2) << QPoint(to, th + 2) << QPoint(to + tw, th + 2);
        break;
    }
    // QRect(QPoint, QPoint) is inclusive; the table's right and bottom are exclusive edges.
    body.setRight(body.right() - 1);
    body.setBottom(body.bottom() - 1);
    setGeometry(pos.x(), pos.y(), W, H);

    QPainterPath bodyPath;
    bodyPath.addRoundedRect(QRectF(body), CornerRadius / 2.0, CornerRadius / 2.0);
    m_shape = QRegion(bodyPath.toFillPolygon().toPolygon()).united(QRegion(tail));
    setMask(m_shape);
    // The outline runs along the pixel centres just inside the shape, so the mask keeps it.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5), CornerRadius / 2.0, CornerRadius / 2.0);
    QPainterPath tip;
    tip.addPolygon(QPolygonF(tail));
    tip.closeSubpath();
    m_outline = outline.united(tip);

    // Every Layout restarts the countdown, so laying out again while shown extends the time.
    if (HideAfter > 0)
        m_hideTimer.start(HideAfter);
    else
        m_hideTimer.stop();
    update();
    m_inLayout = false;
}

void TBalloon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    // Without antialiasing the 1-pixel outline stays on whole pixels inside the mask.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(m_outline);
}

void TBalloon::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    HideNow();
}

void TBalloon::showEvent(QShowEvent* event)
{
    Layout();
    raise();
    QWidget::showEvent(event);
}

bool TBalloon::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        raise();
        break;
    case QEvent::WindowDeactivate:
        if (HideOnDeactivate)
            HideNow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
