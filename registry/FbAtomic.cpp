/*
 * Each scope opens a uniquely named savepoint inside a burst, releasing it on Commit or rolling
 * back to it on destruction.
 */
#include "registry/FbAtomic.h"
#include <QDebug>
#include <atomic>

namespace {
// Shared by all scopes, so nested savepoints get distinct names.
std::atomic<int> g_next {0};
}

FbAtomic::FbAtomic(FbDatabase& db)
    : m_burst(db)
    , m_db(db)
    , m_name(QStringLiteral("QM_ATOMIC_%1").arg(++g_next))
{
    m_db.ExecuteImmediate(QStringLiteral("SAVEPOINT ") + m_name);
}

FbAtomic::~FbAtomic()
{
    if (m_done)
        return;
    try {
        m_db.ExecuteImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    } catch (const FbError& e) {
        qWarning().noquote() << e.Message();
    }
}

void FbAtomic::Commit()
{
    m_db.ExecuteImmediate(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_done = true;
}
