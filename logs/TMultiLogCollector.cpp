/*
 * Keeps one worker thread that sleeps until Start. It then takes the queued files one at a time
 * and parses each into records, followed by an end-of-file marker. It merges them under m_lock,
 * and Finish sorts everything by time and builds the per-frequency and marker indexes. Cancel only
 * sets an atomic flag: the read loop checks it on every line, and Run checks it between files. The
 * accessors take the same lock. The pointers they return point into m_records and are used after
 * the lock is released.
 */
#include "logs/TMultiLogCollector.h"
#include "link/CodePage.h"
#include "logs/LogLineParser.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

TMultiLogCollector::TMultiLogCollector(QObject* parent)
    : QObject(parent)
{
    LogLineParser::Columns(); // built once, before any worker reads it
    m_thread = std::thread([this] { Run(); });
}

TMultiLogCollector::~TMultiLogCollector()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_quit = true;
        // m_cancel also makes a file being read stop at its next line. Run then sees m_quit and
        // returns without Finish.
        m_cancel = true;
    }
    m_wake.notify_all();
    // The notify wakes a thread still waiting for Start, so the join cannot block forever.
    m_thread.join();
}

void TMultiLogCollector::Clear()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_queue.clear();
    m_records.clear();
    // Frees the memory as well, which clear alone keeps.
    m_records.shrink_to_fit();
    m_texts.clear();
    m_frequencies.clear();
    m_byFrequency.clear();
    m_markers.clear();
    // Forces the next BuildChart to rebuild, even for the frequency drawn last.
    m_lastDrawn = -1;
}

void TMultiLogCollector::AddFile(const QString& name, const QByteArray& data)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_queue.push_back(TFileDescriptor {name, data});
}

bool TMultiLogCollector::Start()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Only Finish sets csIdle again, so a second Start during a run is refused.
        if (m_state != csIdle)
            return false;
        m_done = false;
        m_cancel = false;
        m_canceled = false;
        m_lastDrawn = -1;
        m_state = csNextFile;
    }
    m_wake.notify_all();
    return true;
}

void TMultiLogCollector::Cancel()
{
    m_cancel = true;
}

bool TMultiLogCollector::WaitDone(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Progress and Finished are emitted on the worker. They reach objects of this thread as queued
    // calls, which only run while this loop turns.
    while (!m_done) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!m_done)
            QThread::msleep(1);
    }
    QCoreApplication::processEvents(); // the last progress and Finished
    return true;
}

void TMultiLogCollector::Run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> g(m_lock);
            // The predicate guards against spurious wakeups and a notify sent before the wait
            // began.
            m_wake.wait(g, [this] { return m_quit || m_state == csNextFile; });
            if (m_quit)
                return;
        }
        for (;;) {
            TFileDescriptor file;
            {
                std::lock_guard<std::mutex> g(m_lock);
                // Checked under the lock before each file: emptying the queue ends the loop after
                // the current file, and m_canceled records that the run was cut short.
                if (m_cancel) {
                    m_queue.clear();
                    m_canceled = true;
                }
                if (m_queue.empty())
                    break;
                file = std::move(m_queue.front());
                m_queue.erase(m_queue.begin());
            }
            // Parsed without holding the lock, so the accessors are not blocked for a whole file.
            // The records are merged under the lock at the end of ReadFile.
            ReadFile(file);
        }
        if (m_quit)
            return;
        Finish();
    }
}

void TMultiLogCollector::ReadFile(const TFileDescriptor& file)
{
    m_state = csReadStarted;
    // The views point into file.Data, which Run keeps alive until ReadFile returns.
    std::vector<std::string_view> lines;
    LogLineParser::ForEachLine(std::string_view(file.Data.constData(), size_t(file.Data.size())),
                               [&](std::string_view l) { lines.push_back(l); });
    const int lineCount = int(lines.size());
    int queued = 0;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The number of files still waiting, sent with every Progress of this file.
        queued = int(m_queue.size());
    }
    m_state = csRead;

    std::vector<TLogRecord> read;
    // One more slot for the end-of-file record.
    read.reserve(size_t(lineCount) + 1);
    TLogTexts texts;
    std::vector<int32_t> newFrequencies;
    TLogRecord rec;
    int32_t lastTime = -1;
    for (int i = 0; i < lineCount; ++i) {
        // Records already parsed from a cancelled file are still merged below.
        if (m_cancel)
            break;
        if (i % 100 == 0)
            Q_EMIT Progress(queued, file.Name, lineCount, i);
        if (!LogLineParser::ParseLine(lines[size_t(i)], rec, texts))
            continue;
        read.push_back(rec);
        // Unreadable lines do not move lastTime, so the end marker follows the last line that has
        // a time.
        if (rec.Kind != lkUnreadable)
            lastTime = rec.TimeMs;
        if (rec.Kind == lkMeasurement && std::find(newFrequencies.begin(), newFrequencies.end(), rec.Frequency) == newFrequencies.end())
            newFrequencies.push_back(rec.Frequency);
    }
    m_state = csEndOfFile;
    Q_EMIT Progress(queued, file.Name, lineCount, lineCount);
    // An empty file, or one with no parsed line, gets no end marker.
    if (!read.empty()) {
        TLogRecord eof;
        eof.Kind = lkEndOfFile;
        eof.Text = texts.Add(std::string_view(("End of " + ToCodePage(file.Name)).constData()), 255);
        // After the file's last readable line; a file of unreadable lines only ends at midnight.
        eof.TimeMs = std::max(lastTime, 0) + 100;
        // Example: a last readable line at 45,296,000 ms gives 45,296,100, which is hour 12,
        // minute 34, second 56.
        eof.Hour = uint8_t(eof.TimeMs / 3600000 % 24);
        eof.Minute = uint8_t(eof.TimeMs / 60000 % 60);
        eof.Second = uint8_t(eof.TimeMs / 1000 % 60);
        read.push_back(eof);
    }
    std::lock_guard<std::mutex> g(m_lock);
    // Appended in file order. The time order comes only from the sort in Finish.
    m_records.insert(m_records.end(), read.begin(), read.end());
    m_texts.push_back(std::move(texts)); // the blocks stay where the records point
    // m_frequencies keeps first-seen order across files. A frequency's position in it is the f
    // used by the accessors and BuildChart.
    for (int32_t f : newFrequencies)
        if (std::find(m_frequencies.begin(), m_frequencies.end(), f) == m_frequencies.end())
            m_frequencies.push_back(f);
}

