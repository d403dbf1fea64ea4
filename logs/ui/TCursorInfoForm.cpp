/*
 * Builds a stay-on-top tool window of bold captions beside selectable value labels and frameless
 * read-only line edits, with the alternative-frequency list in a column to the right and the
 * radiotext under a character ruler. ShowRecord clears every field, then fills them from the texts
 * that TCursorInfoTexts derives from the record and the chosen code table. When the record has
 * RDS, it also keeps the raw PS and radiotext bytes and the radiotext flag. A later change of code
 * table can then redraw PS and RT from those bytes without the record. Clear empties the fields
 * and the stored bytes.
 */
#include "logs/ui/TCursorInfoForm.h"
#include "link/Translate.h"
#include "logs/CursorInfoTexts.h"
#include "monitor/ui/DeviceFormLook.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QLabel* Caption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The minimum width is the width of "-888.8" in the label's font. Selection by mouse lets the
// operator copy a value.
QLabel* Value(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("-888.8")));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Sets a fixed width, not a minimum, so the field neither grows nor shrinks with its text.
void SetWidthFor(QLineEdit* e, const QString& widest)
{
    // The text keeps 2 pixels on either side, and one for the cursor.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(widest) + 8);
}

// widest: the widest text the field can get.
QLineEdit* Edit(QWidget* parent, const char* name, const QString& widest)
{
    // Painting Base in the Window colour and dropping the frame makes the edit look like a label.
    // Being read-only and without focus, it still lets its text be selected.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFrame(false);
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    // A line edit asks for room for 17 characters; these hold a few, and show them whole.
    SetWidthFor(e, widest);
    return e;
}

} // namespace

