/*
 * Carries out the device tree's commands on groups, devices, downloads and the map. Most commands
 * read the tree's current selection, ask the user where needed, run the store call inside Guarded
 * so that a thrown error becomes a message box, and finish with Done so the Changed callback can
 * refresh whatever depends on them. Address checks use a status-port scanner from NewScanner, with
 * the shared progress window showing its states and taking Cancel. Map may be null, and each use
 * of it is checked first.
 */
#include "app/ui/TTreeCommands.h"
#include "app/TProbeRules.h"
#include "app/TRegistryCommands.h"
#include "link/Translate.h"
#include "app/ui/TBaseForm.h"
#include "app/ui/TDeviceTree.h"
#include "app/ui/TMapHost.h"
#include "map/ui/TMapPicture.h"
#include "app/ui/TProgressForm.h"
#include "link/TStatusPortScanner.h"
#include "registry/FbError.h"
#include "registry/TCommonSettings.h"
#include "registry/TDM.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceFormBase.h"
#include "registry/TDeviceGroup.h"
#include "registry/ui/TEditDeviceForm.h"
#include "registry/ui/TIPEdit.h"
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QInputDialog>
#include <QProgressBar>
#include <QSpinBox>

namespace {
QString Line(const QString& a, const QString& b)
{
    return a + QLatin1Char('\n') + b;
}
} // namespace

