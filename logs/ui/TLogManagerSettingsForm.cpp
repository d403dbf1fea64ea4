/*
 * Edits the log manager's settings record on three pages in a stack, chosen from a tree whose
 * items and pages carry the tags 1 to 3. Colour buttons and visibility checks sit in arrays
 * indexed by entry number, so LoadSettings and StoreSettings walk the same entries both ways. Each
 * colour is held twice: as the QColor on the button face and as the TColor read from the record,
 * and only the TColor goes back. Each change of a chart colour or the line width builds a scratch
 * record from the controls and redraws the preview chart from it.
 */
#include "logs/ui/TLogManagerSettingsForm.h"
#include "link/Translate.h"
#include "logs/LogMgrSettingsPages.h"
#include "logs/ui/LogChartLook.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/WidgetHelpers.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

using S = TLogMgrSettings;

// The dialog's order of the measurement entries, three columns of five.
constexpr int kViewerOrder[15] = {S::vsMpxAverage, S::vsMpxPeak,      S::vsMpxMinimum,   S::vsLeftAverage, S::vsLeftPeak,
                                  S::vsLeftMinimum, S::vsRightAverage, S::vsRightPeak,    S::vsRightMinimum, S::vsRF,
                                  S::vsMultipath,  S::vsPilot,        S::vsRds,          S::vsInterruptMarkers, S::vsFileMarkers};
// The four chart colours of the Common Visuals page, in the order of their captions.
constexpr int kColourEntries[] = {S::vsChartBackground, S::vsGrid, S::vsCursor, S::vsAxis};
constexpr int kBandAlpha = 51; // 80 % transparent

} // namespace

