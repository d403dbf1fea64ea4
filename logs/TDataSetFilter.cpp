/*
 * Turns the selections of a row of lists into a parameterised WHERE clause on one browsing query,
 * and refills each list from the distinct values of the rows that clause lets through. Each part
 * pairs a field name with a list adapter. Item 0 of a list is the part's AnyText, and items 1
 * onward map to Keepers, which hold the raw values. A click on a list rebuilds the clause, reopens
 * the query, refills the lists and then runs the click handler the list had before. With cascade
 * on, a list is enabled only while every list before it has a real selection.
 */
#include "logs/TDataSetFilter.h"
#include <QHash>

const QString TDataSetFilter::BaseClause = QStringLiteral("WHERE 1=1");

TDataSetFilter::TDataSetFilter(TBrowseQuery* query)
    : m_query(query)
{
}

TDataSetFilter::~TDataSetFilter()
{
    // The query is reset to an empty clause without reopening it, so it is left unfiltered; each
    // adapter then gets back the click handler it had before AddPart.
    if (m_query)
        m_query->ApplyWhere(TWhereClause(), false);
    ResetLists();
    for (TFilterPart& p : m_parts)
        p.Adapter->SetOnClick(std::move(p.SavedClick));
}

void TDataSetFilter::AddPart(const QString& fieldName, std::unique_ptr<TControlAdapter> adapter, const QString& anyText,
                             const QString& op)
{
    TFilterPart p;
    p.FieldName = fieldName;
    p.Operator = op;
    p.AnyText = anyText;
    p.Adapter = std::move(adapter);
    // The lambda captures the part's position rather than a pointer, because m_parts may
    // reallocate as parts are added. SetOnClick hands back the previous handler, which ListClick
    // chains to and the destructor restores.
    const int index = int(m_parts.size());
    p.SavedClick = p.Adapter->SetOnClick([this, index] { ListClick(index); });
    m_parts.push_back(std::move(p));
}

QString TDataSetFilter::SelectedValue(int part) const
{
    const TFilterPart& p = m_parts[size_t(part)];
    // Item i maps to Keepers[i-1] because item 0 is AnyText: ItemIndex 3 reads Keepers[2]. An
    // index of 0, -1 or past the keepers gives an empty string.
    const int i = p.Adapter->ItemIndex();
    return i >= 1 && size_t(i - 1) < p.Keepers.size() ? p.Keepers[size_t(i - 1)].Value : QString();
}

void TDataSetFilter::SetActive(bool on)
{
    // Switching off gives an empty clause, so the query reopens unfiltered; Refill then returns at
    // once and leaves the lists as they are.
    if (on == m_active)
        return;
    m_active = on;
    ApplyWhere(BuildWhere(), true);
    Refill();
}

void TDataSetFilter::ResetLists()
{
    for (TFilterPart& p : m_parts) {
        p.Keepers.clear();
        p.Adapter->Clear();
        p.Adapter->Add(p.AnyText);
        p.Adapter->SetItemIndex(0);
    }
}

void TDataSetFilter::ApplyCascade()
{
    // The first list is always enabled. Once a list shows AnyText or nothing, every later list is
    // disabled and set back to AnyText: with selections 2, 0, 4, the third list drops to 0.
    bool enabled = true;
    for (TFilterPart& p : m_parts) {
        p.Adapter->SetEnabled(enabled);
        if (!enabled)
            p.Adapter->SetItemIndex(0);
        if (p.Adapter->ItemIndex() <= 0)
            enabled = false;
    }
}

TWhereClause TDataSetFilter::BuildWhere()
{
    TWhereClause where;
    if (!m_active)
        return where;
    if (m_cascade)
        ApplyCascade();
    QString condition;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const TFilterPart& p = m_parts[i];
        const int index = p.Adapter->ItemIndex();
        // Only a real item adds a condition; an item whose text equals AnyText counts as none.
        if (index < 1 || p.Adapter->Item(index) == p.AnyText)
            continue;
        TSqlParam param;
        // Parameter names follow the part's position (F0, F1, ...), so they stay unique when
        // earlier parts are skipped. Fields the query reports as float or numeric get a typed
        // parameter; the rest keep TSqlParam's default type.
        param.Name = QStringLiteral("F%1").arg(i);
        param.Value = SelectedValue(int(i));
        if (m_query && m_query->IsFloatField(p.FieldName))
            param.Type = TSqlParam::spFloat;
        else if (m_query && m_query->IsNumericField(p.FieldName))
            param.Type = TSqlParam::spInteger;
        if (!condition.isEmpty())
            condition += QStringLiteral(" AND ");
        // Field names come from our own code; only values come from the data.
        condition += p.FieldName + p.Operator + u':' + param.Name;
        where.Params.push_back(param);
    }
    // Without a condition Sql stays empty and the query runs unfiltered.
    if (!condition.isEmpty())
        where.Sql = QStringLiteral("WHERE ") + condition;
    return where;
}

