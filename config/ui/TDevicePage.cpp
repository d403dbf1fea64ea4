/*
 * Builds the receiver's own settings into six sub-pages and moves them between those controls and
 * the remote settings store. Each Build method creates the controls of one sub-page into the
 * member pointers and lays them out; the constructor gathers them under a red note and leaves the
 * whole tab tree disabled. LoadDeviceSections reads named fields of the sections "1", the mail
 * sections, "3", "SNMP" and "IFM", and enables the controls. It also records whether the SNMP and
 * IF mute sections exist. StoreDeviceSections writes the same fields back in a fixed order, using
 * the two flags set at load to choose which sections to include, so loading must come first. Entry
 * and FieldOf link the page to the entry rules: one gathers the values the rules check, the other
 * maps a rule's field back to its control.
 */
#include "config/ui/TDevicePage.h"
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include "link/Translate.h"
#include "monitor/ui/WidgetHelpers.h"
#include "registry/ui/TIPEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A line edit limited to maxLength characters and sized from the width of 'W' times min(maxLength,
// 22) times 2/3, plus 12. With 'W' 10 pixels wide, an 8-character field is 10*8*2/3+12 = 65 pixels
// wide; a 120-character field is capped at 22 characters, giving 146+12 = 158 pixels.
QLineEdit* Edit(QWidget* parent, int maxLength, bool masked = false)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    // Room for the whole of a short field, and for a good part of a mail address.
    const int chars = std::min(maxLength, 22);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars * 2 / 3 + 12);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// A spin box limited to lo..hi, at least 70 pixels wide.
QSpinBox* Number(QWidget* parent, int lo, int hi)
{
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    s->setMinimumWidth(70);
    return s;
}

// A value the receiver reports outside the field's range is shown as it is (the range widens to
// hold it); the entry rules refuse it only once the operator changes it.
void SetWidened(QSpinBox* s, int lo, int hi, int v)
{
    // QSpinBox clamps setValue to its range, so the range is widened first. Example: lo 1, hi
    // 65535, v 0 gives a range of 0..65535 and shows 0 rather than 1.
    s->setRange(std::min(lo, v), std::max(hi, v));
    s->setValue(v);
}

// Each mail account has four consecutive section numbers: account 0 uses 0..3 and account 1 uses
// 4..7. Part 0 is the recipient, 1 the server, 2 the user, and 3 the password with port, SSL and
// authentication.
QString MailSection(int account, int part) { return TRemoteSettings::MailName(account * 4 + part); }

// Two radio buttons in a titled group, the first for a clear bit.
QGroupBox* RadioPair(QWidget* parent, const QString& title, QRadioButton*& clear, const QString& clearText, QRadioButton*& set,
                     const QString& setText)
{
    auto* box = new QGroupBox(title, parent);
    clear = new QRadioButton(clearText, box);
    set = new QRadioButton(setText, box);
    auto* l = new QHBoxLayout(box);
    l->addWidget(clear);
    l->addWidget(set);
    l->addStretch(1);
    // The two buttons share one parent, so they exclude each other; checking the first keeps one
    // of them checked before anything is loaded.
    clear->setChecked(true);
    return box;
}

} // namespace

// m_mail keeps its own copy of the mail defaults that UseDefaults and IsDefaultAccount compare
// against.
TDevicePage::TDevicePage(const TMailDefaults& mail, QWidget* parent)
    : QWidget(parent), m_mail(mail)
{
    setObjectName(QStringLiteral("DevicePage"));
    lbNote = new QLabel(Tr("Note: These Settings are stored in Device not locally in software"), this);
    lbNote->setObjectName(QStringLiteral("lbNote"));
    lbNote->setWordWrap(true);
    QPalette red = lbNote->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lbNote->setPalette(red);

    pcDevice = new QTabWidget(this);
    pcDevice->setObjectName(QStringLiteral("pcDevice"));
    // Build methods create their pages without a parent; addTab takes ownership of them.
    pcDevice->setUsesScrollButtons(false); // every sub-page's tab in sight
    pcDevice->addTab(BuildGeneral(), Tr("General"));
    pcDevice->addTab(BuildTime(), Tr("Time"));
    pcDevice->addTab(BuildTuner(), Tr("Tuner"));
    pcDevice->addTab(BuildEmail(), Tr("Email Alarms"));
    pcDevice->addTab(BuildGsm(), Tr("GSM Alarms"));
    pcDevice->addTab(BuildSnmp(), Tr("SNMP"));
    pcDevice->setCurrentIndex(0);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(lbNote);
    l->addWidget(pcDevice, 1);
    // Everything stays disabled until LoadDeviceSections enables the tree, so nothing can be
    // edited before the receiver's values are shown.
    SetTreeEnabled(pcDevice, false);
}

