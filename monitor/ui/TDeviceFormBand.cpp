// The device window's side of the band scan: what the "Band Analyzer" page may ask of it.
#include "analysis/ui/TBandAnalyzerPage.h"
#include "monitor/FrequencyRule.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TTuningPanel.h"
#include "registry/TDev.h"
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QToolButton>

void TDeviceForm::WireBandAnalyzer()
{
    TBandAnalyzerHost host;
    host.Config = [this] { return Config(); };
    host.SaveConfig = [this] { DoRequest(2); };
    host.Send = [this](const QByteArray& packet) {
        if (TDev* dev = GetDevice())
            dev->SendBytes(packet, true);
    };
    host.Tune = [this](int kHz) {
        kHz = SnapFrequency(kHz, 0);
        Panel->edFreq->setValue(kHz / 1000.0);
        m_session.Tune(kHz);
    };
    // While a scan runs the receiver is not tuned from the window.
    host.TuningEnabled = [this](bool on) {
        on = on && m_controlsEnabled;
        Panel->edFreq->setEnabled(on);
        Panel->btnSetFreq->setEnabled(on);
        for (int i = 0; i < TTuningPanel::PresetCount; ++i)
            Panel->pr[size_t(i)]->setEnabled(on);
    };
    host.Connected = [this] { return GetDevice() && GetDevice()->IsConnected(); };
    BandAnalyzer->SetHost(std::move(host));
    OnEndOfScan = [this] { BandAnalyzer->EndOfScan(); };
    connect(BandAnalyzer, &TBandAnalyzerPage::Drawn, this, &TDeviceForm::ChartDrawn);
}
