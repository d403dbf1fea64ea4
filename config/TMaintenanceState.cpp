/*
 * Turns the receiver's payloads into the maintenance page's label texts, icons and button states,
 * and builds the payloads the page's commands send. Handle dispatches each payload by its first
 * byte to a Show method. That method parses the payload, keeps the decoded packet for numeric
 * readers and rewrites parts of the view; a payload that fails to parse changes nothing. The
 * firmware version from the version block decides what is shown: the fan, the SNMP trap line, the
 * WAN editor and the mail response codes. A login clears that version until the next block
 * arrives. Format and Reset start a job: FollowJob tracks a format through later status blocks,
 * and LinkStatus ends either job when the link drops.
 */
#include "config/TMaintenanceState.h"
#include "config/MaintenanceTexts.h"
#include "link/PacketCommands.h"
#include "link/PacketMeasurement.h"
#include "link/PacketSession.h"
#include "monitor/IpText.h"
#include "monitor/VersionField.h"
#include <algorithm>

namespace {

// Bytes per megabyte (1024 × 1024), used for the storage texts; for example 5242880 bytes show as
// "5.00 MB".
constexpr double kMB = 1048576.0;
// Highest gauge position; larger signal readings are clamped to it.
constexpr int kGaugeTop = 31;

QString Dotted(uint32_t address) { return IpToText(address, false); }

// A line with an OK / Fail result from one bit of the test results.
QString ResultLine(const TTranslator& tr, uint8_t bits, int bit, const char* ok, const char* fail)
{
    // The shift binds tighter than the mask: bits 0x05 at bit 1 gives (0x05 >> 1) & 1 = 0, so the
    // Fail text.
    return tr((bits >> bit & 1) ? ok : fail);
}

} // namespace

// With no clock function given, the current system local time is used, so tests can pass a fixed
// clock.
TMaintenanceState::TMaintenanceState(TTranslator tr, TLocalNow localNow)
    : m_tr(std::move(tr)), m_localNow(localNow ? std::move(localNow) : TLocalNow([] { return QDateTime::currentDateTime(); }))
{
    // Gives every label its bare or placeholder text before any packet arrives.
    Clear();
}

void TMaintenanceState::Clear()
{
    // Resets every field, the flags included, before the bare labels are filled in.
    m_view = {};
    m_view.Mac = T("MAC: ?\?-?\?-?\?-?\?-?\?-?\?");
    m_view.Firmware = T("00.00.00.0000 - 00.00.00.0000");
    m_view.TestStatus = T("Test Status:");
    m_view.BufferCapacity = T("Buffer Capacity:");
    m_view.BufferStatus = T("Buffer Status:");
    m_view.PrimaryEmail = T("Primary Email:");
    m_view.SecondaryEmail = T("Secondary Email:");
    m_view.Gsm1 = T("GSM1:");
    m_view.Gsm2 = T("GSM2:");
    m_view.Gsm3 = T("GSM3:");
    m_view.Ip = T("IP:");
    m_view.Mask = T("Mask:");
    m_view.Gateway = T("Gateway:");
    m_view.Dns = T("DNS:");
    m_view.Dhcp = T("DHCP:");
    m_view.RemoteIp = T("Remote IP:");
    m_view.RemotePort = T("Remote Port:");
}

int TMaintenanceState::Major() const { return VersionField(m_firmware, 0); }
int TMaintenanceState::Minor() const { return VersionField(m_firmware, 1); }

bool TMaintenanceState::HasWanEditor() const
{
    const int major = Major(), minor = Minor();
    // The minor number is tested on its own: 4.6 and 2.8 enable the editor, 5.3 and 3.9 do not.
    return (major >= 4 && minor >= 6) || (major == 2 && minor >= 8);
}