QWidget* TDevicePage::BuildGeneral()
{
    auto* page = new QWidget;
    edSiteName = Edit(page, SettingsEntryRules::MaxSiteNameLength);
    edSiteName->setObjectName(QStringLiteral("edSiteName"));
    // textEdited fires only on typing, not on setText, so loaded text does not re-enter here.
    // setText moves the cursor to the end, so the position is saved and put back after the text is
    // upper-cased.
    connect(edSiteName, &QLineEdit::textEdited, edSiteName, [this](const QString& text) {
        const int at = edSiteName->cursorPosition();
        edSiteName->setText(text.toUpper());
        edSiteName->setCursorPosition(at);
    });
    // The device ID is hidden and read-only; it is still filled on load.
    edDeviceID = Edit(page, 8);
    edDeviceID->setReadOnly(true);
    edDeviceID->hide();
    const int lo = SettingsEntryRules::MinPort, hi = SettingsEntryRules::MaxPort;
    edAppPort = Number(page, lo, hi);
    edAppPort->setObjectName(QStringLiteral("edAppPort"));
    edStatusPort = Number(page, lo, hi);
    edFtpDataPort = Number(page, lo, hi);
    // The FTP command and HTTP ports have their own lower bounds from the entry rules, not
    // MinPort; loading widens these same bounds.
    edFtpCmdPort = Number(page, SettingsEntryRules::FtpCommandPort, hi);
    edHttpPort = Number(page, SettingsEntryRules::HttpPort, hi);
    edHttpPort->setObjectName(QStringLiteral("edHttpPort"));
    edFtpUser = Edit(page, 16);
    edFtpPassword = Edit(page, 16, true);
    // The current, new and confirm passwords are not loaded. The dialog checks them through
    // FieldOf, and only a non-empty new password is stored.
    edCurPassword = Edit(page, 16, true);
    edCurPassword->setObjectName(QStringLiteral("edCurPassword"));
    edNewPassword = Edit(page, 16, true);
    edNewPassword->setObjectName(QStringLiteral("edNewPassword"));
    edConfirmPassword = Edit(page, 16, true);
    edConfirmPassword->setObjectName(QStringLiteral("edConfirmPassword"));

    auto* ports = new QGroupBox(Tr("Ports"), page);
    auto* pl = new QFormLayout(ports);
    pl->addRow(Tr("Application Port"), edAppPort);
    pl->addRow(Tr("Status Port"), edStatusPort);
    pl->addRow(Tr("FTP Data Port"), edFtpDataPort);
    pl->addRow(Tr("FTP Command Port"), edFtpCmdPort);
    pl->addRow(Tr("HTTP Port"), edHttpPort);
    auto* access = new QGroupBox(Tr("Access"), page);
    auto* al = new QFormLayout(access);
    al->addRow(Tr("FTP User Name"), edFtpUser);
    al->addRow(Tr("FTP Password"), edFtpPassword);
    al->addRow(Tr("Current Password"), edCurPassword);
    al->addRow(Tr("New Password"), edNewPassword);
    al->addRow(Tr("Confirm Password"), edConfirmPassword);

    auto* site = new QFormLayout;
    site->addRow(Tr("Site Name"), edSiteName);
    auto* row = new QHBoxLayout;
    row->addWidget(ports);
    row->addWidget(access, 1);
    auto* l = new QVBoxLayout(page);
    l->addLayout(site);
    l->addLayout(row);
    l->addStretch(1);
    return page;
}

