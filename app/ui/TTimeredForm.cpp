/*
 * Builds the self-answering message dialog: a wrapped label above OK and an optional Cancel. The
 * countdown timer runs only while the dialog is visible, and each tick lowers the count and shows
 * it on OK.
 */
#include "app/ui/TTimeredForm.h"
#include "link/Translate.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TTimeredForm::TTimeredForm(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(Tr("Error"));
    lbInfo = new QLabel(this);
    lbInfo->setAlignment(Qt::AlignCenter);
    lbInfo->setWordWrap(true);
    lbInfo->setMinimumWidth(280);
    btnOK = new QPushButton(Tr("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    btnCancel->setVisible(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbInfo);
    layout->addLayout(buttons);
    // The dialog takes its size from the label and the buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TTimeredForm::Tick);
}

void TTimeredForm::SetText(const QString& text)
{
    lbInfo->setText(text);
}

void TTimeredForm::SetCancelVisible(bool visible)
{
    btnCancel->setVisible(visible);
}

void TTimeredForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_timer.start();
}

void TTimeredForm::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QDialog::hideEvent(event);
}

void TTimeredForm::Tick()
{
    // Example: a count of 3 shows "OK [2]", "OK [1]", "OK [0]" and accepts on the third tick; a
    // count of 0 accepts on the first.
    --m_countdown;
    btnOK->setText(TrFormat("OK [%d]", m_countdown));
    if (m_countdown <= 0) {
        m_timer.stop();
        accept();
    }
}
