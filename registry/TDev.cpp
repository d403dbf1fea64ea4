/*
 * Holds one receiver's record, its protocol automaton and its window, and links it to a connection
 * that it does not own. Data from the connection goes through ConnectionData into the automaton,
 * and the automaton's decoded packets go out through AutomatonPackets to the packet listeners.
 * Every change of link, protocol, record, position, silence or window is announced to the action
 * listeners through DoAction. Outgoing text and bytes are framed by the automaton unless the
 * caller asks for raw sending.
 */
#include "registry/TDev.h"
#include "link/TConn.h"
#include "link/TProtocolAutomata.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceFormBase.h"
#include "link/CodePage.h"
#include <QDebug>
#include <stdexcept>

TDev::TDev() = default;

// The window is closed first, while the connection, automaton and record it may use still exist.
// The connection is then detached, so no more events reach this object.
TDev::~TDev()
{
    if (m_form) {
        m_form->CloseForm();
        m_form.reset();
    }
    DetachConnection();
    m_automaton.reset();
    m_config.reset();
}

void TDev::DetachConnection()
{
    if (!m_connection)
        return;
    // These calls repeat the registrations made in SetConnection. The listener lists toggle, as
    // this class's own Add methods do, so the repeat takes this device's handlers off.
    m_connection->AddDataReceivedListener(this, &TDev::ConnectionData);
    m_connection->AddStatusListener(this, &TDev::ConnectionStatus);
    m_connection = nullptr;
}

void TDev::DoAction(TdAction action)
{
    m_actions.Dispatch(this, action);
}

void TDev::Connect()
{
    // The action listeners hear about a connect before the link is asked to connect, even when
    // there is no connection.
    DoAction(daConnect);
    if (m_connection)
        m_connection->Connect();
}

void TDev::Disconnect()
{
    DoAction(daDisconnect);
    if (m_connection && m_connection->Connected())
        m_connection->Disconnect(stDisconnected);
}

bool TDev::IsConnected() const
{
    return m_connection && m_connection->Connected();
}

void TDev::SetConnection(TConn* conn)
{
    // A null connection, or the one already set, changes nothing and raises no actions.
    if (!conn || conn == m_connection)
        return;
    // The old connection's handlers are toggled off before the new connection is wired. The
    // daChangeConnection and daConnectionChanged actions are raised around the switch.
    if (m_connection) {
        m_connection->AddDataReceivedListener(this, &TDev::ConnectionData);
        m_connection->AddStatusListener(this, &TDev::ConnectionStatus);
    }
    DoAction(daChangeConnection);
    m_connection = conn;
    m_connection->AddDataReceivedListener(this, &TDev::ConnectionData);
    m_connection->AddStatusListener(this, &TDev::ConnectionStatus);
    DoAction(daConnectionChanged);
}

void TDev::SetAutomaton(std::unique_ptr<TProtocolAutomata> automaton)
{
    if (automaton && automaton.get() == m_automaton.get())
        return;
    m_automaton = std::move(automaton);
    // A null automaton only clears the current one and raises no action. A new automaton is reset
    // and its packet event is bound to this device.
    if (!m_automaton)
        return;
    DoAction(daChangeProtocol);
    m_automaton->Reset();
    m_automaton->SetPacketsEvent(this, &TDev::AutomatonPackets);
}

void TDev::SetSilent(bool silent)
{
    if (silent == m_silent)
        return;
    m_silent = silent;
    DoAction(daChangeSilent);
}

void TDev::SetSubPos(int32_t subPos)
{
    if (subPos == m_subPos)
        return;
    m_subPos = subPos;
    DoAction(daChangeSubPos);
}

void TDev::SetConfig(std::unique_ptr<TDeviceConfig> config)
{
    // daChangeConfig is raised on every call, including a call that passes the record already
    // held.
    if (config.get() != m_config.get())
        m_config = std::move(config);
    DoAction(daChangeConfig);
}

void TDev::SetConfig(TDeviceConfig* sameRecord)
{
    Q_ASSERT(sameRecord == m_config.get());
    Q_UNUSED(sameRecord);
    DoAction(daChangeConfig);
}

void TDev::SetForm(std::unique_ptr<TDeviceFormBase> form)
{
    if (form.get() == m_form.get())
        return;
    if (m_form)
        m_form->CloseForm();
    m_form = std::move(form);
    if (m_form)
        m_form->SetDevice(this);
    DoAction(daChangeForm);
}

TDeviceFormBase* TDev::GetForm()
{
    // The window is built on first request through FormFactory. If there is no factory, or the
    // factory returns null, the result is null and no action is raised.
    if (!m_form && FormFactory) {
        m_form.reset(FormFactory(this));
        if (m_form) {
            m_form->SetDevice(this);
            DoAction(daChangeForm);
        }
    }
    return m_form.get();
}

void TDev::ConnectionData(TConn*, const QByteArray& data, int32_t size, TDateTime, uint32_t)
{
    // A silent device drops incoming data, so the automaton is not fed.
    if (m_silent)
        return;
    if (m_automaton) {
        // The reported size is clamped to the bytes actually present. For example, size 10 with 8
        // bytes gives n = 8, and a negative size gives 0.
        const int n = int(qBound<qsizetype>(0, qsizetype(size), data.size()));
        m_automaton->Feed(data.constData(), n - 1, n);
    }
}

void TDev::ConnectionStatus(TConn*, TConnStatus status)
{
    // The status is recorded and the automaton reset even while silent, so Status() stays current.
    m_status = status;
    // A partial frame must never survive a reconnect, silent or not.
    if (m_automaton && status >= stDisconnected && status <= stInvalidConnectionParams)
        m_automaton->Reset();
    // Only telling the status listeners is suppressed while silent.
    if (m_silent)
        return;
    m_statuses.Dispatch(this, status);
}

void TDev::AutomatonPackets(const TChangeArray& packets, int32_t count)
{
    m_packets.Dispatch(this, packets, count);
}

bool TDev::SendBytes(const QByteArray& bytes, bool framed)
{
    if (!m_automaton || !m_connection)
        return false;
    QByteArray out;
    // If the frame cannot carry the payload, the automaton throws std::length_error, and the
    // method returns false without sending anything.
    if (framed) {
        try {
            m_automaton->Encode(bytes, int(bytes.size()) - 1, out);
        } catch (const std::length_error& e) {
            qWarning("%s", e.what());
            return false;
        }
    } else {
        out = bytes;
    }
    m_connection->Send(out, int(out.size()) - 1, -1);
    return true;
}

bool TDev::SendText(const QString& text, bool framed)
{
    if (!m_automaton || !m_connection)
        return false;
    if (framed) {
        QByteArray out;
        try {
            out = m_automaton->EncodeText(text);
        } catch (const std::length_error& e) {
            qWarning("%s", e.what());
            return false;
        }
        m_connection->Send(out, int(out.size()) - 1, -1);
        return true;
    }
    // Unframed text is converted to the 8-bit code page and sent as raw bytes.
    return SendBytes(ToCodePage(text), false);
}

bool TDev::SendBuffer(const char* buffer, int length)
{
    // A negative length is treated as zero, so an empty payload is framed and sent.
    return SendBytes(QByteArray(buffer, qMax(0, length)), true);
}
