/*
 * Ties a receiver's settings store and its transfer to a device session. Incoming packets feed the
 * store, and retrieval and upload go through whatever device the session holds at that moment. A
 * periodic tick completes missing sections, keeps the link alive while edits are pending and runs
 * the auto-save countdown. The tick reads m_firstChangeMs and m_waitingAnswer, and LinkConnected
 * and AutoSaveAnswer reset them. After OnAutoSaveDue fires, ticks do nothing until AutoSaveAnswer
 * is called.
 */
#include "config/TSettingsLink.h"
#include "config/SchedulerRules.h"
#include "link/PacketIds.h"
#include "monitor/TDeviceSession.h"
#include "monitor/VersionField.h"
#include "registry/TDev.h"
#include <QDateTime>
#include <QObject>
#include <QTimer>

TSettingsLink::TSettingsLink(TDeviceSession& session)
    : m_session(session),
      m_transfer(m_store, [this](const QByteArray& p) {
          // Both lambdas look the device up at each call, so a session whose device changes is
          // followed without rewiring. With no device, send returns false, which SendNext treats
          // as a refused write.
          TDev* dev = m_session.Device();
          return dev && dev->SendBytes(p);
      }, [this] {
          TDev* dev = m_session.Device();
          return dev && dev->IsConnected();
      }),
      m_context(std::make_unique<QObject>())
{
    // KeepAliveTick calls NowMs whenever edits are pending, so a test may replace it but must
    // leave it set.
    NowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_store.RegisterCatalogue();
    // The timer is a child of m_context and is connected with m_context as context, so the timer
    // and its connection go away when the link is destroyed.
    m_keepAlive = new QTimer(m_context.get());
    QObject::connect(m_keepAlive, &QTimer::timeout, m_context.get(), [this] { KeepAliveTick(); });
    m_transfer.OnAttempt = [this](int n) {
        if (OnRetrieveAttempt)
            OnRetrieveAttempt(n);
    };
}

TSettingsLink::~TSettingsLink() = default;

void TSettingsLink::HandlePacket(const TChange& change)
{
    const QByteArray& p = change.Data;
    if (p.isEmpty())
        return;
    if (uint8_t(p[0]) == VersionBlock) {
        // The store's version rules get both fields of the session's firmware version. They can
        // change which sections count, so the transfer rechecks completeness afterwards.
        m_store.ApplyVersion(VersionField(m_session.FirmwareVersion(), 0), VersionField(m_session.FirmwareVersion(), 1));
        m_transfer.SectionsArrived(); // removing SNMP or IFM may complete the store
        if (OnSectionsChanged)
            OnSectionsChanged();
        return;
    }
    QString checkSet;
    // A false result means the store did not take the packet, and then neither the transfer nor
    // the listeners hear of it. checkSet may be filled with text meant for OnCheckSet.
    if (!m_store.HandleSectionData(p, &checkSet))
        return;
    m_transfer.SectionsArrived();
    if (OnSectionsChanged)
        OnSectionsChanged();
    if (!checkSet.isEmpty() && OnCheckSet)
        OnCheckSet(checkSet);
}

void TSettingsLink::LinkConnected()
{
    // After the reset the store no longer reports all sections received, so the next tick starts a
    // retrieval. Clearing m_firstChangeMs restarts the auto-save countdown.
    m_store.Reset();
    m_firstChangeMs = -1;
}

void TSettingsLink::LinkDown()
{
    // A running retrieval ends NotConnected, and an upload in progress stops and reports its
    // unsent sections.
    m_transfer.LinkLost();
}

void TSettingsLink::Retrieve(std::function<void(TRetrieveResult)> done)
{
    // Without a device, done gets None at once and OnRetrieveFinished is not raised.
    if (!m_session.Device()) {
        if (done)
            done(TRetrieveResult::None);
        return;
    }
    // OnRetrieveFinished fires before the caller's done, for every result, including one delivered
    // synchronously.
    m_transfer.Retrieve([this, done = std::move(done)](TRetrieveResult r) {
        if (OnRetrieveFinished)
            OnRetrieveFinished(r);
        if (done)
            done(r);
    });
}

