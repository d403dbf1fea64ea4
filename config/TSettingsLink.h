#pragma once
// A receiver's settings over a device session: the store with its 62 sections, the transfer,
// the delivery of SectionData and version packets into the store, and the 5 s keep-alive of the
// device window (complete missing sections, keep the link alive while edits are pending, offer
// the upload after 300 s). GUI-free: the device window shows what the events ask for, and
// qm7100-config runs the same link without a window.
//
// Wiring: forward the session's packets to HandlePacket and its link events to LinkConnected /
// LinkDown; call KeepAliveTick every 5 s (or let StartKeepAlive run the timer).
#include "config/TRemoteSettings.h"
#include "config/TSettingsTransfer.h"
#include "link/TChange.h"
#include <QString>
#include <functional>
#include <memory>

class QObject;
class QTimer;
class TDev;
class TDeviceSession;

class TSettingsLink {
public:
    // The session must outlive the link; its device is looked up at each use.
    explicit TSettingsLink(TDeviceSession& session);
    ~TSettingsLink();
    TSettingsLink(const TSettingsLink&) = delete;
    TSettingsLink& operator=(const TSettingsLink&) = delete;

    TRemoteSettings& Store() { return m_store; }
    TSettingsTransfer& Transfer() { return m_transfer; }

    void HandlePacket(const TChange& change);
    void LinkConnected(); // every new connection starts with nothing received
    void LinkDown();

    // Retrieval as the device window runs it: nothing without a device.
    void Retrieve(std::function<void(TRetrieveResult)> done);

    // One KeepAlive packet, for windows that hold the link open while the operator edits (the
    // settings dialog sends one every 5 s).
    void SendKeepAlive();

    // The keep-alive timer (5000 ms unless set).
    void StartKeepAlive(int periodMs = 5000);
    void StopKeepAlive();
    void KeepAliveTick();
    static constexpr int kAutoSaveSeconds = 300;
    // Seconds since the first pending change (for tests with a hand-moved clock).
    std::function<qint64()> NowMs;

    // Events, each may be left empty.
    std::function<void(const QString&)> OnCheckSet;          // "Check Set..." error box
    std::function<void()> OnSectionsChanged;                  // a section arrived or the version rules ran
    std::function<void(int attempt)> OnRetrieveAttempt;       // status line "Retrieve Remote Settings (Attempt n)"
    std::function<void(TRetrieveResult)> OnRetrieveFinished;  // restore the status line
    std::function<void()> OnRetrieveFailed;                   // close the link, "Failed to retrieve Remote Settings!"
    std::function<void()> OnRefresh;                          // RefreshSchedulerView
    std::function<void(const QString&)> OnAutoSaveLabel;     // "" or the time left, "04:59"
    // 300 s of pending edits: ask. The answer goes to AutoSaveAnswer; the timer waits.
    std::function<void()> OnAutoSaveDue;
    void AutoSaveAnswer(bool upload);

private:
    bool Ready() const;
    void Send(const QByteArray& payload);

    TDeviceSession& m_session;
    TRemoteSettings m_store;
    TSettingsTransfer m_transfer;
    qint64 m_firstChangeMs = -1;
    bool m_waitingAnswer = false;
    std::unique_ptr<QObject> m_context;
    QTimer* m_keepAlive = nullptr;
};
