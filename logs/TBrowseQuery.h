#pragma once
// A browsing query over the log database: SQL of a few lines, one of which is the WHERE line
// a filter replaces, with the filter's values as parameters. Opening fetches every row into
// memory with the calculated display fields, so lists and grids can walk it freely.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class FbDatabase;

// One value for a ":NAME" parameter, typed by the column it is compared with.
struct TSqlParam {
    enum Kind { spText, spInteger, spFloat };
    QString Name;
    Kind Type = spText;
    QString Value; // the raw value text
};

// "WHERE ..." with its parameters; Literal() shows it with the values written in, for
// messages only (never sent to the database).
struct TWhereClause {
    QString Sql = QStringLiteral("WHERE 1=1");
    std::vector<TSqlParam> Params;
    QString Literal() const;
};

class TBrowseQuery {
public:
    using TCalcFields = std::function<void(const TBrowseQuery& q, std::vector<QVariant>& row)>;

    // calcNames are appended to the query's own columns; calc fills them for every row.
    TBrowseQuery(FbDatabase& db, const QStringList& sql, const QStringList& calcNames = {}, TCalcFields calc = {});

    const QStringList& SQL() const { return m_sql; }
    // Puts where in place of the first line beginning with "WHERE", or appends it; the query
    // is closed and reopened when asked.
    void ApplyWhere(const TWhereClause& where, bool open);
    const TWhereClause& Where() const { return m_where; }

    void Open();
    void Close();
    bool Active() const { return m_active; }

    int RecordCount() const { return int(m_rows.size()); }
    int FieldIndex(const QString& name) const; // -1 when absent
    bool IsNumericField(const QString& name) const;
    bool IsFloatField(const QString& name) const;
    QVariant Value(int row, int field) const { return m_rows[size_t(row)][size_t(field)]; }
    QVariant Value(int row, const QString& name) const;
    QString Text(int row, const QString& name) const { return Value(row, name).toString(); }
    // The first row whose field holds value; -1 when none does (or value is null).
    int FindRow(const QString& name, const QVariant& value) const;

private:
    FbDatabase& m_db;
    QStringList m_sql;
    TWhereClause m_where;
    QStringList m_calcNames;
    TCalcFields m_calc;
    QStringList m_fields;
    std::vector<int> m_kinds; // FbStatement::ColumnKind per field
    std::vector<std::vector<QVariant>> m_rows;
    bool m_active = false;
};

// Binds a clause's parameters to a statement.
class FbStatement;
void BindWhere(FbStatement& q, const TWhereClause& where);
