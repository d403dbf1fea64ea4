#pragma once
// One JSON object on one line, keys in the order they are added ("type" first), so the output
// reads well and scripts can still parse it.
#include <QByteArray>
#include <QString>
#include <QStringList>

class JsonLine {
public:
    explicit JsonLine(const char* type);

    JsonLine& Str(const char* key, const QString& value);
    JsonLine& Int(const char* key, qint64 value);
    // Non-finite values become null.
    JsonLine& Num(const char* key, double value);
    JsonLine& Bool(const char* key, bool value);
    JsonLine& Null(const char* key);
    JsonLine& List(const char* key, const QStringList& values);

    QByteArray Text() const { return m_text + '}'; }

private:
    void Key(const char* key);
    static void Quote(QByteArray& out, const QString& s);

    QByteArray m_text;
};
