/*
 * Connects the map widget to the device registry. A TDeviceManagerAdaptor builds one named marker
 * per device from its stored position, alias, lock flag and connection colour. The map's enter,
 * leave and release signals drive a balloon, the name display and position storage. The balloon's
 * three link labels call the tree commands for the device it was opened on. ApplySettings and
 * StoreSettings move zoom, offsets and grayscale between the map model and the settings, Info
 * reports them, and Changed fires after each picture change.
 */
#include "app/ui/TMainMap.h"
#include "app/TProbeRules.h"
#include "app/TRegistryCommands.h"
#include "link/Translate.h"
#include "app/ui/TBaseForm.h"
#include "app/ui/TDeviceTree.h"
#include "app/ui/TTreeCommands.h"
#include "map/TDeviceManagerAdaptor.h"
#include "map/ui/TBalloon.h"
#include "map/ui/TMap.h"
#include "registry/FbError.h"
#include "registry/TCommonSettings.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include <QDebug>
#include <QLabel>

namespace {
QString Link(const QString& text)
{
    // The text is HTML-escaped because these labels render rich text; the href only needs to
    // trigger linkActivated.
    return QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped());
}
} // namespace

TMainMap::TMainMap(const TContext& ctx)
    : QObject(nullptr)
    , m_ctx(ctx)
{
    TMap* map = m_ctx.Map;
    auto adaptor = std::make_unique<TDeviceManagerAdaptor>(m_ctx.Registry, [this](TDev* dev) {
        auto item = std::make_unique<TNamedMapItem>();
        const TDeviceConfig* c = dev->Config();
        // A device without configuration gets a marker with default position and name.
        if (c) {
            item->SetX(c->MapX());
            item->SetY(c->MapY());
            item->SetName(c->Alias());
            item->SetLocked(c->Locked());
        }
        // Names are shown unless the settings say to hide them; with no settings they are shown.
        item->SetShowName(!(m_ctx.Settings && m_ctx.Settings->HideNames()));
        // Markers are remade on every registry change: they keep the link's colour.
        item->SetColor(MarkerColor(dev->Status()));
        return item;
    });
    // The map owns the adaptor; m_adaptor stays valid only while the map keeps these items.
    m_adaptor = adaptor.get();
    map->SetItems(std::move(adaptor));
    map->AllowDrag = true;
    connect(map, &TMap::ItemEnter, this, &TMainMap::ItemEnter);
    connect(map, &TMap::ItemLeave, this, [this](TMapItem* item, QPoint) { ItemLeave(item); });
    connect(map, &TMap::ItemRelease, this, [this](TMapItem* item, QPoint) { ItemRelease(item); });
    connect(map, &TMap::PictureChanged, this, [this] {
        if (Changed)
            Changed();
    });

    m_balloon = new TBalloon(m_ctx.Window);
    m_balloon->setObjectName(QStringLiteral("MarkerBalloon"));
    m_balloon->SetIcon(QStringLiteral("INFO"));
    m_balloon->SetHorzAnchor(1);
    m_balloon->SetVertAnchor(0);
    m_balloon->HideAfter = 5000;
    m_lbGroup = new QLabel(m_balloon);
    m_lbMode = new QLabel(m_balloon);
    m_lbAddress = new QLabel(m_balloon);
    m_lbView = new QLabel(Link(Tr("View")), m_balloon);
    m_lbConnect = new QLabel(m_balloon);
    m_lbLock = new QLabel(m_balloon);
    for (QLabel* l : {m_lbGroup, m_lbMode, m_lbAddress, m_lbView, m_lbConnect, m_lbLock})
        m_balloon->AddControl(l);
    // The index captured here matches BalloonLink: 0 is View, 1 is Connect and 2 is Lock.
    int which = 0;
    for (QLabel* l : {m_lbView, m_lbConnect, m_lbLock}) {
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(l, &QLabel::linkActivated, this, [this, which] { BalloonLink(which); });
        ++which;
    }
}

TMainMap::~TMainMap()
{
    // Deleted here because its parent, the main window, outlives this object.
    delete m_balloon;
}

TMapInfo TMainMap::Info() const
{
    const TMapModel& m = m_ctx.Map->Model();
    TMapInfo info;
    info.PictureLoaded = !m.IsEmpty();
    info.Zoom = m.Zoom();
    info.MinZoom = TMapModel::MinZoom;
    info.MaxZoom = TMapModel::MaxZoom;
    info.Grayscale = m.Grayscale();
    info.OffsetX = m.OffsetX();
    info.OffsetY = m.OffsetY();
    return info;
}

void TMainMap::SetZoom(int zoom)
{
    m_ctx.Map->SetZoom(zoom);
}

void TMainMap::SetGrayscale(bool on)
{
    m_ctx.Map->SetGrayscale(on);
}

void TMainMap::SelectDevice(TDev* dev)
{
    // A null device clears the map selection.
    m_ctx.Map->Select(dev ? m_adaptor->ItemOf(dev) : nullptr);
}

void TMainMap::CenterOnDevice(TDev* dev)
{
    m_ctx.Map->CenterOn(m_adaptor->ItemOf(dev));
}

void TMainMap::SetMarkerColor(TDev* dev, uint32_t color)
{
    // Devices without a marker are ignored.
    if (TNamedMapItem* item = m_adaptor->ItemOf(dev))
        item->SetColor(color);
}

void TMainMap::LoadPicture(const QByteArray& stream)
{
    QString why;
    // A failed load is only logged; Changed still fires so the actions reflect the map's state.
    if (!m_ctx.Map->LoadPicture(stream, &why))
        qWarning().noquote() << "The stored map picture cannot be shown:" << why;
    if (Changed)
        Changed();
}

