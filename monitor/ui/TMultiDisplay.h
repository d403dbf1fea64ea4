#pragma once
#include "monitor/ui/TEnumDisplay.h"
#include "monitor/ui/TFreqDisplay.h"

class TDisplayImage;

// The device window's front-panel display: the tuned frequency in seven-segment digits with
// a stereo and an RDS indicator, all grey until the receiver accepts the login.
class TMultiDisplay {
public:
    TMultiDisplay();

    // Frequency at (x + 2, y + 2), stereo at (x + 146, y + 2), RDS at (x + 143, y + 22).
    void AttachTo(TDisplayImage* image, int x, int y);

    int Value() const { return freq_.Value(); }
    void SetValue(int kHz) { freq_.SetValue(kHz); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool StereoOn() const { return stereoOn_; }
    void SetStereo(bool on);
    bool RdsOn() const { return rdsOn_; }
    void SetRds(bool on);

    TFreqDisplay& Frequency() { return freq_; }
    TEnumDisplay& Stereo() { return stereo_; }
    TEnumDisplay& Rds() { return rds_; }

private:
    TFreqDisplay freq_;
    TEnumDisplay stereo_;
    TEnumDisplay rds_;
    bool enabled_ = false;
    bool stereoOn_ = false;
    bool rdsOn_ = false;
};
