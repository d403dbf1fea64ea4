/*
 * Carries out the tree's group and device commands against the configuration database (m_dm) and
 * the in-memory registry. The database is written first. On a failed write the changed fields are
 * restored and the exception is rethrown; registry calls come only after a successful write. The
 * PrepareDevice and ClearMapSelection callbacks may be unset and are tested before each call.
 */
#include "app/TRegistryCommands.h"
#include "link/TProtocolAutomata.h"
#include "registry/TDM.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include <memory>

TRegistryCommands::TRegistryCommands(TDM& dm, TDevManager& registry)
    : m_dm(dm)
    , m_registry(registry)
{
}

TDeviceGroup* TRegistryCommands::NewGroup(const QString& name)
{
    // If InsertGroup throws, the unique_ptr frees the group and the registry never sees it.
    auto group = std::make_unique<TDeviceGroup>();
    group->Name = name;
    m_dm.InsertGroup(group.get());
    return m_registry.AddGroup(std::move(group));
}

void TRegistryCommands::RenameGroup(TDeviceGroup* group, const QString& name)
{
    // UpdateGroup writes from the object itself, so the name is set before the call and put back
    // if it fails.
    const QString old = group->Name;
    group->Name = name;
    try {
        m_dm.UpdateGroup(group);
    } catch (...) {
        group->Name = old;
        throw;
    }
}

int TRegistryCommands::DeviceCountOf(const TDeviceGroup* group) const
{
    int n = 0;
    for (int i = 0; i < m_registry.Count(); ++i) {
        const TDeviceConfig* c = m_registry.Devices(i)->Config();
        // A null group counts zero, and devices without a config are never counted.
        if (group && c && c->GroupID() == group->ID)
            ++n;
    }
    return n;
}

bool TRegistryCommands::RemoveGroup(TDeviceGroup* group)
{
    if (DeviceCountOf(group) > 0)
        return false;
    // The database row goes first, so a failed delete leaves the group in the registry.
    m_dm.DeleteGroup(group);
    m_registry.RemoveGroup(group);
    return true;
}

void TRegistryCommands::SwapGroups(TDeviceGroup* a, TDeviceGroup* b)
{
    // The SubPos values are swapped in memory before writing. If the first write succeeds and the
    // second fails, the restore writes try to put the first row back.
    const int32_t sa = a->SubPos, sb = b->SubPos;
    a->SubPos = sb;
    b->SubPos = sa;
    try {
        m_dm.UpdateGroup(a);
        m_dm.UpdateGroup(b);
    } catch (...) {
        a->SubPos = sa;
        b->SubPos = sb;
        try {
            m_dm.UpdateGroup(a);
            m_dm.UpdateGroup(b);
        } catch (...) {
            // The first error is the one to report; the rows keep what could be written.
        }
        // This rethrows the original exception, because the inner catch has swallowed any failure
        // of the restore.
        throw;
    }
}

TDeviceGroup* TRegistryCommands::GroupFor(TDeviceGroup* group, const QString& name)
{
    // The given group is reused only while it is still registered; a null or removed group leads
    // to a new group named name.
    if (group && m_registry.GroupIndexOf(group) >= 0)
        return group;
    TDeviceGroup* made = NewGroup(name);
    if (ClearMapSelection)
        ClearMapSelection();
    return made;
}

TDeviceGroup* TRegistryCommands::GroupOf(const TDev* dev) const
{
    if (!dev || !dev->Config())
        return nullptr;
    return m_registry.Groups(m_registry.GroupIndexOfID(dev->Config()->GroupID()));
}

