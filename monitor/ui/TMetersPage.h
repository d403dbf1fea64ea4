#pragma once
#include "analysis/TLiveReadings.h"
#include "monitor/TMeasurement.h"
#include "monitor/TTranslator.h"
#include <QWidget>
#include <array>

class QLabel;
class TLedMatrix;
class TValueBalloon;

// The "Main" page: nine vertical LED meters, each under its caption and value label, and a
// Min/Avg/Max balloon on every value label.
class TMetersPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int Count = 9;

    TMetersPage(const TTranslator& tr, QWidget* parent = nullptr);

    // The channel shown by meter i (MPXN, MPXP, MPX, LEFT, RIGHT, PILOT, RDS, MULTIPATH, RF).
    static TMeasChannel Channel(int i);
    TLedMatrix* Meter(int i) const { return m_meters[size_t(i)]; }
    QLabel* ValueLabel(int i) const { return m_labels[size_t(i)]; }
    TValueBalloon* Balloon(int i) const { return m_balloons[size_t(i)]; }
    TLedMatrix* MeterOf(TMeasChannel c) const;

    // Meters take the values and the labels show them "%.1f".
    void ShowValues(const TMeasurement& m);
    void ShowStats(const TLiveReadings& readings);
    void ShowBuffering(const QString& word);
    void ClearLabels();

    TLedMatrix* ledMPXN;
    TLedMatrix* ledMPXP;
    TLedMatrix* ledMPX;
    TLedMatrix* ledLeft;
    TLedMatrix* ledRight;
    TLedMatrix* ledPILOT;
    TLedMatrix* ledRDS;
    TLedMatrix* ledMultipath;
    TLedMatrix* ledRF;

private:
    std::array<TLedMatrix*, Count> m_meters{};
    std::array<QLabel*, Count> m_labels{};
    std::array<TValueBalloon*, Count> m_balloons{};
};
