/*
 * Wraps one Firebird attachment and its single transaction. Attaching builds a parameter block
 * from the login, and opening failures are sorted into missing, in-use or not-a-database errors. A
 * burst counter decides when the transaction is committed with retaining. Blobs are written and
 * read in 32 KB segments, and Close logs rather than throws.
 */
#include "registry/FbDatabase.h"
#include "link/Translate.h"
#include "registry/FbInternal.h"
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

using namespace Firebird;

namespace {

// Stored texts are 8-bit Windows-1252, as the records' strings are.
constexpr const char* kCharset = "WIN1252";

// forcedWrites -1 leaves the file's setting alone, while 0 or 1 sets it. The dialect and default
// charset are given only when the database is created.
std::vector<unsigned char> BuildDpb(const FbLogin& login, FbDatabase::Mode mode, int forcedWrites)
{
    FbStatus st;
    IUtil* util = FbEnvironment::Instance().Util();
    FbRef<IXpbBuilder> dpb(util->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(st.get(), isc_dpb_user_name, login.User.toUtf8().constData());
    dpb->insertString(st.get(), isc_dpb_password, login.Password.toUtf8().constData());
    dpb->insertString(st.get(), isc_dpb_lc_ctype, kCharset);
    if (mode == FbDatabase::CreateNew) {
        dpb->insertInt(st.get(), isc_dpb_sql_dialect, 3);
        dpb->insertString(st.get(), isc_dpb_set_db_charset, kCharset);
    }
    if (forcedWrites >= 0)
        dpb->insertInt(st.get(), isc_dpb_force_write, forcedWrites);
    const unsigned char* b = dpb->getBuffer(st.get());
    return std::vector<unsigned char>(b, b + dpb->getBufferLength(st.get()));
}

// Why a file that exists could not be opened. Firebird reports a file too short for a
// header page as a plain read error, so the file itself is looked at too: every database
// starts with its header page (page type 1) of at least 1 KB.
FbError::Kind OpenFailureKind(const FbError& e, const QString& file)
{
    // Engine codes decide first; only then is the file itself looked at.
    if (e.HasCode(isc_already_opened) || e.HasCode(isc_lock_conflict))
        return FbError::FileInUse;
    if (e.HasCode(isc_bad_db_format))
        return FbError::NotADatabase;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(1);
        // Example: a 500-byte file, an empty one, or one whose first byte is not 1 is not a
        // database. A file that cannot be opened here stays Other.
        if (f.size() < 1024 || head.isEmpty() || head[0] != 1)
            return FbError::NotADatabase;
    }
    return FbError::Other;
}

} // namespace

// A new file starts with forced writes off; opening an existing one leaves its setting unchanged.
FbDatabase::FbDatabase(const QString& file, const FbLogin& login, Mode mode)
    : FbDatabase(file, login, mode, mode == CreateNew ? ForcedWritesOff : NoExtra)
{
}

FbDatabase::FbDatabase(const QString& file, const FbLogin& login, Mode mode, Extra extra)
    // An absolute path is always a local file for the engine, never an alias or host:path.
    : m_file(IsServerName(file) ? file : QFileInfo(file).absoluteFilePath())
    , m_login(login)
{
    try {
        Attach(m_file, login, mode, extra);
        StartTransaction();
    } catch (...) {
        // Releases whatever was attached when starting the transaction fails, so nothing stays
        // open.
        Close();
        throw;
    }
}

FbDatabase::~FbDatabase()
{
    Close();
}

void FbDatabase::Reattach()
{
    if (m_attachment)
        return;
    // A fresh attachment starts with no open burst, whatever count was left when it detached.
    m_burst = 0;
    try {
        Attach(m_file, m_login, OpenExisting, NoExtra);
        StartTransaction();
    } catch (...) {
        Close();
        throw;
    }
}

void FbDatabase::SetForcedWrites(const QString& file, const FbLogin& login, bool on)
{
    // Attaching with the flag applies the setting; the temporary commits and detaches again at
    // once.
    FbDatabase db(file, login, OpenExisting, on ? ForcedWritesOn : ForcedWritesOff);
}

