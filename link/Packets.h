#pragma once
// The whole data-port packet catalogue: ids and lengths, builders and parsers for both directions.
#include "link/PacketCommands.h"
#include "link/PacketIds.h"
#include "link/PacketMaintenance.h"
#include "link/PacketMeasurement.h"
#include "link/PacketRds.h"
#include "link/PacketSession.h"
