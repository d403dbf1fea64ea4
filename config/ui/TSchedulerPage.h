#pragma once
// The device window's "Scheduler" page: the receiver's 50 channels in a TCustomTable, the
// scheduler-wide settings and the channel editor. Every edit goes into the working copies of the
// window's settings store through the named fields; nothing is sent until a commit.
#include "monitor/TTranslator.h"
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TCustomTable;
class TImageList;
class TRemoteSettings;

class TSchedulerPage : public QWidget {
    Q_OBJECT
public:
    TSchedulerPage(TRemoteSettings& store, TTranslator tr, QWidget* parent = nullptr);

    // Redraws everything from the store; nothing until every section has arrived.
    void RefreshSchedulerView();
    // Loads the selected channel into the editor.
    void ShowSelectedChannel();
    void SetEditable(bool on); // connected and logged in
    // Firmware before 4: the alarm-type list instead of the three notification checks.
    void SetOldFirmware(bool old);
    void SetAutoSaveText(const QString& text);
    int SelectedChannel() const { return m_selected; }
    void SelectChannel(int channel);

    QCheckBox* cbScheduler;
    QSpinBox* edChannelHoldTime;
    QPushButton* btnDeactivateAll;
    QTableWidget* sgChannels;
    TCustomTable* Channels;
    QGroupBox* gbChannel;
    QPushButton* btnUpload;
    QLabel* lbAutoSave;
    QDoubleSpinBox* edChFreq;
    QCheckBox* cbChActive;
    QSpinBox* edChAlarmAfter;
    QComboBox* cbAAms;
    QSpinBox* edChAlarmRecovery;
    QComboBox* cbARms;
    QComboBox* cbChAlarmType;
    QCheckBox* cbChGSM;
    QCheckBox* cbChEmail;
    QCheckBox* cbChSNMP;
    // MPX, RF, PILOT, RDS, L/R: minimum and maximum numbers and their "Off"/"On" lists.
    std::array<QSpinBox*, 5> edMin {}, edMax {};
    std::array<QComboBox*, 5> cbMin {}, cbMax {};

Q_SIGNALS:
    void UploadClicked();   // the window validates and commits
    void EditMade();        // a working copy changed

private:
    void Build();
    void Wire();
    QString T(const char* s) const { return m_tr(s); }
    bool Ready() const;
    QString Section() const;
    void SetField(const char* field, const QJsonValue& value);
    void WriteDelay(QSpinBox* number, QComboBox* unit, const char* field);
    void UnitChanged(QSpinBox* number, QComboBox* unit, const char* field);
    void DrawCell(int stage, int column, QRect& rect, class QPainter& painter, unsigned state, int gridRow);
    void AfterEdit();

    TRemoteSettings& m_store;
    TTranslator m_tr;
    TImageList* m_icons;      // the table's and the editor's icons
    QWidget* m_notify = nullptr; // the notification checks with their icons
    int m_selected = 0;
    bool m_loading = false;
    bool m_editable = false;
    bool m_oldFirmware = false;
};
