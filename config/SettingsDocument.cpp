/*
 * Converts a receiver's settings store to and from JSON documents. ToJson walks the store's
 * sections in order and writes either each decoded field, read through SettingsFields::Get, or the
 * working bytes as hex with secrets masked. Parse reads either document form into a flat list of
 * TSettingsChange. It checks section and field names, and checks each writable value against a
 * shared probe store, so it refuses only values that no receiver could take. Apply writes those
 * changes into one real store, runs the entry rules on what changed, and restores a snapshot of
 * every section if anything is refused.
 */
#include "config/SettingsDocument.h"
#include "config/SettingsEntryRules.h"
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include <QJsonDocument>
#include <QJsonParseError>
#include <memory>

namespace {

// True for every channel section (any name starting "4.") and, in section "1", only for
// scheduler_active and hold_time. For example, "4.12"/"rf_min" passes and "1"/"site_name" does
// not. Parse uses it to refuse every other field when schedulerOnly is set.
bool SchedulerField(const QString& section, const QString& field)
{
    if (section.startsWith(QLatin1String("4.")))
        return true;
    return section == QLatin1String("1") && (field == QLatin1String("scheduler_active") || field == QLatin1String("hold_time"));
}

// A store every value is checked against before any receiver is asked: full-size sections in the
// seconds-and-minutes form with SNMP present, so only what no receiver could take is refused here.
const TRemoteSettings& Probe()
{
    // Built once, on the first call. Every catalogue section is stored as zero bytes of its layout
    // size, so every field fits. Then byte 1 of section "1" gets 0x02, the mask of
    // delays_in_seconds_form in the general table.
    static const std::unique_ptr<TRemoteSettings> probe = [] {
        auto s = std::make_unique<TRemoteSettings>();
        s->RegisterCatalogue();
        for (int i = 0; i < s->Count(); ++i)
            s->StoreReceived(s->At(i).Name, QByteArray(TRemoteSettings::LayoutSize(s->At(i).Name), '\0'));
        s->Find(QStringLiteral("1"))->Working[1] = 0x02;
        return s;
    }();
    return *probe;
}

// Only a secret field whose document value is exactly the placeholder counts. The same "***" in a
// non-secret field is taken as a real value.
bool Hidden(const TSettingsField& f, const QJsonValue& v) { return f.Secret && v.toString() == QLatin1String(SettingsDocument::kHidden); }

} // namespace

