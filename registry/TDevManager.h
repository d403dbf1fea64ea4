#pragma once
// Owns every device and group of the running program and tells the main window of each
// addition, change and removal.
#include "registry/TDev.h"
#include "registry/TDeviceGroup.h"
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

enum TItemChangeKind : int {
    icDeviceRemoved = 0,
    icDeviceAdded = 1,
    icDeviceChanged = 2,
    icGroupAdded = 3,
    icGroupRemoved = 4,
};

class TDevManager {
public:
    using TOnChange = std::function<void(TDevManager* sender)>;
    using TOnItemChange = std::function<void(TDevManager* sender, TDev* dev, int kind, TDeviceGroup* group)>;

    TDevManager();
    ~TDevManager();
    TDevManager(const TDevManager&) = delete;
    TDevManager& operator=(const TDevManager&) = delete;

    int Count() const { return int(m_devices.size()); }
    TDev* Devices(int i) const;
    int IndexOf(const TDev* dev) const;
    int GroupCount() const { return int(m_groups.size()); }
    TDeviceGroup* Groups(int i) const;
    int GroupIndexOf(const TDeviceGroup* group) const;
    int GroupIndexOfID(int32_t id) const;

    bool Silent() const { return m_silent; }
    void SetSilent(bool silent);

    // Takes ownership; ignored (and the pointer returned untouched) when already present.
    TDev* Add(std::unique_ptr<TDev> dev);
    void Update(TDev* dev);
    void Remove(TDev* dev);
    TDeviceGroup* AddGroup(std::unique_ptr<TDeviceGroup> group);
    void RemoveGroup(TDeviceGroup* group);
    void Clear();

    TOnChange OnChange;
    TOnItemChange OnItemChange;

    // Default listeners attached to every device as it is added (the main window uses the
    // status one). Set them before adding devices.
    std::function<void(TDev*, TConnStatus)> DefaultStatusListener;
    std::function<void(TDev*, TdAction)> DefaultActionListener;
    std::function<void(TDev*, const TChangeArray&, int32_t)> DefaultPacketListener;

private:
    void ItemChange(TDev* dev, int kind, TDeviceGroup* group);
    void Changed();
    void FreeDevice(std::unique_ptr<TDev> dev);

    bool Contains(const TDev* dev) const { return m_members.count(dev) != 0; }

    std::vector<std::unique_ptr<TDev>> m_devices;
    std::unordered_set<const TDev*> m_members; // start-up adds thousands; a scan each would be quadratic
    std::vector<std::unique_ptr<TDeviceGroup>> m_groups;
    bool m_silent = false;
};
