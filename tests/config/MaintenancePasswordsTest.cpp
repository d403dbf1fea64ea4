// The confirmation words for format and reset: the receiver maker's defaults, compared
// exactly, and a site's own words from the program's ini file.
#include "config/MaintenancePasswords.h"
#include "registry/TIniFile.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MaintenancePasswords, DefaultsMatchExactlyAndTheIniFileOverrides)
{
    QTemporaryDir dir;
    const QString ini = MaintenanceIniFile(dir.path());
    EXPECT_TRUE(ini.endsWith("/conf/qm7100.ini"));
    struct Case {
        TGuardedAction Action;
        const char* Entered;
        bool Match;
    };
    const Case cases[] = {
        {TGuardedAction::Format, "zb%yul", true},  {TGuardedAction::Format, "ZB%YUL", false},
        {TGuardedAction::Format, "zb%yul ", false}, {TGuardedAction::Format, "q!rov", false},
        {TGuardedAction::Format, "", false},       {TGuardedAction::Reset, "q!rov", true},
        {TGuardedAction::Reset, "Q!rov", false},   {TGuardedAction::Reset, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfirmationMatches(c.Action, QString::fromLatin1(c.Entered), ini), c.Match) << c.Entered;

    ASSERT_TRUE(TIniFile(ini).WriteString("Maintenance", "ResetPassword", "Site-Word"));
    EXPECT_TRUE(ConfirmationMatches(TGuardedAction::Reset, "Site-Word", ini));
    EXPECT_FALSE(ConfirmationMatches(TGuardedAction::Reset, "q!rov", ini));
    EXPECT_TRUE(ConfirmationMatches(TGuardedAction::Format, "zb%yul", ini));
    // An emptied setting does not turn the guard off.
    ASSERT_TRUE(TIniFile(ini).WriteString("Maintenance", "FormatPassword", ""));
    EXPECT_FALSE(ConfirmationMatches(TGuardedAction::Format, "", ini));
}
