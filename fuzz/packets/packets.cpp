// Every parser of the packet catalogue, both directions. Input: one byte whose low bit picks
// the direction (0 to the receiver, 1 from it), then the payload as the automaton hands it
// over (id first, at most 255 bytes).
#include "fuzz/FuzzTarget.h"
#include "link/Packets.h"
#include <optional>

namespace {

using TRebuild = std::optional<QByteArray> (*)(const QByteArray&);

// Parses the payload as packet type P and builds it again; if P rejects the payload, no bytes come
// back and the caller skips every round-trip check.
template <class P>
std::optional<QByteArray> Rebuild(const QByteArray& payload)
{
    const std::optional<P> p = P::Parse(payload);
    if (!p)
        return std::nullopt;
    return p->Build();
}

// Performs the same round trip for the settings-section packets, which share one parser per
// direction. It also checks that the parsed id is the payload's first byte and that an index is
// present exactly when the id carries one. A channel-data section from the receiver must hold
// whole channel records.
template <TPacketDir Dir>
std::optional<QByteArray> RebuildSection(const QByteArray& payload)
{
    const std::optional<TSectionPacket> s = TSectionPacket::Parse(Dir, payload);
    if (!s)
        return std::nullopt;
    QM_FUZZ_CHECK(s->Id == uint8_t(payload[0]));
    QM_FUZZ_CHECK(TSectionPacket::HasIndex(s->Id) == (s->Index >= 0));
    if (Dir == TPacketDir::FromDevice && s->Id == SectionDataChannels)
        QM_FUZZ_CHECK(s->Bytes.size() % PacketSize::ChannelRecord == 0);
    return s->Build();
}

// Handles listed packets that have no packet type of their own, treating them as bare requests.
// Only the id byte feeds the rebuild, so any later payload bytes are ignored; an empty payload
// yields nothing.
std::optional<QByteArray> RebuildRequest(const QByteArray& payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    return BuildRequest(TPacketId(uint8_t(payload[0])));
}

// Picks the rebuild function by direction and id, where nullptr means no parser. Toward the
// receiver, an id without a dedicated case falls back to the bare-request rebuild only if
// FindPacket lists it. From the receiver, an id without a case has no parser at all.
TRebuild ParserFor(TPacketDir dir, uint8_t id)
{
    if (dir == TPacketDir::ToDevice) {
        switch (id) {
        case Login: return &Rebuild<TLoginPacket>;
        case Tune: return &Rebuild<TTunePacket>;
        case StartScan: return &Rebuild<TStartScanPacket>;
        case RequestTest: return &Rebuild<TRequestTestPacket>;
        case SetClock: return &Rebuild<TSetClockPacket>;
        case SetWanAddress: return &Rebuild<TSetWanAddressPacket>;
        case SectionUpload1:
        case SectionUploadMail:
        case SectionUpload3:
        case SectionUploadChannel:
        case SectionUploadSnmp:
        case SectionUploadIfm: return &RebuildSection<TPacketDir::ToDevice>;
        default: return FindPacket(dir, id) ? &RebuildRequest : nullptr;
        }
    }
    switch (id) {
    case SerialReply: return &Rebuild<TSerialReplyPacket>;
    case LoginReply: return &Rebuild<TLoginReplyPacket>;
    case VersionBlock: return &Rebuild<TVersionBlockPacket>;
    case StatusLogLine: return &Rebuild<TStatusLogLinePacket>;
    case Measurement: return &Rebuild<TMeasurementPacket>;
    case ScanData: return &Rebuild<TScanDataPacket>;
    case RdsPiPty: return &Rebuild<TRdsPiPtyPacket>;
    case RdsPsFlags: return &Rebuild<TRdsPsFlagsPacket>;
    case RdsRadioText: return &Rebuild<TRdsRadioTextPacket>;
    case RdsClockTime: return &Rebuild<TRdsClockTimePacket>;
    case RdsAltFreqs: return &Rebuild<TRdsAltFreqsPacket>;
    case DeviceStatus: return &Rebuild<TDeviceStatusPacket>;
    case MacAddress: return &Rebuild<TMacAddressPacket>;
    case TestStatus: return &Rebuild<TTestStatusPacket>;
    case TestResults: return &Rebuild<TTestResultsPacket>;
    case NetworkConfig: return &Rebuild<TNetworkConfigPacket>;
    case SectionData1:
    case SectionDataMail:
    case SectionData3:
    case SectionDataChannels:
    case SectionDataSnmp:
    case SectionDataIfm: return &RebuildSection<TPacketDir::FromDevice>;
    default: return nullptr;
    }
}

} // namespace

QM_FUZZ_TARGET(packets)
{
    QmFuzz::TInput in(data, size);
    // The first byte's low bit picks the direction. Take(255) caps the payload at what one frame
    // carries.
    const TPacketDir dir = in.Bool() ? TPacketDir::FromDevice : TPacketDir::ToDevice;
    const QByteArray payload = in.Take(255);
    if (payload.isEmpty())
        return;
    const uint8_t id = uint8_t(payload[0]);
    const TPacketSpec* layout = FindPacket(dir, id);
    QM_FUZZ_CHECK(!PacketName(dir, id).isEmpty());
    const TRebuild rebuild = ParserFor(dir, id);
    // Ties the parser table to the packet catalogue: an id listed by FindPacket but missing from
    // ParserFor, or the reverse, fails here.
    QM_FUZZ_CHECK((rebuild != nullptr) == (layout != nullptr)); // every listed packet has a parser
    if (!rebuild)
        return;

    // A payload the parser rejects ends the run, since there is nothing to rebuild.
    const std::optional<QByteArray> once = rebuild(payload);
    if (!once)
        return;
    // A packet is accepted only at its layout's length; what it rebuilds to fits in a frame and
    // reads back to itself.
    QM_FUZZ_CHECK(payload.size() >= layout->MinLength);
    QM_FUZZ_CHECK(!once->isEmpty() && uint8_t(once->at(0)) == id);
    QM_FUZZ_CHECK(once->size() <= 255);
    // The first rebuild may change the payload, so it is not compared with the input. Rebuilding
    // the rebuilt bytes, however, must give exactly the same bytes.
    const std::optional<QByteArray> twice = rebuild(*once);
    QM_FUZZ_CHECK(twice.has_value());
    QM_FUZZ_CHECK(*twice == *once);
}