QWidget* TDevicePage::BuildTime()
{
    auto* page = new QWidget;
    cbInternetClock = new QCheckBox(Tr("Internet Clock Sync"), page);
    cbDaylight = new QCheckBox(Tr("Daylight Saving"), page);
    cbTimeZone = new QComboBox(page);
    cbTimeZone->addItems(SettingsFields::TimeZones());
    lbUTC = new QLabel(Tr("UTC: "), page);
    lbUTC->setObjectName(QStringLiteral("lbUTC"));
    btnSync = new QPushButton(Tr("Sync"), page);
    btnSync->setObjectName(QStringLiteral("btnSync"));
    // Sync is usable only while the internet clock is off and the page has loaded.
    // LoadDeviceSections sets m_loaded before it checks the clock box, so the toggle during load
    // already sees true.
    connect(cbInternetClock, &QCheckBox::toggled, btnSync, [this](bool on) { btnSync->setEnabled(!on && m_loaded); });

    auto* zone = new QFormLayout;
    zone->addRow(Tr("Time Zone Offset"), cbTimeZone);
    auto* sync = new QHBoxLayout;
    sync->addWidget(lbUTC, 1);
    sync->addWidget(btnSync);
    auto* l = new QVBoxLayout(page);
    l->addWidget(cbInternetClock);
    l->addWidget(cbDaylight);
    l->addLayout(zone);
    l->addLayout(sync);
    l->addStretch(1);
    return page;
}

QWidget* TDevicePage::BuildTuner()
{
    auto* page = new QWidget;
    cbForcedMono = new QCheckBox(Tr("Forced Mono"), page);
    cbForcedMono->setObjectName(QStringLiteral("cbForcedMono"));
    // Each pair's first button stands for a clear bit: load and store map 50µs, Wide and RDS to
    // false, and 75µs, Narrow and RBDS to true.
    QGroupBox* de = RadioPair(page, Tr("Deemphasis"), rb50us, Tr("50µs"), rb75us, Tr("75µs"));
    QGroupBox* bw = RadioPair(page, Tr("Bandwidth"), rbWide, Tr("Wide"), rbNarrow, Tr("Narrow"));
    QGroupBox* rds = RadioPair(page, Tr("RDS Standard"), rbRDS, Tr("RDS"), rbRBDS, Tr("RBDS"));
    auto* mute = new QGroupBox(Tr("IF Mute"), page);
    cbIFMute = new QCheckBox(Tr("Enabled"), mute);
    edMuteThreshold = Number(mute, SettingsEntryRules::MinMuteThreshold, SettingsEntryRules::MaxMuteThreshold);
    auto* ml = new QHBoxLayout(mute);
    ml->addWidget(cbIFMute);
    ml->addSpacing(12);
    ml->addWidget(new QLabel(Tr("Mute Threshold"), mute));
    ml->addWidget(edMuteThreshold);
    ml->addWidget(new QLabel(Tr("dBµV"), mute));
    ml->addStretch(1);
    auto* l = new QVBoxLayout(page);
    l->addWidget(cbForcedMono);
    l->addWidget(de);
    l->addWidget(bw);
    l->addWidget(rds);
    l->addWidget(mute);
    l->addStretch(1);
    return page;
}

QWidget* TDevicePage::BuildEmail()
{
    auto* page = new QWidget;
    cbEmailEnabled = new QCheckBox(Tr("Email Notification Enabled"), page);
    auto* accounts = new QHBoxLayout;
    // Two mail accounts, each filling one TMailAccount of Mail.
    for (int a = 0; a < 2; ++a) {
        auto* box = new QGroupBox(Tr("Account") + QLatin1Char(' ') + QString::number(a + 1), page);
        TMailAccount& m = Mail[size_t(a)];
        m.edRecipient = Edit(box, 120);
        m.edServer = Edit(box, 120);
        m.edUser = Edit(box, 120);
        m.edPassword = Edit(box, 16, true);
        m.cbUseDefaults = new QCheckBox(Tr("Use Defaults"), box);
        m.cbSSL = new QCheckBox(Tr("Use SSL"), box);
        m.cbAuth = new QCheckBox(Tr("Perform Authentication"), box);
        m.edPort = Number(box, 1, 65535);
        auto* f = new QFormLayout(box);
        f->addRow(Tr("Recipient"), m.edRecipient);
        f->addRow(Tr("Server"), m.edServer);
        f->addRow(Tr("User Name"), m.edUser);
        f->addRow(Tr("Password"), m.edPassword);
        f->addRow(Tr("Port"), m.edPort);
        f->addRow(m.cbUseDefaults);
        f->addRow(m.cbSSL);
        f->addRow(m.cbAuth);
        // clicked fires only on a user click, not on the setChecked done during load, so loading
        // never overwrites the fields with defaults. The account index is captured by value.
        connect(m.cbUseDefaults, &QCheckBox::clicked, this, [this, a](bool on) { UseDefaults(a, on); });
        accounts->addWidget(box);
    }
    auto* l = new QVBoxLayout(page);
    l->addWidget(cbEmailEnabled);
    l->addLayout(accounts);
    l->addStretch(1);
    return page;
}

