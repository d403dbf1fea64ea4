#pragma once
// Settings as JSON documents, field by field, with the names of SettingsFields.h.
//
// Layout written by ToJson (and read back by Parse):
//   [ {"name": "1", "size": 100, "fields": {"site_name": "Ridge", "hold_time": 10, ...}},
//     {"name": "2To1", "size": 121, "fields": {"text": "..."}}, ...,
//     {"name": "4.0", "size": 16, "fields": {"frequency_mhz": 98.5, "active": true, ...}}, ... ]
// in catalogue order; with raw, each entry holds "hex" instead of "fields". Secret fields read
// "***" unless shown; a "***" in a document leaves the field as it is.
//
// A document to apply is that array, or an object {"sections": {"1": {"site_name": "X"},
// "4.5": {"rf_min": 30}}}. Fields set by the receiver (device_id, delays_in_seconds_form) may
// be listed with their current value only.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class TRemoteSettings;

struct TSettingsChange {
    QString Section;
    QString Field;
    QJsonValue Value;
};

namespace SettingsDocument {

constexpr const char* kHidden = "***";

QJsonArray ToJson(const TRemoteSettings& store, bool showSecrets, bool raw);

// Reads a document into a list of changes; false with the reason for a document that is not
// one of the two forms, names an unknown section or field, or holds a value no receiver could
// take (wrong type, out of range). schedulerOnly admits only the channels and the scheduler
// fields of section "1" (scheduler_active, hold_time).
bool Parse(const QByteArray& json, bool schedulerOnly, QList<TSettingsChange>* out, QString* why);

// Applies the changes to one receiver's working copies; the first refusal is returned and the
// store is left as it was. Besides the layouts' ranges, a field given a new value must pass
// the settings dialog's entry rules (SettingsEntryRules).
QString Apply(TRemoteSettings& store, const QList<TSettingsChange>& changes);

} // namespace SettingsDocument
