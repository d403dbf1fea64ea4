#pragma once
// The "LOG View" page: the time chart of one frequency of the collected logs, with the
// frequency list, window span and start, a vertical cursor that follows the mouse and snaps to
// the records, a horizontal cursor with its value, interrupt and file markers, and the colour
// and visibility of each measurement.
#include "logs/TLogMgrSettings.h"
#include "logs/TMultiLogCollector.h"
#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QCPGraph;
class QCPItemStraightLine;
class QCPPainter;
class QCustomPlot;
class QLabel;
class QMouseEvent;
class QPainter;
class QPushButton;
class QSlider;
class QToolButton;
class TCursorInfoForm;
class TPrintPreviewForm;
struct TChartPrint;
struct TPreviewPage;

class TLogChartPage : public QWidget {
    Q_OBJECT
public:
    TLogChartPage(TLogMgrSettings& settings, TCursorInfoForm* cursorInfo, QWidget* parent = nullptr);

    // After collecting: the frequency list, the first frequency drawn, fitted and shown.
    void ShowCollected(TMultiLogCollector* collector);
    void ApplySettings();
    void FitContents();
    // The window's span, start and axis from the track bars and the frequency (no redraw
    // unless the frequency changed).
    void WindowUpdate();
    // Moves the vertical cursor to the record nearest to the time (seconds after midnight)
    // and shows that record in the cursor info window.
    void MoveVCursor(double seconds);
    void MoveHCursor(double value);

    // The printed page: the chart without the vertical cursor, a legend entry per shown
    // measurement and the two header lines.
    TChartPrint PrintPage(const QDateTime& at) const;
    TPreviewPage* AddPrintPage(TPrintPreviewForm& form, const QDateTime& at);

    int SelectedFrequency() const; // index into the collector's frequencies, -1 when none
    int CursorRecord() const { return m_cursorRecord; }
    QCPGraph* Series(int tag) const; // 1..13
    QCPGraph* Markers() const { return srAnnounce; }
    QToolButton* ColourButton(int entry) const { return m_buttons[size_t(entry)]; }
    QCheckBox* ShownCheck(int entry) const { return m_checks[size_t(entry)]; }
    QStringList ContentInfo;   // one line per collected file, the title on top
    QString Receiver;          // the selected log's device, for the printed page's origin
    std::function<QColor(const QColor& current)> ChooseColour;
    // Drawn over the chart after every drawing (the program's logo).
    std::function<void(QWidget* chart, QPainter& painter)> AfterDraw;

    QCustomPlot* chSpectrum = nullptr;
    QComboBox* cbFreqFilterPreview = nullptr;
    QSlider* tbWindowSpan = nullptr;
    QSlider* tbWindowStart = nullptr;
    QLabel *lbTimeBegin, *lbTimeEnd, *lbWinSpan, *lbWinStart;
    QPushButton *btnCursorInfo, *btnFitContents, *btnContentInfo, *btnPrint, *btnSettings;
    QCheckBox* cbCursorFollowMouse = nullptr;
    QCPItemStraightLine* ctVCursor = nullptr;
    QCPItemStraightLine* ctHCursor = nullptr;

Q_SIGNALS:
    // A visual setting changed here: the record is to be written.
    void SettingsChanged();
    void SettingsClicked();
    void PrintClicked();
    void ContentInfoClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* SidePanel();
    void ColourClick(int entry);
    void ShownClick(int entry, bool on);
    void FrequencyChanged();
    void Draw();
    void PlaceMarkers();
    void DrawOverlay(QCPPainter* p);
    void MouseMove(QMouseEvent* e);
    int MarkerAt(const QPointF& pos) const;

    TLogMgrSettings& m_settings;
    TCursorInfoForm* m_info;
    TMultiLogCollector* m_collector = nullptr;
    QCPGraph* srAnnounce = nullptr;
    std::array<QCPGraph*, TLogChartData::SeriesCount> m_series {};
    std::array<QToolButton*, 16> m_buttons {};
    std::array<QCheckBox*, 16> m_checks {};
    TLogChartData m_data;
    std::vector<int> m_markerKinds; // lkInterrupt or lkEndOfFile per marker point
    int m_drawnFrequency = -1;
    int m_cursorRecord = -1;
    int m_hoverMarker = -1;
    bool m_dragH = false;
    bool m_dragV = false;
    bool m_updating = false;
};