TTreeCommands::TTreeCommands(const TContext& context, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
{
}

void TTreeCommands::Done()
{
    // Changed is optional; with none set, finishing a command notifies nobody.
    if (Changed)
        Changed();
}

bool TTreeCommands::Guarded(const std::function<void()>& step)
{
    // Returns true only when the step ran to its end. An FbError shows its own message, other
    // std::exception types show what() read as local 8-bit text, and anything else propagates.
    try {
        step();
        return true;
    } catch (const FbError& e) {
        TBaseForm::MessageBox(e.Message(), mkError, mbOK);
    } catch (const std::exception& e) {
        TBaseForm::MessageBox(QString::fromLocal8Bit(e.what()), mkError, mbOK);
    }
    return false;
}

// ---- groups -----------------------------------------------------------------------------

void TTreeCommands::NewGroup()
{
    bool ok = false;
    const QString name = QInputDialog::getText(m_ctx.Window, Tr("Enter Group Name"), Tr("Group Name"),
                                               QLineEdit::Normal, Tr("New Group"), &ok);
    // Cancel skips the store, though Done still runs.
    if (ok)
        Guarded([&] { m_ctx.Store->NewGroup(name); });
    Done();
}

void TTreeCommands::EditGroup()
{
    TDeviceGroup* group = m_ctx.Tree->Selection().Group;
    // Without a selected group nothing happens and Done is not called.
    if (!group)
        return;
    bool ok = false;
    const QString entered = QInputDialog::getText(m_ctx.Window, Tr("Edit Group"), Tr("New Name") + Tr(":"),
                                                  QLineEdit::Normal, group->Name, &ok);
    // Cancel keeps the name but the row is written all the same, as OK would.
    const QString name = ok ? entered : group->Name;
    // The tree row is refreshed only when the store accepted the name.
    if (Guarded([&] { m_ctx.Store->RenameGroup(group, name); }))
        m_ctx.Tree->RefreshGroup(group);
    Done();
}

void TTreeCommands::RemoveGroup()
{
    const auto sel = m_ctx.Tree->Selection();
    // Only a group row (level 0) can be removed, and only when the store counts no devices in it.
    if (sel.Level != 0 || !sel.Group)
        return;
    if (m_ctx.Store->DeviceCountOf(sel.Group) > 0) {
        TBaseForm::MessageBox(Tr("Group is not Empty") + Tr("!"), mkError, mbOK);
        return;
    }
    Guarded([&] { m_ctx.Store->RemoveGroup(sel.Group); });
    Done();
}

void TTreeCommands::MoveGroup(bool down)
{
    const auto sel = m_ctx.Tree->Selection();
    QTreeWidgetItem* sibling = down ? sel.Next : sel.Prev;
    // Level 0 only; at the first or last group the sibling is null and nothing moves.
    if (sel.Level != 0 || !sibling)
        return;
    TDeviceGroup* other = TDeviceTree::GroupOf(sibling);
    // The tree node moves only after the store swap succeeded, so the tree and the store keep the
    // same order.
    if (Guarded([&] { m_ctx.Store->SwapGroups(sel.Group, other); }))
        m_ctx.Tree->MoveNode(sel.Node, sibling, down);
    Done();
}

void TTreeCommands::ConnectGroup()
{
    TDeviceGroup* group = m_ctx.Tree->Selection().Group;
    if (!group)
        return;
    // An empty group is refused before any scan runs.
    if (m_ctx.Store->DeviceCountOf(group) == 0) {
        TBaseForm::MessageBox(Tr("Group is Empty") + Tr("!"), mkError, mbOK);
        return;
    }
    const QString unable = Line(Tr("No Available Devices") + Tr("!"), Tr("Unable to Connect") + Tr("!"));
    const TConnectGroupPlan plan = PlanConnectGroup(*m_ctx.Registry, group);
    // When a device of the group is already connected, its window is shown and no scan runs.
    if (plan.AlreadyConnected) {
        ViewDevice(plan.AlreadyConnected);
        return;
    }
    auto scanner = NewScanner();
    // OnNodeDone accepts every node; the choice among them is made afterwards by PickConnectable.
    scanner->OnNodeDone = [](const TTCPNode&, bool& accept) { accept = true; };
    for (TDev* d : plan.Candidates)
        scanner->AddNode(d->ID, IPText(d->Config()->IP()), "Status", d->Config()->StatusPort());
    // With no candidates there is nothing to scan, so the failure is reported at once.
    if (scanner->NodeCount() == 0) {
        TBaseForm::MessageBox(unable, mkError, mbOK);
        return;
    }
    TProgressForm& progress = *m_ctx.Progress;
    progress.SetParts(TProgressForm::ppMemo | TProgressForm::ppBar | TProgressForm::ppCancel);
    // The bar counts nodes, for example 0 to 3 for three candidates, and follows CurrentIndex
    // while the scan waits.
    progress.ProgressBar->setRange(0, scanner->NodeCount());
    progress.ProgressBar->setValue(0);
    progress.ShowModalLike(m_ctx.Window);
    scanner->StartScan();
    // The callback returns true once Cancel was pressed, which ends the wait; an unfinished wait
    // hides the progress window and returns without Done.
    const bool finished = scanner->WaitIdle(-1, [&] {
        progress.ProgressBar->setValue(scanner->CurrentIndex());
        return progress.Cancelled();
    });
    // The scan is stopped whether or not it finished.
    scanner->StopScan();
    if (!finished) {
        progress.HideProgress();
        return;
    }
    std::vector<TTCPNode> nodes;
    for (int i = 0; i < scanner->NodeCount(); ++i)
        nodes.push_back(scanner->Node(i));
    QStringList memo;
    // PickConnectable chooses from the scanned nodes and fills the memo lines shown next.
    TDev* chosen = PickConnectable(*m_ctx.Registry, nodes, memo);
    for (const QString& line : memo)
        progress.AddLine(line);
    if (chosen) {
        // With a device chosen, the progress window hides first, then the device's window shows
        // and the connection starts.
        progress.HideProgress();
        ViewDevice(chosen);
        chosen->Connect();
    } else {
        // The memo says why each receiver was passed over; it stays up while the message is read.
        TBaseForm::MessageBox(unable, mkError, mbOK);
        progress.HideProgress();
    }
    Done();
}

void TTreeCommands::DownloadGroup()
{
    TDeviceGroup* group = m_ctx.Tree->Selection().Group;
    if (!group)
        return;
    // The group's members are the devices whose configuration names this group's ID; devices
    // without a configuration are skipped.
    std::vector<TDev*> devices;
    for (int i = 0; i < m_ctx.Registry->Count(); ++i) {
        TDev* d = m_ctx.Registry->Devices(i);
        if (d->Config() && d->Config()->GroupID() == group->ID)
            devices.push_back(d);
    }
    // Emptiness is checked before the downloader, so an empty group reports that even when no
    // downloader is set.
    if (devices.empty()) {
        TBaseForm::MessageBox(Tr("Group is Empty") + Tr("!"), mkError, mbOK);
        return;
    }
    if (!DownloaderReady())
        return;
    if (ShowLogManager)
        ShowLogManager();
    // Each device goes to LogDownload with 1 as the second argument, and the command ends without
    // Done.
    for (TDev* d : devices)
        if (LogDownload)
            LogDownload(d, 1);
}

// ---- devices ----------------------------------------------------------------------------

std::unique_ptr<TStatusPortScanner> TTreeCommands::NewScanner()
{
    // Each scanner gets the command's time limit and poll interval, and writes its state changes
    // as translated lines into the progress memo.
    auto scanner = std::make_unique<TStatusPortScanner>();
    scanner->SetTimeLimit(ScanTimeLimitMs);
    scanner->SetPollInterval(ScanPollMs);
    TProgressForm* progress = m_ctx.Progress;
    scanner->OnStateChange = [progress](TStatusPortScanner*, uint8_t state, int) {
        progress->AddLine(Tr(ScannerStateText(state)));
    };
    return scanner;
}

TTreeCommands::TProbeEnd TTreeCommands::Probe(TStatusPortScanner& scanner, const QString& ip, int port, TTCPNode& node)
{
    // One scanner is reused across rounds of the device dialog, so old nodes are cleared and the
    // single probed node gets index 0.
    scanner.ClearNodes();
    scanner.AddNode(0, ip, "Status", port);
    TProgressForm& progress = *m_ctx.Progress;
    progress.SetParts(TProgressForm::ppMemo | TProgressForm::ppCancel);
    progress.ShowModalLike(m_ctx.Window);
    scanner.StartScan();
    const bool finished = scanner.WaitIdle(-1, [&] { return progress.Cancelled(); });
    // The progress window hides before the scan stops; on cancel, node is left as it was passed
    // in.
    progress.HideProgress();
    scanner.StopScan();
    if (!finished)
        return peCancelled;
    node = scanner.Node(0);
    return peDone;
}

void TTreeCommands::PrepareDialog(TEditDeviceForm& dialog)
{
    std::vector<std::pair<QString, TDeviceGroup*>> groups;
    // Groups are offered in registry order, and the group selected in the tree, if any, is
    // preselected.
    for (int i = 0; i < m_ctx.Registry->GroupCount(); ++i)
        groups.emplace_back(m_ctx.Registry->Groups(i)->Name, m_ctx.Registry->Groups(i));
    dialog.SetGroups(groups);
    if (TDeviceGroup* g = m_ctx.Tree->Selection().Group)
        dialog.SelectGroup(g);
    dialog.SetRegistry(m_ctx.Registry);
}

bool TTreeCommands::RunDeviceDialog(TEditDeviceForm& dialog, TDev* edited)
{
    auto scanner = NewScanner();
    const QString anyway = edited ? Tr("Edit Device Anyway?") : Tr("Add Device Anyway?");
    // The dialog reopens with its entries after every failed check; the loop ends only on
    // acceptance, a Cancel in the dialog, or a cancelled probe.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const TDeviceEntry e = dialog.Entry();
        if (edited) {
            const TDeviceConfig* c = edited->Config();
            if (c->IP() == e.IP && c->DataPort() == e.DataPort && c->StatusPort() == e.StatusPort)
                return true; // the address is unchanged: nothing to check against the receiver
        }
        TTCPNode node;
        // The probe uses the IP as typed in the edit box together with the entry's status port.
        if (Probe(*scanner, dialog.edIP->Text(), e.StatusPort, node) == peCancelled)
            return false;
        const TProbeVerdict v = JudgeProbe(node, e.Serial, e.DataPort);
        switch (v.Outcome) {
        case poAccepted:
            return true;
        case poSerialMismatch:
            TBaseForm::MessageBox(Tr("Serial Mismatch"), mkError, mbOK);
            break;
        case poDataPortMismatch:
            // Yes writes the data port the receiver reported into the dialog, which then reopens
            // for confirmation.
            if (TBaseForm::MessageBox(Line(Tr("Data Port Mismatch") + Tr("!"), Tr("Fix It?")), mkError, mbYes | mbNo) == mbYes)
                dialog.edDataPort->setValue(v.ReportedDataPort);
            break;
        case poInaccessible:
            // No is the default button; Yes accepts the entry without a successful probe.
            if (TBaseForm::MessageBox(Line(Tr("IP/Status Port Inaccessible") + Tr("!"), anyway), mkError, mbYes | mbNo, mbNo) == mbYes)
                return true;
            break;
        }
    }
}

