/*
 * Shows a status log in a four-column tree and keeps it in step through callbacks it installs on
 * the log: OnAdded appends a row, OnChanged updates an existing row's delivery report and
 * visibility, and OnCleared empties the tree. The radio buttons only pass filter bits to the log;
 * row visibility comes only from each entry's Visible flag, applied in Changed. Rows are found by
 * the log's entry index, so tree rows and log entries must stay in the same order.
 */
#include "monitor/ui/TStatusLogPage.h"
#include "monitor/DeviceFormTexts.h"
#include "monitor/TStatusLog.h"
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Background per type: alarms light red, idle green, test cyan, and any other type white.
QColor RowColour(TStatusLogType type)
{
    switch (type) {
    case slAlarm: return QColor(0xFF, 0x80, 0x80);
    case slIdle: return QColor(0x00, 0xFF, 0x00);
    case slTest: return QColor(0x00, 0xFF, 0xFF);
    default: return QColor(Qt::white);
    }
}

} // namespace

TStatusLogPage::TStatusLogPage(TStatusLog& log, const TTranslator& tr, QWidget* parent)
    : QWidget(parent), m_log(log), m_tr(tr)
{
    rbAll = new QRadioButton(tr("All"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setChecked(true);
    rbAlarms = new QRadioButton(tr("Alarms"), this);
    rbAlarms->setObjectName(QStringLiteral("rbAlarms"));
    rbSystem = new QRadioButton(tr("System"), this);
    rbSystem->setObjectName(QStringLiteral("rbSystem"));
    // Lambdas cannot capture structured bindings before C++20, so bits is copied through an
    // init-capture.
    for (auto [button, bits] : {std::pair{rbAll, unsigned(sfAll)}, std::pair{rbAlarms, unsigned(sfEvents)},
                                std::pair{rbSystem, unsigned(sfSystem)}})
        connect(button, &QRadioButton::clicked, this, [this, bits = bits] { m_log.SetFilter(bits); });

    vtrStatus = new QTreeWidget(this);
    vtrStatus->setObjectName(QStringLiteral("vtrStatus"));
    vtrStatus->setRootIsDecorated(false);
    vtrStatus->setUniformRowHeights(true);
    vtrStatus->setSelectionMode(QAbstractItemView::SingleSelection);
    vtrStatus->setHeaderLabels({tr("Date, Time"), tr("Type"), tr("Description"), tr("Delivery Report")});
    const int widths[] = {120, 80, 300, 210};
    for (int c = 0; c < 4; ++c)
        vtrStatus->setColumnWidth(c, widths[c]);
    // Row colours carry the meaning; keep the text readable on them whatever the theme.
    vtrStatus->setStyleSheet(QStringLiteral("QTreeWidget { color: black; }"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(rbAll);
    filters->addWidget(rbAlarms);
    filters->addWidget(rbSystem);
    filters->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(filters);
    layout->addWidget(vtrStatus, 1);

    // The callbacks capture this and are installed last, once vtrStatus exists.
    m_log.OnAdded = [this](int i) { Added(i); };
    m_log.OnChanged = [this](int i) { Changed(i); };
    m_log.OnCleared = [this] { vtrStatus->clear(); };
}

void TStatusLogPage::Added(int index)
{
    const TStatusLogEntry& e = m_log.Entry(index);
    auto* item = new QTreeWidgetItem;
    // The time column stays empty when the entry has no valid time.
    item->setText(0, e.TimeValid ? StatusLogTimeText(e.Time) : QString());
    item->setText(1, m_tr(TStatusLog::TypeName(e.Type)));
    item->setText(2, e.Description);
    for (int c = 0; c < 4; ++c)
        item->setBackground(c, RowColour(e.Type));
    // Appended at the end, so its row number equals the log index that Changed later uses.
    vtrStatus->addTopLevelItem(item);
}

void TStatusLogPage::Changed(int index)
{
    QTreeWidgetItem* item = vtrStatus->topLevelItem(index);
    // An index without a row is ignored.
    if (!item)
        return;
    const TStatusLogEntry& e = m_log.Entry(index);
    item->setText(3, e.DeliveryReport);
    // Rows are hidden rather than removed, so row numbers keep matching log indices.
    item->setHidden(!e.Visible);
}
