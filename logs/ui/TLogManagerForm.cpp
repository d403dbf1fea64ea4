/*
 * Builds the log manager window around a tab host and keeps its database, settings record and job
 * list for the pages. The constructor only makes the tabs and a 250 ms single-shot timer. Prepare
 * must follow: it opens the database, builds the Downloader, Viewer and Maintenance pages, wires
 * the jobs and pushes the settings out. When downloads finish, the timer turns a burst of them
 * into one LogsStored, which marks the Viewer and Maintenance rows stale but refreshes only the
 * page in sight. Hiding and Save store the window's place into the record and write it.
 */
#include "logs/ui/TLogManagerForm.h"
#include "link/Translate.h"
#include "logs/TDMLogMgr.h"
#include "logs/LogMgrSettingsPages.h"
#include "logs/TSchList.h"
#include "logs/ui/TCursorInfoForm.h"
#include "logs/ui/TDownloaderPage.h"
#include "logs/ui/TLogMaintenancePage.h"
#include "logs/ui/TLogChartPage.h"
#include "logs/ui/TLogManagerSettingsForm.h"
#include "logs/ui/TLogViewerPage.h"
#include "registry/FbError.h"
#include <QApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The window's client area never gets smaller than this.
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 540;
} // namespace

TLogManagerForm::TLogManagerForm(const QString& programDir, QWidget* parent)
    : QMainWindow(parent, Qt::Window)
    , m_programDir(programDir)
    , m_jobs(std::make_unique<TSchList>())
{
    setObjectName(QStringLiteral("LogManagerForm"));
    setWindowTitle(Tr("LOG Manager"));
    // The window starts at its smallest size; RestorePlace sets the stored size and place when it
    // is first shown.
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    setCentralWidget(pcMain);
    m_storedTimer = new QTimer(this);
    m_storedTimer->setSingleShot(true);
    // The timer fires once, and the JobFinished handler skips starting it while it runs, so jobs
    // ending within 250 ms of the first yield a single LogsStored.
    m_storedTimer->setInterval(250);
    connect(m_storedTimer, &QTimer::timeout, this, &TLogManagerForm::LogsStored);
    // Reading the rows again takes a while on a large store: only the page in sight does it at
    // once, the others when they are next shown, so a download's end never stalls the window.
    connect(this, &TLogManagerForm::LogsStored, this, [this] {
        // Both pages are marked, and RefreshShownPage acts only on the current tab, so the other
        // page stays in the set until its tab is chosen or the window is shown.
        m_staleRows = {m_viewer, m_maintenance};
        RefreshShownPage();
    });
    connect(pcMain, &QTabWidget::currentChanged, this, &TLogManagerForm::RefreshShownPage);
}

TLogManagerForm::~TLogManagerForm()
{
    // Save runs while m_db still exists and sets m_saved, so a hide caused later by destruction
    // stores and writes nothing.
    Save();
    // Every job is stopped and waited for; the pages hold queries and filters over the data
    // module: both go before it.
    m_jobs.reset();
    delete pcMain;
    pcMain = nullptr;
    m_db.reset();
}

bool TLogManagerForm::ModalOpen()
{
    return QApplication::activeModalWidget() != nullptr;
}

int TLogManagerForm::MessageBox(const QString& text, TFormMsgKind kind, int buttons)
{
    return TDeviceFormServices::Get().MessageBox(text, kind, buttons);
}

void TLogManagerForm::Prepare()
{
    OpenDatabase();

    m_downloader = new TDownloaderPage(pcMain);
    pcMain->addTab(m_downloader, Tr("Downloader"));
    m_viewer = NewViewerPage();
    pcMain->addTab(m_viewer, Tr("Viewer"));
    m_maintenance = NewMaintenancePage();
    pcMain->addTab(m_maintenance, Tr("Maintenance"));
    pcMain->setCurrentWidget(m_downloader);

    // ConnectJobs connects to m_downloader, so it must follow the page creation above.
    ConnectJobs();
    connect(m_downloader, &TDownloaderPage::SettingsClicked, this, &TLogManagerForm::OpenSettings);
    // Enabled only when NewViewerPage has set m_openSettings.
    m_downloader->btnSettings->setEnabled(bool(m_openSettings));
    // First push of the record to the job options and the pages; if the settings could not be
    // read, m_settings goes out as it was constructed.
    ApplySettings();
}

