/*
 * Shows the channel scheduler held in a TRemoteSettings store: a table with one row per channel,
 * partly drawn with icons, and an editor below it for the selected channel. RefreshSchedulerView
 * and ShowSelectedChannel load store values into the widgets under m_loading, so the widgets'
 * change signals do not write them back. User edits go through SetField, WriteDelay or UnitChanged
 * into SettingsFields::Set and then AfterEdit, which redraws and emits EditMade. Nothing is
 * written unless the page is editable and every section has arrived. The upload button only emits
 * UploadClicked, and the owner validates and commits. SetOldFirmware switches between the
 * alarm-type combo and three notification checks.
 */
#include "config/ui/TSchedulerPage.h"
#include "config/SchedulerRules.h"
#include "config/SettingsFields.h"
#include "config/TRemoteSettings.h"
#include "config/ui/SchedulerIcons.h"
#include "monitor/ui/TCustomTable.h"
#include "monitor/ui/TImageList.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonValue>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Field-name stems of the five limit pairs. Name appends "_min", "_max", "_min_on" or "_max_on" to
// form the store's field names, e.g. "rf" with "_max_on" gives "rf_max_on".
const char* const kLimits[5] = {"mpx", "rf", "pilot", "rds", "lr"};
// Titles are in the same order as kLimits.
const char* const kLimitTitles[5] = {N_("MPX Level [kHz]"), N_("RF Level [dBµV]"), N_("PILOT Level [kHz]"), N_("RDS Level [kHz]"), N_("L/R Level [dB]")};
// Table columns of the limit pairs, in kLimits order.
const int kLimitColumns[5] = {2, 3, 4, 5, 6};

QByteArray Name(const char* limit, const char* suffix) { return QByteArray(limit) + suffix; }

// Background of rows whose channel is not active.
const QColor kInactive(255, 205, 176);

} // namespace

TSchedulerPage::TSchedulerPage(TRemoteSettings& store, TTranslator tr, QWidget* parent)
    : QWidget(parent), m_store(store), m_tr(std::move(tr)), m_icons(MakeSchedulerIcons(this))
{
    setObjectName(QStringLiteral("SchedulerPage"));
    Build();
    Wire();
    // Everything starts disabled; controls are enabled only after SetEditable(true) with a
    // complete store.
    SetEditable(false);
}

