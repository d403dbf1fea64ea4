#pragma once
// Filter lists on real widgets: a list box or a combo box behind TControlAdapter. Only the
// user's choices count as clicks; the filter's own refills and selections stay silent.
#include "logs/TControlAdapter.h"
#include <QPointer>

class QComboBox;
class QListWidget;

class TListWidgetAdapter : public TControlAdapter {
public:
    explicit TListWidgetAdapter(QListWidget* list);
    ~TListWidgetAdapter() override;

    void Clear() override;
    void Add(const QString& text) override;
    int Count() const override;
    QString Item(int i) const override;
    int ItemIndex() const override;
    void SetItemIndex(int i) override;
    bool Enabled() const override;
    void SetEnabled(bool on) override;
    TClick SetOnClick(TClick handler) override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    QPointer<QListWidget> m_list;
    TClick m_click;
    int m_silent = 0;
    QMetaObject::Connection m_connection;
};

class TComboBoxAdapter : public TControlAdapter {
public:
    explicit TComboBoxAdapter(QComboBox* combo);
    ~TComboBoxAdapter() override;

    void Clear() override;
    void Add(const QString& text) override;
    int Count() const override;
    QString Item(int i) const override;
    int ItemIndex() const override;
    void SetItemIndex(int i) override;
    bool Enabled() const override;
    void SetEnabled(bool on) override;
    TClick SetOnClick(TClick handler) override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    QPointer<QComboBox> m_combo;
    TClick m_click;
    QMetaObject::Connection m_connection;
};