QWidget* TDevicePage::BuildGsm()
{
    auto* page = new QWidget;
    cbGsmEnabled = new QCheckBox(Tr("GSM Notification Enabled"), page);
    auto* f = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        edGsm[size_t(i)] = Edit(page, 20);
        // The object names are edGsm1..edGsm3.
        edGsm[size_t(i)]->setObjectName(QStringLiteral("edGsm%1").arg(i + 1));
        f->addRow(Tr("GSM") + QString::number(i + 1), edGsm[size_t(i)]);
    }
    edCallDuration = Number(page, SettingsEntryRules::MinCallDuration, SettingsEntryRules::MaxCallDuration);
    edCallDuration->setSuffix(QLatin1Char(' ') + Tr("sec"));
    f->addRow(Tr("Call Duration"), edCallDuration);
    // The GSM password is hidden, but it is still loaded and stored.
    edGsmPassword = Edit(page, 10, true);
    edGsmPassword->hide();
    auto* l = new QVBoxLayout(page);
    l->addWidget(cbGsmEnabled);
    l->addLayout(f);
    l->addStretch(1);
    return page;
}

QWidget* TDevicePage::BuildSnmp()
{
    auto* page = new QWidget;
    cbSnmpEnabled = new QCheckBox(Tr("Enable SNMP"), page);
    cbTrapEnabled = new QCheckBox(Tr("Enable Trap"), page);
    edAgentPort = Number(page, 1, 65535);
    edTrapPort = Number(page, 1, 65535);
    edAgentID = Number(page, 1, 65535);
    edCommunity = Edit(page, 8);
    edCommunity->setObjectName(QStringLiteral("edCommunity"));
    // The manager IP is read and written through TIPEdit's own SetText and Text.
    edManagerIP = new TIPEdit(page);
    auto* f = new QFormLayout;
    f->addRow(Tr("Agent Port"), edAgentPort);
    f->addRow(Tr("Trap Port"), edTrapPort);
    f->addRow(Tr("Agent ID"), edAgentID);
    f->addRow(Tr("Community"), edCommunity);
    f->addRow(Tr("Manager IP"), edManagerIP);
    auto* l = new QVBoxLayout(page);
    l->addWidget(cbSnmpEnabled);
    l->addWidget(cbTrapEnabled);
    l->addLayout(f);
    l->addStretch(1);
    return page;
}

// Checking fills the server, that account's own sender, the password and the default port, with
// SSL off and authentication on. Unchecking clears the three texts and turns authentication off,
// but still sets the default port. setValue clamps the port into 1..65535.
void TDevicePage::UseDefaults(int account, bool on)
{
    TMailAccount& m = Mail[size_t(account)];
    m.edServer->setText(on ? m_mail.Server : QString());
    m.edUser->setText(on ? m_mail.Sender[size_t(account)] : QString());
    m.edPassword->setText(on ? m_mail.Password : QString());
    m.cbSSL->setChecked(false);
    m.cbAuth->setChecked(on);
    m.edPort->setValue(m_mail.Port);
}

bool TDevicePage::IsDefaultAccount(int account) const
{
    const TMailAccount& m = Mail[size_t(account)];
    // True exactly for the state UseDefaults(account, true) produces, so a loaded account that
    // matches the defaults shows the box checked.
    return m.edServer->text() == m_mail.Server && m.edUser->text() == m_mail.Sender[size_t(account)]
        && m.edPassword->text() == m_mail.Password && m.edPort->value() == m_mail.Port && !m.cbSSL->isChecked() && m.cbAuth->isChecked();
}

