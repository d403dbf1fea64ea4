/*
 * Builds and runs the main window. The constructor lays out the device tree and map in a splitter
 * and creates the actions, progress window, about box, tray icon and a one-second schedule timer.
 * Prepare opens the configuration database. Only when its version is accepted does it create the
 * registry, store and tree commands, wire the action handlers, load groups and devices, and then
 * the map and log manager. Apply restores geometry and layout from the settings, and Save releases
 * the map, commands, store and registry in that order before writing the settings back. Device
 * window requests and status changes come back here and are passed on to the tree, map and store.
 */
#include "app/ui/TMainForm.h"
#include "app/TRegistryCommands.h"
#include "app/TVendor.h"
#include "link/Translate.h"
#include "app/ui/TAboutForm.h"
#include "app/ui/TChartLogo.h"
#include "app/ui/TDeviceTree.h"
#include "app/ui/TIcons.h"
#include "app/ui/TMainActions.h"
#include "app/ui/TMapHost.h"
#include "app/ui/TMainMap.h"
#include "app/ui/TProgressForm.h"
#include "app/ui/TSplash.h"
#include "app/ui/TTreeCommands.h"
#include "logs/TSchList.h"
#include "logs/ui/TLogManagerForm.h"
#include "map/ui/TMap.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbError.h"
#include "registry/RegistryLoader.h"
#include "registry/TDM.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceFormBase.h"
#include "registry/TDeviceGroup.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QUrl>

namespace {
// A function-local static, so the factory does not depend on any TMainForm instance. It stays
// empty until SetDeviceWindowFactory is called, and until then CreateDeviceForm returns null.
TMainForm::TDeviceWindowFactory& WindowFactory()
{
    static TMainForm::TDeviceWindowFactory factory;
    return factory;
}
} // namespace

// CreateDeviceForm reads the factory on each call, so a replacement affects every later window
// creation, including for devices loaded earlier.
void TMainForm::SetDeviceWindowFactory(TDeviceWindowFactory factory)
{
    WindowFactory() = std::move(factory);
}

TMainForm::TMainForm(const QString& programDir)
    : TBaseForm(nullptr)
    , m_programDir(programDir)
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(770, 550);
    const QString caption = Tr("QM7100 Device Manager") + QStringLiteral(" - ") + Vendor::Name;
    setWindowTitle(caption);
    setWindowIcon(AppIcon());
    // An empty display name keeps Qt from appending a name of its own to the caption set just
    // above.
    QApplication::setApplicationDisplayName(QString());

    vtrDevices = new TDeviceTree(this);
    pbMap = new TMap(this);
    m_splitter = new QSplitter(this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(vtrDevices);
    m_splitter->addWidget(pbMap);
    // Only the map (index 1) takes extra space when the window grows; the tree keeps its extent.
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);
    // UpdateActions returns early while m_actions is null, so the selection signal wired below
    // cannot reach it earlier.
    m_actions = new TMainActions(this);

    m_progress = std::make_unique<TProgressForm>();
    // While the progress window is visible, SetTrayBlocked keeps the tray from restoring the
    // window or opening its menu.
    connect(m_progress.get(), &TProgressForm::VisibilityChanged, this, &TMainForm::SetTrayBlocked);
    m_about = new TAboutForm(this);
    // CreateTray puts actions into the tray menu, so it must run after m_actions exists.
    CreateTray();

    // SchTimerTimer does nothing until Prepare has created the registry.
    m_schTimer.setInterval(1000);
    connect(&m_schTimer, &QTimer::timeout, this, &TMainForm::SchTimerTimer);
    m_schTimer.start();

    connect(vtrDevices, &QTreeWidget::itemSelectionChanged, this, &TMainForm::UpdateActions);
    // The actions are refreshed before the popup opens so it shows states for the clicked node.
    // Top-level nodes get popGroup and all others get popDevice; a click on empty space opens
    // nothing.
    connect(vtrDevices, &TDeviceTree::NodeContextMenu, this, [this](QTreeWidgetItem* item, const QPoint& at) {
        UpdateActions();
        if (item)
            (TDeviceTree::LevelOf(item) == 0 ? m_actions->popGroup : m_actions->popDevice)->exec(at);
    });
    UpdateActions();
}

TMainForm::~TMainForm()
{
    // The commands and store are released before m_dm because both were built with references to
    // the data module.
    RunSave();
    m_commands.reset();
    m_store.reset();
    m_dm.reset(); // stores the map picture and closes the database
}