void TSettingsLink::StartKeepAlive(int periodMs) { m_keepAlive->start(periodMs); }
void TSettingsLink::StopKeepAlive() { m_keepAlive->stop(); }

bool TSettingsLink::Ready() const
{
    TDev* dev = m_session.Device();
    // Ready requires a connected device, a logged-in session and a known firmware version.
    // SendKeepAlive and KeepAliveTick do nothing until all three hold.
    return dev && dev->IsConnected() && m_session.AuthState() == asLoggedIn && m_session.VersionKnown();
}

void TSettingsLink::Send(const QByteArray& payload)
{
    if (TDev* dev = m_session.Device())
        dev->SendBytes(payload);
}

void TSettingsLink::SendKeepAlive()
{
    if (Ready())
        Send(QByteArray(1, char(KeepAlive)));
}

// Each tick does at most one of four things: start a retrieval, clear the label when nothing is
// pending, count down with a keep-alive, or ask about or start the upload.
void TSettingsLink::KeepAliveTick()
{
    // A retrieval, an upload or an open question holds the timer's work back.
    if (!Ready() || m_transfer.Retrieving() || m_transfer.Uploading() || m_waitingAnswer)
        return;
    if (!m_store.AllReceived()) {
        // Only Failed reaches OnRetrieveFailed; Complete and NotConnected pass silently.
        Retrieve([this](TRetrieveResult r) {
            if (r == TRetrieveResult::Failed && OnRetrieveFailed)
                OnRetrieveFailed();
        });
        return;
    }
    if (OnRefresh)
        OnRefresh();
    if (!m_store.AnyChanged()) {
        // With nothing pending the countdown is forgotten, so the next edit starts a full
        // kAutoSaveSeconds again.
        m_firstChangeMs = -1;
        if (OnAutoSaveLabel)
            OnAutoSaveLabel(QString());
        return;
    }
    const qint64 now = NowMs();
    if (m_firstChangeMs < 0)
        m_firstChangeMs = now;
    // Rounds the seconds left upwards. With the first change at 0 ms and now at 1500 ms, (300000 -
    // 1500 + 999) / 1000 = 299, shown as "04:59". At 300000 ms it is 0, shown as "00:00".
    const qint64 left = qMax<qint64>(0, (m_firstChangeMs + kAutoSaveSeconds * 1000 - now + 999) / 1000);
    if (OnAutoSaveLabel)
        OnAutoSaveLabel(QStringLiteral("%1:%2").arg(left / 60, 2, 10, QLatin1Char('0')).arg(left % 60, 2, 10, QLatin1Char('0')));
    // Before the deadline the tick only keeps the link alive.
    if (now - m_firstChangeMs < kAutoSaveSeconds * 1000) {
        SendKeepAlive();
        return;
    }
    // With OnAutoSaveDue set, ticks pause until AutoSaveAnswer is called; without it the upload
    // goes ahead on this tick.
    if (OnAutoSaveDue) {
        m_waitingAnswer = true;
        OnAutoSaveDue();
    } else {
        AutoSaveAnswer(true);
    }
}

void TSettingsLink::AutoSaveAnswer(bool upload)
{
    // Clearing the wait flag lets ticks run again, and clearing the first-change time restarts the
    // countdown for later edits.
    m_waitingAnswer = false;
    m_firstChangeMs = -1;
    if (!upload) {
        m_store.Reset(); // dropped; fetched again on the next tick
    } else {
        // An ambiguous plan is saved with its first channel switched on.
        if (SchedulerRules::Validate(m_store) == TSchedulerCheck::Ambiguous)
            SchedulerRules::ActivateFirst(m_store);
        // The transfer installs its upload as the store's OnCommit, which is how committed
        // sections reach the receiver.
        m_store.Commit();
    }
    if (OnRefresh)
        OnRefresh();
}
