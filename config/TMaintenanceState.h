#pragma once
// The maintenance page without its widgets: every label text, icon and button state of the
// page, kept up to date from the receiver's packets, and the packets the page's commands send.
// The page only shows this view and forwards clicks; tests and tools read it directly.
#include "link/PacketMaintenance.h"
#include "link/TConnStatus.h"
#include "monitor/TTranslator.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

enum class TGaugeColour { Red, Green, Silver };

// A format or reset sent and not yet seen through.
enum class TMaintenanceJob { None, Format, Reset };

struct TMaintenanceView {
    // Date / Time
    QString RelativeTimer, RunningSince, DeviceDate, DeviceTime, LocalTime;
    // Storage Module
    QString StorageStatus, StorageError, SpaceTotal, SpaceFree, SpaceUsed, StorageFull;
    bool FormatEnabled = false;
    // GSM Module
    QString GsmStatus, GsmBer, GsmOperator;
    bool GsmSignalVisible = false;
    int GsmSignal = 0; // gauge position 0-31
    TGaugeColour GsmSignalColour = TGaugeColour::Red;
    QString Firmware;
    QString Temperature;
    // Network Settings
    QString Ip, Mask, Gateway, Dns, Dhcp, Mac, Wan;
    bool ChangeVisible = false, ChangeEnabled = false;
    // Battery
    QString BatteryStatus, ChargeCycles, Voltage;
    // FTP
    QString FtpSession, RemoteIp, RemotePort;
    // Test Email and GSM Settings
    QString TestStatus, BufferCapacity, BufferStatus, PrimaryEmail, SecondaryEmail, Gsm1, Gsm2, Gsm3, SnmpTrap;
    bool PrimaryIcon = false, SecondaryIcon = false;
    bool TestEnabled = false;
    // Fan
    QString FanSpeed, FanStatus;
    bool FanAlarm = false; // status drawn in red
    // Progress of a format or reset; empty when none runs.
    QString Job;
};

class TMaintenanceState {
public:
    using TLocalNow = std::function<QDateTime()>;
    explicit TMaintenanceState(TTranslator tr = Tr, TLocalNow localNow = {});

    const TMaintenanceView& View() const { return m_view; }

    // One received payload; returns what the page sends in answer (the MAC request after a
    // network block on firmware with the WAN editor). Packets shorter than their layout change
    // nothing.
    QList<QByteArray> Handle(const QByteArray& payload);
    // A link status of the device. True when it ended a format or reset in the middle.
    bool LinkStatus(TConnStatus status);

    // "Request Test": resets the test lines and returns [32, 3].
    QByteArray RequestTest();
    // The stored result text of the primary or secondary mail attempt (for the error icons).
    QString CodeText(bool primary) const { return primary ? m_primaryCode : m_secondaryCode; }

    // "Format" and "Reset Device" after the password was confirmed.
    QByteArray Format();
    QByteArray Reset();
    TMaintenanceJob Job() const { return m_job; }

    // "Change": the WAN address shown in the dialog, and the packets that set a new one
    // ([41, block], then [36]); empty when the address is not a unicast IPv4 host address.
    uint32_t LastWan() const { return m_network ? m_network->Wan : 0; }
    QList<QByteArray> ChangeWan(uint32_t wan) const;
    static bool IsUnicastIpv4(uint32_t address);

    // The last decoded packets, for readers that want numbers rather than texts.
    const std::optional<TDeviceStatusPacket>& Status() const { return m_status; }
    const std::optional<TNetworkConfigPacket>& Network() const { return m_network; }
    const std::optional<TMacAddressPacket>& Mac() const { return m_mac; }
    std::optional<uint32_t> Uptime() const { return m_uptime; }
    const QString& FirmwareVersion() const { return m_firmware; }
    const QString& SecondVersion() const { return m_second; }
    int Major() const;
    int Minor() const;
    bool HasWanEditor() const;

private:
    QString T(const char* english) const { return m_tr(english); }
    void Clear();
    void ShowRunningTime(const QByteArray& p);
    void ShowStatus(const QByteArray& p);
    void ShowGsm(const TDeviceStatusPacket& s);
    void ShowFan(const TDeviceStatusPacket& s, int size);
    void ShowVersion(const QByteArray& p);
    QList<QByteArray> ShowNetwork(const QByteArray& p);
    void ShowTestStatus(const QByteArray& p);
    void ShowTestResults(const QByteArray& p);
    void ShowMac(const QByteArray& p);
    void LoginAccepted();
    void FollowJob(const TDeviceStatusPacket& s);

    TTranslator m_tr;
    TLocalNow m_localNow;
    TMaintenanceView m_view;
    QString m_firmware, m_second;
    QString m_primaryCode, m_secondaryCode;
    std::optional<TDeviceStatusPacket> m_status;
    std::optional<TNetworkConfigPacket> m_network;
    std::optional<TMacAddressPacket> m_mac;
    std::optional<uint32_t> m_uptime;
    TMaintenanceJob m_job = TMaintenanceJob::None;
    bool m_storageBusySeen = false;
    uint32_t m_freeAtFormat = 0;
};
