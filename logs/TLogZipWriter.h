#pragma once
// A ZIP archive of log files written with libzip, one deflated entry per file, and read back
// before anyone relies on it. Contents are fetched one at a time while the archive is written,
// so an archive of many logs never holds them all in memory. Entry names are stored as given
// (8-bit, without the UTF-8 flag).
#include "logs/TMaintenanceTask.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class TLogZipWriter {
public:
    struct TEntry {
        QByteArray Name; // 8-bit name as stored
        qint64 Size = 0; // length of the content the fetch will give
    };
    // Gives entry index's content, or false with a reason.
    using TFetch = std::function<bool(int index, QByteArray& content, QString& error)>;

    // Writes a new file (never over an existing one); progress gets label(index) for each entry
    // as it is read. Returns false with Error() set; Cancelled() when the progress asked to stop.
    // On any failure no file is left behind.
    bool Write(const QString& file, const std::vector<TEntry>& entries, const TFetch& fetch, const TMaintenanceProgress& progress,
               const std::function<QString(int index)>& label);
    // Opens the written file again and reads every entry: the names, the lengths and the CRC-32
    // of each content must be those written, and libzip's own checks must pass.
    bool Verify(const QString& file, const std::vector<TEntry>& entries);

    const QString& Error() const { return m_error; }
    bool Cancelled() const { return m_cancelled; }

private:
    struct Source;
    QString m_error;
    bool m_cancelled = false;
    std::vector<uint32_t> m_crcs; // CRC-32 of each entry's content as written
};
