#pragma once
// A browsing query's fetched rows as a read-only table for a grid: the chosen fields as
// columns under their titles. The query's rows live in memory, so the model only points at
// them; Reload after the query reopens.
#include <QAbstractTableModel>
#include <QStringList>
#include <utility>
#include <vector>

class TBrowseQuery;

class TBrowseQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // columns: (field name, title)
    TBrowseQueryModel(TBrowseQuery* query, std::vector<std::pair<QString, QString>> columns, QObject* parent = nullptr);

    void SetQuery(TBrowseQuery* query); // null while the database is closed
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TBrowseQuery* m_query;
    std::vector<std::pair<QString, QString>> m_columns;
    std::vector<int> m_fields; // field index per column, -1 when the query lacks it
    int m_rows = 0;
};