bool FbDatabase::IsServerName(const QString& name)
{
    // A host of two or more characters without a slash before the colon, then an optional
    // "/port"; a local path has a slash (or nothing) before any colon.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.\\-]{2,}(/[0-9]{1,5})?:.+$"));
    // Examples: "srv:/data/x.fdb" and "srv/3050:db" are server names. "C:/x.fdb" is local because
    // its drive letter is shorter than two characters, and so is "/home/x.fdb".
    return re.match(name).hasMatch();
}

void FbDatabase::Attach(const QString& file, const FbLogin& login, Mode mode, Extra extra)
{
    const bool server = IsServerName(file);
    if (!server) {
        // Only local files are checked here.
        const bool exists = QFileInfo::exists(file);
        if (mode == OpenExisting && !exists)
            throw FbError(Tr("Database file %1 does not exist").arg(file), FbError::FileMissing);
        if (mode == CreateNew && exists)
            throw FbError(Tr("Database file %1 already exists; it is not overwritten").arg(file));
    }

    const std::vector<unsigned char> dpb = BuildDpb(login, mode, extra == NoExtra ? -1 : extra == ForcedWritesOn ? 1 : 0);
    // A local path is passed in the file system's encoding, a server name as UTF-8.
    const QByteArray path = server ? file.toUtf8() : QFile::encodeName(file);
    FbStatus st;
    IProvider* provider = FbEnvironment::Instance().Provider();
    try {
        if (mode == CreateNew)
            m_attachment = provider->createDatabase(st.get(), path.constData(), unsigned(dpb.size()), dpb.data());
        else
            m_attachment = provider->attachDatabase(st.get(), path.constData(), unsigned(dpb.size()), dpb.data());
    } catch (const FbException& ex) {
        FbError e = FbEnvironment::Instance().MakeError(ex.getStatus(), QString());
        // The server checks its own files; only a local one can be looked at here.
        const FbError::Kind kind = mode == CreateNew || server ? FbError::Other : OpenFailureKind(e, file);
        // The message names the action and the file, then the cause and the engine's text, e.g.
        // "Cannot open database file F (it is in use by another process): …".
        QString text = mode == CreateNew ? (server ? Tr("Cannot create database %1") : Tr("Cannot create database file %1")).arg(file)
                                         : (server ? Tr("Cannot open database %1") : Tr("Cannot open database file %1")).arg(file);
        if (kind == FbError::FileInUse)
            text += QLatin1Char(' ') + Tr("(it is in use by another process)");
        else if (kind == FbError::NotADatabase)
            text += QLatin1Char(' ') + Tr("(it is not a Firebird database)");
        throw FbError(text + QStringLiteral(": ") + e.Message(), kind, e.Codes());
    }
}

void FbDatabase::StartTransaction()
{
    FbGuard(Tr("Cannot start a transaction on %1").arg(m_file), [&] {
        FbStatus st;
        FbRef<IXpbBuilder> tpb(FbEnvironment::Instance().Util()->getXpbBuilder(st.get(), IXpbBuilder::TPB, nullptr, 0));
        // Read committed with record versions reads the latest committed row without waiting on
        // uncommitted changes. Nowait turns a lock conflict into an immediate error instead of a
        // wait.
        tpb->insertTag(st.get(), isc_tpb_write);
        tpb->insertTag(st.get(), isc_tpb_read_committed);
        tpb->insertTag(st.get(), isc_tpb_rec_version);
        tpb->insertTag(st.get(), isc_tpb_nowait);
        m_transaction = m_attachment->startTransaction(st.get(), tpb->getBufferLength(st.get()), tpb->getBuffer(st.get()));
    });
}

