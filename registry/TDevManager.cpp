/*
 * Owns the devices and groups of the running registry. Add and AddGroup take ownership, and
 * Remove, RemoveGroup and Clear free the objects. Each change raises OnItemChange for the single
 * item and then OnChange for the registry, except Clear, which raises one OnChange at the end.
 * When a device is freed, its connection is ended and deleted after the device is gone. New
 * devices inherit the manager's silent flag and its default listeners.
 */
#include "registry/TDevManager.h"
#include "link/TConn.h"
#include <algorithm>

TDevManager::TDevManager() = default;

TDevManager::~TDevManager()
{
    Clear();
}

TDev* TDevManager::Devices(int i) const
{
    // An index out of range gives null, not an error.
    return i >= 0 && i < Count() ? m_devices[size_t(i)].get() : nullptr;
}

int TDevManager::IndexOf(const TDev* dev) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_devices[size_t(i)].get() == dev)
            return i;
    return -1;
}

TDeviceGroup* TDevManager::Groups(int i) const
{
    return i >= 0 && i < GroupCount() ? m_groups[size_t(i)].get() : nullptr;
}

int TDevManager::GroupIndexOf(const TDeviceGroup* group) const
{
    for (int i = 0; i < GroupCount(); ++i)
        if (m_groups[size_t(i)].get() == group)
            return i;
    return -1;
}

int TDevManager::GroupIndexOfID(int32_t id) const
{
    for (int i = 0; i < GroupCount(); ++i)
        if (m_groups[size_t(i)]->ID == id)
            return i;
    return -1;
}

void TDevManager::SetSilent(bool silent)
{
    m_silent = silent;
    // The flag is kept for devices added later and is applied at once to every current device.
    for (auto& d : m_devices)
        d->SetSilent(silent);
}

void TDevManager::ItemChange(TDev* dev, int kind, TDeviceGroup* group)
{
    if (OnItemChange)
        OnItemChange(this, dev, kind, group);
}

void TDevManager::Changed()
{
    if (OnChange)
        OnChange(this);
}

TDev* TDevManager::Add(std::unique_ptr<TDev> dev)
{
    TDev* d = dev.get();
    // A null or already registered device is returned as it is. Its pointer is released, not
    // deleted, because the manager already owns a registered device.
    if (!d || Contains(d)) {
        (void)dev.release(); // already ours
        return d;
    }
    m_devices.push_back(std::move(dev));
    // m_members keeps a lookup set that matches m_devices, and Contains relies on it. Every
    // removal path erases the device from both.
    m_members.insert(d);
    d->SetSilent(m_silent);
    // Fixed codes so that the toggle rule applies to the manager's defaults as to any method.
    if (DefaultStatusListener)
        d->StatusListeners().Toggle("TDevManager#status", this, DefaultStatusListener);
    if (DefaultActionListener)
        d->ActionListeners().Toggle("TDevManager#action", this, DefaultActionListener);
    if (DefaultPacketListener)
        d->PacketListeners().Toggle("TDevManager#packet", this, DefaultPacketListener);
    ItemChange(d, icDeviceAdded, nullptr);
    Changed();
    return d;
}

// A device that is not yet registered is handed to Add, which takes ownership of the raw pointer;
// a registered one only raises the change events.
void TDevManager::Update(TDev* dev)
{
    if (!Contains(dev)) {
        Add(std::unique_ptr<TDev>(dev));
        return;
    }
    ItemChange(dev, icDeviceChanged, nullptr);
    Changed();
}

void TDevManager::FreeDevice(std::unique_ptr<TDev> dev)
{
    // The device goes first, so its connection thread can never call into a freed device.
    TConn* conn = dev->Connection();
    dev.reset();
    if (conn) {
        // The connection thread is asked to end and is waited for before the connection object is
        // deleted.
        conn->Terminate();
        conn->WaitFor();
        delete conn;
    }
}

void TDevManager::Remove(TDev* dev)
{
    const int i = IndexOf(dev);
    if (i < 0)
        return;
    // Listeners are told before the device leaves the list, so they can still find it and read its
    // state.
    ItemChange(dev, icDeviceRemoved, nullptr);
    std::unique_ptr<TDev> owned = std::move(m_devices[size_t(i)]);
    m_devices.erase(m_devices.begin() + i);
    m_members.erase(dev);
    FreeDevice(std::move(owned));
    Changed();
}

TDeviceGroup* TDevManager::AddGroup(std::unique_ptr<TDeviceGroup> group)
{
    TDeviceGroup* g = group.get();
    // The same release rule as in Add applies to a null or already held group.
    if (!g || GroupIndexOf(g) >= 0) {
        (void)group.release();
        return g;
    }
    m_groups.push_back(std::move(group));
    ItemChange(nullptr, icGroupAdded, g);
    Changed();
    return g;
}

void TDevManager::RemoveGroup(TDeviceGroup* group)
{
    const int i = GroupIndexOf(group);
    if (i < 0)
        return;
    ItemChange(nullptr, icGroupRemoved, group);
    // Erasing the entry frees the group; listeners were told while it still existed.
    m_groups.erase(m_groups.begin() + i);
    Changed();
}

void TDevManager::Clear()
{
    // Devices are removed from the front, each announced and then freed like Remove does, but
    // OnChange is raised only once, after the groups are gone too.
    while (!m_devices.empty()) {
        TDev* d = m_devices.front().get();
        ItemChange(d, icDeviceRemoved, nullptr);
        std::unique_ptr<TDev> owned = std::move(m_devices.front());
        m_devices.erase(m_devices.begin());
        m_members.erase(d);
        FreeDevice(std::move(owned));
    }
    while (!m_groups.empty()) {
        ItemChange(nullptr, icGroupRemoved, m_groups.front().get());
        m_groups.erase(m_groups.begin());
    }
    Changed();
}
