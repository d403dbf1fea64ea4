/*
 * Lists the data module's stored logs on a Filter tab and plots chosen ones on a LOG View tab.
 * Four cascading lists narrow the Logs query through TDataSetFilter, the grid follows that query
 * through the browse model, and RowChanged shows the selected log's text below it. Adding to the
 * preview reads the stored files a slice at a time from a zero-interval timer and hands them to
 * the collector; its Finished signal passes the content lines and the collector to the chart page.
 * While that runs, m_collecting blocks refreshes and new collections, and CollectingChanged lets
 * the owner lock its other tabs.
 */
#include "logs/ui/TLogViewerPage.h"
#include "link/CodePage.h"
#include "link/Translate.h"
#include "logs/LogMgrSettingsPages.h"
#include "logs/LogViewRules.h"
#include "logs/TDMLogMgr.h"
#include "logs/LogFilterTexts.h"
#include "logs/TDataSetFilter.h"
#include "logs/TMultiLogCollector.h"
#include "logs/ui/TBrowseQueryModel.h"
#include "logs/ui/TCursorInfoForm.h"
#include "logs/ui/TLogChartPage.h"
#include "logs/ui/TLogManagerSettingsForm.h"
#include "logs/ui/TPrintPreviewForm.h"
#include "logs/ui/TWidgetAdapters.h"
#include "map/ui/TBalloon.h"
#include "monitor/ui/DeviceFormLook.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "registry/FbError.h"
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kLoadSliceMs = 30; // reading stored files between two turns of the event loop

// Filter lists are held between 72 and 110 pixels high, so the grid below keeps most of the page.
QListWidget* FilterList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumHeight(72);
    l->setMaximumHeight(110);
    return l;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Always an OK-only box from the program's services.
void Message(const QString& text, TFormMsgKind kind)
{
    TDeviceFormServices::Get().MessageBox(text, kind, fbOK);
}

} // namespace

TLogViewerPage::TLogViewerPage(TDMLogMgr* dm, TLogMgrSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("tsViewer"));
    // An empty result, as from a cancelled folder dialog, makes SaveRows stop before writing
    // anything.
    ChooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, Tr("Select Folder"), QString(), QFileDialog::ShowDirsOnly);
    };
    m_info = new TCursorInfoForm(this);
    // The cursor info window starts hidden; the chart page gets it, and the form hides it again on
    // Hidden.
    m_info->hide();

    pcViewer = new QTabWidget(this);
    pcViewer->setObjectName(QStringLiteral("pcViewer"));
    pcViewer->addTab(FilterPage(), Tr("Filter"));
    m_chart = new TLogChartPage(m_settings, m_info, this);
    pcViewer->addTab(m_chart, Tr("LOG View"));
    connect(m_chart, &TLogChartPage::SettingsChanged, this, &TLogViewerPage::WriteSettings);
    connect(m_chart, &TLogChartPage::SettingsClicked, this, &TLogViewerPage::SettingsClick);
    connect(m_chart, &TLogChartPage::ContentInfoClicked, this, &TLogViewerPage::ShowContentInfo);
    connect(m_chart, &TLogChartPage::PrintClicked, this, &TLogViewerPage::Print);

    // The collecting strip: shown only while files are read.
    pbCollect = new QProgressBar(this);
    pbCollect->setObjectName(QStringLiteral("pbCollect"));
    lbCollect = new QLabel(this);
    lbCollect->setObjectName(QStringLiteral("lbCollect"));
    lbCollect->setMinimumWidth(260);
    btnCancelCollect = Button(this, "btnCancelCollect", Tr("Cancel"));
    connect(btnCancelCollect, &QPushButton::clicked, this, &TLogViewerPage::CancelCollecting);
    auto* strip = new QHBoxLayout;
    strip->addWidget(lbCollect, 1);
    strip->addWidget(pbCollect, 1);
    strip->addWidget(btnCancelCollect);
    // The strip takes no room until SetCollecting shows it.
    for (QWidget* w : std::initializer_list<QWidget*> {pbCollect, lbCollect, btnCancelCollect})
        w->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pcViewer, 1);
    layout->addLayout(strip);

    m_balloon = new TBalloon(this);
    m_balloon->SetIcon(QStringLiteral("INFO"));
    m_balloon->SetHorzAnchor(1);
    m_balloon->SetVertAnchor(0);
    m_balloon->HideAfter = 5000;
    m_balloonText = new QLabel(m_balloon);
    m_balloonText->setObjectName(QStringLiteral("lbContentInfo"));
    m_balloon->AddControl(m_balloonText);
    m_balloon->hide();

    m_collector = std::make_unique<TMultiLogCollector>();
    connect(m_collector.get(), &TMultiLogCollector::Progress, this, &TLogViewerPage::CollectProgress);
    connect(m_collector.get(), &TMultiLogCollector::Finished, this, &TLogViewerPage::CollectFinished);
    // Interval 0: each LoadNextFiles runs on the next turn of the event loop, after pending
    // events.
    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, &TLogViewerPage::LoadNextFiles);

    SetupFilter();
    // RowChanged sets the labels and buttons even when SetupFilter returned early for an unusable
    // database.
    RowChanged();
}

