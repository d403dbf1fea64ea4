/*
 * Each helper builds Qt input events on the stack and delivers them with sendEvent, so the target
 * has handled them before the call returns. Type goes through Char, which picks a key code and
 * then calls Key, and DoubleClick starts with Click. WaitExposed and WaitActive poll through
 * WaitUntil from Wait.h and return false when the window does not reach that state in time.
 */
#pragma once
// Driving widgets from tests without QtTest: key and mouse events sent through the
// application (so focus rules apply), and waits that keep the event loop running.
#include "support/Wait.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace qmtest {

inline void Key(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Types one character into the widget, as the keyboard would.
inline void Char(QWidget* w, char c)
{
    // Only digits, letters, '.', '-' and space get a key code; anything else is sent as
    // Key_unknown with its text, and capitals share the lowercase key with no Shift modifier, so
    // the case travels in the text alone.
    int key = Qt::Key_unknown;
    if (c >= '0' && c <= '9')
        key = Qt::Key_0 + (c - '0');
    else if (c >= 'a' && c <= 'z')
        key = Qt::Key_A + (c - 'a');
    else if (c >= 'A' && c <= 'Z')
        key = Qt::Key_A + (c - 'A');
    else if (c == '.')
        key = Qt::Key_Period;
    else if (c == '-')
        key = Qt::Key_Minus;
    else if (c == ' ')
        key = Qt::Key_Space;
    Key(w, key, QString(QLatin1Char(c)));
}

// Types into whichever widget has the focus, character by character.
inline void Type(const QString& text)
{
    // The focus widget is looked up again for each character, so typing follows the focus if a
    // keystroke moves it; with no focus widget the character is skipped, and a character outside
    // Latin-1 arrives as a zero byte.
    for (QChar ch : text)
        if (QWidget* w = QApplication::focusWidget())
            Char(w, ch.toLatin1());
}

inline void Click(QWidget* w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    // Any negative x, not just the default (-1, -1), selects the widget's centre.
    if (at.x() < 0)
        at = w->rect().center();
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The release carries NoButton as the buttons still held, because none is held once it has
    // happened.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

inline void DoubleClick(QWidget* w, QPoint at = QPoint(-1, -1))
{
    if (at.x() < 0)
        at = w->rect().center();
    // A full click first, then the double-click event and a second release: the order a real
    // double click delivers.
    Click(w, at);
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

inline bool WaitExposed(QWidget* w, int ms = 10000)
{
    return WaitUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }, ms);
}

inline bool WaitActive(QWidget* w, int ms = 10000)
{
    w->activateWindow();
    return WaitUntil([w] { return w->isActiveWindow(); }, ms);
}

} // namespace qmtest
