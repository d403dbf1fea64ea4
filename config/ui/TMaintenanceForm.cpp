/*
 * Builds the device window's maintenance page in code and keeps it in step with a
 * TMaintenanceState. Every incoming packet is handed to the state, each reply it returns is sent
 * back to the device, and Show then copies the state's view into the labels, gauge, icons and
 * buttons. Clicks ask the state for a command packet, redraw, and send the packet through the
 * bound device. Format and Reset first need a password checked against the maintenance ini file,
 * and the WAN change reopens its dialog until the state accepts the address. Packets and link
 * states from any other device, or arriving once destruction has begun, are ignored.
 */
#include "config/ui/TMaintenanceForm.h"
#include "config/MaintenancePasswords.h"
#include "map/ui/TBalloon.h"
#include "monitor/IpText.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "registry/TDev.h"
#include "registry/ui/TEditIPForm.h"
#include "registry/ui/TIPEdit.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every reading is a selectable label so its value can be copied; the object name may be empty and
// set by the caller afterwards.
QLabel* Line(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Small margins and 1 px spacing keep the many stacked group boxes compact.
QVBoxLayout* Column(QGroupBox* box)
{
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(6, 2, 6, 4);
    v->setSpacing(1);
    return v;
}

// Changes only WindowText, the role a QLabel draws its text with, and leaves the rest of the
// palette alone.
void SetColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

TMaintenanceForm::TMaintenanceForm(QWidget* parent)
    : QWidget(parent), m_state(TDeviceFormServices::Get().Translate)
{
    setObjectName(QStringLiteral("MaintenanceForm"));
    Build();
    Show();
}

TMaintenanceForm::~TMaintenanceForm()
{
    // Set before unbinding, so any DevicePackets or DeviceStatus call from here on returns before
    // touching the state or the widgets.
    m_destroying = true;
    SetDevice(nullptr);
}

QString TMaintenanceForm::T(const char* english) const
{
    return TDeviceFormServices::Get().Translate(english);
}

void TMaintenanceForm::Build()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("MaintenanceContent"));
    // Groups are children of content rather than this widget, so they scroll with it. N_ only
    // marks a caption for translation; T translates it here.
    const auto group = [&](const char* caption, const char* name) {
        auto* g = new QGroupBox(T(caption), content);
        g->setObjectName(QLatin1String(name));
        return g;
    };

    QGroupBox* gbTime = group(N_("Date / Time"), "gbTime");
    QVBoxLayout* v = Column(gbTime);
    // Creates the five time labels through pointers to the members; Line gets an empty name, so
    // each label is named right after.
    for (QLabel** l : {&lbDeviceDate, &lbDeviceTime, &lbLocalTime, &lbRelativeTimer, &lbRunningSince})
        v->addWidget(*l = Line(gbTime, ""));
    lbDeviceDate->setObjectName(QStringLiteral("lbDeviceDate"));
    lbDeviceTime->setObjectName(QStringLiteral("lbDeviceTime"));
    lbLocalTime->setObjectName(QStringLiteral("lbLocalTime"));
    lbRelativeTimer->setObjectName(QStringLiteral("lbRelativeTimer"));
    lbRunningSince->setObjectName(QStringLiteral("lbRunningSince"));

    QGroupBox* gbFirmware = group(N_("Firmware Version"), "gbFirmware");
    Column(gbFirmware)->addWidget(lbFirmware = Line(gbFirmware, "lbFirmware"));
    QGroupBox* gbTemperature = group(N_("Temperature"), "gbTemperature");
    Column(gbTemperature)->addWidget(lbTemperature = Line(gbTemperature, "lbTemperature"));
    QGroupBox* gbFan = group(N_("Fan"), "gbFan");
    v = Column(gbFan);
    v->addWidget(lbFanSpeed = Line(gbFan, "lbFanSpeed"));
    v->addWidget(lbFanStatus = Line(gbFan, "lbFanStatus"));

    QGroupBox* gbStorage = group(N_("Storage Module"), "gbStorage");
    v = Column(gbStorage);
    v->addWidget(lbStorageStatus = Line(gbStorage, "lbStorageStatus"));
    v->addWidget(lbStorageError = Line(gbStorage, "lbStorageError"));
    v->addWidget(lbSpaceTotal = Line(gbStorage, "lbSpaceTotal"));
    v->addWidget(lbSpaceFree = Line(gbStorage, "lbSpaceFree"));
    v->addWidget(lbSpaceUsed = Line(gbStorage, "lbSpaceUsed"));
    v->addWidget(lbStorageFull = Line(gbStorage, "lbStorageFull"));
    btnFormat = new QPushButton(T("Format"), gbStorage);
    btnFormat->setObjectName(QStringLiteral("btnFormat"));
    v->addWidget(btnFormat, 0, Qt::AlignRight);

    QGroupBox* gbBattery = group(N_("Battery"), "gbBattery");
    v = Column(gbBattery);
    v->addWidget(lbBatteryStatus = Line(gbBattery, "lbBatteryStatus"));
    v->addWidget(lbChargeCycles = Line(gbBattery, "lbChargeCycles"));
    v->addWidget(lbVoltage = Line(gbBattery, "lbVoltage"));

    QGroupBox* gbFtp = group(N_("FTP"), "gbFtp");
    v = Column(gbFtp);
    v->addWidget(lbFtpSession = Line(gbFtp, "lbFtpSession"));
    v->addWidget(lbRemoteIP = Line(gbFtp, "lbRemoteIP"));
    v->addWidget(lbRemotePort = Line(gbFtp, "lbRemotePort"));

    QGroupBox* gbGsm = group(N_("GSM Module"), "gbGsm");
    v = Column(gbGsm);
    v->addWidget(lbGsmStatus = Line(gbGsm, "lbGsmStatus"));
    auto* signalRow = new QHBoxLayout;
    signalRow->setSpacing(4);
    signalRow->addWidget(lbSignalStrength = Line(gbGsm, "lbSignalStrength"));
    lbSignalStrength->setText(T("Signal Strength:"));
    pbSignal = new QProgressBar(gbGsm);
    pbSignal->setObjectName(QStringLiteral("pbSignal"));
    // The gauge runs from 0 to 31 without text, and Show sets the view's GsmSignal on that scale
    // unchanged.
    pbSignal->setRange(0, 31);
    pbSignal->setTextVisible(false);
    pbSignal->setFixedHeight(12);
    signalRow->addWidget(pbSignal, 1);
    v->addLayout(signalRow);
    v->addWidget(lbBer = Line(gbGsm, "lbBer"));
    v->addWidget(lbOperator = Line(gbGsm, "lbOperator"));

    QGroupBox* gbNetwork = group(N_("Network Settings"), "gbNetwork");
    v = Column(gbNetwork);
    // Pairs each member pointer with its object name, so the six labels are created and named in
    // display order.
    const std::pair<QLabel**, const char*> networkLines[] = {{&lbIP, "lbIP"},     {&lbMask, "lbMask"}, {&lbGateway, "lbGateway"},
                                                               {&lbDNS, "lbDNS"}, {&lbDHCP, "lbDHCP"}, {&lbMAC, "lbMAC"}};
    for (auto [l, name] : networkLines)
        v->addWidget(*l = Line(gbNetwork, name));
    auto* wanRow = new QHBoxLayout;
    wanRow->setSpacing(4);
    // The WAN label, its address and the Change button share one row; Show fills the address only
    // while the button is visible.
    wanRow->addWidget(lbWAN = Line(gbNetwork, "lbWAN"));
    wanRow->addWidget(lbWanAddress = Line(gbNetwork, "lbWanAddress"), 1);
    btnChange = new QPushButton(T("Change"), gbNetwork);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    wanRow->addWidget(btnChange);
    v->addLayout(wanRow);

    gbTest = group(N_("Test Email and GSM Settings"), "gbTest");
    v = Column(gbTest);
    btnRequestTest = new QPushButton(T("Request Test"), gbTest);
    btnRequestTest->setObjectName(QStringLiteral("btnRequestTest"));
    v->addWidget(btnRequestTest, 0, Qt::AlignLeft);
    v->addWidget(lbTestStatus = Line(gbTest, "lbTestStatus"));
    v->addWidget(lbBufferCapacity = Line(gbTest, "lbBufferCapacity"));
    v->addWidget(lbBufferStatus = Line(gbTest, "lbBufferStatus"));
    // Each email line gets an error button; Show sets its visibility from the view's PrimaryIcon
    // or SecondaryIcon, and a click opens the balloon at that button.
    const auto mailRow = [&](QLabel** label, const char* name, QToolButton** icon, const char* iconName) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(*label = Line(gbTest, name));
        *icon = new QToolButton(gbTest);
        (*icon)->setObjectName(QLatin1String(iconName));
        (*icon)->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
        (*icon)->setIconSize(QSize(14, 14));
        (*icon)->setAutoRaise(true);
        (*icon)->setCursor(Qt::PointingHandCursor);
        row->addWidget(*icon);
        row->addStretch(1);
        v->addLayout(row);
    };
    mailRow(&lbPrimaryEmail, "lbPrimaryEmail", &imgPrimaryError, "imgPrimaryError");
    mailRow(&lbSecondaryEmail, "lbSecondaryEmail", &imgSecondaryError, "imgSecondaryError");
    v->addWidget(lbGSM1 = Line(gbTest, "lbGSM1"));
    v->addWidget(lbGSM2 = Line(gbTest, "lbGSM2"));
    v->addWidget(lbGSM3 = Line(gbTest, "lbGSM3"));
    v->addWidget(lbSnmpTrap = Line(gbTest, "lbSnmpTrap"));

    btnReset = new QPushButton(T("Reset Device"), content);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    lbJob = Line(content, "lbJob");
    lbJob->setWordWrap(true);

    // The trailing stretch keeps each column's boxes at the top when the columns differ in height.
    const auto stack = [](std::initializer_list<QWidget*> widgets) {
        auto* col = new QVBoxLayout;
        col->setSpacing(4);
        for (QWidget* w : widgets)
            col->addWidget(w);
        col->addStretch(1);
        return col;
    };
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Three equally stretched columns, with lbJob spanning all three below them so a long job text
    // wraps across the page.
    grid->addLayout(stack({gbTime, gbFirmware, gbTemperature, gbFan, gbBattery}), 0, 0);
    QVBoxLayout* middle = stack({gbStorage, gbFtp, gbGsm});
    middle->addWidget(btnReset, 0, Qt::AlignRight);
    grid->addLayout(middle, 0, 1);
    grid->addLayout(stack({gbNetwork, gbTest}), 0, 2);
    grid->addWidget(lbJob, 1, 0, 1, 3);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);

    // Too small a window scrolls rather than cutting readings off.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbMaintenance"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable scroll widget grows with the viewport and only scrolls once the viewport is
    // smaller than the content's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    ErrorBalloon = new TBalloon(this);
    ErrorBalloon->setObjectName(QStringLiteral("ErrorBalloon"));
    ErrorBalloon->SetIcon(QStringLiteral("ERROR"));
    ErrorBalloon->SetCaption(T("ERROR"));
    // The balloon closes on its own after HideAfter; the value goes to TBalloon as it stands.
    ErrorBalloon->HideAfter = 5000;
    ErrorText = new QLabel(ErrorBalloon);
    ErrorText->setObjectName(QStringLiteral("ErrorText"));
    ErrorBalloon->AddControl(ErrorText);
    // Hidden until an error icon is clicked.
    ErrorBalloon->hide();

    connect(btnRequestTest, &QPushButton::clicked, this, &TMaintenanceForm::RequestTestClick);
    connect(imgPrimaryError, &QToolButton::clicked, this, [this] { ErrorIconClick(true); });
    connect(imgSecondaryError, &QToolButton::clicked, this, [this] { ErrorIconClick(false); });
    // Format and Reset share one password-guarded path, told apart only by the action.
    connect(btnFormat, &QPushButton::clicked, this, [this] { GuardedClick(TGuardedAction::Format); });
    connect(btnReset, &QPushButton::clicked, this, [this] { GuardedClick(TGuardedAction::Reset); });
    connect(btnChange, &QPushButton::clicked, this, &TMaintenanceForm::ChangeClick);
}

