/*
 * Runs the Firebird access layer against real database files in a temporary folder. It covers
 * splitting scripts, turning named parameters into placeholders, binding and reading typed values
 * and blobs, and the errors for bad SQL, bad parameters and unusable files. It also checks locking
 * and commit behaviour as seen from a second process. The FbLayer fixture creates a new database
 * for each test and runs the scratch schema on it. The cross-process tests start this same program
 * again, filtered to FbChildProcess.Run, passing the file and a mode through environment
 * variables. The child prints READY once the file is open and then waits for its standard input to
 * close.
 */
#include "TempDatabases.h"
#include "registry/FbScript.h"
#include "registry/FbStatement.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Split must yield five statements here: the table, sequence, trigger, procedure and insert. The
// SET TERM lines switch the terminator to ^ and back and are not returned. Semicolons inside
// bodies, comments and quoted text do not end a statement.
const char* kScratchSchema = R"(
-- scratch schema; "quoted ; text" and /* ; */ must not split statements
CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, BIG BIGINT, NAME VARCHAR(20), DATA BLOB SUB_TYPE 0, R DOUBLE PRECISION);
CREATE SEQUENCE GEN_T;
SET TERM ^ ;
CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_T, 1); -- ; inside a body
END^
CREATE PROCEDURE ADDER (A INTEGER, B BIGINT) RETURNS (S BIGINT) AS
BEGIN
  S = A + B;
END^
SET TERM ; ^
INSERT INTO T (BIG, NAME) VALUES (1, 'semi;colon');
)";

// Each test gets its own new database with the scratch schema applied, so tests share no rows.
class FbLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = tmp.Dir() + QStringLiteral("/scratch.fdb");
        db = std::make_unique<FbDatabase>(file, tmp.Login(), FbDatabase::CreateNew);
        FbScript::Run(*db, QString::fromUtf8(kScratchSchema));
    }

    // Declared before db, so the database is destroyed before the temporary folder it lives in.
    TempDatabases tmp;
    QString file;
    std::unique_ptr<FbDatabase> db;
};

// A second copy of this test program that opens a database and waits; see ChildProcess below.
class Child {
public:
    // The gtest filter is the child's only argument, so it runs nothing but FbChildProcess.Run,
    // which reads the file and mode from the environment set here.
    Child(const QString& file, const char* mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QM_TEST_CHILD_DB"), file);
        env.insert(QStringLiteral("QM_TEST_CHILD_MODE"), QString::fromLatin1(mode));
        proc.setProcessEnvironment(env);
        proc.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FbChildProcess.Run")});
    }
    // A child still running is killed, so it does not outlive the test while holding the file.
    ~Child()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(30000);
        }
    }
    // Collects standard output until it holds READY, which the child prints only after opening the
    // database. Returns false after 60 seconds or if the child exits first; out keeps what was
    // read for the failure message.
    bool WaitReady()
    {
        QDeadlineTimer deadline(60000);
        while (!out.contains("READY")) {
            if (deadline.hasExpired() || proc.state() == QProcess::NotRunning)
                return false;
            // Waits at most half a second each round, so the deadline and the child's state are
            // checked again.
            proc.waitForReadyRead(500);
            out += proc.readAllStandardOutput();
        }
        return true;
    }
    QProcess proc;
    QByteArray out;
};

} // namespace

// Runs only as the child of the tests below.
TEST(FbChildProcess, Run)
{
    // Without the variable, this test is running as part of the normal suite and skips itself.
    const QString file = qEnvironmentVariable("QM_TEST_CHILD_DB");
    if (file.isEmpty())
        GTEST_SKIP() << "helper process for the locking and commit tests";
    const QString mode = qEnvironmentVariable("QM_TEST_CHILD_MODE");
    // Opens the parent's existing file; in hold mode it does nothing more than keep it open.
    FbDatabase db(file, FbLogin {QStringLiteral("SYSDBA"), QStringLiteral("lqtzopfen")});
    if (mode == QLatin1String("insert"))
        FbStatement(db, QStringLiteral("insert into T (BIG) values (77)")).Execute();
    // The insert runs inside a burst that is never ended, so nothing of it is committed when the
    // parent kills the process.
    if (mode == QLatin1String("insert-in-burst")) {
        db.BeginBurst();
        FbStatement(db, QStringLiteral("insert into T (BIG) values (88)")).Execute();
    }
    std::printf("READY\n");
    std::fflush(stdout);
    // Blocks until the parent closes the pipe or kills the process, keeping the database open
    // meanwhile.
    while (std::getchar() != EOF) {
    }
}

TEST(FbScriptSplit, TerminatorsOutsideTextsAndComments)
{
    const QStringList s = FbScript::Split(QString::fromUtf8(kScratchSchema));
    ASSERT_EQ(s.size(), 5);
    EXPECT_TRUE(s[0].startsWith(QLatin1String("CREATE TABLE T")));
    EXPECT_TRUE(s[2].startsWith(QLatin1String("CREATE TRIGGER")));
    // The trigger text ends at END; the ^ terminator is not part of the statement.
    EXPECT_TRUE(s[2].endsWith(QLatin1String("END")));
    EXPECT_TRUE(s[4].contains(QLatin1String("'semi;colon'")));
}