void TSchedulerPage::Build()
{
    cbScheduler = new QCheckBox(T("Scheduler Active"), this);
    cbScheduler->setObjectName(QStringLiteral("cbScheduler"));
    edChannelHoldTime = new QSpinBox(this);
    edChannelHoldTime->setObjectName(QStringLiteral("edChannelHoldTime"));
    edChannelHoldTime->setRange(1, 255);
    btnDeactivateAll = new QPushButton(T("Deactivate All"), this);
    btnUpload = new QPushButton(T("Upload Changes"), this);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    lbAutoSave = new QLabel(this);
    lbAutoSave->setObjectName(QStringLiteral("lbAutoSave"));
    // Room for the countdown from the start, so the row does not jump when it appears.
    lbAutoSave->setMinimumWidth(lbAutoSave->fontMetrics().horizontalAdvance(T("Auto Save After") + QStringLiteral(": 00:00")) + 4);

    auto* top = new QHBoxLayout;
    top->addWidget(cbScheduler);
    top->addSpacing(12);
    top->addWidget(new QLabel(T("Channel Hold Time"), this));
    top->addWidget(edChannelHoldTime);
    top->addWidget(new QLabel(T("sec"), this));
    top->addSpacing(12);
    top->addWidget(btnDeactivateAll);
    top->addStretch(1);
    top->addWidget(btnUpload);

    sgChannels = new QTableWidget(this);
    sgChannels->setObjectName(QStringLiteral("sgChannels"));
    // Ten columns by ChannelCount rows. Headers and widths come from SchedulerRules in the column
    // order DrawCell expects: limit pairs in columns 2 to 6 and notifications in column 9.
    Channels = new TCustomTable(10, TRemoteSettings::ChannelCount, this);
    const QStringList headers = SchedulerRules::Headers();
    for (int c = 0; c < 10; ++c)
        Channels->SetHeader(c, headers[c]);
    Channels->AttachGrid(sgChannels);
    for (int c = 0; c < 10; ++c)
        sgChannels->setColumnWidth(c, SchedulerRules::ColumnWidths()[c]);
    sgChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    sgChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    Channels->OnHeaderClick = [](int) {}; // a click on a header does nothing
    // DrawCell gets rect by reference and may narrow or empty it for the table's later drawing.
    Channels->OnDrawCell = [this](int stage, int column, QRect& rect, QPainter& p, unsigned state, int gridRow) {
        DrawCell(stage, column, rect, p, state, gridRow);
    };

    // The editor sits below the table, which keeps its full column widths at the window's
    // smallest size.
    gbChannel = new QGroupBox(T("Channel"), this);
    gbChannel->setObjectName(QStringLiteral("gbChannel"));
    auto* editor = new QVBoxLayout(gbChannel);
    editor->setContentsMargins(6, 4, 6, 4);
    editor->setSpacing(4);

    auto* first = new QHBoxLayout;
    edChFreq = new QDoubleSpinBox(gbChannel);
    edChFreq->setObjectName(QStringLiteral("edChFreq"));
    edChFreq->setRange(87.0, 108.0);
    edChFreq->setSingleStep(0.05);
    edChFreq->setDecimals(2);
    first->addWidget(new QLabel(T("Frequency"), gbChannel));
    first->addWidget(edChFreq);
    first->addWidget(new QLabel(T("MHz"), gbChannel));
    first->addSpacing(12);
    cbChActive = new QCheckBox(T("Active"), gbChannel);
    cbChActive->setObjectName(QStringLiteral("cbChActive"));
    first->addWidget(cbChActive);
    first->addSpacing(12);
    first->addWidget(new QLabel(T("Alarm Type"), gbChannel));
    cbChAlarmType = new QComboBox(gbChannel);
    cbChAlarmType->setObjectName(QStringLiteral("cbChAlarmType"));
    // The item order carries bits: bit 0 is GSM and bit 1 is Email, so index 3 is GSM+Email. The
    // combo handler and ShowSelectedChannel both rely on it.
    cbChAlarmType->addItems({T("Off"), T("GSM"), T("Email"), T("GSM+Email")});
    first->addWidget(cbChAlarmType);
    // Newer firmware: three checks, each under its notification's icon.
    m_notify = new QWidget(gbChannel);
    auto* notify = new QGridLayout(m_notify);
    notify->setContentsMargins(0, 0, 0, 0);
    notify->setHorizontalSpacing(10);
    notify->setVerticalSpacing(0);
    // check is a reference to the member pointer, so the loop assigns each new box to cbChGSM,
    // cbChEmail or cbChSNMP.
    const struct {
        QCheckBox*& check;
        QString text;
        const char* name;
        int icon;
    } checks[] = {
        {cbChGSM, T("GSM"), "cbChGSM", siGsmOn},
        {cbChEmail, T("Email"), "cbChEmail", siEmailOn},
        {cbChSNMP, QStringLiteral("SNMP"), "cbChSNMP", siSnmpOn},
    };
    int column = 0;
    for (const auto& c : checks) {
        c.check = new QCheckBox(c.text, m_notify);
        c.check->setObjectName(QLatin1String(c.name));
        auto* icon = new QLabel(m_notify);
        icon->setPixmap(m_icons->Image(c.icon));
        // Each icon sits in row 0, centred over its checkbox in row 1 of the same column.
        notify->addWidget(icon, 0, column, Qt::AlignHCenter);
        notify->addWidget(c.check, 1, column++);
    }
    first->addWidget(m_notify);
    first->addStretch(1);
    // The combo starts hidden and the checks shown, as for newer firmware, until SetOldFirmware
    // says otherwise.
    cbChAlarmType->hide();
    editor->addLayout(first);

    auto* second = new QHBoxLayout;
    // Both delays start at 0 to 59 with a "sec"/"min" unit; the unit and the store's delay form
    // change the maximum later.
    const auto delay = [&](const char* caption, QSpinBox*& number, QComboBox*& unit, const char* n, const char* u) {
        number = new QSpinBox(gbChannel);
        number->setObjectName(QLatin1String(n));
        number->setRange(0, 59);
        unit = new QComboBox(gbChannel);
        unit->setObjectName(QLatin1String(u));
        unit->addItems({T("sec"), T("min")});
        second->addWidget(new QLabel(T(caption), gbChannel));
        second->addWidget(number);
        second->addWidget(unit);
        second->addSpacing(12);
    };
    delay(N_("Alarm After"), edChAlarmAfter, cbAAms, "edChAlarmAfter", "cbAAms");
    delay(N_("Alarm Recovery Time"), edChAlarmRecovery, cbARms, "edChAlarmRecovery", "cbARms");
    second->addStretch(1);
    second->addWidget(lbAutoSave);
    editor->addLayout(second);

    // The five limit pairs side by side: a title over each, "Min" and "Max" rows.
    auto* limits = new QGridLayout;
    limits->setHorizontalSpacing(4);
    limits->setVerticalSpacing(2);
    limits->addWidget(new QLabel(T("Min"), gbChannel), 1, 0);
    limits->addWidget(new QLabel(T("Max"), gbChannel), 2, 0);
    for (int i = 0; i < 5; ++i) {
        auto* title = new QLabel(T(kLimitTitles[i]), gbChannel);
        title->setAlignment(Qt::AlignCenter);
        // Each title spans its number and on/off columns, so pair i uses grid columns 1+2i and
        // 2+2i, e.g. the RF pair (i=1) takes columns 3 and 4.
        limits->addWidget(title, 0, 1 + 2 * i, 1, 2);
        const auto pair = [&](int r, QSpinBox*& number, QComboBox*& onOff, const char* suffix) {
            number = new QSpinBox(gbChannel);
            // Ranges are read from the field definitions of section "4.0" and used for the editor
            // of every channel.
            const TSettingsField* f = SettingsFields::Find(QStringLiteral("4.0"), QString::fromLatin1(Name(kLimits[i], suffix)));
            number->setRange(f->Min, f->Max);
            onOff = new QComboBox(gbChannel);
            onOff->addItems({T("Off"), T("On")});
            limits->addWidget(number, r, 1 + 2 * i);
            limits->addWidget(onOff, r, 2 + 2 * i);
        };
        pair(1, edMin[size_t(i)], cbMin[size_t(i)], "_min");
        pair(2, edMax[size_t(i)], cbMax[size_t(i)], "_max");
    }
    // Column 11 is the first one past the five pairs, so the stretch keeps them packed to the
    // left.
    limits->setColumnStretch(11, 1);
    editor->addLayout(limits);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(sgChannels, 1);
    layout->addWidget(gbChannel);
}