bool TMainForm::TrayUsable() const
{
    // The tray must exist, be shown and the desktop must offer one. Once Save deletes the tray,
    // the QPointer turns null and this returns false.
    return m_tray && m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TMainForm::StepText(const char* text)
{
    // Outside loading, with no splash set, step texts are dropped.
    if (m_splash)
        m_splash->SetText(Tr(text));
}

void TMainForm::Prepare()
{
    StepText("Open Data Module");
    m_dm = std::make_unique<TDM>(DatabaseSetup::ConfigDbFile(m_programDir));
    if (!m_dm->VersionAccepted()) {
        MessageBox(Tr("Incompatible DataBase!"), mkError, mbOK);
        // m_accepted stays false, which makes Apply skip the settings and Save skip storing
        // anything.
        return; // the program ends without loading or writing anything
    }
    m_accepted = true;

    StepText("Prepare Device Manager");
    m_registry = std::make_unique<TDevManager>();
    m_registry->SetSilent(false);
    vtrDevices->SetRegistry(m_registry.get());
    // The callbacks are set before LoadRegistry, so groups and devices loaded later reach the tree
    // and refresh the actions.
    m_registry->OnItemChange = [this](TDevManager*, TDev* dev, int kind, TDeviceGroup* group) {
        vtrDevices->ItemChange(dev, kind, group);
    };
    m_registry->OnChange = [this](TDevManager*) { UpdateActions(); };
    m_registry->DefaultStatusListener = [this](TDev* dev, TConnStatus status) { StatusListener(dev, status); };
    // Settings are loaded before the commands and map, which both keep a pointer to m_settings.
    m_dm->LoadCommon(m_settings);
    m_store = std::make_unique<TRegistryCommands>(*m_dm, *m_registry);
    m_store->PrepareDevice = [this](TDev* dev) { PrepareDevice(dev); };
    m_store->ClearMapSelection = [this] {
        if (m_map)
            m_map->SelectDevice(nullptr);
    };
    TTreeCommands::TContext ctx;
    ctx.Window = this;
    ctx.Dm = m_dm.get();
    ctx.Registry = m_registry.get();
    ctx.Store = m_store.get();
    ctx.Tree = vtrDevices;
    ctx.Progress = m_progress.get();
    ctx.Settings = &m_settings;
    m_commands = std::make_unique<TTreeCommands>(ctx);
    // m_map is still null here; it is set again once TMainMap exists at the end of Prepare.
    m_commands->Map = m_map;
    m_commands->Changed = [this] { UpdateActions(); };
    // Each handler captures the commands pointer, which stays valid until Save or the destructor
    // resets m_commands.
    ConnectActions();

    LoadRegistry();

    StepText("Load Map");
    // Created after loading, so the adaptor it installs on pbMap covers the loaded devices.
    m_mainMap = std::make_unique<TMainMap>(TMainMap::TContext{pbMap, m_registry.get(), &m_settings, m_store.get(), m_commands.get(), vtrDevices, this});
    m_mainMap->Changed = [this] { UpdateActions(); };
    m_map = m_mainMap.get();
    m_commands->Map = m_map;
    m_map->LoadPicture(m_dm->Map());
    PrepareLogManager();
    UpdateActions();
}

void TMainForm::PrepareLogManager()
{
    StepText("Prepare LOG Manager");
    m_logManager = std::make_unique<TLogManagerForm>(m_programDir);
    // Each chart's logo is chosen by the integer in its "Tag" property.
    m_logManager->SetChartPainter([](QWidget* chart, QPainter& painter) {
        PaintChartLogo(painter, chart->rect(), chart->property("Tag").toInt());
    });
    m_logManager->Prepare();
    m_logManager->Apply();
    // These callbacks need the log manager, so they are set only after it exists.
    m_commands->ShowLogManager = [this] { m_logManager->ShowAndFront(); };
    m_commands->LogDownload = [this](TDev* dev, int reason) { m_logManager->DownloadDevice(dev, reason); };
}

void TMainForm::LoadRegistry()
{
    StepText("Load Groups");
    RegistryLoader::LoadGroups(*m_dm, *m_registry);
    StepText("Load Devices");
    // Passing the form factory ties each loaded device to CreateDeviceForm.
    RegistryLoader::LoadDevices(*m_dm, *m_registry, NowDateTime(), DeviceFormFactory());
}

std::function<TDeviceFormBase*(TDev*)> TMainForm::DeviceFormFactory()
{
    // The lambda captures this, so a device holding it must not outlive the main window.
    return [this](TDev* d) { return CreateDeviceForm(d); };
}

void TMainForm::PrepareDevice(TDev* dev)
{
    // Gives a device handed over through the store's PrepareDevice hook the same form factory that
    // loaded devices get.
    dev->FormFactory = DeviceFormFactory();
}

TDeviceFormBase* TMainForm::CreateDeviceForm(TDev* dev)
{
    if (!WindowFactory())
        return nullptr;
    TDeviceFormBase* form = WindowFactory()(this, dev);
    // The request handler is attached only when a form was actually created.
    if (form)
        form->AddRequestHandler(this, [this](void* sender, int32_t request) { Request(sender, request); });
    return form;
}

void TMainForm::Request(void* sender, int32_t request)
{
    // The sender is looked up among the registry's devices before it is used as one.
    TDev* dev = nullptr;
    // Only pointer comparison is done. When the sender is no current device, dev stays null and
    // requests 1 and 2 do nothing.
    for (int i = 0; m_registry && i < m_registry->Count(); ++i)
        if (static_cast<void*>(m_registry->Devices(i)) == sender)
            dev = m_registry->Devices(i);
    switch (request) {
    // Request 1 selects the device on the map, centres it and brings the main window forward.
    case 1:
        if (m_map && dev) {
            m_map->SelectDevice(dev);
            m_map->CenterOnDevice(dev);
            BringToForeground();
        }
        break;
    // Request 2 writes the device to the database. A database error is shown as a message instead
    // of leaving this handler.
    case 2:
        if (dev) {
            try {
                m_store->StoreDevice(dev);
            } catch (const FbError& e) {
                MessageBox(e.Message(), mkError, mbOK);
            }
        }
        break;
    default:
        break; // 3, the logo on printed charts, belongs to the printing part
    }
}

void TMainForm::StatusListener(TDev* dev, TConnStatus status)
{
    vtrDevices->RefreshDevice(dev);
    // The marker colour follows the new status; before the map exists only the tree is refreshed.
    if (m_map)
        m_map->SetMarkerColor(dev, MarkerColor(status));
    UpdateActions();
}

void TMainForm::UpdateActions()
{
    if (!m_actions)
        return;
    // Without a map, a default TMapInfo is passed, as during Prepare before TMainMap exists.
    m_actions->Update(vtrDevices->SelectionInfo(), m_map ? m_map->Info() : TMapInfo{});
}

void TMainForm::ConnectActions()
{
    TTreeCommands* c = m_commands.get();
    // Map zoom steps by 10 either way. For the move commands, false moves up and true moves down.
    const std::pair<TCommand, std::function<void()>> handlers[] = {
        {acNewGroup, [c] { c->NewGroup(); }},
        {acEditGroup, [c] { c->EditGroup(); }},
        {acRemoveGroup, [c] { c->RemoveGroup(); }},
        {acGroupConnect, [c] { c->ConnectGroup(); }},
        {acDownloadGroup, [c] { c->DownloadGroup(); }},
        {acMoveUpGroup, [c] { c->MoveGroup(false); }},
        {acMoveDownGroup, [c] { c->MoveGroup(true); }},
        {acNewDevice, [c] { c->NewDevice(); }},
        {acEditDevice, [c] { c->EditDevice(); }},
        {acRemoveDevice, [c] { c->RemoveDevice(); }},
        {acMoveUpDevice, [c] { c->MoveDevice(false); }},
        {acMoveDownDevice, [c] { c->MoveDevice(true); }},
        {acViewDevice, [c] { c->ViewDevice(); }},
        {acLockDevice, [c] { c->LockDevice(); }},
        {acConnectDevice, [c] { c->ConnectDevice(); }},
        {acLocateDevice, [c] { c->LocateDevice(); }},
        {acDownloadDevice, [c] { c->DownloadDevice(); }},
        {acDownloadAll, [c] { c->DownloadAll(); }},
        {acZoomInMap, [c] { c->ZoomBy(10); }},
        {acMap100, [c] { c->Zoom100(); }},
        {acZoomOutMap, [c] { c->ZoomBy(-10); }},
        {acColorMap, [c] { c->ToggleColor(); }},
        {acNewMap, [c] { c->NewMap(); }},
        {acClearMap, [c] { c->ClearMap(); }},
    };
    // With this as context, the connections end when the form is destroyed.
    for (const auto& [command, handler] : handlers)
        connect(m_actions->Action(command), &QAction::triggered, this, handler);
    connect(vtrDevices, &QTreeWidget::itemClicked, this, [c](QTreeWidgetItem* item) { c->NodeClicked(item); });
    connect(vtrDevices, &QTreeWidget::itemDoubleClicked, this, [c](QTreeWidgetItem* item) { c->NodeDoubleClicked(item); });
}

void TMainForm::Apply()
{
    // When the database was rejected, only the tray is shown.
    if (m_accepted) {
        StepText("Apply Settings");
        if (m_settings.Maximized()) {
            showMaximized();
        } else {
            // The stored size is clamped to the minimum of 770 by 550; for example, a stored width
            // of 400 becomes 770.
            setGeometry(m_settings.Left(), m_settings.Top(), std::max(m_settings.Width(), minimumWidth()),
                        std::max(m_settings.Height(), minimumHeight()));
        }
        // Runs after the geometry is set because it reads the splitter's current size.
        ApplyLayout();
        if (m_mainMap)
            m_mainMap->ApplySettings();
    }
    if (m_tray)
        m_tray->show();
    UpdateActions();
}

void TMainForm::ApplyLayout()
{
    // Placement 0 puts the map beside the tree; any other value stacks them.
    const bool right = m_settings.MapPlacement() == 0;
    m_splitter->setOrientation(right ? Qt::Horizontal : Qt::Vertical);
    const int total = right ? m_splitter->width() : m_splitter->height();
    const int tree = right ? m_settings.TreeWidth() : m_settings.TreeHeight();
    // The map gets what remains, with at least 1. For example, total 1000, tree 250 and handle 5
    // give the map 745.
    m_splitter->setSizes({tree, std::max(1, total - tree - m_splitter->handleWidth())});
    if (m_mainMap)
        m_mainMap->ApplyNames();
}

void TMainForm::Save()
{
    // Deleting the tray nulls m_tray through the QPointer, so the animation lambda and TrayUsable
    // stop using it.
    delete m_tray;
    m_trayAnimation.stop();
    m_schTimer.stop();
    if (m_accepted) {
        // Everything that reaches into the registry goes before it.
        if (m_mainMap)
            m_mainMap->StoreSettings();
        // m_map is cleared before TMainMap is destroyed so callbacks such as ClearMapSelection and
        // StatusListener skip the map.
        m_map = nullptr;
        m_mainMap.reset();
        // Dropping the items removes the adaptor, which reads the registry, before the registry
        // goes.
        pbMap->SetItems(nullptr);
        m_commands.reset();
        m_store.reset();
        m_registry.reset(); // closes every device window and ends every connection
        const bool maximized = isMaximized();
        m_settings.SetMaximized(maximized);
        if (!maximized) {
            // When minimised or hidden in the tray, the normal geometry is saved so the next start
            // restores a usable size.
            const QRect g = isMinimized() || !isVisible() ? normalGeometry() : geometry();
            m_settings.SetWidth(g.width());
            m_settings.SetHeight(g.height());
            m_settings.SetLeft(g.left());
            m_settings.SetTop(g.top());
        }
        // Only the tree extent along the current placement is stored; the other one keeps its
        // earlier value.
        if (m_settings.MapPlacement() == 0)
            m_settings.SetTreeWidth(vtrDevices->width());
        else
            m_settings.SetTreeHeight(vtrDevices->height());
        try {
            // A false result is reported to the operator, while a database error is only logged.
            if (!m_dm->SaveCommon(m_settings))
                MessageBox(Tr("Unable to Save Settings to") + QLatin1Char(' ') + QDir::toNativeSeparators(m_dm->IniFile()) + Tr("!"),
                           mkError, mbOK);
        } catch (const FbError& e) {
            qWarning().noquote() << e.Message();
        }
    }
    // The progress window and log manager are released last, whether or not the database was
    // accepted.
    m_progress.reset();
    m_logManager.reset();
}

// ---- tray, foreground, minimise ----------------------------------------------------------

void TMainForm::CreateTray()
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(windowTitle());
    // value(0) yields a null icon when there are no frames.
    const QList<QIcon> frames = TrayFrames();
    m_tray->setIcon(frames.value(0));
    m_trayAnimation.setInterval(500);
    connect(&m_trayAnimation, &QTimer::timeout, this, [this, frames] {
        // Every 500 ms the next frame is shown, wrapping around; with four frames the order is 0,
        // 1, 2, 3, 0.
        m_trayFrame = (m_trayFrame + 1) % int(frames.size());
        if (m_tray)
            m_tray->setIcon(frames.value(m_trayFrame));
    });
    m_trayAnimation.start();

    popTray = new QMenu(this);
    popTray->setObjectName(QStringLiteral("popTray"));
    popTray->addAction(Tr("Restore"), this, &TMainForm::BringToForeground);
    popTray->addSeparator();
    popTray->addAction(m_actions->Action(acHelp));
    popTray->addAction(m_actions->Action(acAbout));
    popTray->addSeparator();
    popTray->addAction(m_actions->Action(acLogManagerView));
    popTray->addSeparator();
    popTray->addAction(m_actions->Action(acExit));
    // While a modal window or the progress window is up, the tray menu stays shut.
    connect(popTray, &QMenu::aboutToShow, this, [this] {
        if (m_trayBlocked || ModalOpen())
            QTimer::singleShot(0, popTray, &QMenu::close);
    });
    m_tray->setContextMenu(popTray);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // While blocked, clicks on the icon are ignored.
        if (m_trayBlocked)
            return;
        // Single and double clicks restore the window; the context menu covers other clicks.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            BringToForeground();
    });

    // Exit goes through close, so closeEvent emits Closed.
    connect(m_actions->Action(acExit), &QAction::triggered, this, &QWidget::close);
    connect(m_actions->Action(acAbout), &QAction::triggered, this, [this] { m_about->exec(); });
    connect(m_actions->Action(acHelp), &QAction::triggered, this, &TMainForm::HelpContents);
    connect(m_actions->Action(acSettings), &QAction::triggered, this, &TMainForm::ProgramSettings);
    connect(m_actions->Action(acLogManagerView), &QAction::triggered, this, [this] {
        if (m_logManager)
            m_logManager->ShowAndFront();
    });
}

