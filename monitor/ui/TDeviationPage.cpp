/*
 * Builds a QCustomPlot with three distribution graphs (total, positive, negative), each with a
 * green vertical cursor, plus radio buttons for the mode and an info label. FitTicks runs before
 * every replot. AfterDraw runs in a TChartOverlay after the series, where it settles cursors onto
 * data points and draws a red value line and label for each visible, non-empty series, plus an
 * optional banner. A left press near a visible cursor starts a drag, moves snap it to the nearest
 * point and queue a replot, and the release ends the drag. ApplyMode decides which graphs and
 * cursors are visible; SetModeRange sets the bottom axis.
 */
#include "monitor/ui/TDeviationPage.h"
#include "analysis/ui/TDistributionGraph.h"
#include "monitor/DeviceFormTexts.h"
#include "monitor/ui/ChartHelpers.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TChartOverlay.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// All cursor lines carry this one chart tag; the graphs carry tags 1 to 3.
constexpr int kCursorTag = 255;
// Right end of the bottom axis, and the left end in Pos/Neg mode.
constexpr double kAxisEnd = 130;
// Horizontal distance in pixels within which a left press grabs a cursor line.
constexpr int kGrabPx = 5;
const QColor kCursorGreen(0, 128, 0);
const QColor kLineRed(255, 0, 0);

// "#,##0.###" followed by a suffix: thousands grouped, up to three decimals.
class TSuffixTicker : public QCPAxisTickerFixed {
public:
    explicit TSuffixTicker(QString suffix) : m_suffix(std::move(suffix)) {}
    void SetSuffix(const QString& suffix) { m_suffix = suffix; }

protected:
    // Formats with three decimals, then strips trailing zeros and a bare decimal point, but only
    // when a point is present. So 12.500 becomes "12.5" and 10.000 becomes "10", while "100" keeps
    // its zeros.
    QString getTickLabel(double tick, const QLocale& locale, QChar, int) override
    {
        QString text = locale.toString(tick, 'f', 3);
        const QChar point = locale.decimalPoint().at(0);
        if (text.contains(point)) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(1);
        }
        // A tiny negative tick that rounds to -0.000 would otherwise read "-0".
        if (text == QStringLiteral("-0"))
            text = QStringLiteral("0");
        return text + m_suffix;
    }

private:
    QString m_suffix;
};

QCPItemStraightLine* MakeCursor(QCustomPlot* chart, const char* name)
{
    // Both points share one x, which makes the straight line vertical at that key.
    auto* line = new QCPItemStraightLine(chart);
    line->setObjectName(QLatin1String(name));
    line->setPen(QPen(kCursorGreen, 2));
    line->setSelectable(false);
    // On no point at first: the first drawing puts it on the threshold.
    line->point1->setCoords(qQNaN(), 0);
    line->point2->setCoords(qQNaN(), 1);
    SetChartTag(line, kCursorTag);
    return line;
}

} // namespace

