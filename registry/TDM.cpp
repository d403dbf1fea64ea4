/*
 * Runs the configuration database: the devices and groups tables, the settings and map columns of
 * the single config row, and the ini file beside the database. The constructor opens the file and
 * reads its version, and only an accepted version loads and, at destruction, stores the map. Most
 * reads and writes run in their own FbBurst and use short-lived FbStatements. Device and group
 * operations share the private helpers ReadNth, ReadEvery, InsertRow, UpdateRow and DeleteRow, and
 * each public method supplies only its SQL and row reader.
 */
#include "registry/TDM.h"
#include "registry/DatabaseSetup.h"
#include "registry/FbStatement.h"
#include "registry/TDev.h"
#include "registry/TDeviceConfig.h"
#include "registry/TDeviceGroup.h"
#include "registry/TIniFile.h"
#include "registry/ZlibStream.h"
#include <QDebug>
#include <QFile>

namespace {

const QString kSelectDevices = QStringLiteral("select * from devices order by subpos");
const QString kSelectGroups = QStringLiteral("select * from groups order by subpos");
const QString kUpdateCommon = QStringLiteral("update config set COMMON = :COMMON");

// A device with no record is stored as 798 zero bytes, so the CONFIG column always gets a
// full-length record.
QByteArray ConfigBytes(const TDev* dev)
{
    return dev->Config() ? dev->Config()->ToBytes() : QByteArray(TDeviceConfig::Size, '\0');
}

TDeviceDescr DeviceRow(const FbStatement& q)
{
    // A stored record longer than 798 bytes is read only up to its 798th byte.
    return TDeviceDescr {q.GetInt(QStringLiteral("ID")), q.GetInt(QStringLiteral("SUBPOS")),
                         q.GetBlob(QStringLiteral("CONFIG"), TDeviceConfig::Size)};
}

// The group's whole CONFIG blob is read with no length limit, and only the decoded name is kept.
TGroupDescr GroupRow(const FbStatement& q)
{
    return TGroupDescr {q.GetInt(QStringLiteral("ID")), q.GetInt(QStringLiteral("SUBPOS")),
                        TDeviceGroup::DecodeRecord(q.GetBlob(QStringLiteral("CONFIG")))};
}

} // namespace

// An empty argument means the default database file in the program folder. The ini path, and the
// login read from it, are worked out from the chosen file.
TDM::TDM(const QString& databaseFile)
{
    const QString file = databaseFile.isEmpty() ? DatabaseSetup::ConfigDbFile(DatabaseSetup::ProgramDir()) : databaseFile;
    m_iniFile = DatabaseSetup::IniFileFor(file);
    m_db = std::make_unique<FbDatabase>(file, DatabaseSetup::Login(m_iniFile));
    m_version = DatabaseSetup::ReadVersion(*m_db);
    // The map is loaded only for the expected version, and the destructor checks the same flag
    // before writing the map back.
    m_accepted = m_version == DatabaseSetup::ConfigDbVersion;
    if (m_accepted)
        LoadMap();
}

TDM::~TDM()
{
    if (!m_accepted)
        return;
    // A database error while saving the map is logged, not thrown, because an exception may not
    // leave a destructor.
    try {
        SaveMap();
    } catch (const FbError& e) {
        qWarning().noquote() << e.Message();
    }
}

void TDM::StoreCommon(FbDatabase& db, const TCommonSettings& settings)
{
    FbStatement q(db, kUpdateCommon);
    q.SetBlob(QStringLiteral("COMMON"), settings.ToBytes());
    q.Execute();
}

// The statement and its burst live in this inner block, so they end before the ini file is read.
void TDM::LoadCommon(TCommonSettings& settings)
{
    {
        FbBurst burst(*m_db);
        FbStatement q(*m_db, QStringLiteral("select COMMON from config"));
        // When the config table has no row, settings keeps whatever it held before the call.
        if (q.Execute()) {
            // One byte more than the record is enough to tell a wrong length.
            QByteArray blob = q.GetBlob(QStringLiteral("COMMON"), TCommonSettings::Size + 1);
            // The select is closed before StoreCommon updates the same row inside this burst.
            q.Close();
            // A stored record of the wrong length is replaced by the defaults, both in the
            // database and in settings. For example, a 60-byte blob reads as 60, and a 100-byte
            // one reads as 74 because of the limit; neither equals 73.
            if (blob.size() != TCommonSettings::Size) {
                const TCommonSettings defaults;
                StoreCommon(*m_db, defaults);
                blob = defaults.ToBytes();
            }
            settings.FromBytes(blob);
        }
    }
    // A language chosen before the database was opened (kept in the ini between runs) wins;
    // the key is removed until SaveCommon writes it again.
    if (!QFile::exists(m_iniFile))
        return;
    TIniFile ini(m_iniFile);
    const QString section = QStringLiteral("Application");
    const QString key = QStringLiteral("Lang");
    if (!ini.ValueExists(section, key))
        return;
    settings.SetLang(ini.ReadString(section, key).left(5));
    // Deleting the key means a later start uses the database's language again, unless SaveCommon
    // has written the key back.
    if (!ini.DeleteKey(section, key))
        qWarning().noquote() << "Cannot write" << m_iniFile;
}