void TSchedulerPage::Wire()
{
    // Grid rows are the channels; the header is the grid's own.
    connect(sgChannels, &QTableWidget::cellClicked, this, [this](int row, int) {
        // A click always reloads the editor, even on the row already selected. The handler below
        // skips that row and moves made under m_loading.
        if (row < 0)
            return;
        m_selected = row;
        ShowSelectedChannel();
    });
    connect(sgChannels, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row != m_selected && !m_loading) {
            m_selected = row;
            ShowSelectedChannel();
        }
    });
    connect(cbScheduler, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading && m_store.AllReceived()) {
            // The scheduler switch and the hold time are fields of section "1", not of a channel.
            SettingsFields::Set(m_store, QStringLiteral("1"), QStringLiteral("scheduler_active"), on);
            AfterEdit();
        }
    });
    connect(edChannelHoldTime, &QSpinBox::valueChanged, this, [this](int v) {
        // While the spin box text is empty, nothing is written.
        if (!m_loading && m_store.AllReceived() && !edChannelHoldTime->cleanText().isEmpty()) {
            SettingsFields::Set(m_store, QStringLiteral("1"), QStringLiteral("hold_time"), v);
            AfterEdit();
        }
    });
    connect(btnDeactivateAll, &QPushButton::clicked, this, [this] {
        if (!m_store.AllReceived())
            return;
        SchedulerRules::DeactivateAll(m_store);
        AfterEdit();
    });
    // Upload only emits UploadClicked; validating and committing belong to whoever listens.
    connect(btnUpload, &QPushButton::clicked, this, &TSchedulerPage::UploadClicked);

    connect(edChFreq, &QDoubleSpinBox::valueChanged, this, [this](double v) { SetField("frequency_mhz", v); });
    connect(cbChActive, &QCheckBox::toggled, this, [this](bool on) { SetField("active", on); });
    connect(edChAlarmAfter, &QSpinBox::valueChanged, this, [this] { WriteDelay(edChAlarmAfter, cbAAms, "alarm_after"); });
    connect(edChAlarmRecovery, &QSpinBox::valueChanged, this, [this] { WriteDelay(edChAlarmRecovery, cbARms, "recovery_time"); });
    connect(cbAAms, &QComboBox::currentIndexChanged, this, [this] { UnitChanged(edChAlarmAfter, cbAAms, "alarm_after"); });
    connect(cbARms, &QComboBox::currentIndexChanged, this, [this] { UnitChanged(edChAlarmRecovery, cbARms, "recovery_time"); });
    // Writes both notify flags from the index bits and then runs AfterEdit once, e.g. index 2
    // stores notify_gsm false and notify_email true.
    connect(cbChAlarmType, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_loading || !Ready())
            return;
        m_loading = true;
        SettingsFields::Set(m_store, Section(), QStringLiteral("notify_gsm"), (i & 1) != 0);
        SettingsFields::Set(m_store, Section(), QStringLiteral("notify_email"), (i & 2) != 0);
        m_loading = false;
        AfterEdit();
    });
    connect(cbChGSM, &QCheckBox::toggled, this, [this](bool on) { SetField("notify_gsm", on); });
    connect(cbChEmail, &QCheckBox::toggled, this, [this](bool on) { SetField("notify_email", on); });
    connect(cbChSNMP, &QCheckBox::toggled, this, [this](bool on) { SetField("notify_snmp", on); });
    for (int i = 0; i < 5; ++i) {
        const QByteArray lim(kLimits[i]);
        connect(edMin[size_t(i)], &QSpinBox::valueChanged, this, [this, lim](int v) { SetField(Name(lim, "_min"), v); });
        connect(edMax[size_t(i)], &QSpinBox::valueChanged, this, [this, lim](int v) { SetField(Name(lim, "_max"), v); });
        // Combo index 1 is "On", so each _on field stores whether the index is 1.
        connect(cbMin[size_t(i)], &QComboBox::currentIndexChanged, this, [this, lim](int v) { SetField(Name(lim, "_min_on"), v == 1); });
        connect(cbMax[size_t(i)], &QComboBox::currentIndexChanged, this, [this, lim](int v) { SetField(Name(lim, "_max_on"), v == 1); });
    }
}