TDeviationPage::TDeviationPage(const TTranslator& tr, QWidget* parent) : QWidget(parent), m_tr(tr)
{
    chMPXDev = new QCustomPlot(this);
    chMPXDev->setObjectName(QStringLiteral("chMPXDev"));
    chMPXDev->setMinimumSize(420, 240);
    // Both axes step by 10. The left axis shows 0 to 105 % so that 100 % is not drawn on the top
    // edge.
    auto bottom = QSharedPointer<TSuffixTicker>::create(QStringLiteral(" kHz"));
    bottom->setTickStep(10);
    bottom->setScaleStrategy(QCPAxisTickerFixed::ssMultiples); // wider steps when labels would collide
    bottom->setTickCount(12);
    chMPXDev->xAxis->setTicker(bottom);
    auto left = QSharedPointer<TSuffixTicker>::create(QStringLiteral("%"));
    left->setTickStep(10);
    chMPXDev->yAxis->setTicker(left);
    chMPXDev->yAxis->setRange(0, 105);
    chMPXDev->xAxis->setRange(0, kAxisEnd);
    // Only the left and bottom margins follow the labels; top and right are fixed at 8 and 14 px.
    chMPXDev->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
    chMPXDev->axisRect()->setMargins(QMargins(0, 8, 14, 0));

    // Each graph is tagged with its side + 1: total 1, positive 2, negative 3.
    const auto area = [this](const char* name, int tag) {
        auto* g = new TDistributionGraph(chMPXDev->xAxis, chMPXDev->yAxis);
        g->setObjectName(QLatin1String(name));
        g->setPen(QPen(QColor(30, 30, 30)));
        SetChartTag(g, tag);
        return g;
    };
    srMPXDev = area("srMPXDev", 1);
    srMPXDevPos = area("srMPXDevPos", 2);
    srMPXDevNeg = area("srMPXDevNeg", 3);
    MPXToolV = MakeCursor(chMPXDev, "MPXToolV");
    MPXToolVP = MakeCursor(chMPXDev, "MPXToolVP");
    MPXToolVN = MakeCursor(chMPXDev, "MPXToolVN");
    // The overlay is not kept in a member; its callback draws the cursor labels, zero line and
    // banner after the series.
    new TChartOverlay(chMPXDev, [this](QCPPainter* p) { AfterDraw(p); });
    // Ticks are refitted before each replot, so the tick count follows the plot width at that
    // moment.
    connect(chMPXDev, &QCustomPlot::beforeReplot, this, &TDeviationPage::FitTicks);
    connect(chMPXDev, &QCustomPlot::afterReplot, this, [this] { Q_EMIT Drawn(chMPXDev); });
    connect(chMPXDev, &QCustomPlot::mousePress, this, &TDeviationPage::MousePress);
    connect(chMPXDev, &QCustomPlot::mouseMove, this, &TDeviationPage::MouseMove);
    // Any release ends the drag, whatever the button.
    connect(chMPXDev, &QCustomPlot::mouseRelease, this, [this] { m_dragging = -1; });

    rbTotal = new QRadioButton(tr("Total"), this);
    rbTotal->setObjectName(QStringLiteral("rbTotal"));
    rbTotal->setChecked(true);
    rbPosNeg = new QRadioButton(tr("Pos/Neg"), this);
    rbPosNeg->setObjectName(QStringLiteral("rbPosNeg"));
    lbDeviationInfo = new QLabel(tr("Total:"), this);
    lbDeviationInfo->setObjectName(QStringLiteral("lbDeviationInfo"));
    QFont bold = lbDeviationInfo->font();
    bold.setBold(true);
    lbDeviationInfo->setFont(bold);
    // The Pos/Neg text is longer than the page is wide at the window's minimum size.
    lbDeviationInfo->setWordWrap(true);
    connect(rbTotal, &QRadioButton::clicked, this, &TDeviationPage::ModeClicked);
    connect(rbPosNeg, &QRadioButton::clicked, this, &TDeviationPage::ModeClicked);

    auto* row = new QHBoxLayout;
    row->addWidget(rbTotal);
    row->addWidget(rbPosNeg);
    row->addSpacing(16);
    row->addWidget(lbDeviationInfo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 8, 4);
    layout->addWidget(chMPXDev, 1);
    layout->addLayout(row);
    // Only the total graph and its cursor start visible, since rbTotal starts checked.
    ApplyMode();
}

bool TDeviationPage::PosNeg() const
{
    return rbPosNeg->isChecked();
}

// Only visibility changes here; the axis range follows at SetModeRange.
void TDeviationPage::ApplyMode()
{
    const bool posNeg = PosNeg();
    srMPXDev->setVisible(!posNeg);
    MPXToolV->setVisible(!posNeg);
    srMPXDevPos->setVisible(posNeg);
    srMPXDevNeg->setVisible(posNeg);
    MPXToolVP->setVisible(posNeg);
    MPXToolVN->setVisible(posNeg);
}

