// The device window's "Print": its charts as pages of the print preview.
#include "analysis/ui/TBandAnalyzerPage.h"
#include "link/Translate.h"
#include "logs/PrintHeader.h"
#include "logs/ui/TPrintPreviewForm.h"
#include "monitor/DeviceFormTexts.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviationPage.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TTimeChartPage.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QLabel>
#include <algorithm>

namespace {

// The legend of the time chart, in the printed order (the record's trace order).
struct TLegendTrace {
    TTrace Trace;
    TMeasChannel Channel;
    const char* Caption;
};
// Each entry pairs a time-chart trace with the measurement channel whose unit labels it in the
// printed legend.
constexpr TLegendTrace kLegend[] = {
    {trMPX, mcMpx, "MPX"},         {trMPXPos, mcMpxPositive, "MPX Pos"}, {trMPXNeg, mcMpxNegative, "MPX Neg"},
    {trMPXMean, mcMpxMean, "MPX Mean"}, {trMPXMin, mcMpxMinimum, "MPX Min"}, {trLeft, mcLeft, "LEFT"},
    {trRight, mcRight, "RIGHT"},   {trRF, mcRf, "RF"},                  {trPilot, mcPilot, "PILOT"},
    {trRDS, mcRds, "RDS"},         {trMultipath, mcMultipath, "MULTIPATH"}};

// Scans the time chart's series list for the row that draws trace t; a trace not found there
// yields row 0, so its legend colour comes from the first series.
int RowOf(TTrace t)
{
    for (int row = 0; row < SpectrumSeriesCount; ++row)
        if (SpectrumSeries(row).Trace == t)
            return row;
    return 0;
}

} // namespace

std::vector<TChartPrint> TDeviceForm::PrintCharts()
{
    // The charts are refreshed first so that the printed pages show the current readings.
    RefreshCharts();
    std::vector<TChartPrint> pages;
    // c may be null: the receiver name is then empty, every legend trace is printed and both
    // deviation thresholds read 0.
    const TDeviceConfig* c = Config();
    const QDateTime now = FromDateTime(m_clock.Now());
    const int kHz = m_display.Value();
    const QString unit = UnitText();
    const QString freqLine = PrintHeader::FrequencyLine(kHz, now);

    TPrintInfo info;
    info.Receiver = c ? c->Alias() : QString();
    info.Frequency = PrintHeader::FrequencyText(kHz);

    TChartPrint spectrum;
    spectrum.Chart = Spectrum->chSpectrum;
    for (const TLegendTrace& t : kLegend) {
        // Traces that the device record hides are left out of the legend.
        if (c && !c->TraceVisible(t.Trace))
            continue;
        const QColor colour = Spectrum->Series(RowOf(t.Trace))->pen().color();
        spectrum.Legend.push_back({colour, Tr(t.Caption) + QStringLiteral(" [") + MeasChannelUnit(t.Channel, unit) + QLatin1Char(']')});
    }
    spectrum.Heading = {Tr("FM Spectrum"), freqLine};
    spectrum.Info = info;
    // The MPX collector supplies the time span for both pages; with no samples, From stays unset
    // and only To is filled in.
    const TFMCollector& mpx = m_readings.Collector(mcMpx);
    spectrum.Info.To = now;
    if (mpx.SampleCount() > 0) {
        spectrum.Info.From = FromDateTime(mpx.WindowStart());
        // The window runs on past the newest sample; the span ends at the time of printing.
        spectrum.Info.To = std::min(FromDateTime(mpx.WindowEnd()), now);
    }
    pages.push_back(spectrum);

    TChartPrint deviation;
    deviation.Chart = Deviation->chMPXDev;
    // A missing or non-positive deviation unit divides by 1, so the thresholds print as stored;
    // with a unit of 0.75, a stored 67.5 prints as 90.0.
    const double s = c && c->DeviationUnit() > 0 ? c->DeviationUnit() : 1.0;
    const double lower = c ? c->ThrMPXMin() / s : 0, upper = c ? c->ThrMPXMax() / s : 0;
    const QByteArray u = unit.toUtf8();
    // Green, yellow and red mark the ranges below, between and above the two thresholds.
    deviation.Legend = {{QColor(0x00, 0x80, 0x00), QString::asprintf("<%.1f %s", lower, u.constData())},
                        {QColor(0xFF, 0xFF, 0x00), QString::asprintf("%.1f%s - %.1f%s", lower, u.constData(), upper, u.constData())},
                        {QColor(0xFF, 0x00, 0x00), QString::asprintf(">%.1f %s", upper, u.constData())}};
    deviation.Heading = {Tr("MPX Deviation"), Deviation->lbDeviationInfo->text(), freqLine};
    deviation.Info = info;
    deviation.Info.To = now;
    if (mpx.SampleCount() > 0)
        deviation.Info.From = FromDateTime(mpx.BaseTime());
    pages.push_back(deviation);

    // The band page has no legend, and its Frequency field shows the scanned start-to-stop range
    // instead of the tuned frequency.
    if (BandAnalyzer->HasPrintData()) {
        TChartPrint band;
        band.Chart = BandAnalyzer->Chart();
        band.Heading = BandAnalyzer->PrintHeading(now);
        band.Info.Receiver = info.Receiver;
        const TBandAnalyzer& analyzer = BandAnalyzer->Analyzer();
        band.Info.Frequency = PrintHeader::FrequencyRangeText(analyzer.StartFrequency(), analyzer.StopFrequency());
        band.Info.To = now;
        pages.push_back(band);
    }
    return pages;
}

void TDeviceForm::PrintClick()
{
    ShowPrintPreview(this, PrintCharts());
}