void TMainMap::ApplySettings()
{
    if (!m_ctx.Settings)
        return;
    TMapModel& m = m_ctx.Map->Model();
    m.SetViewSize(m_ctx.Map->size());
    m.SetZoom(m_ctx.Settings->MapZoom());
    m.SetOffsetX(m_ctx.Settings->MapOffsetX());
    m.SetOffsetY(m_ctx.Settings->MapOffsetY());
    // The setting named MapColor holds the grayscale flag, in both directions.
    m.SetGrayscale(m_ctx.Settings->MapColor());
}

void TMainMap::StoreSettings()
{
    if (!m_ctx.Settings)
        return;
    const TMapModel& m = m_ctx.Map->Model();
    m_ctx.Settings->SetMapZoom(m.Zoom());
    m_ctx.Settings->SetMapOffsetX(m.OffsetX());
    m_ctx.Settings->SetMapOffsetY(m.OffsetY());
    m_ctx.Settings->SetMapColor(m.Grayscale());
}

void TMainMap::ApplyNames()
{
    const bool show = !(m_ctx.Settings && m_ctx.Settings->HideNames());
    // Only named markers are affected.
    for (int i = 0; i < m_adaptor->Count(); ++i)
        if (auto* item = dynamic_cast<TNamedMapItem*>(m_adaptor->Item(i)))
            item->SetShowName(show);
}

void TMainMap::ItemEnter(TMapItem* item, QPoint screen)
{
    TDev* dev = m_adaptor->DeviceOf(item);
    auto* named = dynamic_cast<TNamedMapItem*>(item);
    // Markers that belong to no device, or to one without configuration, get no balloon.
    if (!dev || !named || !dev->Config())
        return;
    const TDeviceConfig* c = dev->Config();
    m_balloonDev = dev;
    const int g = m_ctx.Registry->GroupIndexOfID(c->GroupID());
    // A group ID not found in the registry leaves the group name blank.
    const QString group = g >= 0 ? m_ctx.Registry->Groups(g)->Name : QString();
    const QString sep = Tr(": ");
    m_lbGroup->setText(Tr("Group") + sep + group);
    m_lbMode->setText(Tr("Mode") + sep + (c->Mode() == 1 ? Tr("Logger") : Tr("Monitor")));
    // An IP of 0 means no address: the line is disabled and shows N/A.
    if (c->IP() != 0) {
        m_lbAddress->setEnabled(true);
        m_lbAddress->setStyleSheet(QStringLiteral("color: #008000"));
        m_lbAddress->setText(Tr("Address") + sep + IPText(c->IP()) + QLatin1Char(':') + QString::number(c->DataPort()));
    } else {
        m_lbAddress->setEnabled(false);
        m_lbAddress->setStyleSheet(QString());
        m_lbAddress->setText(Tr("Address") + sep + Tr("N/A"));
    }
    m_lbConnect->setText(Link(dev->IsConnected() ? Tr("Disconnect") : Tr("Connect")));
    // The lock caption follows the marker's lock state, not the configuration.
    m_lbLock->setText(Link(item->Locked() ? Tr("Unlock") : Tr("Lock")));
    for (QLabel* l : {m_lbGroup, m_lbMode, m_lbAddress, m_lbView, m_lbConnect, m_lbLock})
        l->adjustSize();
    m_balloon->SetCaption(named->Name());
    m_balloon->SetAnchorControl(nullptr);
    m_balloon->SetAnchorX(screen.x());
    m_balloon->SetAnchorY(screen.y());
    // Hiding first makes a balloon that is already up appear afresh at the new anchor.
    m_balloon->hide();
    m_balloon->show();
    // The name stays visible while hovered; ItemLeave restores the setting.
    named->SetShowName(true);
}

void TMainMap::ItemLeave(TMapItem* item)
{
    if (auto* named = dynamic_cast<TNamedMapItem*>(item))
        named->SetShowName(!(m_ctx.Settings && m_ctx.Settings->HideNames()));
}

void TMainMap::ItemRelease(TMapItem* item)
{
    TDev* dev = m_adaptor->DeviceOf(item);
    if (!dev || !dev->Config())
        return;
    // A release on a marker also selects the device's node in the tree and scrolls it into view.
    if (QTreeWidgetItem* node = m_ctx.Tree ? m_ctx.Tree->DeviceNode(dev) : nullptr) {
        m_ctx.Tree->SelectNode(node);
        m_ctx.Tree->scrollToItem(node);
    }
    const TDeviceConfig* c = dev->Config();
    if (c->MapX() == item->X() && c->MapY() == item->Y())
        return; // a click: nothing moved, nothing to write
    // A balloon shown before the drag points where the marker no longer is.
    if (m_balloon && m_balloonDev == dev)
        m_balloon->hide();
    try {
        m_ctx.Store->StoreMapPosition(dev, item->X(), item->Y());
    } catch (const FbError& e) {
        TBaseForm::MessageBox(e.Message(), mkError, mbOK);
    }
}

void TMainMap::BalloonLink(int which)
{
    // The device may have gone while the balloon was up.
    TDev* dev = nullptr;
    // m_balloonDev is used only if it is still one of the registry's devices.
    for (int i = 0; i < m_ctx.Registry->Count(); ++i)
        if (m_ctx.Registry->Devices(i) == m_balloonDev)
            dev = m_balloonDev;
    // The balloon closes on every link click, even when the device is gone.
    m_balloon->hide();
    if (!dev || !m_ctx.Commands)
        return;
    switch (which) {
    case 0: m_ctx.Commands->ViewDevice(dev); break;
    case 1: m_ctx.Commands->ConnectDevice(dev); break;
    case 2: m_ctx.Commands->LockDevice(dev); break;
    default: break;
    }
}
