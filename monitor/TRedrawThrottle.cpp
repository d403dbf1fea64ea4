/*
 * Smooths packet latency in NoteArrival and uses it in RedrawDue to space redraws; Plan turns that
 * decision and the freeze state into what a packet refreshes. Reset and IsBuffering time the
 * buffering banner on the steady clock, and BeginBatch turns a requested freeze into an active one
 * at a batch boundary.
 */
#include "monitor/TRedrawThrottle.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr double kLatencyWeight = 0.05;

double RoundHalfEven(double x)
{
    return x - std::remainder(x, 1.0);
}

} // namespace

TRedrawThrottle::TRedrawThrottle(const TClock& clock)
    : clock_(clock), resetMs_(clock.SteadyMs())
{
}

void TRedrawThrottle::NoteArrival(TDateTime arrival)
{
    // Date-times near today carry only about a microsecond of precision: settle that before
    // dropping the fraction. A stamp ahead of now (the wall clock was set back) is no delay.
    const double us = std::round((clock_.Now() - arrival) * kMsPerDay * 1000.0);
    const double ms = std::max(0.0, std::trunc(us / 1000.0));
    // Exponential average with weight 0.05: starting from 0, a packet 40 ms late moves the latency
    // to 2 ms.
    latencyMs_ = kLatencyWeight * ms + (1.0 - kLatencyWeight) * latencyMs_;
}

void TRedrawThrottle::Reset()
{
    resetMs_ = clock_.SteadyMs();
}

bool TRedrawThrottle::IsBuffering()
{
    const qint64 t = clock_.SteadyMs() - resetMs_;
    // The banner shows in even half-periods: with 500 ms, t = 1200 gives phase 2 and the banner is
    // on. A period of zero or less keeps it on without dividing.
    blinkOn_ = blinkMs_ <= 0 || (t / blinkMs_) % 2 == 0;
    return t < bufferingMs_;
}

bool TRedrawThrottle::RedrawDue(int spanPosition, bool windowShowing)
{
    const qint64 now = clock_.SteadyMs();
    const double limit = RoundHalfEven((spanPosition + 1) * latencyMs_);
    // The first visible call always redraws. Later calls need more time than the limit to have
    // passed: span 2 and latency 10.5 ms give 31.5, which rounds half-even to 32 ms.
    if (!windowShowing || (redrawn_ && !(limit < double(now - lastRedrawMs_))))
        return false;
    lastRedrawMs_ = now;
    redrawn_ = true;
    return true;
}

TRedrawPlan TRedrawThrottle::Plan(int spanPosition, bool windowShowing, TLivePage page)
{
    TRedrawPlan plan;
    plan.Redraw = RedrawDue(spanPosition, windowShowing);
    plan.RefillCharts = plan.Redraw && !frozen_;
    plan.RepaintDistribution = plan.Redraw && frozen_;
    plan.MainMeters = plan.Redraw && page == TLivePage::Main;
    plan.RdsPage = page == TLivePage::Rds;
    return plan;
}

void TRedrawThrottle::Unfreeze()
{
    frozen_ = false;
    freezeRequested_ = false;
}

bool TRedrawThrottle::BeginBatch()
{
    if (!freezeRequested_)
        return false;
    freezeRequested_ = false;
    frozen_ = true;
    return true;
}
