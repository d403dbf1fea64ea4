/*
 * Reads an INI-style fleet description into one TSimConfig per receiver section. Keys under
 * [defaults] go into a template that each later section copies when its header appears, and the
 * section name is applied as the serial. Blank lines and lines starting with # or ; are skipped,
 * and the first bad line stops parsing with its line number. Generate builds a numbered fleet from
 * one base config instead.
 */
#include "sim/TSimFleetFile.h"
#include <QFile>
#include <QStringList>

namespace TSimFleetFile {

namespace {

QString Unquote(QString v)
{
    v = v.trimmed();
    // Only one matching pair of outer double quotes is removed; nothing inside is unescaped.
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

bool Parse(const QString& text, QList<TSimConfig>* out, QString* error)
{
    TSimConfig defaults;
    TSimConfig* current = nullptr;
    bool inDefaults = false;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const auto fail = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        };
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return fail(QStringLiteral("section header without ]"));
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.isEmpty())
                return fail(QStringLiteral("empty section name"));
            inDefaults = name.compare(QLatin1String("defaults"), Qt::CaseInsensitive) == 0;
            current = nullptr;
            if (!inDefaults) {
                // Defaults are copied here, so a [defaults] key written after a receiver section
                // only reaches the sections below it.
                out->append(defaults);
                current = &out->last();
                QString why;
                // The name goes through Apply, so a name longer than 8 bytes fails the file.
                if (!current->Apply(QStringLiteral("serial"), name, &why))
                    return fail(why);
            }
            continue;
        }
        const int eq = line.indexOf('=');
        // A line with no '=' or with an empty key fails; splitting at the first '=' lets values
        // contain more of them.
        if (eq <= 0)
            return fail(QStringLiteral("expected key = value"));
        const QString key = line.left(eq).trimmed();
        const QString value = Unquote(line.mid(eq + 1));
        TSimConfig* target = inDefaults ? &defaults : current;
        if (!target)
            return fail(QStringLiteral("key outside a section"));
        QString why;
        if (!target->Apply(key, value, &why))
            return fail(why);
    }
    return true;
}

bool Load(const QString& path, QList<TSimConfig>* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    QString why;
    if (!Parse(QString::fromUtf8(f.readAll()), out, &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

QList<TSimConfig> Generate(int count, const TSimConfig& base, const QByteArray& prefix, uint16_t firstPort)
{
    QList<TSimConfig> out;
    const int digits = qMax(1, 8 - int(prefix.size()));
    for (int i = 0; i < count; ++i) {
        TSimConfig c = base;
        // With prefix "SIM", digits is 5 and i = 0 gives "SIM00001"; the whole serial is cut to 8
        // bytes.
        c.Serial = (prefix + QByteArray::number(i + 1).rightJustified(digits, '0')).left(8);
        // Ports come in pairs: a first port of 7000 gives 7000/7001, then 7002/7003; 0 leaves both
        // to any free port.
        c.DataPort = firstPort ? uint16_t(firstPort + 2 * i) : 0;
        c.StatusPort = firstPort ? uint16_t(firstPort + 2 * i + 1) : 0;
        c.Mac[5] = char(uint8_t(i + 1));
        c.Mac[4] = char(uint8_t((i + 1) >> 8));
        out.append(c);
    }
    return out;
}

} // namespace TSimFleetFile
