#pragma once
// "Keep as baseline": the last completed scan of a receiver kept in a file of its own beside
// the program, and the carriers that appeared or disappeared since, for interference hunting.
#include "analysis/TBandAnalyzer.h"
#include <QString>
#include <vector>

struct TBandDifference {
    int FrequencyKHz = 0;   // the top of the carrier that came or went
    double BaselineLevel = 0; // hundredths of a dBuV
    double Level = 0;
    bool Appeared = false;  // stronger now; else weaker or gone
};

// programDir/conf/<serial>.baseline; characters of the serial that could leave the folder or
// upset a file system become '_'.
QString BaselineFile(const QString& programDir, const QString& serial);

bool SaveBaseline(const QString& file, const std::vector<TBandPoint>& points, QString* error = nullptr);
// false (and no points) when the file is missing, unreadable or not a baseline.
bool LoadBaseline(const QString& file, std::vector<TBandPoint>* points, QString* error = nullptr);

// Runs of the current scan whose level differs from the baseline's (interpolated at the same
// frequency) by at least threshold; a run lasts until the difference falls below half of it,
// so noise on a carrier's skirt does not split it. Points outside the baseline's range are
// not compared. One entry per run, in frequency order.
std::vector<TBandDifference> CompareWithBaseline(const std::vector<TBandPoint>& baseline,
                                                 const std::vector<TBandPoint>& current, double threshold);
