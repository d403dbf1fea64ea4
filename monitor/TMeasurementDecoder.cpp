/*
 * Decodes Measurement packets into TMeasurement values. Across packets it keeps the last frequency
 * and the stereo and RDS indicators, so that Handle can flag what changed. It also holds the kHz
 * or RBDS deviation mode, with its unit text and scale. Forget resets the remembered values, so
 * the next Handle reports both as changed.
 */
#include "monitor/TMeasurementDecoder.h"
#include "link/PacketMeasurement.h"

std::optional<TMeasurement> TMeasurementDecoder::Decode(const QByteArray& payload)
{
    const std::optional<TMeasurementPacket> p = TMeasurementPacket::Parse(payload);
    if (!p)
        return std::nullopt;
    TMeasurement m;
    m.Uptime = p->Uptime;
    m.FrequencyKHz = p->FrequencyKHz;
    // Listed in TMeasChannel order. The positive and negative peaks arrive halved and are doubled
    // here, so a packet MpxPositive of 37.5 becomes 75.
    m.Values = {p->Mpx,        2.0 * p->MpxPositive, 2.0 * p->MpxNegative,
                p->MpxMean,    p->MpxMinimum,        p->Left,
                p->Right,      p->Rf,                p->Multipath,
                p->Pilot,      p->Rds};
    m.RdsQuality = p->RdsQuality;
    m.Ber = p->Ber;
    m.Stereo = p->Stereo();
    m.RdsFlag = p->RdsIndicator();
    m.HasGroups = p->HasGroups;
    m.GroupsA = p->GroupsA;
    m.GroupsB = p->GroupsB;
    return m;
}

std::optional<TMeasurementDecoder::TUpdate> TMeasurementDecoder::Handle(const QByteArray& payload)
{
    std::optional<TMeasurement> m = Decode(payload);
    if (!m)
        return std::nullopt;
    TUpdate u{*m, 0};
    if (m->FrequencyKHz != lastFrequencyKHz_)
        u.Changed |= mfFrequency;
    // Packs both indicators into 0..3, so the starting value -1 never matches and the first packet
    // after construction or Forget always sets mfIndicators.
    const int indicators = (m->Stereo ? 1 : 0) | (m->RdsFlag ? 2 : 0);
    if (indicators != lastIndicators_)
        u.Changed |= mfIndicators;
    lastFrequencyKHz_ = m->FrequencyKHz;
    lastIndicators_ = indicators;
    return u;
}

bool TMeasurementDecoder::SetDeviationUnit(bool kHzMode)
{
    if (rbdsMode_ == !kHzMode)
        return false;
    rbdsMode_ = !kHzMode;
    return true;
}

QString TMeasurementDecoder::UnitText() const
{
    return rbdsMode_ ? QStringLiteral("%") : QStringLiteral("kHz");
}

double TMeasurementDecoder::DeviationScale() const
{
    return rbdsMode_ ? 0.75 : 1.0;
}

void TMeasurementDecoder::Forget()
{
    lastFrequencyKHz_ = -1;
    lastIndicators_ = -1;
}
