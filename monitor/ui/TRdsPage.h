#pragma once
#include "monitor/TRdsDecoder.h"
#include <QWidget>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TDualImage1;
class TImageList;
class TLedMatrix;

// The "RDS" page: programme identification and service texts, radiotexts under 64-character
// rulers, clock time, alternative frequencies, quality and error rate, the character table
// selector and the group detector.
class TRdsPage : public QWidget {
    Q_OBJECT
public:
    TRdsPage(const TTranslator& tr, QWidget* parent = nullptr);

    // Shows the decoder's texts of the given fields (TRdsDecoder::TField bits).
    void ShowTexts(const TRdsTexts& t, unsigned fields);
    // Group indicators 0A-15A and 0B-15B from bit masks.
    void ShowGroups(uint16_t litA, uint16_t litB);
    void ShowQuality(double percent);
    void ShowBer(double ber);
    void ClearBer();
    // The indicators: 16 of type A, then 16 of type B.
    TDualImage1* Group(int i) const { return m_groups[size_t(i)]; }
    // The ruler over the radiotext fields: a mark every 5 characters, the tens every 10.
    static QString Ruler(int length);

    QLineEdit* edPS;
    QLineEdit* edPI;
    QLabel* lbPI;
    QLineEdit* edPTY;
    QLineEdit* edMS;
    QLineEdit* edRTA;
    QLineEdit* edRTB;
    QLineEdit* edTP;
    QLineEdit* edTA;
    QLineEdit* edDI;
    QLabel* lbDIall;
    QLineEdit* ctDAY;
    QLineEdit* ctMonth;
    QLineEdit* ctYear;
    QLineEdit* ctDayWeek;
    QLineEdit* ctHour;
    QLineEdit* ctMinutes;
    QLineEdit* ctOfs;
    QListWidget* AFList;
    QLabel* lbNumAF;
    QLabel* lbAFMethod;
    QLabel* lbBer;
    TLedMatrix* ledRDSQ;
    QLabel* lbRDSQuality;
    QComboBox* cbCCT;

private:
    QLineEdit* Field(const char* name, int chars, bool wide = false);
    QGroupBox* BuildProgramme(const TTranslator& tr);
    QGroupBox* BuildRadioText(const TTranslator& tr);
    QGroupBox* BuildClock(const TTranslator& tr);
    QGroupBox* BuildAltFreqs(const TTranslator& tr);
    QGroupBox* BuildGroups(const TTranslator& tr);
    QGroupBox* BuildQuality(const TTranslator& tr);

    TTranslator m_tr;
    TImageList* m_lamps;
    std::array<TDualImage1*, 32> m_groups{};
};
