#pragma once
// Answers the modal windows a command opens, one step per window as it shows: a test lists
// what it expects (fill the dialog and press OK, answer the message box ...) and runs the
// command. A modal window nobody expected is recorded and rejected, so a test never hangs.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace qmtest {

class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalScript(std::initializer_list<Step> steps = {})
        : m_steps(steps)
    {
        qApp->installEventFilter(this);
    }
    ~ModalScript() override { qApp->removeEventFilter(this); }

    void Add(Step step) { m_steps.push_back(std::move(step)); }
    int Remaining() const { return int(m_steps.size()); }
    int Shown() const { return m_shown; }
    QStringList Unexpected;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow() && w->isModal()) {
                QPointer<QWidget> modal(w);
                // Let the window finish showing before it is answered.
                QTimer::singleShot(30, this, [this, modal] {
                    if (modal && modal->isVisible())
                        Next(modal);
                });
            }
        }
        return false;
    }

    // The text of a message box, for checks inside steps.
    static QString Text(QWidget* w)
    {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box ? box->text() : QString();
    }
    static void Press(QWidget* w, QMessageBox::StandardButton button)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            if (QAbstractButton* b = box->button(button))
                b->click();
    }

    static void Reject(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    }

private:
    void Next(QWidget* modal)
    {
        ++m_shown;
        if (m_steps.empty()) {
            Unexpected << modal->windowTitle() + QStringLiteral(": ") + Text(modal);
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(modal);
    }

    std::deque<Step> m_steps;
    int m_shown = 0;
};

} // namespace qmtest
