// The receiver's settings sections as SectionData packets deliver them, in any order, length
// and firmware, and a settings document (JSON) applied to what arrived. Input: one byte of
// firmware major, one of minor, then records of an op byte and either a length byte with a
// packet (id first) or the rest as a document.
#include "fuzz/FuzzTarget.h"
#include "config/SettingsDocument.h"
#include "config/TRemoteSettings.h"
#include "config/TSettingsSection.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

void CheckJson(const QJsonValue& v)
{
    if (v.isDouble())
        QM_FUZZ_CHECK(std::isfinite(v.toDouble()));
    else if (v.isObject())
        for (const QJsonValue& x : v.toObject())
            CheckJson(x);
    else if (v.isArray())
        for (const QJsonValue& x : v.toArray())
            CheckJson(x);
}

void CheckStore(const TRemoteSettings& store)
{
    for (int i = 0; i < store.Count(); ++i) {
        const TSettingsSection& s = store.At(i);
        // Both copies keep the size of the first delivery.
        QM_FUZZ_CHECK(s.Working.isEmpty() || s.Stored.isEmpty() || s.Working.size() == s.Stored.size());
        QM_FUZZ_CHECK(!s.Received || !s.Working.isEmpty() || s.Stored.isEmpty());
    }
}

} // namespace

QM_FUZZ_TARGET(settings)
{
    QmFuzz::TInput in(data, size);
    TRemoteSettings store;
    store.RegisterCatalogue();
    const int major = in.U8() % 10, minor = in.U8() % 20;
    store.ApplyVersion(major, minor);
    int commits = 0;
    store.OnCommit = [&](TRemoteSettings&) { ++commits; };
    while (!in.Empty()) {
        const uint8_t op = in.U8();
        switch (op % 6) {
        case 0:
        case 1: {
            QString checkSet;
            store.HandleSectionData(in.Take(in.U8()), &checkSet);
            break;
        }
        case 2:
            store.Commit();
            break;
        case 3:
            if (op & 8)
                store.Reset();
            else
                store.Abandon();
            break;
        case 4: {
            // A document as qm7100-config reads it from a file.
            QList<TSettingsChange> changes;
            QString why;
            if (SettingsDocument::Parse(in.Rest(), (op & 8) != 0, &changes, &why))
                SettingsDocument::Apply(store, changes);
            else
                QM_FUZZ_CHECK(!why.isEmpty());
            break;
        }
        case 5: {
            // The export is the costly step: once per input at most.
            const bool raw = (op & 8) != 0;
            const QJsonArray doc = SettingsDocument::ToJson(store, (op & 16) != 0, raw);
            CheckJson(doc);
            if (!raw) {
                QList<TSettingsChange> changes;
                QString why;
                SettingsDocument::Parse(QJsonDocument(doc).toJson(QJsonDocument::Compact), false, &changes, &why);
            }
            store.AnyChanged();
            store.Missing();
            CheckStore(store);
            return;
        }
        }
        CheckStore(store);
    }
}
