/*
 * Keeps receivers' log files in a database and gives them back for browsing, reading and upkeep.
 * Opening reads the schema version, and only an exact match makes the manager usable and builds
 * its two browse queries; every public operation checks that state first and returns early without
 * it. A log is keyed by serial, year, month, day and file name, stored zlib-compressed with its
 * uncompressed size, and checked against that size when read back. Storage times are local
 * milliseconds counted from the day constant below, and the browse rows get display fields
 * computed in CalcFields.
 */
#include "logs/TDMLogMgr.h"
#include "link/TextLocale.h"
#include "link/Translate.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbAtomic.h"
#include "registry/FbStatement.h"
#include "registry/ZlibStream.h"
#include <QLocale>

namespace {

// Any statement built with this clause must be bound with BindKey, which fills the same five
// parameters.
const QString kKeyWhere = QStringLiteral("WHERE (SERIAL = :SERIAL) AND (DY = :DY) AND (DM = :DM) AND (DD = :DD) AND (FNAME = :FNAME)");
const QString kUpdateCommon = QStringLiteral("update config set COMMON = :COMMON");
// Day zero of the stored time: one day and 500 ms after its midnight is stored as 86400000 + 500 =
// 86400500.
const QDate kDayOne(1899, 12, 31);
constexpr int64_t kMsPerDay = 86400000;

void BindKey(FbStatement& q, const TLogKey& key)
{
    q.SetString(QStringLiteral("SERIAL"), key.Serial);
    q.SetInt(QStringLiteral("DY"), key.Year);
    q.SetInt(QStringLiteral("DM"), key.Month);
    q.SetInt(QStringLiteral("DD"), key.Day);
    q.SetString(QStringLiteral("FNAME"), key.FileName);
}

// Only marked for translation here; CalcFields translates them through m_tr when it builds each
// row.
const char* const kMonths[12] = {N_("Jan"), N_("Feb"), N_("Mar"), N_("Apr"), N_("May"), N_("Jun"), N_("Jul"), N_("Aug"), N_("Sep"), N_("Oct"), N_("Nov"), N_("Dec")};

} // namespace

const char* LogMonthAbbreviation(int month)
{
    // A month outside 1..12 gives null, which CalcFields shows as "---".
    return month >= 1 && month <= 12 ? kMonths[month - 1] : nullptr;
}

const char* const TDMLogMgr::IncompatibleText = N_("Incompatible DataBase!");

int64_t MdtcrFromLocal(const QDateTime& local)
{
    // Wall-clock date and time only; no time zone goes into the value.
    return kDayOne.daysTo(local.date()) * kMsPerDay + local.time().msecsSinceStartOfDay();
}

QDateTime LocalFromMdtcr(int64_t mdtcr)
{
    // Rounds toward minus infinity so the millisecond part is never negative: -1 gives days = -1
    // and ms = 86399999, the last millisecond before day zero.
    const int64_t days = mdtcr >= 0 ? mdtcr / kMsPerDay : -((-mdtcr + kMsPerDay - 1) / kMsPerDay);
    const int ms = int(mdtcr - days * kMsPerDay);
    return QDateTime(kDayOne.addDays(days), QTime::fromMSecsSinceStartOfDay(ms));
}

// Opens at once; on a version mismatch the object still exists but is not usable.
TDMLogMgr::TDMLogMgr(const TLogDbLocation& location, TTranslator tr)
    : m_location(location)
    , m_tr(std::move(tr))
{
    Open();
}

TDMLogMgr::~TDMLogMgr()
{
    Close();
}

void TDMLogMgr::Open()
{
    Close();
    m_db = std::make_unique<FbDatabase>(m_location.Name, m_location.Login);
    m_version = DatabaseSetup::ReadVersion(*m_db);
    // The queries are built only for a usable database, so m_logs stays null otherwise.
    m_usable = m_version == Version;
    if (m_usable)
        MakeQueries();
}

// Keeps the database and query objects so Resume can reattach rather than reopen.
void TDMLogMgr::Suspend()
{
    if (!m_db || !m_db->Attached())
        return;
    if (m_logs)
        m_logs->Close();
    if (m_logsM)
        m_logsM->Close();
    m_usable = false;
    m_db->Detach();
}

