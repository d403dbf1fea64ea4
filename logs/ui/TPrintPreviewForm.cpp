/*
 * A modal print preview that holds a list of printable pages and shows one at a time in a
 * scrollable pane, drawn with DrawPage against the chosen printer's paper and the margins typed
 * in. Callers first add pages and fill each one with a captured chart, a legend, a header and
 * origin info, then call ShowPage, since nothing is shown until a page is made current. m_printer
 * holds the paper size, orientation and resolution shared by the preview, the margin limits, the
 * zoom and the output. m_updating stops values set by code from being handled as operator edits.
 * Printing and PDF saving both go through Render over the selected page range.
 */
#include "logs/ui/TPrintPreviewForm.h"
#include "link/Translate.h"
#include "logs/ui/ChartCapture.h"
#include "logs/ui/PageRenderer.h"
#include "logs/ui/TPreviewPane.h"
#include "monitor/ProgramVersion.h"
#include "monitor/ui/TDeviceFormServices.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMinWidth = 692;
constexpr int kMinHeight = 512;
// A PDF has no unprintable border; a page filed without any margin looks cut off.
constexpr double kPdfMarginMm = 10;
// Indexed by the zoom box's rows: row 0 is added as "Whole Page" and rows 1 to 5 take their labels
// from these factors, so 0.75 shows as "75 %".
constexpr double kZooms[] = {0, 0.5, 0.75, 1.0, 1.5, 2.0}; // 0: the whole page
// The document name given to the printer job.
constexpr const char* kJobTitle = "Ruze Rarered";

// The printer chosen stays chosen for the rest of the run, and so does the folder of the
// last PDF.
QString& LastPrinter()
{
    // Function-local statics are created on first use and shared by every form opened during the
    // run.
    static QString name;
    return name;
}

QString& LastPdfFolder()
{
    static QString folder;
    return folder;
}

double ScreenDpi()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // Falls back to 96 dpi when there is no primary screen.
    return s ? s->logicalDotsPerInch() : 96.0;
}

PrintLayout::TPageGeometry GeometryOf(const QPageLayout& layout, int dpi)
{
    // The whole paper in device pixels at the given resolution, with the resolution carried along
    // for millimetre conversions; A4 landscape at 1200 dpi is about 14031 by 9921 pixels.
    return {QSizeF(layout.fullRectPixels(dpi).size()), double(dpi)};
}

QDoubleSpinBox* MarginBox(const char* name, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(2);
    box->setSingleStep(1);
    // With keyboard tracking off, valueChanged fires on Enter or focus loss, so a half-typed
    // number does not redraw the preview.
    box->setKeyboardTracking(false);
    return box;
}

QToolButton* NavButton(const char* name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(false);
    return b;
}

int Message(const QString& text, TFormMsgKind kind)
{
    // Every message here offers only an OK button.
    return TDeviceFormServices::Get().MessageBox(text, kind, fbOK);
}

} // namespace

