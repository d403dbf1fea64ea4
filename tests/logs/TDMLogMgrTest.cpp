/*
 * Exercises TDMLogMgr against a fresh embedded log database made for each test, and TDataSetFilter
 * over its browsing queries. The fixture creates the database in SetUp and offers Exec and Scalar.
 * These run SQL on a second attachment, so tests can damage or inspect rows without going through
 * the module. Tests cover the millisecond timestamp, refusal of another schema version, the
 * fixed-size settings record and its repair, storing, replacing and reading compressed logs, and
 * the calculated browse fields. They also cover cascading filter lists that pass values as
 * parameters, even for names full of quotes.
 */
#include "logs/TDMLogMgr.h"
#include "logs/TDataSetFilter.h"
#include "registry/FbStatement.h"
#include "registry/TempDatabases.h"
#include "registry/ZlibStream.h"
#include <gtest/gtest.h>

namespace {

// Holds single and double quotes, a statement separator and a comment marker. Pasting this text
// into SQL would break or change the statement, so tests use it as a device name and in a serial
// to show that values travel as parameters.
const QString kHostile = QStringLiteral("O'Brien\"; DROP TABLE LOGS;--");

class TDMLogMgrTest : public ::testing::Test {
protected:
    // Each test gets a new log database, so IDs and row counts start from an empty LOGS table.
    void SetUp() override { tmp.CreateLogDb(); }

    TLogDbLocation Location() const { return TLogDbLocation::Embedded(tmp.Dir()); }

    // Statements behind the module's back, on a second attachment.
    void Exec(const QString& sql, const QByteArray& blob = QByteArray(), bool withBlob = false)
    {
        // Callers that bind the :B parameter pass the bytes with withBlob true; plain updates
        // leave both defaults.
        tmp.Exec(tmp.LogDb(), sql, blob, withBlob);
    }
    QVariant Scalar(const QString& sql)
    {
        // Opens its own attachment on each call and returns the first column as a string. It
        // returns a null QVariant when the statement fails or the value is NULL; callers convert
        // with toInt or toLongLong.
        auto db = tmp.Open(tmp.LogDb());
        FbStatement q(*db, sql);
        if (!q.Execute())
            return QVariant();
        return q.IsNull(q.ColumnName(0)) ? QVariant() : QVariant(q.GetString(q.ColumnName(0)));
    }

    TempDatabases tmp;
};

TLogKey Key(const QString& serial, int y, int m, int d, const QString& name = QStringLiteral("05.log"))
{
    return TLogKey {serial, y, m, d, name};
}

QStringList Items(TDataSetFilter& f, int part)
{
    // Assumes the part was added with a TListAdapter, as every test here does; the static_cast
    // does no check.
    return static_cast<TListAdapter*>(f.Part(part).Adapter.get())->Items();
}

TListAdapter& List(TDataSetFilter& f, int part)
{
    return *static_cast<TListAdapter*>(f.Part(part).Adapter.get());
}

} // namespace

TEST(LogMdtcr, CountsMillisecondsFromDayOne)
{
    const QDateTime t(QDate(2013, 1, 5), QTime(12, 0));
    // The count is in milliseconds from 1899-12-31 midnight local time, as the last check shows.
    // 2013-01-05 is 41278 days later, and 41278 × 86400000 plus 12 hours (43200000) gives
    // 3566462400000.
    EXPECT_EQ(MdtcrFromLocal(t), 3566462400000LL);
    EXPECT_EQ(LocalFromMdtcr(3566462400000LL), t);
    EXPECT_EQ(MdtcrFromLocal(QDateTime(QDate(1899, 12, 31), QTime(0, 0))), 0);
}

