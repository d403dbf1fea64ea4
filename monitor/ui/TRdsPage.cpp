/*
 * Builds the RDS page as a grid of group boxes: programme fields, radiotexts under rulers,
 * alternative frequencies, clock time, the group detector and reception quality. The Build methods
 * create the widgets and store them in public fields and m_groups; the Show methods later write
 * decoder output into those same widgets. ShowTexts updates only the widget groups whose field
 * bits are set, ShowGroups switches the 32 lamp indicators from two bit masks, and ShowQuality and
 * ShowBer fill the reception box.
 */
#include "monitor/ui/TRdsPage.h"
#include "monitor/ui/DeviceFormLook.h"
#include "monitor/ui/TDualImage1.h"
#include "monitor/ui/TImageList.h"
#include "monitor/ui/TLedMatrix.h"
#include "monitor/ui/WidgetHelpers.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Right-aligned caption placed to the left of its field.
QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

TRdsPage::TRdsPage(const TTranslator& tr, QWidget* parent) : QWidget(parent), m_tr(tr)
{
    // Must come before BuildGroups, which hands m_lamps to every group lamp.
    m_lamps = MakeStatusLamps(this);
    // Laid out to show every text whole at the window's minimum size: the frequency list beside
    // the programme and the radiotexts, clock time beside the group detector.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(4);
    // Programme and radiotext share column 0, and the frequency list spans both of their rows in
    // column 1.
    grid->addWidget(BuildProgramme(tr), 0, 0);
    grid->addWidget(BuildRadioText(tr), 1, 0);
    grid->addWidget(BuildAltFreqs(tr), 0, 1, 2, 1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(4);
    middle->addWidget(BuildClock(tr));
    middle->addWidget(BuildGroups(tr), 1);
    // Clock and group detector share row 2 across both columns, with the detector taking the spare
    // width.
    grid->addLayout(middle, 2, 0, 1, 2);
    grid->addWidget(BuildQuality(tr), 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    // An empty stretching row 4 takes the surplus height, keeping the boxes packed at the top.
    grid->setRowStretch(4, 1);
}

namespace {
// Group boxes keep their insides close, so the page fits the window's minimum height.
template <class L>
L* Inside(QGroupBox* box)
{
    // Only used with QGridLayout, whose setVerticalSpacing this call needs.
    auto* l = new L(box);
    l->setContentsMargins(6, 2, 6, 4);
    l->setVerticalSpacing(2);
    return l;
}
} // namespace

QLineEdit* TRdsPage::Field(const char* name, int chars, bool wide)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    // Read-only text can still be clicked and selected, but tabbing skips the field.
    e->setFocusPolicy(Qt::ClickFocus);
    DeviceFormLook::RdsField(e, wide);
    // The width is that of chars letters 'W' plus 12 px, e.g. four for the PI field; wide fields
    // may grow beyond it, while the others keep exactly that width.
    const int w = e->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('W'))) + 12;
    if (wide)
        e->setMinimumWidth(w);
    else
        e->setFixedWidth(w);
    return e;
}

