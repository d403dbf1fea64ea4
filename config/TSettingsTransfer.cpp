/*
 * Moves settings sections between the receiver and the store using Qt timers instead of blocking.
 * A retrieval sends a request, sends a second after the short gap, and repeats on the retry timer
 * until the store is complete, the attempts run out or the link is down. Every waiting callback
 * then gets the same result. An upload starts from the store's commit: changed sections are queued
 * in a fixed order, one packet leaves per gap, and each is confirmed in the store as it is
 * written. A refused write or a lost link abandons the rest and reports the unconfirmed names
 * through OnUploadDone.
 */
#include "config/TSettingsTransfer.h"
#include "config/TRemoteSettings.h"
#include "link/PacketCommands.h"
#include "link/PacketIds.h"
#include <QObject>
#include <QTimer>
#include <algorithm>

TSettingsTransfer::TSettingsTransfer(TRemoteSettings& store, TSend send, std::function<bool()> connected)
    : m_store(store), m_send(std::move(send)), m_connected(std::move(connected)), m_context(std::make_unique<QObject>())
{
    m_retryTimer = new QTimer(m_context.get());
    m_ifmTimer = new QTimer(m_context.get());
    m_uploadTimer = new QTimer(m_context.get());
    // The retry timer repeats, so each timeout calls Attempt again; the other two timers time
    // single gaps.
    m_ifmTimer->setSingleShot(true);
    m_uploadTimer->setSingleShot(true);
    // The gaps are minimums the receiver relies on; coarse timers may fire up to 5 % early.
    for (QTimer* t : {m_retryTimer, m_ifmTimer, m_uploadTimer})
        t->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_retryTimer, &QTimer::timeout, m_context.get(), [this] { Attempt(); });
    QObject::connect(m_ifmTimer, &QTimer::timeout, m_context.get(), [this] {
        // The second request goes out only while the retrieval still runs.
        if (m_retrieving)
            m_send(QByteArray(1, char(RequestSettings)));
    });
    // The gap after the last packet ends the upload.
    QObject::connect(m_uploadTimer, &QTimer::timeout, m_context.get(), [this] { m_queue.empty() ? FinishUpload() : SendNext(); });
    // From now on every commit of the store queues an upload here.
    m_store.OnCommit = [this](TRemoteSettings& s) { Commit(s); };
}

TSettingsTransfer::~TSettingsTransfer()
{
    // After this, a commit made once the transfer is gone no longer calls into it.
    m_store.OnCommit = nullptr;
}

void TSettingsTransfer::Retrieve(std::function<void(TRetrieveResult)> done)
{
    // Callbacks are collected even while a retrieval runs, so every caller hears the one result.
    if (done)
        m_waiting.push_back(std::move(done));
    if (m_retrieving)
        return;
    m_retrieving = true;
    // Each new retrieval starts with the full number of attempts.
    m_attempts = 0;
    Attempt();
}

void TSettingsTransfer::Attempt()
{
    if (!m_retrieving)
        return;
    // Completeness is checked before counting, so an already complete store finishes Complete
    // synchronously with nothing sent.
    if (m_store.AllReceived())
        return FinishRetrieve(TRetrieveResult::Complete);
    // With Attempts 5 and RetryMs 3000, requests go out at 0, 3, 6, 9 and 12 s. The timeout at 15
    // s finds m_attempts at 5 and finishes Failed.
    if (m_attempts >= m_times.Attempts)
        return FinishRetrieve(TRetrieveResult::Failed);
    if (!m_connected())
        return FinishRetrieve(TRetrieveResult::NotConnected);
    ++m_attempts;
    m_send(QByteArray(1, char(RequestIfm)));
    m_ifmTimer->start(m_times.IfmGapMs);
    m_retryTimer->start(m_times.RetryMs);
    if (OnAttempt)
        OnAttempt(m_attempts);
}

void TSettingsTransfer::SectionsArrived()
{
    if (m_retrieving && m_store.AllReceived())
        FinishRetrieve(TRetrieveResult::Complete);
}

void TSettingsTransfer::FinishRetrieve(TRetrieveResult r)
{
    m_retrieving = false;
    m_retryTimer->stop();
    m_ifmTimer->stop();
    // The list is moved out before any callback runs, so a callback that calls Retrieve again
    // starts a fresh retrieval with its own list.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& done : waiting)
        done(r);
}

