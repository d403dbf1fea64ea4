#include "logs/PrintHeader.h"
#include "logs/PrintLayout.h"
#include <gtest/gtest.h>

using namespace PrintLayout;

namespace {

// A4 landscape at 600 dpi, drawn 1:1 (the paper itself is the target).
const TPageGeometry kA4 {QSizeF(MmToUnits(297, 600), MmToUnits(210, 600)), 600};
const QRectF kPaper(QPointF(0, 0), kA4.Paper);
const QMarginsF kMargins(10, 10, 10, 10);

double Mm(double units)
{
    return UnitsToMm(units, 600);
}

} // namespace

TEST(PrintLayout, BandsKeepTheirMinimumAndGrowWithTheirText)
{
    // Short texts: 10 mm header band on top, 10 mm legend band at the bottom.
    TPageBands b = Layout(kA4, kMargins, kPaper, MmToUnits(4, 600), MmToUnits(4, 600), true);
    EXPECT_DOUBLE_EQ(b.Scale, 1.0);
    EXPECT_NEAR(Mm(b.Content.left()), 10, 1e-9);
    EXPECT_NEAR(Mm(b.Content.width()), 277, 1e-9);
    EXPECT_NEAR(Mm(b.Header.height()), 10, 1e-9);
    EXPECT_NEAR(Mm(b.Legend.height()), 10, 1e-9);
    EXPECT_NEAR(Mm(b.Chart.height()), 190 - 20, 1e-9);
    EXPECT_DOUBLE_EQ(b.Chart.top(), b.Header.bottom());
    EXPECT_DOUBLE_EQ(b.Chart.bottom(), b.Legend.top());

    // Three header lines and a two-line legend never run into the chart.
    b = Layout(kA4, kMargins, kPaper, MmToUnits(14, 600), MmToUnits(9.5, 600), true);
    EXPECT_NEAR(Mm(b.Header.height()), 14 + BandGapMm, 1e-9);
    EXPECT_NEAR(Mm(b.Legend.height()), 10.5, 1e-9);

    // Monochrome: no legend band, the chart takes its room.
    b = Layout(kA4, kMargins, kPaper, MmToUnits(4, 600), MmToUnits(4, 600), false);
    EXPECT_TRUE(b.Legend.isEmpty());
    EXPECT_NEAR(Mm(b.Chart.height()), 190 - 10, 1e-9);
}

TEST(PrintLayout, PaperIsFittedIntoTheTargetCentredAndScaled)
{
    // A4 landscape into a square widget: full width, centred vertically.
    const TPageBands b = Layout(kA4, kMargins, QRectF(0, 0, 297, 297), 0, 0, true);
    EXPECT_NEAR(b.Paper.width(), 297, 1e-9);
    EXPECT_NEAR(b.Paper.height(), 210, 1e-9);
    EXPECT_NEAR(b.Paper.top(), (297 - 210) / 2.0, 1e-9);
    EXPECT_NEAR(b.Content.left(), 10, 1e-9); // 1 target unit per millimetre here
    // Margins past the page leave an empty content, never a negative one.
    const TPageBands squeezed = Layout(kA4, QMarginsF(200, 150, 200, 150), kPaper, 0, 0, true);
    EXPECT_GE(squeezed.Content.width(), 0);
    EXPECT_GE(squeezed.Chart.height(), 0);
    // No page (no printer data at all): nothing laid out.
    EXPECT_EQ(Layout(TPageGeometry{}, kMargins, kPaper, 0, 0, true).Scale, 0);
}

