#pragma once
// The session with one receiver as the device window holds it: the status check through the
// window's own status port scanner, the data connection set-up, the serial check, the login,
// the version gate, the disconnection and the status-bar texts. GUI-free: the window forwards
// its device's status, packet and action events here and shows what the events below ask for;
// qm7100-monitor does the same without a window.
#include "link/TChange.h"
#include "link/TConnStatus.h"
#include "monitor/TSessionStatusText.h"
#include "monitor/TTranslator.h"
#include "registry/TdAction.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QTimer;
class TConn;
class TConnTCPfun;
class TDev;
class TStatusPortScanner;

// How a connect attempt or a session ended, for callers that report it (qm7100-monitor's exit
// status).
enum class TSessionOutcome : uint8_t {
    None,
    Unreachable,    // the status port did not answer
    Busy,           // the receiver is in a mode other than Idle or Logger
    SerialMismatch,
    LoginRefused,   // LoginReply codes 3-7
    Incompatible,   // the version gate refused the firmware
    LinkLost,       // the link ended without anyone asking
    Closed,         // the device was disconnected on request
};

enum class TMessageKind : uint8_t { Error, Information };

class TDeviceSession {
public:
    explicit TDeviceSession(TTranslator tr = Tr);
    ~TDeviceSession();
    TDeviceSession(const TDeviceSession&) = delete;
    TDeviceSession& operator=(const TDeviceSession&) = delete;

    // The window's device; the session acts only while it has one with a record.
    void SetDevice(TDev* dev);
    TDev* Device() const { return m_dev; }

    // The window's device slots.
    void DeviceStatus(TDev* dev, TConnStatus status);
    void DevicePackets(TDev* dev, const TChangeArray& packets, int32_t count);
    void DeviceAction(TDev* dev, TdAction action);

    // Window operations; nothing happens without a device.
    void RequestSerial();
    void Login();
    void Tune(int kHz); // kHz as given; callers apply the frequency rule

    TAuthState AuthState() const { return m_auth; }
    bool VersionKnown() const { return m_versionKnown; }
    QString FirmwareVersion() const { return m_firmware; }
    QString SecondVersion() const { return m_second; }
    const TStatusBarText& StatusText() const { return m_statusText; }
    TSessionOutcome Outcome() const { return m_outcome; }
    uint8_t RefusalCode() const { return m_refusal; } // LoginReply code of the last refusal
    bool Checking() const;                            // the status check is running
    int VersionRequests() const { return m_versionRequests; } // this connection

    // Status check times (the program's: 5000 ms limit, 100 ms polling); tests shorten them.
    // They apply from the next check on.
    void SetScannerTimes(int limitMs, int pollMs);

    // Events for the window; each may be left empty.
    std::function<void(const TStatusBarText&)> OnStatusText;
    std::function<void(TMessageKind, const QString&)> OnMessage;     // a message box
    std::function<void()> OnSessionChange;                           // AuthState or versions changed
    std::function<void()> OnLinkConnected;     // reset readings, RDS, status log and settings; "Main" to front
    std::function<void()> OnLinkDisconnected;  // the end-of-scan routine
    std::function<void(bool)> OnControlsEnabled;   // page control, tuning, presets, meters
    std::function<void(bool)> OnFrequencyDisplay;  // display lit or grey
    std::function<void(const QString& caption, bool enabled)> OnConnectButton;
    std::function<void(const TChange&)> OnPacket;  // every packet the session accepts, after its own handling
    std::function<void(TSessionOutcome)> OnOutcome;
    // A new data connection before it connects, so callers can set its times.
    std::function<void(TConnTCPfun*)> OnConnectionCreated;

private:
    enum class TCheck : uint8_t { None, Running };

    void StartConnect();
    void BeginCheck();
    void PollCheck();
    void FinishCheck();
    void CheckFailed(TSessionOutcome outcome, const TStatusBarText& text);
    void GiveConnection();
    void RetireConnection();
    void Retire(TConn* conn);
    void CancelCheck();
    void ScannerStateChanged(uint8_t state);
    void ReleaseScanner();

    void HandlePacket(const TChange& change);
    void HandleSerial(const QByteArray& p);
    void HandleLoginReply(const QByteArray& p);
    void HandleChannels(const QByteArray& p);
    void HandleVersion(const QByteArray& p);
    void SessionEnd();

    void Send(const QByteArray& payload);
    void DisconnectFor(TSessionOutcome outcome);
    void SetStatus(const TStatusBarText& text);
    void SetAuth(TAuthState auth);
    void Finish(TSessionOutcome outcome);
    QString Alias() const;
    QString T(const char* english) const { return m_tr(english); }

    TTranslator m_tr;
    TDev* m_dev = nullptr;
    TAuthState m_auth = asNone;
    bool m_versionKnown = false;
    QString m_firmware;
    QString m_second;
    TStatusBarText m_statusText;

    bool m_connectionSetUp = false;   // since the last disconnection
    bool m_closeRequested = false;    // someone disconnected the device
    bool m_ownDisconnect = false;     // the session itself raises daDisconnect
    TSessionOutcome m_pending = TSessionOutcome::None; // reason for the coming disconnection
    TSessionOutcome m_outcome = TSessionOutcome::None;
    uint8_t m_refusal = 0;
    int m_versionRequests = 0;

    TCheck m_check = TCheck::None;
    int m_scanLimitMs = 5000;
    int m_scanPollMs = 100;
    // Queued calls and the check's poll timer; freed with the session, which cancels them.
    std::unique_ptr<QObject> m_context;
    QTimer* m_checkTimer = nullptr;   // child of m_context
    // A connection taken off the device for a fresh status check, freed on the next event loop
    // turn (never inside one of its own hand-overs).
    std::vector<std::unique_ptr<TConn>> m_retired;
    // Exists during a status check only. Last member: destroyed first, while everything its
    // callbacks touch still exists.
    std::unique_ptr<TStatusPortScanner> m_scanner;
};
