/*
 * Table-driven tests of CheckDeviceEntry, which checks a device entry and returns the first
 * failing field, a message format and, for range failures, the two bounds. Valid() builds an entry
 * that passes every check, and each case applies one change and names the field and message it
 * expects, or None for a pass. The second test passes a list of known devices and the device being
 * edited, to check for serial and port clashes.
 */
#include "registry/TDeviceEntryRules.h"
#include <gtest/gtest.h>
#include <functional>

namespace {
// Passes every check: the ports differ and lie within 1024..65535, both passwords have 4
// characters, and the serial has 8.
TDeviceEntry Valid()
{
    TDeviceEntry e;
    e.Group = QStringLiteral("North");
    e.Alias = QStringLiteral("Tower 1");
    e.Serial = QStringLiteral("abcd1234");
    e.FirstOctet = 192;
    e.IP = 0xC0A80115;
    e.DataPort = 1050;
    e.StatusPort = 1100;
    e.FTPUser = QStringLiteral("logs");
    e.FTPPassword = QStringLiteral("ftp1");
    e.Password = QStringLiteral("pass");
    return e;
}

// One table row: a change applied to a valid entry, the mode, and the expected field; a null
// message means the message is not compared.
struct Case {
    const char* name;
    std::function<void(TDeviceEntry&)> change;
    bool editMode;
    TEntryField field;
    const char* message;
};
} // namespace

TEST(DeviceEntryRules, EachCheckNamesItsFieldAndMessage)
{
    // Limits traced by the table: first octet 1..233, ports 1024..65535, password and FTP password
    // 4..16 characters, FTP user 1..16, alias at most 255; a seven-character serial fails.
    const Case cases[] = {
        {"valid", [](TDeviceEntry&) {}, false, TEntryField::None, nullptr},
        {"no group", [](TDeviceEntry& e) { e.Group.clear(); }, false, TEntryField::Groups, "Please Specify Group"},
        {"no alias", [](TDeviceEntry& e) { e.Alias.clear(); }, false, TEntryField::Name, "Please Specify Alias"},
        {"octet 0", [](TDeviceEntry& e) { e.FirstOctet = 0; }, false, TEntryField::IP, "Please specify a value between %d and %d"},
        {"octet 234", [](TDeviceEntry& e) { e.FirstOctet = 234; }, false, TEntryField::IP, "Please specify a value between %d and %d"},
        {"octet 233", [](TDeviceEntry& e) { e.FirstOctet = 233; e.IP = 0xE9FFFFFF; }, false, TEntryField::None, nullptr},
        {"same ports", [](TDeviceEntry& e) { e.DataPort = 1100; }, false, TEntryField::StatusPort, "Identical Ports are not allowed!"},
        {"password 3", [](TDeviceEntry& e) { e.Password = QStringLiteral("abc"); }, false, TEntryField::Password, "Password is too Short"},
        {"password 4", [](TDeviceEntry& e) { e.Password = QStringLiteral("abcd"); }, false, TEntryField::None, nullptr},
        {"serial 7", [](TDeviceEntry& e) { e.Serial = QStringLiteral("ABC1234"); }, false, TEntryField::Serial, "Please Specify Unique Serial"},
        {"no ftp user", [](TDeviceEntry& e) { e.FTPUser.clear(); }, false, TEntryField::FTPUser, "Please Specify FTP User"},
        {"ftp password 3", [](TDeviceEntry& e) { e.FTPPassword = QStringLiteral("abc"); }, false, TEntryField::FTPPassword, "FTP Password is too Short"},
        // Edit mode does not look at serial and FTP fields.
        {"edit: serial, ftp", [](TDeviceEntry& e) { e.Serial.clear(); e.FTPUser.clear(); e.FTPPassword.clear(); }, true, TEntryField::None, nullptr},
        {"edit: password", [](TDeviceEntry& e) { e.Password.clear(); }, true, TEntryField::Password, "Password is too Short"},
        // Limits of the dialog's fields, so that what other entry points store can be edited back.
        {"data port 1023", [](TDeviceEntry& e) { e.DataPort = 1023; }, false, TEntryField::DataPort, "Please specify a value between %d and %d"},
        {"status port 65536", [](TDeviceEntry& e) { e.StatusPort = 65536; }, false, TEntryField::StatusPort, "Please specify a value between %d and %d"},
        {"ports 1024, 65535", [](TDeviceEntry& e) { e.DataPort = 1024; e.StatusPort = 65535; }, false, TEntryField::None, nullptr},
        {"alias 256", [](TDeviceEntry& e) { e.Alias = QString(256, u'a'); }, false, TEntryField::Name, "Alias is too Long"},
        {"ftp user 17", [](TDeviceEntry& e) { e.FTPUser = QString(17, u'u'); }, false, TEntryField::FTPUser, "FTP User is too Long"},
        {"ftp user 16", [](TDeviceEntry& e) { e.FTPUser = QString(16, u'u'); }, false, TEntryField::None, nullptr},
        {"password 17", [](TDeviceEntry& e) { e.Password = QString(17, u'p'); }, false, TEntryField::Password, "Password is too Long"},
        {"ftp password 17", [](TDeviceEntry& e) { e.FTPPassword = QString(17, u'p'); }, false, TEntryField::FTPPassword, "FTP Password is too Long"},
        {"edit: long stored ftp user", [](TDeviceEntry& e) { e.FTPUser = QString(40, u'u'); }, true, TEntryField::None, nullptr},
        // The first failing check wins.
        {"group before alias", [](TDeviceEntry& e) { e.Group.clear(); e.Alias.clear(); }, false, TEntryField::Groups, "Please Specify Group"},
    };
    for (const Case& c : cases) {
        TDeviceEntry e = Valid();
        c.change(e);
        const TEntryCheck r = CheckDeviceEntry(e, c.editMode, nullptr, nullptr);
        EXPECT_EQ(r.Field, c.field) << c.name;
        // Passing cases carry no message, so for them only the field is compared.
        if (c.message)
            EXPECT_STREQ(r.Message, c.message) << c.name;
    }
    // A range failure carries its bounds in Arg1 and Arg2: for the first octet, 1 and 233.
    const TEntryCheck range = CheckDeviceEntry([] { auto e = Valid(); e.FirstOctet = 0; return e; }(), false, nullptr, nullptr);
    EXPECT_EQ(range.Arg1, 1);
    EXPECT_EQ(range.Arg2, 233);
}

