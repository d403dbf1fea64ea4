#pragma once
#include "monitor/TClock.h"

// The page of the device window in front; meters and texts of the other pages are not updated.
enum class TLivePage { Main, Rds, Other };

// What one Measurement packet refreshes besides the values that always follow it (the two
// bottom meters, the balloon texts, the bit error rate).
struct TRedrawPlan {
    bool Redraw = false;              // the throttle let this packet redraw
    bool RefillCharts = false;        // refill both charts from the collectors
    bool RepaintDistribution = false; // frozen: repaint the distribution chart as it stands
    bool MainMeters = false;          // the nine meters and value labels of the Main page
    bool RdsPage = false;             // group detector and RDS quality of the RDS page
};

// Decides when a device window redraws and when it is still buffering. Redraws are spaced by
// (window span + 1) times the smoothed handling delay of the packets, so a window that falls
// behind thins out its redraws until the backlog clears; hidden windows never redraw. Each
// reset of the live readings starts a buffering period with a blinking banner.
class TRedrawThrottle {
public:
    static constexpr int DefaultBufferingMs = 3000;
    static constexpr int DefaultBlinkMs = 500;

    explicit TRedrawThrottle(const TClock& clock = TClock::System());

    // Smooths the delay between a packet's arrival stamp and its handling now.
    void NoteArrival(TDateTime arrival);
    double LatencyMs() const { return latencyMs_; }

    // The readings were reset: a new buffering period starts.
    void Reset();
    // True during the buffering period; also moves the banner's blink phase.
    bool IsBuffering();
    bool BlinkOn() const { return blinkOn_; }

    // Steps of one packet after its values are taken: whether to redraw (which restarts the
    // spacing) and what the visible page needs. spanPosition is the window span in minutes.
    TRedrawPlan Plan(int spanPosition, bool windowShowing, TLivePage page);
    bool RedrawDue(int spanPosition, bool windowShowing);

    // The chart contents stand still from the next batch on; collecting goes on.
    void RequestFreeze() { freezeRequested_ = true; }
    void Unfreeze();
    bool FreezeRequested() const { return freezeRequested_; }
    bool Frozen() const { return frozen_; }
    // Call before the packets of each batch: true when the charts must be refilled once now,
    // because a requested freeze takes effect with this batch.
    bool BeginBatch();

    void SetBufferingMs(int ms) { bufferingMs_ = ms; }
    void SetBlinkMs(int ms) { blinkMs_ = ms; }

private:
    const TClock& clock_;
    double latencyMs_ = 0;
    qint64 resetMs_ = 0;
    qint64 lastRedrawMs_ = 0;
    bool redrawn_ = false;
    bool blinkOn_ = false;
    bool freezeRequested_ = false;
    bool frozen_ = false;
    int bufferingMs_ = DefaultBufferingMs;
    int blinkMs_ = DefaultBlinkMs;
};