// Both conditions gate every write and every editor reload.
bool TSchedulerPage::Ready() const { return m_editable && m_store.AllReceived(); }

// The editor always works on the channel at m_selected; ChannelName gives that row's store
// section.
QString TSchedulerPage::Section() const { return TRemoteSettings::ChannelName(m_selected); }

void TSchedulerPage::SetField(const char* field, const QJsonValue& value)
{
    // Skipped while widgets are being filled from the store, or when the page is not ready.
    if (m_loading || !Ready())
        return;
    SettingsFields::Set(m_store, Section(), QString::fromLatin1(field), value);
    AfterEdit();
}

void TSchedulerPage::WriteDelay(QSpinBox* number, QComboBox* unit, const char* field)
{
    if (m_loading || !Ready())
        return;
    // A store without the seconds form gets every delay as "<n> min", e.g. 5 gives "5 min". The
    // unit is set under m_loading, so its signal does not call UnitChanged back.
    if (!SettingsFields::DelaysInSecondsForm(m_store)) {
        // Minutes only: the unit stays "min".
        m_loading = true;
        unit->setCurrentIndex(1);
        m_loading = false;
        SettingsFields::Set(m_store, Section(), QString::fromLatin1(field), QStringLiteral("%1 min").arg(number->value()));
    } else {
        const bool minutes = unit->currentIndex() == 1;
        // In the seconds form a zero with "min" is switched to seconds and the 59 cap put back, so
        // this path stores "0 sec" rather than "0 min".
        if (minutes && number->value() == 0) {
            m_loading = true;
            unit->setCurrentIndex(0); // 0 min is 0 seconds
            number->setMaximum(59);
            m_loading = false;
        }
        // e.g. 90 with "min" stores "90 min", and 30 with "sec" stores "30 sec".
        SettingsFields::Set(m_store, Section(), QString::fromLatin1(field),
                            QStringLiteral("%1 %2").arg(number->value()).arg(unit->currentIndex() == 1 ? "min" : "sec"));
    }
    AfterEdit();
}

