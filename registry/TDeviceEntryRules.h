#pragma once
// The checks the device edit dialog makes before it lets OK close it. GUI-free: the dialog
// gathers its fields into a TDeviceEntry, and a failure names the field to point at and the
// untranslated message.
#include <QString>
#include <cstdint>
#include <vector>

class TDevManager;
class TDev;
struct TDeviceDescr;

struct TDeviceEntry {
    QString Group;     // the group box's text
    QString Alias;
    QString Serial;
    int FirstOctet = 0; // the address's first field as typed
    uint32_t IP = 0;
    int DataPort = 0;
    int StatusPort = 0;
    QString FTPUser;
    QString FTPPassword;
    QString Password;
    int Mode = 0;       // 0 Monitor, 1 Logger
};

enum class TEntryField { None, Groups, Name, IP, DataPort, StatusPort, Password, Serial, FTPUser, FTPPassword };

struct TEntryCheck {
    TEntryField Field = TEntryField::None;
    const char* Message = nullptr; // untranslated; a printf format when Args are used
    int Arg1 = 0;
    int Arg2 = 0;
    bool Ok() const { return Field == TEntryField::None; }
};

// What the duplicate checks need to know of one registered device.
struct TKnownDevice {
    const TDev* Dev = nullptr;
    QString Serial;
    uint32_t IP = 0;
    int DataPort = 0;
    int StatusPort = 0;
};

std::vector<TKnownDevice> KnownDevices(const TDevManager& registry);
// The same from the stored records, for callers that do not load the registry.
std::vector<TKnownDevice> KnownDevices(const std::vector<TDeviceDescr>& stored);

// known == nullptr skips the duplicate checks; in edit mode `edited` is left out of them.
TEntryCheck CheckDeviceEntry(const TDeviceEntry& entry, bool editMode,
                             const std::vector<TKnownDevice>* known, const TDev* edited);

constexpr int MinIPFirstOctet = 1;
constexpr int MaxIPFirstOctet = 233;
// What the dialog's fields can hold; anything else entered elsewhere could not be edited back.
constexpr int MinEntryPort = 1024;
constexpr int MaxEntryPort = 65535;
constexpr int MaxAliasLength = 255;
constexpr int SerialLength = 8;
constexpr int MaxFTPUserLength = 16;
constexpr int MaxPasswordLength = 16; // the device and the FTP password alike
