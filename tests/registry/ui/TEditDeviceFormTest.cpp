#include "app/ui/TIcons.h"
#include "map/ui/TBalloon.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include "registry/ui/TEditDeviceForm.h"
#include "registry/ui/TIPEdit.h"
#include "support/Ui.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <gtest/gtest.h>

namespace {
class EditDeviceFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitResources();
        auto g = std::make_unique<TDeviceGroup>();
        g->ID = 5;
        g->Name = QStringLiteral("North");
        group = registry.AddGroup(std::move(g));
        auto dev = std::make_unique<TDev>();
        auto cfg = std::make_unique<TDeviceConfig>();
        SetDeviceDefaults(*cfg);
        cfg->SetGroupID(5);
        cfg->SetAlias(QStringLiteral("Existing"));
        cfg->SetSerial(QStringLiteral("EXIST001"));
        cfg->SetIP(0x0A000001);
        cfg->SetDataPort(1050);
        cfg->SetStatusPort(1100);
        cfg->SetMode(1);
        cfg->SetFTPUser(QStringLiteral("logs"));
        cfg->SetPassword(QStringLiteral("stored"));
        dev->SetConfig(std::move(cfg));
        existing = registry.Add(std::move(dev));

        form.SetGroups({{group->Name, group}});
        form.SetRegistry(&registry);
        form.show();
        ASSERT_TRUE(qmtest::WaitExposed(&form));
    }
    // A complete, valid new device.
    void FillValid()
    {
        form.cbGroups->setCurrentIndex(0);
        form.edName->setText(QStringLiteral("Tower"));
        form.edSerial->setText(QStringLiteral("TOWER001"));
        form.edIP->SetText(QStringLiteral("10.0.0.2"));
        form.edDataPort->setValue(1050);
        form.edStatusPort->setValue(1100);
        form.edFTPUser->setText(QStringLiteral("qm"));
        form.edFTPPassword->setText(QStringLiteral("ftp1"));
        form.edPassword->setText(QStringLiteral("pass"));
    }

    TDevManager registry;
    TDeviceGroup* group = nullptr;
    TDev* existing = nullptr;
    TEditDeviceForm form;
};
} // namespace

TEST_F(EditDeviceFormTest, StartsWithTheDefaults)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("New Device"));
    EXPECT_EQ(form.edIP->Text(), QStringLiteral("192.168.1.21"));
    EXPECT_EQ(form.edDataPort->value(), 1050);
    EXPECT_EQ(form.edStatusPort->value(), 1100);
    EXPECT_EQ(form.edDataPort->minimum(), 1024);
    EXPECT_EQ(form.edDataPort->maximum(), 65535);
    EXPECT_EQ(form.cbMode->currentText(), QStringLiteral("Monitor"));
    EXPECT_EQ(form.cbMode->count(), 2);
    EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.cbGroups->currentIndex(), -1);
}

