#pragma once
#include <QPointer>
#include <QWidget>

class TImageList;

// A two-state picture from an image list: image StartIndex when lit, StartIndex + 1 when not.
// The RDS group indicators of the device window. Lit is the control's own Enabled flag, not
// its input state (QWidget::setEnabled), which it leaves alone.
class TDualImage1 : public QWidget {
    Q_OBJECT
public:
    explicit TDualImage1(QWidget* parent = nullptr);

    TImageList* States() const { return states_; }
    // Takes the list's picture size; without a list the control is 30 x 30.
    void SetStates(TImageList* list);
    int StartIndex() const { return startIndex_; }
    void SetStartIndex(int n);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // The index of the picture shown now.
    int ShownIndex() const { return enabled_ ? startIndex_ : startIndex_ + 1; }

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<TImageList> states_;
    QMetaObject::Connection changedLink_;
    int startIndex_ = 0;
    bool enabled_ = false;
};
