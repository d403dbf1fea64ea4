/*
 * Builds one JSON object in a byte array as it goes. The constructor opens the brace and writes
 * "type", and each adder writes a key and then its value. Text returns a copy with the closing
 * brace, so more keys may still be added after it. Keys are copied without escaping.
 */
#include "JsonLine.h"
#include <cmath>

JsonLine::JsonLine(const char* type)
{
    m_text.reserve(256);
    m_text += '{';
    Str("type", QString::fromLatin1(type));
}

void JsonLine::Key(const char* key)
{
    // A size above 1 means something follows the '{', so a comma is needed. This leaves "type",
    // written by the constructor, without one.
    if (m_text.size() > 1)
        m_text += ',';
    m_text += '"';
    m_text += key;
    m_text += "\":";
}

void JsonLine::Quote(QByteArray& out, const QString& s)
{
    out += '"';
    for (const char c : s.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (uint8_t(c) < 0x20) {
            out += "\\u00";
            out += QByteArray::number(uint8_t(c), 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    out += '"';
}

JsonLine& JsonLine::Str(const char* key, const QString& value)
{
    Key(key);
    Quote(m_text, value);
    return *this;
}

JsonLine& JsonLine::Int(const char* key, qint64 value)
{
    Key(key);
    m_text += QByteArray::number(value);
    return *this;
}

JsonLine& JsonLine::Num(const char* key, double value)
{
    Key(key);
    // Writes 7 significant digits, so 1234.56789 becomes 1234.568. NaN and infinity become null
    // because JSON has no literal for them.
    m_text += std::isfinite(value) ? QByteArray::number(value, 'g', 7) : QByteArray("null");
    return *this;
}

JsonLine& JsonLine::Bool(const char* key, bool value)
{
    Key(key);
    m_text += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Null(const char* key)
{
    Key(key);
    m_text += "null";
    return *this;
}

JsonLine& JsonLine::List(const char* key, const QStringList& values)
{
    Key(key);
    m_text += '[';
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            m_text += ',';
        Quote(m_text, values[i]);
    }
    m_text += ']';
    return *this;
}
