#pragma once
// "Print Preview": prints charts. A caller adds pages (a chart's picture, a legend, a header),
// shows page 0 and runs the dialog modally; the operator picks the printer, orientation,
// margins, page range, monochrome output and header text, sees the current page to scale,
// and prints or saves a PDF. Without any printer the preview and the PDF still work.
#include "logs/PrintHeader.h"
#include "logs/PrintLayout.h"
#include "logs/ui/TPreviewPage.h"
#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TPreviewPane;

class TPrintPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrintPreviewForm(QWidget* parent = nullptr);
    ~TPrintPreviewForm() override;

    TPreviewPage* AddPage();
    void CaptureChart(TPreviewPage* page, QCustomPlot* chart);
    void AddLegend(TPreviewPage* page, const QColor& colour, const QString& text);
    // Sets both the header and the default header.
    void SetHeader(TPreviewPage* page, const QString& text);
    // Where the page's chart came from: for the PDF's title and metadata.
    void SetInfo(TPreviewPage* page, const TPrintInfo& info);
    void ShowPage(int index);

    int PageCount() const { return int(m_pages.size()); }
    int CurrentPage() const { return m_current; }
    const TPreviewPage* Page(int index) const { return m_pages[size_t(index)].get(); }
    bool HasPrinter() const { return m_hasPrinter; }
    QMarginsF Margins() const;

    // Writes the pages of the print range to a PDF file; an empty text when written, else
    // what went wrong (also shown to the operator when show is set).
    QString SavePdf(const QString& path, bool show = false);
    // Draws the pages of the print range on a printer (or any paged device set up like one).
    void PrintPages(QPrinter& printer);

    QComboBox* cbPrinter;
    QPushButton* btnSetup;
    QRadioButton* rbAll;
    QRadioButton* rbCurrent;
    QRadioButton* rbPages;
    QSpinBox* edFrom;
    QSpinBox* edTo;
    QToolButton* btnFirst;
    QToolButton* btnPrevious;
    QToolButton* btnNext;
    QToolButton* btnLast;
    QSpinBox* edPage;
    QLabel* lbPageCount;
    QRadioButton* rbPortrait;
    QRadioButton* rbLandscape;
    QDoubleSpinBox* edLeft;
    QDoubleSpinBox* edRight;
    QDoubleSpinBox* edTop;
    QDoubleSpinBox* edBottom;
    QPushButton* btnMinimal;
    QCheckBox* cbShowInPreview;
    QCheckBox* cbMonochrome;
    QComboBox* cbZoom;
    QPlainTextEdit* edHeader;
    QPushButton* btnDefault;
    QPushButton* btnSavePdf;
    QPushButton* btnPrint;
    QPushButton* btnCancel;
    QLabel* lbSaved;
    TPreviewPane* Preview;

private:
    void BuildControls();
    void FillPrinters();
    void PrinterChanged(int index);
    void OrientationChanged();
    void SetupClick();
    void SetMinimalMargins();
    void UpdateControls();
    void RangeChanged();
    void ZoomChanged();
    void HeaderEdited();
    void PrintClick();
    void SavePdfClick();
    void PaintPreview(QPainter& painter, const QRectF& target);
    PrintLayout::TPageGeometry Geometry() const;
    // The unprintable borders of the chosen printer in millimetres (none for a PDF).
    QMarginsF Unprintable() const;
    std::pair<int, int> Range() const; // 0-based, inclusive
    void Render(QPainter& painter, const PrintLayout::TPageGeometry& page, const QMarginsF& margins,
                const std::function<bool()>& newPage);
    TPrintInfo DocumentInfo() const;
    QStringList ChartTitles() const;

    std::vector<std::unique_ptr<TPreviewPage>> m_pages;
    int m_current = -1;
    QPrinter m_printer;
    bool m_hasPrinter = false;
    bool m_updating = false;
    QScrollArea* m_scroll = nullptr;
};

// What a window needs to print its charts: one page per chart, header lines, legend, origin.
struct TChartPrint {
    QCustomPlot* Chart = nullptr;
    QStringList Heading;        // the header's first lines; the origin line follows
    std::vector<TLegend> Legend;
    TPrintInfo Info;
};
// Adds a page: the chart's pictures, the legend, the header (heading lines and the line of
// receiver, frequency, time span and time zone) and the origin for the PDF.
TPreviewPage* AddChartPage(TPrintPreviewForm& form, const TChartPrint& chart);
// Fills a preview with the charts, shows the first page and runs it modally.
void ShowPrintPreview(QWidget* parent, const std::vector<TChartPrint>& charts);