TEST_F(TDMLogMgrTest, AnotherVersionIsRefusedAndLeftAlone)
{
    TempDatabases old;
    QString script = DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql")));
    // Only the DBVER value in the schema script changes, giving a well-formed database of version
    // 2.
    script.replace(QStringLiteral("DBVER = 1"), QStringLiteral("DBVER = 2"));
    DatabaseSetup::CreateLogDb(old.LogDb(), old.Login(), script);
    {
        TDMLogMgr dm(TLogDbLocation::Embedded(old.Dir()));
        // The module still attaches and reports the version but refuses all work. Reads return
        // false or -1 and leave their output untouched, writes do nothing, and Logs is null.
        EXPECT_TRUE(dm.IsOpen());
        EXPECT_FALSE(dm.Usable());
        EXPECT_EQ(dm.DbVersion(), 2);
        EXPECT_STREQ(TDMLogMgr::IncompatibleText, "Incompatible DataBase!");
        TLogMgrSettings s;
        s.SetWidth(1);
        EXPECT_FALSE(dm.ReadSettings(s));
        EXPECT_EQ(s.Width(), 1);
        // WriteSettings on an unusable database must store nothing; the COMMON check after the
        // block depends on this.
        dm.WriteSettings(TLogMgrSettings());
        EXPECT_EQ(dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 5), QStringLiteral("n"), "data"), -1);
        EXPECT_EQ(dm.FindLog(Key(QStringLiteral("S1"), 2013, 1, 5)).ID, -1);
        EXPECT_TRUE(dm.ShouldDownload(Key(QStringLiteral("S1"), 2013, 1, 5), 10));
        EXPECT_EQ(dm.Logs(), nullptr);
        EXPECT_FALSE(dm.ReadLog(1).Ok());
    }
    // dm is destroyed at the end of the block. A fresh attachment then finds no LOGS rows and a
    // NULL COMMON, so the refused database was left unchanged.
    auto db = old.Open(old.LogDb());
    FbStatement q(*db, QStringLiteral("select (select count(*) from LOGS) as N, COMMON from config"));
    ASSERT_TRUE(q.Execute());
    EXPECT_EQ(q.GetInt(QStringLiteral("N")), 0);
    EXPECT_TRUE(q.IsNull(QStringLiteral("COMMON"))) << "nothing written";
}

TEST_F(TDMLogMgrTest, SettingsRecordDefaultsAndRepair)
{
    TLogMgrSettings d;
    const QByteArray b = d.ToBytes();
    // The record is always 132 bytes. The default's first four bytes are fixed, and width and
    // height default to 800 by 540.
    ASSERT_EQ(b.size(), 132);
    EXPECT_EQ(b.left(4), QByteArray("\x01\x00\x01\x01", 4));
    EXPECT_EQ(d.Width(), 800);
    EXPECT_EQ(d.Height(), 540);
    EXPECT_EQ(b.mid(4, 8), QByteArray(8, '\0'));
    EXPECT_EQ(b.at(20), 0);
    // Each case is a visual entry index with its default colour and shown flag.
    const struct {
        int entry;
        uint32_t color;
        bool shown;
    } visuals[] = {{0, 0x00FFFFFF, false}, {1, 0x000000FF, true}, {3, 0x007F7FFF, false}, {5, 0x00007FFF, true},
                   {9, 0x00FFCCFF, false}, {13, 0, false},        {15, 0x00FF0000, false}, {16, 0x00FFFFFF, false},
                   {17, 0xFF00000F, true}, {19, 0x00008000, true}, {21, 1, true}};
    for (const auto& v : visuals) {
        EXPECT_EQ(d.VisualColor(v.entry), v.color) << v.entry;
        EXPECT_EQ(d.VisualShown(v.entry), v.shown) << v.entry;
    }
    // Entry 17's colour is 0xFF00000F. With entries five bytes apart from offset 21, its first
    // byte is at 21 + 85 = 106, and little-endian order puts the low byte 0x0F there.
    EXPECT_EQ(uint8_t(b.at(21 + 5 * 17)), 0x0F) << "little-endian colour";
    EXPECT_EQ(b.at(131), 1);

    TDMLogMgr dm(Location());
    ASSERT_TRUE(dm.Usable());
    // A NULL record and records one byte short or long are all treated as damaged. ReadSettings
    // still succeeds, replaces the caller's width of 5 with the defaults and writes the 132
    // default bytes back to config.
    for (int len : {0, 131, 133}) {
        if (len == 0)
            Exec(QStringLiteral("update config set COMMON = null"));
        else
            Exec(QStringLiteral("update config set COMMON = :B"), QByteArray(len, '\x07'), true);
        TLogMgrSettings s;
        s.SetWidth(5);
        ASSERT_TRUE(dm.ReadSettings(s));
        EXPECT_EQ(s.ToBytes(), b) << len;
        EXPECT_EQ(Scalar(QStringLiteral("select octet_length(COMMON) from config")).toInt(), 132) << "written back";
    }
    TLogMgrSettings mine;
    mine.SetWidth(1234);
    // A changed width and colour must survive a write and a read byte for byte.
    mine.SetVisualColor(TLogMgrSettings::vsRF, 0x00123456);
    dm.WriteSettings(mine);
    TLogMgrSettings back;
    ASSERT_TRUE(dm.ReadSettings(back));
    EXPECT_EQ(back.ToBytes(), mine.ToBytes());
}

