/*
 * Drives the log viewer page end to end over a temporary log database that the simulator fills
 * with three daily files for each of two receivers. The fixture stores the files and keeps their
 * raw bytes. It installs a message-box hook that records each question and returns a preset
 * answer, then builds the page. Tests pick filter items as a user would, wait for the background
 * collector, and check the grid, text view, chart, cursor info window, settings dialog and file
 * export. TearDown destroys the page before putting back empty services, so the hook capturing the
 * fixture outlives the page.
 */
#include "link/CodePage.h"
#include "logs/CursorInfoTexts.h"
#include "logs/LogLineParser.h"
#include "logs/TDMLogMgr.h"
#include "logs/TDataSetFilter.h"
#include "logs/TMultiLogCollector.h"
#include "logs/ui/TCursorInfoForm.h"
#include "logs/ui/TLogChartPage.h"
#include "logs/ui/TLogManagerSettingsForm.h"
#include "logs/ui/TLogViewerPage.h"
#include "logs/ui/TPrintPreviewForm.h"
#include "map/ui/TBalloon.h"
#include "monitor/ui/QCustomPlot.h"
#include "monitor/ui/TDeviceFormServices.h"
#include "SimLogStore.h"
#include "registry/TempDatabases.h"
#include "support/ModalScript.h"
#include "support/Ui.h"
#include "support/Wait.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

using qmtest::WaitUntil;

namespace {

// A fixed end time for the simulated files, so the stored days come out as the same dates in every
// run, which the filter lists are checked against.
const QDateTime kNow(QDate(2013, 1, 6), QTime(23, 59, 59));

// A stored file as a text view holds it: lines ended by LF instead of CR LF.
QString Text(const QByteArray& file)
{
    // Decoding from the code page comes before the replacement, so the comparison is made on text
    // rather than on raw bytes.
    return FromCodePage(file).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Simulator set-up shared by both receivers; only the serial differs, so the two receivers store
// files of the same shape, and the grid starts with 3 days each, 6 rows.
TSimConfig Receiver(const QByteArray& serial)
{
    TSimConfig c;
    c.Serial = serial;
    c.Stations = {TSimStation {88100, 55}};
    c.AltFreqs = {TSimAltFreq {87600, false}, TSimAltFreq {101300, true}};
    c.LogIntervalSeconds = 600;
    c.LogDays = 3;
    return c;
}

// A log database filled with the simulator's daily files of two receivers (3 days each).
class LogViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log database has to exist before TDMLogMgr is pointed at its directory.
        tmp.CreateLogDb();
        dm = std::make_unique<TDMLogMgr>(TLogDbLocation::Embedded(tmp.Dir()));
        for (const QByteArray& serial : {QByteArray("ABC12345"), QByteArray("XYZ00002")}) {
            TSimLogFiles files(Receiver(serial));
            // Only the first receiver gets a restart, at 07:00:01 on the 5th; this is the
            // interrupt marker the chart test counts beside the end-of-file marker.
            if (serial == "ABC12345")
                files.AddRestart(QDateTime(QDate(2013, 1, 5), QTime(7, 0, 1)));
            // Keeps each stored day's bytes by serial and day of month for later comparison; the
            // device name is "Tower " plus the serial's first three letters, as in "[ABC12345]
            // Tower ABC".
            days[QString::fromLatin1(serial)] = logtest::StoreSimDays(*dm, files, QString::fromLatin1(serial),
                                                                      QStringLiteral("Tower ") + QString::fromLatin1(serial.left(3)), kNow);
        }
        // Settings are read before the page is built, because the page takes them in its
        // constructor.
        dm->ReadSettings(settings);
        TDeviceFormServices s;
        // Every message box text is recorded and answered with the current value of answer, so a
        // test sets answer before the action that asks.
        s.MessageBox = [this](const QString& text, TFormMsgKind, int) {
            messages << text;
            return answer;
        };
        TDeviceFormServices::Install(s);
        page = std::make_unique<TLogViewerPage>(dm.get(), settings);
        page->resize(800, 500);
    }
    void TearDown() override
    {
        // The page goes first, while the hook that captures this fixture is still installed; only
        // then is the empty service set put back.
        page.reset();
        TDeviceFormServices::Install({});
    }

