#pragma once
#include "monitor/DeviceFormTexts.h"
#include "monitor/TTranslator.h"
#include <QColor>
#include <QWidget>
#include <array>

class QCheckBox;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QSlider;
class QToolButton;

// The "FM Spectrum" page: the time chart of the eleven live quantities, a colour button and a
// check box per series, and the window span.
class TTimeChartPage : public QWidget {
    Q_OBJECT
public:
    TTimeChartPage(const TTranslator& tr, QWidget* parent = nullptr);

    QCPGraph* Series(int row) const { return m_series[size_t(row)]; }
    QToolButton* ColourButton(int row) const { return m_colours[size_t(row)]; }
    QCheckBox* Check(int row) const { return m_checks[size_t(row)]; }

    // Swatch and series pen.
    void SetSeriesColour(int row, const QColor& colour);
    void SetSeriesVisible(int row, bool on);
    // Check-box captions with the deviation unit, and the left axis top.
    void SetUnit(const QString& unitText, double axisMax);
    // The "Buffering..." banner over the plot, drawn with the next replot.
    void SetBanner(bool show, bool blinkOn);

    QCustomPlot* chSpectrum;
    QSlider* tbWindowSpan;
    QLabel* lbTimeSpan;

Q_SIGNALS:
    void ColourClicked(int row);
    void VisibilityClicked(int row, bool on);
    void Drawn(QCustomPlot* chart);

private:
    TTranslator m_tr;
    std::array<QCPGraph*, SpectrumSeriesCount> m_series{};
    std::array<QToolButton*, SpectrumSeriesCount> m_colours{};
    std::array<QCheckBox*, SpectrumSeriesCount> m_checks{};
    bool m_banner = false;
    bool m_blinkOn = false;
};
