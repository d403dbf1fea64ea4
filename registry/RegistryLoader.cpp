/*
 * Fills a TDevManager from the configuration database at start-up. Groups and devices each come
 * from one ordered read of all rows, and every registry object is built fresh from its row. Groups
 * should be loaded before devices.
 */
#include "registry/RegistryLoader.h"
#include "link/TProtocolAutomata.h"
#include "registry/TDM.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include <memory>

namespace RegistryLoader {

void LoadGroups(TDM& dm, TDevManager& registry)
{
    for (const TGroupDescr& row : dm.ReadAllGroups()) {
        auto group = std::make_unique<TDeviceGroup>();
        group->ID = row.ID;
        group->Name = row.Name;
        group->SubPos = row.SubPos;
        registry.AddGroup(std::move(group));
    }
}

void LoadDevices(TDM& dm, TDevManager& registry, TDateTime startTime, const TDev::TFormFactory& formFactory)
{
    // Each device gets its own new record, filled from the stored bytes, which are at most 798 and
    // as the database returned them.
    for (const TDeviceDescr& row : dm.ReadAllDevices()) {
        auto dev = std::make_unique<TDev>();
        dev->ID = row.ID;
        dev->SetSubPos(row.SubPos);
        dev->SetConfig(std::make_unique<TDeviceConfig>());
        dev->Config()->FromBytes(row.Config);
        // A scheduled download counts its interval from the program's start.
        dev->Config()->SetLastDownload(startTime);
        dev->FormFactory = formFactory;
        // Every loaded device gets the same automaton type; the manager then applies its silent
        // flag and its default listeners in Add.
        dev->SetAutomaton(std::make_unique<TPAQM7100>());
        registry.Add(std::move(dev));
    }
}

} // namespace RegistryLoader
