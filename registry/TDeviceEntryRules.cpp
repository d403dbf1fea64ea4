/*
 * Checks the fields gathered by the device dialog and returns the first failing check as a field
 * and message, or a default TEntryCheck whose field is None when all pass. The order is fixed:
 * required fields, ranges and lengths, then the serial and FTP fields when adding, then duplicates
 * against a list of known devices. KnownDevices builds that list either from the live TDevManager
 * or by decoding stored records, so the same duplicate rules work with or without a loaded
 * registry.
 */
#include "registry/TDeviceEntryRules.h"
#include "registry/TDevManager.h"
#include "registry/TDM.h"
#include "registry/TDeviceConfig.h"

namespace {
TEntryCheck Fail(TEntryField field, const char* message, int a = 0, int b = 0)
{
    return TEntryCheck{field, message, a, b};
}
} // namespace

TEntryCheck CheckDeviceEntry(const TDeviceEntry& e, bool editMode, const std::vector<TKnownDevice>* known, const TDev* edited)
{
    if (e.Group.isEmpty())
        return Fail(TEntryField::Groups, "Please Specify Group");
    if (e.Alias.isEmpty())
        return Fail(TEntryField::Name, "Please Specify Alias");
    if (e.FirstOctet < MinIPFirstOctet || e.FirstOctet > MaxIPFirstOctet)
        return Fail(TEntryField::IP, "Please specify a value between %d and %d", MinIPFirstOctet, MaxIPFirstOctet);
    if (e.Alias.size() > MaxAliasLength)
        return Fail(TEntryField::Name, "Alias is too Long");
    if (e.DataPort < MinEntryPort || e.DataPort > MaxEntryPort)
        return Fail(TEntryField::DataPort, "Please specify a value between %d and %d", MinEntryPort, MaxEntryPort);
    if (e.StatusPort < MinEntryPort || e.StatusPort > MaxEntryPort)
        return Fail(TEntryField::StatusPort, "Please specify a value between %d and %d", MinEntryPort, MaxEntryPort);
    if (e.DataPort == e.StatusPort)
        return Fail(TEntryField::StatusPort, "Identical Ports are not allowed!");
    // Lengths count QString characters, so both passwords must have between 4 and 16 characters.
    if (e.Password.size() < 4)
        return Fail(TEntryField::Password, "Password is too Short");
    if (e.Password.size() > MaxPasswordLength)
        return Fail(TEntryField::Password, "Password is too Long");
    // The serial and FTP fields are checked only when adding; in edit mode they are not validated
    // here at all.
    if (!editMode) {
        if (e.Serial.size() != SerialLength)
            return Fail(TEntryField::Serial, "Please Specify Unique Serial");
        if (e.FTPUser.isEmpty())
            return Fail(TEntryField::FTPUser, "Please Specify FTP User");
        if (e.FTPUser.size() > MaxFTPUserLength)
            return Fail(TEntryField::FTPUser, "FTP User is too Long");
        if (e.FTPPassword.size() < 4)
            return Fail(TEntryField::FTPPassword, "FTP Password is too Short");
        if (e.FTPPassword.size() > MaxPasswordLength)
            return Fail(TEntryField::FTPPassword, "FTP Password is too Long");
    }
    // Without a list, the duplicate checks are skipped and an entry that got this far passes.
    if (!known)
        return {};
    // Serials are compared after upper-casing both sides, so "ab12cd34" clashes with "AB12CD34".
    const QString serial = e.Serial.toUpper();
    for (const TKnownDevice& d : *known) {
        if (!editMode && d.Serial.toUpper() == serial)
            return Fail(TEntryField::Serial, "Device with same Serial already exists!");
        if (editMode && d.Dev == edited)
            continue;
        // Ports clash across both kinds. A known device on the same IP with data port 5000 blocks
        // a new status port of 5000 as well as a new data port of 5000.
        if (d.IP != e.IP)
            continue;
        if (d.DataPort == e.DataPort || d.DataPort == e.StatusPort)
            return Fail(TEntryField::DataPort, "Device with same IP and Port already exists!");
        if (d.StatusPort == e.DataPort || d.StatusPort == e.StatusPort)
            return Fail(TEntryField::StatusPort, "Device with same IP and Port already exists!");
    }
    return {};
}

std::vector<TKnownDevice> KnownDevices(const TDevManager& registry)
{
    std::vector<TKnownDevice> known;
    for (int i = 0; i < registry.Count(); ++i) {
        const TDev* d = registry.Devices(i);
        // Devices without a config are left out of the duplicate checks.
        const TDeviceConfig* c = d->Config();
        if (!c)
            continue;
        known.push_back({d, c->Serial(), c->IP(), c->DataPort(), c->StatusPort()});
    }
    return known;
}

std::vector<TKnownDevice> KnownDevices(const std::vector<TDeviceDescr>& stored)
{
    std::vector<TKnownDevice> known;
    for (const TDeviceDescr& d : stored) {
        // Each stored record is decoded into a fresh config. Dev stays null, so in edit mode these
        // entries are skipped only when edited is also null.
        TDeviceConfig c;
        c.FromBytes(d.Config);
        known.push_back({nullptr, c.Serial(), c.IP(), c.DataPort(), c.StatusPort()});
    }
    return known;
}