void TTreeCommands::NewDevice()
{
    TEditDeviceForm dialog(m_ctx.Window);
    dialog.SetMode(TEditDeviceForm::emNew);
    PrepareDialog(dialog);
    if (RunDeviceDialog(dialog, nullptr)) {
        // New markers start at the map's current offsets (the stored ones while there is no map).
        const int x = Map ? Map->Info().OffsetX : m_ctx.Settings ? m_ctx.Settings->MapOffsetX() : 0;
        const int y = Map ? Map->Info().OffsetY : m_ctx.Settings ? m_ctx.Settings->MapOffsetY() : 0;
        // A store error shows a message, and Done runs in either case.
        Guarded([&] { m_ctx.Store->AddDevice(dialog.Entry(), dialog.SelectedGroup(), dialog.GroupText(), x, y); });
    }
    Done();
}

void TTreeCommands::EditDevice()
{
    const auto sel = m_ctx.Tree->Selection();
    // Only a device row (level 1) opens the editor, which is loaded with that device's values.
    if (sel.Level != 1 || !sel.Dev)
        return;
    TEditDeviceForm dialog(m_ctx.Window);
    dialog.SetMode(TEditDeviceForm::emEdit);
    PrepareDialog(dialog);
    dialog.LoadFromDevice(sel.Dev);
    if (RunDeviceDialog(dialog, sel.Dev))
        Guarded([&] { m_ctx.Store->EditDevice(sel.Dev, dialog.Entry(), dialog.SelectedGroup(), dialog.GroupText()); });
    Done();
}

