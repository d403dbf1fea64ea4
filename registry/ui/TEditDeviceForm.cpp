/*
 * Builds the device dialog as a grid of labelled fields plus an error balloon, and moves data both
 * ways: SetGroups, SelectGroup and LoadFromDevice fill the fields, while Entry, SelectedGroup and
 * GroupText read them back. OK goes through the accept override, which closes only when Validate
 * passes. Validate gathers the known devices when a registry is set and runs CheckDeviceEntry. On
 * failure, ControlOf maps the failing field to its control and ShowError anchors the balloon
 * there. The mode from SetMode changes the title, whether the serial is editable, and how Entry
 * and Validate treat the data.
 */
#include "registry/ui/TEditDeviceForm.h"
#include "link/Translate.h"
#include "map/ui/TBalloon.h"
#include "registry/TDev.h"
#include "registry/TDevManager.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include "registry/ui/TIPEdit.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The translated hint serves as both placeholder and tooltip; masked fields echo as a password.
QLineEdit* TextField(QWidget* parent, const char* name, int maxLength, const char* hint, bool masked)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    e->setPlaceholderText(Tr(hint));
    e->setToolTip(Tr(hint));
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// QSpinBox clamps a start value outside MinEntryPort..MaxEntryPort into that range.
QSpinBox* PortField(QWidget* parent, const char* name, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(MinEntryPort, MaxEntryPort);
    s->setValue(value);
    return s;
}
} // namespace