void TMaintenanceForm::Show()
{
    const TMaintenanceView& v = m_state.View();
    // Each label is paired with its view string. The loop writes only texts that differ, so
    // unchanged labels are not set again on every packet.
    const std::pair<QLabel*, const QString*> lines[] = {
        {lbDeviceDate, &v.DeviceDate},     {lbDeviceTime, &v.DeviceTime},       {lbLocalTime, &v.LocalTime},
        {lbRelativeTimer, &v.RelativeTimer}, {lbRunningSince, &v.RunningSince}, {lbStorageStatus, &v.StorageStatus},
        {lbStorageError, &v.StorageError}, {lbSpaceTotal, &v.SpaceTotal},       {lbSpaceFree, &v.SpaceFree},
        {lbSpaceUsed, &v.SpaceUsed},       {lbStorageFull, &v.StorageFull},     {lbGsmStatus, &v.GsmStatus},
        {lbBer, &v.GsmBer},                {lbOperator, &v.GsmOperator},        {lbFirmware, &v.Firmware},
        {lbTemperature, &v.Temperature},   {lbIP, &v.Ip},                       {lbMask, &v.Mask},
        {lbGateway, &v.Gateway},           {lbDNS, &v.Dns},                     {lbDHCP, &v.Dhcp},
        {lbMAC, &v.Mac},                   {lbWAN, &v.Wan},                     {lbBatteryStatus, &v.BatteryStatus},
        {lbChargeCycles, &v.ChargeCycles}, {lbVoltage, &v.Voltage},             {lbFtpSession, &v.FtpSession},
        {lbRemoteIP, &v.RemoteIp},         {lbRemotePort, &v.RemotePort},       {lbTestStatus, &v.TestStatus},
        {lbBufferCapacity, &v.BufferCapacity}, {lbBufferStatus, &v.BufferStatus}, {lbPrimaryEmail, &v.PrimaryEmail},
        {lbSecondaryEmail, &v.SecondaryEmail}, {lbGSM1, &v.Gsm1},               {lbGSM2, &v.Gsm2},
        {lbGSM3, &v.Gsm3},                 {lbSnmpTrap, &v.SnmpTrap},           {lbFanSpeed, &v.FanSpeed},
        {lbFanStatus, &v.FanStatus},       {lbJob, &v.Job},
    };
    for (auto [label, text] : lines)
        if (label->text() != *text)
            label->setText(*text);

    // With the WAN editor the line reads "WAN:" alone; the address it edits stands beside it.
    lbWanAddress->setText(v.ChangeVisible && m_state.Network() ? IpToText(m_state.LastWan(), false) : QString());
    lbSignalStrength->setVisible(v.GsmSignalVisible);
    pbSignal->setVisible(v.GsmSignalVisible);
    pbSignal->setValue(v.GsmSignal);
    // Indexed by the view's GsmSignalColour: index 0 red, 1 dark green, 2 grey.
    static const QColor kGauge[] = {Qt::red, QColor(0, 128, 0), QColor(192, 192, 192)};
    QPalette gauge = pbSignal->palette();
    gauge.setColor(QPalette::Highlight, kGauge[int(v.GsmSignalColour)]);
    pbSignal->setPalette(gauge);
    // The fan status turns red during an alarm and back to black when the alarm clears.
    SetColour(lbFanStatus, v.FanAlarm ? Qt::red : Qt::black);
    imgPrimaryError->setVisible(v.PrimaryIcon);
    imgSecondaryError->setVisible(v.SecondaryIcon);
    // Disabling the group disables everything inside it at once, the test button and error icons
    // included.
    gbTest->setEnabled(v.TestEnabled);
    btnFormat->setEnabled(v.FormatEnabled);
    btnChange->setVisible(v.ChangeVisible);
    btnChange->setEnabled(v.ChangeEnabled);
}