TEST(DeviceEntryRules, DuplicateChecks)
{
    // Addresses used only as identities; edited marks the second known device as the one under
    // edit.
    const TDev* other = reinterpret_cast<const TDev*>(0x10);
    const TDev* edited = reinterpret_cast<const TDev*>(0x20);
    const std::vector<TKnownDevice> known = {
        {other, QStringLiteral("XYZ00001"), 0xC0A80115, 2000, 2100},
        {edited, QStringLiteral("ABCD1234"), 0x0A000001, 1050, 1100},
    };
    // A clash needs the same IP: DataPort is reported when either port equals their data port, and
    // StatusPort when either equals their status port.
    struct Dup {
        const char* name;
        QString serial;
        uint32_t ip;
        int data, status;
        bool edit;
        TEntryField field;
    } cases[] = {
        {"serial, case-insensitive", QStringLiteral("xyz00001"), 0x01010101, 1050, 1100, false, TEntryField::Serial},
        {"data port = their data port", QStringLiteral("NEW00001"), 0xC0A80115, 2000, 1100, false, TEntryField::DataPort},
        {"status port = their data port", QStringLiteral("NEW00001"), 0xC0A80115, 1050, 2000, false, TEntryField::DataPort},
        {"data port = their status port", QStringLiteral("NEW00001"), 0xC0A80115, 2100, 1100, false, TEntryField::StatusPort},
        {"same IP, unused ports", QStringLiteral("NEW00001"), 0xC0A80115, 1050, 1100, false, TEntryField::None},
        {"other IP, same ports", QStringLiteral("NEW00001"), 0xC0A80116, 2000, 2100, false, TEntryField::None},
        {"edit skips itself", QString(), 0x0A000001, 1050, 1100, true, TEntryField::None},
        {"edit ignores serials", QStringLiteral("XYZ00001"), 0x0A000001, 1050, 1100, true, TEntryField::None},
        {"edit still checks others", QString(), 0xC0A80115, 1050, 2100, true, TEntryField::StatusPort},
    };
    for (const Dup& c : cases) {
        TDeviceEntry e = Valid();
        // An empty serial in the table keeps the serial from Valid().
        e.Serial = c.serial.isEmpty() ? e.Serial : c.serial;
        e.IP = c.ip;
        e.DataPort = c.data;
        e.StatusPort = c.status;
        // In edit mode the edited device's own row is skipped and serials are not compared, but
        // clashes with other devices are still checked.
        const TEntryCheck r = CheckDeviceEntry(e, c.edit, &known, edited);
        EXPECT_EQ(r.Field, c.field) << c.name;
    }
}
