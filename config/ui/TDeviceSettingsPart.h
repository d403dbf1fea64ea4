#pragma once
// The device window's share of the receiver's own configuration: the settings link over the
// window's session (retrieval after the login, the 5 s keep-alive and auto-save), the
// "Scheduler" page in tabScheduler, the "Check Set" messages, and the deviation unit that
// section "1" decides (RBDS receivers in percent). Attach once per window; owned by it.
#include "config/TSettingsLink.h"
#include <QObject>
#include <QWidget>
#include <functional>

class TDeviceForm;
class TSchedulerPage;

class TDeviceSettingsPart : public QObject {
public:
    static TDeviceSettingsPart* Attach(TDeviceForm& form);
    // The part attached to a window, or nullptr.
    static TDeviceSettingsPart* Of(TDeviceForm& form);

    TSettingsLink& Link() { return m_link; }
    TRemoteSettings& Store() { return m_link.Store(); }
    TSchedulerPage* Page() const { return m_page; }

    // Checks the plan before a commit; false shows the "Ambiguous" warning on the scheduler page.
    bool ValidateScheduler();
    void RefreshSchedulerView();
    // The RF meter and the thin RF bar: red up to the receiver's IF mute threshold and green
    // above while the mute is on; otherwise the device record's RF floor.
    void ApplyIfMuteZones();

    // The auto-save question after 300 s of pending edits; true uploads. The program sets a
    // countdown window; without one the window's message box asks.
    static void SetAutoSaveQuestion(std::function<bool(QWidget* owner, const QString& text)> ask);

private:
    explicit TDeviceSettingsPart(TDeviceForm& form);
    void Wire();
    void SchedulerShown();
    // Leaving the scheduler page with pending edits asks first; false keeps the page.
    bool LeaveScheduler();
    void AutoSaveDue();
    QString T(const char* s) const;

    TDeviceForm& m_form;
    TSettingsLink m_link;
    TSchedulerPage* m_page = nullptr;
    QWidget* m_lastPage = nullptr;
    bool m_switchingBack = false;
};