void TSchedulerPage::UnitChanged(QSpinBox* number, QComboBox* unit, const char* field)
{
    if (m_loading || !Ready())
        return;
    m_loading = true;
    // In a store without the seconds form, any unit change is undone.
    if (!SettingsFields::DelaysInSecondsForm(m_store)) {
        unit->setCurrentIndex(1); // snaps back to "min"
    } else if (unit->currentIndex() == 0) {
        // Switching to seconds turns a value over 59 into 1, e.g. 120 min becomes 1 sec. Switching
        // to minutes raises the cap to 180.
        if (number->value() > 59)
            number->setValue(1);
        number->setMaximum(59);
    } else {
        number->setMaximum(180);
    }
    m_loading = false;
    // m_loading is cleared first, so WriteDelay stores the adjusted pair.
    WriteDelay(number, unit, field);
}

void TSchedulerPage::AfterEdit()
{
    // Every write redraws the table and the editor from the store, so derived cells and the upload
    // button follow at once; EditMade comes last, when the view is current.
    RefreshSchedulerView();
    ShowSelectedChannel();
    Q_EMIT EditMade();
}

void TSchedulerPage::SetEditable(bool on)
{
    m_editable = on;
    // The controls need both the editable flag and a complete store; Upload also needs pending
    // changes.
    for (QWidget* w : std::initializer_list<QWidget*> {cbScheduler, edChannelHoldTime, btnDeactivateAll, gbChannel})
        w->setEnabled(on && m_store.AllReceived());
    btnUpload->setEnabled(on && m_store.AllReceived() && m_store.AnyChanged());
}

void TSchedulerPage::SetOldFirmware(bool old)
{
    m_oldFirmware = old;
    // DrawCell reads m_oldFirmware, so the table's notification icons switch at its next paint.
    cbChAlarmType->setVisible(old);
    m_notify->setVisible(!old);
}

void TSchedulerPage::SetAutoSaveText(const QString& text) { lbAutoSave->setText(text); }

