/*
 * Builds, shows and applies the device settings dialog for a device window. Preparation lets a
 * Logger receiver's scheduler check keep the dialog closed and commits the scheduler's pending
 * edits. The store's sections are loaded into the dialog only when every section has arrived.
 * Applying writes the dialog into the device record, then, for a Logger with a loaded device page
 * and a complete store, commits the edited sections and copies the receiver's access password into
 * the record before saving it.
 */
#include "config/ui/DeviceSettingsDialog.h"
#include "config/MailDefaults.h"
#include "config/MaintenancePasswords.h"
#include "config/SettingsFields.h"
#include "config/ui/TDevicePage.h"
#include "config/ui/TDeviceSettingsForm.h"
#include "config/ui/TDeviceSettingsPart.h"
#include "link/PacketCommands.h"
#include "monitor/ui/TDeviceForm.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include <QTabWidget>

namespace {

// True only for a device with a configuration in logger mode; only such devices show the
// receiver's own settings.
bool Logger(const TDev* dev) { return dev && dev->Config() && dev->Config()->Mode() == dmLogger; }

// The page that matches the window's active tab.
int PageOfTab(TDeviceForm& form)
{
    QWidget* tab = form.pcMain->currentWidget();
    if (tab == form.tabMPXDev)
        return TDeviceSettingsForm::pgVisuals;
    if (tab == form.tabFMSpectrum)
        return TDeviceSettingsForm::pgSpectrum;
    if (tab == form.tabBandAnalyzer)
        return TDeviceSettingsForm::pgBandAnalyzer;
    if (tab == form.tabScheduler)
        return TDeviceSettingsForm::pgDevice;
    // Any other tab opens the presets page.
    return TDeviceSettingsForm::pgPresets;
}

} // namespace

bool PrepareDeviceSettings(TDeviceForm& form, TDeviceSettingsForm& dialog)
{
    TDev* dev = form.GetDevice();
    TDeviceSettingsPart* part = TDeviceSettingsPart::Of(form);
    const bool logger = Logger(dev) && part;
    if (logger) {
        // A failed scheduler check keeps the dialog closed.
        if (!part->ValidateScheduler())
            return false;
        // Pending scheduler edits are committed before the dialog copies the sections, so the
        // dialog starts from what is being uploaded.
        if (part->Store().AllReceived() && part->Store().AnyChanged()) {
            part->Store().Commit();
            part->RefreshSchedulerView();
        }
    }
    // Without a Logger and its part the device page is hidden. A Logger whose store is incomplete
    // keeps the page but gets no sections and no store.
    if (!logger)
        dialog.HideDevicePage();
    else if (part->Store().AllReceived()) {
        dialog.LoadDeviceSections(part->Store());
        dialog.SetStore(&part->Store());
    }
    // 0 stands in when the device has no configuration.
    dialog.SetDeviceIP(dev && dev->Config() ? dev->Config()->IP() : 0);
    if (dev && dev->Config())
        dialog.LoadSettings(*dev->Config());
    dialog.SelectPageByTag(PageOfTab(form));

    // The keep-alive is wired only when the window has a settings part.
    if (part)
        dialog.SendKeepAlive = [part] { part->Link().SendKeepAlive(); };
    // The clock packet is sent only while the device is connected; otherwise the call does
    // nothing.
    dialog.SendClock = [dev](uint32_t utc) {
        if (dev && dev->IsConnected())
            dev->SendBytes(TSetClockPacket {utc}.Build());
    };
    return true;
}

void ApplyDeviceSettings(TDeviceForm& form, const TDeviceSettingsForm& dialog)
{
    TDev* dev = form.GetDevice();
    TDeviceConfig* config = dev ? dev->Config() : nullptr;
    if (!config)
        return;
    dialog.StoreSettings(*config);
    form.ApplyDeviceRecord();
    TDeviceSettingsPart* part = TDeviceSettingsPart::Of(form);
    // Sections are written back only when the dialog loaded them and the store is complete,
    // matching the case in which PrepareDeviceSettings loaded them.
    if (Logger(dev) && part && dialog.Device->Loaded() && part->Store().AllReceived()) {
        TRemoteSettings& store = part->Store();
        dialog.StoreDeviceSections(store);
        store.Commit();
        part->RefreshSchedulerView();
        // The receiver's access password is the one the program logs in with.
        const QJsonValue password = SettingsFields::Get(store, QStringLiteral("1"), QStringLiteral("access_password"));
        // A missing or non-string value leaves the record's password as it was.
        if (password.isString())
            config->SetPassword(password.toString());
    }
    form.DoRequest(2); // save the device record
}

void OpenDeviceSettings(TDeviceForm& form)
{
    const TMailDefaults mail = ReadMailDefaults(MaintenanceIniFile(TDeviceFormServices::Get().ProgramDir()));
    TDeviceSettingsForm dialog(form.GetDevice(), mail, &form);
    if (!PrepareDeviceSettings(form, dialog))
        return;
    if (dialog.exec() == QDialog::Accepted)
        ApplyDeviceSettings(form, dialog);
}
