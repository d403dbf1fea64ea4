/*
 * Creates one QAction per command from the command table and places the same action objects in the
 * menu bar, the group and device context menus and the toolbar, so enabling or renaming an action
 * shows in every place at once. Update takes each command's enabled state from CommandState for
 * the current selection and map, and changes caption, tooltip and icon of the lock, connect and
 * colour commands, whose captions switch between two forms.
 */
#include "app/ui/TMainActions.h"
#include "link/Translate.h"
#include "app/ui/TIcons.h"
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <map>

QIcon TMainActions::ImageIcon(int image)
{
    struct Picture {
        const char* base;
        const char* badge;
    };
    // Keys are the image numbers from the command table; each names a base picture and an optional
    // badge.
    static const std::map<int, Picture> pictures = {
        {1, {"device", "add"}}, {2, {"device", "edit"}}, {3, {"device", "remove"}}, {5, {"device", "view"}},
        {6, {"device", "locate"}}, {7, {"device", "lock"}}, {8, {"device", "unlock"}}, {9, {"device", "up"}},
        {10, {"device", "down"}}, {11, {"device", "disconnect"}}, {12, {"device", "connect"}}, {13, {"help", nullptr}},
        {14, {"about", nullptr}}, {16, {"map", "add"}}, {17, {"map", "remove"}}, {18, {"grayscale", nullptr}},
        {19, {"color", nullptr}}, {20, {"zoomin", nullptr}}, {21, {"zoomout", nullptr}}, {22, {"settings", nullptr}},
        {23, {"exit", nullptr}}, {25, {"folder", "add"}}, {26, {"folder", "remove"}}, {27, {"folder", "edit"}},
        {28, {"folder", "up"}}, {29, {"folder", "down"}}, {30, {"folder", "connect"}}, {31, {"folder", "download"}},
        {32, {"log", nullptr}}, {33, {"device", "download"}},
    };
    const auto it = pictures.find(image);
    // A number with no entry gives an empty icon.
    return it == pictures.end() ? QIcon() : Icon(it->second.base, it->second.badge);
}

TMainActions::TMainActions(QMainWindow* window)
    : QObject(window)
{
    for (int i = 0; i < acCount; ++i) {
        const TCommandSpec& command = CommandSpec(TCommand(i));
        // Each action is parented to the window and stored at its command's index, which Action
        // looks up later.
        auto* a = new QAction(Tr(command.Caption), window);
        a->setObjectName(QLatin1String(command.Name));
        // Without a hint the caption also serves as tooltip.
        a->setToolTip(command.Hint ? Tr(command.Hint) : Tr(command.Caption));
        // A negative image number means the command has no icon.
        if (command.Image >= 0)
            a->setIcon(ImageIcon(command.Image));
        m_actions[size_t(i)] = a;
    }
    BuildMenus(window);
    BuildToolBar(window);
}

void TMainActions::BuildMenus(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    auto add = [this](QMenu* menu, std::initializer_list<TCommand> commands) {
        for (TCommand c : commands)
            menu->addAction(Action(c));
    };
    add(bar->addMenu(Tr("Group")), {acNewGroup, acEditGroup, acRemoveGroup, acGroupConnect, acDownloadGroup, acMoveUpGroup, acMoveDownGroup});
    add(bar->addMenu(Tr("Device")), {acNewDevice, acEditDevice, acRemoveDevice, acMoveUpDevice, acMoveDownDevice, acViewDevice,
                                     acLockDevice, acConnectDevice, acLocateDevice, acDownloadDevice});
    add(bar->addMenu(Tr("LOG Manager")), {acLogManagerView, acDownloadAll});
    add(bar->addMenu(Tr("Map")), {acZoomInMap, acMap100, acZoomOutMap, acColorMap, acNewMap, acClearMap});
    // Commands placed directly on the menu bar show their caption only.
    auto textOnly = [this, bar](TCommand c) {
        QAction* proxy = bar->addAction(Action(c)->text());
        connect(proxy, &QAction::triggered, Action(c), &QAction::trigger);
        connect(Action(c), &QAction::enabledChanged, proxy, &QAction::setEnabled);
    };
    textOnly(acSettings);
    add(bar->addMenu(Tr("Help")), {acAbout, acHelp});
    textOnly(acExit);

    popGroup = new QMenu(window);
    popGroup->setObjectName(QStringLiteral("popGroup"));
    // The group menu ends with New Device as well, after a separator.
    add(popGroup, {acNewGroup, acEditGroup, acRemoveGroup, acGroupConnect, acDownloadGroup, acMoveUpGroup, acMoveDownGroup});
    popGroup->addSeparator();
    popGroup->addAction(Action(acNewDevice));
    popDevice = new QMenu(window);
    popDevice->setObjectName(QStringLiteral("popDevice"));
    add(popDevice, {acNewDevice, acEditDevice, acRemoveDevice, acMoveUpDevice, acMoveDownDevice, acViewDevice,
                    acLockDevice, acConnectDevice, acLocateDevice, acDownloadDevice});
}

void TMainActions::BuildToolBar(QMainWindow* window)
{
    ToolBar = window->addToolBar(Tr("Commands"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(20, 20));
    const std::initializer_list<TCommand> groups[] = {
        {acNewGroup, acEditGroup, acRemoveGroup, acGroupConnect, acDownloadGroup, acMoveUpGroup, acMoveDownGroup},
        {acNewDevice, acEditDevice, acRemoveDevice, acMoveUpDevice, acMoveDownDevice, acViewDevice, acLockDevice,
         acConnectDevice, acLocateDevice, acDownloadDevice},
        {acLogManagerView},
        {acNewMap, acZoomInMap, acMap100, acZoomOutMap, acColorMap},
        {acSettings, acHelp, acAbout, acExit},
    };
    bool first = true;
    for (const auto& group : groups) {
        // A separator goes between groups of commands but not before the first.
        if (!first)
            ToolBar->addSeparator();
        first = false;
        for (TCommand c : group)
            ToolBar->addAction(Action(c));
    }
}

void TMainActions::Switch(TCommand c, const TSwitchingCaption& caption)
{
    QAction* a = Action(c);
    const QString text = Tr(caption.Caption);
    // Comparing the translated caption skips the work when nothing changes, so the icon, composed
    // from four SVG renders, is not rebuilt on every update.
    if (a->text() == text)
        return;
    a->setText(text);
    a->setToolTip(text);
    a->setIcon(ImageIcon(caption.Image));
}

void TMainActions::Update(const TSelectionInfo& selection, const TMapInfo& map)
{
    const TCommandState st = CommandState(selection, map);
    // Every command's action is enabled or disabled from the state table, by command index.
    for (int i = 0; i < acCount; ++i)
        m_actions[size_t(i)]->setEnabled(st.Enabled[size_t(i)]);
    // The three two-state commands get their current caption and picture after the enabled states
    // are set.
    Switch(acLockDevice, st.Lock);
    Switch(acConnectDevice, st.Connect);
    Switch(acColorMap, st.Color);
}
