/*
 * Builds a panel of nine vertical LED meters from the kMeters table, each column holding a
 * translated caption, a value label and the meter, with a statistics balloon attached to the
 * label. The table's order fixes the column index used by every per-index accessor and by the
 * ledXXX fields, so its rows must stay in the order those fields are assigned. ShowValues,
 * ShowStats and ShowBuffering walk the same indices, reading each channel from the measurement or
 * live readings and writing to the matching meter, label or balloon.
 */
#include "monitor/ui/TMetersPage.h"
#include "monitor/ui/DeviceFormLook.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/TValueBalloon.h"
#include "monitor/ui/WidgetHelpers.h"
#include <QGridLayout>
#include <QLabel>

namespace {

// One row of kMeters: how a column is labelled, which measurement channel it shows, and the
// meter's range, unit and scale.
struct TMeterSpec {
    const char* Caption;     // above the meter
    const char* Name;        // object names of meter and label
    // Object name given to the value label.
    const char* LabelName;
    // Translatable title of the Min/Avg/Max balloon on the value label.
    const char* BalloonTitle;
    TMeasChannel Channel;
    // Meter range in the channel's units; LEFT and RIGHT run from -35 up to 5 dB.
    double Min, Max;
    const char* Units;
    // A positive step also turns the scale on and is handed to SetLedScale.
    int ScaleStep; // 0: no scale
};

// Indexed by column: entry i feeds column i of the grid and slot i of every per-meter array.
const TMeterSpec kMeters[TMetersPage::Count] = {
    {N_("MPXN"), "ledMPXN", "lbMPXN", N_("MPX Neg"), mcMpxNegative, 0, 100, "kHz", 0},
    {N_("MPXP"), "ledMPXP", "lbMPXP", N_("MPX Pos"), mcMpxPositive, 0, 100, "kHz", 0},
    {N_("MPX"), "ledMPX", "lbMPX", N_("MPX"), mcMpx, 0, 130, "kHz", 10},
    {N_("LEFT"), "ledLeft", "lbLeft", N_("LEFT"), mcLeft, -35, 5, "dB", 0},
    {N_("RIGHT"), "ledRight", "lbRight", N_("RIGHT"), mcRight, -35, 5, "dB", 5},
    {N_("PILOT"), "ledPILOT", "lbPilot", N_("PILOT"), mcPilot, 0, 15, "kHz", 1},
    {N_("RDS"), "ledRDS", "lbRDS", N_("RDS"), mcRds, 0, 10, "kHz", 1},
    {N_("MULTIPATH"), "ledMultipath", "lbMultipath", N_("MULTIPATH"), mcMultipath, 0, 100, "%", 10},
    {N_("RF"), "ledRF", "lbRF", N_("RF"), mcRf, 0, 90, "dBµV", 10},
};

// One decimal, e.g. 12.34 gives "12.3"; used for both the value labels and the balloon values.
QString OneDecimal(double v)
{
    return QString::asprintf("%.1f", v);
}

} // namespace

TMetersPage::TMetersPage(const TTranslator& tr, QWidget* parent) : QWidget(parent)
{
    DeviceFormLook::PanelBackground(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < Count; ++i) {
        const TMeterSpec& s = kMeters[i];
        auto* caption = new QLabel(tr(s.Caption), this);
        DeviceFormLook::MeterCaption(caption);
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(s.LabelName));
        DeviceFormLook::ValueReadout(value);
        auto* meter = new TLedMatrix(this);
        meter->setObjectName(QLatin1String(s.Name));
        // Every meter gets 130 cells, whatever its range.
        meter->SetNumCells(130);
        meter->SetMin(s.Min);
        meter->SetMax(s.Max);
        meter->SetUnits(QString::fromUtf8(s.Units));
        meter->SetShowScale(s.ScaleStep > 0);
        if (s.ScaleStep > 0)
            SetLedScale(*meter, s.ScaleStep);
        DeviceFormLook::VerticalMeter(meter, s.ScaleStep > 0);
        m_meters[size_t(i)] = meter;
        m_labels[size_t(i)] = value;
        m_balloons[size_t(i)] = new TValueBalloon(value, tr(s.BalloonTitle), this);
        // Row 0 holds the caption, row 1 the value and row 2 the meter, all in column i.
        grid->addWidget(caption, 0, i, Qt::AlignHCenter);
        grid->addWidget(value, 1, i, Qt::AlignHCenter);
        grid->addWidget(meter, 2, i, Qt::AlignHCenter);
    }
    // Only the meter row stretches, so extra height goes to the meters.
    grid->setRowStretch(2, 1);
    // These assignments rely on kMeters' order: index 0 is MPXN through index 8, RF.
    ledMPXN = m_meters[0];
    ledMPXP = m_meters[1];
    ledMPX = m_meters[2];
    ledLeft = m_meters[3];
    ledRight = m_meters[4];
    ledPILOT = m_meters[5];
    ledRDS = m_meters[6];
    ledMultipath = m_meters[7];
    ledRF = m_meters[8];
}

TMeasChannel TMetersPage::Channel(int i)
{
    // i must lie in 0..Count-1; there is no range check.
    return kMeters[i].Channel;
}

TLedMatrix* TMetersPage::MeterOf(TMeasChannel c) const
{
    // Linear scan of the table; returns the first meter showing c, or nullptr when no column shows
    // that channel.
    for (int i = 0; i < Count; ++i)
        if (kMeters[i].Channel == c)
            return m_meters[size_t(i)];
    return nullptr;
}

void TMetersPage::ShowValues(const TMeasurement& m)
{
    for (int i = 0; i < Count; ++i) {
        const double v = m.Value(kMeters[i].Channel);
        m_meters[size_t(i)]->SetValue(v);
        m_labels[size_t(i)]->setText(OneDecimal(v));
    }
}

void TMetersPage::ShowStats(const TLiveReadings& readings)
{
    for (int i = 0; i < Count; ++i) {
        // Each balloon gets the channel's minimum, mean and maximum, each with one decimal.
        const TChannelStats s = readings.Stats(kMeters[i].Channel);
        m_balloons[size_t(i)]->SetValues(OneDecimal(s.Minimum), OneDecimal(s.Mean), OneDecimal(s.Maximum));
    }
}

void TMetersPage::ShowBuffering(const QString& word)
{
    // Puts the same word in all three slots of every balloon.
    for (TValueBalloon* b : m_balloons)
        b->SetValues(word, word, word);
}

void TMetersPage::ClearLabels()
{
    // Empties only the value labels; meters and balloons keep what they show.
    for (QLabel* l : m_labels)
        l->clear();
}