QList<QByteArray> TMaintenanceState::Handle(const QByteArray& p)
{
    // An empty payload has no id byte to dispatch on.
    if (p.isEmpty())
        return {};
    switch (uint8_t(p[0])) {
    case SerialReply:
        // Only a serial reply of the expected layout clears the two mail error icons.
        if (PacketFits(TPacketDir::FromDevice, SerialReply, p))
            m_view.PrimaryIcon = m_view.SecondaryIcon = false;
        break;
    case LoginReply:
        // Only reply code 2 counts as accepted; other codes and unparsable replies leave the view
        // as it is.
        if (const auto r = TLoginReplyPacket::Parse(p); r && r->Code == 2)
            LoginAccepted();
        break;
    case Measurement: ShowRunningTime(p); break;
    case DeviceStatus: ShowStatus(p); break;
    case MacAddress: ShowMac(p); break;
    case VersionBlock: ShowVersion(p); break;
    case TestStatus: ShowTestStatus(p); break;
    case TestResults: ShowTestResults(p); break;
    // The network block is the only payload that can produce packets to send back.
    case NetworkConfig: return ShowNetwork(p);
    default: break;
    }
    return {};
}

void TMaintenanceState::LoginAccepted()
{
    // The buttons stay off and the version is forgotten until the new session's version block
    // arrives, where ShowVersion turns them on again.
    m_view.TestEnabled = false;
    m_view.FormatEnabled = false;
    m_view.ChangeVisible = m_view.ChangeEnabled = false;
    m_firmware.clear();
    m_second.clear();
    // A new session: whatever was running before the link went has been reported.
    m_job = TMaintenanceJob::None;
    m_view.Job.clear();
}

void TMaintenanceState::ShowRunningTime(const QByteArray& p)
{
    const auto m = TMeasurementPacket::Parse(p);
    if (!m)
        return;
    // Kept as a number for Uptime().
    m_uptime = m->Uptime;
    m_view.RelativeTimer = RelativeTimerText(m->Uptime, m_tr);
    m_view.RunningSince = RunningSinceText(m->Uptime, m_tr);
}

void TMaintenanceState::ShowStatus(const QByteArray& p)
{
    const auto parsed = TDeviceStatusPacket::Parse(p);
    if (!parsed)
        return;
    const TDeviceStatusPacket& s = *parsed;
    // Stored before the view is filled, so Format() can take its free space as the baseline and
    // Status() readers see it.
    m_status = s;
    TMaintenanceView& v = m_view;
    v.DeviceDate = MaintenanceFormat(m_tr, "Device Date: %.2d %s %.2d", int(s.Day), MonthName(s.Month, m_tr).toUtf8().constData(), int(s.Year));
    v.DeviceTime = MaintenanceFormat(m_tr, "Device Time: %.2d:%.2d:%.2d", int(s.Hour), int(s.Minute), int(s.Second));
    // The station's clock at the moment of receipt, not a value from the packet.
    v.LocalTime = T("Local Time:") + QLatin1Char(' ') + m_localNow().toString(QStringLiteral("hh:mm:ss"));

    // Storage states other than 0 and 1 leave the previous status text in place.
    if (s.StorageState == 0)
        v.StorageStatus = T("Status : Good");
    else if (s.StorageState == 1)
        v.StorageStatus = T("Mounted : Fail");
    v.StorageError = s.StorageError == 0 ? T("Error Status : No Errors") : T("Error Status : ") + QString::number(s.StorageError);
    v.SpaceTotal = MaintenanceFormat(m_tr, "Space Total: %.2f MB", s.SpaceTotal / kMB);
    v.SpaceFree = MaintenanceFormat(m_tr, "Space Free: %.2f MB", s.SpaceFree / kMB);
    v.SpaceUsed = MaintenanceFormat(m_tr, "Space Used: %.2f MB", (double(s.SpaceTotal) - double(s.SpaceFree)) / kMB);
    // 0 shows No and 1 shows Yes; any larger value is shown as unknown with its number.
    if (s.StorageFull <= 1)
        v.StorageFull = s.StorageFull ? T("Full : Yes") : T("Full : No");
    else
        v.StorageFull = UnknownValueText(N_("Full : "), s.StorageFull, m_tr);

    // Only an active session shows the client address and port; otherwise both lines go back to
    // bare labels, so an ended session's client is not left on screen.
    if (s.FtpSession == 1) {
        v.FtpSession = T("Active");
        v.RemoteIp = T("Remote IP:") + Dotted(s.FtpClientIp);
        v.RemotePort = T("Remote Port:") + QString::number(s.FtpClientPort);
    } else {
        v.FtpSession = s.FtpSession == 0 ? T("Inactive") : UnknownValueText("", s.FtpSession, m_tr);
        v.RemoteIp = T("Remote IP:");
        v.RemotePort = T("Remote Port:");
    }

    static const char* const kBattery[] = {N_("Status : Undefined"), N_("Status : Charge"), N_("Status : Discharge")};
    // The bound keeps the table index within its three entries; 3 and above are shown as unknown
    // with the number.
    v.BatteryStatus = s.BatteryState <= 2 ? T(kBattery[s.BatteryState]) : UnknownValueText(N_("Status : "), s.BatteryState, m_tr);
    v.ChargeCycles = MaintenanceFormat(m_tr, "Charge Cycles: %d", int(s.ChargeCycles));
    v.Voltage = MaintenanceFormat(m_tr, "Voltage: %.2f V", double(s.BatteryVoltage));
    v.Temperature = MaintenanceFormat(m_tr, "%.2f\u00B0C", double(s.Temperature));

    // FollowJob runs last, after the storage lines it reads from have been refreshed.
    ShowGsm(s);
    ShowFan(s, int(p.size()));
    FollowJob(s);
}

