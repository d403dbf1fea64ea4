#pragma once
// "Cursor Info": a tool window over the log manager showing every value of the log record under
// the viewer's vertical cursor, the RDS texts in a chosen code table. It stays on top and is
// shown without taking the focus.
#include "logs/TLogRecord.h"
#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TCursorInfoForm : public QWidget {
    Q_OBJECT
public:
    explicit TCursorInfoForm(QWidget* owner = nullptr);

    void Clear();
    void ShowRecord(const TLogRecord& record);
    // Shows the window in front without activating it.
    void ShowInFront();

    // The code table list: "G0", "G1", "G2".
    QComboBox* cbCCT = nullptr;
    QLabel *lbMPXAver, *lbMPXPeak, *lbMPXMin, *lbPilot, *lbRDS, *lbLeftAver, *lbLeftPeak, *lbLeftMin;
    QLabel *lbRightAver, *lbRightPeak, *lbRightMin, *lbRFLevel, *lbMultipath;
    QLabel *lbStereo, *lbRDSAvail, *lbAlarmStatus, *lbAFC, *lbAFM;
    QPlainTextEdit* memAF = nullptr;
    QLineEdit *edPS, *edPI, *edPTY, *edMS, *edRT, *edTA, *edTP, *edDI, *edRDSMode, *edBER, *edRDSQ;

private:
    void CodeTableChanged();
    int Table() const;

    QByteArray m_ps;
    QByteArray m_rt;
    char m_rtFlag = 0; // 0 while no radiotext is stored
};
