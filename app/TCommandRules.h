#pragma once
// The main window's commands: names, captions, hints and pictures, and when each is enabled.
// GUI-free so the rules can be checked without a window.
#include "link/TConnStatus.h"
#include <array>
#include <cstdint>

enum TCommand : int {
    acNewGroup, acEditGroup, acRemoveGroup, acGroupConnect, acDownloadGroup, acMoveUpGroup, acMoveDownGroup,
    acNewDevice, acEditDevice, acRemoveDevice, acMoveUpDevice, acMoveDownDevice, acViewDevice, acLockDevice,
    acConnectDevice, acLocateDevice, acDownloadDevice, acLogManagerView, acDownloadAll,
    acZoomInMap, acMap100, acZoomOutMap, acColorMap, acNewMap, acClearMap,
    acSettings, acAbout, acHelp, acExit,
    acCount
};

struct TCommandSpec {
    TCommand Id;
    const char* Name;    // "_ac_NewGroup"
    const char* Caption; // untranslated
    const char* Hint;    // nullptr: the caption; "" none
    int Image;           // picture number, -1 none
};

const TCommandSpec& CommandSpec(TCommand c);

// What the commands look at: the tree's selection and the map.
struct TSelectionInfo {
    int Level = -1; // -1 nothing, 0 group, 1 device
    bool HasPrevSibling = false;
    bool HasNextSibling = false;
    bool DeviceLocked = false;
    bool DeviceConnected = false;
};

struct TMapInfo {
    bool PictureLoaded = false;
    int Zoom = 100;
    int MinZoom = 20;
    int MaxZoom = 300;
    bool Grayscale = false;
    int OffsetX = 0;
    int OffsetY = 0;
};

// The commands whose caption, hint and picture switch with the state.
struct TSwitchingCaption {
    const char* Caption;
    int Image;
};

struct TCommandState {
    std::array<bool, acCount> Enabled{};
    TSwitchingCaption Lock{};
    TSwitchingCaption Connect{};
    TSwitchingCaption Color{};
};

TCommandState CommandState(const TSelectionInfo& sel, const TMapInfo& map);

// The map marker's colour (0x00BBGGRR) for a device's link status: green when connected, red
// when the link ended or failed, aqua otherwise.
uint32_t MarkerColor(TConnStatus status);
