#pragma once
// The "Device" page of the device settings dialog: the receiver's own configuration on six
// sub-pages (General, Time, Tuner, Email Alarms, GSM Alarms, SNMP), read from and written to the
// working copies of the remote settings store through the named fields. Every control starts
// disabled; loading the sections enables those the receiver's firmware has.
#include "config/MailDefaults.h"
#include "config/SettingsEntryRules.h"
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TIPEdit;
class TRemoteSettings;

class TDevicePage : public QWidget {
    Q_OBJECT
public:
    TDevicePage(const TMailDefaults& mail, QWidget* parent = nullptr);

    void LoadDeviceSections(const TRemoteSettings& store);
    // Writes every control into the working copies; the first field the store refuses stops it,
    // with the control and the reason (the store is then partly written: callers that only
    // check restore it).
    QString StoreDeviceSections(TRemoteSettings& store, QWidget** refused = nullptr) const;

    bool Loaded() const { return m_loaded; }
    // The fields the entry rules look at, as typed.
    TRemoteEntry Entry() const;
    // The entry as loaded, so a value the receiver reported outside a field's range stays allowed.
    const TRemoteEntry& LoadedEntry() const { return m_loadedEntry; }
    QWidget* FieldOf(TEntryRuleField field) const;

    QLabel* lbNote;
    QTabWidget* pcDevice;
    // General
    QLineEdit* edSiteName;
    QLineEdit* edDeviceID;
    QSpinBox* edAppPort;
    QSpinBox* edStatusPort;
    QSpinBox* edFtpDataPort;
    QSpinBox* edFtpCmdPort;
    QSpinBox* edHttpPort;
    QLineEdit* edFtpUser;
    QLineEdit* edFtpPassword;
    QLineEdit* edCurPassword;
    QLineEdit* edNewPassword;
    QLineEdit* edConfirmPassword;
    // Time
    QCheckBox* cbInternetClock;
    QCheckBox* cbDaylight;
    QComboBox* cbTimeZone;
    QLabel* lbUTC;
    QPushButton* btnSync;
    // Tuner
    QCheckBox* cbForcedMono;
    QRadioButton* rb50us;
    QRadioButton* rb75us;
    QRadioButton* rbWide;
    QRadioButton* rbNarrow;
    QRadioButton* rbRDS;
    QRadioButton* rbRBDS;
    QCheckBox* cbIFMute;
    QSpinBox* edMuteThreshold;
    // Email Alarms, per account
    QCheckBox* cbEmailEnabled;
    struct TMailAccount {
        QLineEdit* edRecipient;
        QLineEdit* edServer;
        QLineEdit* edUser;
        QLineEdit* edPassword;
        QCheckBox* cbUseDefaults;
        QCheckBox* cbSSL;
        QCheckBox* cbAuth;
        QSpinBox* edPort;
    };
    std::array<TMailAccount, 2> Mail {};
    // GSM Alarms
    QCheckBox* cbGsmEnabled;
    std::array<QLineEdit*, 3> edGsm {};
    QSpinBox* edCallDuration;
    QLineEdit* edGsmPassword;
    // SNMP
    QCheckBox* cbSnmpEnabled;
    QCheckBox* cbTrapEnabled;
    QSpinBox* edAgentPort;
    QSpinBox* edTrapPort;
    QSpinBox* edAgentID;
    QLineEdit* edCommunity;
    TIPEdit* edManagerIP;

private:
    QWidget* BuildGeneral();
    QWidget* BuildTime();
    QWidget* BuildTuner();
    QWidget* BuildEmail();
    QWidget* BuildGsm();
    QWidget* BuildSnmp();
    void UseDefaults(int account, bool on);
    bool IsDefaultAccount(int account) const;

    TMailDefaults m_mail;
    TRemoteEntry m_loadedEntry;
    bool m_loaded = false;
    bool m_hasSnmp = false;
    bool m_hasMute = false;
};