void TDevicePage::LoadDeviceSections(const TRemoteSettings& store)
{
    // Reads one named field of one section of the store as a variant.
    const auto get = [&store](const QString& s, const char* f) { return SettingsFields::Get(store, s, QString::fromLatin1(f)); };
    const QString g = QStringLiteral("1");
    SetTreeEnabled(pcDevice, true);
    // Set before any check box is loaded, so the Sync toggle handler sees the page as loaded.
    m_loaded = true;
    m_hasSnmp = store.HasSnmp();
    // The mute controls depend on whether the "IFM" section exists; the mail extras and the SNMP
    // sub-page depend on HasSnmp.
    m_hasMute = store.Exists(QStringLiteral("IFM"));

    // Section "1": tuner, time and notification bits, time zone, ports, texts.
    cbForcedMono->setChecked(get(g, "forced_mono").toBool());
    (get(g, "deemphasis_75us").toBool() ? rb75us : rb50us)->setChecked(true);
    (get(g, "narrow_if").toBool() ? rbNarrow : rbWide)->setChecked(true);
    (get(g, "rbds").toBool() ? rbRBDS : rbRDS)->setChecked(true);
    cbInternetClock->setChecked(get(g, "internet_clock").toBool());
    cbDaylight->setChecked(get(g, "daylight_saving").toBool());
    cbEmailEnabled->setChecked(get(g, "email_notification").toBool());
    cbGsmEnabled->setChecked(get(g, "gsm_notification").toBool());
    // The stored zone is padded on the left with spaces to five characters so it can match list
    // entries padded the same way. A value not in the list gives -1, and then the first entry is
    // selected. The store side writes the index, not the text.
    const int zone = int(SettingsFields::TimeZones().indexOf(get(g, "time_zone").toString().rightJustified(5, QLatin1Char(' '))));
    cbTimeZone->setCurrentIndex(std::max(0, zone));
    const int lo = SettingsEntryRules::MinPort, hi = SettingsEntryRules::MaxPort;
    // Ports the receiver reports outside the entry rules' range are shown unchanged; the range
    // widens so QSpinBox does not clamp them.
    SetWidened(edAppPort, lo, hi, get(g, "data_port").toInt());
    SetWidened(edStatusPort, lo, hi, get(g, "status_port").toInt());
    SetWidened(edFtpDataPort, lo, hi, get(g, "ftp_data_port").toInt());
    SetWidened(edFtpCmdPort, SettingsEntryRules::FtpCommandPort, hi, get(g, "ftp_command_port").toInt());
    SetWidened(edHttpPort, SettingsEntryRules::HttpPort, hi, get(g, "http_port").toInt());
    // Upper-cased to match the rule the edit applies to typing.
    edSiteName->setText(get(g, "site_name").toString().toUpper());
    edDeviceID->setText(get(g, "device_id").toString());
    edFtpUser->setText(get(g, "ftp_user").toString());
    edFtpPassword->setText(get(g, "ftp_password").toString());

    // Mail texts and passwords; port and the two checks only where the firmware has them.
    for (int a = 0; a < 2; ++a) {
        TMailAccount& m = Mail[size_t(a)];
        m.edRecipient->setText(get(MailSection(a, 0), "text").toString());
        m.edServer->setText(get(MailSection(a, 1), "text").toString());
        m.edUser->setText(get(MailSection(a, 2), "text").toString());
        m.edPassword->setText(get(MailSection(a, 3), "password").toString());
        if (m_hasSnmp) {
            // Unlike the ports above, the mail port is clamped rather than widened. A stored 0
            // shows as 1.
            m.edPort->setValue(std::clamp(get(MailSection(a, 3), "port").toInt(), 1, 65535));
            m.cbSSL->setChecked(get(MailSection(a, 3), "ssl").toBool());
            m.cbAuth->setChecked(get(MailSection(a, 3), "authentication").toBool());
            // Decided only after the fields are filled. setChecked does not emit clicked, so
            // UseDefaults does not run here.
            m.cbUseDefaults->setChecked(IsDefaultAccount(a));
        }
        // Without SNMP these four stay disabled and keep whatever they held; StoreDeviceSections
        // then leaves their fields out.
        for (QWidget* w : {static_cast<QWidget*>(m.edPort), static_cast<QWidget*>(m.cbSSL), static_cast<QWidget*>(m.cbAuth),
                           static_cast<QWidget*>(m.cbUseDefaults)})
            w->setEnabled(m_hasSnmp);
    }

    // GSM numbers (':' shown as spaces) and the call.
    const QString gsm = QStringLiteral("3");
    for (int i = 0; i < 3; ++i)
        edGsm[size_t(i)]->setText(get(gsm, QStringLiteral("phone_%1").arg(i + 1).toLatin1().constData()).toString());
    SetWidened(edCallDuration, SettingsEntryRules::MinCallDuration, SettingsEntryRules::MaxCallDuration, get(gsm, "call_duration").toInt());
    edGsmPassword->setText(get(gsm, "password").toString());

    // Set directly because toggled fires only when the check state changes, which loading may not
    // do.
    btnSync->setEnabled(!cbInternetClock->isChecked());

    const QString snmp = QStringLiteral("SNMP");
    for (QWidget* w : {static_cast<QWidget*>(cbSnmpEnabled), static_cast<QWidget*>(cbTrapEnabled), static_cast<QWidget*>(edAgentPort),
                       static_cast<QWidget*>(edTrapPort), static_cast<QWidget*>(edAgentID), static_cast<QWidget*>(edCommunity),
                       static_cast<QWidget*>(edManagerIP)})
        w->setEnabled(m_hasSnmp);
    if (m_hasSnmp) {
        cbSnmpEnabled->setChecked(get(snmp, "enabled").toBool());
        cbTrapEnabled->setChecked(get(snmp, "traps").toBool());
        // The agent and trap ports are clamped into 1..65535 by setValue; only the agent ID
        // widens.
        edAgentPort->setValue(get(snmp, "agent_port").toInt());
        edTrapPort->setValue(get(snmp, "trap_port").toInt());
        SetWidened(edAgentID, 1, 65535, get(snmp, "agent_id").toInt());
        edCommunity->setText(get(snmp, "community").toString());
        edManagerIP->SetText(get(snmp, "manager_ip").toString());
    }
    const QString ifm = QStringLiteral("IFM");
    cbIFMute->setEnabled(m_hasMute);
    edMuteThreshold->setEnabled(m_hasMute);
    if (m_hasMute) {
        cbIFMute->setChecked(get(ifm, "enabled").toBool());
        SetWidened(edMuteThreshold, SettingsEntryRules::MinMuteThreshold, SettingsEntryRules::MaxMuteThreshold,
                   get(ifm, "threshold_dbuv").toInt());
    }
    // Taken after every field is set, so Validate can let a value the receiver reported out of
    // range pass while it is unchanged.
    m_loadedEntry = Entry();
}

