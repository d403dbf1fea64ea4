/*
 * Serves one simulated receiver's data-port connection: bytes from the socket go through the
 * protocol automaton, which hands whole packets to Handle, and replies leave through Send, which
 * applies the configured link faults, prefixes the length byte and writes to the socket. Only
 * RequestSerial and Login are answered before a login; a successful login sends the settings and
 * arms the due times that Tick, called by the receiver on the common clock, uses to stream
 * measurements, RDS, device status, status log lines and band scan chunks. The flags m_closing,
 * m_silent and m_stallUntil gate nearly every path, since any send can close or stall the link.
 */
#include "sim/TSimSession.h"
#include "link/Packets.h"
#include "sim/TSimBand.h"
#include "sim/TSimReceiver.h"
#include <QDateTime>
#include <QHostAddress>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kPiMs = 1000, kPsMs = 1000, kRtMs = 2000, kAfMs = 5000, kClockMs = 60000;
constexpr int kTestResultsDelayMs = 2000;
constexpr int kTestBufferCapacity = 8;
constexpr int kMinKHz = 87000, kMaxKHz = 108000;
// What a receiver holds for a client that does not read; past it the client is dropped.
constexpr qint64 kMaxUnsentBytes = 256 * 1024;

// True when a periodic send is due; the next time never falls behind now, so a pause (scan,
// stall) does not turn into a burst of catch-up packets.
bool Due(int64_t& next, int64_t now, int period)
{
    // Example with period 1000: next 1000 and now 1500 give next 2000; after a pause to now 5000,
    // next becomes 5000, so the following call sends once more and the period then resumes from
    // there.
    if (now < next)
        return false;
    next = std::max(next + period, now);
    return true;
}

QString MHz(int kHz) { return QString::number(kHz / 1000.0, 'f', 2); }

// RDS alternative frequency code in 100 kHz steps above 87.5 MHz, e.g. 98000 kHz gives (98000 -
// 87500) / 100 = 105.
uint8_t AfCode(int kHz) { return uint8_t((kHz - 87500) / 100); }

// Generic RDS of the other stations in the band: a PI and a PS made from the frequency.
uint16_t OtherPi(int kHz) { return uint16_t(0xC000 | ((kHz / 100) & 0x0FFF)); }
// Example: 98000 kHz gives the PI 0xC000 | 980 = 0xC3D4 and the PS "FM 98.0" padded to eight
// characters.
QByteArray OtherPs(int kHz) { return ("FM " + QByteArray::number(kHz / 1000.0, 'f', 1)).leftJustified(8, ' '); }

} // namespace

TSimSession::TSimSession(TSimReceiver& receiver, QTcpSocket* socket, bool silent)
    : m_rx(receiver), m_socket(socket), m_silent(silent)
{
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_automaton.SetPacketsEvent(this, &TSimSession::OnPackets);
    connect(socket, &QTcpSocket::readyRead, this, &TSimSession::ReadSocket);
    // A Drop fault with no packets allowed closes the link before anything is sent.
    if (m_rx.Config().FaultOnData && m_rx.Config().Fault == TSimFault::Drop && m_rx.Config().FaultAfter == 0)
        Close();
}

void TSimSession::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_loggedIn = false;
    // Unlike Write's overflow path, this is a graceful disconnect, so the bytes already queued are
    // still flushed.
    m_socket->disconnectFromHost();
}

