#pragma once
#include "monitor/TTranslator.h"
#include <QWidget>

class QRadioButton;
class QTreeWidget;
class TStatusLog;

// The "Status Log" page: the device's status log as a tree with one row per entry, coloured
// by type, and the All / Alarms / System filter.
class TStatusLogPage : public QWidget {
    Q_OBJECT
public:
    TStatusLogPage(TStatusLog& log, const TTranslator& tr, QWidget* parent = nullptr);

    QRadioButton* rbAll;
    QRadioButton* rbAlarms;
    QRadioButton* rbSystem;
    QTreeWidget* vtrStatus;

private:
    void Added(int index);
    void Changed(int index);

    TStatusLog& m_log;
    TTranslator m_tr;
};