void TTreeCommands::RemoveDevice()
{
    const auto sel = m_ctx.Tree->Selection();
    if (sel.Level != 1 || !sel.Dev)
        return;
    const QString ask = Line(Tr("Remove Device") + Tr("?"), Tr("Are You Sure?"));
    // Any answer other than OK leaves the device in place.
    if (TBaseForm::MessageBox(ask, mkConfirmation, mbOK | mbCancel) != mbOK)
        return;
    Guarded([&] { m_ctx.Store->RemoveDevice(sel.Dev); });
    Done();
}

void TTreeCommands::MoveDevice(bool down)
{
    const auto sel = m_ctx.Tree->Selection();
    QTreeWidgetItem* sibling = down ? sel.Next : sel.Prev;
    // As with groups, the tree node moves only after the store swap succeeded.
    if (sel.Level != 1 || !sibling)
        return;
    if (Guarded([&] { m_ctx.Store->SwapDevices(sel.Dev, TDeviceTree::DeviceOf(sibling)); }))
        m_ctx.Tree->MoveNode(sel.Node, sibling, down);
    Done();
}

void TTreeCommands::ViewDevice(TDev* dev)
{
    // A null argument falls back to the tree selection; with neither, nothing happens.
    if (!dev)
        dev = m_ctx.Tree->Selection().Dev;
    if (!dev)
        return;
    // The monitoring window exists once the device window factory is installed.
    TDeviceFormBase* form = dev->GetForm();
    // A TBaseForm brings itself forward; any other widget form is restored if minimised, then
    // raised and activated, but not while a modal window is open.
    if (auto* base = dynamic_cast<TBaseForm*>(form)) {
        base->ShowAndFront();
    } else if (auto* window = dynamic_cast<QWidget*>(form); window && !TBaseForm::ModalOpen()) {
        window->isMinimized() ? window->showNormal() : window->show();
        window->raise();
        window->activateWindow();
    }
}

void TTreeCommands::LockDevice(TDev* dev)
{
    if (!dev)
        dev = m_ctx.Tree->Selection().Dev;
    if (!dev)
        return;
    Guarded([&] { m_ctx.Store->ToggleLock(dev); });
    Done();
}

void TTreeCommands::ConnectDevice(TDev* dev)
{
    if (!dev)
        dev = m_ctx.Tree->Selection().Dev;
    if (!dev)
        return;
    // Toggles the link: a connected device is disconnected and any other device is connected.
    if (dev->IsConnected())
        dev->Disconnect();
    else
        dev->Connect();
    Done();
}

void TTreeCommands::LocateDevice()
{
    TDev* dev = m_ctx.Tree->Selection().Dev;
    if (!dev || !Map)
        return;
    // The marker is selected before the map centres on it.
    Map->SelectDevice(dev);
    Map->CenterOnDevice(dev);
}

void TTreeCommands::DownloadDevice()
{
    TDev* dev = m_ctx.Tree->Selection().Dev;
    // DownloaderReady ensures LogDownload is set before the unchecked call below.
    if (!dev || !DownloaderReady())
        return;
    if (ShowLogManager)
        ShowLogManager();
    LogDownload(dev, 1);
}