TLogManagerSettingsForm::TLogManagerSettingsForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TLogManagerSettingsForm"));
    setWindowTitle(Tr("Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Replaceable; an invalid colour from it counts as a cancelled choice.
    ChooseColour = [this](const QColor& current) { return QColorDialog::getColor(current, this); };

    tvMain = new QTreeWidget(this);
    tvMain->setObjectName(QStringLiteral("tvMain"));
    tvMain->setHeaderHidden(true);
    tvMain->setRootIsDecorated(false);
    pcSettings = new QStackedWidget(this);
    pcSettings->setObjectName(QStringLiteral("pcSettings"));
    const QString titles[3] = {Tr("Downloader"), Tr("Common Visuals"), Tr("Viewer")};
    QWidget* pages[3] = {DownloaderPage(), VisualsPage(), ViewerPage()};
    int widest = 0;
    for (int i = 0; i < 3; ++i) {
        // The page's qmTag and the item's user data both hold i + 1, so tag 1 is Downloader and
        // tag 3 is Viewer, and the item's value minus one is the stack index.
        pages[i]->setProperty("qmTag", i + 1);
        pcSettings->addWidget(pages[i]);
        auto* item = new QTreeWidgetItem(tvMain, QStringList {titles[i]});
        item->setData(0, Qt::UserRole, i + 1);
        widest = std::max(widest, tvMain->fontMetrics().horizontalAdvance(titles[i]));
    }
    // The tree is as wide as its longest title plus 24 pixels.
    tvMain->setFixedWidth(widest + 24);
    connect(tvMain, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            pcSettings->setCurrentIndex(item->data(0, Qt::UserRole).toInt() - 1);
    });
    tvMain->setCurrentItem(tvMain->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setText(Tr("OK"));
    QPushButton* defaults = buttons->addButton(Tr("Default"), QDialogButtonBox::ResetRole);
    defaults->setObjectName(QStringLiteral("btnDefault"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(Tr("Cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Defaults are restored only for the page in sight, found through its tag.
    connect(defaults, &QPushButton::clicked, this, [this] { RestoreDefaults(ActivePageTag()); });

    auto* body = new QHBoxLayout;
    body->addWidget(tvMain);
    body->addWidget(pcSettings, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    // Filled from a default record before sizing, so the size hint counts populated controls;
    // EditLogManagerSettings loads the caller's record afterwards.
    LoadSettings(TLogMgrSettings());
    // The dialog keeps this size: at least 510 by 288, and it cannot be resized.
    const QSize size = sizeHint().expandedTo(QSize(510, 288));
    setFixedSize(size);
}

QWidget* TLogManagerSettingsForm::DownloaderPage()
{
    auto* page = new QWidget(this);
    cbSaveGeneralLog = new QCheckBox(Tr("Save General Log"), page);
    cbSaveFtpLog = new QCheckBox(Tr("Save Device FTP Log"), page);
    cbSaveLocally = new QCheckBox(Tr("Save Downloaded Files Locally"), page);
    cbKeepFiles = new QCheckBox(Tr("Keep Files on Device"), page);
    auto* layout = new QVBoxLayout(page);
    for (QCheckBox* c : {cbSaveGeneralLog, cbSaveFtpLog, cbSaveLocally, cbKeepFiles})
        layout->addWidget(c);
    layout->addStretch(1);
    return page;
}

QToolButton* TLogManagerSettingsForm::MakeColourButton(int entry, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    // The entry number names the button, tags it and indexes it in m_buttons, so a second button
    // for the same entry would replace the first in the array.
    b->setObjectName(QStringLiteral("btnColour%1").arg(entry));
    b->setProperty("qmTag", entry);
    b->setFixedSize(26, 20);
    b->setIconSize(QSize(18, 12));
    connect(b, &QToolButton::clicked, this, [this, entry] { ColourClick(entry); });
    m_buttons[size_t(entry)] = b;
    return b;
}

QWidget* TLogManagerSettingsForm::VisualsPage()
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(Tr("Graphs Colors"), page);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    const QString captions[4] = {Tr("Background"), Tr("Grid"), Tr("Cursor"), Tr("Axis")};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(MakeColourButton(kColourEntries[i], group), i, 0);
        grid->addWidget(new QLabel(captions[i], group), i, 1);
    }
    edLineWidth = new QSpinBox(group);
    edLineWidth->setObjectName(QStringLiteral("edLineWidth"));
    edLineWidth->setRange(1, 5);
    // Each change of the line width redraws the preview.
    connect(edLineWidth, &QSpinBox::valueChanged, this, [this] { ApplyPreview(); });
    grid->addWidget(edLineWidth, 4, 0);
    grid->addWidget(new QLabel(Tr("Line Width"), group), 4, 1);
    grid->setRowStretch(5, 1);

    chPreview = new QCustomPlot(page);
    chPreview->setObjectName(QStringLiteral("chPreview"));
    chPreview->setMinimumSize(200, 150);
    // The x axis runs from 0 to 24, with fixed ticks every 5.
    chPreview->xAxis->setRange(0, 24);
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(5);
    chPreview->xAxis->setTicker(ticker);
    chPreview->yAxis->setRange(0, 100);
    chPreview->setInteractions(QCP::Interactions());
    QCPGraph* line = chPreview->addGraph();
    line->setPen(QPen(Qt::red));
    // A sine around 50 with amplitude 30, so the curve stays between 20 and 80 inside the 0 to 100
    // y range.
    for (int x = 0; x <= 24; ++x)
        line->addData(x, 50 + 30 * std::sin(x / 3.0));
    m_previewBand = new QCPItemRect(chPreview);
    m_previewBand->setLayer(QStringLiteral("background"));
    // Only x uses axis-rect ratio, so the band spans the full width from 0 to 1, while its y
    // bounds of 70 and 30 are plot values.
    m_previewBand->topLeft->setTypeX(QCPItemPosition::ptAxisRectRatio);
    m_previewBand->bottomRight->setTypeX(QCPItemPosition::ptAxisRectRatio);
    m_previewBand->topLeft->setCoords(0, 70);
    m_previewBand->bottomRight->setCoords(1, 30);
    m_previewBand->setPen(Qt::NoPen);
    SetChartTag(m_previewBand, 1);
    m_previewCursor = new QCPItemStraightLine(chPreview);
    // Two points with the same x make a vertical line at x = 12.
    m_previewCursor->point1->setCoords(12, 0);
    m_previewCursor->point2->setCoords(12, 1);
    m_previewCursor->setPen(QPen(Qt::green, 2));
    SetChartTag(m_previewCursor, 1);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(chPreview, 1);
    return page;
}

QWidget* TLogManagerSettingsForm::ViewerPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(4);
    for (int i = 0; i < 15; ++i) {
        const int entry = kViewerOrder[i];
        auto* check = new QCheckBox(LogSettingsCaption(entry), page);
        check->setObjectName(QStringLiteral("cbShown%1").arg(entry));
        check->setProperty("qmTag", entry);
        m_checks[size_t(entry)] = check;
        // Entries fill columns of five. For example, i = 7 gives row 2 and grid columns 2 and 3,
        // which hold a colour button and its check.
        const int row = i % 5, col = (i / 5) * 2;
        grid->addWidget(MakeColourButton(entry, page), row, col);
        grid->addWidget(check, row, col + 1);
    }
    cbCursorFollowMouse = new QCheckBox(Tr("Cursor Follow Mouse"), page);
    cbCursorFollowMouse->setObjectName(QStringLiteral("cbCursorFollowMouse"));
    // Row 5 stays empty as a gap, and this check spans all six columns of row 6.
    grid->addWidget(cbCursorFollowMouse, 6, 0, 1, 6);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(5, 1);
    return page;
}

void TLogManagerSettingsForm::SetButtonColour(int entry, const QColor& colour)
{
    // The QColor is kept for ButtonColour and as the start value of the colour dialog.
    m_colours[size_t(entry)] = colour;
    if (QToolButton* b = m_buttons[size_t(entry)])
        PaintColorSwatch(b, colour, true);
}

void TLogManagerSettingsForm::LoadSettings(const TLogMgrSettings& record)
{
    // Entry 0 is skipped. Every entry below VisualCount keeps its stored value, but only entries
    // with a control show it.
    for (int n = 1; n < TLogMgrSettings::VisualCount; ++n) {
        m_stored[size_t(n)] = record.VisualColor(n);
        if (m_buttons[size_t(n)])
            SetButtonColour(n, ToQColor(record.VisualColor(n)));
        if (m_checks[size_t(n)])
            m_checks[size_t(n)]->setChecked(record.VisualShown(n));
    }
    // The line width travels in the colour slot vsLineWidth, as a number cast to int.
    edLineWidth->setValue(int(record.VisualColor(S::vsLineWidth)));
    cbCursorFollowMouse->setChecked(record.CursorFollowsMouse());
    cbSaveGeneralLog->setChecked(record.SaveGeneralLog());
    cbSaveFtpLog->setChecked(record.SaveDeviceFtpLog());
    cbSaveLocally->setChecked(record.SaveFilesLocally());
    cbKeepFiles->setChecked(record.KeepFilesOnDevice());
    ApplyPreview();
}

void TLogManagerSettingsForm::StoreSettings(TLogMgrSettings& record) const
{
    for (int n = 1; n < TLogMgrSettings::VisualCount; ++n) {
        // Colours go back as the stored TColor, not converted from the button face, so a value the
        // QColor cannot carry survives unchanged.
        if (m_buttons[size_t(n)])
            record.SetVisualColor(n, m_stored[size_t(n)]);
        if (m_checks[size_t(n)])
            record.SetVisualShown(n, m_checks[size_t(n)]->isChecked());
    }
    record.SetVisualColor(S::vsLineWidth, TColor(edLineWidth->value()));
    record.SetCursorFollowsMouse(cbCursorFollowMouse->isChecked());
    record.SetSaveGeneralLog(cbSaveGeneralLog->isChecked());
    record.SetSaveDeviceFtpLog(cbSaveFtpLog->isChecked());
    record.SetSaveFilesLocally(cbSaveLocally->isChecked());
    record.SetKeepFilesOnDevice(cbKeepFiles->isChecked());
}

void TLogManagerSettingsForm::RestoreDefaults(int pageTag)
{
    // The working record starts from defaults and takes the controls' current values. Then only
    // the tagged page's fields are reset, so the other pages keep what the user set.
    TLogMgrSettings working;
    StoreSettings(working);
    RestoreLogMgrDefaults(working, pageTag);
    LoadSettings(working);
}

void TLogManagerSettingsForm::SelectPageByTag(int tag)
{
    // An unknown tag leaves the current item as it is.
    for (int i = 0; i < tvMain->topLevelItemCount(); ++i)
        if (tvMain->topLevelItem(i)->data(0, Qt::UserRole).toInt() == tag)
            tvMain->setCurrentItem(tvMain->topLevelItem(i));
}

int TLogManagerSettingsForm::ActivePageTag() const
{
    QWidget* page = pcSettings->currentWidget();
    // Yields 0 when the stack has no current page.
    return page ? page->property("qmTag").toInt() : 0;
}

void TLogManagerSettingsForm::ColourClick(int entry)
{
    // Without ChooseColour the invalid QColor makes the click do nothing.
    const QColor chosen = ChooseColour ? ChooseColour(m_colours[size_t(entry)]) : QColor();
    if (!chosen.isValid())
        return;
    m_stored[size_t(entry)] = FromQColor(chosen);
    SetButtonColour(entry, chosen);
    // Only entries at or above vsChartBackground redraw the preview.
    if (entry >= S::vsChartBackground)
        ApplyPreview();
}

void TLogManagerSettingsForm::ApplyPreview()
{
    TLogMgrSettings r;
    // The preview is driven by a scratch record, so no caller's record changes before OK.
    StoreSettings(r);
    ApplyChartColours(chPreview, LogChartColours(r));
    QBrush band = m_previewBand->brush();
    QColor c = ToQColor(r.VisualColor(S::vsCursor));
    // The band is the cursor colour at alpha 51 of 255.
    c.setAlpha(kBandAlpha);
    band.setColor(c);
    band.setStyle(Qt::SolidPattern);
    m_previewBand->setBrush(band);
    // The series is red whatever the record says; only its width follows.
    QPen pen = chPreview->graph(0)->pen();
    pen.setColor(Qt::red);
    chPreview->graph(0)->setPen(pen);
    // A queued replot draws once for several changes made in one turn.
    chPreview->replot(QCustomPlot::rpQueuedReplot);
}

bool EditLogManagerSettings(QWidget* parent, TLogMgrSettings& record, int pageTag)
{
    TLogManagerSettingsForm dialog(parent);
    dialog.LoadSettings(record);
    dialog.SelectPageByTag(pageTag);
    // Cancel or close leaves the caller's record untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreSettings(record);
    return true;
}
