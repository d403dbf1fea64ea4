#pragma once
// One receiver's health check: a headless session like the device window's, the maintenance
// page's state fed with its packets, and an end once every reading is in, the session fails or
// time runs out.
#include "config/THealthReport.h"
#include "monitor/TDeviceSession.h"
#include <QTimer>
#include <functional>
#include <memory>

class TDev;
class TDevManager;
class TDeviceConfig;
class THeadlessDeviceForm;

class HealthProbe {
public:
    HealthProbe(TDevManager& registry, const TDeviceConfig& record, int timeoutSeconds);
    ~HealthProbe();

    void Start();
    bool Done() const { return m_done; }
    // The receiver's JSON object with its verdict; call once Done.
    QJsonObject Report(const THealthLimits& limits) const;
    THealthLevel Level(const THealthLimits& limits) const;
    std::function<void()> OnDone;

private:
    bool Complete() const;
    void Finish(const QString& problem);

    TDevManager& m_registry;
    TDev* m_dev = nullptr;
    THeadlessDeviceForm* m_form = nullptr;
    TMaintenanceState m_state;
    // The zone the receiver's clock reads in, from its general settings section.
    std::optional<TReceiverZone> m_zone;
    bool m_askedGeneral = false, m_hasGeneral = false;
    QTimer m_timeout;
    QTimer m_close;      // closes the link outside the packet handler that finished
    QTimer m_closeGuard; // leaves should the close never report
    QString m_serial, m_alias, m_address;
    QString m_problem; // why the readings are missing, empty when complete
    bool m_done = false;
    bool m_closing = false;
    QDateTime m_at;
};