    // Chooses an item by its text, as a click on the list does.
    void Pick(QListWidget* list, const QString& text)
    {
        // ASSERT_EQ inside a void helper returns from the helper only, so a missing or doubled
        // item ends the pick here and the caller goes on; setCurrentItem then fires the list's
        // current-item change.
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->setCurrentItem(items.first());
    }
    QStringList Items(QListWidget* list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // A day chosen in the Filter page with the question answered.
    void PickDay(int day, int reply)
    {
        // answer must be set before the day pick, because choosing a day is what asks "Visualize
        // into LOG View?"; fbYes starts collection for the chart.
        answer = reply;
        Pick(page->lbFilterDevice, QStringLiteral("[ABC12345] Tower ABC"));
        Pick(page->lbFilterYear, QStringLiteral("2013"));
        Pick(page->lbFilterMonth, QStringLiteral("Jan"));
        // %.2d zero-pads, so day 5 becomes "05" as the day list shows it.
        Pick(page->lbFilterDay, QString::asprintf("%.2d", day));
    }
    // Collection runs in the background; this polls for up to 60000 ms until the page reports it
    // idle, and returns false on timeout.
    bool WaitCollected() { return WaitUntil([this] { return !page->Collecting(); }, 60000); }

    TempDatabases tmp;
    std::unique_ptr<TDMLogMgr> dm;
    TLogMgrSettings settings;
    std::unique_ptr<TLogViewerPage> page;
    QMap<QString, QMap<int, QByteArray>> days;
    // Texts of every message box shown, in order.
    QStringList messages;
    // Reply to each message box; fbNo by default, so a day pick leaves the chart alone unless a
    // test sets fbYes.
    int answer = fbNo;
};

} // namespace