void TLogManagerForm::OpenDatabase()
{
    try {
        m_db = std::make_unique<TDMLogMgr>(TLogDbLocation::FromProgramDir(m_programDir), [](const char* t) { return Tr(t); });
    } catch (const FbError& e) {
        // A missing, locked or damaged file: the window opens without its database functions.
        MessageBox(e.Message(), fmError, fbOK);
        return;
    }
    // The data module exists but is unusable: m_db stays set, so Db() is non-null while DbUsable()
    // is false, and ApplyJobOptions still takes its Location.
    if (!m_db->Usable()) {
        MessageBox(Tr(TDMLogMgr::IncompatibleText), fmError, fbOK);
        return;
    }
    try {
        // A failed read leaves m_settings as it was and only logs a warning.
        m_db->ReadSettings(m_settings);
    } catch (const FbError& e) {
        qWarning().noquote() << e.Message();
    }
}

// Each page is built by its own class; until one is there, the tab says so.
QWidget* TLogManagerForm::NewViewerPage()
{
    // An unusable database reaches the viewer as null, which makes its Usable() false and keeps
    // its row functions inactive.
    auto* viewer = new TLogViewerPage(DbUsable() ? m_db.get() : nullptr, m_settings, pcMain);
    viewer->OnSettings = [this] { OpenSettings(); };
    viewer->LogView()->AfterDraw = [this](QWidget* chart, QPainter& p) { PaintChartLogo(chart, p); };
    connect(this, &TLogManagerForm::SettingsApplied, viewer, &TLogViewerPage::ApplySettings);
    connect(this, &TLogManagerForm::Hidden, viewer->CursorInfo(), &QWidget::hide);
    connect(this, &TLogManagerForm::FiltersOff, viewer, &TLogViewerPage::DeactivateFilter);
    connect(this, &TLogManagerForm::FiltersOn, viewer, &TLogViewerPage::ResetAndActivateFilter);
    // While logs are collected nothing else may start; the viewer keeps its Cancel.
    connect(viewer, &TLogViewerPage::CollectingChanged, this, [this, viewer](bool busy) {
        // Every tab but the viewer's is disabled while collecting and enabled again when it ends.
        for (int i = 0; i < pcMain->count(); ++i)
            if (pcMain->widget(i) != viewer)
                pcMain->setTabEnabled(i, !busy);
    });
    SetOpenSettings([this, viewer] {
        // The Viewer settings page opens only when the viewer tab is current and its LOG View
        // sub-tab shows; otherwise the Downloader page opens.
        const bool logView = pcMain->currentWidget() == viewer && viewer->LogViewShown();
        if (EditLogManagerSettings(this, m_settings, logView ? lpViewer : lpDownloader))
            WriteSettings();
        // Runs after Cancel too, so the jobs and pages always take on the record as it now stands.
        ApplySettings();
    });
    return viewer;
}

QWidget* TLogManagerForm::NewMaintenancePage()
{
    return TLogMaintenancePage::ForForm(*this, pcMain);
}