QGroupBox* TRdsPage::BuildProgramme(const TTranslator& tr)
{
    auto* box = new QGroupBox(tr("Programme"), this);
    auto* g = Inside<QGridLayout>(box);
    edPI = Field("edPI", 4);
    // lbPI gets an object name of its own, since ShowTexts replaces its text with PiLabel.
    lbPI = Caption(tr("PI"), box);
    lbPI->setObjectName(QStringLiteral("lbPI"));
    edPS = Field("edPS", 8);
    edPTY = Field("edPTY", 16);
    edTP = Field("edTP", 3);
    edTA = Field("edTA", 3);
    edMS = Field("edMS", 6);
    edDI = Field("edDI", 2);
    lbDIall = new QLabel(box);
    lbDIall->setObjectName(QStringLiteral("lbDIall"));
    g->addWidget(lbPI, 0, 0);
    g->addWidget(edPI, 0, 1);
    g->addWidget(Caption(tr("PS"), box), 0, 2);
    g->addWidget(edPS, 0, 3);
    g->addWidget(Caption(tr("PTY"), box), 0, 4);
    // PTY spans columns 5 to 7, above the M/S and DI pairs of row 1.
    g->addWidget(edPTY, 0, 5, 1, 3);
    g->addWidget(Caption(tr("TP"), box), 1, 0);
    g->addWidget(edTP, 1, 1);
    g->addWidget(Caption(tr("TA"), box), 1, 2);
    g->addWidget(edTA, 1, 3);
    g->addWidget(Caption(tr("M/S"), box), 1, 4);
    g->addWidget(edMS, 1, 5);
    g->addWidget(Caption(tr("DI"), box), 1, 6);
    g->addWidget(edDI, 1, 7);
    // The full DI text takes its own row, spanning from column 1 through column 8.
    g->addWidget(lbDIall, 2, 1, 1, 8);
    // Column 8 stretches, so the fields keep their widths and stay to the left.
    g->setColumnStretch(8, 1);
    return box;
}

// For length 12, positions 1-4 give '.', 5 gives '|', 6-9 give '.', 10 gives '1' and 11-12 give
// '.', so "....|....1..". At position 100 the tens digit wraps to '0'.
QString TRdsPage::Ruler(int length)
{
    QString r;
    for (int i = 1; i <= length; ++i)
        r += i % 10 == 0 ? QChar(u'0' + (i / 10) % 10) : i % 5 == 0 ? QChar(u'|') : QChar(u'.');
    return r;
}

QGroupBox* TRdsPage::BuildRadioText(const TTranslator& tr)
{
    auto* box = new QGroupBox(tr("Radiotext"), this);
    auto* g = Inside<QGridLayout>(box);
    // No vertical gap, so each ruler sits directly on top of its field.
    g->setVerticalSpacing(0);
    edRTA = Field("edRTA", 64, true);
    edRTB = Field("edRTB", 64, true);
    int row = 0;
    for (auto [caption, edit] : {std::pair{N_("RT A"), edRTA}, std::pair{N_("RT B"), edRTB}}) {
        // Drawn as a field of the same kind, so its characters stand over the text's.
        auto* ruler = Field("", 64, true);
        ruler->setText(Ruler(64));
        // NoFocus overrides Field's ClickFocus, so the ruler cannot be clicked into.
        ruler->setFocusPolicy(Qt::NoFocus);
        // A transparent border keeps the frame's space, so the ruler's characters start where the
        // field's do while no frame shows.
        ruler->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #8a9099; border: 1px solid transparent; }"));
        g->addWidget(ruler, row, 1);
        g->addWidget(Caption(tr(caption), box), row + 1, 0);
        g->addWidget(edit, row + 1, 1);
        // Each radiotext takes two rows: the ruler above, then the caption and field below it.
        row += 2;
    }
    return box;
}

QGroupBox* TRdsPage::BuildClock(const TTranslator& tr)
{
    auto* box = new QGroupBox(tr("Clock Time"), this);
    auto* g = Inside<QGridLayout>(box);
    ctDAY = Field("ctDAY", 2);
    ctMonth = Field("ctMonth", 3);
    ctYear = Field("ctYear", 4);
    ctDayWeek = Field("ctDayWeek", 3);
    ctHour = Field("ctHour", 2);
    ctMinutes = Field("ctMinutes", 2);
    ctOfs = Field("ctOfs", 7);
    // Captions go in row 0, above their fields in row 1, one column per pair.
    const std::pair<const char*, QLineEdit*> cells[] = {{N_("Day"), ctDAY},         {N_("Month"), ctMonth}, {N_("Year"), ctYear},
                                                        {N_("Weekday"), ctDayWeek}, {N_("Hour"), ctHour},   {N_("Min"), ctMinutes},
                                                        {N_("Offset"), ctOfs}};
    int col = 0;
    for (auto [caption, edit] : cells) {
        auto* l = new QLabel(tr(caption), box);
        l->setAlignment(Qt::AlignCenter);
        g->addWidget(l, 0, col);
        g->addWidget(edit, 1, col, Qt::AlignHCenter);
        ++col;
    }
    // The column after the last field stretches, keeping the seven fields at the left.
    g->setColumnStretch(col, 1);
    return box;
}