// Qt::Tool with WindowStaysOnTopHint keeps the window above its owner. WA_ShowWithoutActivating
// keeps show() from taking the focus away from the chart.
TCursorInfoForm::TCursorInfoForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TCursorInfoForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    lbMPXAver = Value(this, "lbMPXAver");
    lbMPXPeak = Value(this, "lbMPXPeak");
    lbMPXMin = Value(this, "lbMPXMin");
    lbPilot = Value(this, "lbPilot");
    lbRDS = Value(this, "lbRDS");
    lbLeftAver = Value(this, "lbLeftAver");
    lbLeftPeak = Value(this, "lbLeftPeak");
    lbLeftMin = Value(this, "lbLeftMin");
    lbRightAver = Value(this, "lbRightAver");
    lbRightPeak = Value(this, "lbRightPeak");
    lbRightMin = Value(this, "lbRightMin");
    lbRFLevel = Value(this, "lbRFLevel");
    lbMultipath = Value(this, "lbMultipath");
    lbStereo = Value(this, "lbStereo");
    lbRDSAvail = Value(this, "lbRDSAvail");
    lbAlarmStatus = Value(this, "lbAlarmStatus");
    lbAFC = Value(this, "lbAFC");
    lbAFM = Value(this, "lbAFM");

    // PI, PS and PTY are the receiver's characters, any of them.
    edPS = Edit(this, "edPS", QString());
    DeviceFormLook::FixedFont(edPS);
    // The width has to be set after FixedFont, because SetWidthFor measures with the edit's
    // current font.
    SetWidthFor(edPS, QString(9, u'W'));
    edPI = Edit(this, "edPI", QString(4, u'W'));
    edPTY = Edit(this, "edPTY", QString(8, u'W'));
    edMS = Edit(this, "edMS", QStringLiteral("SPEECH"));
    edTA = Edit(this, "edTA", QStringLiteral("OFF"));
    edTP = Edit(this, "edTP", QStringLiteral("OFF"));
    edDI = Edit(this, "edDI", QStringLiteral("000"));
    edRDSMode = Edit(this, "edRDSMode", QStringLiteral("RBDS"));
    edBER = Edit(this, "edBER", QStringLiteral("0.0000"));
    edRDSQ = Edit(this, "edRDSQ", QStringLiteral("100.0"));
    edRT = Edit(this, "edRT", QString());
    DeviceFormLook::FixedFont(edRT);
    // Edit fixed the width to that of an empty text. Lifting the maximum and setting a minimum of
    // 69 digit widths lets the radiotext stretch with the window.
    edRT->setMaximumWidth(QWIDGETSIZE_MAX);
    edRT->setMinimumWidth(edRT->fontMetrics().horizontalAdvance(QString(69, u'0')));

    memAF = new QPlainTextEdit(this);
    memAF->setObjectName(QStringLiteral("memAF"));
    memAF->setReadOnly(true);
    memAF->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memAF->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The list is fixed to the width of "108.00 MHz" plus 30 pixels, beside the always-shown
    // vertical scroll bar.
    memAF->setFixedWidth(memAF->fontMetrics().horizontalAdvance(QStringLiteral("108.00 MHz")) + 30);

    cbCCT = new QComboBox(this);
    cbCCT->setObjectName(QStringLiteral("cbCCT"));
    cbCCT->addItems({QStringLiteral("G0"), QStringLiteral("G1"), QStringLiteral("G2")});
    // Only PS and RT depend on the code table, so only those are redrawn.
    connect(cbCCT, &QComboBox::currentIndexChanged, this, &TCursorInfoForm::CodeTableChanged);

    // Three columns of caption and value, the AF list at the right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Each logical column takes two grid columns. For example, col 2 puts the caption in grid
    // column 4 and the value in 5. The AF list then goes in column 6, spanning rows 0 to 9.
    auto put = [&](int row, int col, const QString& caption, QWidget* value) {
        grid->addWidget(Caption(this, caption), row, col * 2);
        grid->addWidget(value, row, col * 2 + 1);
    };
    put(0, 0, Tr("MPX Average:"), lbMPXAver);
    put(1, 0, Tr("MPX Peak:"), lbMPXPeak);
    put(2, 0, Tr("MPX Min:"), lbMPXMin);
    put(3, 0, Tr("PILOT:"), lbPilot);
    put(4, 0, Tr("RDS Level:"), lbRDS);
    put(5, 0, Tr("Stereo:"), lbStereo);
    put(0, 1, Tr("LEFT Average:"), lbLeftAver);
    put(1, 1, Tr("LEFT Peak:"), lbLeftPeak);
    put(2, 1, Tr("LEFT Min:"), lbLeftMin);
    put(3, 1, Tr("RF Level:"), lbRFLevel);
    put(4, 1, Tr("MULTIPATH:"), lbMultipath);
    put(5, 1, Tr("RDS Present:"), lbRDSAvail);
    put(0, 2, Tr("RIGHT Average:"), lbRightAver);
    put(1, 2, Tr("RIGHT Peak:"), lbRightPeak);
    put(2, 2, Tr("RIGHT Min:"), lbRightMin);
    put(3, 2, Tr("Alarm Status:"), lbAlarmStatus);
    put(4, 2, Tr("AF Total:"), lbAFC);
    put(5, 2, Tr("AF Method:"), lbAFM);
    put(6, 0, Tr("PS:"), edPS);
    put(6, 1, Tr("PI/CALL:"), edPI);
    put(6, 2, Tr("PTY:"), edPTY);
    put(7, 0, Tr("M/S:"), edMS);
    put(7, 1, Tr("TA:"), edTA);
    put(7, 2, Tr("TP:"), edTP);
    put(8, 0, Tr("DI:"), edDI);
    put(8, 1, Tr("Mode:"), edRDSMode);
    put(8, 2, Tr("BER:"), edBER);
    put(9, 0, Tr("Quality:"), edRDSQ);
    put(9, 1, Tr("Code Table"), cbCCT);
    grid->addWidget(memAF, 0, 6, 10, 1);

    // Each '|' marks every eighth character position, measured in the same fixed font as the
    // radiotext.
    auto* ruler = new QLabel(QStringLiteral(".......|.......|.......|.......|.......|.......|.......|.......|"), this);
    DeviceFormLook::FixedFont(ruler);
    auto* rtRow = new QGridLayout;
    rtRow->setHorizontalSpacing(6);
    rtRow->setVerticalSpacing(0);
    // The ruler's first dot stands over the radiotext's first character, after "[A] ".
    ruler->setIndent(edRT->fontMetrics().horizontalAdvance(QStringLiteral("[A] ")) + 2);
    rtRow->addWidget(ruler, 0, 1);
    rtRow->addWidget(Caption(this, Tr("RT:")), 1, 0);
    rtRow->addWidget(edRT, 1, 1);
    rtRow->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(grid);
    layout->addLayout(rtRow);
    layout->addStretch(1);
    // The window opens at no less than 490 by 291 pixels, or larger if the layout asks for more.
    resize(sizeHint().expandedTo(QSize(490, 291)));
    Clear();
}

