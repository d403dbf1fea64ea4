/*
 * One octet field of TIPEdit. keyPressEvent passes digits, editing keys and shortcuts, turns "."
 * into a move to the next field through the owning panel, and drops every other character. A
 * validator holds pasted text to three digits. Leaving the field rewrites its number modulo 256,
 * and mouse presses are re-emitted as signals that TIPEdit forwards.
 */
#include "registry/ui/TIPByteEdit.h"
#include "registry/ui/TIPEdit.h"
#include <QKeyEvent>
#include <QRegularExpressionValidator>

TIPByteEdit::TIPByteEdit(TIPEdit* parentPanel, int index)
    : QLineEdit(parentPanel)
    , m_panel(parentPanel)
    , m_index(index)
{
    setObjectName(QStringLiteral("edByte%1").arg(index));
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setMaxLength(3);
    setText(QStringLiteral("0"));
    // Pasted text obeys the same rule as typed text.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
}

int TIPByteEdit::IntValue() const
{
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    // Empty or non-numeric text gives 0.
    return ok ? v : 0;
}

void TIPByteEdit::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    if (t.isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Tab
        || event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Escape || (event->modifiers() & Qt::ControlModifier)) {
        // Navigation, editing keys and shortcuts keep their usual meaning.
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (t == QLatin1String(".")) {
        // In the last field (index 3), "." is swallowed without moving.
        if (m_index < 3)
            m_panel->FocusField(m_index + 1);
        event->accept();
        return;
    }
    // isDigit also accepts non-ASCII digits; the check below 128 limits input to 0-9.
    if (t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept(); // every other character is discarded
}

void TIPByteEdit::focusOutEvent(QFocusEvent* event)
{
    // For example, "300" becomes "44" and empty text becomes "0". The text is set only when it
    // differs, so textChanged does not fire needlessly.
    const QString normalised = QString::number(((IntValue() % 256) + 256) % 256);
    if (text() != normalised)
        setText(normalised);
    QLineEdit::focusOutEvent(event);
}

void TIPByteEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    Q_EMIT Clicked();
}

void TIPByteEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT DoubleClicked();
}