void TMaintenanceForm::DevicePackets(TDev* dev, const TChangeArray& packets, int32_t length)
{
    // Packets for a device other than the bound one, or arriving after destruction began, are
    // dropped.
    if (m_destroying || dev != GetDevice())
        return;
    // Stops at the shorter of length and the array, e.g. length 5 with 3 packets handles 3.
    for (int32_t i = 0; i < length && size_t(i) < packets.size(); ++i)
        for (const QByteArray& answer : packets[size_t(i)].Flag ? QList<QByteArray>() : m_state.Handle(packets[size_t(i)].Data))
            Send(answer);
    Show();
}

void TMaintenanceForm::DeviceStatus(TDev* dev, TConnStatus status)
{
    if (m_destroying || dev != GetDevice())
        return;
    // The job is read before LinkStatus is called, so the check below uses the job that was
    // running when the link changed.
    const TMaintenanceJob job = m_state.Job();
    // A false result leaves the page as it is: no redraw and no message.
    if (!m_state.LinkStatus(status))
        return;
    Show();
    // A reset drops the link by design; a format should not.
    if (job == TMaintenanceJob::Format)
        TDeviceFormServices::Get().MessageBox(m_state.View().Job, fmWarning, fbOK);
}

void TMaintenanceForm::Send(const QByteArray& payload)
{
    // With no bound device the payload is dropped without notice.
    if (TDev* dev = GetDevice())
        dev->SendBytes(payload, true);
}