TEST_F(TDMLogMgrTest, StoreReplaceFindAndDecide)
{
    TDMLogMgr dm(Location());
    const TLogKey k = Key(QStringLiteral("ABC12345"), 2013, 1, 5);
    // A missing log reports ID and Size -1, and any offered size, even 0, asks for a download.
    EXPECT_EQ(dm.FindLog(k).ID, -1);
    EXPECT_EQ(dm.FindLog(k).Size, -1);
    EXPECT_TRUE(dm.ShouldDownload(k, 0));

    const QDateTime first(QDate(2013, 1, 5), QTime(12, 0));
    const int32_t id = dm.StoreLog(k, QStringLiteral("Tower A"), QByteArray(1000, 'x'), first);
    ASSERT_GT(id, 0);
    // Month 0 stores under its own key, so the same serial, year and day give a second row.
    const int32_t other = dm.StoreLog(Key(QStringLiteral("ABC12345"), 2013, 0, 5), QStringLiteral("Tower A"), "m0", first);
    EXPECT_NE(other, id) << "month 0 is another key";
    EXPECT_EQ(dm.FindLog(k).ID, id);
    EXPECT_EQ(dm.FindLog(k).Size, 1000);
    // A download is wanted only when the offered size is larger than the stored 1000 bytes: 999
    // and 1000 are skipped, 1001 is fetched.
    EXPECT_FALSE(dm.ShouldDownload(k, 999));
    EXPECT_FALSE(dm.ShouldDownload(k, 1000));
    EXPECT_TRUE(dm.ShouldDownload(k, 1001)) << "a file that grew is fetched again";
    EXPECT_EQ(Scalar(QStringLiteral("select FLAGS from LOGS where ID = %1").arg(id)).toInt(), 0);
    // MDTCR holds the given creation time, the noon value 3566462400000 from the LogMdtcr test.
    EXPECT_EQ(Scalar(QStringLiteral("select MDTCR from LOGS where ID = %1").arg(id)).toLongLong(), 3566462400000LL);

    const QByteArray grown = QByteArray(1000, 'x') + QByteArray(500, 'y');
    // Storing the same key again replaces the row in place. The ID is kept, the row count stays 2,
    // FLAGS becomes 1, LSIZE becomes 1500 and MDTCR moves one hour (3600000 ms), but DNAME keeps
    // the first name.
    EXPECT_EQ(dm.StoreLog(k, QStringLiteral("Renamed meanwhile"), grown, first.addSecs(3600)), id);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from LOGS")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select FLAGS from LOGS where ID = %1").arg(id)).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select DNAME from LOGS where ID = %1").arg(id)).toString(), QStringLiteral("Tower A"));
    EXPECT_EQ(Scalar(QStringLiteral("select LSIZE from LOGS where ID = %1").arg(id)).toInt(), 1500);
    EXPECT_EQ(Scalar(QStringLiteral("select MDTCR from LOGS where ID = %1").arg(id)).toLongLong(), 3566462400000LL + 3600000);
    const TStoredLog back = dm.ReadLog(id);
    ASSERT_TRUE(back.Ok()) << back.Error.toStdString();
    EXPECT_EQ(back.Data, grown);
    EXPECT_EQ(back.Key.Serial, QStringLiteral("ABC12345"));
    EXPECT_EQ(back.Key.Day, 5);

    // Empty files store and read back as empty, not as errors.
    const int32_t empty = dm.StoreLog(Key(QStringLiteral("E"), 2013, 1, 6), QStringLiteral("e"), QByteArray());
    EXPECT_TRUE(dm.ReadLog(empty).Ok());
    EXPECT_TRUE(dm.ReadLog(empty).Data.isEmpty());

    // Deleting the month-0 row makes FindLog miss that key again.
    dm.DeleteLog(other);
    EXPECT_EQ(dm.FindLog(Key(QStringLiteral("ABC12345"), 2013, 0, 5)).ID, -1);
}