// The record is always stored first, so a false result means only the ini write failed.
bool TDM::SaveCommon(const TCommonSettings& settings)
{
    StoreCommon(*m_db, settings);
    TIniFile ini(m_iniFile);
    return ini.WriteString(QStringLiteral("Application"), QStringLiteral("Lang"), settings.Lang());
}

void TDM::LoadMap()
{
    // The map is cleared first, so a missing row, a null or empty blob, or a damaged picture all
    // leave it empty.
    m_map.clear();
    FbBurst burst(*m_db);
    FbStatement q(*m_db, QStringLiteral("select MAP from config"));
    if (!q.Execute())
        return;
    const QByteArray stored = q.GetBlob(QStringLiteral("MAP"));
    if (stored.isEmpty())
        return;
    QString why;
    // A damaged picture leaves the map empty (and so is kept as stored) instead of stopping
    // the program from starting.
    if (!ZlibDecompress(stored, m_map, &why))
        qWarning().noquote() << "The map picture stored in" << m_db->File() << "cannot be read:" << why;
}

void TDM::SaveMap()
{
    // An empty map is never written, so "Clear Map" leaves the stored picture in the database.
    if (m_map.isEmpty())
        return;
    FbStatement q(*m_db, QStringLiteral("update config set MAP = :MAP"));
    q.SetBlob(QStringLiteral("MAP"), ZlibCompress(m_map));
    q.Execute();
}

// The value is read from the column aliased CNT; callers that write cnt in lower case still match,
// because Firebird upper-cases unquoted aliases. A select that returns no row gives 0.
int TDM::Scalar(const QString& sql)
{
    FbStatement q(*m_db, sql);
    return q.Execute() ? q.GetInt(QStringLiteral("CNT")) : 0;
}

// Finds row i by running the ordered select again and calling Next i times. For i = 2: Execute
// stands on row 0, then two Next calls reach row 2. Reading every row this way costs time that
// grows with the square of the row count, which is why start-up uses ReadEvery.
template <class Row, class Read>
bool TDM::ReadNth(const QString& sql, int i, Row& row, Read read)
{
    // As the program always did: the ordered select once per row, stepping to row i.
    FbBurst burst(*m_db);
    FbStatement q(*m_db, sql);
    bool found = q.Execute();
    for (int k = 0; found && k < i; ++k)
        found = q.Next();
    // A negative i would pass the loop with the first row found, so it is refused here. An i at or
    // beyond the row count ends with found false.
    if (!found || i < 0)
        return false;
    row = read(q);
    return true;
}

template <class Row, class Read>
std::vector<Row> TDM::ReadEvery(const QString& sql, Read read)
{
    std::vector<Row> rows;
    FbBurst burst(*m_db);
    FbStatement q(*m_db, sql);
    for (bool found = q.Execute(); found; found = q.Next())
        rows.push_back(read(q));
    return rows;
}

// SUBPOS is the generator's current value plus one, computed in 64 bits so that INT32_MAX cannot
// overflow. The new ID comes back from the statement's "returning ID" clause, which leaves it in
// the current row.
int32_t TDM::InsertRow(const QString& sql, int nextId, const QByteArray& config)
{
    FbBurst burst(*m_db);
    FbStatement q(*m_db, sql);
    q.SetInt(QStringLiteral("SUBPOS"), int64_t(nextId) + 1);
    q.SetBlob(QStringLiteral("CONFIG"), config);
    q.Execute();
    return q.GetInt(QStringLiteral("ID"));
}

// The row is looked up first; a row that is gone is left alone.
bool TDM::RowExists(const QString& sql, const QString& param, int32_t id)
{
    FbStatement q(*m_db, sql);
    q.SetInt(param, id);
    return q.Execute();
}