namespace SettingsDocument {

QJsonArray ToJson(const TRemoteSettings& store, bool showSecrets, bool raw)
{
    QJsonArray out;
    for (int i = 0; i < store.Count(); ++i) {
        const TSettingsSection& s = store.At(i);
        // "size" is the working copy's byte count, which can be smaller than the layout when the
        // receiver sent a short record.
        QJsonObject o {{"name", s.Name}, {"size", int(s.Working.size())}};
        if (raw) {
            // Raw bytes hide passwords as the fields do: "***" and zeros over the whole field, so
            // nothing of an older, longer password left after the terminator shows either.
            QByteArray bytes = s.Working;
            if (!showSecrets) {
                for (const TSettingsField& f : SettingsFields::Of(s.Name)) {
                    if (!f.Secret)
                        continue;
                    // Worked example: a 17-byte password at offset 83 becomes '*' in bytes 83..85
                    // and zero in 86..99. The bound on bytes.size() stops the loop at the end of a
                    // short record.
                    for (int i = f.Offset; i < f.Offset + f.Width && i < bytes.size(); ++i)
                        bytes[i] = i - f.Offset < 3 ? '*' : '\0';
                }
            }
            o.insert("hex", QString::fromLatin1(bytes.toHex()));
        } else {
            QJsonObject fields;
            for (const TSettingsField& f : SettingsFields::Of(s.Name)) {
                const QJsonValue v = SettingsFields::Get(store, s.Name, QString::fromLatin1(f.Name));
                // Get gives Undefined for a field the record is too short for, or for an SNMP-only
                // field on a store without SNMP. Such fields are left out rather than written as
                // null.
                if (v.isUndefined())
                    continue;
                fields.insert(QString::fromLatin1(f.Name), f.Secret && !showSecrets ? QJsonValue(kHidden) : v);
            }
            o.insert("fields", fields);
        }
        out.append(o);
    }
    return out;
}

bool Parse(const QByteArray& json, bool schedulerOnly, QList<TSettingsChange>* out, QString* why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // fromJson returns a null document on a syntax error, and error.errorString() holds the
    // reason.
    if (doc.isNull()) {
        *why = QStringLiteral("not JSON: %1").arg(error.errorString());
        return false;
    }
    QList<QPair<QString, QJsonObject>> sections;
    if (doc.isArray()) {
        for (const QJsonValue& e : doc.array()) {
            const QJsonObject o = e.toObject();
            // An element that is not an object becomes an empty object, so it fails here too. A
            // raw export carries "hex" instead of "fields" and is therefore refused.
            if (!o.value("name").isString() || !o.value("fields").isObject()) {
                *why = QStringLiteral("each entry needs \"name\" and \"fields\"");
                return false;
            }
            sections.append({o.value("name").toString(), o.value("fields").toObject()});
        }
    } else if (doc.object().value("sections").isObject()) {
        const QJsonObject all = doc.object().value("sections").toObject();
        // QJsonObject keeps its keys sorted, so in this form the sections come out in key order,
        // not in the order written.
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (!it.value().isObject()) {
                *why = QStringLiteral("%1: want an object of fields").arg(it.key());
                return false;
            }
            sections.append({it.key(), it.value().toObject()});
        }
    } else {
        *why = QStringLiteral("want an array of sections or {\"sections\": {...}}");
        return false;
    }
    // The list is cleared only after the document's shape is accepted. On a later name or value
    // error it still holds the changes collected so far, so it is meaningful only when Parse
    // returns true.
    out->clear();
    for (const auto& [section, fields] : sections) {
        // Names are checked against the catalogue, not against any receiver. Whether a receiver
        // holds the section is found out later, in Apply through Check.
        if (!TRemoteSettings::CatalogueNames().contains(section)) {
            *why = QStringLiteral("%1: no such section").arg(section);
            return false;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const TSettingsField* f = SettingsFields::Find(section, it.key());
            if (!f) {
                *why = QStringLiteral("%1.%2: no such field").arg(section, it.key());
                return false;
            }
            if (schedulerOnly && !SchedulerField(section, it.key())) {
                *why = QStringLiteral("%1.%2: not a scheduler field").arg(section, it.key());
                return false;
            }
            // A skipped placeholder produces no change, so a document exported without secrets can
            // be applied back without overwriting passwords.
            if (Hidden(*f, it.value()))
                continue;
            // Delays and notifications depend on the receiver; they are checked there.
            if (!f->ReadOnly && f->Kind != TFieldKind::Delay && f->Kind != TFieldKind::Notify) {
                // Read-only, delay and notify fields skip this probe check. Apply accepts
                // read-only fields only when they equal the receiver's current value.
                const QString bad = SettingsFields::Check(Probe(), section, it.key(), it.value());
                if (!bad.isEmpty()) {
                    *why = bad;
                    return false;
                }
            } else if (f->Kind == TFieldKind::Delay && !it.value().isString()) {
                *why = QStringLiteral("%1.%2: want \"N sec\" or \"N min\"").arg(section, it.key());
                return false;
            } else if (f->Kind == TFieldKind::Notify && !it.value().isBool()) {
                *why = QStringLiteral("%1.%2: want true or false").arg(section, it.key());
                return false;
            }
            out->append({section, it.key(), it.value()});
        }
    }
    return true;
}

QString Apply(TRemoteSettings& store, const QList<TSettingsChange>& changes)
{
    // Every section's bytes are saved before the first change, so a refusal at any later change
    // can restore the whole store.
    QList<QPair<QString, QByteArray>> before;
    for (int i = 0; i < store.Count(); ++i)
        before.append({store.At(i).Name, store.At(i).Working});
    // The entry is taken before the changes, so CheckChanges can tell which rule fields were given
    // new values.
    const TRemoteEntry entry = SettingsEntryRules::EntryOf(store);
    QString why;
    for (const TSettingsChange& c : changes) {
        const TSettingsField* f = SettingsFields::Find(c.Section, c.Field);
        // A field Find does not know goes to Set, which reports it as "no such field".
        if (f && f->ReadOnly) {
            // A read-only field listed with its current value passes silently; any other value is
            // refused.
            if (SettingsFields::Get(store, c.Section, c.Field) != c.Value)
                why = QStringLiteral("%1.%2: set by the receiver, not writable").arg(c.Section, c.Field);
        } else {
            why = SettingsFields::Set(store, c.Section, c.Field, c.Value);
        }
        if (!why.isEmpty())
            break;
    }
    // The settings dialog's entry rules, for the fields the document gives a new value.
    if (why.isEmpty())
        why = SettingsEntryRules::CheckChanges(entry, store, changes);
    // Only a refusal rolls back. With an empty result the store keeps every change.
    if (!why.isEmpty())
        for (const auto& [name, bytes] : before)
            store.Find(name)->Working = bytes;
    return why;
}

} // namespace SettingsDocument