TEST_F(LogViewerTest, FilterCascadeAndTextView)
{
    // With nothing chosen, the device list holds the "Any" entry, then one line per receiver in
    // serial order.
    EXPECT_EQ(Items(page->lbFilterDevice),
              QStringList({QStringLiteral("Any Device"), QStringLiteral("[ABC12345] Tower ABC"), QStringLiteral("[XYZ00002] Tower XYZ")}));
    EXPECT_FALSE(page->lbFilterYear->isEnabled());
    EXPECT_EQ(page->DBGridEh1->model()->rowCount(), 6);
    EXPECT_EQ(page->lbRecords->text(), QStringLiteral("Records Found:6"));
    // Add All stays off until the cascade reaches a single day.
    EXPECT_FALSE(page->btnAddAllToPreview->isEnabled());
    const QStringList headers = [&] {
        QStringList h;
        for (int c = 0; c < page->DBGridEh1->model()->columnCount(); ++c)
            h << page->DBGridEh1->model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }();
    EXPECT_EQ(headers, QStringList({QStringLiteral("Device"), QStringLiteral("Log Name"), QStringLiteral("Log Date"), QStringLiteral("Log Size"),
                                    QStringLiteral("Downloaded On")}));

    Pick(page->lbFilterDevice, QStringLiteral("[ABC12345] Tower ABC"));
    Pick(page->lbFilterYear, QStringLiteral("2013"));
    Pick(page->lbFilterMonth, QStringLiteral("Jan"));
    // Only the days stored for this receiver in Jan 2013 are offered, after the "Any" entry.
    EXPECT_EQ(Items(page->lbFilterDay),
              QStringList({QStringLiteral("Any Day"), QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06")}));
    EXPECT_FALSE(page->btnAddAllToPreview->isEnabled());
    // Answering No means the question is asked once and nothing more happens.
    PickDay(5, fbNo);
    ASSERT_EQ(messages, QStringList({QStringLiteral("Visualize into LOG View?")}));
    EXPECT_FALSE(page->Collecting()) << "No leaves the chart alone";
    // Picking a day narrows the lists above it too: month and day now hold only what the remaining
    // row matches.
    EXPECT_EQ(Items(page->lbFilterMonth), QStringList({QStringLiteral("Any Month"), QStringLiteral("Jan")}));
    EXPECT_EQ(Items(page->lbFilterDay), QStringList({QStringLiteral("Any Day"), QStringLiteral("05")}));
    // Each chosen level adds one condition, joined with AND in list order; the month goes in as
    // the number 1, not its name.
    EXPECT_EQ(page->Filter()->BuildWhere().Literal(), QStringLiteral("WHERE SERIAL='ABC12345' AND DY=2013 AND DM=1 AND DD=5"));
    EXPECT_TRUE(page->btnAddAllToPreview->isEnabled());
    ASSERT_EQ(page->DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(page->lbRecords->text(), QStringLiteral("Records Found:1"));
    EXPECT_EQ(page->Label6->text(), QStringLiteral("Selected: [ABC12345] Tower ABC / 05 Jan 2013 / 05.log"));
    // The day's file as text: whole, fixed pitch, read-only, unwrapped.
    EXPECT_EQ(page->Memo3->toPlainText(), Text(days[QStringLiteral("ABC12345")][5]));
    EXPECT_TRUE(page->Memo3->isReadOnly());
    EXPECT_EQ(page->Memo3->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(QFontInfo(page->Memo3->font()).fixedPitch());
    EXPECT_TRUE(page->btnAddToPreview->isEnabled());

    // Back to any device: the lists after it are reset and off, every row is back.
    Pick(page->lbFilterDevice, QStringLiteral("Any Device"));
    EXPECT_FALSE(page->lbFilterDay->isEnabled());
    EXPECT_EQ(page->lbFilterDay->currentRow(), 0);
    EXPECT_EQ(page->DBGridEh1->model()->rowCount(), 6);
    EXPECT_FALSE(page->btnAddAllToPreview->isEnabled());
    // With no choices, the clause falls back to 1=1, so the WHERE keyword still has a condition.
    EXPECT_EQ(page->Filter()->BuildWhere().Literal(), QStringLiteral("WHERE 1=1"));

    // Another row shows its own file.
    page->SetCurrentRow(4);
    EXPECT_EQ(page->Label6->text(), QStringLiteral("Selected: [XYZ00002] Tower XYZ / 05 Jan 2013 / 05.log"));
    EXPECT_EQ(page->Memo3->toPlainText(), Text(days[QStringLiteral("XYZ00002")][5]));
}

TEST_F(LogViewerTest, DayAnsweredYesChartsOneFrequencyOfTheCollectedRecords)
{
    // Yes starts the collector on that day's file; the page shows its LOG View once collecting
    // ends.
    PickDay(5, fbYes);
    ASSERT_TRUE(WaitCollected());
    TLogChartPage* view = page->LogView();
    EXPECT_EQ(page->pcViewer->currentWidget(), view);
    EXPECT_TRUE(page->pcViewer->isEnabled());
    TMultiLogCollector* c = page->Collector();
    ASSERT_EQ(c->FrequencyCount(), 2) << "the tuned station and one more";
    ASSERT_EQ(view->cbFreqFilterPreview->count(), 2);
    // The list is not in ascending order: 98.50 MHz is at index 0, and it is the frequency shown
    // at the start, as the print header confirms.
    EXPECT_EQ(view->cbFreqFilterPreview->itemText(0), QStringLiteral("98.50 MHz"));
    EXPECT_EQ(view->cbFreqFilterPreview->itemText(1), QStringLiteral("88.10 MHz"));
    EXPECT_EQ(view->ContentInfo.value(0), QStringLiteral("[ABC12345] Tower ABC - 05 Jan 2013"));
    // The line count depends on the simulated file, so only the prefix is checked.
    EXPECT_TRUE(view->ContentInfo.value(1).startsWith(QStringLiteral("File: 05.log, Lines: ")));
    EXPECT_TRUE(view->btnPrint->isEnabled());

    // The RF series holds every record of the frequency in time order, and a gap at each marker.
    auto check = [&](int f) {
        const int n = c->RecordCount(f);
        ASSERT_GT(n, 100);
        QCPGraph* rf = view->Series(1);
        // One extra point per marker, so the point count is records plus markers.
        ASSERT_EQ(rf->dataCount(), n + c->MarkerCount());
        int record = 0, gaps = 0;
        for (auto it = rf->data()->constBegin(); it != rf->data()->constEnd(); ++it) {
            if (std::isnan(it->value)) {
                ++gaps;
                continue;
            }
            const TLogRecord* r = c->RecordAt(f, record++);
            ASSERT_NE(r, nullptr);
            EXPECT_DOUBLE_EQ(it->key, r->TimeMs / 1000.0);
            EXPECT_DOUBLE_EQ(it->value, r->RF / 10.0);
            // Series(2) is read at the RF series' position, so both series must have their gaps at
            // the same places.
            EXPECT_DOUBLE_EQ((view->Series(2)->data()->constBegin() + (it - rf->data()->constBegin()))->value, r->MpxAverage / 10.0);
        }
        EXPECT_EQ(gaps, c->MarkerCount());
    };
    check(0);
    EXPECT_EQ(c->MarkerCount(), 2) << "the restart and the end of the file";
    // Changing the frequency rebuilds the series from the other frequency's records; check(1)
    // proves it.
    view->cbFreqFilterPreview->setCurrentIndex(1);
    check(1);

    // A whole day fits a 24-hour window; markers at their heights while their boxes are on.
    EXPECT_EQ(view->tbWindowSpan->value(), 24);
    EXPECT_EQ(view->tbWindowStart->value(), 0);
    // The window start can reach every record of the shown frequency: its maximum is the last
    // index.
    EXPECT_EQ(view->tbWindowStart->maximum(), c->RecordCount(1) - 1);
    EXPECT_EQ(view->lbWinSpan->text(), QStringLiteral("Window Span: 24 h"));
    // Shown markers sit at 160 and 165, inside this -60 to 170 range; hidden ones are parked at
    // 1000, above its top.
    EXPECT_EQ(view->chSpectrum->yAxis->range().lower, -60);
    EXPECT_EQ(view->chSpectrum->yAxis->range().upper, 170);
    auto markerYs = [&] {
        std::vector<double> ys;
        for (auto it = view->Markers()->data()->constBegin(); it != view->Markers()->data()->constEnd(); ++it)
            ys.push_back(it->value);
        return ys;
    };
    // Markers are in time order: the restart first, then the end of file; each checkbox moves only
    // its own kind.
    EXPECT_EQ(markerYs(), std::vector<double>({1000, 1000})) << "both marker kinds are off by default";
    view->ShownCheck(TLogMgrSettings::vsInterruptMarkers)->click();
    EXPECT_EQ(markerYs(), std::vector<double>({160, 1000}));
    view->ShownCheck(TLogMgrSettings::vsFileMarkers)->click();
    EXPECT_EQ(markerYs(), std::vector<double>({160, 165}));
    // The markers' gaps stay whether they are shown or not (checked above with both off).

    // The cursor snaps to the nearest record and the cursor info window shows it.
    const TLogRecord* third = c->RecordAt(1, 2);
    // 20 seconds past the third record is far nearer to it than to the next record, so the cursor
    // snaps back to index 2.
    view->MoveVCursor(third->TimeMs / 1000.0 + 20);
    EXPECT_EQ(view->CursorRecord(), 2);
    EXPECT_DOUBLE_EQ(view->ctVCursor->point1->coords().x(), third->TimeMs / 1000.0);
    TCursorInfoForm* info = page->CursorInfo();
    // The title carries the record's time to the second; the labels repeat the chart's tenths
    // scaling with one decimal.
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Cursor Info: ") + third->Time().toString(QStringLiteral("hh:mm:ss")));
    EXPECT_EQ(info->lbRFLevel->text(), QString::asprintf("%.1f", third->RF / 10.0));
    EXPECT_EQ(info->lbMPXAver->text(), QString::asprintf("%.1f", third->MpxAverage / 10.0));
    // Another frequency clears the window.
    view->cbFreqFilterPreview->setCurrentIndex(0);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Cursor Info"));
    EXPECT_TRUE(info->lbRFLevel->text().isEmpty());
}

// "Content Info" opens its balloon above the button, towards the left; a window at the screen's
// left edge (or maximised) would push it off the screen, so it opens to the right there.
TEST_F(LogViewerTest, ContentInfoBalloonStaysOnTheScreen)
{
    PickDay(5, fbYes);
    ASSERT_TRUE(WaitCollected());
    const QRect screen = page->screen()->availableGeometry();
    // Runs at the screen's left edge and 400 pixels to its right, so both the right-hand fallback
    // and the normal leftward placement are checked.
    for (const int left : {screen.left(), screen.left() + 400}) {
        page->move(left, screen.top() + 100);
        page->show();
        // The balloon's geometry is only placed against the screen once the page is shown and
        // exposed.
        ASSERT_TRUE(qmtest::WaitExposed(page.get()));
        page->LogView()->btnContentInfo->click();
        TBalloon* b = page->ContentBalloon();
        ASSERT_TRUE(b->isVisible());
        EXPECT_TRUE(screen.contains(b->geometry())) << left << ": " << b->geometry().x() << "," << b->geometry().y();
        // The tail still touches the button's upper edge.
        const QRect button(page->LogView()->btnContentInfo->mapToGlobal(QPoint(0, 0)), page->LogView()->btnContentInfo->size());
        EXPECT_EQ(b->AnchorPoint().y(), button.top());
        // right() + 1 is allowed because QRect::right() is left + width - 1, so the pixel just
        // past the button still counts.
        EXPECT_TRUE(b->AnchorPoint().x() >= button.left() && b->AnchorPoint().x() <= button.right() + 1) << left;
        b->hide();
    }
}

TEST_F(LogViewerTest, PrintPreviewGetsTheChartLegendAndHeader)
{
    PickDay(5, fbYes);
    ASSERT_TRUE(WaitCollected());
    TLogChartPage* view = page->LogView();
    // File markers are turned on so the legend gains a "File Marker" entry after the six series.
    view->ShownCheck(TLogMgrSettings::vsFileMarkers)->click();
    // Cursor placed at noon, inside the day, so it is visible before printing and can be checked
    // afterwards.
    view->MoveVCursor(12 * 3600);
    ASSERT_TRUE(view->ctVCursor->visible());
    TPrintPreviewForm form;
    // The header check stops at "Printed on: ", so the given print time's format does not matter.
    const TPreviewPage* p = view->AddPrintPage(form, QDateTime(QDate(2013, 2, 1), QTime(9, 30)));
    ASSERT_NE(p, nullptr);
    QStringList legend;
    for (const TLegend& l : p->Legend)
        legend << l.Text;
    EXPECT_EQ(legend, QStringList({QStringLiteral("RF"), QStringLiteral("MPX Avg"), QStringLiteral("PILOT Avg"), QStringLiteral("RDS Avg"),
                                   QStringLiteral("LEFT Avg"), QStringLiteral("RIGHT Avg"), QStringLiteral("File Marker")}));
    // Legend colours come from the series pens.
    EXPECT_EQ(p->Legend.front().Colour, view->Series(1)->pen().color());
    EXPECT_TRUE(p->Header.startsWith(QStringLiteral("LOG View\nFreq: 98.50 MHz, [ABC12345] Tower ABC - 05 Jan 2013, Printed on: ")))
        << p->Header.toStdString();
    EXPECT_TRUE(view->ctVCursor->visible()) << "the cursor is back on screen after the picture";
    EXPECT_EQ(p->Info.Receiver, QStringLiteral("[ABC12345] Tower ABC")) << "the PDF names the receiver";

    // The script answers the first modal window: it must be the print preview, and it is rejected;
    // a Remaining() of 0 shows that it did open.
    qmtest::ModalScript script({[](QWidget* w) {
        EXPECT_NE(qobject_cast<TPrintPreviewForm*>(w), nullptr);
        static_cast<QDialog*>(w)->reject();
    }});
    view->btnPrint->click();
    EXPECT_EQ(script.Remaining(), 0);
}

TEST_F(LogViewerTest, CursorInfoShowsTheRecordAndRecodesRds)
{
    // A simulated measurement line with RDS data is parsed as stored files are, so ShowRecord gets
    // a record like those collection produces.
    TSimLogLine v;
    v.Hour = 8;
    v.Minute = 30;
    v.RdsPresent = true;
    v.Ps = "K\xC4LTE";
    v.RadioText = "Gr\x91\xDF";
    v.RtFlag = 'A';
    v.Pi = "D3C1";
    v.AfKHz = {87600, 95200};
    v.Rf = 54.5;
    const QByteArray line = TSimLogFiles::MeasurementLine(v);
    TLogRecord r;
    TLogTexts texts;
    // ParseLine takes a string_view over the raw bytes and fills the record; the texts
    // out-parameter is not used here.
    ASSERT_TRUE(LogLineParser::ParseLine(std::string_view(line.constData(), size_t(line.size())), r, texts));
    TCursorInfoForm& info = *page->CursorInfo();
    info.ShowRecord(r);
    EXPECT_EQ(info.windowTitle(), QStringLiteral("Cursor Info: 08:30:00"));
    EXPECT_EQ(info.lbRFLevel->text(), QStringLiteral("54.5"));
    EXPECT_EQ(info.lbRDSAvail->text(), QStringLiteral("Yes"));
    EXPECT_EQ(info.edPI->text(), QStringLiteral("D3C1"));
    // Each AF is given in kHz and shown in MHz with one decimal, one per line: 87600 becomes 87.6
    // MHz.
    EXPECT_EQ(info.memAF->toPlainText(), QStringLiteral("87.6 MHz\n95.2 MHz"));
    // PS is recoded from its stored bytes with the table chosen in cbCCT; the combo index is one
    // less than the table argument.
    EXPECT_EQ(info.edPS->text(), TCursorInfoTexts::PsText(r.PS.Bytes(), 1));
    info.cbCCT->setCurrentIndex(1); // G1, without a new record
    EXPECT_EQ(info.edPS->text(), TCursorInfoTexts::PsText(r.PS.Bytes(), 2));
    EXPECT_EQ(info.edRT->text(), TCursorInfoTexts::RtText('A', r.RadioText.Bytes(), 2));
    // The two tables give different text for these bytes, so the recoding is really observed.
    EXPECT_NE(info.edPS->text(), TCursorInfoTexts::PsText(r.PS.Bytes(), 1));
    info.Clear();
    EXPECT_EQ(info.windowTitle(), QStringLiteral("Cursor Info"));
    EXPECT_TRUE(info.edPS->text().isEmpty());
    EXPECT_TRUE(info.memAF->toPlainText().isEmpty());
    // After Clear, a table change has no stored bytes to recode.
    info.cbCCT->setCurrentIndex(2);
    EXPECT_TRUE(info.edPS->text().isEmpty()) << "nothing stored after Clear";
}

// The widest values each field of the window can get are read whole, not scrolled in their boxes.
TEST_F(LogViewerTest, CursorInfoShowsTheWidestValuesWhole)
{
    TSimLogLine v;
    v.RdsPresent = true;
    v.Rbds = true;
    v.Music = false; // "SPEECH"
    v.Pi = "WWWW";
    v.Ps = "WWWWWWWW";
    v.Pty = "WWWWWWWW";
    v.Ta = v.Tp = false; // "OFF"
    v.Di = 15;
    v.RdsQuality = 100;
    v.Ber = 0.9999;
    v.RadioText = QByteArray(64, 'W');
    const QByteArray line = TSimLogFiles::MeasurementLine(v);
    TLogRecord r;
    TLogTexts texts;
    ASSERT_TRUE(LogLineParser::ParseLine(std::string_view(line.constData(), size_t(line.size())), r, texts));
    TCursorInfoForm& info = *page->CursorInfo();
    info.ShowRecord(r);
    // Shown and exposed so that contentsRect has its laid-out width.
    info.show();
    ASSERT_TRUE(qmtest::WaitExposed(&info));
    // Confirms the record reached the form before any widths are measured.
    ASSERT_EQ(info.edMS->text(), QStringLiteral("SPEECH"));
    // Checks every line edit the form has, so a field added later is covered too.
    for (QLineEdit* e : info.findChildren<QLineEdit*>()) {
        // A line edit keeps 2 pixels on either side of its text, and one for the cursor.
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 5, e->contentsRect().width())
            << e->objectName().toStdString() << " \"" << e->text().toStdString() << "\"";
    }
    info.hide();
}

TEST_F(LogViewerTest, ChangesOnTheLogViewAndTheDialogReachTheRecord)
{
    PickDay(5, fbYes);
    ASSERT_TRUE(WaitCollected());
    TLogChartPage* view = page->LogView();
    // ChooseColour is replaced so no colour dialog opens; every colour button click gets this
    // colour.
    view->ChooseColour = [](const QColor&) { return QColor(0x12, 0x34, 0x56); };
    view->ColourButton(TLogMgrSettings::vsRF)->click();
    view->ShownCheck(TLogMgrSettings::vsMultipath)->click();
    view->cbCursorFollowMouse->click();
    EXPECT_EQ(view->Series(1)->pen().color(), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(view->Series(13)->visible());
    // Each change on the LOG View is stored at once, so a fresh read from the database sees it.
    TLogMgrSettings stored;
    ASSERT_TRUE(dm->ReadSettings(stored));
    // QColor(0x12, 0x34, 0x56) is stored as 0x00563412: blue in the high byte, red in the low one.
    EXPECT_EQ(stored.VisualColor(TLogMgrSettings::vsRF), 0x00563412u);
    EXPECT_TRUE(stored.VisualShown(TLogMgrSettings::vsMultipath));
    EXPECT_FALSE(stored.CursorFollowsMouse());

    // The dialog opens at its Viewer page from the LOG View; Cancel changes nothing.
    {
        qmtest::ModalScript script({[](QWidget* w) {
            auto* d = qobject_cast<TLogManagerSettingsForm*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->ActivePageTag(), 3);
            d->ShownCheck(TLogMgrSettings::vsPilot)->setChecked(false);
            d->reject();
        }});
        // OpenSettings returns false on Cancel, and the unchecked Pilot never reaches the
        // database.
        EXPECT_FALSE(page->OpenSettings());
        EXPECT_EQ(script.Remaining(), 0);
    }
    ASSERT_TRUE(dm->ReadSettings(stored));
    EXPECT_TRUE(stored.VisualShown(TLogMgrSettings::vsPilot));
    {
        qmtest::ModalScript script({[](QWidget* w) {
            auto* d = qobject_cast<TLogManagerSettingsForm*>(w);
            ASSERT_NE(d, nullptr);
            d->ShownCheck(TLogMgrSettings::vsPilot)->setChecked(false);
            d->cbKeepFiles->setChecked(false);
            d->accept();
        }});
        EXPECT_TRUE(page->OpenSettings());
    }
    // Accept stores what the dialog edits: Pilot is hidden both in the database and on the chart's
    // Series(5), while the RF colour set earlier survives.
    ASSERT_TRUE(dm->ReadSettings(stored));
    EXPECT_FALSE(stored.VisualShown(TLogMgrSettings::vsPilot));
    EXPECT_FALSE(stored.KeepFilesOnDevice());
    EXPECT_EQ(stored.VisualColor(TLogMgrSettings::vsRF), 0x00563412u) << "fields the dialog did not touch stay";
    EXPECT_FALSE(view->Series(5)->visible());
}

TEST_F(LogViewerTest, SettingsDialogLoadsStoresAndRestoresPages)
{
    // The dialog is used without the page: LoadSettings fills the controls and the preview chart,
    // and StoreSettings writes them back.
    TLogManagerSettingsForm d;
    TLogMgrSettings r;
    // 0x00FF0000 in this stored order is blue, which the preview's corner pixel shows as QColor(0,
    // 0, 255).
    r.SetVisualColor(TLogMgrSettings::vsChartBackground, 0x00FF0000);
    r.SetVisualColor(TLogMgrSettings::vsLineWidth, 3);
    r.SetSaveDeviceFtpLog(true);
    r.SetLeft(77);
    d.LoadSettings(r);
    EXPECT_EQ(d.edLineWidth->value(), 3);
    EXPECT_EQ(d.chPreview->graph(0)->pen().width(), 3);
    EXPECT_EQ(d.chPreview->toPixmap(100, 100).toImage().pixelColor(1, 1), QColor(0, 0, 255));
    EXPECT_TRUE(d.cbSaveFtpLog->isChecked());
    d.ChooseColour = [](const QColor&) { return QColor(0, 255, 0); };
    d.ColourButton(TLogMgrSettings::vsGrid)->click();
    EXPECT_EQ(d.chPreview->xAxis->grid()->pen().color(), QColor(0, 255, 0));
    d.edLineWidth->setValue(5);
    EXPECT_EQ(d.chPreview->graph(0)->pen().width(), 5);

    // Default resets only the page with tag 2: background, grid and line width go back to
    // clBtnFace, 0 and 1.
    d.SelectPageByTag(2);
    d.findChild<QPushButton*>(QStringLiteral("btnDefault"))->click();
    // out starts as a copy of r, so fields the dialog has no control for keep r's values.
    TLogMgrSettings out = r;
    d.StoreSettings(out);
    EXPECT_EQ(out.VisualColor(TLogMgrSettings::vsChartBackground), clBtnFace);
    EXPECT_EQ(out.VisualColor(TLogMgrSettings::vsGrid), 0u);
    EXPECT_EQ(out.VisualColor(TLogMgrSettings::vsLineWidth), 1u);
    EXPECT_TRUE(out.SaveDeviceFtpLog()) << "other pages keep their edits";
    EXPECT_EQ(out.Left(), 77) << "fields without a control keep their values";
}

TEST_F(LogViewerTest, SaveAsFilesWritesEachLogOnce)
{
    QTemporaryDir out;
    // ChooseFolder returns the temporary directory, so no folder dialog opens.
    page->ChooseFolder = [&] { return out.path(); };
    Pick(page->lbFilterDevice, QStringLiteral("[ABC12345] Tower ABC"));
    page->btnSaveAsFile->click();
    // Saved names join the serial, the date as dd_Mon_yyyy and the stored log name with
    // underscores.
    const QString first = out.filePath(QStringLiteral("ABC12345_04_Jan_2013_04.log"));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), days[QStringLiteral("ABC12345")][4]);
    f.close();
    // The first file is overwritten with other content, to detect whether Save All rewrites it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("mine");
    f.close();

    page->btnSaveAllAsFiles->click();
    // Three files, one per day of ABC12345, since the filter still holds that device.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine")) << "an existing file is skipped";
    EXPECT_TRUE(messages.isEmpty());

    // A folder that does not exist in the temporary directory makes the save fail, and the failure
    // is reported.
    page->ChooseFolder = [&] { return out.filePath(QStringLiteral("gone")); };
    page->btnSaveAllAsFiles->click();
    ASSERT_EQ(messages.size(), 1) << "a folder that cannot be written is named, not passed over";
    EXPECT_TRUE(messages[0].contains(QStringLiteral("gone"))) << messages[0].toStdString();
}

TEST_F(LogViewerTest, CollectingCanBeCancelled)
{
    // Many copies of one day keep the collector busy long enough to cancel it.
    Pick(page->lbFilterDevice, QStringLiteral("[ABC12345] Tower ABC"));
    QByteArray big;
    // 200 copies of one day make a file large enough to keep collection running when Cancel is
    // clicked.
    for (int i = 0; i < 200; ++i)
        big += days[QStringLiteral("ABC12345")][5];
    dm->StoreLog(TLogKey {QStringLiteral("ABC12345"), 2013, 1, 5, QStringLiteral("05.log")}, QString(), big);
    page->AddAllToPreview();
    EXPECT_TRUE(page->Collecting());
    // While collecting, the viewer pages are disabled and Cancel is shown; both revert once the
    // collector stops.
    EXPECT_FALSE(page->pcViewer->isEnabled());
    EXPECT_TRUE(page->btnCancelCollect->isVisibleTo(page.get()));
    page->btnCancelCollect->click();
    ASSERT_TRUE(WaitCollected());
    EXPECT_TRUE(page->pcViewer->isEnabled());
    EXPECT_FALSE(page->btnCancelCollect->isVisibleTo(page.get()));
}

TEST(LogViewerPage, OpensWithoutADatabase)
{
    TLogMgrSettings settings;
    // With a null log manager the page builds empty, and the two actions called below start
    // nothing.
    TLogViewerPage page(nullptr, settings);
    EXPECT_EQ(page.lbFilterDevice->count(), 0);
    EXPECT_FALSE(page.btnAddToPreview->isEnabled());
    EXPECT_FALSE(page.btnSaveAllAsFiles->isEnabled());
    page.AddAllToPreview();
    page.SaveAllAsFiles();
    EXPECT_FALSE(page.Collecting());
    EXPECT_FALSE(page.LogView()->btnPrint->isEnabled());
}
