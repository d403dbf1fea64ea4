/*
 * Builds the "Maintenance" page: four filter lists, a read-only grid over the maintenance browsing
 * query, a message box, a progress row and five command buttons, plus the host that ties it to the
 * log manager window. A command first checks that nothing runs and the database is usable, then
 * asks the host's BeginMaintenance, copies what it needs into a lambda and hands it to Launch.
 * Launch switches this page's filter and the other pages' filters off, optionally suspends the
 * database, and starts the worker. The worker's Progress and Finished signals drive the progress
 * row and the return to the filtered view. Finished then clears Busy, reports errors and emits
 * OperationFinished.
 */
#include "logs/ui/TLogMaintenancePage.h"
#include "link/Translate.h"
#include "logs/LogFilterTexts.h"
#include "logs/TDMLogMgr.h"
#include "logs/TDataSetFilter.h"
#include "logs/TDeviceNameTasks.h"
#include "logs/TLogBackupDelete.h"
#include "logs/TLogDbCleanup.h"
#include "logs/TMaintenanceWorker.h"
#include "logs/ui/TLogMaintenanceHost.h"
#include "logs/ui/TLogManagerForm.h"
#include "logs/ui/TWidgetAdapters.h"
#include "registry/FbError.h"
#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The maintenance query's rows as a read-only table; the rows live in the query.
class TLogMaintenancePage::RowsModel : public QAbstractTableModel {
public:
    // Each pair is the query field read for a column and its translated header, so a column's
    // position in this vector is its grid column.
    explicit RowsModel(QObject* parent)
        : QAbstractTableModel(parent)
        , m_columns {{QStringLiteral("_NAME"), Tr("Device")},
                     {QStringLiteral("FNAME"), Tr("Log Name")},
                     {QStringLiteral("_DATE"), Tr("Log Date")},
                     {QStringLiteral("_LSIZE"), Tr("Log Size")},
                     {QStringLiteral("_MDTCR"), Tr("Downloaded On")}}
    {
    }

    void SetQuery(TBrowseQuery* q)
    {
        // The row count is taken once, here, so the grid does not follow later changes in the
        // query until SetQuery is called again.
        beginResetModel();
        m_query = q;
        // A null or inactive query gives an empty table.
        m_rows = q && q->Active() ? q->RecordCount() : 0;
        endResetModel();
    }
    // A valid parent means a child level, which a flat table does not have.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows beyond the count taken at the last reset, and every role but display, give an empty
        // value.
        if (role != Qt::DisplayRole || !m_query || index.row() >= m_rows)
            return QVariant();
        // The cell is read by row number and by the field name of the column's pair.
        return m_query->Text(index.row(), m_columns[size_t(index.column())].first);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QVariant();
        // Only horizontal display headers get a text, the translated second half of the pair; the
        // vertical header is hidden anyway.
        return m_columns[size_t(section)].second;
    }

private:
    std::vector<std::pair<QString, QString>> m_columns;
    TBrowseQuery* m_query = nullptr;
    int m_rows = 0;
};

namespace {

QListWidget* NewList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // A minimum height keeps a few entries visible when the grid takes the page's spare height.
    list->setMinimumHeight(90);
    return list;
}

QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// The page owns the host from here on; the filter is not built here, so SetupFilter must follow
// once the database is usable, as ForForm does.
TLogMaintenancePage::TLogMaintenancePage(std::unique_ptr<TLogMaintenanceHost> host, QWidget* parent)
    : QWidget(parent)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("tsMaintenance"));
    lbFilterDevice1 = NewList(QStringLiteral("lbFilterDevice1"), this);
    lbFilterYear1 = NewList(QStringLiteral("lbFilterYear1"), this);
    lbFilterMonth1 = NewList(QStringLiteral("lbFilterMonth1"), this);
    lbFilterDay1 = NewList(QStringLiteral("lbFilterDay1"), this);

    m_model = new RowsModel(this);
    DBGridEh2 = new QTableView(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setModel(m_model);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->verticalHeader()->hide();
    // A row is the font height plus 6 pixels.
    DBGridEh2->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    DBGridEh2->horizontalHeader()->setStretchLastSection(true);
    DBGridEh2->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Only the first four columns get widths; the fifth stretches to the grid's edge.
    DBGridEh2->setColumnWidth(0, 260);
    DBGridEh2->setColumnWidth(1, 90);
    DBGridEh2->setColumnWidth(2, 95);
    DBGridEh2->setColumnWidth(3, 75);
    // Delete Selected depends on the current row, so each move of the grid's row re-evaluates the
    // buttons.
    connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateButtons(); });

    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    lbRecordsM = new QLabel(this);
    lbRecordsM->setObjectName(QStringLiteral("lbRecordsM"));
    lbProgress = new QLabel(this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    lbProgress->setTextFormat(Qt::PlainText);
    lbProgress->setMinimumWidth(60);
    lbProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // long entry names are cut, not the layout widened
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setFixedWidth(160);
    btnCancel = NewButton(QStringLiteral("btnCancel"), Tr("Cancel"), this);

    btnCleanup = NewButton(QStringLiteral("btnCleanup"), Tr("Run Clean-up"), this);
    btnMerge = NewButton(QStringLiteral("btnMerge"), Tr("Merge Equal Devices"), this);
    btnRename = NewButton(QStringLiteral("btnRename"), Tr("Rename Device"), this);
    btnDeleteSelected = NewButton(QStringLiteral("btnDeleteSelected"), Tr("Delete Selected"), this);
    btnDeleteAll = NewButton(QStringLiteral("btnDeleteAll"), Tr("Delete All"), this);
    btnSettings = NewButton(QStringLiteral("btnSettings"), Tr("Settings"), this);
    connect(btnCleanup, &QPushButton::clicked, this, &TLogMaintenancePage::RunCleanup);
    connect(btnMerge, &QPushButton::clicked, this, &TLogMaintenancePage::MergeEqualDevices);
    connect(btnRename, &QPushButton::clicked, this, &TLogMaintenancePage::RenameDevice);
    connect(btnDeleteSelected, &QPushButton::clicked, this, &TLogMaintenancePage::DeleteSelected);
    connect(btnDeleteAll, &QPushButton::clicked, this, &TLogMaintenancePage::DeleteAll);
    connect(btnCancel, &QPushButton::clicked, this, &TLogMaintenancePage::CancelRunning);
    connect(btnSettings, &QPushButton::clicked, this, [this] { m_host->OpenSettings(); });

    // The worker is a child of the page, and its two signals are the only route by which a command
    // reports back.
    m_worker = new TMaintenanceWorker(this);
    connect(m_worker, &TMaintenanceWorker::Progress, this, &TLogMaintenancePage::Progress);
    connect(m_worker, &TMaintenanceWorker::Finished, this, &TLogMaintenancePage::Finished);

    // The messages beside the lists leave the grid the whole width for its five columns.
    auto* lists = new QHBoxLayout;
    // The stretch factors 5:2:2:2:6 divide the row's width, e.g. the device list gets 5 of 17
    // shares.
    lists->addWidget(lbFilterDevice1, 5);
    lists->addWidget(lbFilterYear1, 2);
    lists->addWidget(lbFilterMonth1, 2);
    lists->addWidget(lbFilterDay1, 2);
    lists->addWidget(Memo2, 6);


    auto* status = new QHBoxLayout;
    status->addWidget(lbRecordsM);
    status->addSpacing(12);
    status->addWidget(lbProgress, 1);
    status->addWidget(pbProgress);
    status->addWidget(btnCancel);
    status->addStretch(0); // takes the room of the hidden progress while idle
    status->addWidget(btnSettings);

    // The five commands get the whole row: their texts are long in some languages.
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnCleanup, btnMerge, btnRename, btnDeleteSelected, btnDeleteAll})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(lists);
    layout->addWidget(DBGridEh2, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);

    // The count reads ":0" until the first fill.
    lbRecordsM->setText(Tr("Records Found") + QStringLiteral(":0"));
    // With no filter yet, every command button starts disabled and the progress row hidden.
    UpdateButtons();
}

TLogMaintenancePage::~TLogMaintenancePage()
{
    // The worker's thread ends before the filter and the host it reports to.
    delete m_worker;
    m_worker = nullptr;
    // A suspension still open here means Finished never ran; the error is only logged, so no
    // exception leaves the destructor.
    if (m_suspended && Db()) {
        try {
            Db()->Resume();
        } catch (const FbError& e) {
            qWarning().noquote() << e.Message();
        }
    }
    // The filter, whose adapters wrap the four lists, is released in the body while those child
    // lists still exist.
    m_filter.reset();
}

TDMLogMgr* TLogMaintenancePage::Db() const
{
    // The host is asked on every call, so the module can be null at any time, e.g. when the
    // database could not be opened.
    return m_host->LogDb();
}

