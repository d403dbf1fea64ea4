/*
 * Holds an INI file as a list of text lines, read once in the constructor and edited in place, so
 * comments, blank lines and order are kept. Every lookup rescans the lines: FindSection finds the
 * first matching header, and FindKey searches from there up to the next header, both ignoring
 * case. Each write or delete that changes a line saves the whole file through QSaveFile, which
 * replaces the file only when commit succeeds.
 */
#include "registry/TIniFile.h"
#include "link/CodePage.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TIniFile::TIniFile(const QString& file)
    : m_file(file)
{
    Load();
}

void TIniFile::Load()
{
    m_lines.clear();
    QFile f(m_file);
    // A missing or unreadable file leaves an empty list; the first write then creates the file.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = f.readAll();
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines << FromCodePage(line);
    }
    // A file ending in a newline splits into a trailing empty piece. Dropping it keeps Save, which
    // writes a newline after every line, from adding a blank line on each round trip: "a\n" loads
    // as ["a"] and saves as "a\n".
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

bool TIniFile::Save() const
{
    // Creating the folder first lets a first save into a new directory succeed.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : m_lines) {
        f.write(ToCodePage(line));
        f.write("\n");
    }
    return f.commit();
}

bool TIniFile::IsHeader(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool TIniFile::IsKey(const QString& line, QString* key, QString* value)
{
    const QString t = line.trimmed();
    // Lines starting with ; or # never count as keys, even when they contain '='.
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return false;
    // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    if (key)
        *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

int TIniFile::FindSection(const QString& section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (IsHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TIniFile::FindKey(int sectionLine, const QString& key) const
{
    QString k;
    // The scan stops at the next header, so a key only matches inside its own section.
    for (int i = sectionLine + 1; i < m_lines.size() && !IsHeader(m_lines[i]); ++i)
        if (IsKey(m_lines[i], &k) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int s = FindSection(section);
    const int k = s >= 0 ? FindKey(s, key) : -1;
    if (k < 0)
        return def;
    QString value;
    IsKey(m_lines[k], nullptr, &value);
    return value;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString line = key + u'=' + value;
    int s = FindSection(section);
    if (s < 0) {
        // A new section is separated from the text before it by a blank line, unless the list is
        // empty or already ends in a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << u'[' + section + u']' << line;
        return Save();
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        m_lines[k] = line;
        return Save();
    }
    // After the section's last entry, before any blank lines that separate it from the next.
    int at = s + 1;
    // For the lines "[S]", "k=1", "" and "[T]", a new key goes right after "k=1", not after the
    // blank line.
    for (int i = s + 1; i < m_lines.size() && !IsHeader(m_lines[i]); ++i)
        if (!m_lines[i].trimmed().isEmpty())
            at = i + 1;
    m_lines.insert(at, line);
    return Save();
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    const int s = FindSection(section);
    const int k = s >= 0 ? FindKey(s, key) : -1;
    // Deleting a key or section that does not exist counts as success and writes nothing.
    if (k < 0)
        return true;
    m_lines.removeAt(k);
    return Save();
}