TLogViewerPage::~TLogViewerPage()
{
    // No further LoadNextFiles turn can reach members that are being destroyed.
    m_loadTimer.stop();
    // The collector's thread ends before the widgets its signals reach.
    if (m_collector)
        disconnect(m_collector.get(), nullptr, this, nullptr);
    m_collector.reset();
    m_filter.reset();
}

QWidget* TLogViewerPage::FilterPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsFilter"));
    lbFilterDevice = FilterList(page, "lbFilterDevice");
    lbFilterYear = FilterList(page, "lbFilterYear");
    lbFilterMonth = FilterList(page, "lbFilterMonth");
    lbFilterDay = FilterList(page, "lbFilterDay");
    auto* lists = new QHBoxLayout;
    lists->addWidget(lbFilterDevice, 4);
    lists->addWidget(lbFilterYear, 1);
    lists->addWidget(lbFilterMonth, 1);
    lists->addWidget(lbFilterDay, 1);

    DBGridEh1 = new QTableView(page);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The model starts with no query; SetupFilter and ResetAndActivateFilter attach Logs, and
    // DeactivateFilter detaches it. Each pair maps a field of the query to its column caption.
    m_model = new TBrowseQueryModel(nullptr,
                                    {{QStringLiteral("_NAME"), Tr("Device")},
                                     {QStringLiteral("FNAME"), Tr("Log Name")},
                                     {QStringLiteral("_DATE"), Tr("Log Date")},
                                     {QStringLiteral("_LSIZE"), Tr("Log Size")},
                                     {QStringLiteral("_MDTCR"), Tr("Downloaded On")}},
                                    this);
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(DBGridEh1->fontMetrics().height() + 4);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setColumnWidth(0, 200);
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TLogViewerPage::RowChanged);

    lbRecords = new QLabel(page);
    lbRecords->setObjectName(QStringLiteral("lbRecords"));
    Label6 = new QLabel(page);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setTextFormat(Qt::PlainText);
    Label6->setMinimumWidth(10);
    // Ignored horizontal policy: a long selection text is cut off rather than widening the page.
    Label6->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* labels = new QHBoxLayout;
    labels->addWidget(lbRecords);
    labels->addSpacing(12);
    labels->addWidget(Label6, 1);

    Memo3 = new QPlainTextEdit(page);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setReadOnly(true);
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    DeviceFormLook::FixedFont(Memo3);

    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(DBGridEh1);
    split->addWidget(Memo3);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 1);
    // The log text gets twice the grid's share of extra height.
    split->setStretchFactor(1, 2);

    btnAddAllToPreview = Button(page, "btnAddAllToPreview", Tr("Add ALL to Preview"));
    btnSaveAllAsFiles = Button(page, "btnSaveAllAsFiles", Tr("Save ALL As Files"));
    btnAddToPreview = Button(page, "btnAddToPreview", Tr("Add to Preview"));
    btnSaveAsFile = Button(page, "btnSaveAsFile", Tr("Save As File"));
    btnSettings = Button(page, "btnSettings", Tr("Settings"));
    connect(btnAddAllToPreview, &QPushButton::clicked, this, &TLogViewerPage::AddAllToPreview);
    connect(btnSaveAllAsFiles, &QPushButton::clicked, this, &TLogViewerPage::SaveAllAsFiles);
    connect(btnAddToPreview, &QPushButton::clicked, this, &TLogViewerPage::AddToPreview);
    connect(btnSaveAsFile, &QPushButton::clicked, this, &TLogViewerPage::SaveAsFile);
    connect(btnSettings, &QPushButton::clicked, this, &TLogViewerPage::SettingsClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAddAllToPreview, btnSaveAllAsFiles, btnAddToPreview, btnSaveAsFile})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnSettings);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(lists);
    layout->addWidget(split, 1);
    layout->addLayout(labels);
    layout->addLayout(buttons);
    return page;
}

