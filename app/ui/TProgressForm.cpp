/*
 * Builds and runs the shared progress window. SetParts picks which of memo, label, bar and Cancel
 * show, clears the chosen text parts and lets Restack size the window around them. ShowModalLike
 * disables every other enabled top-level window and records it. HideProgress, also run by the
 * destructor, re-enables the recorded windows still alive and hides, so the two calls come in
 * pairs. Closing is refused except while the application shuts down or saves its session, and
 * Escape is swallowed.
 */
#include "app/ui/TProgressForm.h"
#include "link/Translate.h"
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {
// Fixed window width; each part is 370 wide with kGap on either side.
constexpr int kWidth = 386;
constexpr int kGap = 8;
} // namespace

TProgressForm::TProgressForm()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(Tr("Processing"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    InfoLabel = new QLabel(this);
    InfoLabel->setAlignment(Qt::AlignCenter);
    infoMemo = new QPlainTextEdit(this);
    infoMemo->setReadOnly(true);
    infoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    // Both the flag and the signal are set, so a caller can either poll Cancelled() or connect to
    // CancelPressed.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        Q_EMIT CancelPressed();
    });
    resize(kWidth, 258);
    SetParts(ppLabel | ppBar);
}

TProgressForm::~TProgressForm()
{
    HideProgress();
}

void TProgressForm::SetParts(int flags)
{
    m_parts = flags;
    if (flags & ppMemo)
        infoMemo->clear();
    if (flags & ppLabel)
        InfoLabel->clear();
    Restack();
}

void TProgressForm::Restack()
{
    // Stacked from the top: memo, label, bar, button; each kGap below the previous one.
    int y = 0;
    const int inner = kWidth - 2 * kGap;
    // Hidden parts take no room. Example with label and bar: the label sits at y 8, the bar at 36,
    // and the window is 62 high.
    auto place = [&](QWidget* w, bool visible, int height, int width, int x) {
        w->setVisible(visible);
        if (!visible)
            return;
        y += kGap;
        w->setGeometry(x, y, width, height);
        y += height;
    };
    place(infoMemo, m_parts & ppMemo, 150, inner, kGap);
    place(InfoLabel, m_parts & ppLabel, 20, inner, kGap);
    place(ProgressBar, m_parts & ppBar, 18, inner, kGap);
    const int bw = 90;
    // The 90-wide button is centred at x 148.
    place(btnCancel, m_parts & ppCancel, 26, bw, (kWidth - bw) / 2);
    setFixedSize(kWidth, y + kGap);
}

void TProgressForm::AddLine(const QString& line)
{
    infoMemo->appendPlainText(line);
    // Keeps the newest line in view.
    infoMemo->verticalScrollBar()->setValue(infoMemo->verticalScrollBar()->maximum());
}

void TProgressForm::ShowModalLike(QWidget* owner)
{
    // Any window holding the mouse grab lets it go before the other windows are disabled.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    show();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isEnabled() || !w->isWindow())
            continue;
        w->setEnabled(false);
        // QPointer lets HideProgress skip windows destroyed in the meantime.
        m_disabled.emplace_back(w);
    }
    setEnabled(true);
    // Centred on the owner's frame, else on the current screen's available area, else on a
    // 1024x768 rectangle.
    const QRect area = owner ? owner->window()->frameGeometry()
                             : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    move(area.center() - rect().center());
    raise();
    activateWindow();
    if (btnCancel->isVisible())
        btnCancel->setFocus();
    repaint();
    // Cleared last, so a Cancel from an earlier run does not stop this one.
    m_cancelled = false;
}

void TProgressForm::HideProgress()
{
    for (const auto& w : m_disabled)
        if (w)
            w->setEnabled(true);
    m_disabled.clear();
    hide();
}

void TProgressForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Two 2-pixel frames, white outside and blue inside, stand in for the absent window border.
    p.fillRect(rect(), palette().window());
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    // Only its owner hides it; the session ending may close it.
    if (QCoreApplication::closingDown() || qApp->isSavingSession())
        event->accept();
    else
        event->ignore();
}

void TProgressForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // Escape does not close it either
        return;
    }
    QWidget::keyPressEvent(event);
}

void TProgressForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Q_EMIT VisibilityChanged(true);
}

void TProgressForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT VisibilityChanged(false);
}