bool TLogMaintenancePage::Usable() const
{
    // Usable needs all three: the module, its own usable state and its browsing query.
    return Db() && Db()->Usable() && Db()->LogsM();
}

bool TLogMaintenancePage::Running() const
{
    // The worker pointer is null once the destructor has deleted it.
    return m_worker && m_worker->Running();
}

void TLogMaintenancePage::SetupFilter()
{
    // A second call does nothing, and a call made while the database is unusable can be repeated
    // later.
    if (!Usable() || m_filter)
        return;
    m_filter = std::make_unique<TDataSetFilter>(Db()->LogsM());
    auto device = std::make_unique<TListWidgetAdapter>(lbFilterDevice1);
    // A click in the device list re-evaluates the buttons because Rename Device depends on its
    // selection.
    device->SetOnClick([this] { UpdateButtons(); });
    LogFilterTexts::Setup(*m_filter, std::move(device), std::make_unique<TListWidgetAdapter>(lbFilterYear1),
                          std::make_unique<TListWidgetAdapter>(lbFilterMonth1), std::make_unique<TListWidgetAdapter>(lbFilterDay1));
    // Every fill of the filter passes through AfterFill, which rebinds the grid and the count.
    m_filter->OnAfterFill = [this](int) { AfterFill(); };
    ResetAndActivateFilter();
}

void TLogMaintenancePage::DeactivateFilter()
{
    if (m_filter)
        m_filter->SetActive(false);
    // The grid is detached before AfterFill so the count shows 0 and the row-dependent buttons are
    // disabled.
    m_model->SetQuery(nullptr);
    AfterFill();
}

void TLogMaintenancePage::ResetAndActivateFilter()
{
    if (!m_filter || !Usable())
        return;
    // Resetting clears the list selections; an active filter is then re-queried in place, while
    // activating an inactive one fills it.
    m_filter->ResetLists();
    m_filter->SetCascade(true);
    if (m_filter->Active()) {
        m_filter->ApplyWhere(m_filter->BuildWhere(), true);
        m_filter->Refill();
    } else {
        m_filter->SetActive(true);
    }
    AfterFill();
}

void TLogMaintenancePage::RefreshRows()
{
    if (Running() || m_suspended || !Usable() || !m_filter || !m_filter->Active())
        return;
    // The ID of the current row is kept so that AfterFill, called from the filter's fill during
    // Requery, can put the grid back on that record.
    const int row = CurrentRow();
    m_keepId = row >= 0 ? Db()->LogsM()->Value(row, QStringLiteral("ID")) : QVariant();
    try {
        m_filter->Requery();
    } catch (const FbError& e) {
        // A database error during the refresh goes to the messages instead of escaping to the
        // caller.
        AddMessage(e.Message());
    }
    // Clearing the kept ID makes every later fill start at the first row.
    m_keepId = QVariant();
}

void TLogMaintenancePage::AfterFill()
{
    // The grid gets the query only while the database is usable and the filter exists and is
    // active; otherwise it is detached.
    TBrowseQuery* q = Usable() && m_filter && m_filter->Active() ? Db()->LogsM() : nullptr;
    m_model->SetQuery(q);
    // The first row after every reopening; a refresh keeps the row the grid stood on.
    if (m_model->rowCount() > 0)
        DBGridEh2->setCurrentIndex(m_model->index(std::max(0, q->FindRow(QStringLiteral("ID"), m_keepId)), 0));
    lbRecordsM->setText(Tr("Records Found") + QStringLiteral(":") + QString::number(m_model->rowCount()));
    UpdateButtons();
}

int TLogMaintenancePage::CurrentRow() const
{
    const int row = DBGridEh2->currentIndex().row();
    // -1 stands for no current row, or a current row beyond the model's count.
    return row >= 0 && row < m_model->rowCount() ? row : -1;
}

void TLogMaintenancePage::UpdateButtons()
{
    const bool idle = !Running();
    const bool db = Usable() && m_filter;
    const bool rows = db && m_model->rowCount() > 0;
    btnCleanup->setEnabled(idle && db);
    btnMerge->setEnabled(idle && db);
    // Rename Device needs a device list row above 0; row 0 does not count as a selected device.
    btnRename->setEnabled(idle && db && lbFilterDevice1->currentRow() > 0);
    btnDeleteSelected->setEnabled(idle && rows && CurrentRow() >= 0);
    btnDeleteAll->setEnabled(idle && rows);
    btnSettings->setEnabled(idle && m_host->CanOpenSettings());
    // The progress label, bar and Cancel are visible only while a command runs.
    lbProgress->setVisible(!idle);
    pbProgress->setVisible(!idle);
    btnCancel->setVisible(!idle);
}

void TLogMaintenancePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The buttons are re-evaluated on every showing, Settings included through the host.
    UpdateButtons();
}

void TLogMaintenancePage::AddMessage(const QString& line)
{
    Memo2->appendPlainText(line);
}

// ---- the commands -----------------------------------------------------------------------

void TLogMaintenancePage::Launch(TOperation operation, bool closesDatabase)
{
    // The filter and the grid let go of the query before the database may be suspended and the
    // worker starts.
    DeactivateFilter();
    m_host->OtherFiltersOff();
    if (closesDatabase) {
        // m_suspended makes Finished, or the destructor, resume the database and blocks
        // RefreshRows until then.
        Db()->Suspend();
        m_suspended = true;
    }
    // The filter is off meanwhile; the next reset and activation enables the lists again.
    for (QListWidget* l : {lbFilterDevice1, lbFilterYear1, lbFilterMonth1, lbFilterDay1})
        l->setEnabled(false);
    // A 0..0 range shows the bar as busy until the first Progress with a maximum.
    pbProgress->setRange(0, 0);
    m_worker->Start(std::move(operation));
    UpdateButtons();
}

void TLogMaintenancePage::Progress(const QString& label, int position, int maximum)
{
    if (!label.isEmpty()) {
        // Long entry names lose their middle rather than run under the bar.
        lbProgress->setText(lbProgress->fontMetrics().elidedText(label, Qt::ElideMiddle, std::max(60, lbProgress->width())));
        lbProgress->setToolTip(label);
    }
    // A positive maximum gives a measured bar, e.g. 3 of 12; zero or less returns it to busy.
    if (maximum > 0) {
        pbProgress->setRange(0, maximum);
        pbProgress->setValue(position);
    } else {
        pbProgress->setRange(0, 0); // busy, without a measure
    }
}

void TLogMaintenancePage::Finished(const TMaintenanceResult& result)
{
    TMaintenanceResult r = result;
    if (m_suspended) {
        m_suspended = false;
        // The database is resumed before the filter reopens over it; a failed resume turns the
        // result into a failure and appends its message, e.g. "A" and "B" give "A B".
        try {
            Db()->Resume();
        } catch (const FbError& e) {
            r.Result = TMaintenanceResult::mrFailed;
            r.Error += (r.Error.isEmpty() ? QString() : QStringLiteral(" ")) + e.Message();
        }
    }
    ResetAndActivateFilter();
    m_host->OtherFiltersOn();
    for (const QString& line : r.Messages)
        AddMessage(line);
    if (!r.Error.isEmpty())
        AddMessage(r.Error);
    UpdateButtons();
    // Busy is cleared before any error box, so the window is usable while the box is open.
    m_host->EndMaintenance();
    if (r.Result == TMaintenanceResult::mrFailed)
        m_host->MessageBox(r.Error, fmError, fbOK);
    // The signal comes last, with the page and the window back in their normal state.
    Q_EMIT OperationFinished(r);
}

void TLogMaintenancePage::CancelRunning()
{
    if (!Running())
        return;
    // Cancel only asks the worker; the label shows "Cancelling..." until a later Progress label
    // replaces it.
    m_worker->Cancel();
    lbProgress->setText(Tr("Cancelling..."));
}

void TLogMaintenancePage::RunCleanup()
{
    // BeginMaintenance is checked last, so when the operator answers No nothing has changed.
    if (Running() || !Usable() || !m_host->BeginMaintenance())
        return;
    const TLogDbLocation location = Db()->Location();
    lbProgress->setText(Tr("Garbage Collection"));
    // The lambda holds its own copy of the location, and the true argument suspends the database
    // for the clean-up.
    Launch([location](const TMaintenanceProgress& p) { return TLogDbCleanup::Run(location, p); }, true);
}

void TLogMaintenancePage::MergeEqualDevices()
{
    if (Running() || !Usable() || !m_host->BeginMaintenance())
        return;
    const TLogDbLocation location = Db()->Location();
    // Merging ignores the progress and keeps the database open.
    Launch([location](const TMaintenanceProgress&) { return TDeviceNameTasks::Merge(location); }, false);
}

