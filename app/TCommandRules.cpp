/*
 * Gives each main-window command its fixed spec, works out from a selection and map snapshot which
 * commands are enabled and what the three switching commands show, and picks a map marker colour
 * from a link status. CommandSpec indexes a static table. CommandState starts with every command
 * enabled and narrows only those that depend on the selection or the map. The three functions
 * share no state.
 */
#include "app/TCommandRules.h"
#include "link/Translate.h"

namespace {
// The table is indexed directly by TCommand, so entry k must carry Id k and the entries must
// follow the enum's order; a shifted entry would give a command another one's caption and picture.
// Hint nullptr falls back to the caption, "" means no hint, and Image -1 means no picture.
const TCommandSpec kSpecs[acCount] = {
    {acNewGroup, "_ac_NewGroup", N_("New Group"), nullptr, 25},
    {acEditGroup, "_ac_EditGroup", N_("Edit Group"), nullptr, 27},
    {acRemoveGroup, "_ac_RemoveGroup", N_("Remove Group"), nullptr, 26},
    {acGroupConnect, "_ac_GroupConnect", N_("Connect Group"), N_("Connect to first available Device in Group"), 30},
    {acDownloadGroup, "_ac_DownloadGroup", N_("Download Group"), nullptr, 31},
    {acMoveUpGroup, "_ac_MoveUpGroup", N_("Move Group Up"), nullptr, 28},
    {acMoveDownGroup, "_ac_MoveDownGroup", N_("Move Group Down"), nullptr, 29},
    {acNewDevice, "_ac_NewDevice", N_("New Device"), nullptr, 1},
    {acEditDevice, "_ac_EditDevice", N_("Edit Device"), nullptr, 2},
    {acRemoveDevice, "_ac_RemoveDevice", N_("Remove Device"), nullptr, 3},
    {acMoveUpDevice, "_ac_MoveUpDevice", N_("Move Device Up"), nullptr, 9},
    {acMoveDownDevice, "_ac_MoveDownDevice", N_("Move Device Down"), nullptr, 10},
    {acViewDevice, "_ac_ViewDevice", N_("View Device"), nullptr, 5},
    {acLockDevice, "_ac_LockDevice", N_("Lock Device Position"), nullptr, 7},
    {acConnectDevice, "_ac_ConnectDevice", N_("Connect Device"), nullptr, 12},
    {acLocateDevice, "_ac_LocateDevice", N_("Locate Device"), N_("Locate Device on Map"), 6},
    {acDownloadDevice, "_ac_DownloadDevice", N_("Download Device"), nullptr, 33},
    {acLogManagerView, "_ac_LogManagerView", N_("View LOG Manager"), nullptr, 32},
    {acDownloadAll, "_ac_DownloadAll", N_("Download All"), "", -1},
    {acZoomInMap, "_ac_ZoomInMap", N_("Zoom In"), nullptr, 20},
    {acMap100, "_ac_100Map", N_("1:1"), "", -1},
    {acZoomOutMap, "_ac_ZoomOutMap", N_("Zoom Out"), nullptr, 21},
    {acColorMap, "_ac_ColorMap", N_("Grayscale Map"), nullptr, 18},
    {acNewMap, "_ac_NewMap", N_("New Map"), nullptr, 16},
    {acClearMap, "_ac_ClearMap", N_("Clear Map"), nullptr, 17},
    {acSettings, "_ac_Settings", N_("Settings"), nullptr, 22},
    {acAbout, "_ac_About", N_("About"), nullptr, 14},
    {acHelp, "_ac_Help", N_("Help Contents"), nullptr, 13},
    {acExit, "_ac_Exit", N_("Exit"), nullptr, 23},
};
} // namespace

const TCommandSpec& CommandSpec(TCommand c)
{
    // There is no range check: c must lie below acCount.
    return kSpecs[c];
}

TCommandState CommandState(const TSelectionInfo& s, const TMapInfo& m)
{
    TCommandState st;
    auto& e = st.Enabled;
    // Level is -1 for nothing, 0 for a group and 1 for a device, so "any" is true for either kind
    // of node.
    const bool any = s.Level >= 0;
    const bool group = s.Level == 0;
    const bool device = s.Level == 1;
    e.fill(true); // everything not listed below is always available

    // Edit, Connect and Download Group accept a device selection as well, while Remove and the
    // moves need a group itself.
    e[acEditGroup] = any;
    e[acRemoveGroup] = group;
    e[acGroupConnect] = any;
    e[acDownloadGroup] = any;
    // A move also needs a sibling on that side, so the first group of the tree has Move Group Up
    // disabled.
    e[acMoveUpGroup] = group && s.HasPrevSibling;
    e[acMoveDownGroup] = group && s.HasNextSibling;
    for (TCommand c : {acEditDevice, acRemoveDevice, acViewDevice, acLockDevice, acConnectDevice, acLocateDevice, acDownloadDevice})
        e[c] = device;
    e[acMoveUpDevice] = device && s.HasPrevSibling;
    e[acMoveDownDevice] = device && s.HasNextSibling;

    // The comparisons are strict: with the default limits of 20 and 300, Zoom In turns off at a
    // zoom of 300 and Zoom Out at 20.
    e[acZoomInMap] = m.PictureLoaded && m.Zoom < m.MaxZoom;
    e[acMap100] = m.PictureLoaded;
    e[acZoomOutMap] = m.PictureLoaded && m.MinZoom < m.Zoom;
    e[acColorMap] = m.PictureLoaded;

    // && binds tighter than ?:, so the Unlock caption appears only when a device is selected and
    // locked; a group or empty selection shows the Lock caption with picture 7, the same as the
    // spec table.
    st.Lock = device && s.DeviceLocked ? TSwitchingCaption{N_("Unlock Device Position"), 8} : TSwitchingCaption{N_("Lock Device Position"), 7};
    st.Connect = device && s.DeviceConnected ? TSwitchingCaption{N_("Disconnect Device"), 11} : TSwitchingCaption{N_("Connect Device"), 12};
    // The caption names the switch still available: a grayscale map offers "Color Map" with
    // picture 19.
    st.Color = m.Grayscale ? TSwitchingCaption{N_("Color Map"), 19} : TSwitchingCaption{N_("Grayscale Map"), 18};
    return st;
}

uint32_t MarkerColor(TConnStatus status)
{
    if (status == stConnected)
        return 0x0000FF00;
    // Every status whose value lies from stSocketError to stUnableToConnect inclusive counts as
    // failed, so this depends on the order of TConnStatus.
    if (status == stDisconnected || (status >= stSocketError && status <= stUnableToConnect))
        return 0x000000FF;
    return 0x00FFFF00;
}
