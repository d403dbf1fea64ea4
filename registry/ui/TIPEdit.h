#pragma once
// IPv4 address editor: four octet fields separated by "." labels, drawn as one edit box.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;
class TIPByteEdit;

class TIPEdit : public QWidget {
    Q_OBJECT
public:
    explicit TIPEdit(QWidget* parent = nullptr);

    // "a.b.c.d" from the four field texts as they stand.
    QString Text() const;
    // Trimmed text split at "."; each part is read as a number (0 when it is not one) modulo
    // 256 into the next field, at most four parts; fields beyond the last part are untouched.
    void SetText(const QString& text);
    // a*2^24 + b*2^16 + c*2^8 + d; each field counted modulo 256.
    uint32_t Value() const;
    void SetValue(uint32_t value);
    // The first field's number as typed (it may still exceed 255 while being edited).
    int FirstOctet() const;

    TIPByteEdit* Field(int i) const { return m_fields[size_t(i)]; }
    QLabel* Dot(int i) const { return m_dots[size_t(i)]; }
    void FocusField(int i);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void Changed();
    void Clicked();
    void DoubleClicked();
    void Entered();
    void Exited();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutFields();
    int FieldWidth() const;
    int LabelWidth() const;
    int Border() const;

    std::array<TIPByteEdit*, 4> m_fields{};
    std::array<QLabel*, 4> m_dots{};
    bool m_hasFocus = false;
};
