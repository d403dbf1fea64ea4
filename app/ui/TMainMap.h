#pragma once
// The main window's map: the map widget over the registry's devices, the marker balloon, and
// what the map's events do to the devices (positions stored once per completed drag).
#include "app/ui/TMapHost.h"
#include "map/ui/TBalloon.h"
#include <QObject>
#include <QPointer>
#include <functional>

class QLabel;
class TCommonSettings;
class TDevManager;
class TDeviceManagerAdaptor;
class TDeviceTree;
class TMap;
class TMapItem;
class TRegistryCommands;
class TTreeCommands;

class TMainMap : public QObject, public TMapHost {
    Q_OBJECT
public:
    struct TContext {
        TMap* Map = nullptr;
        TDevManager* Registry = nullptr;
        TCommonSettings* Settings = nullptr;
        TRegistryCommands* Store = nullptr;
        TTreeCommands* Commands = nullptr;
        TDeviceTree* Tree = nullptr;
        QWidget* Window = nullptr;
    };
    explicit TMainMap(const TContext& ctx);
    ~TMainMap() override;

    // TMapHost
    TMapInfo Info() const override;
    void SetZoom(int zoom) override;
    void SetGrayscale(bool on) override;
    void SelectDevice(TDev* dev) override;
    void CenterOnDevice(TDev* dev) override;
    void SetMarkerColor(TDev* dev, uint32_t color) override;
    void LoadPicture(const QByteArray& stream) override;

    // Applies the stored zoom, offsets and colour mode (after the window has its size).
    void ApplySettings();
    // Copies zoom, offsets and colour mode into the settings record.
    void StoreSettings();
    // Marker names follow the settings' "Hide Names".
    void ApplyNames();

    TBalloon* Balloon() const { return m_balloon; }
    TDeviceManagerAdaptor* Adaptor() const { return m_adaptor; }
    // Raised when what the map commands depend on has changed.
    std::function<void()> Changed;

private:
    void ItemEnter(TMapItem* item, QPoint screen);
    void ItemLeave(TMapItem* item);
    void ItemRelease(TMapItem* item);
    void BalloonLink(int which);

    TContext m_ctx;
    TDeviceManagerAdaptor* m_adaptor = nullptr; // owned by the map's model
    QPointer<TBalloon> m_balloon;
    QLabel* m_lbGroup = nullptr;
    QLabel* m_lbMode = nullptr;
    QLabel* m_lbAddress = nullptr;
    QLabel* m_lbView = nullptr;
    QLabel* m_lbConnect = nullptr;
    QLabel* m_lbLock = nullptr;
    TDev* m_balloonDev = nullptr;
};
