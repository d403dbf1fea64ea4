/*
 * Builds a time chart with one graph per spectrum series and a side panel of colour buttons,
 * visibility check boxes and a window-span slider. The page does not act on clicks itself: buttons
 * and check boxes emit ColourClicked and VisibilityClicked with their row, and the owner answers
 * through SetSeriesColour and SetSeriesVisible. A chart overlay draws the buffering banner from
 * the flags SetBanner stores, and every replot emits Drawn.
 */
#include "monitor/ui/TTimeChartPage.h"
#include "analysis/ui/FMCollectorChart.h"
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TChartOverlay.h"
#include "monitor/ui/WidgetHelpers.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

TTimeChartPage::TTimeChartPage(const TTranslator& tr, QWidget* parent) : QWidget(parent), m_tr(tr)
{
    chSpectrum = new QCustomPlot(this);
    chSpectrum->setObjectName(QStringLiteral("chSpectrum"));
    chSpectrum->setMinimumSize(420, 240);
    chSpectrum->xAxis->setTicker(MakeTimeTicker(QStringLiteral("hh:mm:ss")));
    chSpectrum->yAxis->setRange(-60, 100);
    // Only the left and bottom margins are computed; the top 8 and right 12 stay fixed.
    chSpectrum->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
    chSpectrum->axisRect()->setMargins(QMargins(0, 8, 12, 0));
    for (int row = 0; row < SpectrumSeriesCount; ++row) {
        QCPGraph* g = chSpectrum->addGraph();
        // The tag is the series' channel value plus one.
        SetChartTag(g, int(SpectrumSeries(row).Channel) + 1);
        g->setAdaptiveSampling(true);
        m_series[size_t(row)] = g;
    }
    // The paint callback runs with each replot; it draws only while m_banner is set and passes
    // m_blinkOn as the blink phase.
    new TChartOverlay(chSpectrum, [this](QCPPainter* p) {
        if (m_banner)
            DrawBufferingBanner(*p, chSpectrum->axisRect()->rect(), m_tr("Buffering") + m_tr("..."), m_blinkOn);
    });
    connect(chSpectrum, &QCustomPlot::afterReplot, this, [this] { Q_EMIT Drawn(chSpectrum); });

    auto* side = new QGridLayout;
    side->setVerticalSpacing(2);
    side->setHorizontalSpacing(6);
    for (int row = 0; row < SpectrumSeriesCount; ++row) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("btnColor%1").arg(row));
        button->setFixedSize(22, 18);
        button->setIconSize(QSize(14, 10));
        auto* check = new QCheckBox(SpectrumSeriesCaption(row, QStringLiteral("kHz"), tr), this);
        check->setObjectName(QStringLiteral("cbSeries%1").arg(row));
        connect(button, &QToolButton::clicked, this, [this, row] { Q_EMIT ColourClicked(row); });
        // clicked fires on user clicks, not on setChecked, so SetSeriesVisible sends no
        // VisibilityClicked back.
        connect(check, &QCheckBox::clicked, this, [this, row](bool on) { Q_EMIT VisibilityClicked(row, on); });
        m_colours[size_t(row)] = button;
        m_checks[size_t(row)] = check;
        side->addWidget(button, row, 0);
        side->addWidget(check, row, 1);
    }
    // A stretch row between the series rows and the span row pushes the slider to the bottom.
    side->setRowStretch(SpectrumSeriesCount, 1);

    tbWindowSpan = new QSlider(Qt::Horizontal, this);
    tbWindowSpan->setObjectName(QStringLiteral("tbWindowSpan"));
    // Three span steps; the label starts with the text for 1 because a new slider sits at its
    // minimum.
    tbWindowSpan->setRange(1, 3);
    tbWindowSpan->setPageStep(1);
    tbWindowSpan->setTickPosition(QSlider::TicksBelow);
    tbWindowSpan->setTickInterval(1);
    tbWindowSpan->setFixedWidth(120);
    lbTimeSpan = new QLabel(WindowSpanText(1, tr), this);
    lbTimeSpan->setObjectName(QStringLiteral("lbTimeSpan"));
    auto* spanRow = new QHBoxLayout;
    spanRow->addWidget(new QLabel(tr("Window Span"), this));
    spanRow->addWidget(tbWindowSpan);
    spanRow->addWidget(lbTimeSpan);
    side->addLayout(spanRow, SpectrumSeriesCount + 1, 0, 1, 2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 8, 4);
    layout->addWidget(chSpectrum, 1);
    layout->addLayout(side);
}

void TTimeChartPage::SetSeriesColour(int row, const QColor& colour)
{
    QCPGraph* g = m_series[size_t(row)];
    // The existing pen is copied so its width and style survive; only the colour changes.
    QPen pen = g->pen();
    pen.setColor(colour);
    g->setPen(pen);
    PaintColorSwatch(m_colours[size_t(row)], colour, true);
}

void TTimeChartPage::SetSeriesVisible(int row, bool on)
{
    // The check box and graph are set together; setChecked here emits no clicked signal.
    m_checks[size_t(row)]->setChecked(on);
    m_series[size_t(row)]->setVisible(on);
}

void TTimeChartPage::SetUnit(const QString& unitText, double axisMax)
{
    for (int row = 0; row < SpectrumSeriesCount; ++row)
        m_checks[size_t(row)]->setText(SpectrumSeriesCaption(row, unitText, m_tr));
    // Only the top changes; the bottom of the axis stays at -60.
    chSpectrum->yAxis->setRangeUpper(axisMax);
}

void TTimeChartPage::SetBanner(bool show, bool blinkOn)
{
    // Only stores the flags; nothing is redrawn until the chart replots.
    m_banner = show;
    m_blinkOn = blinkOn;
}