bool TLogViewerPage::Usable() const
{
    // A null dm, which the form passes for an unusable database, fails here before any call on it.
    return m_dm && m_dm->Usable() && m_dm->Logs();
}

bool TLogViewerPage::Guarded(const std::function<void()>& step)
{
    // Only FbError is caught and shown; any other exception passes on to the caller.
    try {
        step();
        return true;
    } catch (const FbError& e) {
        Message(e.Message(), fmError);
        return false;
    }
}

TCursorInfoForm* TLogViewerPage::CursorInfo() const
{
    return m_info;
}

bool TLogViewerPage::LogViewShown() const
{
    return pcViewer->currentWidget() == m_chart;
}

void TLogViewerPage::SettingsClick()
{
    if (OnSettings)
        OnSettings();
    else
        OpenSettings();
}

void TLogViewerPage::SetupFilter()
{
    // Stays off until AfterFill finds a day chosen.
    btnAddAllToPreview->setEnabled(false);
    if (!Usable())
        return;
    m_model->SetQuery(m_dm->Logs());
    m_filter = std::make_unique<TDataSetFilter>(m_dm->Logs());
    auto day = std::make_unique<TListWidgetAdapter>(lbFilterDay);
    day->SetOnClick([this] { DayClicked(); });
    // The four list widgets reach the filter through adapters. Only the day list has a click
    // handler, which offers the preview.
    LogFilterTexts::Setup(*m_filter, std::make_unique<TListWidgetAdapter>(lbFilterDevice), std::make_unique<TListWidgetAdapter>(lbFilterYear),
                          std::make_unique<TListWidgetAdapter>(lbFilterMonth), std::move(day));
    m_filter->OnAfterFill = [this](int) { AfterFill(); };
    ResetAndActivateFilter();
}

void TLogViewerPage::DeactivateFilter()
{
    if (m_filter)
        m_filter->SetActive(false);
    // With the query detached the grid is empty, and RowChanged clears the label and text, so
    // nothing reads the rows while Maintenance changes them.
    m_model->SetQuery(nullptr);
    RowChanged();
}

void TLogViewerPage::ResetAndActivateFilter()
{
    if (!m_filter || !Usable())
        return;
    m_model->SetQuery(m_dm->Logs());
    m_filter->ResetLists();
    m_filter->SetCascade(true);
    // An active filter gets its rebuilt clause applied and its lists refilled; an inactive one is
    // switched on instead.
    if (m_filter->Active()) {
        m_filter->ApplyWhere(m_filter->BuildWhere(), true);
        m_filter->Refill();
    } else {
        m_filter->SetActive(true);
    }
    AfterFill();
}

void TLogViewerPage::RefreshRows()
{
    // Skipped while collecting, so the rows under a running collection stay where they are.
    if (!m_filter || !m_filter->Active() || !Usable() || m_collecting)
        return;
    const int row = CurrentRow();
    // The current row's ID is kept only for the Requery, so that AfterFill lands on the same log.
    m_keepId = row >= 0 ? m_dm->Logs()->Value(row, QStringLiteral("ID")) : QVariant();
    Guarded([this] { m_filter->Requery(); });
    m_keepId = QVariant();
}

