#pragma once
// A Windows-style ini file ("[Section]", "Key=Value", 8-bit Windows-1252 text), read and written
// the way the program's own conf/qm7100.ini is: section and key names match without regard to
// case, values are taken verbatim (commas, quotes and backslashes included), and every change
// is written back at once, keeping the other lines and comments as they were.
#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& file);

    const QString& FileName() const { return m_file; }
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;

    // Both create the file (and its folder) when needed; false when it cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool DeleteKey(const QString& section, const QString& key);

private:
    void Load();
    bool Save() const;
    int FindSection(const QString& section) const;            // line index of the header, -1
    int FindKey(int sectionLine, const QString& key) const;    // line index, -1
    static bool IsHeader(const QString& line, QString* name = nullptr);
    static bool IsKey(const QString& line, QString* key = nullptr, QString* value = nullptr);

    QString m_file;
    QStringList m_lines;
};
