#pragma once
// One receiver's configuration over its own headless device window: connect, log in, wait for
// the version block, retrieve every section; then optionally edit, commit (upload only what
// changed), retrieve again from a fresh state and compare, so "done" means the receiver holds
// the new bytes. GUI-free: qm7100-config runs one per receiver, in parallel in one event loop.
#include "config/TSettingsLink.h"
#include "monitor/TDeviceSession.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TDev;
class TDevManager;
class THeadlessDeviceForm;

struct TConfigTarget {
    QString Alias;      // for messages; the serial when empty
    uint32_t IP = 0;    // first octet in the top byte
    int DataPort = 0;
    int StatusPort = 0;
    QString Serial;
    QString Password;
};

enum class TConfigOutcome : uint8_t {
    Pending,
    Done,           // read, or written and read back equal
    Unreachable,
    Busy,
    SerialMismatch,
    LoginRefused,
    Incompatible,
    LinkLost,
    RetrieveFailed, // five requests went unanswered
    Refused,        // an edit does not fit this receiver; nothing was sent
    NotConfirmed,   // written, but the read-back differs or the upload was cut short
    TimedOut,
};
const char* ConfigOutcomeName(TConfigOutcome o);

class TConfigSession {
public:
    TConfigSession(TDevManager& registry, const TConfigTarget& target);
    ~TConfigSession();
    TConfigSession(const TConfigSession&) = delete;
    TConfigSession& operator=(const TConfigSession&) = delete;

    // Edits the working copies after the retrieval; returns the reason to refuse, or empty.
    using TEdit = std::function<QString(TRemoteSettings&)>;
    // Without an edit the session ends after the retrieval (a read). overallMs bounds the whole.
    void Start(TEdit edit = {}, int overallMs = 120000);
    void Stop(TConfigOutcome outcome);

    TConfigOutcome Outcome() const { return m_outcome; }
    bool Finished() const { return m_outcome != TConfigOutcome::Pending && !m_linkUp; }
    QString Detail() const { return m_detail; }       // the reason behind an outcome
    QStringList Uploaded() const { return m_uploaded; } // sections written
    const TConfigTarget& Target() const { return m_target; }
    TSettingsLink& Link() { return *m_link; }
    TDeviceSession& Session();
    TDev* Device() const { return m_dev; }

    // Shorter retrieval and status-check times for tests.
    void SetTimes(const TSettingsTransfer::TTimes& t, int scanLimitMs, int scanPollMs);

    std::function<void(TConfigSession&)> OnRetrieved; // store complete (before the edit)
    std::function<void(TConfigSession&)> OnFinished;  // outcome known and the link closed

private:
    void VersionReady();
    void Retrieved(TRetrieveResult r);
    void Edit();
    void UploadDone(const QStringList& notConfirmed);
    void Verify(TRetrieveResult r);
    void LinkEnded(TSessionOutcome o);
    void MaybeFinish();

    TDevManager& m_registry;
    TConfigTarget m_target;
    TDev* m_dev = nullptr;
    THeadlessDeviceForm* m_form = nullptr;
    std::unique_ptr<TSettingsLink> m_link;
    TEdit m_edit;
    enum class TStep : uint8_t { Idle, Login, Retrieve, Upload, Verify, Closing } m_step = TStep::Idle;
    TConfigOutcome m_outcome = TConfigOutcome::Pending;
    QString m_detail;
    QStringList m_uploaded;
    QList<QPair<QString, QByteArray>> m_expected;
    bool m_linkUp = false;
    bool m_finishedCalled = false;
    std::unique_ptr<QObject> m_context;
};