void TLogViewerPage::AfterFill()
{
    // Any negative FindRow result, including one for a null m_keepId, puts the grid on row 0.
    m_model->Reload();
    // The grid stands on the first row after every reopening, as the query does; a refresh
    // keeps the row it stood on.
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(std::max(0, m_dm->Logs()->FindRow(QStringLiteral("ID"), m_keepId)), 0));
    RowChanged();
    // Enabled only when the day list is enabled and a row above 0 is selected in it.
    btnAddAllToPreview->setEnabled(lbFilterDay->isEnabled() && lbFilterDay->currentRow() > 0);
}

int TLogViewerPage::CurrentRow() const
{
    const int row = DBGridEh1->currentIndex().row();
    // An index beyond the model's rows counts as no row.
    return row >= 0 && row < m_model->rowCount() ? row : -1;
}

void TLogViewerPage::SetCurrentRow(int row)
{
    DBGridEh1->setCurrentIndex(m_model->index(row, 0));
}

void TLogViewerPage::RowChanged()
{
    const int row = CurrentRow();
    const bool any = row >= 0 && Usable();
    // Reads, for example, "Records Found:12"; it shows 0 when no row is current or the database is
    // unusable.
    lbRecords->setText(Tr("Records Found") + QStringLiteral(":") + QString::number(any ? m_dm->Logs()->RecordCount() : 0));
    btnAddToPreview->setEnabled(any);
    btnSaveAsFile->setEnabled(any);
    btnSaveAllAsFiles->setEnabled(any);
    if (!any) {
        Label6->clear();
        Memo3->clear();
        m_shownLog.clear();
        return;
    }
    TBrowseQuery* q = m_dm->Logs();
    Label6->setText(Tr("Selected") + QStringLiteral(": ") + q->Text(row, QStringLiteral("_NAME")) + QStringLiteral(" / ")
                    + q->Text(row, QStringLiteral("_DATE")) + QStringLiteral(" / ") + q->Text(row, QStringLiteral("FNAME")));
    // The same stored file again (after a refresh): the text stays where the operator scrolled it.
    const QString shown = q->Text(row, QStringLiteral("ID")) + u'/' + q->Text(row, QStringLiteral("MDTCR"));
    // ID and MDTCR together identify the file: the same ID with another MDTCR counts as a
    // different stored file and is read again.
    if (shown == m_shownLog)
        return;
    m_shownLog = shown;
    TStoredLog log;
    try {
        log = m_dm->ReadLog(q->Value(row, QStringLiteral("ID")).toInt());
    } catch (const FbError& e) {
        log.Error = e.Message();
    }
    // Stored bytes are decoded by FromCodePage; a failed read shows its error text instead.
    Memo3->setPlainText(log.Ok() ? FromCodePage(log.Data) : log.Error);
    if (!log.Ok())
        m_shownLog.clear(); // read again next time
}

void TLogViewerPage::DayClicked()
{
    // Row 0 and an empty selection are ignored.
    if (lbFilterDay->currentRow() <= 0)
        return;
    if (TDeviceFormServices::Get().MessageBox(Tr("Visualize into LOG View?"), fmConfirmation, fbYes | fbNo) == fbYes)
        AddAllToPreview();
}

void TLogViewerPage::AddToPreview()
{
    const int row = CurrentRow();
    if (row < 0 || !Usable() || m_collecting)
        return;
    Collect({int32_t(m_dm->Logs()->Value(row, QStringLiteral("ID")).toInt())});
}

void TLogViewerPage::AddAllToPreview()
{
    if (CurrentRow() < 0 || !Usable() || m_collecting)
        return;
    std::vector<int32_t> ids;
    // A failing query is reported by Guarded, and no collecting starts.
    if (Guarded([&] { ids = FilteredIds(); }))
        Collect(ids);
}

