/*
 * Builds a hover pop-up of three labelled values and keeps it in step with its anchor label. The
 * constructor makes the labels and starts watching the anchor. SetValues rewrites the labels, and
 * the event filter shows the balloon when the mouse enters the anchor and hides it when it leaves.
 */
#include "monitor/ui/TValueBalloon.h"
#include "link/Translate.h"
#include <QEvent>
#include <QLabel>

TValueBalloon::TValueBalloon(QLabel* anchor, const QString& title, QWidget* owner) : TBalloon(owner)
{
    SetIcon(QStringLiteral("INFO"));
    SetCaption(title);
    SetHorzAnchor(1);
    SetVertAnchor(2);
    const auto make = [this](const char* colour) {
        auto* label = new QLabel(this);
        if (colour)
            label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
        AddControl(label);
        return label;
    };
    // Minimum in red, maximum in blue, average in the default text colour.
    m_min = make("#ff0000");
    m_avg = make(nullptr);
    m_max = make("#0000ff");
    // Gives the labels their prefixes before any data arrives.
    SetValues({}, {}, {});
    SetAnchorControl(anchor);
    anchor->setAttribute(Qt::WA_Hover);
    anchor->installEventFilter(this);
}

void TValueBalloon::SetValues(const QString& min, const QString& avg, const QString& max)
{
    const QString was = m_min->text() + m_avg->text() + m_max->text();
    m_min->setText(Tr("Min") + QStringLiteral(": ") + min);
    m_avg->setText(Tr("Avg") + QStringLiteral(": ") + avg);
    m_max->setText(Tr("Max") + QStringLiteral(": ") + max);
    // Texts change with every packet; the shape only matters while the balloon is up.
    if (isVisible() && was != m_min->text() + m_avg->text() + m_max->text())
        Layout();
}

QString TValueBalloon::MinText() const
{
    return m_min->text();
}

QString TValueBalloon::AvgText() const
{
    return m_avg->text();
}

QString TValueBalloon::MaxText() const
{
    return m_max->text();
}

bool TValueBalloon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AnchorControl()) {
        if (event->type() == QEvent::Enter) {
            // Sized for the current texts before showing, since SetValues skips the relayout while
            // the balloon is hidden.
            Layout();
            show();
        } else if (event->type() == QEvent::Leave) {
            hide();
        }
    }
    // The anchor's events are passed on, never consumed here.
    return TBalloon::eventFilter(watched, event);
}
