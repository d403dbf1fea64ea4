/*
 * A filter's WHERE line is spliced into the stored SQL lines and its parameters are bound by name
 * when the query opens. Open reads every row into m_rows: the statement's columns first, then the
 * calculated columns, which the callback fills row by row. Lookups go through FieldIndex, which
 * compares names in upper case. Literal() only writes the values into a copy of the SQL for
 * messages.
 */
#include "logs/TBrowseQuery.h"
#include "registry/FbStatement.h"
#include <algorithm>

QString TWhereClause::Literal() const
{
    QString out = Sql;
    // Longest names first, so :F1 does not eat the start of :F10.
    std::vector<const TSqlParam*> order;
    for (const TSqlParam& p : Params)
        order.push_back(&p);
    std::sort(order.begin(), order.end(), [](const TSqlParam* a, const TSqlParam* b) { return a->Name.size() > b->Name.size(); });
    for (const TSqlParam* p : order) {
        QString v = p->Value;
        // Only text values are quoted, with inner quotes doubled: O'Neil becomes 'O''Neil'.
        // Numbers are written as their raw text.
        if (p->Type == TSqlParam::spText)
            v = u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
        out.replace(u':' + p->Name, v);
    }
    return out;
}

void BindWhere(FbStatement& q, const TWhereClause& where)
{
    for (const TSqlParam& p : where.Params) {
        switch (p.Type) {
        // The raw text is converted here; with Qt's conversions a text that is not a number
        // becomes 0.
        case TSqlParam::spInteger: q.SetInt(p.Name, p.Value.toLongLong()); break;
        case TSqlParam::spFloat: q.SetDouble(p.Name, p.Value.toDouble()); break;
        case TSqlParam::spText: q.SetString(p.Name, p.Value); break;
        }
    }
}

TBrowseQuery::TBrowseQuery(FbDatabase& db, const QStringList& sql, const QStringList& calcNames, TCalcFields calc)
    : m_db(db)
    , m_sql(sql)
    , m_calcNames(calcNames)
    , m_calc(std::move(calc))
{
}

void TBrowseQuery::ApplyWhere(const TWhereClause& where, bool open)
{
    m_where = where;
    bool replaced = false;
    for (QString& line : m_sql)
        if (line.left(5).toUpper() == QStringLiteral("WHERE")) {
            line = where.Sql;
            replaced = true;
            break;
        }
    if (!replaced)
        m_sql << where.Sql;
    // The old rows are dropped at once, so no rows from the previous filter stay readable while
    // the query is closed.
    Close();
    if (open)
        Open();
}

void TBrowseQuery::Open()
{
    // Closing first keeps a reopen from appending rows to the previous result.
    Close();
    FbStatement q(m_db, m_sql.join(u'\n'));
    BindWhere(q, m_where);
    m_fields.clear();
    m_kinds.clear();
    for (int i = 0; i < q.ColumnCount(); ++i) {
        m_fields << q.ColumnName(i);
        m_kinds.push_back(q.KindOf(i));
    }
    // The statement's own columns come first; the indices from own onwards belong to the
    // calculated fields, which are never read from the statement.
    const int own = int(m_fields.size());
    for (const QString& c : m_calcNames) {
        // Calculated names are stored in upper case so that FieldIndex, which uppercases the name
        // it is given, finds them.
        m_fields << c.toUpper();
        m_kinds.push_back(FbStatement::ckText);
    }
    for (bool more = q.Execute(); more; more = q.Next()) {
        std::vector<QVariant> row(size_t(m_fields.size()));
        for (int i = 0; i < own; ++i) {
            const QString& name = m_fields[i];
            // A NULL column stays an invalid QVariant, which Text() turns into an empty string.
            if (q.IsNull(name))
                continue;
            switch (m_kinds[size_t(i)]) {
            case FbStatement::ckInteger: row[size_t(i)] = qlonglong(q.GetInt64(name)); break;
            case FbStatement::ckFloat: row[size_t(i)] = q.GetDouble(name); break;
            case FbStatement::ckBlob: break; // files are read one at a time, by ID
            default: row[size_t(i)] = q.GetString(name); break;
            }
        }
        // The callback runs after the row's own columns are filled and before the row is stored,
        // so it can read them through FieldIndex.
        if (m_calc)
            m_calc(*this, row);
        m_rows.push_back(std::move(row));
    }
    m_active = true;
}

void TBrowseQuery::Close()
{
    m_rows.clear();
    m_active = false;
}

int TBrowseQuery::FieldIndex(const QString& name) const
{
    return int(m_fields.indexOf(name.toUpper()));
}

bool TBrowseQuery::IsNumericField(const QString& name) const
{
    const int i = FieldIndex(name);
    return i >= 0 && (m_kinds[size_t(i)] == FbStatement::ckInteger || m_kinds[size_t(i)] == FbStatement::ckFloat);
}

bool TBrowseQuery::IsFloatField(const QString& name) const
{
    const int i = FieldIndex(name);
    return i >= 0 && m_kinds[size_t(i)] == FbStatement::ckFloat;
}

QVariant TBrowseQuery::Value(int row, const QString& name) const
{
    const int i = FieldIndex(name);
    return i < 0 ? QVariant() : Value(row, i);
}

int TBrowseQuery::FindRow(const QString& name, const QVariant& value) const
{
    const int field = FieldIndex(name);
    // A null value never matches, even where a row's field is NULL too; other values are compared
    // as QVariants.
    if (field < 0 || value.isNull())
        return -1;
    for (int row = 0; row < RecordCount(); ++row)
        if (Value(row, field) == value)
            return row;
    return -1;
}
