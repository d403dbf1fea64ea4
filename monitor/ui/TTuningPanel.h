#pragma once
#include "monitor/TTranslator.h"
#include <QWidget>
#include <array>

class QDoubleSpinBox;
class QPushButton;
class QToolButton;
class TDisplayImage;
class TLedMatrix;

// The strip under the device window's pages: the front-panel display with the RF and MPX bar
// meters, the frequency edit with "SET", six presets with their store buttons, and the
// window's command buttons.
class TTuningPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int PresetCount = 6;

    TTuningPanel(const TTranslator& tr, QWidget* parent = nullptr);

    TDisplayImage* imgDisplay;
    QDoubleSpinBox* edFreq;
    QPushButton* btnSetFreq;
    std::array<QPushButton*, PresetCount> pr{};
    std::array<QToolButton*, PresetCount> prs{};
    QPushButton* btnFreeze;
    QPushButton* btnPrint;
    QPushButton* btnViewMap;
    QPushButton* btnListen;
    QPushButton* btnSettings;
    QPushButton* btnConnect;
    TLedMatrix* ledTRF;
    TLedMatrix* ledTMPX;

Q_SIGNALS:
    // Enter in the frequency edit.
    void FrequencyEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