QWidget* TLogManagerForm::NewPlaceholderPage(const QString& name)
{
    auto* page = new QWidget(pcMain);
    auto* layout = new QVBoxLayout(page);
    // The text is the page name, a colon and the translated notice, centred and wrapped to the
    // page width.
    auto* label = new QLabel(name + QStringLiteral(": ") + Tr("not available in this version yet") + Tr("."), page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

bool TLogManagerForm::DbUsable() const
{
    return m_db && m_db->Usable();
}

void TLogManagerForm::WriteSettings()
{
    // With no usable database the record stays in memory only, and nothing is reported.
    if (!DbUsable())
        return;
    try {
        m_db->WriteSettings(m_settings);
    } catch (const FbError& e) {
        qWarning().noquote() << e.Message();
    }
}

void TLogManagerForm::ApplySettings()
{
    // Job options take the record before the pages hear of it through SettingsApplied.
    ApplyJobOptions();
    Q_EMIT SettingsApplied();
}

void TLogManagerForm::SetOpenSettings(std::function<void()> open)
{
    m_openSettings = std::move(open);
    if (m_downloader)
        m_downloader->btnSettings->setEnabled(bool(m_openSettings));
}

void TLogManagerForm::OpenSettings()
{
    if (m_openSettings)
        m_openSettings();
}

void TLogManagerForm::PaintChartLogo(QWidget* chart, QPainter& painter) const
{
    if (m_chartPainter)
        m_chartPainter(chart, painter);
}

void TLogManagerForm::SetBusy(bool on)
{
    // A repeated value returns here, so BusyChanged is emitted only on a real change.
    if (m_busy == on)
        return;
    m_busy = on;
    m_jobs->SetBusy(on);
    // The other pages' lists would reach for the database while maintenance has it.
    if (m_viewer)
        m_viewer->setEnabled(!on);
    Q_EMIT BusyChanged(on);
}

// ---- showing and hiding -------------------------------------------------------------------

void TLogManagerForm::ShowAndFront()
{
    // With a modal window open the call does nothing. A hidden window gets its stored place back;
    // a visible, minimised one is only restored to normal.
    if (ModalOpen())
        return;
    if (!isVisible())
        RestorePlace();
    else if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TLogManagerForm::RestorePlace()
{
    // Maximised: the stored left, top, width and height stay unused.
    if (m_settings.Maximized()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    // Sizes below the minimum are raised: a stored width of 600 gives 800, and a height of 300
    // gives 540.
    const QRect place(m_settings.Left(), m_settings.Top(), std::max<int>(m_settings.Width(), kMinWidth),
                      std::max<int>(m_settings.Height(), kMinHeight));
    // The size always applies; the move follows only when both the top-left and a point 40 by 20
    // inside it lie on a screen.
    resize(place.size());
    // A place left on a screen that is gone would put the window out of reach.
    if (QGuiApplication::screenAt(place.topLeft()) && QGuiApplication::screenAt(place.topLeft() + QPoint(40, 20)))
        move(place.topLeft());
}

void TLogManagerForm::StorePlace()
{
    const bool maximized = isMaximized();
    m_settings.SetMaximized(maximized);
    if (maximized)
        return;
    // A minimised window's geometry is not its normal frame, so normalGeometry is stored instead.
    const QRect g = isMinimized() ? normalGeometry() : geometry();
    m_settings.SetLeft(g.left());
    m_settings.SetTop(g.top());
    m_settings.SetWidth(g.width());
    m_settings.SetHeight(g.height());
}

void TLogManagerForm::RefreshShownPage()
{
    QWidget* page = pcMain ? pcMain->currentWidget() : nullptr;
    // remove() is true only for a marked page, so each stale page is refreshed once; a hidden
    // window returns before removing, so the mark stays for showEvent.
    if (!isVisible() || !page || !m_staleRows.remove(page))
        return;
    // The casts rely on the pages having been built by NewViewerPage and NewMaintenancePage.
    if (page == m_viewer)
        static_cast<TLogViewerPage*>(page)->RefreshRows();
    else if (page == m_maintenance)
        static_cast<TLogMaintenancePage*>(page)->RefreshRows();
}

void TLogManagerForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A page marked stale while the window was hidden is refreshed as it comes back into view.
    RefreshShownPage();
}

void TLogManagerForm::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (event->spontaneous() || m_saved)
        return; // minimised by the desktop, or already torn down
    StorePlace();
    WriteSettings();
    Q_EMIT Hidden();
}

void TLogManagerForm::Save()
{
    if (m_saved)
        return;
    // A hidden window stored its place in hideEvent already, so only a visible one does it here.
    if (isVisible()) {
        StorePlace();
        Q_EMIT Hidden();
    }
    // Set before writing, so any hideEvent that follows returns at once.
    m_saved = true;
    WriteSettings();
}