void TDataSetFilter::ApplyWhere(const TWhereClause& where, bool open)
{
    for (TFilterPart& p : m_parts)
        p.Adapter->BeginUpdate();
    m_query->ApplyWhere(where, open);
    for (TFilterPart& p : m_parts)
        p.Adapter->EndUpdate();
}

void TDataSetFilter::Refill()
{
    if (!m_query || !m_active)
        return;
    for (TFilterPart& p : m_parts)
        p.Adapter->BeginUpdate();
    const int count = m_query->RecordCount();
    if (OnBeforeFill)
        OnBeforeFill(count);
    // The selected display texts are saved before ResetLists empties the lists, so they can be
    // chosen again afterwards.
    for (TFilterPart& p : m_parts)
        p.Selected = p.Adapter->ItemIndex() > 0 ? p.Adapter->Item(p.Adapter->ItemIndex()) : QString();
    ResetLists();

    // Per part, display text maps to item index, so a value repeated over many rows appears once.
    // The keeper holds the raw value of the first row that showed it.
    std::vector<QHash<QString, int>> seen(m_parts.size());
    std::vector<int> fields;
    for (const TFilterPart& p : m_parts)
        fields.push_back(m_query->FieldIndex(p.FieldName));
    for (int row = 0; row < count; ++row) {
        for (size_t i = 0; i < m_parts.size(); ++i) {
            TFilterPart& p = m_parts[i];
            // A field the query does not know (index -1) yields an empty text for every row, so
            // its list gets one empty item.
            const QString text = fields[i] >= 0 ? m_query->Value(row, fields[i]).toString() : QString();
            QString display = text;
            if (OnDisplayText)
                OnDisplayText(*m_query, row, p.FieldName, display);
            if (!seen[i].contains(display)) {
                QString value = text;
                if (OnValueText)
                    OnValueText(*m_query, row, p.FieldName, value);
                // Count before Add is the index the new item will take.
                seen[i].insert(display, p.Adapter->Count());
                p.Adapter->Add(display);
                p.Keepers.push_back(TFieldKeeper {value});
            }
            if (OnFillProgress)
                OnFillProgress(count, row);
        }
        if (OnFillProgress)
            OnFillProgress(count, row);
    }
    for (size_t i = 0; i < m_parts.size(); ++i) {
        TFilterPart& p = m_parts[i];
        // A saved text that no longer appears maps to 0 (AnyText). This is how a selection whose
        // rows went away is dropped.
        p.Adapter->SetItemIndex(p.Selected.isEmpty() ? 0 : seen[i].value(p.Selected, 0));
    }
    if (m_cascade)
        ApplyCascade();
    if (OnAfterFill)
        OnAfterFill(count);
    for (TFilterPart& p : m_parts)
        p.Adapter->EndUpdate();
}

void TDataSetFilter::Requery()
{
    if (!m_query || !m_active)
        return;
    // The first pass reopens under the current selections and refills. If that refill dropped a
    // selection back to AnyText, the clause loses a condition and its Sql changes, so a second
    // pass brings the rows in line with the lists.
    const TWhereClause before = BuildWhere();
    ApplyWhere(before, true);
    Refill();
    // A selected value whose rows went falls back to its AnyText; the rows follow the lists.
    const TWhereClause after = BuildWhere();
    if (after.Sql != before.Sql) {
        ApplyWhere(after, true);
        Refill();
    }
}

void TDataSetFilter::ListClick(int part)
{
    // The refill runs before the chained handler, so that handler sees the new rows and lists.
    ApplyWhere(BuildWhere(), true);
    Refill();
    if (m_parts[size_t(part)].SavedClick)
        m_parts[size_t(part)].SavedClick();
}