void TMaintenanceState::ShowGsm(const TDeviceStatusPacket& s)
{
    TMaintenanceView& v = m_view;
    // Bands: 0 not present, 1-9 initializing, 10-11 registering, 12 and up active; 11 therefore
    // shows Registering and hides the gauge.
    if (s.GsmState == 0)
        v.GsmStatus = T("Status: Not Present");
    else if (s.GsmState <= 9)
        v.GsmStatus = T("Status: Initializing");
    else if (s.GsmState <= 11)
        v.GsmStatus = T("Status: Registering to Network");
    else
        v.GsmStatus = T("Status: Active");
    v.GsmSignalVisible = s.GsmState >= 12;
    // Below active, BER and operator are cleared; the gauge value and colour keep their old values
    // but are hidden.
    if (!v.GsmSignalVisible) {
        v.GsmBer.clear();
        v.GsmOperator.clear();
        return;
    }
    // 99 and the like mean "not known": the gauge stands full in a neutral colour.
    v.GsmSignal = std::min<int>(s.GsmSignal, kGaugeTop);
    // 32 and above is silver, below 11 red, 11-31 green: 99 gives a full silver gauge at 31, 8 a
    // red gauge at 8.
    v.GsmSignalColour = s.GsmSignal >= 32 ? TGaugeColour::Silver : s.GsmSignal < 11 ? TGaugeColour::Red : TGaugeColour::Green;
    // A BER of 99 means no measurement.
    v.GsmBer = s.GsmBer == 99 ? T("BER: No Measure Available") : MaintenanceFormat(m_tr, "BER: %d", int(s.GsmBer));
    v.GsmOperator = T("GSM Operator: ") + QString::fromLatin1(s.GsmOperator);
}

void TMaintenanceState::ShowFan(const TDeviceStatusPacket& s, int size)
{
    TMaintenanceView& v = m_view;
    // A fan needs firmware major 4 or higher, a status payload longer than the
    // PacketSize::DeviceStatus layout, and the HasFan flag.
    if (Major() < 4 || size <= PacketSize::DeviceStatus || !s.HasFan) {
        v.FanSpeed = T("Not Present");
        return;
    }
    // Without flag value 4 the speed and status lines keep what they showed before.
    if (!(s.FanFlags & 4))
        return;
    v.FanSpeed = MaintenanceFormat(m_tr, "Speed: %d rpm", int(s.FanSpeed));
    // Value 2 (fail) wins over value 1 (warning); the alarm colour goes on for either.
    if (s.FanFlags & 2)
        v.FanStatus = T("Status: Fail");
    else if (s.FanFlags & 1)
        v.FanStatus = T("Status: Warning");
    else
        v.FanStatus = T("Status: OK");
    v.FanAlarm = (s.FanFlags & 3) != 0;
}

void TMaintenanceState::FollowJob(const TDeviceStatusPacket& s)
{
    // Only a format is followed here; a reset ends through LinkStatus when the link drops.
    if (m_job != TMaintenanceJob::Format)
        return;
    // A non-zero storage state during a format counts as the card being busy.
    if (s.StorageState != 0) {
        m_storageBusySeen = true;
        m_view.Job = T("Formatting the storage card...");
    } else if (m_storageBusySeen || s.SpaceFree > m_freeAtFormat) {
        m_job = TMaintenanceJob::None;
        m_view.Job = T("Storage card formatted.");
    }
}