std::vector<int32_t> TLogViewerPage::FilteredIds() const
{
    // Every row the Filter page's clause lets through, as the grid shows them.
    std::vector<int32_t> ids;
    // The IDs come from a fresh SelectLogs with the Logs query's WHERE clause, not from the grid's
    // loaded rows.
    for (const TStoredLog& r : m_dm->SelectLogs(m_dm->Logs()->Where()))
        ids.push_back(r.ID);
    return ids;
}

void TLogViewerPage::Collect(const std::vector<int32_t>& ids)
{
    const int row = CurrentRow();
    // Title and receiver come from the current row, even when many logs are collected.
    m_contentTitle = LogView::ContentTitle(m_dm->Logs()->Text(row, QStringLiteral("_NAME")), m_dm->Logs()->Text(row, QStringLiteral("_DATE")));
    m_receiver = m_dm->Logs()->Text(row, QStringLiteral("_NAME"));
    m_info->Clear();
    // Everything from the previous collection is cleared before the first slice runs.
    m_collector->Clear();
    m_content.clear();
    m_pending = ids;
    m_pendingAt = 0;
    m_filesDone = 0;
    m_cancelled = false;
    SetCollecting(true);
    // The bar counts files: with 8 IDs it runs from 0 to 8, one step for each file that
    // CollectProgress reports done.
    pbCollect->setRange(0, int(ids.size()));
    pbCollect->setValue(0);
    lbCollect->setText(Tr("Reading") + QStringLiteral("..."));
    m_loadTimer.start();
}

void TLogViewerPage::LoadNextFiles()
{
    // A slice of the stored files per turn, so the window stays alive over a long list. The
    // timer rests meanwhile: a message box here runs an event loop of its own.
    m_loadTimer.stop();
    QElapsedTimer slice;
    slice.start();
    // The time is checked before each read: with reads of 10 ms each, three files go per turn and
    // the fourth waits for the next one.
    while (m_pendingAt < m_pending.size() && !m_cancelled && slice.elapsed() < kLoadSliceMs) {
        TStoredLog log;
        if (!Guarded([&] { log = m_dm->ReadLog(m_pending[m_pendingAt]); })) {
            // A database error ends the reading, and the remaining IDs are dropped.
            m_cancelled = true;
            break;
        }
        ++m_pendingAt;
        // A readable log goes to the collector under its file name; an unreadable one only adds
        // its error to the content lines.
        if (log.Ok())
            m_collector->AddFile(log.Key.FileName, log.Data);
        else
            m_content << log.Key.FileName + QStringLiteral(": ") + log.Error;
    }
    // While files are left and nothing cancelled, the next slice is scheduled and the collector
    // waits.
    if (m_pendingAt < m_pending.size() && !m_cancelled) {
        m_loadTimer.start();
        return;
    }
    // On cancel the collector drops the files read so far, yet it is still started.
    if (m_cancelled)
        m_collector->Clear();
    StartCollector();
}

void TLogViewerPage::StartCollector()
{
    lbCollect->setText(Tr("Collecting") + QStringLiteral("..."));
    m_collector->Start();
}

void TLogViewerPage::CancelCollecting()
{
    if (!m_collecting)
        return;
    // The flag ends the reading slices, and Cancel stops a collector that has already started.
    m_cancelled = true;
    m_collector->Cancel();
}

void TLogViewerPage::CollectProgress(int, const QString& fileName, int lineCount, int lineNumber)
{
    // A line number below the count is progress within a file, and reaching it marks the file
    // done. With 200 lines, 199 only updates the label, while 200 adds a content line and a bar
    // step.
    if (lineNumber < lineCount) {
        lbCollect->setText(fileName + QStringLiteral(" (") + QString::number(lineNumber) + u'/' + QString::number(lineCount)
                           + u')');
        return;
    }
    m_content << LogView::ContentLine(fileName, lineCount);
    pbCollect->setValue(++m_filesDone);
}

