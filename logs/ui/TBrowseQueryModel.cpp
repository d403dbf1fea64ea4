/*
 * Shows a browse query as a flat table whose columns come from a list of pairs: a field name to
 * look up and a header text. Reload resolves each name to a field index and caches the row count.
 * It therefore has to run whenever the query is replaced, which SetQuery does.
 */
#include "logs/ui/TBrowseQueryModel.h"
#include "logs/TBrowseQuery.h"

TBrowseQueryModel::TBrowseQueryModel(TBrowseQuery* query, std::vector<std::pair<QString, QString>> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_query(query)
    , m_columns(std::move(columns))
{
    Reload();
}

void TBrowseQueryModel::SetQuery(TBrowseQuery* query)
{
    m_query = query;
    Reload();
}

void TBrowseQueryModel::Reload()
{
    beginResetModel();
    m_fields.clear();
    for (const auto& c : m_columns)
        m_fields.push_back(m_query ? m_query->FieldIndex(c.first) : -1);
    // An inactive query shows no rows.
    m_rows = m_query && m_query->Active() ? m_query->RecordCount() : 0;
    endResetModel();
}

int TBrowseQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TBrowseQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TBrowseQueryModel::data(const QModelIndex& index, int role) const
{
    // Only the display role is served, and rows past the cached count return empty.
    if (role != Qt::DisplayRole || !m_query || !index.isValid() || index.row() >= m_rows)
        return QVariant();
    const int field = m_fields[size_t(index.column())];
    return field < 0 ? QVariant() : m_query->Value(index.row(), field);
}

QVariant TBrowseQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QVariant();
    return m_columns[size_t(section)].second;
}
