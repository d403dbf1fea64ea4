/*
 * Draws the start-up window: the picture, or a dark blue fill when there is none, with an optional
 * status line centred over it. The window sizes itself to the picture and centres on its screen
 * both when the picture is set and again when it is shown. It raises itself on showing and on
 * every activation change, and a single-shot timer hides it on request.
 */
#include "app/ui/TSplash.h"
#include "app/TVendor.h"
#include "link/Translate.h"
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

TSplash::TSplash(QWidget* owner)
    : QDialog(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // Shown without being activated, in line with the no-focus window flag.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(13);
    setFont(f);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

TSplash::~TSplash()
{
    hide();
}

QPixmap TSplash::AboutPicture()
{
    // Rendered at the SVG's own size onto a transparent pixmap; a missing or invalid resource
    // gives a null pixmap.
    QSvgRenderer renderer(QStringLiteral(":/about.svg"));
    if (!renderer.isValid())
        return QPixmap();
    QPixmap pix(renderer.defaultSize());
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    renderer.render(&p);
    return pix;
}

QString TSplash::VersionText()
{
    return Tr("Software Version") + QStringLiteral(": ") + ProgramVersion() + QStringLiteral(" [ML]");
}

void TSplash::SetPicture(const QPixmap& picture)
{
    m_bitmap = picture;
    FitToPicture();
    update();
}

void TSplash::SetText(const QString& text)
{
    // The same text causes no repaint and no count. repaint paints at once, so the text shows even
    // before the event loop runs again.
    if (text == m_text)
        return;
    m_text = text;
    ++m_repaints;
    repaint();
}

void TSplash::SetTextPosition(int y)
{
    m_textY = y;
    ++m_repaints;
    update();
}

void TSplash::ShowSplash()
{
    show();
    repaint();
}

void TSplash::HideAfter(int ms)
{
    // Zero or less also stops a pending hide; a positive value restarts any timer already running.
    if (ms <= 0) {
        m_hideTimer.stop();
        hide();
        return;
    }
    m_hideTimer.start(ms);
}

QLabel* TSplash::AddVersionLabel()
{
    auto* label = new QLabel(VersionText(), this);
    label->setObjectName(QStringLiteral("VersionLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setFont(QFont(font().family(), -1, QFont::Normal));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addStretch();
    layout->addWidget(label);
    return label;
}

void TSplash::FitToPicture()
{
    if (m_bitmap.isNull())
        return;
    // Using the device-independent size keeps a high-DPI picture from doubling the window.
    setFixedSize(m_bitmap.deviceIndependentSize().toSize());
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_bitmap.isNull())
        p.drawPixmap(0, 0, m_bitmap);
    else
        p.fillRect(rect(), QColor(0x1f, 0x4e, 0x79));
    if (!m_text.isEmpty()) {
        p.setPen(m_textColor);
        p.setFont(font());
        const int w = p.fontMetrics().horizontalAdvance(m_text);
        // m_textY is the top of the text; adding the ascent gives the baseline.
        p.drawText((width() - w) / 2, m_textY + p.fontMetrics().ascent(), m_text);
    }
}

void TSplash::showEvent(QShowEvent* event)
{
    FitToPicture();
    QDialog::showEvent(event);
    raise();
}

bool TSplash::event(QEvent* event)
{
    // Raising itself on each activation change keeps it above other windows as they are activated.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        raise();
    return QDialog::event(event);
}