bool TSimSession::Ended()
{
    if (m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return true;
    // Lets the socket process pending events at once, so a peer disconnect shows in state()
    // without waiting for the event loop.
    m_socket->waitForReadyRead(0);
    return m_closing || m_socket->state() != QAbstractSocket::ConnectedState;
}

void TSimSession::Write(const QByteArray& bytes)
{
    m_socket->write(bytes);
    // The client is dropped only once more than kMaxUnsentBytes sit unsent; abort discards them
    // instead of flushing.
    if (m_socket->bytesToWrite() <= kMaxUnsentBytes)
        return;
    m_rx.Log(QStringLiteral("client dropped: %1 bytes unread").arg(m_socket->bytesToWrite()));
    m_closing = true;
    m_loggedIn = false;
    m_socket->abort();
}

void TSimSession::ReadSocket()
{
    if (m_closing || m_stallUntil > m_rx.Now())
        return; // a stalled receiver leaves the bytes in the socket until it wakes
    // Tick calls this again when the stall ends, so the bytes held in the socket are then read.
    Receive(m_socket->readAll());
}

void TSimSession::Receive(const QByteArray& bytes)
{
    if (m_closing || m_silent || bytes.isEmpty())
        return;
    // A silent session discards what it reads, so no packet is parsed and nothing is answered.
    m_automaton.Feed(bytes);
}

void TSimSession::OnPackets(const TChangeArray& batch, int32_t count)
{
    // Stops mid-batch once a reply has closed the link, so later packets in the same batch are not
    // handled.
    for (int i = 0; i < count && !m_closing; ++i)
        Handle(batch[size_t(i)].Data);
}

void TSimSession::Handle(const QByteArray& p)
{
    const uint8_t id = uint8_t(p[0]);
    m_rx.CountReceived(id);
    const TPacketSpec* layout = FindPacket(TPacketDir::ToDevice, id);
    if (!layout) {
        m_rx.Log(QStringLiteral("ignored unknown packet id %1 (%2 bytes)").arg(id).arg(p.size()));
        return;
    }
    // Known packets shorter than their catalogue minimum are dropped before any parser sees them.
    if (p.size() < layout->MinLength) {
        m_rx.Log(QStringLiteral("dropped short %1: %2 of %3 bytes").arg(layout->Name).arg(p.size()).arg(layout->MinLength));
        return;
    }
    if (id == RequestSerial) {
        m_rx.Log(QStringLiteral("serial requested"));
        // The serial is answered before any login check; every other request except Login needs
        // m_loggedIn.
        Send(TSerialReplyPacket{m_rx.Config().Serial}.Build());
    } else if (id == Login) {
        HandleLogin(p);
    } else if (!m_loggedIn) {
        m_rx.Log(QStringLiteral("ignored %1 before login").arg(layout->Name));
    } else {
        HandleLoggedIn(p, layout);
    }
}

void TSimSession::HandleLogin(const QByteArray& p)
{
    const auto login = TLoginPacket::Parse(p);
    const TSimConfig& c = m_rx.Config();
    uint8_t code = 2;
    // A configured refusal code overrides the password check; 2 is the only code that logs in.
    if (c.Refusal)
        code = c.Refusal;
    else if (login->Password != TLoginPacket{m_rx.Password()}.Build().mid(1))
        code = 3;
    Send(TLoginReplyPacket{code}.Build());
    if (code != 2) {
        m_rx.Log(code == 3 ? QStringLiteral("login refused: wrong password") : QStringLiteral("login refused with code %1").arg(code));
        return;
    }
    // A repeated login is answered again but does not restart streaming or send the settings a
    // second time.
    if (m_loggedIn) {
        m_rx.Log(QStringLiteral("login repeated"));
        return;
    }
    m_loggedIn = true;
    m_rx.CountLogin();
    m_rx.Log(QStringLiteral("login accepted"));
    StartStreaming(m_rx.Now());
}

void TSimSession::StartStreaming(int64_t now)
{
    const TSimConfig& c = m_rx.Config();
    // The receiver delivers its settings unasked, then streams.
    SendSettings(true, true);
    // The due times are staggered from 100 ms to 1000 ms so the first packets of each kind do not
    // all leave in one tick; -1 turns status log lines off.
    m_nextMeasurement = now;
    m_nextPi = now + 100;
    m_nextPs = now + 350;
    m_nextRt = now + 600;
    m_nextAf = now + 850;
    m_nextClock = now + 1000;
    m_nextStatus = now + 200;
    m_nextLogLine = c.StatusLog ? now + 1000 : -1;
}

void TSimSession::SendSettings(bool others, bool ifm)
{
    const TSimConfig& c = m_rx.Config();
    // The lost-section fault only counts deliveries that carry that section: the IFM section
    // travels when ifm is set, every other section when others is set.
    const bool carries = c.LoseSection.compare(QLatin1String("IFM"), Qt::CaseInsensitive) == 0 ? ifm : others;
    QString lose;
    // Each session loses the section on at most LoseTimes deliveries; later deliveries are
    // complete.
    if (carries && m_lostDeliveries < c.LoseTimes && !c.LoseSection.isEmpty()) {
        ++m_lostDeliveries;
        lose = c.LoseSection;
        m_rx.Log(QStringLiteral("settings delivery without section %1 (fault)").arg(lose));
    }
    SendAll(m_rx.Sections().Packets(others, ifm, lose));
}

void TSimSession::SendSettingsLater(bool others, bool ifm)
{
    const int delay = m_rx.Config().SettingsDelayMs;
    if (delay <= 0)
        return SendSettings(others, ifm);
    // The timer is tied to this session, and the lambda checks the link again, since it may have
    // closed during the delay.
    QTimer::singleShot(delay, this, [this, others, ifm] {
        if (!m_closing && m_socket->state() == QAbstractSocket::ConnectedState)
            SendSettings(others, ifm);
    });
}

void TSimSession::SendNetworkConfig()
{
    const TSimConfig& c = m_rx.Config();
    Send(TNetworkConfigPacket{c.Ip, c.Mask, c.Gateway, c.Dns, uint8_t(c.Dhcp ? 1 : 0), m_rx.Wan()}.Build());
}

void TSimSession::HandleLoggedIn(const QByteArray& p, const TPacketSpec* layout)
{
    const TSimConfig& c = m_rx.Config();
    switch (uint8_t(p[0])) {
    case Tune: {
        const int kHz = TTunePacket::Parse(p)->FrequencyKHz;
        // Frequencies outside 87.0 to 108.0 MHz leave both the tuning and any running scan
        // unchanged.
        if (kHz < kMinKHz || kHz > kMaxKHz) {
            m_rx.Log(QStringLiteral("tune to %1 MHz ignored: out of band").arg(MHz(kHz)));
            break;
        }
        // A valid tune ends a running band scan, so Tick returns to measurements.
        if (m_scanning) {
            m_scanning = false;
            m_rx.Log(QStringLiteral("band scan stopped"));
        }
        m_rx.SetFrequency(kHz);
        m_rx.Log(QStringLiteral("tuned to %1 MHz").arg(MHz(kHz)));
        break;
    }
    case RequestSettings:
        m_rx.Log(QStringLiteral("settings requested"));
        SendSettingsLater(true, false);
        break;
    case RequestIfm:
        m_rx.Log(QStringLiteral("IFM section requested"));
        SendSettingsLater(false, true);
        break;
    case SectionUpload1:
    case SectionUploadMail:
    case SectionUpload3:
    case SectionUploadChannel:
    case SectionUploadSnmp:
    case SectionUploadIfm:
        HandleUpload(p);
        break;
    case StartScan:
        HandleScan(p);
        break;
    case KeepAlive:
        break;
    case RequestMac: {
        TMacAddressPacket mac;
        // Copies at most six bytes; a shorter configured MAC leaves the remaining bytes as the
        // packet type sets them.
        for (int i = 0; i < 6 && i < c.Mac.size(); ++i)
            mac.Mac[size_t(i)] = uint8_t(c.Mac[i]);
        Send(mac.Build());
        break;
    }
    case ResetDevice:
        m_rx.ResetDevice();
        break;
    case RequestVersion:
        if (c.AnswerVersion) {
            Send(TVersionBlockPacket{c.Firmware, c.FirmwareBuild, c.SecondVersion, c.SecondBuild}.Build());
            // Firmware 4 and later follow the version with the network settings unasked; older
            // firmware waits for RequestNetwork.
            if (c.FirmwareMajor() >= 4)
                SendNetworkConfig();
        } else
            m_rx.Log(QStringLiteral("version request left unanswered"));
        break;
    case RequestTest:
        // While results are still pending, a repeated request gets a different status and does not
        // restart the delay; Tick sends the results once m_testResultsAt is reached.
        if (m_testResultsAt >= 0) {
            Send(TTestStatusPacket{2, kTestBufferCapacity, 1}.Build());
        } else {
            m_rx.Log(QStringLiteral("notification test requested"));
            Send(TTestStatusPacket{0, kTestBufferCapacity, 0}.Build());
            m_testResultsAt = m_rx.Now() + kTestResultsDelayMs;
        }
        break;
    case SetClock: {
        const uint32_t utc = TSetClockPacket::Parse(p)->UtcSeconds;
        m_rx.SetClock(utc);
        m_rx.Log(QStringLiteral("clock set to %1 UTC").arg(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toString(Qt::ISODate)));
        break;
    }
    case RequestNetwork:
        SendNetworkConfig();
        break;
    case FormatStorage:
        m_rx.Log(c.FormatSeconds > 0 ? QStringLiteral("storage format started (%1 s)").arg(c.FormatSeconds) : QStringLiteral("storage formatted"));
        m_rx.Format();
        break;
    case SetWanAddress: {
        const uint32_t wan = TSetWanAddressPacket::Parse(p)->Wan;
        m_rx.SetWan(wan);
        m_rx.Log(QStringLiteral("WAN address set to %1").arg(QHostAddress(wan).toString()));
        break;
    }
    default:
        m_rx.Log(QStringLiteral("ignored %1").arg(layout->Name));
        break;
    }
}

void TSimSession::HandleUpload(const QByteArray& p)
{
    const auto section = TSectionPacket::Parse(TPacketDir::ToDevice, p);
    QString what;
    // Store fills what with the section's name; when parsing fails what stays empty in the refusal
    // log.
    if (section && m_rx.Sections().Store(*section, &what)) {
        m_rx.SectionStored(section->Id);
        m_rx.Log(QStringLiteral("upload of %1 stored").arg(what));
    } else {
        m_rx.Log(QStringLiteral("upload of %1 refused: no such section or wrong length (%2 bytes)").arg(what).arg(p.size()));
    }
}

void TSimSession::HandleScan(const QByteArray& p)
{
    const auto scan = TStartScanPacket::Parse(p);
    int start = scan->StartKHz, stop = scan->StopKHz;
    // A step of 0 would never advance m_scanNextKHz, so the scan would never end.
    if (scan->StepKHz == 0) {
        m_rx.Log(QStringLiteral("band scan refused: step 0"));
        return;
    }
    // Reversed bounds are swapped, then both are clamped to the band, e.g. 110000 to 85000 becomes
    // 87000 to 108000.
    if (stop < start)
        std::swap(start, stop);
    start = std::clamp(start, kMinKHz, kMaxKHz);
    stop = std::clamp(stop, kMinKHz, kMaxKHz);
    m_scanning = true;
    m_scanNextKHz = start;
    m_scanStopKHz = stop;
    m_scanStepKHz = scan->StepKHz;
    // Due at once, so the first chunk goes out on the next tick.
    m_scanAt = m_rx.Now();
    m_rx.Log(QStringLiteral("band scan %1-%2 MHz, step %3 kHz").arg(MHz(start), MHz(stop)).arg(scan->StepKHz));
}

void TSimSession::Tick(int64_t now)
{
    if (m_closing || m_silent)
        return;
    // While stalled nothing is sent or read; when the stall ends the measurement is due at once
    // and the held bytes are processed.
    if (m_stallUntil) {
        if (now < m_stallUntil)
            return;
        m_stallUntil = 0;
        m_rx.Log(QStringLiteral("stall over"));
        m_nextMeasurement = now;
        ReadSocket();
    }
    if (!m_loggedIn)
        return;
    const TSimConfig& c = m_rx.Config();
    // A scan replaces measurements and RDS; device status, log lines and test results continue
    // during it.
    if (m_scanning) {
        if (now >= m_scanAt) {
            SendScanChunk();
            m_scanAt = now + c.ScanIntervalMs;
        }
    } else if (now >= m_nextMeasurement) {
        const int period = 1000 / c.Rate;
        // If more than a period late, the schedule restarts from now instead of sending a burst;
        // e.g. Rate 10 gives a 100 ms period.
        m_nextMeasurement = now - m_nextMeasurement > period ? now + period : m_nextMeasurement + period;
        SendMeasurement();
        SendRds(now);
    }
    // The closing checks matter because any earlier send in this tick may have closed the link
    // through a fault or an overflowing socket.
    if (now >= m_nextStatus && !m_closing) {
        m_nextStatus = now + c.StatusIntervalMs;
        SendDeviceStatus();
    }
    if (m_nextLogLine >= 0 && now >= m_nextLogLine && !m_closing) {
        m_nextLogLine = now + c.StatusLogSeconds * 1000;
        SendStatusLogLine();
    }
    if (m_testResultsAt >= 0 && now >= m_testResultsAt && !m_closing) {
        m_testResultsAt = -1;
        Send(TTestResultsPacket{c.TestBits, c.TestPrimaryCode, c.TestSecondaryCode}.Build());
        m_rx.Log(QStringLiteral("notification test results sent"));
    }
}

void TSimSession::SendMeasurement()
{
    const TSimConfig& c = m_rx.Config();
    const int kHz = m_rx.FrequencyKHz();
    // The station list is held in a local copy so the pointer from StationAt stays valid while it
    // is used.
    const QList<TSimStation> stations = m_rx.Stations();
    const TSimStation* station = TSimSignal::StationAt(stations, kHz);
    // Being on a station is what makes the measurement carry RDS.
    TMeasurementPacket m = m_rx.Signal().Next(station, station != nullptr, m_rx.Rbds());
    m.Uptime = m_rx.UptimeTicks();
    m.FrequencyKHz = kHz;
    m.HasGroups = c.MeasurementBytes == PacketSize::MeasurementLong;
    Send(m.Build());
}

void TSimSession::SendRds(int64_t now)
{
    const TSimConfig& c = m_rx.Config();
    const int kHz = m_rx.FrequencyKHz();
    const QList<TSimStation> stations = m_rx.Stations();
    const TSimStation* station = TSimSignal::StationAt(stations, kHz);
    if (!station)
        return;
    // Only the first station in the list carries the configured RDS; the others get a PI and PS
    // derived from their frequency.
    const bool home = station == &stations.front();
    if (!m_closing && Due(m_nextPi, now, kPiMs)) {
        Send(TRdsPiPtyPacket{home ? c.Pi : OtherPi(station->FrequencyKHz), home ? c.Pty : uint8_t(1), home ? c.Tp : false}.Build());
    }
    if (!m_closing && Due(m_nextPs, now, kPsMs)) {
        Send(home ? TRdsPsFlagsPacket{c.Ps, c.Ta, c.Music, c.Di}.Build() : TRdsPsFlagsPacket{OtherPs(station->FrequencyKHz), false, true, 1}.Build());
    }
    // Due advances even when nothing is sent, so off the home station the schedules keep running
    // without packets.
    if (!m_closing && Due(m_nextRt, now, kRtMs)) {
        if (home) {
            // Alternates between texts A and B on each send, but stays on A when text B is empty.
            m_rtB = !m_rtB && !c.RadioTextB.isEmpty();
            Send(TRdsRadioTextPacket{m_rtB ? c.RadioTextB : c.RadioTextA, m_rtB}.Build());
        }
    }
    if (!m_closing && Due(m_nextAf, now, kAfMs)) {
        if (home && !c.AltFreqs.isEmpty()) {
            TRdsAltFreqsPacket af;
            af.Method = c.AfMethod;
            if (c.AfMethod == 2) {
                // Method B: the tuned frequency, then pairs; a pair in falling order is a regional variant.
                const uint8_t tuned = AfCode(kHz);
                af.Codes.push_back(tuned);
                for (const TSimAltFreq& a : c.AltFreqs) {
                    const uint8_t other = AfCode(a.FrequencyKHz);
                    // Example: tuned 105 and other 10; a non-regional entry gives the rising pair
                    // 10, 105 and a regional one the falling pair 105, 10.
                    const bool tunedFirst = (tuned > other) == a.Regional;
                    af.Codes.push_back(tunedFirst ? tuned : other);
                    af.Codes.push_back(tunedFirst ? other : tuned);
                }
            } else {
                for (const TSimAltFreq& a : c.AltFreqs)
                    af.Codes.push_back(AfCode(a.FrequencyKHz));
            }
            Send(af.Build());
        }
    }
    if (!m_closing && Due(m_nextClock, now, kClockMs)) {
        if (c.ClockTime) {
            const QDateTime utc = QDateTime::fromSecsSinceEpoch(m_rx.DeviceUtc(), Qt::UTC);
            // Modified Julian Day from Qt's Julian Day number, as the RDS clock-time group carries
            // it.
            const uint32_t mjd = uint32_t(utc.date().toJulianDay() - 2400001);
            const uint32_t word = TRdsClockTimePacket::MakeTimeWord(utc.time().hour(), utc.time().minute(), c.ClockOffsetHalfHours);
            Send(TRdsClockTimePacket{mjd, word}.Build());
        }
    }
}

void TSimSession::SendScanChunk()
{
    const TSimConfig& c = m_rx.Config();
    const QList<TSimStation> stations = m_rx.Stations();
    TScanDataPacket scan;
    scan.FirstKHz = m_scanNextKHz;
    // Each chunk holds at most ScanLevelsPerPacket levels, e.g. start 87000, step 100 and 50
    // levels cover 87000 to 91900 kHz, and the next chunk starts at 92000.
    while (m_scanNextKHz <= m_scanStopKHz && int(scan.Levels.size()) < c.ScanLevelsPerPacket) {
        scan.Levels.push_back(TSimBand::Level(stations, m_scanNextKHz, c.NoiseFloorDbuv, m_rx.BandSeed()));
        m_scanNextKHz += m_scanStepKHz;
    }
    Send(scan.Build());
    // After the last chunk, measurements resume one measurement period later.
    if (m_scanNextKHz > m_scanStopKHz) {
        m_scanning = false;
        m_nextMeasurement = m_rx.Now() + 1000 / c.Rate;
        m_rx.Log(QStringLiteral("band scan done"));
    }
}

void TSimSession::SendDeviceStatus()
{
    const TSimConfig& c = m_rx.Config();
    // The device reports local time, the UTC clock shifted by the configured number of half hours.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(m_rx.DeviceUtc(), Qt::UTC).addSecs(c.ClockOffsetHalfHours * 1800);
    TDeviceStatusPacket s;
    s.Year = uint8_t(now.date().year() % 100);
    // The month is sent zero-based.
    s.Month = uint8_t(now.date().month() - 1);
    s.Day = uint8_t(now.date().day());
    s.Hour = uint8_t(now.time().hour());
    s.Minute = uint8_t(now.time().minute());
    s.Second = uint8_t(now.time().second());
    s.BatteryState = 1;
    s.ChargeCycles = 12;
    s.BatteryVoltage = 12.6f;
    s.GsmState = 12;
    s.GsmSignal = 21;
    s.GsmBer = 0;
    s.GsmOperator = "SIMTEL";
    s.HasFan = c.FirmwareMajor() >= 4;
    // Runs after the fixed values, so whatever the health model fills in replaces them.
    m_rx.Health().Fill(s);
    Send(s.Build());
}

void TSimSession::SendStatusLogLine()
{
    // A small cycle of what a Logger writes: system start, an alarm, its delivery report, the
    // alarm's end and a test notification.
    const TSimConfig& c = m_rx.Config();
    // Uses the configured frequency, not the one currently tuned.
    const QString channel = QStringLiteral("CH01 %1 MHz").arg(MHz(c.FrequencyKHz));
    char type = 'S';
    QString text;
    int event = 0;
    switch (m_logStep++ % 5) {
    case 0: type = 'S'; text = QStringLiteral("System started"); break;
    case 1: type = 'A'; text = channel + QStringLiteral(": RF Level Low"); break;
    // The delivery report reuses the number of the alarm it reports on rather than taking a new
    // one.
    case 2: type = 'R'; text = QStringLiteral("E-mail delivered"); event = m_lastAlarmEvent; break;
    case 3: type = 'A'; text = channel + QStringLiteral(": RF Level OK"); break;
    default: type = 'T'; text = QStringLiteral("Test notification"); break;
    }
    if (event == 0) {
        // Event numbers run 1 to 999 and wrap: 0 gives 1, 999 gives 1 again.
        m_logEvent = m_logEvent % 999 + 1;
        event = m_logEvent;
        if (type == 'A')
            m_lastAlarmEvent = event;
    }
    const QDateTime t = QDateTime::fromSecsSinceEpoch(m_rx.DeviceUtc(), Qt::UTC).addSecs(c.ClockOffsetHalfHours * 1800);
    // A line is the type letter, the three-digit event number, then date, time and text separated
    // by two spaces.
    const QString line = QStringLiteral("%1%2 %3  %4  %5")
                             .arg(QChar(type))
                             .arg(event, 3, 10, QChar('0'))
                             .arg(t.toString(QStringLiteral("dd/MM/yy")), t.toString(QStringLiteral("hh:mm:ss")), text);
    Send(TStatusLogLinePacket{line.toLatin1()}.Build());
}

void TSimSession::SendAll(const QList<QByteArray>& payloads)
{
    for (const QByteArray& p : payloads) {
        if (m_closing)
            return;
        Send(p);
    }
}

bool TSimSession::ApplySendFaults(QByteArray& payload, int& lengthByte)
{
    const TSimConfig& c = m_rx.Config();
    // Faults apply only from the FaultAfter-th packet on; m_sent counts only frames actually
    // written.
    if (!c.FaultOnData || m_sent < c.FaultAfter)
        return true;
    switch (c.Fault) {
    case TSimFault::Drop:
        m_rx.Log(QStringLiteral("link dropped after %1 packets (fault)").arg(m_sent));
        Close();
        return false;
    case TSimFault::Stall:
        if (!m_stallDone) {
            m_stallDone = true;
            // The stall swallows this packet, and Send drops every packet until Tick clears
            // m_stallUntil.
            m_stallUntil = m_rx.Now() + c.FaultSeconds * 1000;
            m_rx.Log(QStringLiteral("stalled for %1 s after %2 packets (fault)").arg(c.FaultSeconds).arg(m_sent));
            return false;
        }
        break;
    case TSimFault::Corrupt:
        if (!m_corruptDone) {
            m_corruptDone = true;
            // Applied once: 10 becomes 13, and 253 wraps to 0, which is replaced by 1.
            lengthByte = (lengthByte + 3) % 256 ? (lengthByte + 3) % 256 : 1;
            m_rx.Log(QStringLiteral("length byte of %1 corrupted (fault)").arg(PacketName(TPacketDir::FromDevice, uint8_t(payload[0]))));
        }
        break;
    case TSimFault::Short: {
        const uint8_t id = uint8_t(payload[0]);
        // The toggle flips only for ids in this range, so every other packet in the range is cut.
        if (id >= Measurement && id <= RdsAltFreqs && (m_shortToggle = !m_shortToggle)) {
            // The length byte is set to the cut size, so the frame stays consistent while the
            // payload is short, e.g. 40 bytes become 20.
            payload.truncate(qMax(1, int(payload.size()) / 2));
            lengthByte = int(payload.size());
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void TSimSession::Send(const QByteArray& payload)
{
    // Closing, silent and stalled sessions send nothing; a stall also drops the packet rather than
    // queueing it.
    if (m_closing || m_silent || m_stallUntil)
        return;
    QByteArray p = payload;
    int lengthByte = int(p.size());
    if (!ApplySendFaults(p, lengthByte))
        return;
    QByteArray frame;
    frame.reserve(p.size() + 1);
    // Each frame is a single length byte followed by the payload.
    frame.append(char(uint8_t(lengthByte)));
    frame.append(p);
    Write(frame);
    ++m_sent;
}

void TSimSession::SendRaw(const QByteArray& bytes, bool framed)
{
    if (m_closing)
        return;
    // Raw bytes bypass the silent flag, the stall and every send fault; unframed ones are written
    // exactly as given.
    if (!framed) {
        Write(bytes);
        return;
    }
    QByteArray frame;
    // Framed raw data goes through the automaton's encoder and is limited to 255 bytes.
    m_automaton.Encode(bytes.left(255), int(qMin<qsizetype>(bytes.size(), 255)) - 1, frame);
    Write(frame);
}
