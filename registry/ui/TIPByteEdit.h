#pragma once
// One octet field of the IPv4 editor: digits and backspace only; "." moves on to the next
// field instead of being typed; leaving the field reduces its number modulo 256.
#include <QLineEdit>

class TIPEdit;

class TIPByteEdit : public QLineEdit {
    Q_OBJECT
public:
    TIPByteEdit(TIPEdit* parentPanel, int index);

    TIPEdit* ParentPanel() const { return m_panel; }
    int Index() const { return m_index; }
    // The field's number; text that is not a number counts as 0.
    int IntValue() const;

Q_SIGNALS:
    void Clicked();
    void DoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TIPEdit* m_panel;
    int m_index;
};