void TSchedulerPage::SelectChannel(int channel)
{
    // Clamps out-of-range channels, e.g. -1 selects 0. Moving the current cell under m_loading
    // stops currentCellChanged from reloading, so ShowSelectedChannel runs only once.
    m_selected = qBound(0, channel, TRemoteSettings::ChannelCount - 1);
    m_loading = true;
    sgChannels->setCurrentCell(m_selected, 0);
    m_loading = false;
    ShowSelectedChannel();
}

void TSchedulerPage::RefreshSchedulerView()
{
    if (!m_store.AllReceived())
        return;
    // m_loading is saved and restored rather than cleared, so a call made during another load does
    // not end that load early.
    const bool was = m_loading;
    m_loading = true;
    cbScheduler->setChecked(SettingsFields::SchedulerActive(m_store));
    edChannelHoldTime->setValue(SettingsFields::HoldTime(m_store));
    for (int i = 0; i < TRemoteSettings::ChannelCount; ++i) {
        // Row i of the table is channel i; its texts come from SchedulerRules.
        const QStringList cells = SchedulerRules::RowTexts(m_store, i);
        for (int c = 0; c < cells.size(); ++c)
            Channels->SetCell(c, i, cells[c]);
    }
    // The editor shows the selected channel as the store holds it now: filled at the first
    // complete delivery, and never left with edits a reset dropped.
    if (Ready() && sgChannels->currentRow() != m_selected)
        sgChannels->setCurrentCell(m_selected, 0);
    m_loading = was;
    // Enabled states depend on AllReceived and AnyChanged, which may have just changed.
    SetEditable(m_editable);
    ShowSelectedChannel();
}

void TSchedulerPage::ShowSelectedChannel()
{
    if (!Ready())
        return;
    const QString s = Section();
    const auto get = [&](const char* f) { return SettingsFields::Get(m_store, s, QString::fromLatin1(f)); };
    const bool was = m_loading;
    m_loading = true;
    // Upload stays off while the values load and is set from AnyChanged at the end.
    btnUpload->setEnabled(false);
    // Channels are numbered from 1 with two digits, e.g. row 0 shows "Channel [ 01 ]".
    gbChannel->setTitle(T("Channel") + QString::asprintf(" [ %.2d ]", m_selected + 1));
    edChFreq->setValue(get("frequency_mhz").toDouble());
    cbChActive->setChecked(get("active").toBool());
    const bool secondsForm = SettingsFields::DelaysInSecondsForm(m_store);
    const auto delay = [&](const char* f, QSpinBox* number, QComboBox* unit) {
        // Delays are stored as "<number> <unit>". A missing part reads as empty, so "3 min" loads
        // 3 with "min" and "45" loads 45 with "sec".
        const QStringList parts = get(f).toString().split(QLatin1Char(' '));
        const bool minutes = parts.value(1) == QLatin1String("min");
        // The maximum is set before the value so a large minute value is not clipped: 180 in the
        // seconds form, 255 in minutes-only stores, and 59 for seconds.
        number->setMaximum(minutes ? (secondsForm ? 180 : 255) : 59);
        number->setValue(parts.value(0).toInt());
        unit->setCurrentIndex(minutes ? 1 : 0);
    };
    delay("alarm_after", edChAlarmAfter, cbAAms);
    delay("recovery_time", edChAlarmRecovery, cbARms);
    cbChGSM->setChecked(get("notify_gsm").toBool());
    cbChEmail->setChecked(get("notify_email").toBool());
    cbChSNMP->setChecked(get("notify_snmp").toBool());
    // The combo takes the same bits the combo handler writes.
    cbChAlarmType->setCurrentIndex((get("notify_gsm").toBool() ? 1 : 0) | (get("notify_email").toBool() ? 2 : 0));
    for (int i = 0; i < 5; ++i) {
        edMin[size_t(i)]->setValue(get(Name(kLimits[i], "_min")).toInt());
        edMax[size_t(i)]->setValue(get(Name(kLimits[i], "_max")).toInt());
        cbMin[size_t(i)]->setCurrentIndex(get(Name(kLimits[i], "_min_on")).toBool() ? 1 : 0);
        cbMax[size_t(i)]->setCurrentIndex(get(Name(kLimits[i], "_max_on")).toBool() ? 1 : 0);
    }
    m_loading = was;
    btnUpload->setEnabled(m_store.AnyChanged());
    // Enabling the group here matches SetEditable, because Ready already required the editable
    // flag and a complete store.
    gbChannel->setEnabled(true);
    // An inactive channel offers only "Active".
    const bool active = cbChActive->isChecked();
    // Only direct children are toggled; cbChActive stays enabled, and the three checks inside
    // m_notify follow m_notify.
    for (QWidget* w : gbChannel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != cbChActive)
            w->setEnabled(active);
}