QString TDevicePage::StoreDeviceSections(TRemoteSettings& store, QWidget** refused) const
{
    // One pending write, with the control to blame if the store refuses it.
    struct TWrite {
        QString Section;
        const char* Field;
        QJsonValue Value;
        QWidget* Control;
    };
    const QString g = QStringLiteral("1");
    // Writes go in this order, and the first refusal stops them, so every entry before it has
    // already been written. The time zone is written as the list index.
    std::vector<TWrite> w = {
        {g, "forced_mono", cbForcedMono->isChecked(), cbForcedMono},
        {g, "deemphasis_75us", rb75us->isChecked(), rb75us},
        {g, "narrow_if", rbNarrow->isChecked(), rbNarrow},
        {g, "rbds", rbRBDS->isChecked(), rbRBDS},
        {g, "internet_clock", cbInternetClock->isChecked(), cbInternetClock},
        {g, "daylight_saving", cbDaylight->isChecked(), cbDaylight},
        {g, "email_notification", cbEmailEnabled->isChecked(), cbEmailEnabled},
        {g, "gsm_notification", cbGsmEnabled->isChecked(), cbGsmEnabled},
        {g, "time_zone", cbTimeZone->currentIndex(), cbTimeZone},
        {g, "data_port", edAppPort->value(), edAppPort},
        {g, "status_port", edStatusPort->value(), edStatusPort},
        {g, "ftp_data_port", edFtpDataPort->value(), edFtpDataPort},
        {g, "ftp_command_port", edFtpCmdPort->value(), edFtpCmdPort},
        {g, "http_port", edHttpPort->value(), edHttpPort},
        {g, "site_name", edSiteName->text(), edSiteName},
        {g, "ftp_user", edFtpUser->text(), edFtpUser},
        {g, "ftp_password", edFtpPassword->text(), edFtpPassword},
    };
    for (int a = 0; a < 2; ++a) {
        const TMailAccount& m = Mail[size_t(a)];
        w.push_back({MailSection(a, 0), "text", m.edRecipient->text(), m.edRecipient});
        w.push_back({MailSection(a, 1), "text", m.edServer->text(), m.edServer});
        w.push_back({MailSection(a, 2), "text", m.edUser->text(), m.edUser});
        w.push_back({MailSection(a, 3), "password", m.edPassword->text(), m.edPassword});
        // The mail extras are written only when the firmware has them, as on load.
        if (m_hasSnmp) {
            w.push_back({MailSection(a, 3), "port", m.edPort->value(), m.edPort});
            w.push_back({MailSection(a, 3), "ssl", m.cbSSL->isChecked(), m.cbSSL});
            w.push_back({MailSection(a, 3), "authentication", m.cbAuth->isChecked(), m.cbAuth});
        }
    }
    const QString gsm = QStringLiteral("3");
    w.push_back({gsm, "phone_1", edGsm[0]->text(), edGsm[0]});
    w.push_back({gsm, "phone_2", edGsm[1]->text(), edGsm[1]});
    w.push_back({gsm, "phone_3", edGsm[2]->text(), edGsm[2]});
    w.push_back({gsm, "password", edGsmPassword->text(), edGsmPassword});
    w.push_back({gsm, "call_duration", edCallDuration->value(), edCallDuration});
    if (m_hasSnmp) {
        const QString s = QStringLiteral("SNMP");
        w.push_back({s, "enabled", cbSnmpEnabled->isChecked(), cbSnmpEnabled});
        w.push_back({s, "traps", cbTrapEnabled->isChecked(), cbTrapEnabled});
        w.push_back({s, "agent_port", edAgentPort->value(), edAgentPort});
        w.push_back({s, "trap_port", edTrapPort->value(), edTrapPort});
        w.push_back({s, "agent_id", edAgentID->value(), edAgentID});
        w.push_back({s, "community", edCommunity->text(), edCommunity});
        w.push_back({s, "manager_ip", edManagerIP->Text(), edManagerIP});
    }
    if (m_hasMute) {
        w.push_back({QStringLiteral("IFM"), "enabled", cbIFMute->isChecked(), cbIFMute});
        w.push_back({QStringLiteral("IFM"), "threshold_dbuv", edMuteThreshold->value(), edMuteThreshold});
    }
    // An empty new password leaves the access password untouched.
    if (!edNewPassword->text().isEmpty())
        w.push_back({g, "access_password", edNewPassword->text(), edNewPassword});

    for (const TWrite& x : w) {
        // Set returns an empty string on success, or the reason the field was refused.
        const QString why = SettingsFields::Set(store, x.Section, QString::fromLatin1(x.Field), x.Value);
        if (!why.isEmpty()) {
            // refused is optional; when given, it receives the control whose value was refused.
            if (refused)
                *refused = x.Control;
            return why;
        }
    }
    // An empty result means every field was written.
    return {};
}

