#pragma once
// Moves settings sections between a receiver and its TRemoteSettings store over a logged-in link,
// without blocking the thread it runs on (main-thread timers):
//  - retrieval: [42] (IFM), 100 ms later [5] (the rest); repeated every 3000 ms until every
//    registered section has arrived, at most 5 requests, then Failed;
//  - upload: installed as the store's OnCommit; sends the changed sections in the receiver's
//    order (mail 0-7, "3", channels, "SNMP", "IFM", "1" last) with 200 ms after each packet.
//    Each section becomes Stored when its packet has been written; a link that drops or
//    refuses a write leaves the rest at their last confirmed bytes and names them.
#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class QTimer;
class TRemoteSettings;

enum class TRetrieveResult : uint8_t { None, Complete, Failed, NotConnected };

class TSettingsTransfer {
public:
    // send: frames and writes one payload; false when the link cannot take it.
    // connected: the link is up (checked before each request).
    using TSend = std::function<bool(const QByteArray&)>;
    TSettingsTransfer(TRemoteSettings& store, TSend send, std::function<bool()> connected);
    ~TSettingsTransfer();
    TSettingsTransfer(const TSettingsTransfer&) = delete;
    TSettingsTransfer& operator=(const TSettingsTransfer&) = delete;

    struct TTimes {
        int RetryMs = 3000;
        int IfmGapMs = 100;
        int UploadGapMs = 200;
        int Attempts = 5;
    };
    void SetTimes(const TTimes& t) { m_times = t; }
    const TTimes& Times() const { return m_times; }

    // Starts a retrieval; done is called once (synchronously when the store is already complete
    // or the link is down). A retrieval already running keeps its own callback and this one is
    // called with its result too.
    void Retrieve(std::function<void(TRetrieveResult)> done);
    bool Retrieving() const { return m_retrieving; }
    int Attempts() const { return m_attempts; }
    // Call after each section packet the store took: completes a running retrieval.
    void SectionsArrived();

    bool Uploading() const { return !m_queue.empty(); }
    // The packets a commit would send now, in order (for tests and dry runs).
    static std::vector<std::pair<QString, QByteArray>> UploadPackets(TRemoteSettings& store);

    // The link went down: a retrieval ends NotConnected, an upload stops (see OnUploadDone).
    void LinkLost();

    std::function<void(int attempt)> OnAttempt;             // a request went out
    std::function<void(const QStringList& notConfirmed)> OnUploadDone; // empty: all written

private:
    void Commit(TRemoteSettings& store);
    void Attempt();
    void FinishRetrieve(TRetrieveResult r);
    void SendNext();
    void FinishUpload();

    TRemoteSettings& m_store;
    TSend m_send;
    std::function<bool()> m_connected;
    TTimes m_times;

    bool m_retrieving = false;
    int m_attempts = 0;
    std::vector<std::function<void(TRetrieveResult)>> m_waiting;

    std::vector<std::pair<QString, QByteArray>> m_queue; // section name, payload
    QStringList m_unconfirmed;

    std::unique_ptr<QObject> m_context; // parent of the timers; cancels queued calls when freed
    QTimer* m_retryTimer = nullptr;
    QTimer* m_ifmTimer = nullptr;
    QTimer* m_uploadTimer = nullptr;
};