void TDMLogMgr::Resume()
{
    if (!m_db) {
        Open();
        return;
    }
    m_db->Reattach();
    m_version = DatabaseSetup::ReadVersion(*m_db);
    m_usable = m_version == Version;
    // Queries kept from before a Suspend are not rebuilt.
    if (m_usable && !m_logs)
        MakeQueries();
}

void TDMLogMgr::MakeQueries()
{
    // The lambda holds this, so the queries must not outlive the manager; Close resets them first.
    const auto calc = [this](const TBrowseQuery& q, std::vector<QVariant>& row) { CalcFields(q, row); };
    const QStringList calcNames {QStringLiteral("_MDTCR"), QStringLiteral("_DATE"), QStringLiteral("_LSIZE"), QStringLiteral("_NAME")};
    // The files themselves are read one at a time by ID, never with the whole list.
    m_logs = std::make_unique<TBrowseQuery>(
        *m_db,
        QStringList {QStringLiteral("select SERIAL, DY, DM, DD, FNAME, LSIZE, MDTCR, DNAME, ID from LOGS"), QStringLiteral("WHERE 1=1"),
                     QStringLiteral("ORDER BY SERIAL, DY, DM, DD, FNAME")},
        calcNames, calc);
    // A second query with the same SQL as m_logs, giving a cursor of its own.
    m_logsM = std::make_unique<TBrowseQuery>(
        *m_db,
        QStringList {QStringLiteral("select SERIAL, DY, DM, DD, FNAME, LSIZE, MDTCR, DNAME, ID from LOGS"), QStringLiteral("WHERE 1=1"),
                     QStringLiteral("ORDER BY SERIAL, DY, DM, DD, FNAME")},
        calcNames, calc);
}

void TDMLogMgr::Close()
{
    // The queries are dropped before the database they were built on.
    m_logs.reset();
    m_logsM.reset();
    m_db.reset();
    m_usable = false;
}

void TDMLogMgr::CalcFields(const TBrowseQuery& q, std::vector<QVariant>& row) const
{
    // Looks fields up by name through the query, so every calculated name must be one of the
    // query's fields.
    const auto at = [&](const char* name) -> QVariant& { return row[size_t(q.FieldIndex(QString::fromLatin1(name)))]; };
    const QDateTime stored = LocalFromMdtcr(at("MDTCR").toLongLong());
    const QLocale locale = TextLocale();
    at("_MDTCR") = locale.toString(stored.date(), QLocale::ShortFormat) + u' ' + locale.toString(stored.time(), QLocale::ShortFormat);
    const int month = at("DM").toInt();
    const char* abbreviation = LogMonthAbbreviation(month);
    const QString monthName = abbreviation ? m_tr(abbreviation) : QStringLiteral("---");
    // "%.2d" pads the day to two digits, so 5 becomes 05.
    at("_DATE") = QString::asprintf("%.2d %s %d", at("DD").toInt(), monthName.toUtf8().constData(), at("DY").toInt());
    // An LSIZE of 1536 shows as "1.50 KB".
    at("_LSIZE") = QString::asprintf("%.2f KB", at("LSIZE").toDouble() / 1024.0);
    at("_NAME") = QStringLiteral("[%1] %2").arg(at("SERIAL").toString(), at("DNAME").toString().left(255));
}

bool TDMLogMgr::ReadSettings(TLogMgrSettings& record)
{
    if (!Usable())
        return false;
    FbBurst burst(*m_db);
    FbStatement q(*m_db, QStringLiteral("select COMMON from config"));
    if (!q.Execute())
        return false;
    // The limit is one above Size so a longer stored blob cannot pass the size check below.
    QByteArray blob = q.GetBlob(QStringLiteral("COMMON"), TLogMgrSettings::Size + 1);
    q.Close();
    // A missing or wrong-length blob is replaced by the defaults, which are written back and
    // returned.
    if (blob.size() != TLogMgrSettings::Size) {
        const TLogMgrSettings defaults;
        WriteSettings(defaults);
        blob = defaults.ToBytes();
    }
    record.FromBytes(blob);
    return true;
}

