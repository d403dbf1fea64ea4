#pragma once
// The receivers a qm7100-config run works on: one from the command line, a list file, or a
// group of the registry database.
#include "ConfigArgs.h"
#include "config/TConfigSession.h"
#include <vector>

// Fills out; false with the reason (and the exit status to use).
bool LoadTargets(const ConfigArgs& args, std::vector<TConfigTarget>& out, QString* why, int* exit);
