/*
 * Wraps a QListWidget and a QComboBox behind TControlAdapter, so a filter can fill, read, select
 * and enable them and hear only the user's choices as clicks. The list's currentRowChanged also
 * fires when the adapter itself clears, adds or selects. So each of those steps runs inside a
 * Silent scope that raises m_silent, and the signal handler ignores the signal while the count is
 * above zero; BeginUpdate and EndUpdate raise and lower the same count. The combo box listens to
 * activated, which Qt raises only for user choices, so it needs no count. Each widget call checks
 * the QPointer first, so once the widget is gone, calls do nothing or return 0, -1, false or empty
 * text.
 */
#include "logs/ui/TWidgetAdapters.h"
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

namespace {

// Counts nested silent stretches, so a refill inside an update stays silent.
class Silent {
public:
    explicit Silent(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    // The count drops in the destructor, so a return or exception inside the scope still restores
    // it.
    ~Silent() { --m_depth; }
    Silent(const Silent&) = delete;
    Silent& operator=(const Silent&) = delete;

private:
    int& m_depth;
};

} // namespace

TListWidgetAdapter::TListWidgetAdapter(QListWidget* list)
    : m_list(list)
{
    // A row chosen by mouse or keyboard; the adapter's own changes are made silently.
    m_connection = QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int) {
        // The signal is dropped during the adapter's own changes and when no handler is set.
        if (m_silent != 0 || !m_click)
            return;
        m_click();
        // A mouse press goes on to select the row it hit, which a refill by the click may have
        // moved or removed: once the press is done, the current item is the selected one.
        QTimer::singleShot(0, m_list, [list = m_list] {
            // The captured QPointer is null if the list was destroyed before the queued call ran.
            if (QListWidgetItem* item = list ? list->currentItem() : nullptr)
                item->setSelected(true);
        });
    });
}

TListWidgetAdapter::~TListWidgetAdapter()
{
    // The connected lambda captures this, so it must be cut before the adapter dies while the
    // widget may live on.
    QObject::disconnect(m_connection);
}

void TListWidgetAdapter::Clear()
{
    Silent s(m_silent);
    if (m_list)
        m_list->clear();
}

void TListWidgetAdapter::Add(const QString& text)
{
    Silent s(m_silent);
    if (m_list)
        m_list->addItem(text);
}

int TListWidgetAdapter::Count() const
{
    return m_list ? m_list->count() : 0;
}

QString TListWidgetAdapter::Item(int i) const
{
    // QListWidget::item gives null for a row out of range, so -1 or a row past the end yields
    // empty text.
    const QListWidgetItem* item = m_list ? m_list->item(i) : nullptr;
    return item ? item->text() : QString();
}

int TListWidgetAdapter::ItemIndex() const
{
    return m_list ? m_list->currentRow() : -1;
}

void TListWidgetAdapter::SetItemIndex(int i)
{
    Silent s(m_silent);
    if (m_list)
        m_list->setCurrentRow(i);
}

bool TListWidgetAdapter::Enabled() const
{
    return m_list && m_list->isEnabled();
}

void TListWidgetAdapter::SetEnabled(bool on)
{
    if (m_list)
        m_list->setEnabled(on);
}

TControlAdapter::TClick TListWidgetAdapter::SetOnClick(TClick handler)
{
    // Gives back the old handler, so a caller can put it back later.
    return std::exchange(m_click, std::move(handler));
}

void TListWidgetAdapter::BeginUpdate()
{
    // Shares the count with Silent: Begin, then Clear, takes it 1 to 2 and back to 1, so the
    // refill stays silent until EndUpdate.
    ++m_silent;
    if (m_list)
        m_list->setUpdatesEnabled(false);
}

void TListWidgetAdapter::EndUpdate()
{
    --m_silent;
    // Painting resumes only at zero: Begin, Begin, End leaves updates off.
    if (m_list && m_silent == 0)
        m_list->setUpdatesEnabled(true);
}

TComboBoxAdapter::TComboBoxAdapter(QComboBox* combo)
    : m_combo(combo)
{
    // activated is raised for the user's choices only.
    m_connection = QObject::connect(combo, &QComboBox::activated, combo, [this](int) {
        if (m_click)
            m_click();
    });
}

TComboBoxAdapter::~TComboBoxAdapter()
{
    QObject::disconnect(m_connection);
}

void TComboBoxAdapter::Clear()
{
    if (m_combo)
        m_combo->clear();
}

void TComboBoxAdapter::Add(const QString& text)
{
    if (m_combo)
        m_combo->addItem(text);
}

int TComboBoxAdapter::Count() const
{
    return m_combo ? m_combo->count() : 0;
}

QString TComboBoxAdapter::Item(int i) const
{
    // The range is checked first, so -1 or an index past the end yields empty text.
    return m_combo && i >= 0 && i < m_combo->count() ? m_combo->itemText(i) : QString();
}

int TComboBoxAdapter::ItemIndex() const
{
    return m_combo ? m_combo->currentIndex() : -1;
}

void TComboBoxAdapter::SetItemIndex(int i)
{
    if (m_combo)
        m_combo->setCurrentIndex(i);
}

bool TComboBoxAdapter::Enabled() const
{
    return m_combo && m_combo->isEnabled();
}

void TComboBoxAdapter::SetEnabled(bool on)
{
    if (m_combo)
        m_combo->setEnabled(on);
}

TControlAdapter::TClick TComboBoxAdapter::SetOnClick(TClick handler)
{
    return std::exchange(m_click, std::move(handler));
}

void TComboBoxAdapter::BeginUpdate()
{
    // No count here: with nested pairs, the first EndUpdate already turns updates back on.
    if (m_combo)
        m_combo->setUpdatesEnabled(false);
}

void TComboBoxAdapter::EndUpdate()
{
    if (m_combo)
        m_combo->setUpdatesEnabled(true);
}