TEST_F(TDMLogMgrTest, BrokenBlobsAreReportedNotShownEmpty)
{
    TDMLogMgr dm(Location());
    const int32_t garbage = dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 1), QStringLiteral("n"), "hello");
    const int32_t shorter = dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 2), QStringLiteral("n"), "hello");
    const int32_t truncated = dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 3), QStringLiteral("n"), QByteArray(5000, 'z'));
    // Three rows are damaged behind the module's back. One gets LFILE bytes that are not zlib
    // data, one gets LSIZE raised to 6 for a 5-byte log, and one gets LFILE cut to the first 8
    // bytes of a valid compressed stream.
    Exec(QStringLiteral("update LOGS set LFILE = :B where ID = %1").arg(garbage), "not zlib at all", true);
    Exec(QStringLiteral("update LOGS set LSIZE = 6 where ID = %1").arg(shorter));
    Exec(QStringLiteral("update LOGS set LFILE = :B where ID = %1").arg(truncated), ZlibCompress(QByteArray(5000, 'z')).left(8), true);
    // Each fault must give a failed result with empty Data, not an empty log that looks valid.
    for (int32_t id : {garbage, shorter, truncated}) {
        const TStoredLog r = dm.ReadLog(id);
        EXPECT_FALSE(r.Ok()) << id;
        EXPECT_TRUE(r.Data.isEmpty());
    }
    // The size mismatch message names both the decompressed length and the recorded LSIZE.
    EXPECT_TRUE(dm.ReadLog(shorter).Error.contains(QLatin1String("5 bytes, not the 6"))) << dm.ReadLog(shorter).Error.toStdString();
    // An ID with no row also fails.
    EXPECT_FALSE(dm.ReadLog(9999).Ok());
}

TEST_F(TDMLogMgrTest, BrowsingQueryHasTheCalculatedFields)
{
    TDMLogMgr dm(Location());
    // 1536 bytes should display as 1.50 KB, since 1536 / 1024 = 1.5. The creation time is a day
    // after the log's date to show that _MDTCR comes from MDTCR.
    dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 5), QStringLiteral("Tower"), QByteArray(1536, 'a'), QDateTime(QDate(2013, 1, 6), QTime(8, 30)));
    dm.StoreLog(Key(QStringLiteral("S1"), 2013, 0, 7), QStringLiteral("Tower"), "x");
    TBrowseQuery* q = dm.Logs();
    ASSERT_NE(q, nullptr);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    // Browsing order: SERIAL, DY, DM, DD, FNAME.
    EXPECT_EQ(q->Text(0, QStringLiteral("_DATE")), QStringLiteral("07 --- 2013"));
    EXPECT_EQ(q->Text(1, QStringLiteral("_DATE")), QStringLiteral("05 Jan 2013"));
    EXPECT_EQ(q->Text(1, QStringLiteral("_LSIZE")), QStringLiteral("1.50 KB"));
    EXPECT_EQ(q->Text(1, QStringLiteral("_NAME")), QStringLiteral("[S1] Tower"));
    // _MDTCR joins the default locale's short date and short time with a space, so the expectation
    // is built the same way.
    const QLocale l;
    EXPECT_EQ(q->Text(1, QStringLiteral("_MDTCR")),
              l.toString(QDate(2013, 1, 6), QLocale::ShortFormat) + u' ' + l.toString(QTime(8, 30), QLocale::ShortFormat));
    // IsNumericField tells numeric columns such as DY from text ones such as SERIAL.
    EXPECT_TRUE(q->IsNumericField(QStringLiteral("DY")));
    EXPECT_FALSE(q->IsNumericField(QStringLiteral("SERIAL")));
}

