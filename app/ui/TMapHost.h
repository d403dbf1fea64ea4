#pragma once
// What the main window's commands ask of the map. The map widget implements it; until one is
// attached the map commands see no picture.
#include "app/TCommandRules.h"
#include <QByteArray>
#include <cstdint>

class TDev;

class TMapHost {
public:
    virtual ~TMapHost() = default;
    virtual TMapInfo Info() const = 0;
    virtual void SetZoom(int zoom) = 0;
    virtual void SetGrayscale(bool on) = 0;
    virtual void SelectDevice(TDev* dev) = 0; // none clears the marker selection
    virtual void CenterOnDevice(TDev* dev) = 0;
    virtual void SetMarkerColor(TDev* dev, uint32_t color) = 0; // 0x00BBGGRR
    // Reloads the picture from the data module's map stream (empty: no picture).
    virtual void LoadPicture(const QByteArray& stream) = 0;
};
