#pragma once
// A failed database operation. The text is Firebird's own message, prefixed by what we were
// doing (and the file, where one is involved).
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

class FbError : public std::runtime_error {
public:
    enum Kind {
        Other,
        FileMissing,  // the database file does not exist
        FileInUse,    // another process has it open
        NotADatabase, // the file exists but is no Firebird database
    };

    explicit FbError(const QString& message, Kind kind = Other, std::vector<intptr_t> codes = {})
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_kind(kind)
        , m_codes(std::move(codes))
    {
    }

    const QString& Message() const { return m_message; }
    Kind ErrorKind() const { return m_kind; }
    // The GDS codes of Firebird's status vector, outermost first.
    const std::vector<intptr_t>& Codes() const { return m_codes; }
    bool HasCode(intptr_t code) const
    {
        for (intptr_t c : m_codes)
            if (c == code)
                return true;
        return false;
    }

private:
    QString m_message;
    Kind m_kind;
    std::vector<intptr_t> m_codes;
};
