/*
 * Checks the print preview form end to end: a chart page is built with Chart and Page, added with
 * AddChartPage, shown with ShowPage, then saved with SavePdf or printed with PrintPages. Each
 * result is then read back through the PDF helpers for its page count, its text, the ink in
 * regions of its rendered pages and its document info. The fixture puts in a message-box hook that
 * records every text and answers OK, so no dialog waits for input, and TearDown puts back an empty
 * set of services. Each test calls ShowPage once its pages are added, before it saves, prints or
 * grabs the preview.
 */
#include "logs/ui/TPrintPreviewForm.h"
#include "logs/ui/TPreviewPane.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "support/PdfTools.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qmtest;

namespace {

class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every PDF path comes from Pdf(), which builds it inside this folder, so no test can run
        // without it.
        ASSERT_TRUE(dir.isValid());
        TDeviceFormServices s;
        // Each text shown goes into messages, so the tests can count the messages and compare one
        // with the error SavePdf returned; returning fbOK lets the code go on as if the user
        // pressed OK.
        s.MessageBox = [this](const QString& text, TFormMsgKind, int) {
            messages << text;
            return int(fbOK);
        };
        // Install swaps the process-wide services; TearDown installs an empty set so later code
        // does not call a lambda that still points at this destroyed fixture.
        TDeviceFormServices::Install(s);
    }
    void TearDown() override { TDeviceFormServices::Install({}); }

    // A chart of two series as the device window draws them, laid out at a screen size.
    std::unique_ptr<QCustomPlot> Chart(bool withData)
    {
        auto chart = std::make_unique<QCustomPlot>();
        chart->resize(640, 400);
        chart->setBackground(QBrush(Qt::black)); // a dark screen look the printout must not keep
        const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255)};
        for (const QColor& c : colours) {
            QCPGraph* g = chart->addGraph();
            g->setPen(QPen(c, 2));
            // Without data only the axes and the frame are drawn, which is what the test of empty
            // charts needs.
            if (withData)
                for (int i = 0; i < 100; ++i)
                    g->addData(i, (c.red() ? 30 : 60) + 20 * std::sin(i / 8.0));
        }
        chart->xAxis->setRange(0, 100);
        chart->yAxis->setRange(0, 100);
        // Draws the chart once at the 640 x 400 size set above.
        chart->replot();
        return chart;
    }

    // The legend colours match the two pens in Chart, and the Info fields are what the PDF title
    // and metadata checks in the first test expect.
    TChartPrint Page(QCustomPlot* chart, const char* title)
    {
        TChartPrint p;
        p.Chart = chart;
        p.Heading = {QString::fromLatin1(title), QStringLiteral("Freq: 98.50 MHz, today")};
        p.Legend = {{QColor(255, 0, 0), QStringLiteral("MPX [kHz]")}, {QColor(0, 0, 255), QStringLiteral("RF [dBµV]")}};
        p.Info.Receiver = QStringLiteral("Hill");
        p.Info.Frequency = QStringLiteral("98.50 MHz");
        p.Info.From = QDateTime(QDate(2026, 12, 13), QTime(8, 40, 0));
        // From and To are three minutes apart and are written to the second in the PDF title
        // checked below.
        p.Info.To = QDateTime(QDate(2026, 12, 13), QTime(8, 43, 0));
        return p;
    }

    QString Pdf(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    QStringList messages;
};

} // namespace