std::vector<std::pair<QString, QByteArray>> TSettingsTransfer::UploadPackets(TRemoteSettings& store)
{
    std::vector<std::pair<QString, QByteArray>> out;
    const auto add = [&](const QString& name, TPacketId id, int index) {
        TSettingsSection* s = store.Find(name);
        if (!s)
            return;
        // Changed is recomputed from Working against Stored before it decides whether the section
        // goes out. Names the store does not hold are skipped.
        TRemoteSettings::UpdateChanged(*s);
        if (s->Changed)
            out.emplace_back(s->Name, TSectionPacket{id, index, s->Working}.Build());
    };
    for (int i = 0; i < 8; ++i)
        add(TRemoteSettings::MailName(i), SectionUploadMail, i);
    add(QStringLiteral("3"), SectionUpload3, -1);
    for (int i = 0; i < TRemoteSettings::ChannelCount; ++i)
        add(TRemoteSettings::ChannelName(i), SectionUploadChannel, i);
    add(QStringLiteral("SNMP"), SectionUploadSnmp, -1);
    add(QStringLiteral("IFM"), SectionUploadIfm, -1);
    add(QStringLiteral("1"), SectionUpload1, -1);
    return out;
}

void TSettingsTransfer::Commit(TRemoteSettings& store)
{
    // A commit during an upload queues the sections that differ again; the later bytes win.
    const bool idle = m_queue.empty();
    for (auto& item : UploadPackets(store)) {
        // Names come from store.Find in UploadPackets, so the lookup succeeds here.
        store.Find(item.first)->Uploading = true;
        // A section already queued keeps its place and takes the newer packet, so it is not sent
        // twice.
        auto same = std::find_if(m_queue.begin(), m_queue.end(), [&](const auto& q) { return q.first == item.first; });
        if (same != m_queue.end())
            same->second = item.second;
        else
            m_queue.push_back(std::move(item));
    }
    // Only an idle transfer starts sending; a busy one picks up the additions when its upload
    // timer next fires.
    if (idle && !m_queue.empty()) {
        m_unconfirmed.clear();
        // From the caller's stack: Commit must first finish marking the other sections.
        QTimer::singleShot(0, m_context.get(), [this] { SendNext(); });
    } else if (idle && OnUploadDone) {
        // With nothing changed, an empty list is still reported, deferred, and only if no upload
        // began in the meantime.
        QTimer::singleShot(0, m_context.get(), [this] { if (m_queue.empty() && OnUploadDone) OnUploadDone({}); });
    }
}

void TSettingsTransfer::SendNext()
{
    // An active gap timer means a packet left recently; its timeout calls SendNext again.
    if (m_queue.empty() || m_uploadTimer->isActive())
        return;
    auto [name, payload] = m_queue.front();
    m_queue.erase(m_queue.begin());
    // A refused write marks this section unconfirmed and stops the whole upload.
    if (!m_connected() || !m_send(payload)) {
        m_unconfirmed << name;
        LinkLost();
        return;
    }
    TSettingsSection* s = m_store.Find(name);
    // Only the copy that left is confirmed; an edit made meanwhile stays pending.
    if (s)
        m_store.Confirm(name, payload.mid(TSectionPacket::HasIndex(TPacketId(uint8_t(payload[0]))) ? 2 : 1));
    m_uploadTimer->start(m_times.UploadGapMs);
}

void TSettingsTransfer::FinishUpload()
{
    // The list is copied and cleared before notifying, so a commit started from OnUploadDone
    // begins with no names left over.
    const QStringList lost = m_unconfirmed;
    m_unconfirmed.clear();
    if (OnUploadDone)
        OnUploadDone(lost);
}

void TSettingsTransfer::LinkLost()
{
    if (m_retrieving)
        FinishRetrieve(TRetrieveResult::NotConnected);
    // With nothing queued and nothing unconfirmed, there is no upload to stop or report.
    if (m_queue.empty() && m_unconfirmed.isEmpty())
        return;
    // Every section still queued joins the unconfirmed names; the store is told the upload was
    // abandoned before they are reported.
    for (const auto& item : m_queue)
        m_unconfirmed << item.first;
    m_queue.clear();
    m_uploadTimer->stop();
    m_store.Abandon();
    FinishUpload();
}