TEST(PrintLayout, LegendFlowsOntoNewLinesWhenFull)
{
    // Swatch 100, gaps 1 mm and 5 mm (at 254 dpi: 10 and 50 units).
    const TLegendFlow f = FlowLegend({300, 300, 300}, 100, 1000, 254);
    ASSERT_EQ(f.Origins.size(), 3u);
    EXPECT_EQ(f.Origins[0], QPointF(0, 0));
    EXPECT_EQ(f.Origins[1], QPointF(100 + 10 + 300 + 50, 0));
    EXPECT_EQ(f.Origins[2], QPointF(0, 100)); // 920 + 410 passes 1000
    EXPECT_EQ(f.Lines, 2);
    EXPECT_EQ(f.Height, 200);
    // An entry wider than the line still gets a line of its own; no entries, no lines.
    EXPECT_EQ(FlowLegend({5000}, 100, 1000, 254).Lines, 1);
    EXPECT_EQ(FlowLegend({}, 100, 1000, 254).Height, 0);
}

TEST(PrintLayout, PictureFitsOrKeepsItsPhysicalSize)
{
    const QRectF area(0, 0, 1000, 500);
    // Fit: aspect kept, centred.
    EXPECT_EQ(PlacePicture(QSizeF(400, 100), area, true, 1, 600, 96), QRectF(0, 125, 1000, 250));
    // Physical: 96 screen pixels are one inch, 600 units at scale 1, placed top left.
    EXPECT_EQ(PlacePicture(QSizeF(96, 48), area, false, 1, 600, 96), QRectF(0, 0, 600, 300));
    // Wider than the area: shrunk to its width, aspect kept.
    EXPECT_EQ(PlacePicture(QSizeF(960, 96), area, false, 1, 600, 96), QRectF(0, 0, 1000, 100));
    // Nothing to place.
    EXPECT_TRUE(PlacePicture(QSizeF(0, 0), area, true, 1, 600, 96).isEmpty());
}

TEST(PrintLayout, MarginsStayWithinThePrintersLimits)
{
    const TMarginLimits l = MarginLimits(QSizeF(297, 210), QMarginsF(4.2, 3, 4.2, 5));
    EXPECT_EQ(l.Min, QMarginsF(4.2, 3, 4.2, 5));
    EXPECT_NEAR(l.Max.left(), 99, 1e-9);
    EXPECT_NEAR(l.Max.top(), 70, 1e-9);
    // Below the unprintable border or past a third of the page: held at the limit.
    const QMarginsF m = ClampMargins(QMarginsF(1, 100, 20, 0), l);
    EXPECT_EQ(m, QMarginsF(4.2, 70, 20, 5));
}

TEST(PrintLayout, RangeAndNavigationControls)
{
    struct Case {
        int Count, Current;
        bool All, Pages, First, Last, PageBox;
        int Max;
    };
    const Case cases[] = {
        {0, -1, false, false, false, false, false, 0},
        {1, 0, true, false, false, false, false, 1}, // one page: no range, no stepping
        {3, 0, true, true, false, true, true, 3},
        {3, 1, true, true, true, true, true, 3},
        {3, 2, true, true, true, false, true, 3},
    };
    for (const Case& c : cases) {
        const TPageControls s = PageControls(c.Count, c.Current);
        SCOPED_TRACE(testing::Message() << c.Count << " pages, page " << c.Current);
        EXPECT_EQ(s.All, c.All);
        EXPECT_EQ(s.Pages, c.Pages);
        EXPECT_EQ(s.First, c.First);
        EXPECT_EQ(s.Last, c.Last);
        EXPECT_EQ(s.PageBox, c.PageBox);
        EXPECT_EQ(s.Max, c.Max);
    }
    EXPECT_EQ(OrderedRange(3, 1), std::make_pair(1, 3));
    EXPECT_EQ(OrderedRange(2, 2), std::make_pair(2, 2));
}

