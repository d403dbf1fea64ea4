/*
 * Puts a TDeviceSession behind the registry's device-window interface: device events go to the
 * session, with a flag raised while a link status is handled, and a packet count that each
 * received chunk reports and resets.
 */
#include "monitor/THeadlessDeviceForm.h"
#include "link/TProtocolAutomata.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"

THeadlessDeviceForm::THeadlessDeviceForm(TTranslator tr) : m_session(std::move(tr)) {}

THeadlessDeviceForm::~THeadlessDeviceForm() = default;

TDev* THeadlessDeviceForm::AddDevice(TDevManager& registry, std::unique_ptr<TDeviceConfig> config, THeadlessDeviceForm** form)
{
    auto dev = std::make_unique<TDev>();
    dev->SetConfig(std::move(config));
    dev->SetAutomaton(std::make_unique<TPAQM7100>());
    // Every window this device makes is headless, which makes the static_cast below hold.
    dev->FormFactory = [](TDev*) { return std::make_unique<THeadlessDeviceForm>().release(); };
    TDev* added = registry.Add(std::move(dev));
    *form = static_cast<THeadlessDeviceForm*>(added->GetForm());
    return added;
}

void THeadlessDeviceForm::SetDevice(TDev* dev)
{
    TDeviceFormBase::SetDevice(dev);
    m_session.SetDevice(dev);
}

void THeadlessDeviceForm::DeviceStatus(TDev* dev, TConnStatus status)
{
    m_inLinkStatus = true;
    m_session.DeviceStatus(dev, status);
    m_inLinkStatus = false;
    if (OnLinkStatus)
        OnLinkStatus(status);
}

void THeadlessDeviceForm::DevicePackets(TDev* dev, const TChangeArray& packets, int32_t length)
{
    m_packetsSinceChunk += length;
    m_session.DevicePackets(dev, packets, length);
}

void THeadlessDeviceForm::DeviceAction(TDev* dev, TdAction action)
{
    // The base class handles the action before the session does.
    TDeviceFormBase::DeviceAction(dev, action);
    m_session.DeviceAction(dev, action);
}

void THeadlessDeviceForm::ConnectionDataReceived(TConn*, const QByteArray&, int32_t, TDateTime arrival, uint32_t)
{
    // The device listens to its connection before its windows do, so the chunk is handled.
    const int packets = m_packetsSinceChunk;
    m_packetsSinceChunk = 0;
    if (OnChunkHandled)
        OnChunkHandled(arrival, packets);
}