void TMaintenanceState::ShowMac(const QByteArray& p)
{
    const auto m = TMacAddressPacket::Parse(p);
    if (!m)
        return;
    // Kept for Mac().
    m_mac = m;
    const auto& b = m->Mac;
    // Each byte is printed as two lowercase hex digits.
    m_view.Mac = MaintenanceFormat(m_tr, "MAC: %.2x-%.2x-%.2x-%.2x-%.2x-%.2x", b[0], b[1], b[2], b[3], b[4], b[5]);
}

void TMaintenanceState::ShowVersion(const QByteArray& p)
{
    const auto v = TVersionBlockPacket::Parse(p);
    if (!v)
        return;
    // Major() and Minor() read this text, so the HasWanEditor test below already sees the new
    // version.
    m_firmware = QString::fromLatin1(v->Firmware);
    m_second = QString::fromLatin1(v->Second);
    m_view.Firmware = m_firmware + QLatin1Char('.') + QString::fromLatin1(v->FirmwareBuild) + QStringLiteral(" - ") + m_second
                      + QLatin1Char('.') + QString::fromLatin1(v->SecondBuild);
    m_view.TestEnabled = true;
    m_view.FormatEnabled = true;
    if (HasWanEditor())
        m_view.ChangeVisible = m_view.ChangeEnabled = true;
}

QList<QByteArray> TMaintenanceState::ShowNetwork(const QByteArray& p)
{
    const auto n = TNetworkConfigPacket::Parse(p);
    if (!n)
        return {};
    // Kept so LastWan() returns this block's WAN address.
    m_network = n;
    TMaintenanceView& v = m_view;
    v.Ip = T("IP: ") + Dotted(n->Ip);
    v.Mask = T("Mask: ") + Dotted(n->Mask);
    v.Gateway = T("Gateway: ") + Dotted(n->Gateway);
    v.Dns = T("DNS: ") + Dotted(n->Dns);
    v.Dhcp = n->Dhcp ? T("DHCP: Enabled") : T("DHCP: Disabled");
    // Without the editor the WAN address is shown read-only. With it, the label stays bare, Change
    // is enabled and the MAC address is requested.
    if (!HasWanEditor()) {
        v.Wan = T("WAN: ") + Dotted(n->Wan);
        return {};
    }
    v.Wan = T("WAN:");
    v.ChangeVisible = v.ChangeEnabled = true;
    return {BuildRequest(RequestMac)};
}

void TMaintenanceState::ShowTestStatus(const QByteArray& p)
{
    const auto t = TTestStatusPacket::Parse(p);
    if (!t)
        return;
    // Both tables are indexed by states 0-2; larger values are shown as unknown with their number.
    static const char* const kRequest[] = {N_("Test Status: Requested"), N_("Test Status: Queued"), N_("Test Status: Already Requested")};
    static const char* const kBuffer[] = {N_("Buffer Status: Empty"), N_("Buffer Status: Not Empty"), N_("Buffer Status: Full")};
    m_view.TestStatus = t->RequestState <= 2 ? T(kRequest[t->RequestState]) : UnknownValueText(N_("Test Status: "), t->RequestState, m_tr);
    m_view.BufferCapacity = T("Buffer Capacity: ") + QString::number(t->BufferCapacity);
    m_view.BufferStatus = t->BufferState <= 2 ? T(kBuffer[t->BufferState]) : UnknownValueText(N_("Buffer Status: "), t->BufferState, m_tr);
}

