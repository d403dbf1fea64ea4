#pragma once
// One prepared statement on an FbDatabase, with parameters by name (":NAME", as many uses of
// one name as the text has) and columns by name. Execute runs it inside a burst; a select
// then stands on its first row and Next moves on. "execute procedure" and
// "insert ... returning" leave their output in the current row. A statement must not outlive
// its database.
#include "registry/FbDatabase.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class FbStatement {
public:
    FbStatement(FbDatabase& db, const QString& sql);
    ~FbStatement();
    FbStatement(const FbStatement&) = delete;
    FbStatement& operator=(const FbStatement&) = delete;

    // Unknown names throw: a statement and its caller disagreeing is a fault of ours.
    FbStatement& SetInt(const QString& name, int64_t value);
    FbStatement& SetDouble(const QString& name, double value);
    FbStatement& SetString(const QString& name, const QString& text); // 8-bit code page
    FbStatement& SetBlob(const QString& name, const QByteArray& bytes);
    FbStatement& SetNull(const QString& name);

    // Returns whether a row is there to read.
    bool Execute();
    bool Next();
    bool HasRow() const { return m_hasRow; }
    void Close();

    enum ColumnKind { ckText, ckInteger, ckFloat, ckBlob, ckOther };
    int ColumnCount() const;
    int ColumnIndex(const QString& name) const; // -1 when absent
    QString ColumnName(int i) const;            // the alias, upper case
    ColumnKind KindOf(int i) const;             // scaled integers (NUMERIC) count as float
    bool IsNull(const QString& column) const;
    int32_t GetInt(const QString& column) const; // saturates at the int32 range
    int64_t GetInt64(const QString& column) const;
    double GetDouble(const QString& column) const;
    QString GetString(const QString& column) const;
    // At most limit bytes (all when limit < 0); a null blob reads as empty.
    QByteArray GetBlob(const QString& column, qsizetype limit = -1) const;

    // The text as sent to the engine (parameters replaced by '?') and the parameter names in
    // order of use; exposed for tests of the name scanner.
    static QByteArray TranslateParams(const QString& sql, QStringList& names);

private:
    struct Blob {
        QByteArray bytes;
    };
    using Value = std::variant<std::monostate, int64_t, double, QByteArray, Blob>;

    class Impl;
    int Column(const QString& name) const;
    Value& Slot(const QString& name);

    FbDatabase& m_db;
    QString m_sql;
    QStringList m_uses;       // parameter name per '?', upper case
    QStringList m_names;      // distinct names
    std::vector<Value> m_values;
    std::vector<bool> m_set;
    std::unique_ptr<Impl> m_impl;
    bool m_hasRow = false;
};
