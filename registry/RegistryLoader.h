#pragma once
// Builds the running registry from the configuration database at start-up: first the groups,
// then the devices, each read in one ordered pass.
#include "link/TDateTime.h"
#include "registry/TDev.h"

class TDM;
class TDevManager;

namespace RegistryLoader {

// Adds every group in SUBPOS order (ID, Name, SubPos).
void LoadGroups(TDM& dm, TDevManager& registry);

// Adds every device in SUBPOS order: ID and SubPos from the row, its own 798-byte record with
// the stored bytes and LastDownload = startTime, the window factory, a TPAQM7100 automaton.
void LoadDevices(TDM& dm, TDevManager& registry, TDateTime startTime, const TDev::TFormFactory& formFactory = {});

} // namespace RegistryLoader