TEST(FbStatementNames, ReplacedOutsideTextsAndComments)
{
    QStringList names;
    // Names become ? in order of use, upper-cased, with a repeated name listed once per use.
    // Anything inside single or double quotes, or inside either comment style, is left as written.
    const QByteArray sql = FbStatement::TranslateParams(
        QStringLiteral("select ':NO', \":NO\" from t -- :NO\n where a = :a and b = :B_2 /* :NO */ or c = :a"), names);
    EXPECT_EQ(sql, QByteArray("select ':NO', \":NO\" from t -- :NO\n where a = ? and b = ? /* :NO */ or c = ?"));
    EXPECT_EQ(names, (QStringList {QStringLiteral("A"), QStringLiteral("B_2"), QStringLiteral("A")}));
}

TEST_F(FbLayer, InsertReturningBigIntsTextAndRepeatedNames)
{
    // Restarting above the 32-bit range means the next GEN_ID gives 3000000001; minus 2999999000,
    // that is the ID 1001 checked below.
    FbStatement seq(*db, QStringLiteral("alter sequence GEN_T restart with 3000000000"));
    seq.Execute();
    const int64_t big = (int64_t(1) << 40) + 5;
    FbStatement ins(*db, QStringLiteral("insert into T (ID, BIG, NAME, R) values (GEN_ID(GEN_T, 1) - 2999999000, :V, :N, :V) returning ID, BIG"));
    // Names match regardless of case, and the one value for :V binds both uses, the BIGINT column
    // and the DOUBLE column.
    ins.SetInt(QStringLiteral("v"), big).SetString(QStringLiteral("N"), QStringLiteral("Dév €"));
    ASSERT_TRUE(ins.Execute());
    EXPECT_EQ(ins.GetInt(QStringLiteral("ID")), 1001);
    EXPECT_EQ(ins.GetInt64(QStringLiteral("BIG")), big);

    FbStatement gen(*db, QStringLiteral("select GEN_ID(GEN_T, 0) as CNT from RDB$DATABASE"));
    ASSERT_TRUE(gen.Execute());
    // GEN_ID with a step of 0 reads the sequence without advancing it: still 3000000001 after the
    // one insert.
    EXPECT_EQ(gen.GetInt64(QStringLiteral("cnt")), 3000000001LL);
    EXPECT_EQ(gen.GetInt(QStringLiteral("cnt")), INT32_MAX) << "saturates instead of wrapping";

    FbStatement sel(*db, QStringLiteral("select NAME, R, BIG from T where ID = :ID"));
    sel.SetInt(QStringLiteral("ID"), 1001);
    ASSERT_TRUE(sel.Execute());
    EXPECT_EQ(sel.GetString(QStringLiteral("NAME")), QStringLiteral("Dév €"));
    // R received the same 2^40 + 5 through :V and reads back exactly, since that value fits in a
    // double's mantissa.
    EXPECT_DOUBLE_EQ(sel.GetDouble(QStringLiteral("R")), double(big));
    // Next() returning false shows the query produced exactly one row.
    EXPECT_FALSE(sel.Next());
}

TEST_F(FbLayer, BlobsInAndOut)
{
    QByteArray all;
    for (int i = 0; i < 100000; ++i)
        all.append(char(i * 7));
    // An empty blob, a single zero byte, and 100000 bytes of repeating values.
    for (const QByteArray& data : {QByteArray(), QByteArray(1, '\0'), all}) {
        FbStatement ins(*db, QStringLiteral("insert into T (DATA) values (:D) returning ID"));
        ins.SetBlob(QStringLiteral("D"), data);
        ASSERT_TRUE(ins.Execute());
        FbStatement sel(*db, QStringLiteral("select DATA from T where ID = :ID"));
        sel.SetInt(QStringLiteral("ID"), ins.GetInt(QStringLiteral("ID")));
        ASSERT_TRUE(sel.Execute());
        // An empty blob is stored as a value, not as NULL.
        EXPECT_FALSE(sel.IsNull(QStringLiteral("DATA")));
        EXPECT_EQ(sel.GetBlob(QStringLiteral("DATA")), data);
        EXPECT_EQ(sel.GetBlob(QStringLiteral("DATA"), 798), data.left(798)) << "a limit stops the read";
    }
    // The row inserted by the schema never set DATA, so it reads as NULL and GetBlob gives an
    // empty array.
    FbStatement nul(*db, QStringLiteral("select DATA from T where NAME = 'semi;colon'"));
    ASSERT_TRUE(nul.Execute());
    EXPECT_TRUE(nul.IsNull(QStringLiteral("DATA")));
    EXPECT_TRUE(nul.GetBlob(QStringLiteral("DATA")).isEmpty());
}