void TLogMaintenancePage::RenameDevice()
{
    if (Running() || !Usable() || !m_filter || lbFilterDevice1->currentRow() <= 0)
        return;
    if (!m_host->BeginMaintenance())
        return;
    // The first filter value is the serial of the selected device.
    const QString serial = m_filter->SelectedValue(0);
    // The device list selects one serial, so the first row shows its current name.
    const TBrowseQuery* q = Db()->LogsM();
    // With no rows the input box starts with an empty name.
    QString name = q->RecordCount() > 0 ? q->Text(0, QStringLiteral("DNAME")) : QString();
    if (serial.isEmpty()
        || !m_host->InputQuery(Tr("Edit Device"), Tr("New Name") + QStringLiteral(" [") + serial + QStringLiteral("] ") + QStringLiteral(":"),
                               name)) {
        // BeginMaintenance has already set Busy, so an empty serial or a cancelled input box must
        // end the maintenance before returning.
        m_host->EndMaintenance();
        return;
    }
    const TLogDbLocation location = Db()->Location();
    Launch([location, serial, name](const TMaintenanceProgress&) { return TDeviceNameTasks::Rename(location, serial, name); }, false);
}

void TLogMaintenancePage::DeleteSelected()
{
    DeleteWhere(false);
}

void TLogMaintenancePage::DeleteAll()
{
    DeleteWhere(true);
}

void TLogMaintenancePage::DeleteWhere(bool all)
{
    if (Running() || !Usable() || m_model->rowCount() == 0)
        return;
    const int row = CurrentRow();
    if (!all && row < 0)
        return;
    // Taken before the common start, which may run the event loop.
    const TWhereClause where = all ? Db()->LogsM()->Where() : TLogBackupDelete::ById(Db()->LogsM()->Value(row, QStringLiteral("ID")).toInt());
    // A No here leaves the page as it was, with the condition unused.
    if (!m_host->BeginMaintenance())
        return;
    const TLogDbLocation location = Db()->Location();
    // The program folder goes to the delete operation together with the location and the
    // condition.
    const QString dir = m_host->ProgramDir();
    Launch([location, dir, where](const TMaintenanceProgress& p) { return TLogBackupDelete::Run(location, dir, where, p); }, false);
}

// ---- inside the log manager window --------------------------------------------------------

namespace {

// Adapts the log manager window to the host interface, holding only a reference to it.
class TFormHost : public TLogMaintenanceHost {
public:
    explicit TFormHost(TLogManagerForm& form)
        : m_form(form)
    {
    }

    TDMLogMgr* LogDb() const override { return m_form.Db(); }
    QString ProgramDir() const override { return m_form.ProgramDir(); }

    bool BeginMaintenance() override
    {
        // A No answer returns before Busy is set, so nothing changes; with no listed jobs there is
        // no question.
        if (m_form.JobsListed() && TLogManagerForm::MessageBox(Tr("Cancel All Downloads?"), fmWarning, fbYes | fbNo) != fbYes)
            return false;
        m_form.SetBusy(true);
        // The jobs end on their own threads; none may touch the database afterwards.
        m_form.CancelAllAndWait();
        return true;
    }
    void EndMaintenance() override { m_form.SetBusy(false); }
    void OtherFiltersOff() override { Q_EMIT m_form.FiltersOff(); }
    void OtherFiltersOn() override { Q_EMIT m_form.FiltersOn(); }

    int MessageBox(const QString& text, TFormMsgKind kind, int buttons) override
    {
        return TLogManagerForm::MessageBox(text, kind, buttons);
    }
    bool InputQuery(const QString& title, const QString& prompt, QString& value) override
    {
        bool ok = false;
        // The value is overwritten only on OK; after Cancel the caller keeps its text.
        const QString text = QInputDialog::getText(&m_form, title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    }
    bool CanOpenSettings() const override { return m_form.CanOpenSettings(); }
    void OpenSettings() override { m_form.OpenSettings(); }

private:
    TLogManagerForm& m_form;
};

} // namespace

TLogMaintenancePage* TLogMaintenancePage::ForForm(TLogManagerForm& form, QWidget* parent)
{
    // SetupFilter does nothing while the database is not usable, so the page may start without a
    // filter.
    auto* page = new TLogMaintenancePage(std::make_unique<TFormHost>(form), parent);
    page->SetupFilter();
    return page;
}
