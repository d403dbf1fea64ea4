#pragma once
#include "monitor/TMeasurement.h"
#include <QByteArray>
#include <QString>
#include <optional>

// Turns Measurement packets into values and keeps what decoding needs between packets: the
// deviation unit of the receiver's mode and the last tuned frequency. Shared by the device
// window and the headless monitor.
class TMeasurementDecoder {
public:
    enum TChangeFlag : unsigned {
        mfFrequency = 1,   // the tuned frequency differs from the last packet's
        mfIndicators = 2,  // stereo or RDS indicator changed
    };

    struct TUpdate {
        TMeasurement Values;
        unsigned Changed = 0;
    };

    // Values as the packet carries them, peaks doubled; nothing for a packet shorter than
    // its layout.
    static std::optional<TMeasurement> Decode(const QByteArray& payload);

    std::optional<TUpdate> Handle(const QByteArray& payload);

    // kHzMode false is the receiver's RBDS mode: deviations in percent of 75 kHz. Returns
    // false when the mode already was the requested one.
    bool SetDeviationUnit(bool kHzMode);
    bool RbdsMode() const { return rbdsMode_; }
    QString UnitText() const;        // "kHz" or "%"
    double DeviationScale() const;   // kHz per shown unit: 1.0, or 0.75 in RBDS mode

    // Forgets the last frequency and indicators, so the next packet reports them as changed.
    void Forget();
    int LastFrequencyKHz() const { return lastFrequencyKHz_; }

private:
    bool rbdsMode_ = false;
    int lastFrequencyKHz_ = -1;
    int lastIndicators_ = -1;
};