TEST_F(PrintPreview, ChartPageCarriesHeaderPlotLegendAndOrigin)
{
    const auto chart = Chart(true);
    TPrintPreviewForm form;
    AddChartPage(form, Page(chart.get(), "FM Spectrum"));
    form.ShowPage(0);
    // The chart on screen keeps its own colours.
    EXPECT_EQ(chart->property("Tag").toInt(), 0);

    const QString pdf = Pdf("colour.pdf");
    // SavePdf returns an empty string on success and the error text otherwise.
    ASSERT_EQ(form.SavePdf(pdf), QString());
    EXPECT_EQ(PdfPages(pdf), 1);
    const QString text = PdfText(pdf, 1);
    // Each fragment must appear in the text of page 1; on failure the whole page text is printed
    // after the fragment.
    for (const char* expected : {"FM Spectrum", "Freq: 98.50 MHz", "Receiver: Hill", "Time span:", "Time zone:", "MPX [kHz]", "RF [dBµV]"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    const QImage page = PdfPageImage(pdf, 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height()); // landscape
    // The region is given as fractions of the page: 10% to 90% across and 4% to 14% down, the band
    // above the plot where the header goes.
    EXPECT_GT(InkIn(page, 0.1, 0.04, 0.9, 0.14), 20) << "header";
    EXPECT_GT(InkIn(page, 0.1, 0.25, 0.9, 0.8, true), 50) << "coloured series in the plot";
    // The dark screen background became white paper.
    EXPECT_LT(InkIn(page, 0.1, 0.25, 0.9, 0.8), int(0.2 * 0.8 * 0.55 * page.width() * page.height()));

    // The PDF names its origin on its own.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // The title joins heading, receiver and frequency with " - " and ends with From and To
    // separated by " / ".
    EXPECT_TRUE(info.contains(QStringLiteral("FM Spectrum - Hill - 98.50 MHz - 2026-12-13 08:40:00 / 2026-12-13 08:43:00"))) << info.toStdString();
    const QString meta = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
    EXPECT_TRUE(meta.contains(QStringLiteral("<qm:Receiver>Hill</qm:Receiver>"))) << meta.toStdString();
    // Only the presence of the time zone element is checked, not its value.
    EXPECT_TRUE(meta.contains(QStringLiteral("<qm:TimeZone>"))) << meta.toStdString();

    // Monochrome: the grey chart without the legend.
    form.cbMonochrome->setChecked(true);
    const QString mono = Pdf("mono.pdf");
    ASSERT_EQ(form.SavePdf(mono), QString());
    EXPECT_FALSE(PdfText(mono, 1).contains(QStringLiteral("MPX [kHz]")));
    const QImage monoPage = PdfPageImage(mono, 1);
    // With monochrome on, the whole page from 5% to 95% must hold no coloured ink at all, while
    // grey ink must still fill the plot area.
    EXPECT_EQ(InkIn(monoPage, 0.05, 0.05, 0.95, 0.95, true), 0);
    EXPECT_GT(InkIn(monoPage, 0.1, 0.25, 0.9, 0.8), 50);
}

TEST_F(PrintPreview, ChartWithoutDataPrintsItsFrameAndHeader)
{
    const auto empty = Chart(false);
    // A widget that was never resized or shown, to test a chart with no size of its own; the third
    // page gets no chart at all.
    QCustomPlot neverShown; // no size of its own
    TPrintPreviewForm form;
    AddChartPage(form, Page(empty.get(), "MPX Deviation"));
    AddChartPage(form, Page(&neverShown, "Band Analyzer"));
    AddChartPage(form, Page(nullptr, "LOG View"));
    form.ShowPage(0);
    // Previewing the first of these pages must still give a non-null picture.
    EXPECT_FALSE(form.Preview->grab().isNull());

    const QString pdf = Pdf("empty.pdf");
    ASSERT_EQ(form.SavePdf(pdf), QString());
    // One PDF page for each added page, in the order they were added.
    ASSERT_EQ(PdfPages(pdf), 3);
    const char* titles[] = {"MPX Deviation", "Band Analyzer", "LOG View"};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(titles[i - 1]);
        EXPECT_TRUE(PdfText(pdf, i).contains(QLatin1String(titles[i - 1])));
        const QImage page = PdfPageImage(pdf, i);
        EXPECT_GT(InkIn(page, 0.1, 0.04, 0.9, 0.14), 20) << "header";
        // The frame region is wider and taller than the plot region of the first test, from 2% to
        // 98% across and 20% to 85% down.
        EXPECT_GT(InkIn(page, 0.02, 0.2, 0.98, 0.85), 100) << "frame";
    }
}

TEST_F(PrintPreview, PdfInAFolderThatCannotBeWrittenSaysWhy)
{
    const auto chart = Chart(true);
    TPrintPreviewForm form;
    AddChartPage(form, Page(chart.get(), "FM Spectrum"));
    form.ShowPage(0);
    // A file where the folder should be stops every user, root included.
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath(QStringLiteral("notafolder/out.pdf"));
    // With the second argument true the error is also shown through the message-box hook: the
    // asserts below expect one message with exactly the returned text.
    const QString error = form.SavePdf(path, true);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot save the PDF file \""))) << error.toStdString();
    EXPECT_TRUE(error.contains(path));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], error);
    // A failed save leaves no file behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PrintPreview, WithoutPrinterThePreviewWorksAndPrintSaysSo)
{
    // The state without a printer cannot be forced, so the test only runs where none is installed.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    const auto chart = Chart(true);
    TPrintPreviewForm form;
    AddChartPage(form, Page(chart.get(), "FM Spectrum"));
    form.ShowPage(0);
    EXPECT_FALSE(form.HasPrinter());
    EXPECT_FALSE(form.cbPrinter->isEnabled());
    EXPECT_FALSE(form.btnSetup->isEnabled());
    EXPECT_EQ(form.cbPrinter->currentText(), QStringLiteral("No printer installed"));
    form.btnPrint->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("No printer is installed."))) << messages[0].toStdString();
    // Pressing Print without a printer leaves the form's result at 0.
    EXPECT_EQ(form.result(), 0);
    // The page is still previewed.
    form.resize(form.minimumSize());
    form.show();
    const QImage shot = form.Preview->grab().toImage();
    EXPECT_GT(InkIn(shot, 0.1, 0.1, 0.9, 0.9, true), 20);
}