void TMainForm::SetTrayBlocked(bool blocked)
{
    m_trayBlocked = blocked;
    // A menu already open when blocking begins is shut at once.
    if (blocked && popTray && popTray->isVisible())
        popTray->close();
}

void TMainForm::BringToForeground()
{
    // showNormal first restores a minimised or tray-hidden window; raise and activateWindow then
    // bring it to the front.
    if (isMinimized() || !isVisible())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TMainForm::changeEvent(QEvent* event)
{
    TBaseForm::changeEvent(event);
    // Minimised, the program lives in the tray; without a tray it keeps its taskbar entry.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayUsable())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing is never refused; Closed tells the owner to end the program.
    event->accept();
    Q_EMIT Closed();
}

void TMainForm::HelpContents()
{
    // The help file sits in the program directory and is named after the executable; for example,
    // "app.exe" gives "app.chm".
    const QString help = QDir(m_programDir).filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".chm"));
    if (!QFileInfo::exists(help)) {
        MessageBox(Tr("Unable to Locate Help File") + Tr("!"), mkError, mbOK);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

// ---- schedule ----------------------------------------------------------------------------

bool TMainForm::MaintenanceBusy() const
{
    // False when there is no log manager.
    return m_logManager && m_logManager->Busy();
}

void TMainForm::DownloadDevice(TDev* dev, int reason)
{
    // Without a log manager no download is started and the window is not shown.
    if (!m_logManager)
        return;
    m_logManager->ShowAndFront();
    // The tray tells of a download only when one started (not for a receiver still listed).
    if (m_logManager->DownloadDevice(dev, reason) == TSchList::srStarted && m_tray && dev->Config())
        m_tray->showMessage(Tr("Schedule"), dev->Config()->Alias() + QStringLiteral("-") + Tr(DownloadReasonText(reason)),
                            QSystemTrayIcon::Information, 1000);
}

void TMainForm::SchTimerTimer()
{
    // The form is passed as the download target, so the schedule reaches MaintenanceBusy and
    // DownloadDevice.
    if (m_registry)
        TDownloadSchedule::Tick(*m_registry, *this, NowDateTime());
}