TEditDeviceForm::TEditDeviceForm(QWidget* owner)
    : QDialog(owner)
{
    cbGroups = new QComboBox(this);
    cbGroups->setObjectName(QStringLiteral("cbGroups"));
    // With NoInsert, a typed group name stays as text only and is never added to the list.
    // SelectedGroup then returns null for it, while GroupText and Entry carry the name.
    cbGroups->setEditable(true);
    cbGroups->setInsertPolicy(QComboBox::NoInsert);
    cbGroups->lineEdit()->setPlaceholderText(Tr("Select or Enter Group Name"));
    cbGroups->setCurrentIndex(-1);

    edName = TextField(this, "edName", MaxAliasLength, "Enter Device Alias Here", false);
    edSerial = TextField(this, "edSerial", SerialLength, "Enter Device Serial Here", false);
    cbMode = new QComboBox(this);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    cbMode->addItems({Tr("Monitor"), Tr("Logger")});
    edIP = new TIPEdit(this);
    edIP->setObjectName(QStringLiteral("edIP"));
    // The address shown for a new device until LoadFromDevice sets the stored one.
    edIP->SetText(QStringLiteral("192.168.1.21"));
    edDataPort = PortField(this, "edDataPort", 1050);
    edStatusPort = PortField(this, "edStatusPort", 1100);
    edFTPUser = TextField(this, "edFTPUser", MaxFTPUserLength, "Enter FTP User Here", false);
    edFTPPassword = TextField(this, "edFTPPassword", MaxPasswordLength, "Enter FTP Password Here", true);
    edPassword = TextField(this, "edPassword", MaxPasswordLength, "Enter Device Password Here", true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Rows appear top to bottom in this order. Each label is made the buddy of its control.
    const std::pair<const char*, QWidget*> rows[] = {
        {N_("Group Name"), cbGroups}, {N_("Alias"), edName}, {N_("Serial"), edSerial}, {N_("Mode"), cbMode},
        {N_("IP"), edIP}, {N_("Data Port"), edDataPort}, {N_("Status Port"), edStatusPort},
        {N_("FTP User"), edFTPUser}, {N_("FTP Password"), edFTPPassword}, {N_("Password"), edPassword},
    };
    int r = 0;
    for (const auto& [caption, control] : rows) {
        auto* label = new QLabel(Tr(caption), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(control);
        grid->addWidget(label, r, 0);
        grid->addWidget(control, r, 1);
        ++r;
    }
    grid->setColumnMinimumWidth(1, 220);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    // OK goes through the overridden accept, so validation runs first; Cancel closes directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &TEditDeviceForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // The dialog takes its content's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_balloon = new TBalloon(this);
    m_balloon->setObjectName(QStringLiteral("ErrorBalloon"));
    m_balloon->SetCaption(Tr("Error"));
    m_balloon->SetIcon(QStringLiteral("ERROR"));
    m_balloon->HideAfter = 5000;
    m_errorLabel = new QLabel(m_balloon);
    m_balloon->AddControl(m_errorLabel);

    // Sets the new-device title and icon and enables the serial field.
    SetMode(emNew);
}

TEditDeviceForm::~TEditDeviceForm() = default;

void TEditDeviceForm::SetMode(TMode mode)
{
    m_mode = mode;
    const bool isNew = mode == emNew;
    setWindowTitle(isNew ? Tr("New Device") : Tr("Edit Device"));
    setWindowIcon(QIcon(isNew ? QStringLiteral(":/icons/n_ef_new.svg") : QStringLiteral(":/icons/n_ef_edit.svg")));
    // The serial can be typed only for a new device; in edit mode it stays as loaded.
    edSerial->setEnabled(isNew);
}

void TEditDeviceForm::SetGroups(const std::vector<std::pair<QString, TDeviceGroup*>>& groups)
{
    cbGroups->clear();
    for (const auto& [name, group] : groups)
        cbGroups->addItem(name, QVariant::fromValue(reinterpret_cast<quintptr>(group)));
    // Starts with no group chosen and empty text.
    cbGroups->setCurrentIndex(-1);
}

void TEditDeviceForm::SelectGroup(const TDeviceGroup* group)
{
    // Matches by pointer. When nothing matches, the current selection is left as it was.
    for (int i = 0; i < cbGroups->count(); ++i) {
        if (cbGroups->itemData(i).value<quintptr>() == reinterpret_cast<quintptr>(group)) {
            cbGroups->setCurrentIndex(i);
            return;
        }
    }
}

TDeviceGroup* TEditDeviceForm::SelectedGroup() const
{
    const QString text = cbGroups->currentText();
    int i = cbGroups->currentIndex();
    // A typed text that no longer matches the chosen entry names the entry it matches, if any.
    if (i < 0 || cbGroups->itemText(i) != text)
        i = cbGroups->findText(text, Qt::MatchExactly);
    return i >= 0 ? reinterpret_cast<TDeviceGroup*>(cbGroups->itemData(i).value<quintptr>()) : nullptr;
}

QString TEditDeviceForm::GroupText() const
{
    return cbGroups->currentText();
}

int TEditDeviceForm::ModeIndex() const
{
    // An empty combo reports -1, which is read as 0, the first mode.
    return std::max(0, cbMode->currentIndex());
}

TDeviceEntry TEditDeviceForm::Entry() const
{
    TDeviceEntry e;
    // The raw text, so a newly typed group name also reaches the entry.
    e.Group = cbGroups->currentText();
    e.Alias = edName->text();
    e.Serial = edSerial->text();
    e.FirstOctet = edIP->FirstOctet();
    e.IP = edIP->Value();
    e.DataPort = edDataPort->value();
    e.StatusPort = edStatusPort->value();
    e.FTPUser = edFTPUser->text();
    // The field cuts a longer stored user; left as loaded, the stored one stays.
    if (m_mode == emEdit && !m_storedFTPUser.isEmpty() && e.FTPUser == m_storedFTPUser.left(MaxFTPUserLength))
        e.FTPUser = m_storedFTPUser;
    // In edit mode both passwords start empty after LoadFromDevice, so they hold only what was
    // typed again.
    e.FTPPassword = edFTPPassword->text();
    e.Password = edPassword->text();
    e.Mode = ModeIndex();
    return e;
}

QWidget* TEditDeviceForm::ControlOf(TEntryField field) const
{
    switch (field) {
    case TEntryField::Groups: return cbGroups;
    case TEntryField::Name: return edName;
    case TEntryField::IP: return edIP;
    case TEntryField::DataPort: return edDataPort;
    case TEntryField::StatusPort: return edStatusPort;
    case TEntryField::Password: return edPassword;
    case TEntryField::Serial: return edSerial;
    case TEntryField::FTPUser: return edFTPUser;
    case TEntryField::FTPPassword: return edFTPPassword;
    case TEntryField::None: break;
    }
    // TEntryField::None gives no control to anchor the balloon to.
    return nullptr;
}

void TEditDeviceForm::ShowError(QWidget* control, const QString& text)
{
    m_errorLabel->setText(text);
    m_balloon->SetCaption(Tr("Error"));
    m_balloon->SetHorzAnchor(1);
    m_balloon->SetVertAnchor(0);
    m_balloon->SetAnchorControl(control);
    // Hiding first makes show take effect again even when the balloon is still visible from an
    // earlier error.
    m_balloon->hide();
    m_balloon->show();
}

bool TEditDeviceForm::Validate()
{
    // Spin boxes keep a typed number pending until they lose focus; take it now.
    edDataPort->interpretText();
    edStatusPort->interpretText();
    // The known-device list is built only with a registry. Without one, a null list goes to
    // CheckDeviceEntry and the duplicate checks are skipped.
    std::vector<TKnownDevice> known;
    if (m_registry)
        known = KnownDevices(*m_registry);
    const TEntryCheck check = CheckDeviceEntry(Entry(), m_mode == emEdit, m_registry ? &known : nullptr, m_device);
    if (check.Ok()) {
        m_balloon->hide();
        return true;
    }
    // The message and its two arguments are translated and formatted only when a check fails.
    ShowError(ControlOf(check.Field), TrFormat(check.Message, check.Arg1, check.Arg2));
    return false;
}

void TEditDeviceForm::accept()
{
    // On failure the dialog stays open with every entry as typed.
    if (Validate())
        QDialog::accept();
}

void TEditDeviceForm::LoadFromDevice(TDev* dev)
{
    // The device is recorded even when null. Clearing the stored FTP user first stops Entry from
    // restoring a previous device's name.
    m_device = dev;
    m_storedFTPUser.clear();
    const TDeviceConfig* c = dev ? dev->Config() : nullptr;
    // Without a config, every field keeps its current contents.
    if (!c)
        return;
    m_storedFTPUser = c->FTPUser();
    edName->setText(c->Alias());
    edFTPUser->setText(c->FTPUser());
    edSerial->setText(c->Serial());
    // A stored mode beyond the combo's items falls back to the first.
    cbMode->setCurrentIndex(c->Mode() < cbMode->count() ? c->Mode() : 0);
    edIP->SetValue(c->IP());
    edDataPort->setValue(c->DataPort());
    edStatusPort->setValue(c->StatusPort());
    // Passwords are not loaded and must be typed again.
    edPassword->clear();
    edFTPPassword->clear();
}