void TSchedulerPage::DrawCell(int stage, int column, QRect& rect, QPainter& painter, unsigned state, int gridRow)
{
    // Nothing custom is drawn until every section is in.
    if (!m_store.AllReceived())
        return;
    // Stage 0 sets the background and pen, and later stages draw icons. Grid row 0 is the header,
    // so a channel row is gridRow - 1.
    if (stage == 0) {
        if (gridRow == 0) {
            painter.fillRect(rect, palette().color(QPalette::Button));
            painter.setPen(Qt::black);
            return;
        }
        const bool active = SchedulerRules::ChannelActive(m_store, gridRow - 1);
        const bool selected = (state & csSelected) != 0;
        painter.fillRect(rect, selected ? palette().color(QPalette::Highlight) : active ? QColor(Qt::white) : kInactive);
        // Selected rows get white text, or red when that channel is inactive; unselected rows get
        // black.
        painter.setPen(selected ? (active ? QColor(Qt::white) : QColor(Qt::red)) : QColor(Qt::black));
        return;
    }
    if (gridRow == 0)
        return;
    const QString s = TRemoteSettings::ChannelName(gridRow - 1);
    // Icons are centred vertically in the row.
    const int top = rect.top() + (rect.height() - m_icons->Height()) / 2;
    const auto icon = [&](int x, bool on, int onIcon) {
        painter.drawPixmap(x, top, m_icons->Image(on ? onIcon : onIcon + 1)); // "off" follows "on"
    };
    const auto on = [&](const QByteArray& field) { return SettingsFields::Get(m_store, s, QString::fromLatin1(field)).toBool(); };
    // In a limit column the min icon sits at the left edge and the max icon 16 px in from the
    // right. The rect is then narrowed by 18 on each side, so later drawing stays between them.
    for (int i = 0; i < 5; ++i) {
        if (column != kLimitColumns[i])
            continue;
        icon(rect.left() + 1, on(Name(kLimits[i], "_min_on")), siLimitOn);
        icon(rect.right() - 16, on(Name(kLimits[i], "_max_on")), siLimitOn);
        rect.adjust(18, 0, -18, 0);
    }
    // Column 9 holds the notification icons, and an empty rect is handed back after they are
    // drawn.
    if (column == 9) {
        if (m_oldFirmware) {
            // Old firmware: two icons 20 px apart, centred on a 36 px span, e.g. a 76 px cell
            // starts them at left + 20.
            const int x = rect.left() + (rect.width() - 36) / 2;
            icon(x, on("notify_gsm"), siGsmOn);
            icon(x + 20, on("notify_email"), siEmailOn);
        } else {
            // Newer firmware: three icons at offsets 0, 18 and 37, starting a third of the way
            // into the spare width, e.g. a 78 px cell starts at left + 10.
            const int x = rect.left() + (rect.width() - 48) / 3;
            icon(x, on("notify_gsm"), siGsmOn);
            icon(x + 18, on("notify_email"), siEmailOn);
            icon(x + 37, on("notify_snmp"), siSnmpOn);
        }
        rect = QRect();
    }
}
