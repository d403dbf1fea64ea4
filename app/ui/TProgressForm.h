#pragma once
// The one progress window long operations share: a borderless box with a memo, a label, a bar
// and Cancel. While it shows, the rest of the program is disabled; Cancel only sets a flag
// that the caller polls (or the Cancelled signal).
#include <QWidget>
#include <QPointer>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TProgressForm : public QWidget {
    Q_OBJECT
public:
    enum TPart { ppLabel = 1, ppMemo = 2, ppBar = 4, ppCancel = 8 };

    TProgressForm();
    ~TProgressForm() override;

    void SetParts(int flags);
    int Parts() const { return m_parts; }
    // Shows the window over `owner` (the screen when none) and disables every other window.
    void ShowModalLike(QWidget* owner);
    // Enables the windows it disabled and hides.
    void HideProgress();

    bool Cancelled() const { return m_cancelled; }
    void AddLine(const QString& line);

    QLabel* InfoLabel = nullptr;
    QPlainTextEdit* infoMemo = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* btnCancel = nullptr;

Q_SIGNALS:
    void CancelPressed();
    void VisibilityChanged(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Restack();

    int m_parts = ppLabel | ppBar;
    bool m_cancelled = false;
    std::vector<QPointer<QWidget>> m_disabled;
};
