/*
 * Builds the About dialog on top of the splash window: the splash picture as background, white
 * labels with the vendor's address, phones, web and mail, the version, and an OK button, laid out
 * near the bottom of the picture. The web and mail labels are watched through the dialog's own
 * event filter, which recolours them on hover and opens the product page on a click.
 */
#include "app/ui/TAboutForm.h"
#include "app/TVendor.h"
#include "link/Translate.h"
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QLabel* WhiteLabel(const QString& text, QWidget* parent)
{
    // Each label is a child of the given parent, so the dialog frees it; white text on a
    // transparent background is drawn straight over the picture.
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}
} // namespace

TAboutForm::TAboutForm(QWidget* owner)
    : TSplash(owner)
{
    // Unlike the splash, the About window is a real dialog that takes the keyboard.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Turning WA_ShowWithoutActivating off lets the dialog take focus, so the OK button, being the
    // default, answers Enter.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowTitle(Tr("About"));
    // A default-constructed QFont resets the dialog to the application's default font.
    setFont(QFont());
    SetPicture(AboutPicture());
    // Without a picture the window would have no size of its own, so it gets a fixed 450 x 330.
    if (Picture().isNull())
        setFixedSize(450, 330);

    lbAddress = WhiteLabel(Vendor::Address, this);
    lbPhones = WhiteLabel(Vendor::Phones, this);
    lbWeb = WhiteLabel(Vendor::Web, this);
    lbMail = WhiteLabel(Vendor::Mail, this);
    VersionLabel = WhiteLabel(VersionText(), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    // Only these two labels get the filter; eventFilter checks for exactly them before acting.
    for (QLabel* link : {lbWeb, lbMail}) {
        link->installEventFilter(this);
        StyleLink(link, false);
    }
    btnOK = new QPushButton(Tr("OK"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(lbAddress, 0, 0, 1, 2);
    grid->addWidget(lbPhones, 1, 0, 1, 2);
    grid->addWidget(WhiteLabel(Tr("Web:"), this), 2, 0);
    grid->addWidget(lbWeb, 2, 1);
    grid->addWidget(WhiteLabel(Tr("E-mail:"), this), 3, 0);
    grid->addWidget(lbMail, 3, 1);
    grid->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(VersionLabel);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 24, 16);
    // The leading stretch pushes the texts and the button to the bottom of the picture.
    layout->addStretch();
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(bottom);
}

void TAboutForm::StyleLink(QLabel* label, bool hover)
{
    // Hover shows yellow text with a pointing-hand cursor; otherwise aqua and underlined, with the
    // normal cursor.
    label->setStyleSheet(hover ? QStringLiteral("color: yellow; background: transparent;")
                               : QStringLiteral("color: aqua; text-decoration: underline; background: transparent;"));
    if (hover)
        label->setCursor(Qt::PointingHandCursor);
    else
        label->unsetCursor();
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == lbWeb || label == lbMail)) {
        switch (event->type()) {
        case QEvent::Enter:
            StyleLink(label, true);
            break;
        case QEvent::Leave:
            StyleLink(label, false);
            break;
        // A release on either link opens the same product page, closes the dialog through reject
        // and eats the event; Enter and Leave only restyle and still reach the base filter.
        case QEvent::MouseButtonRelease:
            QDesktopServices::openUrl(QUrl(Vendor::ProductPage));
            reject();
            return true;
        default:
            break;
        }
    }
    return TSplash::eventFilter(watched, event);
}