TEST_F(TDMLogMgrTest, CascadingFiltersWithParameters)
{
    TDMLogMgr dm(Location());
    // Six rows: four for ABC12345 across two years, one whose serial and name carry quotes, and
    // one for ZZZ.
    for (int d : {5, 6})
        dm.StoreLog(Key(QStringLiteral("ABC12345"), 2013, 1, d), QStringLiteral("Tower"), "a");
    dm.StoreLog(Key(QStringLiteral("ABC12345"), 2013, 2, 1), QStringLiteral("Tower"), "a");
    dm.StoreLog(Key(QStringLiteral("ABC12345"), 2014, 3, 1), QStringLiteral("Tower"), "a");
    dm.StoreLog(Key(QStringLiteral("O'Brien'"), 2013, 1, 5), kHostile, "b");
    dm.StoreLog(Key(QStringLiteral("ZZZ"), 2013, 1, 5), QStringLiteral("Other"), "c");

    TDataSetFilter f(dm.Logs());
    // Parts cascade in the order added: device, year, month, day. Each list's first item is its
    // Any text, which adds no condition.
    f.AddPart(QStringLiteral("SERIAL"), std::make_unique<TListAdapter>(), QStringLiteral("Any Device"));
    int userClicks = 0;
    auto years = std::make_unique<TListAdapter>();
    years->SetOnClick([&] { ++userClicks; }); // saved by the filter and called after its own
    f.AddPart(QStringLiteral("DY"), std::move(years), QStringLiteral("Any Year"));
    f.AddPart(QStringLiteral("DM"), std::make_unique<TListAdapter>(), QStringLiteral("Any Month"));
    f.AddPart(QStringLiteral("DD"), std::make_unique<TListAdapter>(), QStringLiteral("Any Day"));
    // Shows the SERIAL list as the _NAME field, "[serial] name". The items and Click texts below
    // use that form while the filter still compares SERIAL.
    f.OnDisplayText = [](const TBrowseQuery& q, int row, const QString& field, QString& text) {
        if (field == QStringLiteral("SERIAL"))
            text = q.Text(row, QStringLiteral("_NAME"));
    };
    // ResetLists fills the lists and SetActive applies the filter to the query; with nothing
    // chosen, all six rows show.
    f.ResetLists();
    f.SetActive(true);
    EXPECT_EQ(dm.Logs()->RecordCount(), 6);
    EXPECT_EQ(Items(f, 0), (QStringList {QStringLiteral("Any Device"), QStringLiteral("[ABC12345] Tower"),
                                         QStringLiteral("[O'Brien'] ") + kHostile, QStringLiteral("[ZZZ] Other")}));
    EXPECT_TRUE(List(f, 0).Enabled());
    EXPECT_FALSE(List(f, 1).Enabled()) << "usable only after a device is chosen";

    // Click selects an item by its text and returns whether it was found. Choosing a device leaves
    // its four rows and enables the year list.
    ASSERT_TRUE(List(f, 0).Click(QStringLiteral("[ABC12345] Tower")));
    EXPECT_EQ(dm.Logs()->RecordCount(), 4);
    EXPECT_EQ(Items(f, 1), (QStringList {QStringLiteral("Any Year"), QStringLiteral("2013"), QStringLiteral("2014")}));
    EXPECT_TRUE(List(f, 1).Enabled());
    ASSERT_TRUE(List(f, 1).Click(QStringLiteral("2013")));
    EXPECT_EQ(userClicks, 1);
    ASSERT_TRUE(List(f, 2).Click(QStringLiteral("1")));
    // Sql numbers parameters F0, F1 and so on in part order and leaves out parts set to Any.
    // Literal puts the values in for display only, quoting text but not numbers.
    TWhereClause w = f.BuildWhere();
    EXPECT_EQ(w.Sql, QStringLiteral("WHERE SERIAL=:F0 AND DY=:F1 AND DM=:F2"));
    EXPECT_EQ(w.Literal(), QStringLiteral("WHERE SERIAL='ABC12345' AND DY=2013 AND DM=1"));
    // Device, 2013 and month 1 leave the rows for days 5 and 6.
    EXPECT_EQ(dm.Logs()->RecordCount(), 2);
    EXPECT_TRUE(List(f, 3).Enabled());

    // "Any Month" again: device and year stay, the day list is reset and disabled.
    ASSERT_TRUE(List(f, 2).Click(QStringLiteral("Any Month")));
    w = f.BuildWhere();
    EXPECT_EQ(w.Literal(), QStringLiteral("WHERE SERIAL='ABC12345' AND DY=2013"));
    EXPECT_FALSE(List(f, 3).Enabled());
    EXPECT_EQ(List(f, 3).ItemIndex(), 0);

    // "Any Device": everything after it is reset and disabled.
    ASSERT_TRUE(List(f, 0).Click(QStringLiteral("Any Device")));
    // With every part on Any the clause is WHERE 1=1, so an empty filter needs no special case.
    EXPECT_EQ(f.BuildWhere().Sql, QStringLiteral("WHERE 1=1"));
    EXPECT_EQ(List(f, 1).ItemIndex(), 0);
    EXPECT_FALSE(List(f, 1).Enabled());
    EXPECT_EQ(dm.Logs()->RecordCount(), 6);

    // A quote in the value: doubled only in the shown clause; the query gets it as a parameter.
    ASSERT_TRUE(List(f, 0).Click(QStringLiteral("[O'Brien'] ") + kHostile));
    // The serial O'Brien' has two quotes, each doubled in the literal, while the query still
    // matches exactly one row.
    EXPECT_EQ(f.BuildWhere().Literal(), QStringLiteral("WHERE SERIAL='O''Brien'''"));
    EXPECT_EQ(dm.Logs()->RecordCount(), 1);
    EXPECT_EQ(dm.Logs()->Text(0, QStringLiteral("DNAME")), kHostile);
}