TEST_F(EditDeviceFormTest, EachRefusalPointsAtItsFieldAndKeepsTheDialogOpen)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        QWidget* field;
        QString message;
    } cases[] = {
        {"no group", [&] { form.cbGroups->setCurrentIndex(-1); form.cbGroups->setEditText(QString()); }, form.cbGroups, QStringLiteral("Please Specify Group")},
        {"no alias", [&] { form.edName->clear(); }, form.edName, QStringLiteral("Please Specify Alias")},
        {"first octet 0", [&] { form.edIP->SetText(QStringLiteral("0.1.2.3")); }, form.edIP, QStringLiteral("Please specify a value between 1 and 233")},
        {"first octet 234", [&] { form.edIP->SetText(QStringLiteral("234.1.2.3")); }, form.edIP, QStringLiteral("Please specify a value between 1 and 233")},
        {"same ports", [&] { form.edDataPort->setValue(1100); }, form.edStatusPort, QStringLiteral("Identical Ports are not allowed!")},
        {"password 3", [&] { form.edPassword->setText(QStringLiteral("abc")); }, form.edPassword, QStringLiteral("Password is too Short")},
        {"serial 7", [&] { form.edSerial->setText(QStringLiteral("TOWER01")); }, form.edSerial, QStringLiteral("Please Specify Unique Serial")},
        {"no ftp user", [&] { form.edFTPUser->clear(); }, form.edFTPUser, QStringLiteral("Please Specify FTP User")},
        {"ftp password 3", [&] { form.edFTPPassword->setText(QStringLiteral("abc")); }, form.edFTPPassword, QStringLiteral("FTP Password is too Short")},
        {"same serial", [&] { form.edSerial->setText(QStringLiteral("exist001")); }, form.edSerial, QStringLiteral("Device with same Serial already exists!")},
        {"same IP, data port taken", [&] { form.edIP->SetText(QStringLiteral("10.0.0.1")); form.edStatusPort->setValue(1200); }, form.edDataPort,
         QStringLiteral("Device with same IP and Port already exists!")},
        {"same IP, data port = its status port", [&] { form.edIP->SetText(QStringLiteral("10.0.0.1")); form.edDataPort->setValue(1100); form.edStatusPort->setValue(1200); },
         form.edStatusPort, QStringLiteral("Device with same IP and Port already exists!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillValid();
        c.spoil();
        const QString alias = form.edName->text();
        form.accept();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), 0);
        EXPECT_TRUE(form.ErrorBalloon()->isVisible());
        EXPECT_EQ(form.ErrorBalloon()->AnchorControl(), c.field);
        EXPECT_EQ(form.ErrorBalloon()->Caption(), QStringLiteral("Error"));
        EXPECT_EQ(form.ErrorBalloon()->HideAfter, 5000);
        EXPECT_EQ(form.ErrorLabel()->text(), c.message);
        EXPECT_EQ(form.edName->text(), alias); // entries stay as typed
    }
    // The same IP with two ports the other device does not use is fine.
    FillValid();
    form.edIP->SetText(QStringLiteral("10.0.0.1"));
    form.edDataPort->setValue(2000);
    form.edStatusPort->setValue(2100);
    form.accept();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
}

TEST_F(EditDeviceFormTest, AtMostSixteenCharactersCanBeTyped)
{
    FillValid();
    form.edPassword->clear();
    form.edPassword->setFocus();
    ASSERT_TRUE(qmtest::WaitActive(&form));
    form.edPassword->setFocus();
    qmtest::Type(QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(form.edPassword->text(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(form.edSerial->maxLength(), 8);
    EXPECT_EQ(form.edName->maxLength(), 255);
}

TEST_F(EditDeviceFormTest, EditModeLoadsTheDeviceButNotItsPasswords)
{
    form.SetMode(TEditDeviceForm::emEdit);
    form.LoadFromDevice(existing);
    form.SelectGroup(group);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Device"));
    EXPECT_FALSE(form.edSerial->isEnabled());
    EXPECT_EQ(form.edName->text(), QStringLiteral("Existing"));
    EXPECT_EQ(form.edIP->Text(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(form.cbMode->currentIndex(), 1);
    EXPECT_EQ(form.edFTPUser->text(), QStringLiteral("logs"));
    EXPECT_TRUE(form.edPassword->text().isEmpty());
    EXPECT_TRUE(form.edFTPPassword->text().isEmpty());
    EXPECT_EQ(form.SelectedGroup(), group);
    // Its own address is not a duplicate; FTP fields are not required when editing.
    form.edPassword->setText(QStringLiteral("pass"));
    form.accept();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
}

TEST_F(EditDeviceFormTest, TypedGroupNameMeansANewGroup)
{
    form.cbGroups->setEditText(QStringLiteral("Brand new"));
    EXPECT_EQ(form.SelectedGroup(), nullptr);
    EXPECT_EQ(form.GroupText(), QStringLiteral("Brand new"));
    form.cbGroups->setEditText(QStringLiteral("North"));
    EXPECT_EQ(form.SelectedGroup(), group);
}

// The field holds 16 characters; a longer stored user must not be cut by an edit that leaves it alone.
TEST_F(EditDeviceFormTest, EditKeepsALongStoredFtpUserUnlessItIsChanged)
{
    const QString longUser = QStringLiteral("a-very-long-ftp-user-name-from-the-database");
    existing->Config()->SetFTPUser(longUser);
    form.SetMode(TEditDeviceForm::emEdit);
    form.LoadFromDevice(existing);
    EXPECT_EQ(form.edFTPUser->text(), longUser.left(16));
    EXPECT_EQ(form.Entry().FTPUser, longUser);

    form.edFTPUser->setText(QStringLiteral("other"));
    EXPECT_EQ(form.Entry().FTPUser, QStringLiteral("other"));
    form.edFTPUser->clear();
    EXPECT_TRUE(form.Entry().FTPUser.isEmpty()) << "an empty field keeps the stored user later, by the edit rule";
}
