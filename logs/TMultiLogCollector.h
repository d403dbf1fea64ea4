#pragma once
// Reads stored log files on a worker thread into one time-ordered list of records and
// markers, and answers the viewer's questions about it. Several days lie over one another on
// one 24-hour axis. Files are queued from the main thread; the list may be read once Done.
#include "logs/TLogRecord.h"
#include "logs/TLogTexts.h"
#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The points of one frequency for the chart: 13 line series (RF, MPX average, peak, minimum,
// PILOT, RDS, LEFT/RIGHT average, peak, minimum, MULTIPATH) and the marker points. x is the
// time in seconds after midnight; a NaN y is a gap, placed at every marker.
struct TLogChartData {
    static constexpr int SeriesCount = 13;
    std::array<std::vector<QPointF>, SeriesCount> Series;
    std::vector<QPointF> Markers; // y 160 for interrupts, 165 for file ends
};

class TMultiLogCollector : public QObject {
    Q_OBJECT
public:
    enum TState { csIdle = 0, csNextFile = 1, csReadStarted = 2, csRead = 3, csEndOfFile = 4, csFinish = 5 };

    explicit TMultiLogCollector(QObject* parent = nullptr);
    ~TMultiLogCollector() override; // ends and joins the thread

    void Clear();
    void AddFile(const QString& name, const QByteArray& data);
    // Only when Idle; false otherwise.
    bool Start();
    // Stops the file being read and drops the queue; the records read so far are sorted and
    // Done is set as after a complete run.
    void Cancel();

    TState State() const { return m_state.load(); }
    bool Done() const { return m_done.load(); }
    bool Canceled() const { return m_canceled.load(); }
    // Runs the caller's event loop (progress arrives there) until Done; false on timeout.
    bool WaitDone(int timeoutMs);

    // Valid once Done; the record pointers stay valid until Clear, AddFile or Start, the
    // records' texts (in copies too) until Clear.
    int FrequencyCount() const;
    int Frequency(int i) const; // 0 when out of range
    int RecordCount(int f) const;
    const TLogRecord* RecordAt(int f, int n) const;
    int MarkerCount() const;
    const TLogRecord* MarkerAt(int n) const;
    std::vector<TLogRecord> Records() const;

    // Fills data with Frequency(f); false (data untouched) when that frequency was built last.
    bool BuildChart(int f, TLogChartData& data);

Q_SIGNALS:
    // Raised by the worker every 100 lines and at the end of each file.
    void Progress(int filesQueued, const QString& fileName, int lineCount, int lineNumber);
    void Finished();

private:
    struct TFileDescriptor {
        QString Name;
        QByteArray Data;
    };

    void Run();
    void ReadFile(const TFileDescriptor& file);
    void Finish();

    mutable std::mutex m_lock; // the queue, the records and the frequency list
    std::condition_variable m_wake;
    std::vector<TFileDescriptor> m_queue;
    std::vector<TLogRecord> m_records;
    std::vector<TLogTexts> m_texts; // one per file read; the records' texts
    std::vector<int32_t> m_frequencies;
    std::vector<std::vector<uint32_t>> m_byFrequency; // record indexes per frequency, time order
    std::vector<uint32_t> m_markers;
    int32_t m_lastDrawn = -1;
    std::atomic<TState> m_state {csIdle};
    std::atomic<bool> m_done {false};
    std::atomic<bool> m_cancel {false};
    std::atomic<bool> m_canceled {false};
    std::atomic<bool> m_quit {false};
    std::thread m_thread;
};