void FbDatabase::Close()
{
    FbStatus st;
    if (m_transaction) {
        try {
            // A failed commit is logged and the handle only released, so closing goes on to
            // detach.
            m_transaction->commit(st.get());
        } catch (const FbException& ex) {
            qWarning().noquote() << FbEnvironment::Instance().MakeError(ex.getStatus(), Tr("Commit on closing %1").arg(m_file)).Message();
            m_transaction->release();
        }
        // Both pointers are cleared, so a second Close (Detach, then the destructor) does nothing.
        m_transaction = nullptr;
    }
    if (m_attachment) {
        try {
            m_attachment->detach(st.get());
        } catch (const FbException& ex) {
            qWarning().noquote() << FbEnvironment::Instance().MakeError(ex.getStatus(), Tr("Closing %1").arg(m_file)).Message();
            m_attachment->release();
        }
        m_attachment = nullptr;
    }
}

void FbDatabase::EndBurst(bool unwinding)
{
    // Example with two nested bursts: the inner end takes the count from 2 to 1 and returns. The
    // outer end takes it from 1 to 0 and commits.
    if (--m_burst > 0)
        return;
    m_burst = 0;
    if (!unwinding) {
        CommitRetaining();
        return;
    }
    // A second exception thrown from FbBurst's destructor while one is already in flight would end
    // the program, so the commit error is only logged.
    try {
        CommitRetaining();
    } catch (const FbError& e) {
        qWarning().noquote() << e.Message();
    }
}

void FbDatabase::CommitRetaining()
{
    if (!m_transaction)
        return; // detached: everything was committed on detaching
    FbGuard(Tr("Commit on %1").arg(m_file), [&] {
        FbStatus st;
        m_transaction->commitRetaining(st.get());
    });
}

void FbDatabase::ExecuteImmediate(const QString& sql)
{
    if (!m_attachment)
        throw FbError(Tr("Statement failed on %1: it is closed").arg(m_file));
    // Inside an outer burst the statement is committed only when that burst ends.
    FbBurst burst(*this);
    FbGuard(Tr("Statement failed on %1").arg(m_file), [&] {
        FbStatus st;
        const QByteArray text = sql.toUtf8();
        m_attachment->execute(st.get(), m_transaction, unsigned(text.size()), text.constData(), SQL_DIALECT_V6,
                              nullptr, nullptr, nullptr, nullptr);
    });
}

FbBlobId FbDatabase::WriteBlob(const QByteArray& bytes)
{
    return FbGuard(Tr("Cannot write a blob to %1").arg(m_file), [&] {
        FbStatus st;
        ISC_QUAD quad {};
        FbRef<IBlob> blob(m_attachment->createBlob(st.get(), m_transaction, &quad, 0, nullptr));
        constexpr qsizetype kSegment = 32768;
        // Example: 70000 bytes go out as segments of 32768, 32768 and 4464; empty input writes an
        // empty blob.
        for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
            const qsizetype n = std::min(kSegment, bytes.size() - pos);
            blob->putSegment(st.get(), unsigned(n), bytes.constData() + pos);
        }
        blob->close(st.get());
        // A successful close releases the blob interface, so the holder forgets it rather than
        // releasing it again.
        blob.Forget();
        return FbBlobId {quad.gds_quad_high, quad.gds_quad_low};
    });
}

QByteArray FbDatabase::ReadBlob(const FbBlobId& id, qsizetype limit)
{
    return FbGuard(Tr("Cannot read a blob from %1").arg(m_file), [&] {
        FbStatus st;
        ISC_QUAD quad {};
        quad.gds_quad_high = id.High;
        quad.gds_quad_low = id.Low;
        FbRef<IBlob> blob(m_attachment->openBlob(st.get(), m_transaction, &quad, 0, nullptr));
        QByteArray out;
        char buffer[32768];
        for (;;) {
            qsizetype want = qsizetype(sizeof(buffer));
            if (limit >= 0)
                want = std::min(want, limit - out.size());
            if (want <= 0)
                break;
            unsigned got = 0;
            const int rc = blob->getSegment(st.get(), unsigned(want), buffer, &got);
            // A segment may come back shorter than asked; only RESULT_NO_DATA ends the loop.
            if (rc == IStatus::RESULT_NO_DATA)
                break;
            out.append(buffer, qsizetype(got));
        }
        blob->close(st.get());
        blob.Forget();
        return out;
    });
}