TEST(PrintHeader, FrequencyAndOriginTexts)
{
    EXPECT_EQ(PrintHeader::FrequencyText(98500), QStringLiteral("98.50 MHz"));
    EXPECT_EQ(PrintHeader::FrequencyText(107900), QStringLiteral("107.90 MHz"));
    EXPECT_EQ(PrintHeader::FrequencyRangeText(87500, 108000), QStringLiteral("87.50 - 108.00 MHz"));
    const QDateTime at(QDate(2026, 12, 13), QTime(8, 40, 5));
    EXPECT_TRUE(PrintHeader::FrequencyLine(98500, at).startsWith(QStringLiteral("Freq: 98.50 MHz, ")));
    const QStringList log = PrintHeader::LogViewHeading(QStringLiteral("98.50 MHz"), QStringLiteral("Hill: 1 file"), at);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("LOG View"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Freq: 98.50 MHz, Hill: 1 file, Printed on: "))) << log[1].toStdString();

    TPrintInfo info;
    info.Receiver = QStringLiteral("Hill");
    info.Frequency = QStringLiteral("98.50 MHz");
    info.Zone = QTimeZone("Europe/Berlin");
    info.From = QDateTime(QDate(2026, 7, 1), QTime(8, 40, 0), info.Zone);
    info.To = QDateTime(QDate(2026, 7, 1), QTime(8, 43, 0), info.Zone);
    // Summer time shows as such; one day is written once.
    EXPECT_EQ(PrintHeader::TimeZoneText(info.Zone, info.To), QStringLiteral("Europe/Berlin (UTC+02:00)"));
    EXPECT_EQ(PrintHeader::TimeZoneText(QTimeZone(-5 * 3600), info.To), QStringLiteral("UTC-05:00"));
    const QString line = PrintHeader::InfoLine(info);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Receiver: Hill, Freq: 98.50 MHz, Time span: "))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("08:40:00 - 08:43:00, Time zone: Europe/Berlin (UTC+02:00)"))) << line.toStdString();
    EXPECT_EQ(PrintHeader::PdfTitle({QStringLiteral("FM Spectrum")}, info),
              QStringLiteral("FM Spectrum - Hill - 98.50 MHz - 2026-07-01 08:40:00 / 2026-07-01 08:43:00 Europe/Berlin (UTC+02:00)"));
    // Unknown parts are left out rather than shown empty.
    TPrintInfo bare;
    bare.Zone = QTimeZone();
    EXPECT_EQ(PrintHeader::InfoLine(bare), QString());

    // Several pages: the widest span, the rest from the first page.
    TPrintInfo later = info;
    later.Receiver = QStringLiteral("Other");
    later.To = info.To.addSecs(600);
    const TPrintInfo merged = PrintHeader::Merge({info, later});
    EXPECT_EQ(merged.Receiver, QStringLiteral("Hill"));
    EXPECT_EQ(merged.From, info.From);
    EXPECT_EQ(merged.To, later.To);
}

TEST(PrintHeader, FileNameAndMetadataAreSafeForAnyDeviceName)
{
    TPrintInfo info;
    info.Receiver = QStringLiteral("../../etc/Hill <A&B> \"Süd\"");
    info.Frequency = QStringLiteral("98.50 MHz");
    const QDateTime at(QDate(2026, 12, 13), QTime(8, 40, 5));
    const QString name = PrintHeader::PdfFileName(QStringLiteral("FM Spectrum"), info, at);
    EXPECT_EQ(name, QStringLiteral("etc_Hill_A_B_S_d_FM_Spectrum_2026-12-13_084005.pdf"));
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
    EXPECT_EQ(PrintHeader::PdfFileName(QString(), TPrintInfo{}, at), QStringLiteral("2026-12-13_084005.pdf"));

    const QByteArray xmp = PrintHeader::PdfXmp(QStringLiteral("T <1>"), QStringLiteral("QM7100"), info);
    EXPECT_TRUE(xmp.contains("<qm:Receiver>../../etc/Hill &lt;A&amp;B&gt; &quot;Süd&quot;</qm:Receiver>")) << xmp.constData();
    EXPECT_TRUE(xmp.contains("<qm:Frequency>98.50 MHz</qm:Frequency>"));
    EXPECT_TRUE(xmp.contains("T &lt;1&gt;"));
    EXPECT_TRUE(xmp.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\""));
}