TEST_F(PrintPreview, RangeNavigationHeaderAndMargins)
{
    const auto chart = Chart(true);
    TPrintPreviewForm form;
    AddChartPage(form, Page(chart.get(), "Page one"));
    form.ShowPage(0);
    // One page: no range of pages, no stepping.
    for (QWidget* w : std::initializer_list<QWidget*>{form.rbPages, form.btnFirst, form.btnPrevious, form.btnNext, form.btnLast, form.edPage})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Adding pages after ShowPage updates the controls without another ShowPage.
    AddChartPage(form, Page(chart.get(), "Page two"));
    AddChartPage(form, Page(chart.get(), "Page three"));
    EXPECT_TRUE(form.rbPages->isEnabled());
    EXPECT_FALSE(form.btnPrevious->isEnabled());
    form.btnNext->click();
    EXPECT_EQ(form.CurrentPage(), 1);
    EXPECT_TRUE(form.edHeader->toPlainText().startsWith(QStringLiteral("Page two")));
    form.btnLast->click();
    EXPECT_EQ(form.CurrentPage(), 2);
    EXPECT_FALSE(form.btnNext->isEnabled());
    // edPage counts from 1 and CurrentPage from 0: setting 1 selects page 0, and lbPageCount shows
    // the total as "/3".
    form.edPage->setValue(1);
    EXPECT_EQ(form.CurrentPage(), 0);
    EXPECT_EQ(form.lbPageCount->text(), QStringLiteral("/3"));

    // "from" 3 and "to" 1 print 1 to 3.
    form.rbPages->setChecked(true);
    EXPECT_TRUE(form.edFrom->isEnabled());
    // A range entered backwards is put in order, so the saved PDF has all 3 pages.
    form.edFrom->setValue(3);
    form.edTo->setValue(1);
    EXPECT_EQ(form.edFrom->value(), 1);
    EXPECT_EQ(form.edTo->value(), 3);
    ASSERT_EQ(form.SavePdf(Pdf("range.pdf")), QString());
    EXPECT_EQ(PdfPages(Pdf("range.pdf")), 3);

    // The current page alone, with its header as edited; "Default" brings the given one back.
    form.edPage->setValue(2);
    form.rbCurrent->setChecked(true);
    EXPECT_FALSE(form.edFrom->isEnabled());
    form.edHeader->setPlainText(QStringLiteral("Edited header"));
    EXPECT_EQ(form.Page(1)->Header, QStringLiteral("Edited header"));
    ASSERT_EQ(form.SavePdf(Pdf("current.pdf")), QString());
    EXPECT_EQ(PdfPages(Pdf("current.pdf")), 1);
    EXPECT_TRUE(PdfText(Pdf("current.pdf"), 1).contains(QStringLiteral("Edited header")));
    // Default restores the heading that was given to AddChartPage.
    form.btnDefault->click();
    EXPECT_TRUE(form.Page(1)->Header.startsWith(QStringLiteral("Page two")));

    // A margin below the printer's minimum is not kept.
    form.edLeft->setValue(form.edLeft->minimum() - 5);
    EXPECT_EQ(form.edLeft->value(), form.edLeft->minimum());
    // Minimal sets the margins to their minimum values; the top margin is the one checked.
    form.btnMinimal->click();
    EXPECT_EQ(form.Margins().top(), form.edTop->minimum());

    // Orientation and zoom change the preview, not the pages.
    form.rbPortrait->setChecked(true);
    form.cbZoom->setCurrentIndex(3);
    EXPECT_GT(form.Preview->height(), form.Preview->width());
    ASSERT_EQ(form.SavePdf(Pdf("portrait.pdf")), QString());
    const QImage portrait = PdfPageImage(Pdf("portrait.pdf"), 1);
    EXPECT_GT(portrait.height(), portrait.width());
}

TEST_F(PrintPreview, PrinterRoutineDrawsTheSamePages)
{
    const auto chart = Chart(true);
    TPrintPreviewForm form;
    AddChartPage(form, Page(chart.get(), "Page one"));
    AddChartPage(form, Page(chart.get(), "Page two"));
    form.ShowPage(0);
    // A printer that writes its pages to a file takes the printing path itself.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Pdf("printed.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    form.PrintPages(printer);
    ASSERT_EQ(PdfPages(Pdf("printed.pdf")), 2);
    EXPECT_TRUE(PdfText(Pdf("printed.pdf"), 2).contains(QStringLiteral("Page two")));
    EXPECT_GT(InkIn(PdfPageImage(Pdf("printed.pdf"), 1), 0.1, 0.25, 0.9, 0.8, true), 50);
}
