#pragma once
// The base of the settings dialogs: a page control whose pages are listed in a navigation tree
// on the left (the tabs themselves are hidden), and OK, "Default" and "Cancel" below. "Default"
// resets the fields of the page on show; OK asks Validate first and stays open while it fails,
// pointing an error balloon at the field.
//
// A derived dialog adds its pages with AddPage (numbered 1, 2, ... as their tag), then calls
// RebuildTree. Loading and storing take the derived dialog's own record.
#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TBalloon;

class TCustomSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomSettingsForm(QWidget* owner = nullptr);

    // Resets the fields of the page with that tag (-1: every page); empty in the base.
    virtual void RestoreDefaults(int tag);
    // Selects the tree node whose text equals the caption, ignoring case, and with it the page.
    virtual void SelectPageByCaption(const QString& caption);
    // Selects the page whose tag equals the argument.
    virtual void SelectPageByTag(int tag);
    // Deletes the tree node whose text equals the caption, ignoring case.
    virtual void RemovePageNode(const QString& caption);

    // The tag of a page (0 for widgets that are not pages) and of the active page (-1 when none).
    static int PageTag(const QWidget* page);
    int ActiveTag() const;
    QWidget* PageByTag(int tag) const;

    // Shows the error balloon at the field with the title and text, after bringing the field's
    // page (and the sub-pages that hold it) to the front; the dialog stays open.
    void ShowError(QWidget* field, const QString& title, const QString& text);

    QTreeWidget* tvPages;
    QTabWidget* pcPages;
    QPushButton* btnOK;
    QPushButton* btnDefault;
    QPushButton* btnCancel;
    TBalloon* ErrorBalloon;
    QLabel* ErrorText;

public Q_SLOTS:
    void accept() override;

protected:
    // Called by OK before the dialog closes; false keeps it open (the balloon shows why).
    virtual bool Validate() { return true; }
    // Adds a page; its tag is its number in the order of adding, from 1.
    QWidget* AddPage(const QString& caption);
    // One node per visible page, text = caption with "&&" as "&".
    void RebuildTree();
    static QString PlainCaption(const QString& caption);

private:
    void TreeSelected(QTreeWidgetItem* item);
    void PageChanged(int index);
    bool m_syncing = false;
};