// The label width is the advance of "-130 " plus the unit, times 1.5. Dividing the plot width by
// it gives the tick count, kept within 2 to 14: 600 px over 60 px gives 10 ticks.
void TDeviationPage::FitTicks()
{
    auto ticker = chMPXDev->xAxis->ticker().dynamicCast<TSuffixTicker>();
    if (!ticker)
        return;
    const QFontMetrics fm(chMPXDev->xAxis->tickLabelFont());
    const int label = fm.horizontalAdvance(QStringLiteral("-130 ") + m_unit) * 3 / 2;
    const int plot = chMPXDev->axisRect()->width();
    const int width = plot > 0 ? plot : chMPXDev->width() - 60; // before the first layout
    ticker->setTickCount(std::clamp(width / std::max(1, label), 2, 14));
}

void TDeviationPage::SetModeRange()
{
    chMPXDev->xAxis->setRange(PosNeg() ? -kAxisEnd : 0, kAxisEnd);
}

void TDeviationPage::SetUnit(const QString& unitText)
{
    // The stored unit is read by FitTicks and by the cursor labels; the ticker gets it with a
    // leading space.
    m_unit = unitText;
    if (auto t = chMPXDev->xAxis->ticker().dynamicCast<TSuffixTicker>())
        t->SetSuffix(QLatin1Char(' ') + unitText);
}

void TDeviationPage::SetBanner(bool show, bool blinkOn)
{
    // Only stores the flags; the banner appears or changes at the next replot.
    m_banner = show;
    m_blinkOn = blinkOn;
}

TDistributionGraph* TDeviationPage::Series(TSide s) const
{
    // Any side other than sdTotal or sdPos maps to the negative series; Cursor uses the same rule.
    return s == sdTotal ? srMPXDev : s == sdPos ? srMPXDevPos : srMPXDevNeg;
}

QCPItemStraightLine* TDeviationPage::Cursor(TSide s) const
{
    return s == sdTotal ? MPXToolV : s == sdPos ? MPXToolVP : MPXToolVN;
}

double TDeviationPage::CursorKey(TSide s) const
{
    // NaN until the cursor has been placed for the first time.
    return Cursor(s)->point1->coords().x();
}

// findBegin(key, false) gives the first point at or after key. With points at 10 and 20 and key
// 14, it gives 20, then 10 wins because |10-14| = 4 ≤ 6. A tie goes to the lower point. A key past
// the last point steps back to the last point. With no data, the key is used as given.
void TDeviationPage::MoveCursor(TSide s, double key)
{
    const auto data = Series(s)->data();
    if (!data->isEmpty()) {
        // The nearest point: the first at or after key, or the one before it.
        auto it = data->findBegin(key, false);
        if (it == data->constEnd())
            --it;
        if (it != data->constBegin()) {
            auto before = it - 1;
            if (std::abs(before->key - key) <= std::abs(it->key - key))
                it = before;
        }
        key = it->key;
    }
    Cursor(s)->point1->setCoords(key, 0);
    Cursor(s)->point2->setCoords(key, 1);
}

// Succeeds only when the cursor sits on a point to within 1e-9; a cursor that has never been
// placed (NaN) or an empty series gives false.
bool TDeviationPage::ValueAtCursor(TSide s, double& value) const
{
    const auto data = Series(s)->data();
    const double key = CursorKey(s);
    if (std::isnan(key) || data->isEmpty())
        return false;
    auto it = data->findBegin(key, false);
    if (it == data->constEnd() || !(std::abs(it->key - key) <= 1e-9))
        return false;
    value = it->value;
    return true;
}

void TDeviationPage::SettleCursor(TSide s, double fallback)
{
    // A cursor already on a point stays put. Otherwise it snaps to the point nearest the fallback.
    double v = 0;
    if (!ValueAtCursor(s, v))
        MoveCursor(s, fallback);
}

void TDeviationPage::SettleCursors()
{
    // Empty series are skipped so their cursors keep their keys. The negative cursor falls back to
    // the mirrored threshold, left of zero.
    if (!srMPXDev->data()->isEmpty())
        SettleCursor(sdTotal, m_lower);
    if (!srMPXDevPos->data()->isEmpty())
        SettleCursor(sdPos, m_lower);
    if (!srMPXDevNeg->data()->isEmpty())
        SettleCursor(sdNeg, -m_lower);
}

