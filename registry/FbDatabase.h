#pragma once
// One embedded Firebird database file with its one transaction (read committed, record
// versions, no wait). Work is grouped in bursts: when the outermost burst ends, the
// transaction is committed with retaining, so every change is stored promptly and the
// transaction context stays open. Closing commits and detaches.
#include "registry/FbError.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>

namespace Firebird {
class IAttachment;
class ITransaction;
}

struct FbLogin {
    QString User = QStringLiteral("SYSDBA");
    QString Password;
};

// A blob's id as Firebird's ISC_QUAD lays it out.
struct FbBlobId {
    int32_t High = 0;
    uint32_t Low = 0;
};

class FbDatabase {
public:
    // A new file is written without forced writes (so creating it takes no disk syncs per
    // statement); its creator turns them on with SetForcedWrites once it is complete.
    enum Mode { OpenExisting, CreateNew };

    // Opening names the file in every error, with FbError::FileMissing, FileInUse or
    // NotADatabase where that is the cause. Creating never overwrites an existing file.
    // A server name (IsServerName) is passed on as it is; the server checks the file.
    FbDatabase(const QString& file, const FbLogin& login, Mode mode = OpenExisting);
    ~FbDatabase();
    FbDatabase(const FbDatabase&) = delete;
    FbDatabase& operator=(const FbDatabase&) = delete;

    const QString& File() const { return m_file; }

    // Commits and lets go of the file (for a rebuild of it by someone else) and attaches to
    // it again later. Statements must not be prepared while detached.
    void Detach() { Close(); }
    void Reattach();
    bool Attached() const { return m_attachment != nullptr; }

    // "host:path" or "host/port:path": a database on a Firebird server rather than a file here.
    static bool IsServerName(const QString& name);

    // Attaches once to switch synchronous writes of the file on or off.
    static void SetForcedWrites(const QString& file, const FbLogin& login, bool on);

    void BeginBurst() { ++m_burst; }
    // Commits when the outermost burst ends. A commit that fails throws, unless the burst
    // ends because of another error already on its way (then it is only logged).
    void EndBurst(bool unwinding = false);
    void CommitRetaining();

    // A statement without parameters or results (DDL, scripts).
    void ExecuteImmediate(const QString& sql);

    FbBlobId WriteBlob(const QByteArray& bytes);
    // Reads at most limit bytes (all when limit < 0).
    QByteArray ReadBlob(const FbBlobId& id, qsizetype limit = -1);

    Firebird::IAttachment* Attachment() const { return m_attachment; }
    Firebird::ITransaction* Transaction() const { return m_transaction; }

private:
    enum Extra { NoExtra, ForcedWritesOff, ForcedWritesOn };
    FbDatabase(const QString& file, const FbLogin& login, Mode mode, Extra extra);
    void Attach(const QString& file, const FbLogin& login, Mode mode, Extra extra);
    void StartTransaction();
    void Close();

    QString m_file;
    FbLogin m_login;
    Firebird::IAttachment* m_attachment = nullptr;
    Firebird::ITransaction* m_transaction = nullptr;
    int m_burst = 0;
};

// Scope of one burst of statements.
class FbBurst {
public:
    explicit FbBurst(FbDatabase& db)
        : m_db(db)
        , m_exceptions(std::uncaught_exceptions())
    {
        m_db.BeginBurst();
    }
    ~FbBurst() noexcept(false) { m_db.EndBurst(std::uncaught_exceptions() > m_exceptions); }
    FbBurst(const FbBurst&) = delete;
    FbBurst& operator=(const FbBurst&) = delete;

private:
    FbDatabase& m_db;
    int m_exceptions;
};