void TMaintenanceForm::RequestTestClick()
{
    // The state builds the request first; Show then redraws the page before the packet is sent.
    const QByteArray request = m_state.RequestTest();
    Show();
    Send(request);
}

void TMaintenanceForm::ErrorIconClick(bool primary)
{
    // Hidden first, so the new anchor and text take effect when it is shown again.
    ErrorBalloon->hide();
    ErrorBalloon->SetAnchorControl(primary ? imgPrimaryError : imgSecondaryError);
    // The text is the state's code text for the address whose icon was clicked.
    ErrorText->setText(m_state.CodeText(primary));
    ErrorBalloon->SetCaption(T("Error"));
    ErrorBalloon->show();
}

void TMaintenanceForm::GuardedClick(TGuardedAction action)
{
    const TDeviceFormServices& services = TDeviceFormServices::Get();
    // The typed word is masked: it is a guard and should not be read over a shoulder.
    bool ok = false;
    const QString entered = QInputDialog::getText(this, T("Authentication"), T("Enter Password") + T(":"), QLineEdit::Password,
                                                  QString(), &ok);
    // A cancelled dialog passes an empty string, not whatever was typed, to ConfirmationMatches.
    // The password file is looked up in the program directory each time.
    if (!ConfirmationMatches(action, ok ? entered : QString(), MaintenanceIniFile(services.ProgramDir()))) {
        services.MessageBox(T("Wrong Password") + T("!!!"), fmError, fbOK);
        return;
    }
    // The state builds the packet only after the password matched; Show redraws before sending, so
    // the page already shows the new job.
    const QByteArray packet = action == TGuardedAction::Format ? m_state.Format() : m_state.Reset();
    Show();
    Send(packet);
    // The box appears straight after Send, without waiting for any answer from the receiver.
    services.MessageBox(T("Done") + T("."), fmInformation, fbOK);
}

void TMaintenanceForm::ChangeClick()
{
    // A modal dialog on the stack, preset with the last WAN address the state holds.
    TEditIPForm dialog(this);
    dialog.setObjectName(QStringLiteral("WanDialog"));
    dialog.setWindowTitle(T("WAN IP"));
    dialog.edIP->SetValue(m_state.LastWan());
    // Nothing leaves for the receiver until the address is one a host can have.
    while (dialog.exec() == QDialog::Accepted) {
        // An empty list means the state rejected the address, and the same dialog opens again;
        // Cancel at any round leaves without sending anything.
        const QList<QByteArray> packets = m_state.ChangeWan(dialog.edIP->Value());
        if (!packets.isEmpty()) {
            // All packets go out in order, and the loop ends.
            for (const QByteArray& p : packets)
                Send(p);
            return;
        }
        TDeviceFormServices::Get().MessageBox(T("The WAN address must be a unicast IPv4 address") + T("."), fmError, fbOK);
    }
}