void TMultiLogCollector::Finish()
{
    m_state = csFinish;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // stable_sort keeps records with equal times in the order they were read: files in queue
        // order, lines in file order.
        std::stable_sort(m_records.begin(), m_records.end(),
                         [](const TLogRecord& a, const TLogRecord& b) { return a.TimeMs < b.TimeMs; });
        // One index list per entry of m_frequencies. The find below always hits, because ReadFile
        // merged the frequency of every measurement it kept.
        m_byFrequency.assign(m_frequencies.size(), {});
        m_markers.clear();
        for (size_t i = 0; i < m_records.size(); ++i) {
            const TLogRecord& r = m_records[i];
            // Markers are tested first, so a record counted as a marker never enters a frequency
            // list.
            if (r.IsMarker()) {
                m_markers.push_back(uint32_t(i));
            } else if (r.Kind == lkMeasurement) {
                const auto it = std::find(m_frequencies.begin(), m_frequencies.end(), r.Frequency);
                m_byFrequency[size_t(it - m_frequencies.begin())].push_back(uint32_t(i));
            }
        }
        m_state = csIdle;
        // Set under the lock after indexing. A reader that sees Done therefore sees finished
        // indexes. Finished is emitted only after the lock is released.
        m_done = true;
    }
    Q_EMIT Finished();
}

int TMultiLogCollector::FrequencyCount() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_frequencies.size());
}

int TMultiLogCollector::Frequency(int i) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return i >= 0 && size_t(i) < m_frequencies.size() ? m_frequencies[size_t(i)] : 0;
}

int TMultiLogCollector::RecordCount(int f) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return f >= 0 && size_t(f) < m_byFrequency.size() ? int(m_byFrequency[size_t(f)].size()) : 0;
}

const TLogRecord* TMultiLogCollector::RecordAt(int f, int n) const
{
    std::lock_guard<std::mutex> g(m_lock);
    if (f < 0 || size_t(f) >= m_byFrequency.size() || n < 0 || size_t(n) >= m_byFrequency[size_t(f)].size())
        return nullptr;
    // The pointer is used after the lock is released, so it stays good only while m_records is
    // neither resized nor cleared.
    return &m_records[m_byFrequency[size_t(f)][size_t(n)]];
}

int TMultiLogCollector::MarkerCount() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_markers.size());
}

const TLogRecord* TMultiLogCollector::MarkerAt(int n) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return n >= 0 && size_t(n) < m_markers.size() ? &m_records[m_markers[size_t(n)]] : nullptr;
}

std::vector<TLogRecord> TMultiLogCollector::Records() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // A copy of the records. Their texts still live in m_texts.
    return m_records;
}

bool TMultiLogCollector::BuildChart(int f, TLogChartData& data)
{
    std::lock_guard<std::mutex> g(m_lock);
    // An out-of-range f is drawn as frequency 0.
    const int32_t freq = f >= 0 && size_t(f) < m_frequencies.size() ? m_frequencies[size_t(f)] : 0;
    if (freq == m_lastDrawn)
        return false;
    m_lastDrawn = freq;
    // The series are cleared rather than replaced, which keeps their capacity for the next build.
    for (auto& s : data.Series)
        s.clear();
    data.Markers.clear();
    constexpr double gap = std::numeric_limits<double>::quiet_NaN();
    for (const TLogRecord& r : m_records) {
        const double x = r.TimeMs / 1000.0;
        if (r.Kind == lkMeasurement && r.Frequency == freq) {
            const int32_t v[TLogChartData::SeriesCount] = {r.RF, r.MpxAverage, r.MpxPeak, r.MpxMinimum, r.Pilot,
                                                           r.Rds, r.LeftAverage, r.RightAverage, r.LeftPeak,
                                                           r.RightPeak, r.LeftMinimum, r.RightMinimum, r.Multipath};
            for (int i = 0; i < TLogChartData::SeriesCount; ++i)
                data.Series[size_t(i)].push_back(QPointF(x, v[i] / 10.0));
        } else if (r.IsMarker()) {
            for (auto& s : data.Series)
                s.push_back(QPointF(x, gap));
            data.Markers.push_back(QPointF(x, r.Kind == lkInterrupt ? 160 : 165));
        }
    }
    return true;
}