TRemoteEntry TDevicePage::Entry() const
{
    TRemoteEntry e;
    e.SiteName = edSiteName->text();
    for (int i = 0; i < 3; ++i)
        e.Gsm[size_t(i)] = edGsm[size_t(i)]->text();
    e.ApplicationPort = edAppPort->value();
    e.StatusPort = edStatusPort->value();
    e.FtpDataPort = edFtpDataPort->value();
    e.FtpCommandPort = edFtpCmdPort->value();
    e.HttpPort = edHttpPort->value();
    e.CallDuration = edCallDuration->value();
    e.HasMute = m_hasMute;
    e.MuteThreshold = edMuteThreshold->value();
    // The community counts as enabled when its edit is enabled, which after load follows the SNMP
    // flag.
    e.CommunityEnabled = edCommunity->isEnabled();
    e.Community = edCommunity->text();
    return e;
}

QWidget* TDevicePage::FieldOf(TEntryRuleField field) const
{
    using F = TEntryRuleField;
    switch (field) {
    case F::SiteName: return edSiteName;
    case F::Gsm1: return edGsm[0];
    case F::Gsm2: return edGsm[1];
    case F::Gsm3: return edGsm[2];
    case F::ApplicationPort: return edAppPort;
    case F::HttpPort: return edHttpPort;
    case F::StatusPort: return edStatusPort;
    case F::FtpDataPort: return edFtpDataPort;
    case F::FtpCommandPort: return edFtpCmdPort;
    case F::CallDuration: return edCallDuration;
    case F::MuteThreshold: return edMuteThreshold;
    case F::Community: return edCommunity;
    case F::CurrentPassword: return edCurPassword;
    case F::NewPassword: return edNewPassword;
    case F::ConfirmPassword: return edConfirmPassword;
    // Rule fields that have no control on this page give nullptr.
    default: return nullptr;
    }
}