// Draws nothing unless the cursor stands on a point. The red line runs at the point's value from
// the plot's left edge to lineRight, with the label box on it, placed on the side that alignRight
// picks.
void TDeviationPage::DrawSideLabel(QCPPainter* p, TSide s, int lineRight, bool alignRight)
{
    double share = 0;
    if (!ValueAtCursor(s, share))
        return;
    const QRect plot = chMPXDev->axisRect()->rect();
    const int y = int(chMPXDev->yAxis->coordToPixel(share));
    p->setPen(QPen(kLineRed, 1));
    p->drawLine(QLineF(plot.left(), y, lineRight, y));
    const TCursorSide side = s == sdTotal ? TCursorSide::Total : s == sdPos ? TCursorSide::Pos : TCursorSide::Neg;
    const QString text = DeviationCursorText(side, CursorKey(s), m_unit, share, m_tr);
    const QRect box = LabelBoxOnLine(plot, QFontMetrics(p->font()).size(Qt::TextSingleLine, text), y, alignRight);
    DrawLabelBox(*p, box, text, kLineRed);
}

// Cursors are settled again while drawing, so each label reads a point of the current data. The
// clip is widened by one pixel so lines on the right and bottom edges still show.
void TDeviationPage::AfterDraw(QCPPainter* p)
{
    const QRect plot = chMPXDev->axisRect()->rect();
    p->save();
    p->setClipRect(plot.adjusted(0, 0, 1, 1));
    if (!PosNeg()) {
        if (!srMPXDev->data()->isEmpty()) {
            SettleCursor(sdTotal, m_lower);
            DrawSideLabel(p, sdTotal, plot.right(), false);
        }
    } else {
        // In Pos/Neg mode a black line marks key 0. The negative value line stops at it, while the
        // positive one runs to the plot's right edge with its label aligned right.
        const int zero = int(chMPXDev->xAxis->coordToPixel(0));
        p->setPen(QPen(Qt::black, 2));
        p->drawLine(QLineF(zero, plot.top(), zero, plot.bottom()));
        if (!srMPXDevPos->data()->isEmpty()) {
            SettleCursor(sdPos, m_lower);
            DrawSideLabel(p, sdPos, plot.right(), true);
        }
        if (!srMPXDevNeg->data()->isEmpty()) {
            SettleCursor(sdNeg, -m_lower);
            DrawSideLabel(p, sdNeg, zero, false);
        }
    }
    if (m_banner)
        DrawBufferingBanner(*p, plot, m_tr("Buffering") + m_tr("..."), m_blinkOn);
    p->restore();
}

// Only the left button grabs. Visible cursors are tried in the order total, positive, negative,
// and the first within kGrabPx wins. Hidden cursors can never be grabbed.
void TDeviationPage::MousePress(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    for (TSide s : {sdTotal, sdPos, sdNeg}) {
        if (!Cursor(s)->visible())
            continue;
        const double x = chMPXDev->xAxis->coordToPixel(CursorKey(s));
        if (std::abs(x - e->position().x()) <= kGrabPx) {
            m_dragging = s;
            return;
        }
    }
}

void TDeviationPage::MouseMove(QMouseEvent* e)
{
    // Moves count only while a cursor is held and the left button is still down.
    if (m_dragging < 0 || !(e->buttons() & Qt::LeftButton))
        return;
    const TSide s = TSide(m_dragging);
    double key = chMPXDev->xAxis->pixelToCoord(e->position().x());
    // The negative cursor stays left of zero, the others right of it.
    key = s == sdNeg ? std::min(key, 0.0) : std::max(key, 0.0);
    MoveCursor(s, key);
    // Queued replots let a burst of moves redraw once.
    chMPXDev->replot(QCustomPlot::rpQueuedReplot);
}