// The combo index 0 to 2 maps to table 1 to 3, so G0 gives 1.
int TCursorInfoForm::Table() const
{
    return cbCCT->currentIndex() + 1;
}

void TCursorInfoForm::Clear()
{
    setWindowTitle(TCursorInfoTexts::EmptyCaption());
    for (QLabel* l : {lbMPXAver, lbMPXPeak, lbMPXMin, lbPilot, lbRDS, lbLeftAver, lbLeftPeak, lbLeftMin, lbRightAver, lbRightPeak,
                      lbRightMin, lbRFLevel, lbMultipath, lbStereo, lbRDSAvail, lbAlarmStatus, lbAFC, lbAFM})
        l->clear();
    for (QLineEdit* e : {edPS, edPI, edPTY, edMS, edRT, edTA, edTP, edDI, edRDSMode, edBER, edRDSQ})
        e->clear();
    memAF->clear();
    m_ps.clear();
    m_rt.clear();
    m_rtFlag = 0;
}

// Clear runs first, so a record without RDS leaves m_rtFlag at 0 and CodeTableChanged does nothing
// until another record arrives.
void TCursorInfoForm::ShowRecord(const TLogRecord& record)
{
    Clear();
    const TCursorInfoTexts t = TCursorInfoTexts::Of(record, Table());
    setWindowTitle(t.Caption);
    // The thirteen labels must stay in the order of t.Levels.
    QLabel* const levels[TCursorInfoTexts::LevelCount] = {lbMPXAver,   lbMPXPeak,  lbMPXMin,   lbPilot,    lbRDS,
                                                          lbLeftAver,  lbLeftPeak, lbLeftMin,  lbRightAver, lbRightPeak,
                                                          lbRightMin,  lbRFLevel,  lbMultipath};
    for (int i = 0; i < TCursorInfoTexts::LevelCount; ++i)
        levels[i]->setText(t.Levels[size_t(i)]);
    lbAlarmStatus->setText(t.AlarmStatus);
    lbStereo->setText(t.Stereo);
    lbRDSAvail->setText(t.RdsPresent);
    edRDSMode->setText(t.RdsMode);
    edRDSQ->setText(t.Quality);
    edBER->setText(t.Ber);
    edPI->setText(t.PI);
    edPS->setText(t.PS);
    edPTY->setText(t.PTY);
    edMS->setText(t.MusicSpeech);
    edTA->setText(t.TA);
    edTP->setText(t.TP);
    edDI->setText(t.DI);
    edRT->setText(t.RT);
    // This shows the start of a radiotext longer than the field.
    edRT->setCursorPosition(0);
    if (record.RdsPresent) {
        m_ps = record.PS.Bytes();
        m_rt = record.RadioText.Bytes();
        m_rtFlag = record.RtFlag;
    }
    lbAFM->setText(t.AfMethod);
    lbAFC->setText(t.AfCount);
    memAF->setPlainText(t.AfLines.join(u'\n'));
}

// PS is redrawn only when the stored radiotext flag is nonzero as well.
void TCursorInfoForm::CodeTableChanged()
{
    if (m_rtFlag == 0)
        return; // nothing stored since the last Clear
    edPS->setText(TCursorInfoTexts::PsText(m_ps, Table()));
    edRT->setText(TCursorInfoTexts::RtText(m_rtFlag, m_rt, Table()));
    edRT->setCursorPosition(0);
}

// The window is raised without activateWindow(). Together with WA_ShowWithoutActivating, the focus
// stays where it was.
void TCursorInfoForm::ShowInFront()
{
    show();
    raise();
}