QGroupBox* TRdsPage::BuildAltFreqs(const TTranslator& tr)
{
    auto* box = new QGroupBox(tr("Alternative Frequencies"), this);
    auto* g = Inside<QGridLayout>(box);
    AFList = new QListWidget(box);
    AFList->setObjectName(QStringLiteral("AFList"));
    DeviceFormLook::RdsField(AFList, true);
    AFList->setMinimumWidth(130);
    // Display-only list: no selection and no keyboard focus.
    AFList->setSelectionMode(QAbstractItemView::NoSelection);
    AFList->setFocusPolicy(Qt::NoFocus);
    lbNumAF = new QLabel(box);
    lbNumAF->setObjectName(QStringLiteral("lbNumAF"));
    lbAFMethod = new QLabel(box);
    lbAFMethod->setObjectName(QStringLiteral("lbAFMethod"));
    g->addWidget(new QLabel(tr("AF Total:"), box), 0, 0);
    g->addWidget(lbNumAF, 0, 1);
    g->addWidget(new QLabel(tr("AF Method:"), box), 1, 0);
    g->addWidget(lbAFMethod, 1, 1);
    g->addWidget(AFList, 2, 0, 1, 2);
    g->setColumnStretch(1, 1);
    return box;
}

QGroupBox* TRdsPage::BuildGroups(const TTranslator& tr)
{
    auto* box = new QGroupBox(tr("GROUP DETECTOR"), this);
    auto* g = Inside<QGridLayout>(box);
    g->setHorizontalSpacing(4);
    g->addWidget(new QLabel(tr("Type A"), box), 1, 0);
    g->addWidget(new QLabel(tr("Type B"), box), 2, 0);
    // Column 0 holds the row titles, so group n goes to column n+1; row 0 holds the numbers, row 1
    // type A and row 2 type B.
    for (int n = 0; n < 16; ++n) {
        auto* number = new QLabel(QString::number(n), box);
        number->setAlignment(Qt::AlignCenter);
        g->addWidget(number, 0, n + 1);
        for (int v = 0; v < 2; ++v) {
            auto* lamp = new TDualImage1(box);
            // Names like "g5a" and "g5b"; the array index is v*16+n, so 5B lands at 21.
            lamp->setObjectName(QStringLiteral("g%1%2").arg(n).arg(v ? 'b' : 'a'));
            lamp->SetStates(m_lamps);
            lamp->SetStartIndex(2);
            // Every lamp starts disabled until ShowGroups switches it.
            lamp->SetEnabled(false);
            g->addWidget(lamp, v + 1, n + 1, Qt::AlignHCenter);
            m_groups[size_t(v * 16 + n)] = lamp;
        }
    }
    g->setColumnStretch(17, 1);
    return box;
}

