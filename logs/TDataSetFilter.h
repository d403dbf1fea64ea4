#pragma once
// Cascading list filters over one browsing query: a row of lists (device, year, month, day)
// whose selections become the query's WHERE clause, and which are refilled from the rows the
// clause lets through. Values always reach the database as parameters.
#include "logs/TBrowseQuery.h"
#include "logs/TControlAdapter.h"
#include <functional>
#include <memory>
#include <vector>

// The raw value behind one list item.
struct TFieldKeeper {
    QString Value;
};

struct TFilterPart {
    QString FieldName;
    std::unique_ptr<TControlAdapter> Adapter;
    TControlAdapter::TClick SavedClick;
    QString Selected; // display text selected before a refill
    QString Operator;
    QString AnyText;  // the first item; selecting it places no condition
    std::vector<TFieldKeeper> Keepers; // one per item after the first
};

class TDataSetFilter {
public:
    // (field, text) hooks: the text shown in a list, and the raw value used in the clause.
    using TTextHook = std::function<void(const TBrowseQuery& q, int row, const QString& field, QString& text)>;

    explicit TDataSetFilter(TBrowseQuery* query);
    ~TDataSetFilter();
    TDataSetFilter(const TDataSetFilter&) = delete;
    TDataSetFilter& operator=(const TDataSetFilter&) = delete;

    static const QString BaseClause; // "WHERE 1=1"

    void AddPart(const QString& fieldName, std::unique_ptr<TControlAdapter> adapter, const QString& anyText,
                 const QString& op = QStringLiteral("="));
    TFilterPart& Part(int i) { return m_parts[size_t(i)]; }
    int PartCount() const { return int(m_parts.size()); }
    // The raw value of the part's selected item; empty when its AnyText is selected.
    QString SelectedValue(int part) const;

    bool Active() const { return m_active; }
    void SetActive(bool on);
    bool Cascade() const { return m_cascade; }
    void SetCascade(bool on) { m_cascade = on; }

    void ResetLists();
    // Applies the cascade to the lists (when on) and returns the clause of their selections.
    TWhereClause BuildWhere();
    void ApplyWhere(const TWhereClause& where, bool open);
    void Refill();
    // Reopens the query under the lists' selections and refills the lists, keeping each
    // selection that still has rows: rows stored or deleted meanwhile show up.
    void Requery();

    std::function<void(int count)> OnBeforeFill;
    std::function<void(int count, int row)> OnFillProgress;
    std::function<void(int count)> OnAfterFill;
    TTextHook OnDisplayText;
    TTextHook OnValueText;

private:
    void ApplyCascade();
    void ListClick(int part);

    TBrowseQuery* m_query;
    bool m_active = false;
    bool m_cascade = true;
    std::vector<TFilterPart> m_parts;
};