// Rows stored or deleted behind the lists' back: a requery shows them and keeps every
// selection that still has rows; one whose rows went falls back to its "Any" item.
TEST_F(TDMLogMgrTest, RequeryKeepsTheSelectionsThatStillHaveRows)
{
    TDMLogMgr dm(Location());
    dm.StoreLog(Key(QStringLiteral("ABC12345"), 2013, 1, 5), QStringLiteral("Tower"), "a");
    dm.StoreLog(Key(QStringLiteral("ZZZ"), 2013, 1, 5), QStringLiteral("Other"), "c");
    TDataSetFilter f(dm.Logs());
    f.AddPart(QStringLiteral("SERIAL"), std::make_unique<TListAdapter>(), QStringLiteral("Any Device"));
    f.AddPart(QStringLiteral("DY"), std::make_unique<TListAdapter>(), QStringLiteral("Any Year"));
    f.AddPart(QStringLiteral("DM"), std::make_unique<TListAdapter>(), QStringLiteral("Any Month"));
    f.ResetLists();
    f.SetActive(true);
    // No OnDisplayText is set here, so the device list shows bare serials.
    ASSERT_TRUE(List(f, 0).Click(QStringLiteral("ABC12345")));
    ASSERT_TRUE(List(f, 1).Click(QStringLiteral("2013")));
    ASSERT_EQ(dm.Logs()->RecordCount(), 1);

    dm.StoreLog(Key(QStringLiteral("ABC12345"), 2013, 2, 1), QStringLiteral("Tower"), "a");
    dm.StoreLog(Key(QStringLiteral("ABC12345"), 2014, 1, 1), QStringLiteral("Tower"), "a");
    dm.StoreLog(Key(QStringLiteral("NEW00001"), 2013, 1, 5), QStringLiteral("New"), "n");
    // Requery reloads the query and lists after outside changes. Device and year stay chosen, so
    // months 1 and 2 of 2013 show, while 2014 and NEW00001 stay out.
    f.Requery();
    EXPECT_EQ(f.BuildWhere().Literal(), QStringLiteral("WHERE SERIAL='ABC12345' AND DY=2013"));
    EXPECT_EQ(dm.Logs()->RecordCount(), 2);
    // The lists hold what the selections let through.
    EXPECT_EQ(Items(f, 0), (QStringList {QStringLiteral("Any Device"), QStringLiteral("ABC12345")}));
    EXPECT_EQ(Items(f, 2), (QStringList {QStringLiteral("Any Month"), QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(List(f, 0).Click(QStringLiteral("Any Device")));
    // With the device back on Any, the list shows every serial, including the new one.
    EXPECT_EQ(Items(f, 0), (QStringList {QStringLiteral("Any Device"), QStringLiteral("ABC12345"), QStringLiteral("NEW00001"), QStringLiteral("ZZZ")}));
    ASSERT_TRUE(List(f, 0).Click(QStringLiteral("ABC12345")));

    // The device's rows go: every row is shown again under "Any Device".
    for (const int32_t id : {dm.Logs()->Value(0, QStringLiteral("ID")).toInt(), dm.Logs()->Value(1, QStringLiteral("ID")).toInt()})
        dm.DeleteLog(id);
    dm.DeleteLog(dm.FindLog(Key(QStringLiteral("ABC12345"), 2014, 1, 1)).ID);
    // No ABC12345 row remains, so that selection falls back to index 0 and the clause to WHERE
    // 1=1.
    f.Requery();
    EXPECT_EQ(f.BuildWhere().Sql, QStringLiteral("WHERE 1=1"));
    EXPECT_EQ(List(f, 0).ItemIndex(), 0);
    EXPECT_EQ(dm.Logs()->RecordCount(), 2);
    EXPECT_EQ(Items(f, 0), (QStringList {QStringLiteral("Any Device"), QStringLiteral("NEW00001"), QStringLiteral("ZZZ")}));
}

TEST_F(TDMLogMgrTest, HostileDeviceNamesFilterAndHarmNothing)
{
    TDMLogMgr dm(Location());
    dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 5), kHostile, "a");
    dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 6), kHostile, "a");
    dm.StoreLog(Key(QStringLiteral("S2"), 2013, 1, 5), QStringLiteral("O'Brien"), "b");
    // LogsM is filtered on DNAME here, the column that holds the hostile text.
    TDataSetFilter f(dm.LogsM());
    f.AddPart(QStringLiteral("DNAME"), std::make_unique<TListAdapter>(), QStringLiteral("Any Name"));
    f.ResetLists();
    f.SetActive(true);
    // Clicking the hostile name selects the two rows that carry it and nothing else.
    ASSERT_TRUE(List(f, 0).Click(kHostile));
    EXPECT_EQ(dm.LogsM()->RecordCount(), 2);
    EXPECT_EQ(Items(f, 0), (QStringList {QStringLiteral("Any Name"), kHostile})) << "lists show what the filter lets through";
    ASSERT_TRUE(List(f, 0).Click(QStringLiteral("Any Name")));
    ASSERT_TRUE(List(f, 0).Click(QStringLiteral("O'Brien")));
    EXPECT_EQ(dm.LogsM()->RecordCount(), 1);
    // SelectLogs takes the same parameterised clause and returns the one O'Brien row.
    EXPECT_EQ(dm.SelectLogs(f.BuildWhere()).size(), 1u);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from LOGS")).toInt(), 3) << "the table is still there";

    // Rename and merge take names as parameters too.
    dm.RenameDevice(QStringLiteral("S2"), kHostile);
    // Scalar runs raw SQL, so this check doubles the quotes itself. Three rows now carry the
    // hostile name: the two from before and S2's renamed row.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from LOGS where DNAME = '%1'").arg(QString(kHostile).replace(u'\'', QStringLiteral("''")))).toInt(), 3);
}

