#pragma once
// The demo registry's map: a small made-up region (land, a lake, a river, roads and towns)
// drawn pixel by pixel, so the demo needs no artwork from outside.
#include "map/TMapCanvas.h"

TMapCanvas DemoPicture();
