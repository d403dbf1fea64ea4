#pragma once
// The markers of the registry's devices: item i always stands for device i. Every change of
// the registry discards the markers and makes them anew through OnCreateItem.
#include "map/TMapItemIterator.h"
#include "registry/TDevManager.h"

class TDeviceManagerAdaptor : public TMapItemIterator {
public:
    using TOnCreateItem = std::function<std::unique_ptr<TNamedMapItem>(TDev* dev)>;

    // Binds to the registry's OnChange; whatever listened there before still hears it.
    explicit TDeviceManagerAdaptor(TDevManager* registry, TOnCreateItem onCreateItem = {});
    ~TDeviceManagerAdaptor() override;

    void Rebuild();
    TDevManager* Registry() const { return m_registry; }
    TNamedMapItem* ItemOf(const TDev* dev) const;
    TDev* DeviceOf(const TMapItem* item) const;

    TOnCreateItem OnCreateItem;

private:
    TDevManager* m_registry = nullptr;
    TDevManager::TOnChange m_previous;
};