QGroupBox* TRdsPage::BuildQuality(const TTranslator& tr)
{
    auto* box = new QGroupBox(tr("Reception"), this);
    auto* g = Inside<QGridLayout>(box);
    ledRDSQ = new TLedMatrix(box);
    ledRDSQ->setObjectName(QStringLiteral("ledRDSQ"));
    ledRDSQ->SetNumCells(100);
    ledRDSQ->SetMin(0);
    ledRDSQ->SetMax(100);
    ledRDSQ->SetUnits(QStringLiteral("%"));
    DeviceFormLook::HorizontalMeter(ledRDSQ, 400, 12, true);
    SetLedScale(*ledRDSQ, 10);
    lbRDSQuality = new QLabel(box);
    lbRDSQuality->setObjectName(QStringLiteral("lbRDSQuality"));
    lbBer = new QLabel(box);
    lbBer->setObjectName(QStringLiteral("lbBer"));
    DeviceFormLook::FixedFont(lbBer);
    cbCCT = new QComboBox(box);
    cbCCT->setObjectName(QStringLiteral("cbCCT"));
    cbCCT->addItems({QStringLiteral("G0"), QStringLiteral("G1"), QStringLiteral("G2")});
    g->addWidget(lbRDSQuality, 0, 0);
    // The meter spans rows 1 and 2 of column 0, under the quality text; BER and the code table sit
    // in columns 1 and 2.
    g->addWidget(ledRDSQ, 1, 0, 2, 1);
    g->addWidget(new QLabel(tr("BER:"), box), 0, 1, Qt::AlignRight);
    g->addWidget(lbBer, 0, 2);
    g->addWidget(new QLabel(tr("Character Code Table"), box), 1, 1, Qt::AlignRight);
    g->addWidget(cbCCT, 1, 2);
    g->setColumnStretch(3, 1);
    return box;
}

void TRdsPage::ShowTexts(const TRdsTexts& t, unsigned fields)
{
    using D = TRdsDecoder;
    // Each bit set in fields rewrites only its own widgets; widgets of unset bits keep their
    // earlier text.
    if (fields & D::rfPi) {
        lbPI->setText(t.PiLabel);
        edPI->setText(t.Pi);
    }
    if (fields & D::rfPty)
        edPTY->setText(t.Pty);
    if (fields & D::rfTp)
        edTP->setText(t.Tp);
    if (fields & D::rfTa)
        edTA->setText(t.Ta);
    if (fields & D::rfMs)
        edMS->setText(t.Ms);
    if (fields & D::rfDi) {
        edDI->setText(t.Di);
        lbDIall->setText(t.DiAll);
    }
    if (fields & D::rfPs)
        edPS->setText(t.Ps);
    if (fields & D::rfRtA)
        edRTA->setText(t.RtA);
    if (fields & D::rfRtB)
        edRTB->setText(t.RtB);
    if (fields & D::rfClock) {
        ctDAY->setText(t.Clock.Day);
        ctMonth->setText(t.Clock.Month);
        ctYear->setText(t.Clock.Year);
        ctDayWeek->setText(t.Clock.Weekday);
        ctHour->setText(t.Clock.Hour);
        ctMinutes->setText(t.Clock.Minute);
        ctOfs->setText(t.Clock.Offset);
    }
    if (fields & D::rfAf) {
        lbAFMethod->setText(t.AfMethod);
        lbNumAF->setText(t.AfCount);
        // The list is cleared before refilling, so old and new frequencies never mix.
        AFList->clear();
        AFList->addItems(t.AfList);
    }
}

void TRdsPage::ShowGroups(uint16_t litA, uint16_t litB)
{
    for (int n = 0; n < 16; ++n) {
        // Bit n of litA drives group nA and bit n of litB drives group nB; e.g. litA 0x0005 lights
        // only 0A and 2A.
        m_groups[size_t(n)]->SetEnabled((litA >> n) & 1);
        m_groups[size_t(16 + n)]->SetEnabled((litB >> n) & 1);
    }
}

void TRdsPage::ShowQuality(double percent)
{
    // The percent sign comes in through %s, so the translated format holds no escaped percent;
    // 87.46 shows as "RDS Quality : 87.5%".
    lbRDSQuality->setText(QString::asprintf(m_tr("RDS Quality : %.1f%s").toUtf8().constData(), percent, "%"));
    ledRDSQ->SetValue(percent);
}

void TRdsPage::ShowBer(double ber)
{
    // Four decimals, e.g. 0.01234 shows as "0.0123".
    lbBer->setText(QString::asprintf("%1.4f", ber));
}

void TRdsPage::ClearBer()
{
    lbBer->clear();
}
