/*
 * Builds the tuning strip: a dark plate holding the display image and two level meters, a
 * frequency spin box with its SET button, a grid of presets each with a store button, and six
 * command buttons. The panel holds no tuning logic; it exposes the widgets and emits
 * FrequencyEntered when Return or Enter is pressed in the frequency box, which its event filter on
 * edFreq catches.
 */
#include "monitor/ui/TTuningPanel.h"
#include "monitor/ui/DeviceFormGlyphs.h"
#include "monitor/ui/DeviceFormLook.h"
#include "monitor/ui/TDisplayImage.h"
#include "monitor/ui/TLedMatrix.h"
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QPushButton* CommandButton(const QString& text, const char* name, TDeviceGlyph glyph, QWidget* parent)
{
    auto* b = new QPushButton(DeviceGlyph(glyph), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setIconSize(QSize(16, 16));
    // At least 84 px wide, or wider when the icon and text need more.
    b->setMinimumWidth(std::max(84, b->minimumSizeHint().width()));
    return b;
}

TLedMatrix* BottomMeter(const char* name, QWidget* parent)
{
    auto* m = new TLedMatrix(parent);
    m->setObjectName(QLatin1String(name));
    // 41 cells over 0..90; no units are set on these small meters.
    m->SetNumCells(41);
    m->SetMin(0);
    m->SetMax(90);
    DeviceFormLook::HorizontalMeter(m, 110, 10, false);
    return m;
}

} // namespace

TTuningPanel::TTuningPanel(const TTranslator& tr, QWidget* parent) : QWidget(parent)
{
    // The display and its two meters on a dark plate, like the receiver's front.
    auto* plate = new QWidget(this);
    DeviceFormLook::PanelBackground(plate);
    imgDisplay = new TDisplayImage(plate);
    imgDisplay->setObjectName(QStringLiteral("imgDisplay"));
    imgDisplay->setFixedSize(182, 51);
    ledTRF = BottomMeter("ledTRF", plate);
    ledTMPX = BottomMeter("ledTMPX", plate);
    auto* meters = new QGridLayout;
    meters->setHorizontalSpacing(6);
    meters->setVerticalSpacing(3);
    meters->addWidget(new QLabel(tr("RF Level:"), plate), 0, 0);
    meters->addWidget(ledTRF, 0, 1);
    meters->addWidget(new QLabel(tr("MPX Level:"), plate), 1, 0);
    meters->addWidget(ledTMPX, 1, 1);
    auto* plateLayout = new QVBoxLayout(plate);
    plateLayout->setContentsMargins(6, 6, 6, 6);
    plateLayout->setSpacing(5);
    plateLayout->addWidget(imgDisplay, 0, Qt::AlignHCenter);
    plateLayout->addLayout(meters);

    edFreq = new QDoubleSpinBox(this);
    edFreq->setObjectName(QStringLiteral("edFreq"));
    // 87 to 108 MHz in 0.05 MHz steps, shown with two decimals and starting at the bottom of the
    // range.
    edFreq->setRange(87, 108);
    edFreq->setDecimals(2);
    edFreq->setSingleStep(0.05);
    edFreq->setValue(87);
    edFreq->setSuffix(QStringLiteral(" MHz"));
    edFreq->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With keyboard tracking off, typing does not change the value until the text is committed.
    edFreq->setKeyboardTracking(false);
    DeviceFormLook::FixedFont(edFreq, true);
    edFreq->setMinimumWidth(98);
    // The panel filters the spin box's key presses in eventFilter.
    edFreq->installEventFilter(this);
    btnSetFreq = new QPushButton(DeviceGlyph(dgSet), tr("SET"), this);
    btnSetFreq->setObjectName(QStringLiteral("btnSetFreq"));
    auto* tuning = new QVBoxLayout;
    tuning->setSpacing(6);
    tuning->addStretch(1);
    tuning->addWidget(edFreq);
    tuning->addWidget(btnSetFreq);
    tuning->addStretch(1);

    auto* presets = new QGridLayout;
    presets->setHorizontalSpacing(2);
    presets->setVerticalSpacing(4);
    for (int i = 0; i < PresetCount; ++i) {
        auto* store = new QToolButton(this);
        store->setObjectName(QStringLiteral("prs%1").arg(i + 1));
        store->setIcon(DeviceGlyph(dgStore));
        store->setIconSize(QSize(12, 12));
        store->setToolTip(tr("Store"));
        store->setFixedSize(20, 24);
        auto* preset = new QPushButton(this);
        preset->setObjectName(QStringLiteral("pr%1").arg(i + 1));
        // A caption of 15 characters fits at the window's minimum width, in the window's own size.
        const qreal size = preset->font().pointSizeF();
        DeviceFormLook::FixedFont(preset);
        // The point size is read before FixedFont and restored after it, so presets keep the
        // window's size; pointSizeF is -1 for a pixel-sized font, and then the fixed font's size
        // stays.
        QFont f = preset->font();
        if (size > 0)
            f.setPointSizeF(size);
        preset->setFont(f);
        preset->setStyleSheet(QStringLiteral("text-align: left; padding-left: 3px; padding-right: 3px;"));
        // The width of 15 'W' characters plus 12 px.
        preset->setMinimumWidth(preset->fontMetrics().horizontalAdvance(QString(15, QLatin1Char('W'))) + 12);
        prs[size_t(i)] = store;
        pr[size_t(i)] = preset;
        // Three rows per column pair: e.g. i=4 gives row 1, with the store button in column 3 and
        // the preset in column 4.
        const int row = i % 3;
        const int col = (i / 3) * 3; // column 2 keeps the two preset columns apart
        presets->addWidget(store, row, col);
        presets->addWidget(preset, row, col + 1);
    }
    // Column 2 holds no widgets; a 4 px minimum keeps it as a gap.
    presets->setColumnMinimumWidth(2, 4);

    btnFreeze = CommandButton(tr("Freeze"), "btnFreeze", dgFreeze, this);
    btnPrint = CommandButton(tr("Print"), "btnPrint", dgPrint, this);
    btnViewMap = CommandButton(tr("View Map"), "btnViewMap", dgMap, this);
    btnListen = CommandButton(tr("Listen"), "btnListen", dgListen, this);
    btnSettings = CommandButton(tr("Settings"), "btnSettings", dgSettings, this);
    btnConnect = CommandButton(tr("Connect"), "btnConnect", dgConnect, this);
    // The caption turns into "Disconnect" while a link is up: room for the longer one.
    btnConnect->setText(tr("Disconnect"));
    btnConnect->setMinimumWidth(btnConnect->minimumSizeHint().width());
    btnConnect->setText(tr("Connect"));
    auto* commands = new QGridLayout;
    commands->setSpacing(4);
    QPushButton* const order[] = {btnFreeze, btnPrint, btnViewMap, btnListen, btnSettings, btnConnect};
    // Filled column by column: Freeze, Print and View Map in column 0, then Listen, Settings and
    // Connect in column 1.
    for (int i = 0; i < 6; ++i)
        commands->addWidget(order[i], i % 3, i / 3);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(4);
    layout->addWidget(plate);
    layout->addLayout(tuning);
    layout->addLayout(presets);
    // The stretch sits before the commands and pushes them to the right edge.
    layout->addStretch(1);
    layout->addLayout(commands);
}

bool TTuningPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in edFreq are handled here; everything else goes on to QWidget.
    if (watched == edFreq && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Commits the typed text into the value before the signal, so listeners read the
            // frequency just entered.
            edFreq->interpretText();
            Q_EMIT FrequencyEntered();
            // Returning true consumes the key, so neither the spin box nor any default button sees
            // it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