TDev* TRegistryCommands::AddDevice(const TDeviceEntry& e, TDeviceGroup* group, const QString& groupName, int mapX, int mapY)
{
    TDeviceGroup* target = GroupFor(group, groupName);
    auto dev = std::make_unique<TDev>();
    auto cfg = std::make_unique<TDeviceConfig>();
    SetDeviceDefaults(*cfg);
    // Field limits: alias 255 characters, password and FTP fields 64, serial upper-cased and cut
    // to 8.
    cfg->SetAlias(e.Alias.left(255));
    cfg->SetGroupID(target->ID);
    cfg->SetPassword(e.Password.left(64));
    cfg->SetSerial(e.Serial.toUpper().left(8));
    cfg->SetMode(uint8_t(e.Mode));
    cfg->SetFTPUser(e.FTPUser.left(64));
    cfg->SetFTPPassword(e.FTPPassword.left(64));
    cfg->SetIP(e.IP);
    cfg->SetDataPort(e.DataPort);
    cfg->SetStatusPort(e.StatusPort);
    cfg->SetMapX(mapX);
    cfg->SetMapY(mapY);
    cfg->SetLocked(false);
    dev->SetConfig(std::move(cfg));
    if (PrepareDevice)
        PrepareDevice(dev.get());
    // This is called for its side effect, and its result is ignored.
    dev->GetForm(); // the monitoring window, when the factory makes one
    dev->SetAutomaton(std::make_unique<TPAQM7100>());
    if (ClearMapSelection)
        ClearMapSelection();
    // If the insert throws, the unique_ptrs free the device and its config, and the registry stays
    // unchanged.
    m_dm.InsertDevice(dev.get());
    return m_registry.Add(std::move(dev));
}

void TRegistryCommands::EditDevice(TDev* dev, const TDeviceEntry& e, TDeviceGroup* group, const QString& groupName)
{
    TDeviceGroup* target = GroupFor(group, groupName);
    TDeviceConfig* c = dev->Config();
    // A byte snapshot of the whole config lets a failed write restore every field at once through
    // FromBytes.
    const QByteArray before = c->ToBytes();
    const int32_t subPosBefore = dev->SubPos();
    // This is computed before SetGroupID overwrites the old group ID.
    const bool regrouped = c->GroupID() != target->ID;
    c->SetAlias(e.Alias.left(255));
    c->SetGroupID(target->ID);
    c->SetPassword(e.Password.left(64));
    c->SetMode(uint8_t(e.Mode));
    // Empty FTP fields keep the stored values.
    if (!e.FTPUser.isEmpty())
        c->SetFTPUser(e.FTPUser.left(64));
    if (!e.FTPPassword.isEmpty())
        c->SetFTPPassword(e.FTPPassword.left(64));
    c->SetIP(e.IP);
    c->SetDataPort(e.DataPort);
    c->SetStatusPort(e.StatusPort);
    if (ClearMapSelection)
        ClearMapSelection();
    try {
        // A device that changes group goes to the end of it, in the same write.
        if (regrouped)
            dev->SetSubPos(m_dm.MaxDeviceSubPos() + 1);
        m_dm.UpdateDevice(dev);
    } catch (...) {
        c->FromBytes(before);
        dev->SetSubPos(subPosBefore);
        throw;
    }
    m_registry.Update(dev);
    dev->SetConfig(c);
}

void TRegistryCommands::RemoveDevice(TDev* dev)
{
    if (ClearMapSelection)
        ClearMapSelection();
    m_dm.DeleteDevice(dev);
    m_registry.Remove(dev);
}

void TRegistryCommands::SwapDevices(TDev* a, TDev* b)
{
    const int32_t sa = a->SubPos(), sb = b->SubPos();
    a->SetSubPos(sb);
    b->SetSubPos(sa);
    try {
        m_dm.UpdateDevice(a);
        m_dm.UpdateDevice(b);
    } catch (...) {
        a->SetSubPos(sa);
        b->SetSubPos(sb);
        try {
            m_dm.UpdateDevice(a);
            m_dm.UpdateDevice(b);
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
}

void TRegistryCommands::ToggleLock(TDev* dev)
{
    TDeviceConfig* c = dev->Config();
    // Toggling again in the catch restores the old state.
    c->SetLocked(!c->Locked());
    try {
        m_dm.UpdateDevice(dev);
    } catch (...) {
        c->SetLocked(!c->Locked());
        throw;
    }
    dev->SetConfig(c);
    m_registry.Update(dev);
}

void TRegistryCommands::StoreDevice(TDev* dev)
{
    // This is a plain write, with no rollback of in-memory changes.
    m_dm.UpdateDevice(dev);
}

void TRegistryCommands::StoreMapPosition(TDev* dev, int x, int y)
{
    TDeviceConfig* c = dev->Config();
    // The coordinates change in memory before the write and are not reverted if it throws.
    c->SetMapX(x);
    c->SetMapY(y);
    dev->SetConfig(c);
    m_dm.UpdateDevice(dev);
}
