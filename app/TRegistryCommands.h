#pragma once
// What the tree's group and device commands do to the registry and the configuration
// database, GUI-free. Every operation writes the database first and changes the registry only
// when that worked; a failure (FbError) leaves both as they were and reaches the caller.
#include "registry/TDeviceEntryRules.h"
#include <QString>
#include <functional>

class TDM;
class TDev;
class TDevManager;
class TDeviceGroup;

class TRegistryCommands {
public:
    TRegistryCommands(TDM& dm, TDevManager& registry);

    // Gives a device made or loaded here its window factory (set by the main window).
    std::function<void(TDev*)> PrepareDevice;
    // Clears the map's marker selection (set once the map exists).
    std::function<void()> ClearMapSelection;

    TDeviceGroup* NewGroup(const QString& name);
    void RenameGroup(TDeviceGroup* group, const QString& name);
    int DeviceCountOf(const TDeviceGroup* group) const;
    // False (and nothing done) while devices still belong to the group.
    bool RemoveGroup(TDeviceGroup* group);
    void SwapGroups(TDeviceGroup* a, TDeviceGroup* b);

    // `group` none: a new group named groupName is made first.
    TDev* AddDevice(const TDeviceEntry& entry, TDeviceGroup* group, const QString& groupName, int mapX, int mapY);
    // Serial is kept; FTP user and password only change when given; a new group puts the
    // device at the end of that group.
    void EditDevice(TDev* dev, const TDeviceEntry& entry, TDeviceGroup* group, const QString& groupName);
    void RemoveDevice(TDev* dev);
    void SwapDevices(TDev* a, TDev* b);
    void ToggleLock(TDev* dev);
    void StoreDevice(TDev* dev);
    void StoreMapPosition(TDev* dev, int x, int y);

    TDeviceGroup* GroupOf(const TDev* dev) const;

private:
    TDeviceGroup* GroupFor(TDeviceGroup* group, const QString& name);

    TDM& m_dm;
    TDevManager& m_registry;
};