void TTreeCommands::DownloadAll()
{
    if (!DownloaderReady())
        return;
    if (ShowLogManager)
        ShowLogManager();
    // Covers every registry device, in registry order, with no group filter.
    for (int i = 0; i < m_ctx.Registry->Count(); ++i)
        if (LogDownload)
            LogDownload(m_ctx.Registry->Devices(i), 1);
}

// Without a log manager to run them, the commands say so instead of doing nothing.
bool TTreeCommands::DownloaderReady() const
{
    if (LogDownload)
        return true;
    NotYetAvailable(Tr("Download"));
    return false;
}

void TTreeCommands::NotYetAvailable(const QString& what)
{
    // The message reads, for example, "Download: not available in this version yet."
    TBaseForm::MessageBox(what + QStringLiteral(": ") + Tr("not available in this version yet") + Tr("."), mkInformation,
                          mbOK);
}

// ---- map --------------------------------------------------------------------------------

void TTreeCommands::ZoomBy(int delta)
{
    // The zoom is relative to the current one: 100 with a delta of 10 asks for 110.
    if (Map)
        Map->SetZoom(Map->Info().Zoom + delta);
    Done();
}

void TTreeCommands::Zoom100()
{
    if (Map)
        Map->SetZoom(100);
    Done();
}

void TTreeCommands::ToggleColor()
{
    // Flips the colour mode the map currently reports.
    if (Map)
        Map->SetGrayscale(!Map->Info().Grayscale);
    Done();
}

void TTreeCommands::NewMap()
{
    QStringList patterns;
    // The filter lists every format QImageReader can read, for example "Pictures (*.bmp *.png
    // ...)"; a cancelled dialog returns an empty name and nothing changes.
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    const QString file = QFileDialog::getOpenFileName(m_ctx.Window, Tr("New Map"), QString(),
                                                      Tr("Pictures") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")"));
    if (!file.isEmpty())
        NewMapFromFile(file);
}

void TTreeCommands::NewMapFromFile(const QString& file)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    // The stored map is always a bitmap, whatever file was chosen; a picture that cannot be
    // used is refused before the stored one changes.
    const QByteArray stream = TMapPicture::StreamFromFile(file, &why);
    // The wait cursor is restored before any message box appears.
    QApplication::restoreOverrideCursor();
    if (stream.isEmpty()) {
        TBaseForm::MessageBox(file + QLatin1Char('\n') + why, mkError, mbOK);
        return;
    }
    // The data module's stream changes even without a map host, and an attached host reloads from
    // it.
    m_ctx.Dm->Map() = stream;
    if (Map)
        Map->LoadPicture(m_ctx.Dm->Map());
    Done();
}

void TTreeCommands::ClearMap()
{
    if (TBaseForm::MessageBox(Tr("Are You Sure?"), mkConfirmation, mbOK | mbCancel) != mbOK)
        return;
    // An empty stream leaves the map without a picture.
    m_ctx.Dm->Map().clear();
    if (Map)
        Map->LoadPicture(m_ctx.Dm->Map());
    Done();
}

// ---- clicks -----------------------------------------------------------------------------

void TTreeCommands::NodeClicked(QTreeWidgetItem* item)
{
    // Only an item that yields a device selects a marker, and only while a map is attached.
    if (TDev* dev = TDeviceTree::DeviceOf(item); dev && Map)
        Map->SelectDevice(dev);
}

void TTreeCommands::NodeDoubleClicked(QTreeWidgetItem* item)
{
    if (!item || !m_ctx.Settings)
        return;
    // The clicked item becomes the selection first, because the commands below read Selection().
    m_ctx.Tree->SelectNode(item);
    if (TDeviceTree::LevelOf(item) == 0) {
        // The codes follow the settings form's group combo; any other code does nothing.
        switch (m_ctx.Settings->GroupDblClick()) {
        case 0: item->setExpanded(!item->isExpanded()); break;
        case 1: EditGroup(); break;
        case 2: ConnectGroup(); break;
        case 3: DownloadGroup(); break;
        default: break;
        }
        return;
    }
    TDev* dev = TDeviceTree::DeviceOf(item);
    switch (m_ctx.Settings->DeviceDblClick()) {
    case 0: EditDevice(); break;
    case 1: ViewDevice(dev); break;
    // View & Connect connects only a disconnected device, because ConnectDevice toggles and would
    // otherwise disconnect it.
    case 2:
        ViewDevice(dev);
        if (!dev->IsConnected())
            ConnectDevice(dev);
        break;
    default: break;
    }
}