void TDMLogMgr::WriteSettings(const TLogMgrSettings& record)
{
    if (!Usable())
        return;
    // The update has no WHERE, so it sets COMMON on every config row.
    FbStatement q(*m_db, kUpdateCommon);
    q.SetBlob(QStringLiteral("COMMON"), record.ToBytes());
    q.Execute();
}

int32_t TDMLogMgr::StoreLog(const TLogKey& key, const QString& deviceName, const QByteArray& data, const QDateTime& storedAt)
{
    if (!Usable())
        return -1;
    FbBurst burst(*m_db);
    // A matching row is updated in place and keeps its ID and device name; otherwise a new row is
    // inserted.
    FbStatement find(*m_db, QStringLiteral("select ID from LOGS ") + kKeyWhere);
    BindKey(find, key);
    const bool exists = find.Execute();
    const int32_t id = exists ? find.GetInt(QStringLiteral("ID")) : -1;
    find.Close();

    // LSIZE records the uncompressed length, which ReadLog compares after inflating.
    const QByteArray packed = ZlibCompress(data);
    const int64_t mdtcr = MdtcrFromLocal(storedAt);
    if (exists) {
        FbStatement q(*m_db, QStringLiteral("update LOGS set SERIAL = :SERIAL, DY = :DY, DM = :DM, DD = :DD, FNAME = :FNAME, "
                                            "LFILE = :LFILE, LSIZE = :LSIZE, FLAGS = 1, MDTCR = :MDTCR\n")
                                 + kKeyWhere);
        BindKey(q, key);
        q.SetBlob(QStringLiteral("LFILE"), packed);
        q.SetInt(QStringLiteral("LSIZE"), data.size());
        // An existing row gets FLAGS 1; a new row gets FLAGS 0.
        q.SetInt(QStringLiteral("MDTCR"), mdtcr);
        q.Execute();
        return id;
    }
    FbStatement q(*m_db, QStringLiteral("INSERT INTO LOGS(SERIAL, DNAME, DY, DM, DD, FNAME, LFILE, LSIZE, FLAGS, MDTCR)\n"
                                        "values (:SERIAL, :DNAME, :DY, :DM, :DD, :FNAME, :LFILE, :LSIZE, 0, :MDTCR) returning ID"));
    BindKey(q, key);
    // Device names are cut to 255 characters here, in RenameDevice and in the display name.
    q.SetString(QStringLiteral("DNAME"), deviceName.left(255));
    q.SetBlob(QStringLiteral("LFILE"), packed);
    q.SetInt(QStringLiteral("LSIZE"), data.size());
    q.SetInt(QStringLiteral("MDTCR"), mdtcr);
    q.Execute();
    return q.GetInt(QStringLiteral("ID"));
}

TLogLookup TDMLogMgr::FindLog(const TLogKey& key)
{
    // With no matching row the ID and size stay at TLogLookup's defaults.
    TLogLookup r;
    if (!Usable())
        return r;
    FbStatement q(*m_db, QStringLiteral("select ID, LSIZE from LOGS ") + kKeyWhere);
    BindKey(q, key);
    if (q.Execute()) {
        r.ID = q.GetInt(QStringLiteral("ID"));
        r.Size = q.GetInt(QStringLiteral("LSIZE"));
    }
    return r;
}

bool TDMLogMgr::ShouldDownload(const TLogKey& key, int64_t remoteSize)
{
    if (!Usable())
        return true;
    const TLogLookup found = FindLog(key);
    // Downloads unless a stored copy exists and is at least as long: stored 1000 against remote
    // 1200 gives true. An unusable database also gives true.
    return !(found.ID >= 0 && found.Size >= remoteSize);
}

namespace {

TStoredLog RowOf(const FbStatement& q)
{
    TStoredLog r;
    r.ID = q.GetInt(QStringLiteral("ID"));
    r.Key = TLogKey {q.GetString(QStringLiteral("SERIAL")), q.GetInt(QStringLiteral("DY")), q.GetInt(QStringLiteral("DM")),
                     q.GetInt(QStringLiteral("DD")), q.GetString(QStringLiteral("FNAME"))};
    r.DeviceName = q.GetString(QStringLiteral("DNAME"));
    r.Size = q.GetInt(QStringLiteral("LSIZE"));
    // Only a statement that selected MDTCR fills StoredAt.
    if (q.ColumnIndex(QStringLiteral("MDTCR")) >= 0)
        r.StoredAt = LocalFromMdtcr(q.GetInt64(QStringLiteral("MDTCR")));
    return r;
}

} // namespace

