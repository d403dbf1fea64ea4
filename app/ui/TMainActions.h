#pragma once
// The main window's actions (_ac_*), its menu bar, toolbar and the tree's two popups, and the
// rule that enables them and switches the lock, connect and colour captions.
#include "app/TCommandRules.h"
#include <QObject>
#include <array>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

class TMainActions : public QObject {
    Q_OBJECT
public:
    explicit TMainActions(QMainWindow* window);

    QAction* Action(TCommand c) const { return m_actions[size_t(c)]; }
    QMenu* popGroup = nullptr;
    QMenu* popDevice = nullptr;
    QToolBar* ToolBar = nullptr;

    void Update(const TSelectionInfo& selection, const TMapInfo& map);
    static QIcon ImageIcon(int image);

private:
    void BuildMenus(QMainWindow* window);
    void BuildToolBar(QMainWindow* window);
    void Switch(TCommand c, const TSwitchingCaption& caption);

    std::array<QAction*, acCount> m_actions{};
};