TEST_F(FbLayer, StoredProcedureCall)
{
    FbStatement p(*db, QStringLiteral("execute procedure ADDER :A, :B"));
    // B is BIGINT, so 2^35 passes through unchanged and S comes back as 2^35 + 2.
    p.SetInt(QStringLiteral("A"), 2).SetInt(QStringLiteral("B"), int64_t(1) << 35);
    ASSERT_TRUE(p.Execute());
    EXPECT_EQ(p.GetInt64(QStringLiteral("S")), (int64_t(1) << 35) + 2);
}

TEST_F(FbLayer, ErrorsCarryFirebirdsText)
{
    try {
        // Preparing happens in the constructor, so a syntax error throws before any Execute.
        FbStatement bad(*db, QStringLiteral("selec nothing"));
        FAIL() << "prepared a broken statement";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Token unknown"))) << e.what();
        EXPECT_TRUE(e.Message().contains(file)) << e.what();
    }
    FbStatement dup(*db, QStringLiteral("insert into T (ID) values (:ID)"));
    dup.SetInt(QStringLiteral("ID"), 5);
    dup.Execute();
    try {
        // Executing the same bound statement again repeats ID 5 and trips the primary key.
        dup.Execute();
        FAIL() << "inserted a duplicate key";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"))) << e.what();
    }
    FbStatement q(*db, QStringLiteral("select ID from T where ID = :ID"));
    // Binding a name the statement does not have throws at once.
    EXPECT_THROW(q.SetInt(QStringLiteral("NOPE"), 1), FbError);
    EXPECT_THROW(q.Execute(), FbError) << "a parameter without a value";
    q.SetNull(QStringLiteral("ID"));
    // With ID bound to NULL the query runs but matches no row, so Execute returns false and there
    // is no row to read.
    EXPECT_FALSE(q.Execute());
    EXPECT_THROW(q.GetInt(QStringLiteral("ID")), FbError) << "no row to read";
}

TEST(FbDatabaseOpen, UnusableFilesAreNamedAndLeftAlone)
{
    TempDatabases tmp;
    const QString missing = tmp.Dir() + QStringLiteral("/missing.FDB");
    const QString text = tmp.Dir() + QStringLiteral("/text.FDB");
    const QString noise = tmp.Dir() + QStringLiteral("/noise.FDB");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello\n");
    }
    // 100000 varied bytes that are not a database, kept so the file can be compared afterwards.
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.append(char((i * 2654435761u) >> 24));
    {
        QFile f(noise);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const struct {
        QString file;
        FbError::Kind kind;
    } cases[] = {{missing, FbError::FileMissing}, {text, FbError::NotADatabase}, {noise, FbError::NotADatabase}};
    for (const auto& c : cases) {
        try {
            FbDatabase db(c.file, tmp.Login());
            ADD_FAILURE() << "opened " << c.file.toStdString();
        } catch (const FbError& e) {
            EXPECT_EQ(e.ErrorKind(), c.kind) << e.what();
            EXPECT_TRUE(e.Message().contains(c.file)) << e.what();
        }
    }
    // Opening a missing file does not create it.
    EXPECT_FALSE(QFile::exists(missing));
    QFile f(noise);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    // CreateNew on an existing file throws and leaves its bytes as they were, as the re-read below
    // checks.
    EXPECT_THROW(FbDatabase(noise, tmp.Login(), FbDatabase::CreateNew), FbError) << "never overwrites";
    f.seek(0);
    EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(FbLayer, FileInUseByAnotherProcess)
{
    // The fixture's own connection is closed first, so only the child holds the file.
    db.reset();
    Child child(file, "hold");
    ASSERT_TRUE(child.WaitReady()) << child.out.toStdString();
    try {
        FbDatabase again(file, tmp.Login());
        FAIL() << "opened a file another process holds";
    } catch (const FbError& e) {
        EXPECT_EQ(e.ErrorKind(), FbError::FileInUse) << e.what();
        EXPECT_TRUE(e.Message().contains(file)) << e.what();
    }
    // Closing the child's input ends its wait loop; the child exits, releases the file, and the
    // file opens again.
    child.proc.closeWriteChannel();
    EXPECT_TRUE(child.proc.waitForFinished(60000));
    EXPECT_NO_THROW(FbDatabase(file, tmp.Login()));
}

// Each burst ends with commit-retaining: a row survives the process being killed right after
// its statement, while a burst still open has committed nothing.
TEST_F(FbLayer, BurstsCommitWhenTheyEnd)
{
    // The fixture's connection is released so each child can open the file.
    db.reset();
    for (const char* mode : {"insert", "insert-in-burst"}) {
        Child child(file, mode);
        ASSERT_TRUE(child.WaitReady()) << child.out.toStdString();
        // Killed with no clean shutdown, so only what was already committed can survive.
        child.proc.kill();
        ASSERT_TRUE(child.proc.waitForFinished(60000));
    }
    FbDatabase after(file, tmp.Login());
    FbStatement q(after, QStringLiteral("select BIG from T where BIG in (77, 88)"));
    ASSERT_TRUE(q.Execute());
    // Only the 77 inserted outside a burst is found; the 88 inserted in the still-open burst is
    // gone.
    EXPECT_EQ(q.GetInt(QStringLiteral("BIG")), 77);
    EXPECT_FALSE(q.Next());
}
