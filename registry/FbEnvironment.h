#pragma once
// Process-wide access to the embedded Firebird engine: the master interface, the provider
// dispatcher (which reaches the Engine12 provider for plain file paths) and the utilities.
// The first use prepares the lock folder, so neither the program nor the tools need any
// environment variable from the user.
#include "registry/FbError.h"
#include <QString>

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
class IStatus;
}

class FbEnvironment {
public:
    static FbEnvironment& Instance();

    Firebird::IMaster* Master() const { return m_master; }
    Firebird::IProvider* Provider() const { return m_provider; }
    Firebird::IUtil* Util() const { return m_util; }

    // Where the engine keeps its lock files: FIREBIRD_LOCK when set, otherwise a folder of
    // this user's own (the same default scripts/deps.sh uses).
    static QString LockFolder();

    // Firebird's message text for a status vector, one line per entry.
    QString FormatStatus(Firebird::IStatus* status) const;
    // FbError with "<context>: <Firebird's text>" and the status vector's codes.
    FbError MakeError(Firebird::IStatus* status, const QString& context, FbError::Kind kind = FbError::Other) const;

private:
    FbEnvironment();
    ~FbEnvironment();
    FbEnvironment(const FbEnvironment&) = delete;
    FbEnvironment& operator=(const FbEnvironment&) = delete;

    Firebird::IMaster* m_master = nullptr;
    Firebird::IProvider* m_provider = nullptr;
    Firebird::IUtil* m_util = nullptr;
};