void TDM::UpdateRow(const QString& checkSql, const QString& checkParam, const QString& sql, int32_t id, int32_t subPos,
                    const QByteArray& config)
{
    // The existence check and the change run in the same burst. An ID that is no longer in the
    // table makes the call return without error.
    FbBurst burst(*m_db);
    if (!RowExists(checkSql, checkParam, id))
        return;
    FbStatement q(*m_db, sql);
    q.SetInt(QStringLiteral("SUBPOS"), subPos);
    q.SetBlob(QStringLiteral("CONFIG"), config);
    q.SetInt(QStringLiteral("OLD_ID"), id);
    q.Execute();
}

void TDM::DeleteRow(const QString& checkSql, const QString& checkParam, const QString& sql, int32_t id)
{
    FbBurst burst(*m_db);
    if (!RowExists(checkSql, checkParam, id))
        return;
    FbStatement q(*m_db, sql);
    q.SetInt(QStringLiteral("ID"), id);
    q.Execute();
}

int TDM::DeviceCount()
{
    return Scalar(QStringLiteral("select count(ID) as CNT from devices"));
}

bool TDM::ReadDevice(int i, TDeviceDescr& descr)
{
    return ReadNth(kSelectDevices, i, descr, DeviceRow);
}

std::vector<TDeviceDescr> TDM::ReadAllDevices()
{
    return ReadEvery<TDeviceDescr>(kSelectDevices, DeviceRow);
}

void TDM::InsertDevice(TDev* dev)
{
    // NextDeviceID runs GEN_ID with step 0, which reads the generator without moving it; the
    // insert itself assigns the real ID.
    dev->ID = InsertRow(QStringLiteral("insert into DEVICES (SUBPOS, CONFIG)\nvalues (:SUBPOS, :CONFIG) returning ID"),
                        NextDeviceID(), ConfigBytes(dev));
    // Only the object's SubPos takes the new ID. The row keeps the SUBPOS written by the insert,
    // which is the generator value plus one.
    dev->SetSubPos(dev->ID);
}

void TDM::UpdateDevice(TDev* dev)
{
    UpdateRow(QStringLiteral("select ID from DEVICES where ID=:DID"), QStringLiteral("DID"),
              QStringLiteral("update DEVICES set SUBPOS = :SUBPOS, CONFIG = :CONFIG where ID = :OLD_ID"), dev->ID, dev->SubPos(),
              ConfigBytes(dev));
}

void TDM::DeleteDevice(TDev* dev)
{
    DeleteRow(QStringLiteral("select ID from DEVICES where ID=:DID"), QStringLiteral("DID"),
              QStringLiteral("delete from DEVICES where ID = :ID"), dev->ID);
}

int TDM::MaxDeviceSubPos()
{
    return Scalar(QStringLiteral("select max(SUBPOS) as CNT from devices"));
}

int TDM::NextDeviceID()
{
    return Scalar(QStringLiteral("select GEN_ID(gen_devices_id,0) as cnt FROM RDB$DATABASE"));
}

int TDM::GroupCount()
{
    return Scalar(QStringLiteral("select count(ID) as CNT from groups"));
}

bool TDM::ReadGroup(int i, TGroupDescr& descr)
{
    return ReadNth(kSelectGroups, i, descr, GroupRow);
}

std::vector<TGroupDescr> TDM::ReadAllGroups()
{
    return ReadEvery<TGroupDescr>(kSelectGroups, GroupRow);
}

void TDM::InsertGroup(TDeviceGroup* group)
{
    group->ID = InsertRow(QStringLiteral("insert into GROUPS (SUBPOS, CONFIG)\nvalues (:SUBPOS, :CONFIG) returning ID"),
                          NextGroupID(), TDeviceGroup::EncodeRecord(group->Name));
    // As with devices, only the object's SubPos is set to the new ID, not the stored row.
    group->SubPos = group->ID;
}

void TDM::UpdateGroup(TDeviceGroup* group)
{
    UpdateRow(QStringLiteral("select ID from GROUPS where ID=:GID"), QStringLiteral("GID"),
              QStringLiteral("update GROUPS set SUBPOS = :SUBPOS, CONFIG = :CONFIG where ID = :OLD_ID"), group->ID, group->SubPos,
              TDeviceGroup::EncodeRecord(group->Name));
}

void TDM::DeleteGroup(TDeviceGroup* group)
{
    DeleteRow(QStringLiteral("select ID from GROUPS where ID=:GID"), QStringLiteral("GID"),
              QStringLiteral("delete from GROUPS where ID = :ID"), group->ID);
}

int TDM::NextGroupID()
{
    return Scalar(QStringLiteral("select GEN_ID(gen_groups_id,0) as cnt FROM RDB$DATABASE"));
}
