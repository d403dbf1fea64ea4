#pragma once
// A colour swatch button of the settings dialogs: shows a stored colour (the record's 0x00BBGGRR,
// the button-face value included, which it hands back unchanged) and offers the colour dialog
// on a click.
#include "registry/TPackedRecord.h"
#include <QToolButton>

class TColorSwatch : public QToolButton {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    QColor ShownColor() const;

Q_SIGNALS:
    void Changed(); // picked in the colour dialog

private:
    void Pick();
    void Repaint();
    TColor m_color = 0;
};
