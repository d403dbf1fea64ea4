#pragma once
// What a filter needs of a list box or combo box: its items, the selection, enabling, and its
// click handler (the filter installs its own and calls the saved one after it).
#include <QString>
#include <QStringList>
#include <functional>

class TControlAdapter {
public:
    using TClick = std::function<void()>;
    virtual ~TControlAdapter() = default;

    virtual void Clear() = 0;
    virtual void Add(const QString& text) = 0;
    virtual int Count() const = 0;
    virtual QString Item(int i) const = 0;
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int i) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    // Installs handler and returns the one installed before.
    virtual TClick SetOnClick(TClick handler) = 0;
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
};

// A list without a widget: for the tools, the tests and any caller that only wants the values.
class TListAdapter : public TControlAdapter {
public:
    void Clear() override
    {
        m_items.clear();
        m_index = -1;
    }
    void Add(const QString& text) override { m_items << text; }
    int Count() const override { return int(m_items.size()); }
    QString Item(int i) const override { return i >= 0 && i < m_items.size() ? m_items[i] : QString(); }
    int ItemIndex() const override { return m_index; }
    void SetItemIndex(int i) override { m_index = i >= -1 && i < m_items.size() ? i : -1; }
    bool Enabled() const override { return m_enabled; }
    void SetEnabled(bool on) override { m_enabled = on; }
    TClick SetOnClick(TClick handler) override { return std::exchange(m_click, std::move(handler)); }

    const QStringList& Items() const { return m_items; }
    // As a user's click: selects the item whose text is given (false when absent or disabled).
    bool Click(const QString& text)
    {
        const int i = int(m_items.indexOf(text));
        if (i < 0 || !m_enabled)
            return false;
        m_index = i;
        if (m_click)
            m_click();
        return true;
    }

private:
    QStringList m_items;
    int m_index = -1;
    bool m_enabled = true;
    TClick m_click;
};
