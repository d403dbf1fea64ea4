/*
 * Combines four TIPByteEdit fields and four dot labels (the last empty and hidden) into one panel
 * painted as a sunken line-edit frame. Text changes and clicks on the fields or dots are forwarded
 * as the panel's Changed, Clicked and DoubleClicked. An application-wide focus listener turns
 * focus entering or leaving the panel into Entered and Exited and sets the flag that paintEvent
 * uses for the focus frame. LayoutFields places the children by hand on resize, font or style
 * change, first growing the panel to its minimum size.
 */
#include "registry/ui/TIPEdit.h"
#include "registry/ui/TIPByteEdit.h"
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

TIPEdit::TIPEdit(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    for (int i = 0; i < 4; ++i) {
        m_fields[size_t(i)] = new TIPByteEdit(this, i);
        // The fourth label is empty and hidden, yet LayoutFields still gives it geometry after the
        // last field.
        m_dots[size_t(i)] = new QLabel(i < 3 ? QStringLiteral(".") : QString(), this);
        m_dots[size_t(i)]->setAlignment(Qt::AlignCenter);
        m_dots[size_t(i)]->installEventFilter(this);
        m_dots[size_t(i)]->setVisible(i < 3);
        connect(m_fields[size_t(i)], &QLineEdit::textChanged, this, &TIPEdit::Changed);
        connect(m_fields[size_t(i)], &TIPByteEdit::Clicked, this, &TIPEdit::Clicked);
        connect(m_fields[size_t(i)], &TIPByteEdit::DoubleClicked, this, &TIPEdit::DoubleClicked);
    }
    setFocusProxy(nullptr);
    // Entering and leaving are judged for the editor as a whole, not per field.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool inside = now && (now == this || isAncestorOf(now));
        if (inside && !m_hasFocus) {
            m_hasFocus = true;
            Q_EMIT Entered();
        } else if (!inside && m_hasFocus) {
            m_hasFocus = false;
            Q_EMIT Exited();
        }
    });
    resize(sizeHint());
}

QString TIPEdit::Text() const
{
    QStringList parts;
    for (auto* f : m_fields)
        parts << f->text();
    return parts.join(QLatin1Char('.'));
}

void TIPEdit::SetText(const QString& text)
{
    // For example, "10.0.5" becomes "10.0.5." and splits into "10", "0", "5" and "", so count is 3
    // and the fourth field keeps its text. Six parts from "1.2.3.4.5" are cut to four.
    const QStringList parts = (text.trimmed() + QLatin1Char('.')).split(QLatin1Char('.'));
    // The appended "." leaves one empty tail after the last real part.
    const int count = std::min<int>(4, int(parts.size()) - 1);
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        int v = parts[i].trimmed().toInt(&ok);
        if (!ok)
            v = 0;
        m_fields[size_t(i)]->setText(QString::number(((v % 256) + 256) % 256));
    }
}

uint32_t TIPEdit::Value() const
{
    uint32_t v = 0;
    for (auto* f : m_fields)
        v = (v << 8) | uint32_t(((f->IntValue() % 256) + 256) % 256);
    return v;
}

void TIPEdit::SetValue(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_fields[size_t(i)]->setText(QString::number((value >> (24 - 8 * i)) & 0xFF));
}

int TIPEdit::FirstOctet() const
{
    // Unlike Value, this is not reduced modulo 256.
    return m_fields[0]->IntValue();
}

void TIPEdit::FocusField(int i)
{
    // Tab focus selects the field's whole text, so typing replaces it.
    m_fields[size_t(i)]->setFocus(Qt::TabFocusReason);
    m_fields[size_t(i)]->selectAll();
}

int TIPEdit::Border() const
{
    QStyleOptionFrame opt;
    opt.initFrom(this);
    // The style's frame width plus one pixel of inner margin.
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this) + 1;
}

int TIPEdit::LabelWidth() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('.')) + 2;
}

int TIPEdit::FieldWidth() const
{
    const int client = width() - 2 * Border();
    // The fields share the client width left after three dot labels, but are never narrower than
    // "000" plus 4 px. For example, with width 120, border 3 and dot width 5, this gives (114 -
    // 15) / 4 = 24.
    return std::max(fontMetrics().horizontalAdvance(QStringLiteral("000")) + 4, (client - 3 * LabelWidth()) / 4);
}

QSize TIPEdit::minimumSizeHint() const
{
    const int fw = fontMetrics().horizontalAdvance(QStringLiteral("000")) + 4;
    return QSize(4 * fw + 3 * LabelWidth() + 2 * Border(), fontMetrics().height() + 2 * Border());
}

QSize TIPEdit::sizeHint() const
{
    const QSize m = minimumSizeHint();
    // The preferred size is at least 120x21, even when the minimum is smaller.
    return QSize(std::max(m.width(), 120), std::max(m.height(), 21));
}

void TIPEdit::LayoutFields()
{
    const QSize need = minimumSizeHint();
    if (height() < need.height() || width() < need.width()) {
        resize(std::max(width(), need.width()), std::max(height(), need.height()));
        // resize raises resizeEvent, which calls this again with enough room.
        return; // the resize lays out again
    }
    const int b = Border();
    const int fw = FieldWidth();
    const int lw = LabelWidth();
    const int fh = fontMetrics().height();
    const int top = (height() - fh) / 2;
    for (int i = 0; i < 4; ++i) {
        // Field i starts after i field-and-dot pairs, and its dot sits directly to its right.
        const int x = b + i * (lw + fw);
        m_fields[size_t(i)]->setGeometry(x, top, fw, fh);
        m_dots[size_t(i)]->setGeometry(x + fw, top, lw, fh);
    }
}

void TIPEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutFields();
}

void TIPEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (m_hasFocus)
        opt.state |= QStyle::State_HasFocus;
    // Only the frame is drawn here; the fields have no frame of their own, so the whole panel
    // looks like one edit box.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
}

void TIPEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Backtab lands on the last field; any other focus reason lands on the first.
    FocusField(event->reason() == Qt::BacktabFocusReason ? 3 : 0);
}

void TIPEdit::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        LayoutFields();
}

bool TIPEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Only the dot labels are filtered, so a click on a dot emits the same signals as a click on a
    // field.
    if (qobject_cast<QLabel*>(watched)) {
        if (event->type() == QEvent::MouseButtonPress)
            Q_EMIT Clicked();
        else if (event->type() == QEvent::MouseButtonDblClick)
            Q_EMIT DoubleClicked();
    }
    // The event is passed on, not consumed.
    return QWidget::eventFilter(watched, event);
}
