/*
 * Implements the base window's two ways of construction, the once-only save at destruction,
 * bringing a window forward, and the shared message box that maps the program's message kinds and
 * button bits onto a QMessageBox.
 */
#include "app/ui/TBaseForm.h"
#include "link/Translate.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

TBaseForm::TBaseForm(QWidget* owner)
    : QMainWindow(owner, Qt::Window)
{
}

TBaseForm::TBaseForm(TopLevelTag)
    : QMainWindow(nullptr)
    , m_topLevel(true)
{
}

TBaseForm::~TBaseForm()
{
    // Here the object is already a TBaseForm, so Save resolves to the empty base version; a
    // derived form that saves anything must call RunSave in its own destructor.
    RunSave();
}

void TBaseForm::RunSave()
{
    if (m_saved)
        return;
    // The flag is set before Save so a repeated or nested call does nothing.
    m_saved = true;
    Save();
}

bool TBaseForm::ModalOpen()
{
    return QApplication::activeModalWidget() != nullptr;
}

void TBaseForm::ShowAndFront()
{
    // Nothing is shown or raised while a modal window is open, so that window stays in front.
    if (ModalOpen())
        return;
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

TMsgButton TBaseForm::MessageBox(const QString& text, TMsgKind kind, TMsgButtons buttons, TMsgButton defaultButton)
{
    QMessageBox box(QApplication::activeWindow());
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information, QMessageBox::Question};
    static const char* const captions[] = {N_("Warning"), N_("Error"), N_("Information"), N_("Confirm")};
    // Both tables follow the order of TMsgKind: warning, error, information, confirmation.
    box.setIcon(icons[kind]);
    box.setWindowTitle(Tr(captions[kind]));
    box.setText(text);
    struct Choice {
        TMsgButton button;
        QMessageBox::StandardButton standard;
        const char* caption;
    };
    static const Choice choices[] = {
        {mbYes, QMessageBox::Yes, N_("Yes")}, {mbNo, QMessageBox::No, N_("No")},
        {mbOK, QMessageBox::Ok, N_("OK")}, {mbCancel, QMessageBox::Cancel, N_("Cancel")},
    };
    // No buttons asked for means a box with OK only.
    if (buttons == 0)
        buttons = mbOK;
    // Buttons always appear in the order Yes, No, OK, Cancel, whatever the bit order; the default
    // is set only if it is one of the requested buttons.
    for (const Choice& c : choices) {
        if (!(buttons & c.button))
            continue;
        QPushButton* b = box.addButton(c.standard);
        b->setText(Tr(c.caption));
        if (c.button == defaultButton)
            box.setDefaultButton(b);
    }
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const Choice& c : choices)
        if (c.standard == pressed)
            return c.button;
    // When the clicked button matches none of the choices, the answer is Cancel if offered, else
    // No, else OK; for example mbYes + mbNo gives mbNo.
    return (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
}
