#pragma once
// One band scan as the device window runs it: the request built from the operator's range and
// step, and the check of every ScanData reply before its points reach the analyzer. Replies
// nobody asked for, that fall outside the requested range, go backwards, or whose point count
// disagrees with the bytes carried are dropped with a reason instead.
#include "analysis/TBandAnalyzer.h"
#include "monitor/TTranslator.h"
#include <QByteArray>
#include <QString>

struct TScanRequest {
    int StartKHz = 87000; // multiples of 50 kHz inside the band, start <= stop
    int StopKHz = 108000;
    int StepKHz = 5;
    QString Title;        // "Scan Range: 87.00 - 108.00 MHz, Scan Step: 5 kHz"
    QByteArray Packet;    // StartScan
};

// From and To in MHz in either order; step position 1-3 (5, 10, 15 kHz), others count as 1.
TScanRequest MakeScanRequest(double fromMHz, double toMHz, int stepPosition, const TTranslator& tr = Tr);

enum class TScanFeed { Dropped, Added, Ended };

class TBandScan {
public:
    // Clears the analyzer, gives it the range and title; replies are expected from now on.
    void Begin(const TScanRequest& request, TBandAnalyzer& analyzer);
    // Checks one ScanData payload and adds its points; Ended after the points reaching the end
    // of the range. why (optional) gets the reason for a dropped reply.
    TScanFeed Feed(const QByteArray& payload, TBandAnalyzer& analyzer, QString* why = nullptr);
    // Replies arriving from now on are dropped.
    void End();

    bool Expecting() const { return m_expecting; }
    // The first reply of this scan has arrived.
    bool Running() const { return m_running; }
    const TScanRequest& Request() const { return m_request; }
    int Dropped() const { return m_dropped; }

private:
    TScanFeed Drop(QString* why, const QString& reason);

    TScanRequest m_request;
    bool m_expecting = false;
    bool m_running = false;
    int m_next = 0; // lowest frequency the next reply may start at
    int m_dropped = 0;
};
