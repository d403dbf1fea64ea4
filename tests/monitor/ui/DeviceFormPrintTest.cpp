// "Print" of a live device window on a simulated receiver: the preview opens with the time
// chart, the deviation distribution and the band scan, and the PDF saved from it shows each
// chart under its header with the legend of the shown series. A picture of the preview at its
// smallest size goes to $QM_SHOT_DIR when set.
#include "DeviceFormFixture.h"
#include "analysis/ui/TBandAnalyzerPage.h"
#include "analysis/ui/TDistributionGraph.h"
#include "logs/ui/TPrintPreviewForm.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviationPage.h"
#include "monitor/ui/TTimeChartPage.h"
#include "monitor/ui/TTuningPanel.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include <QDir>
#include <QPushButton>

using namespace devform;
using namespace qmtest;

namespace {

TEST_F(DeviceFormFixture, PrintPreviewsEveryChartAndSavesThemAsPdf)
{
    TSimConfig c;
    c.Stations = {{95500, 60, 200}, {104200, 45, 300}};
    c.ScanLevelsPerPacket = 125;
    c.ScanIntervalMs = 5;
    StartSim(c);
    MakeDevice();
    // A trace switched off in the record is left out of the legend.
    device->Config()->SetTraceVisible(trRF, false);
    form->ApplyDeviceRecord();
    ShowAndConnect();
    ASSERT_TRUE(WaitLive()) << StatusText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return form->Panel->btnPrint->isEnabled(); }, kWaitMs));
    form->pcMain->setCurrentWidget(form->tabFMSpectrum);
    ASSERT_TRUE(WaitUntil([&] { return form->Spectrum->Series(2)->dataCount() > 5; }, kWaitMs));
    form->pcMain->setCurrentWidget(form->tabMPXDev);
    ASSERT_TRUE(WaitUntil([&] { return form->Deviation->srMPXDev->dataCount() > 3 && !form->IsBuffering(); }, kWaitMs));
    form->pcMain->setCurrentWidget(form->tabBandAnalyzer);
    form->BandAnalyzer->btnStartScan->click();
    ASSERT_TRUE(WaitUntil([&] { return form->BandAnalyzer->HasPrintData() && form->BandAnalyzer->btnStartScan->isEnabled(); }, kWaitMs));
    // The scan's end starts the measurements over; print them once they are back.
    form->pcMain->setCurrentWidget(form->tabFMSpectrum);
    ASSERT_TRUE(WaitUntil([&] { return !form->IsBuffering() && form->Readings().MeasureTimeMs() > 4000; }, kWaitMs));

    const QByteArray env = qgetenv("QM_SHOT_DIR");
    const QString shots = env.isEmpty() ? programDir.filePath(QStringLiteral("shots")) : QString::fromLocal8Bit(env);
    ASSERT_TRUE(QDir().mkpath(shots));
    const QString pdf = programDir.filePath(QStringLiteral("device.pdf"));
    int pages = 0;
    QString saved = QStringLiteral("not shown");
    ModalScript script({[&](QWidget* modal) {
        auto* preview = qobject_cast<TPrintPreviewForm*>(modal);
        if (!preview)
            return ModalScript::Reject(modal);
        pages = preview->PageCount();
        preview->resize(preview->minimumSize());
        WaitUntil([&] { return preview->size() == preview->minimumSize(); }, 2000);
        Spin(100);
        preview->grab().save(QDir(shots).filePath(QStringLiteral("print_preview.png")));
        saved = preview->SavePdf(pdf);
        QFile::copy(pdf, QDir(shots).filePath(QStringLiteral("device.pdf")));
        preview->reject();
    }});
    form->Panel->btnPrint->click();
    ASSERT_TRUE(WaitUntil([&] { return script.Remaining() == 0; }, kWaitMs));
    EXPECT_TRUE(script.Unexpected.isEmpty()) << script.Unexpected.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(saved, QString());
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(PdfPages(pdf), 3);

    struct Expect {
        const char* Title;
        QStringList Shown;
        QStringList Hidden;
    };
    const Expect expected[] = {
        {"FM Spectrum",
         {"Freq: 98.50 MHz", "Receiver: Hill", "Time span:", "MPX [kHz]", "LEFT [dB]", "RIGHT [dB]", "PILOT [kHz]", "RDS [kHz]"},
         {"RF [dBµV]", "MULTIPATH [%]"}},
        {"MPX Deviation", {"Total:", "Freq: 98.50 MHz", "Receiver: Hill", "<75.0 kHz", ">"}, {}},
        {"Band Analyzer", {"Scan Range", "87.00 - 108.00 MHz", "Receiver: Hill"}, {}},
    };
    for (int i = 0; i < 3; ++i) {
        const Expect& e = expected[i];
        SCOPED_TRACE(e.Title);
        const QString text = PdfText(pdf, i + 1);
        EXPECT_TRUE(text.contains(QLatin1String(e.Title))) << text.toStdString();
        for (const QString& s : e.Shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        for (const QString& s : e.Hidden)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
        const QImage page = PdfPageImage(pdf, i + 1);
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(InkIn(page, 0.1, 0.04, 0.9, 0.16), 20) << "header";
        EXPECT_GT(InkIn(page, 0.1, 0.3, 0.9, 0.8, true), 30) << "coloured plot";
    }
    EXPECT_TRUE(messages.empty());
}

} // namespace