// In high-resolution mode the printer reports the device's own resolution, so Geometry yields a
// large pixel size.
TPrintPreviewForm::TPrintPreviewForm(QWidget* parent) : QDialog(parent), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("PrintPreviewForm"));
    setWindowTitle(Tr("Print Preview"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(900, 640);
    // The controls must exist first, because FillPrinters fills cbPrinter and may disable
    // btnSetup.
    BuildControls();
    FillPrinters();
    // Full-page mode puts the painting origin at the paper's corner, which is how DrawPage places
    // the margins.
    m_printer.setFullPage(true);
    m_printer.setPageOrientation(QPageLayout::Landscape);
    {
        // rbLandscape's signals are silenced while it is set to match the landscape orientation
        // given above.
        const QSignalBlocker block(rbLandscape);
        rbLandscape->setChecked(true);
    }
    // Sets each margin box's range from the paper and the unprintable border, with every value at
    // its minimum.
    SetMinimalMargins();
    // Without a printer the border is zero, so each side starts at the PDF margin instead (the
    // spin box clamps it into its range).
    if (!m_hasPrinter)
        for (QDoubleSpinBox* b : {edLeft, edRight, edTop, edBottom})
            b->setValue(kPdfMarginMm);
    // Sets the page controls for the page list as it stands, before any page is added.
    UpdateControls();
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

void TPrintPreviewForm::BuildControls()
{
    // Left: the printer and everything about the paper; right: the page itself, its header
    // and the commands.
    auto* left = new QVBoxLayout;
    left->setSpacing(4);

    auto* printer = new QGroupBox(Tr("Printer"), this);
    auto* printerRow = new QGridLayout(printer);
    cbPrinter = new QComboBox(printer);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbPrinter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbPrinter->setMinimumContentsLength(12);
    btnSetup = new QPushButton(Tr("Setup"), printer);
    btnSetup->setObjectName(QStringLiteral("btnSetup"));
    printerRow->addWidget(new QLabel(Tr("Name"), printer), 0, 0);
    printerRow->addWidget(cbPrinter, 0, 1, 1, 2);
    printerRow->addWidget(btnSetup, 1, 2);
    printerRow->setColumnStretch(1, 1);
    left->addWidget(printer);

    auto* range = new QGroupBox(Tr("Print Range"), this);
    auto* rangeGrid = new QGridLayout(range);
    rbAll = new QRadioButton(Tr("All"), range);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setChecked(true);
    rbCurrent = new QRadioButton(Tr("Current Page"), range);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));
    rbPages = new QRadioButton(Tr("Pages"), range);
    rbPages->setObjectName(QStringLiteral("rbPages"));
    edFrom = new QSpinBox(range);
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edTo = new QSpinBox(range);
    edTo->setObjectName(QStringLiteral("edTo"));
    rangeGrid->addWidget(rbAll, 0, 0);
    rangeGrid->addWidget(rbCurrent, 0, 1, 1, 4);
    rangeGrid->addWidget(rbPages, 1, 0);
    rangeGrid->addWidget(new QLabel(Tr("from"), range), 1, 1);
    rangeGrid->addWidget(edFrom, 1, 2);
    rangeGrid->addWidget(new QLabel(Tr("to"), range), 1, 3);
    rangeGrid->addWidget(edTo, 1, 4);
    rangeGrid->setColumnStretch(2, 1);
    rangeGrid->setColumnStretch(4, 1);
    left->addWidget(range);

    auto* go = new QGroupBox(Tr("Go To"), this);
    auto* goRow = new QHBoxLayout(go);
    btnFirst = NavButton("btnFirst", QStyle::SP_MediaSkipBackward, Tr("First Group"), go);
    btnPrevious = NavButton("btnPrevious", QStyle::SP_MediaSeekBackward, Tr("Previous Group"), go);
    btnNext = NavButton("btnNext", QStyle::SP_MediaSeekForward, Tr("Next Group"), go);
    btnLast = NavButton("btnLast", QStyle::SP_MediaSkipForward, Tr("Last Group"), go);
    edPage = new QSpinBox(go);
    edPage->setObjectName(QStringLiteral("edPage"));
    edPage->setToolTip(Tr("Page"));
    lbPageCount = new QLabel(go);
    lbPageCount->setObjectName(QStringLiteral("lbPageCount"));
    goRow->addWidget(btnFirst);
    goRow->addWidget(btnPrevious);
    goRow->addWidget(edPage, 1);
    goRow->addWidget(lbPageCount);
    goRow->addWidget(btnNext);
    goRow->addWidget(btnLast);
    left->addWidget(go);

    auto* orientation = new QGroupBox(Tr("Orientation"), this);
    auto* orientationRow = new QVBoxLayout(orientation);
    rbPortrait = new QRadioButton(Tr("Portrait"), orientation);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(Tr("Landscape"), orientation);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    orientationRow->addWidget(rbPortrait);
    orientationRow->addWidget(rbLandscape);

    auto* margins = new QGroupBox(Tr("Margins (millimeters)"), this);
    auto* marginGrid = new QGridLayout(margins);
    edLeft = MarginBox("edLeft", margins);
    edRight = MarginBox("edRight", margins);
    edTop = MarginBox("edTop", margins);
    edBottom = MarginBox("edBottom", margins);
    marginGrid->addWidget(new QLabel(Tr("Left"), margins), 0, 0);
    marginGrid->addWidget(edLeft, 0, 1);
    marginGrid->addWidget(new QLabel(Tr("Right"), margins), 0, 2);
    marginGrid->addWidget(edRight, 0, 3);
    marginGrid->addWidget(new QLabel(Tr("Top"), margins), 1, 0);
    marginGrid->addWidget(edTop, 1, 1);
    marginGrid->addWidget(new QLabel(Tr("Bottom"), margins), 1, 2);
    marginGrid->addWidget(edBottom, 1, 3);
    btnMinimal = new QPushButton(Tr("Minimal"), margins);
    btnMinimal->setObjectName(QStringLiteral("btnMinimal"));
    cbShowInPreview = new QCheckBox(Tr("Show in Preview"), margins);
    cbShowInPreview->setObjectName(QStringLiteral("cbShowInPreview"));
    cbShowInPreview->setChecked(true);
    marginGrid->addWidget(btnMinimal, 2, 0, 1, 2);
    marginGrid->addWidget(cbShowInPreview, 2, 2, 1, 2);
    marginGrid->setColumnStretch(1, 1);
    marginGrid->setColumnStretch(3, 1);
    left->addWidget(margins);

    auto* output = new QGroupBox(Tr("Output"), this);
    auto* outputRow = new QVBoxLayout(output);
    cbMonochrome = new QCheckBox(Tr("Monochrome"), output);
    cbMonochrome->setObjectName(QStringLiteral("cbMonochrome"));
    cbZoom = new QComboBox(output);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setToolTip(Tr("Zoom"));
    cbZoom->addItem(Tr("Whole Page"));
    for (size_t i = 1; i < std::size(kZooms); ++i)
        cbZoom->addItem(QStringLiteral("%1 %").arg(qRound(kZooms[i] * 100)));
    outputRow->addWidget(cbMonochrome);
    outputRow->addWidget(cbZoom);
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(orientation, 1);
    paperRow->addWidget(output, 1);
    // Index 3 places the orientation and output row after the printer, range and go-to groups,
    // ahead of the margins group already added there.
    left->insertLayout(3, paperRow); // orientation before the margins
    left->addStretch(1);

    auto* leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    leftPanel->setFixedWidth(280);

    // The pane is created without a parent; setWidget makes the scroll area its owner.
    Preview = new TPreviewPane;
    Preview->SetPaint([this](QPainter& p, const QRectF& target) { PaintPreview(p, target); });
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewScroll"));
    m_scroll->setWidget(Preview);
    // While resizable, the pane follows the viewport; this is the whole-page mode that ZoomChanged
    // switches off for a fixed zoom.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setMinimumSize(200, 160);

    auto* header = new QGroupBox(Tr("Header"), this);
    auto* headerRow = new QHBoxLayout(header);
    edHeader = new QPlainTextEdit(header);
    edHeader->setObjectName(QStringLiteral("edHeader"));
    // Room for four text lines plus the frame and padding.
    edHeader->setFixedHeight(edHeader->fontMetrics().lineSpacing() * 4 + 20);
    btnDefault = new QPushButton(Tr("Default"), header);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    headerRow->addWidget(edHeader, 1);
    headerRow->addWidget(btnDefault, 0, Qt::AlignTop);

    lbSaved = new QLabel(this);
    lbSaved->setObjectName(QStringLiteral("lbSaved"));
    lbSaved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbSaved->setMinimumWidth(40);
    // An ignored horizontal size policy keeps a long file name from widening the dialog.
    lbSaved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnSavePdf = new QPushButton(Tr("Save as PDF"), this);
    btnSavePdf->setObjectName(QStringLiteral("btnSavePdf"));
    btnPrint = new QPushButton(Tr("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefault(true);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbSaved, 1);
    buttons->addWidget(btnSavePdf);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(m_scroll, 1);
    right->addWidget(header);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(leftPanel);
    layout->addLayout(right, 1);

    connect(cbPrinter, &QComboBox::currentIndexChanged, this, &TPrintPreviewForm::PrinterChanged);
    connect(btnSetup, &QPushButton::clicked, this, &TPrintPreviewForm::SetupClick);
    for (QRadioButton* r : {rbAll, rbCurrent, rbPages})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the button turned off as well as the one turned on; reacting only
            // to the latter runs RangeChanged once per switch.
            if (on)
                RangeChanged();
        });
    for (QSpinBox* b : {edFrom, edTo})
        connect(b, &QSpinBox::valueChanged, this, [this] {
            // UpdateControls sets these boxes itself under m_updating; without this check each of
            // its setValue calls would re-enter it.
            if (!m_updating)
                RangeChanged();
        });
    connect(btnFirst, &QToolButton::clicked, this, [this] { ShowPage(0); });
    // ShowPage ignores indexes outside the list, so Previous on the first page and Next on the
    // last do nothing.
    connect(btnPrevious, &QToolButton::clicked, this, [this] { ShowPage(m_current - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { ShowPage(m_current + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { ShowPage(PageCount() - 1); });
    connect(edPage, &QSpinBox::valueChanged, this, [this](int page) {
        // The box counts pages from 1 while ShowPage counts from 0.
        if (!m_updating)
            ShowPage(page - 1);
    });
    // Only Portrait is connected: the two buttons are exclusive, so every switch toggles it.
    connect(rbPortrait, &QRadioButton::toggled, this, &TPrintPreviewForm::OrientationChanged);
    for (QDoubleSpinBox* b : {edLeft, edRight, edTop, edBottom})
        connect(b, &QDoubleSpinBox::valueChanged, Preview, qOverload<>(&QWidget::update));
    connect(btnMinimal, &QPushButton::clicked, this, &TPrintPreviewForm::SetMinimalMargins);
    connect(cbShowInPreview, &QCheckBox::toggled, Preview, qOverload<>(&QWidget::update));
    connect(cbMonochrome, &QCheckBox::toggled, Preview, qOverload<>(&QWidget::update));
    connect(cbZoom, &QComboBox::currentIndexChanged, this, &TPrintPreviewForm::ZoomChanged);
    connect(edHeader, &QPlainTextEdit::textChanged, this, &TPrintPreviewForm::HeaderEdited);
    connect(btnDefault, &QPushButton::clicked, this, [this] {
        // Loading the default header fires textChanged, so HeaderEdited stores it as the page's
        // header as well.
        if (m_current >= 0)
            edHeader->setPlainText(m_pages[size_t(m_current)]->DefaultHeader);
    });
    connect(btnSavePdf, &QPushButton::clicked, this, &TPrintPreviewForm::SavePdfClick);
    connect(btnPrint, &QPushButton::clicked, this, &TPrintPreviewForm::PrintClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPrintPreviewForm::FillPrinters()
{
    // Silenced so that filling the list does not run PrinterChanged, which would reset the margins
    // and overwrite LastPrinter.
    const QSignalBlocker block(cbPrinter);
    const QStringList names = QPrinterInfo::availablePrinterNames();
    m_hasPrinter = !names.isEmpty();
    if (!m_hasPrinter) {
        // The preview and the PDF need a page all the same: the PDF writer's.
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        cbPrinter->addItem(Tr("No printer installed"));
        cbPrinter->setEnabled(false);
        btnSetup->setEnabled(false);
        return;
    }
    cbPrinter->addItems(names);
    // The choice falls from the printer last used this run to the system default to the first name
    // listed.
    QString chosen = LastPrinter();
    if (!names.contains(chosen))
        chosen = QPrinterInfo::defaultPrinterName();
    if (!names.contains(chosen))
        chosen = names.front();
    cbPrinter->setCurrentIndex(int(names.indexOf(chosen)));
    // Set here directly because the combo's signals are blocked.
    m_printer.setPrinterName(chosen);
}

void TPrintPreviewForm::PrinterChanged(int index)
{
    // The index is -1 when the combo has no current item.
    if (!m_hasPrinter || index < 0)
        return;
    const QString name = cbPrinter->itemText(index);
    LastPrinter() = name;
    m_printer.setPrinterName(name);
    // Full-page mode and the form's orientation are applied again so the newly named printer
    // matches the switches.
    m_printer.setFullPage(true);
    m_printer.setPageOrientation(rbPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Margins go back to the new printer's minimum, and ZoomChanged resizes the pane for a
    // possibly different paper size.
    SetMinimalMargins();
    ZoomChanged();
}

void TPrintPreviewForm::OrientationChanged()
{
    // Runs on both toggles of Portrait and reads its state each time, so the result does not
    // depend on which toggle arrived.
    m_printer.setPageOrientation(rbPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    if (m_hasPrinter) {
        SetMinimalMargins();
    } else {
        // Nothing is unprintable on a PDF; what was entered stays, within the new limits.
        const QMarginsF kept = Margins();
        // The ranges are recomputed for the turned paper, then the kept values are clamped into
        // them; a 10 mm left margin stays 10 mm whenever the new limits allow it.
        SetMinimalMargins();
        const PrintLayout::TMarginLimits limits = PrintLayout::MarginLimits(
            m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size(), Unprintable());
        const QMarginsF m = PrintLayout::ClampMargins(kept, limits);
        edLeft->setValue(m.left());
        edTop->setValue(m.top());
        edRight->setValue(m.right());
        edBottom->setValue(m.bottom());
    }
    ZoomChanged();
}

void TPrintPreviewForm::SetupClick()
{
    if (!m_hasPrinter)
        return;
    // The dialog edits m_printer directly and may change the paper size and orientation.
    QPageSetupDialog dialog(&m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Full-page mode is enforced again after the dialog.
    m_printer.setFullPage(true);
    {
        const bool portrait = m_printer.pageLayout().orientation() == QPageLayout::Portrait;
        // Both buttons are silenced so that syncing them does not run OrientationChanged on top of
        // the resets below.
        const QSignalBlocker a(rbPortrait), b(rbLandscape);
        rbPortrait->setChecked(portrait);
        rbLandscape->setChecked(!portrait);
    }
    SetMinimalMargins();
    ZoomChanged();
}

QMarginsF TPrintPreviewForm::Unprintable() const
{
    // A PDF has no unprintable border, so this is zero.
    if (!m_hasPrinter)
        return {};
    QPageLayout layout = m_printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    return layout.minimumMargins();
}

void TPrintPreviewForm::SetMinimalMargins()
{
    const QSizeF paperMm = m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const PrintLayout::TMarginLimits limits = PrintLayout::MarginLimits(paperMm, Unprintable());
    // Pairs each box with its lower and upper limit from MarginLimits.
    const std::pair<QDoubleSpinBox*, std::pair<double, double>> boxes[] = {
        {edLeft, {limits.Min.left(), limits.Max.left()}},
        {edTop, {limits.Min.top(), limits.Max.top()}},
        {edRight, {limits.Min.right(), limits.Max.right()}},
        {edBottom, {limits.Min.bottom(), limits.Max.bottom()}}};
    for (auto [box, range] : boxes) {
        // Blocked so that each box does not repaint on its own; the single update below follows
        // all four.
        const QSignalBlocker block(box);
        box->setRange(range.first, range.second);
        // Every side is set to its lowest permitted value.
        box->setValue(range.first);
    }
    Preview->update();
}

QMarginsF TPrintPreviewForm::Margins() const
{
    // QMarginsF takes left, top, right, bottom in that order.
    return QMarginsF(edLeft->value(), edTop->value(), edRight->value(), edBottom->value());
}

PrintLayout::TPageGeometry TPrintPreviewForm::Geometry() const
{
    // The geometry is in the printer's own pixels; the preview scales it into the pane's target
    // rectangle.
    return GeometryOf(m_printer.pageLayout(), m_printer.resolution());
}

// ---- Pages ------------------------------------------------------------------------------

TPreviewPage* TPrintPreviewForm::AddPage()
{
    // Pages are held by unique_ptr, so the pointer handed back stays valid as the list grows. The
    // new page is not shown until ShowPage is called.
    m_pages.push_back(std::make_unique<TPreviewPage>());
    UpdateControls();
    return m_pages.back().get();
}

void TPrintPreviewForm::CaptureChart(TPreviewPage* page, QCustomPlot* chart)
{
    // Like the other page setters, a null page is ignored.
    if (page)
        ::CaptureChart(*page, chart);
}

void TPrintPreviewForm::AddLegend(TPreviewPage* page, const QColor& colour, const QString& text)
{
    if (page)
        page->Legend.push_back({colour, text});
}

void TPrintPreviewForm::SetHeader(TPreviewPage* page, const QString& text)
{
    if (!page)
        return;
    page->Header = text;
    // Header is the one the operator edits; DefaultHeader is kept for the Default button and for
    // the chart titles.
    page->DefaultHeader = text;
}

void TPrintPreviewForm::SetInfo(TPreviewPage* page, const TPrintInfo& info)
{
    if (page)
        page->Info = info;
}

void TPrintPreviewForm::ShowPage(int index)
{
    // Asking for the page already shown returns early, so its header text is not reloaded.
    if (index < 0 || index >= PageCount() || index == m_current)
        return;
    m_current = index;
    // Under m_updating, HeaderEdited does not treat the loaded text as an operator edit.
    m_updating = true;
    edHeader->setPlainText(m_pages[size_t(index)]->Header);
    m_updating = false;
    UpdateControls();
    Preview->update();
}

void TPrintPreviewForm::UpdateControls()
{
    // The value and checked changes below would otherwise call back into RangeChanged and ShowPage
    // through the spin box connections.
    m_updating = true;
    const int count = PageCount();
    // PageControls derives the enabled states and the spin box range, in page numbers counted from
    // 1, from the page count and the current index.
    const PrintLayout::TPageControls c = PrintLayout::PageControls(count, m_current);
    rbAll->setEnabled(c.All);
    rbCurrent->setEnabled(count > 0);
    rbPages->setEnabled(c.Pages);
    // When a page range no longer applies, All is chosen instead.
    if (rbPages->isChecked() && !c.Pages)
        rbAll->setChecked(true);
    for (QSpinBox* b : {edFrom, edTo, edPage})
        b->setRange(c.Min, c.Max);
    lbPageCount->setText(TrFormat("/%d", count));
    btnFirst->setEnabled(c.First);
    btnPrevious->setEnabled(c.First);
    btnNext->setEnabled(c.Last);
    btnLast->setEnabled(c.Last);
    edPage->setEnabled(c.PageBox);
    edPage->setValue(m_current + 1);
    if (rbAll->isChecked()) {
        edFrom->setValue(c.Min);
        edTo->setValue(c.Max);
    } else if (rbCurrent->isChecked()) {
        edFrom->setValue(m_current + 1);
        edTo->setValue(m_current + 1);
    } else {
        // In Pages mode the operator's numbers are kept but put in order: from 5 to 2 becomes 2 to
        // 5.
        const auto [from, to] = PrintLayout::OrderedRange(edFrom->value(), edTo->value());
        edFrom->setValue(from);
        edTo->setValue(to);
    }
    edFrom->setEnabled(rbPages->isChecked());
    edTo->setEnabled(rbPages->isChecked());
    // Printing and saving need a page being shown.
    btnPrint->setEnabled(m_current >= 0);
    btnSavePdf->setEnabled(m_current >= 0);
    m_updating = false;
}

void TPrintPreviewForm::RangeChanged()
{
    UpdateControls();
}

std::pair<int, int> TPrintPreviewForm::Range() const
{
    const auto [from, to] = PrintLayout::OrderedRange(edFrom->value(), edTo->value());
    // The ordered 1-based range becomes 0-based indexes clamped into the list: 2 to 5 on a 4-page
    // list gives 1 to 3.
    return {std::clamp(from - 1, 0, std::max(0, PageCount() - 1)), std::clamp(to - 1, 0, std::max(0, PageCount() - 1))};
}

void TPrintPreviewForm::HeaderEdited()
{
    // Nothing is stored while a page is being loaded or when no page is shown.
    if (m_updating || m_current < 0)
        return;
    m_pages[size_t(m_current)]->Header = edHeader->toPlainText();
    Preview->update();
}

void TPrintPreviewForm::ZoomChanged()
{
    // currentIndex is -1 for an empty combo; clamping keeps the table index valid.
    const int index = std::clamp(cbZoom->currentIndex(), 0, int(std::size(kZooms)) - 1);
    const double zoom = kZooms[index];
    if (zoom <= 0) {
        m_scroll->setWidgetResizable(true);
    } else {
        const QSizeF mm = m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        // Pixels per millimetre at the pane's dpi and the chosen zoom; the extra 20 pixels are the
        // pane's 10-pixel padding on both sides. A 297 mm wide page at 96 dpi and 100 % gives 1123
        // + 20 = 1143 pixels.
        const double px = Preview->logicalDpiX() / 25.4 * zoom;
        m_scroll->setWidgetResizable(false);
        Preview->resize(qRound(mm.width() * px) + 20, qRound(mm.height() * px) + 20);
    }
    Preview->update();
}

void TPrintPreviewForm::PaintPreview(QPainter& painter, const QRectF& target)
{
    if (m_current < 0)
        return;
    // The margin lines and the paper frame are drawn only in the preview, not in Render.
    TPageDrawOptions o;
    o.Page = Geometry();
    o.MarginsMm = Margins();
    o.Monochrome = cbMonochrome->isChecked();
    o.ShowMargins = cbShowInPreview->isChecked();
    o.PaperFrame = true;
    o.Target = target;
    o.ScreenDpi = Preview->logicalDpiX();
    DrawPage(painter, *m_pages[size_t(m_current)], o);
}

// ---- Output -----------------------------------------------------------------------------

void TPrintPreviewForm::Render(QPainter& painter, const PrintLayout::TPageGeometry& page, const QMarginsF& margins,
                               const std::function<bool()>& newPage)
{
    // Output covers the range shown in the From and To boxes.
    const auto [from, to] = Range();
    for (int i = from; i <= to; ++i) {
        // A new page is started only between pages, since beginning the painter already opened the
        // first; a false result stops the output.
        if (i > from && !newPage())
            break;
        TPageDrawOptions o;
        o.Page = page;
        o.MarginsMm = margins;
        o.Monochrome = cbMonochrome->isChecked();
        // The target is the whole paper in device pixels, matching the full-page canvas.
        o.Target = QRectF(QPointF(0, 0), page.Paper);
        // The screen dpi is passed for scaling the chart, whose PictureSize is in screen pixels.
        o.ScreenDpi = ScreenDpi();
        DrawPage(painter, *m_pages[size_t(i)], o);
    }
}

void TPrintPreviewForm::PrintPages(QPrinter& printer)
{
    if (PageCount() == 0)
        return;
    // The canvas starts at the paper's corner, so the margins as entered hold; they are never
    // below the unprintable border.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        Message(Tr("The printer could not be started") + Tr("."), fmError);
        return;
    }
    Render(painter, GeometryOf(printer.pageLayout(), printer.resolution()), Margins(), [&printer] {
        // An aborted job stops the loop before asking for another page.
        return printer.printerState() != QPrinter::Aborted && printer.newPage();
    });
    painter.end();
}

void TPrintPreviewForm::PrintClick()
{
    if (m_current < 0)
        return;
    if (!m_hasPrinter) {
        Message(Tr("No printer is installed") + Tr(".") + QLatin1Char(' ') + Tr("Use \"Save as PDF\" to keep the pages as a file") +
                    Tr("."),
                fmWarning);
        return;
    }
    // Brought up to date first so that From and To match the range choice, for example Current
    // Page following the page now shown.
    UpdateControls();
    m_printer.setDocName(QString::fromLatin1(kJobTitle));
    PrintPages(m_printer);
    // The dialog closes only when printing did not end in an error.
    if (m_printer.printerState() == QPrinter::Error) {
        Message(Tr("Printing failed") + Tr("."), fmError);
        return;
    }
    accept();
}

QStringList TPrintPreviewForm::ChartTitles() const
{
    QStringList titles;
    for (const auto& p : m_pages) {
        // Each page adds the first line of its default header, trimmed; empty and repeated lines
        // are skipped, so pages headed A, A and B give A and B.
        const QString first = p->DefaultHeader.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!first.isEmpty() && !titles.contains(first))
            titles << first;
    }
    return titles;
}

TPrintInfo TPrintPreviewForm::DocumentInfo() const
{
    std::vector<TPrintInfo> infos;
    for (const auto& p : m_pages)
        infos.push_back(p->Info);
    // PrintHeader merges the info of all pages into one record for the document.
    return PrintHeader::Merge(infos);
}

QString TPrintPreviewForm::SavePdf(const QString& path, bool show)
{
    // Returns the error text, shown only when asked; an empty string means the file was saved.
    const auto fail = [&](const QString& reason) {
        const QString text = Tr("Cannot save the PDF file") + QStringLiteral(" \"") + QDir::toNativeSeparators(path) +
                             QStringLiteral("\": ") + reason;
        if (show)
            Message(text, fmError);
        return text;
    };
    if (PageCount() == 0)
        return fail(Tr("There is nothing to print"));
    UpdateControls();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QPdfWriter pdf(&file);
    // Paper size and orientation come from the chosen printer, but with no margins: DrawPage
    // places the typed margins itself.
    pdf.setPageLayout(QPageLayout(m_printer.pageLayout().pageSize(), m_printer.pageLayout().orientation(), QMarginsF()));
    const TPrintInfo info = DocumentInfo();
    const QString title = PrintHeader::PdfTitle(ChartTitles(), info);
    const QString creator = QStringLiteral("QM7100 Device Manager ") + ProgramVersion(false);
    pdf.setTitle(title);
    pdf.setCreator(creator.trimmed());
    pdf.setDocumentXmpMetadata(PrintHeader::PdfXmp(title, creator.trimmed(), info));
    QPainter painter;
    if (!painter.begin(&pdf))
        return fail(Tr("The PDF could not be started"));
    // Drawn with the writer's own page geometry and resolution, not the printer's.
    Render(painter, GeometryOf(pdf.pageLayout(), pdf.resolution()), Margins(), [&pdf] { return pdf.newPage(); });
    painter.end();
    if (!file.commit())
        return fail(file.errorString());
    return QString();
}

void TPrintPreviewForm::SavePdfClick()
{
    if (m_current < 0)
        return;
    QString folder = LastPdfFolder();
    // Falls back to the documents folder when no PDF was saved this run or the last folder has
    // gone.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QStringList titles = ChartTitles();
    // The suggested name is built from the first chart title, the merged info and the current
    // time.
    const QString suggested = PrintHeader::PdfFileName(titles.isEmpty() ? QString() : titles.front(), DocumentInfo(),
                                                       QDateTime::currentDateTime());
    QString path = QFileDialog::getSaveFileName(this, Tr("Save as PDF"), QDir(folder).filePath(suggested),
                                                Tr("PDF files") + QStringLiteral(" (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without an extension gets ".pdf".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (!SavePdf(path, true).isEmpty())
        return;
    // The folder is remembered only after a successful save.
    LastPdfFolder() = QFileInfo(path).absolutePath();
    lbSaved->setText(Tr("Saved:") + QLatin1Char(' ') + QFileInfo(path).fileName());
    lbSaved->setToolTip(QDir::toNativeSeparators(path));
}

// ---- For the windows that print ---------------------------------------------------------

TPreviewPage* AddChartPage(TPrintPreviewForm& form, const TChartPrint& chart)
{
    // The header is the chart's heading lines, followed by the origin line when it has text,
    // joined by line breaks; the first heading line thus becomes the page's chart title.
    TPreviewPage* page = form.AddPage();
    form.CaptureChart(page, chart.Chart);
    for (const TLegend& e : chart.Legend)
        form.AddLegend(page, e.Colour, e.Text);
    QStringList lines = chart.Heading;
    const QString origin = PrintHeader::InfoLine(chart.Info);
    if (!origin.isEmpty())
        lines << origin;
    form.SetHeader(page, lines.join(QLatin1Char('\n')));
    form.SetInfo(page, chart.Info);
    return page;
}

void ShowPrintPreview(QWidget* parent, const std::vector<TChartPrint>& charts)
{
    TPrintPreviewForm form(parent);
    for (const TChartPrint& c : charts)
        AddChartPage(form, c);
    // Makes the first page current; with no charts ShowPage does nothing, so printing and saving
    // remain off.
    form.ShowPage(0);
    form.exec();
}
