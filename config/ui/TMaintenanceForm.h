#pragma once
// The device window's "Maintenance" page: the receiver's health at a glance and its service
// commands (notification test, storage format, reset, WAN address). Bound to the same device
// as its window, it reads that device's packets and link states itself; the rules live in
// TMaintenanceState, this page shows its view and forwards clicks.
#include "config/MaintenancePasswords.h"
#include "config/TMaintenanceState.h"
#include "registry/TDeviceFormBase.h"
#include <QWidget>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TBalloon;

class TMaintenanceForm : public QWidget, public TDeviceFormBase {
    Q_OBJECT
public:
    explicit TMaintenanceForm(QWidget* parent = nullptr);
    ~TMaintenanceForm() override;

    void DeviceStatus(TDev* dev, TConnStatus status) override;
    void DevicePackets(TDev* dev, const TChangeArray& packets, int32_t length) override;

    const TMaintenanceState& State() const { return m_state; }

    // Date / Time
    QLabel *lbDeviceDate, *lbDeviceTime, *lbLocalTime, *lbRelativeTimer, *lbRunningSince;
    // Storage Module
    QLabel *lbStorageStatus, *lbStorageError, *lbSpaceTotal, *lbSpaceFree, *lbSpaceUsed, *lbStorageFull;
    QPushButton* btnFormat;
    // GSM Module
    QLabel *lbGsmStatus, *lbSignalStrength, *lbBer, *lbOperator;
    QProgressBar* pbSignal;
    QLabel* lbFirmware;
    QLabel* lbTemperature;
    // Network Settings
    QLabel *lbIP, *lbMask, *lbGateway, *lbDNS, *lbDHCP, *lbMAC, *lbWAN, *lbWanAddress;
    QPushButton* btnChange;
    // Battery
    QLabel *lbBatteryStatus, *lbChargeCycles, *lbVoltage;
    // FTP
    QLabel *lbFtpSession, *lbRemoteIP, *lbRemotePort;
    // Test Email and GSM Settings
    QGroupBox* gbTest;
    QPushButton* btnRequestTest;
    QLabel *lbTestStatus, *lbBufferCapacity, *lbBufferStatus, *lbPrimaryEmail, *lbSecondaryEmail, *lbGSM1, *lbGSM2, *lbGSM3, *lbSnmpTrap;
    QToolButton *imgPrimaryError, *imgSecondaryError;
    // Fan
    QLabel *lbFanSpeed, *lbFanStatus;
    QPushButton* btnReset;
    QLabel* lbJob;
    TBalloon* ErrorBalloon;
    QLabel* ErrorText;

private:
    QString T(const char* english) const;
    void Build();
    void Show();
    void Send(const QByteArray& payload);
    void RequestTestClick();
    void ErrorIconClick(bool primary);
    void GuardedClick(TGuardedAction action);
    void ChangeClick();

    TMaintenanceState m_state;
    bool m_destroying = false;
};