TStoredLog TDMLogMgr::ReadLog(int32_t id)
{
    TStoredLog r;
    r.ID = id;
    if (!Usable()) {
        r.Error = Tr(IncompatibleText);
        return r;
    }
    FbStatement q(*m_db, QStringLiteral("select ID, SERIAL, DNAME, DY, DM, DD, FNAME, LFILE, LSIZE, MDTCR from LOGS where ID = :ID"));
    q.SetInt(QStringLiteral("ID"), id);
    if (!q.Execute()) {
        r.Error = QStringLiteral("no stored log has ID %1").arg(id);
        return r;
    }
    r = RowOf(q);
    // On either failure Data is cleared, so a caller gets an Error and never partial content.
    const int32_t size = r.Size;
    QString why;
    if (!ZlibDecompress(q.GetBlob(QStringLiteral("LFILE")), r.Data, &why)) {
        r.Error = QStringLiteral("the stored file does not inflate (%1)").arg(why);
        r.Data.clear();
    } else if (r.Data.size() != size) {
        r.Error = QStringLiteral("the stored file inflates to %1 bytes, not the %2 recorded").arg(r.Data.size()).arg(size);
        r.Data.clear();
    }
    return r;
}

std::vector<TStoredLog> TDMLogMgr::SelectLogs(const TWhereClause& where)
{
    std::vector<TStoredLog> rows;
    if (!Usable())
        return rows;
    // where.Sql is placed as it is between the select and the ORDER BY, and its parameters are
    // bound by BindWhere.
    FbStatement q(*m_db, QStringLiteral("select ID, SERIAL, DNAME, DY, DM, DD, FNAME, LSIZE, MDTCR from LOGS\n") + where.Sql
                             + QStringLiteral("\nORDER BY SERIAL, DY, DM, DD, FNAME"));
    BindWhere(q, where);
    for (bool more = q.Execute(); more; more = q.Next())
        rows.push_back(RowOf(q));
    return rows;
}

std::vector<std::pair<QString, QString>> TDMLogMgr::MergeEqualDevices()
{
    std::vector<std::pair<QString, QString>> applied;
    if (!Usable())
        return applied;
    // Every serial's new name, or none of them.
    FbAtomic atomic(*m_db);
    std::vector<std::pair<QString, QString>> pairs;
    {
        FbStatement q(*m_db, QStringLiteral("select distinct SERIAL, DNAME from LOGS order by SERIAL, MDTCR"));
        for (bool more = q.Execute(); more; more = q.Next())
            pairs.emplace_back(q.GetString(QStringLiteral("SERIAL")), q.GetString(QStringLiteral("DNAME")));
    }
    QStringList seen;
    // The first pair seen for a serial is kept; each later pair renames all of that serial's rows,
    // so the last name in the order wins. Pairs (A, "x"), (A, "y") rename A to "y" and return (A,
    // "y").
    for (const auto& [serial, name] : pairs) {
        if (seen.contains(serial)) {
            RenameDevice(serial, name);
            applied.emplace_back(serial, name);
        } else {
            seen << serial;
        }
    }
    atomic.Commit();
    return applied;
}

void TDMLogMgr::RenameDevice(const QString& serial, const QString& name)
{
    if (!Usable())
        return;
    FbAtomic atomic(*m_db);
    FbStatement q(*m_db, QStringLiteral("update LOGS set DNAME = :DNAME where SERIAL = :SERIAL"));
    q.SetString(QStringLiteral("DNAME"), name.left(255));
    q.SetString(QStringLiteral("SERIAL"), serial);
    q.Execute();
    atomic.Commit();
}

void TDMLogMgr::DeleteLog(int32_t id)
{
    if (!Usable())
        return;
    // The result of Execute is not checked; an unknown ID leaves the table unchanged.
    FbStatement q(*m_db, QStringLiteral("Delete from LOGS\nWHERE ID = :ID"));
    q.SetInt(QStringLiteral("ID"), id);
    q.Execute();
}
