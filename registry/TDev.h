#pragma once
// One monitored receiver: its stored record, its link (connection + automaton) and its window.
#include "link/TChange.h"
#include "link/TConnStatus.h"
#include "link/TDateTime.h"
#include "link/TMethodList.h"
#include "registry/TdAction.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class TConn;
class TProtocolAutomata;
class TDeviceConfig;
class TDeviceFormBase;
class TDev;

using TDeviceActionList = TMethodList<TDev*, TdAction>;
using TDeviceStatusList = TMethodList<TDev*, TConnStatus>;
using TDevicePacketList = TMethodList<TDev*, const TChangeArray&, int32_t>;

class TDev {
public:
    // Creates the device window on demand; set by the main window.
    using TFormFactory = std::function<TDeviceFormBase*(TDev*)>;

    TDev();
    virtual ~TDev();
    TDev(const TDev&) = delete;
    TDev& operator=(const TDev&) = delete;

    virtual QString Name() const { return QStringLiteral("DEV"); }
    virtual int Kind() const { return 3; }

    void Connect();
    void Disconnect();
    bool IsConnected() const;

    TConn* Connection() const { return m_connection; }
    virtual void SetConnection(TConn* conn);
    TProtocolAutomata* Automaton() const { return m_automaton.get(); }
    void SetAutomaton(std::unique_ptr<TProtocolAutomata> automaton);

    bool Silent() const { return m_silent; }
    void SetSilent(bool silent);
    int32_t ID = 0;
    int32_t SubPos() const { return m_subPos; }
    void SetSubPos(int32_t subPos);
    TConnStatus Status() const { return m_status; }

    TDeviceConfig* Config() const { return m_config.get(); }
    // Takes ownership; the same record again still tells the listeners.
    void SetConfig(std::unique_ptr<TDeviceConfig> config);
    void SetConfig(TDeviceConfig* sameRecord);

    TDeviceFormBase* Form() const { return m_form.get(); }
    void SetForm(std::unique_ptr<TDeviceFormBase> form);
    TDeviceFormBase* GetForm();
    TFormFactory FormFactory;

    template <class C> void AddActionListener(C* o, void (C::*m)(TDev*, TdAction)) { m_actions.Toggle(o, m); }
    template <class C> void AddStatusListener(C* o, void (C::*m)(TDev*, TConnStatus)) { m_statuses.Toggle(o, m); }
    template <class C> void AddPacketListener(C* o, void (C::*m)(TDev*, const TChangeArray&, int32_t)) { m_packets.Toggle(o, m); }
    TDeviceActionList& ActionListeners() { return m_actions; }
    TDeviceStatusList& StatusListeners() { return m_statuses; }
    TDevicePacketList& PacketListeners() { return m_packets; }

    // Connection events; the delivery thread runs them on the main thread.
    virtual void ConnectionData(TConn* conn, const QByteArray& data, int32_t size, TDateTime arrival, uint32_t pid);
    virtual void ConnectionStatus(TConn* conn, TConnStatus status);
    virtual void AutomatonPackets(const TChangeArray& packets, int32_t count);

    // Framed sends go through the automaton. All do nothing without both a connection and an
    // automaton; a payload the frame cannot carry is refused (returns false, nothing sent).
    bool SendText(const QString& text, bool framed = true);
    bool SendBytes(const QByteArray& bytes, bool framed = true);
    bool SendBuffer(const char* buffer, int length);

    // Used by the registry when it frees the device before ending its connection.
    void DetachConnection();

private:
    void DoAction(TdAction action);

    bool m_silent = true;
    TConn* m_connection = nullptr; // not owned: the registry ends and frees it
    std::unique_ptr<TProtocolAutomata> m_automaton;
    int32_t m_subPos = 0;
    TDeviceActionList m_actions;
    TDeviceStatusList m_statuses;
    TDevicePacketList m_packets;
    std::unique_ptr<TDeviceFormBase> m_form;
    TConnStatus m_status = stIdle;
    std::unique_ptr<TDeviceConfig> m_config;
};