void TLogViewerPage::CollectFinished()
{
    // A Finished that arrives after collecting ended is ignored.
    if (!m_collecting)
        return;
    // The title heads the content lines that the Contents balloon shows.
    m_content.prepend(m_contentTitle);
    m_chart->ContentInfo = m_content;
    m_chart->Receiver = m_receiver;
    m_chart->ShowCollected(m_collector.get());
    SetCollecting(false);
    // The LOG View comes forward once SetCollecting has enabled the tabs again.
    pcViewer->setCurrentWidget(m_chart);
}

void TLogViewerPage::SetCollecting(bool on)
{
    m_collecting = on;
    // The tab widget is locked and the strip shown; the form's handler of CollectingChanged locks
    // its other tabs.
    pcViewer->setEnabled(!on);
    for (QWidget* w : std::initializer_list<QWidget*> {pbCollect, lbCollect, btnCancelCollect})
        w->setVisible(on);
    Q_EMIT CollectingChanged(on);
}

void TLogViewerPage::SaveAsFile()
{
    const int row = CurrentRow();
    if (row < 0 || !Usable())
        return;
    SaveRows({int32_t(m_dm->Logs()->Value(row, QStringLiteral("ID")).toInt())});
}

void TLogViewerPage::SaveAllAsFiles()
{
    if (CurrentRow() < 0 || !Usable())
        return;
    std::vector<int32_t> ids;
    if (Guarded([&] { ids = FilteredIds(); }))
        SaveRows(ids);
}

void TLogViewerPage::SaveRows(const std::vector<int32_t>& ids)
{
    // A cancelled folder choice ends here with nothing saved.
    const QString folder = ChooseFolder ? ChooseFolder() : QString();
    if (folder.isEmpty())
        return;
    for (int32_t id : ids) {
        TStoredLog log;
        // A database error stops the run after Guarded reported it; files already written stay.
        if (!Guarded([&] { log = m_dm->ReadLog(id); }))
            return;
        QString error = log.Error;
        // Existing files are skipped without a word; a file that cannot be written stops the run.
        if (!log.Ok() || LogView::SaveLog(folder, log, &error) == LogView::srFailed) {
            // error holds the read error, or what SaveLog set when writing failed.
            Message(error, fmError);
            return;
        }
    }
}

bool TLogViewerPage::OpenSettings()
{
    // Opens at the Viewer page when the LOG View shows, otherwise at the Downloader page. The
    // settings are applied and announced after Cancel too.
    const bool ok = EditLogManagerSettings(this, m_settings, LogViewShown() ? lpViewer : lpDownloader);
    if (ok)
        WriteSettings();
    ApplySettings();
    Q_EMIT SettingsApplied();
    return ok;
}

void TLogViewerPage::ApplySettings()
{
    m_chart->ApplySettings();
}

void TLogViewerPage::WriteSettings()
{
    // Without a usable data module the record stays in memory only.
    if (m_dm && m_dm->Usable())
        Guarded([this] { m_dm->WriteSettings(m_settings); });
}

void TLogViewerPage::ShowContentInfo()
{
    // One content line per row of text, or "Empty" when there is none.
    m_balloonText->setText(m_chart->ContentInfo.isEmpty() ? Tr("Empty") : m_chart->ContentInfo.join(u'\n'));
    m_balloon->SetCaption(Tr("Contents"));
    m_balloon->SetAnchorControl(m_chart->btnContentInfo);
    // Above the button's middle, opening to the left; from its right edge to the right when the
    // screen ends first (a window at the screen's left edge, or maximised).
    m_balloon->SetHorzAnchor(1);
    m_balloon->Layout();
    const QScreen* screen = m_chart->btnContentInfo->screen();
    // Only the left edge is checked: when anchor 1 puts the balloon left of the screen's available
    // area, it is laid out again with anchor 2.
    if (screen && m_balloon->geometry().left() < screen->availableGeometry().left()) {
        m_balloon->SetHorzAnchor(2);
        m_balloon->Layout();
    }
    m_balloon->show();
}

void TLogViewerPage::Print()
{
    TPrintPreviewForm form(this);
    // The page is stamped with the current date and time, and the first page is shown before the
    // dialog runs.
    m_chart->AddPrintPage(form, QDateTime::currentDateTime());
    form.ShowPage(0);
    form.exec();
}
