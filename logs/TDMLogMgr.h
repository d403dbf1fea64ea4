#pragma once
// The log data module: the log database (conf/LOGMGR.FDB, or a shared one on a Firebird
// server), its version check, the log manager's settings record, storing and finding
// downloaded files, the two browsing queries and the device-name maintenance. Every use but
// opening is skipped while the database is not usable (another version). Statement errors are
// not caught here: they reach the caller as FbError.
#include "logs/LogDbLocation.h"
#include "logs/TBrowseQuery.h"
#include "logs/TLogMgrSettings.h"
#include "monitor/TTranslator.h"
#include <QDateTime>
#include <memory>

// The key of one stored file.
struct TLogKey {
    QString Serial;
    int Year = 0;
    int Month = 0; // 0 when the remote month folder was not recognised
    int Day = 0;
    QString FileName;
};

struct TLogLookup {
    int32_t ID = -1;
    int32_t Size = -1; // LSIZE; both -1 when no row exists
};

// One stored file read back.
struct TStoredLog {
    int32_t ID = -1;
    TLogKey Key;
    QString DeviceName;
    int32_t Size = 0;      // LSIZE
    QDateTime StoredAt;    // MDTCR as local time
    QByteArray Data;
    QString Error; // empty when the blob inflated to exactly LSIZE bytes
    bool Ok() const { return Error.isEmpty(); }
};

// Milliseconds from 1899-12-31 00:00 (the date-time 1.0) to a local time, and back.
int64_t MdtcrFromLocal(const QDateTime& local);
QDateTime LocalFromMdtcr(int64_t mdtcr);
// "Jan" ... "Dec", untranslated (file and archive names); null outside 1..12.
const char* LogMonthAbbreviation(int month);

class TDMLogMgr {
public:
    static constexpr int Version = 1;
    static const char* const IncompatibleText; // "Incompatible DataBase!"

    // Opens at once (Open). A missing, locked or damaged database throws FbError.
    explicit TDMLogMgr(const TLogDbLocation& location, TTranslator tr = Tr);
    ~TDMLogMgr();
    TDMLogMgr(const TDMLogMgr&) = delete;
    TDMLogMgr& operator=(const TDMLogMgr&) = delete;

    void Open();
    void Close();
    // Lets go of the file while a clean-up rebuilds it. The browsing queries stay (closed), so
    // filters over them outlive the rebuild; Resume attaches again and checks the version.
    void Suspend();
    void Resume();
    bool IsOpen() const { return m_db != nullptr; }
    bool Usable() const { return m_db && m_usable; }
    int DbVersion() const { return m_version; }
    const TLogDbLocation& Location() const { return m_location; }
    FbDatabase& Database() { return *m_db; }

    // False (record untouched) when unusable or without a config row. A stored record of
    // another length is replaced by the defaults, which are written back.
    bool ReadSettings(TLogMgrSettings& record);
    void WriteSettings(const TLogMgrSettings& record);
    static void DefaultSettings(TLogMgrSettings& record) { record.SetDefaults(); }

    // Insert, or replace the file under the same key (FLAGS 1, ID and DNAME kept). Returns the
    // row's ID, -1 when unusable. storedAt is the local time of storing.
    int32_t StoreLog(const TLogKey& key, const QString& deviceName, const QByteArray& data,
                     const QDateTime& storedAt = QDateTime::currentDateTime());
    TLogLookup FindLog(const TLogKey& key);
    // The download decision: fetch unless a row of at least the remote size is stored.
    bool ShouldDownload(const TLogKey& key, int64_t remoteSize);

    // The browsing queries of the Filter and Maintenance pages, with the calculated fields
    // _MDTCR, _DATE, _LSIZE and _NAME. Null while unusable.
    TBrowseQuery* Logs() { return m_logs.get(); }
    TBrowseQuery* LogsM() { return m_logsM.get(); }

    // The stored file of a row; a blob that does not inflate to LSIZE bytes comes back with
    // Error set and no data.
    TStoredLog ReadLog(int32_t id);
    // Every row the clause lets through, in browsing order, without reading the files.
    std::vector<TStoredLog> SelectLogs(const TWhereClause& where);

    // Merge and rename change every name they touch or, on a failure, none.
    // Merge Equal Devices: every serial takes the name of its last pair. Returns the
    // (serial, name) pairs applied, in order.
    std::vector<std::pair<QString, QString>> MergeEqualDevices();
    void RenameDevice(const QString& serial, const QString& name);
    void DeleteLog(int32_t id);

private:
    void MakeQueries();
    void CalcFields(const TBrowseQuery& q, std::vector<QVariant>& row) const;

    TLogDbLocation m_location;
    TTranslator m_tr;
    std::unique_ptr<FbDatabase> m_db;
    std::unique_ptr<TBrowseQuery> m_logs;
    std::unique_ptr<TBrowseQuery> m_logsM;
    int m_version = 0;
    bool m_usable = false;
};