TEST_F(TDMLogMgrTest, MergeGivesEachSerialOneNameAndRenameTouchesOneSerial)
{
    TDMLogMgr dm(Location());
    const QDateTime t0(QDate(2013, 1, 1), QTime(0, 0));
    // S1 gets two names on logs a day apart; S2 has one.
    dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 1), QStringLiteral("Old name"), "a", t0);
    dm.StoreLog(Key(QStringLiteral("S1"), 2013, 1, 2), QStringLiteral("New name"), "a", t0.addDays(1));
    dm.StoreLog(Key(QStringLiteral("S2"), 2013, 1, 1), QStringLiteral("Other"), "a", t0);
    // MergeEqualDevices returns a (serial, name) pair for each serial it gave a single name; only
    // S1 needed one.
    const auto applied = dm.MergeEqualDevices();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first, QStringLiteral("S1"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct DNAME) from LOGS where SERIAL = 'S1'")).toInt(), 1);
    // The check confirms that every S1 row carries the returned name, not which of the two names
    // was chosen.
    EXPECT_EQ(Scalar(QStringLiteral("select min(DNAME) from LOGS where SERIAL = 'S1'")).toString(), applied[0].second);
    // A second merge finds each serial already with one name and changes nothing.
    EXPECT_TRUE(dm.MergeEqualDevices().empty()) << "nothing left to merge";

    // RenameDevice changes every row of S1 and no row of S2.
    dm.RenameDevice(QStringLiteral("S1"), QStringLiteral("Hill top"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from LOGS where DNAME = 'Hill top'")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select DNAME from LOGS where SERIAL = 'S2'")).toString(), QStringLiteral("Other"));
}
