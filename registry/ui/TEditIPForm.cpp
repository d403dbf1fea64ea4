/*
 * A tool-window dialog with one IPv4 editor and OK/Cancel buttons, centred over its owner's window
 * each time it is shown; callers read the address from edIP.
 */
#include "registry/ui/TEditIPForm.h"
#include "link/Translate.h"
#include "registry/ui/TIPEdit.h"
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TEditIPForm::TEditIPForm(QWidget* owner)
    : QDialog(owner, Qt::Tool)
{
    setWindowTitle(Tr("IP"));
    edIP = new TIPEdit(this);
    edIP->setObjectName(QStringLiteral("edIP"));
    // Loopback is shown until the caller sets another address.
    edIP->SetText(QStringLiteral("127.0.0.1"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edIP);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TEditIPForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        const QRect o = owner->window()->frameGeometry();
        // For example, an owner frame at (100,100) sized 800x600 has centre (499,399). A 200x100
        // dialog's local centre is (99,49), so it moves to (400,350).
        move(o.center() - rect().center());
    }
}
