#pragma once
// The configuration data module: conf/qm7100.FDB with the device registry, the groups, the
// program settings record and the map picture. Opens the file at creation and checks its
// version; at destruction stores the map picture (when the version was accepted) and closes.
// Errors of the database layer are not caught here: they reach the caller as FbError.
#include "registry/FbDatabase.h"
#include "registry/TCommonSettings.h"
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class TDev;
class TDeviceGroup;

struct TDeviceDescr {
    int32_t ID = 0;
    int32_t SubPos = 0;
    QByteArray Config; // at most 798 bytes, as stored
};

struct TGroupDescr {
    int32_t ID = 0;
    int32_t SubPos = 0;
    QString Name;
};

class TDM {
public:
    // Opens the file (the program folder's conf/qm7100.FDB by default). A missing, locked or
    // damaged file throws FbError naming it; nothing is changed then.
    explicit TDM(const QString& databaseFile = QString());
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Read before any other use: only an accepted version may be used further.
    bool VersionAccepted() const { return m_accepted; }
    int DbVersion() const { return m_version; }
    const QString& IniFile() const { return m_iniFile; }
    FbDatabase& Database() { return *m_db; }

    // The map picture, uncompressed, as the map reads it; "New Map" replaces it, "Clear Map"
    // empties it (an empty picture is not written, so the stored one stays).
    QByteArray& Map() { return m_map; }

    void LoadCommon(TCommonSettings& settings);
    // False when the language could not be written to the ini file (the record is stored).
    bool SaveCommon(const TCommonSettings& settings);
    void LoadMap();
    void SaveMap();

    int DeviceCount();
    bool ReadDevice(int i, TDeviceDescr& descr);
    void InsertDevice(TDev* dev);
    void UpdateDevice(TDev* dev);
    void DeleteDevice(TDev* dev);
    int MaxDeviceSubPos();
    int NextDeviceID();

    int GroupCount();
    bool ReadGroup(int i, TGroupDescr& descr);
    void InsertGroup(TDeviceGroup* group);
    void UpdateGroup(TDeviceGroup* group);
    void DeleteGroup(TDeviceGroup* group);
    int NextGroupID();

    // Start-up reads: every row in one pass of the same ordered select that ReadDevice and
    // ReadGroup run once per row, so the rows and their order are the same.
    std::vector<TDeviceDescr> ReadAllDevices();
    std::vector<TGroupDescr> ReadAllGroups();

    // "update config set COMMON = :COMMON" with the 73 bytes.
    static void StoreCommon(FbDatabase& db, const TCommonSettings& settings);

private:
    int Scalar(const QString& sql);
    template <class Row, class Read> bool ReadNth(const QString& sql, int i, Row& row, Read read);
    template <class Row, class Read> std::vector<Row> ReadEvery(const QString& sql, Read read);
    int32_t InsertRow(const QString& sql, int nextId, const QByteArray& config);
    bool RowExists(const QString& sql, const QString& param, int32_t id);
    void UpdateRow(const QString& checkSql, const QString& checkParam, const QString& sql, int32_t id, int32_t subPos,
                   const QByteArray& config);
    void DeleteRow(const QString& checkSql, const QString& checkParam, const QString& sql, int32_t id);

    QString m_iniFile;
    std::unique_ptr<FbDatabase> m_db;
    int m_version = 0;
    bool m_accepted = false;
    QByteArray m_map;
};