void TMaintenanceState::ShowTestResults(const QByteArray& p)
{
    const auto r = TTestResultsPacket::Parse(p);
    if (!r)
        return;
    TMaintenanceView& v = m_view;
    v.PrimaryEmail = ResultLine(m_tr, r->Bits, 0, N_("Primary Email: OK"), N_("Primary Email: Fail"));
    v.SecondaryEmail = ResultLine(m_tr, r->Bits, 1, N_("Secondary Email: OK"), N_("Secondary Email: Fail"));
    v.Gsm1 = ResultLine(m_tr, r->Bits, 2, N_("GSM1: OK"), N_("GSM1: Fail"));
    v.Gsm2 = ResultLine(m_tr, r->Bits, 3, N_("GSM2: OK"), N_("GSM2: Fail"));
    v.Gsm3 = ResultLine(m_tr, r->Bits, 4, N_("GSM3: OK"), N_("GSM3: Fail"));
    // Bit 7 holds the SNMP trap result, which is shown only from major 4.
    const int major = Major(), minor = Minor();
    if (major >= 4)
        v.SnmpTrap = ResultLine(m_tr, r->Bits, 7, N_("SNMP Trap: OK"), N_("SNMP Trap: Fail"));
    // The minor number is tested on its own, so 4.3 shows no codes. A zero code leaves the earlier
    // text and icon in place.
    if (major >= 2 && minor >= 4) {
        if (r->PrimaryCode) {
            m_primaryCode = ResponseCodeText(r->PrimaryCode, m_tr);
            v.PrimaryIcon = true;
        }
        if (r->SecondaryCode) {
            m_secondaryCode = ResponseCodeText(r->SecondaryCode, m_tr);
            v.SecondaryIcon = true;
        }
    }
}

QByteArray TMaintenanceState::RequestTest()
{
    TMaintenanceView& v = m_view;
    // Empties every result line and code, so old results cannot mix with the new test's.
    v.TestStatus = T("Status:");
    v.BufferCapacity = T("Queue Free Space:");
    v.BufferStatus = T("Queue:");
    v.PrimaryEmail = T("Primary Email:");
    v.SecondaryEmail = T("Secondary Email:");
    v.Gsm1 = T("GSM1:");
    v.Gsm2 = T("GSM2:");
    v.Gsm3 = T("GSM3:");
    v.SnmpTrap = T("SNMP Trap:");
    m_primaryCode.clear();
    m_secondaryCode.clear();
    v.PrimaryIcon = v.SecondaryIcon = false;
    return TRequestTestPacket{3}.Build();
}

QByteArray TMaintenanceState::Format()
{
    // Set before the request goes out, so FollowJob and LinkStatus see the job.
    m_job = TMaintenanceJob::Format;
    m_storageBusySeen = false;
    // The free space at the request is the baseline. With no status block yet it is the largest
    // value m_freeAtFormat can hold.
    m_freeAtFormat = m_status ? m_status->SpaceFree : 0xFFFFFFFFu;
    m_view.Job = T("Storage format requested.");
    return BuildRequest(FormatStorage);
}

QByteArray TMaintenanceState::Reset()
{
    // A reset is not tracked through status blocks; only a link drop ends it.
    m_job = TMaintenanceJob::Reset;
    m_view.Job = T("Device reset requested.");
    return BuildRequest(ResetDevice);
}

bool TMaintenanceState::LinkStatus(TConnStatus status)
{
    // Only these four statuses count as the link going down.
    const bool down = status == stDisconnected || status == stDisconnectedFromDevice || status == stSocketError
                      || status == stNotConnected;
    // A drop with no job running leaves the job text alone and returns false.
    if (!down || m_job == TMaintenanceJob::None)
        return false;
    m_view.Job = m_job == TMaintenanceJob::Format
                     ? T("The link dropped during the storage format. Connect again to check the storage card.")
                     : T("The device is resetting and has closed the link. Connect again in a few moments.");
    // Cleared after the message, so a second drop reports nothing.
    m_job = TMaintenanceJob::None;
    return true;
}

QList<QByteArray> TMaintenanceState::ChangeWan(uint32_t wan) const
{
    // An address that fails the test sends nothing.
    if (!IsUnicastIpv4(wan))
        return {};
    // The network request that follows brings a fresh block, which updates the view and LastWan().
    return {TSetWanAddressPacket{wan}.Build(), BuildRequest(RequestNetwork)};
}

bool TMaintenanceState::IsUnicastIpv4(uint32_t a)
{
    const uint32_t first = a >> 24;
    // "This network", loopback, link-local, multicast and the reserved block with broadcast.
    return first != 0 && first != 127 && (a >> 16) != 0xA9FE && first < 224;
}
