#include "monitor/THeadlessDeviceForm.h"
#include "registry/TDev.h"

THeadlessDeviceForm::THeadlessDeviceForm(TTranslator tr) : m_session(std::move(tr)) {}

THeadlessDeviceForm::~THeadlessDeviceForm() = default;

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
