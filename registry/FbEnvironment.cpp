#include "registry/FbEnvironment.h"
#include "link/Translate.h"
#include <firebird/Interface.h>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Firebird;

namespace {

QString DefaultLockFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    return base + QStringLiteral("/qm7100-fb-lock-") + QString::number(getuid());
}

// The engine's own default (/tmp/firebird) belongs to whoever used Firebird first, so an
// ordinary user could not open any database. A folder of our own in a shared place must be a
// real directory owned by us, or another user could plant it.
void PrepareLockFolder()
{
    const QString given = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!given.isEmpty()) {
        QDir().mkpath(given);
        return;
    }
    const QString folder = DefaultLockFolder();
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw FbError(Tr("Cannot create the database lock folder %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno))));
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        throw FbError(Tr("The database lock folder %1 is not a folder owned by this user").arg(folder));
    qputenv("FIREBIRD_LOCK", path);
}

} // namespace

FbEnvironment& FbEnvironment::Instance()
{
    static FbEnvironment env;
    return env;
}

QString FbEnvironment::LockFolder()
{
    const QString given = qEnvironmentVariable("FIREBIRD_LOCK");
    return given.isEmpty() ? DefaultLockFolder() : given;
}

FbEnvironment::FbEnvironment()
{
    PrepareLockFolder();
    m_master = fb_get_master_interface();
    m_util = m_master->getUtilInterface();
    m_provider = m_master->getDispatcher();
}

FbEnvironment::~FbEnvironment()
{
    // Ends the engine's threads before the process tears down the libraries under them.
    IStatus* st = m_master->getStatus();
    CheckStatusWrapper status(st);
    m_provider->shutdown(&status, 0, fb_shutrsn_app_stopped);
    m_provider->release();
    st->dispose();
}

QString FbEnvironment::FormatStatus(IStatus* status) const
{
    char buffer[4096];
    const unsigned n = m_util->formatStatus(buffer, sizeof(buffer), status);
    return QString::fromLocal8Bit(buffer, qsizetype(qMin<unsigned>(n, sizeof(buffer)))).trimmed();
}

FbError FbEnvironment::MakeError(IStatus* status, const QString& context, FbError::Kind kind) const
{
    std::vector<intptr_t> codes;
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        const intptr_t arg = v[0];
        if (arg == isc_arg_gds)
            codes.push_back(v[1]);
        // Every entry is a (kind, value) pair except the counted string, which has two values.
        v += arg == isc_arg_cstring ? 3 : 2;
    }
    QString text = FormatStatus(status);
    return FbError(context.isEmpty() ? text : context + QStringLiteral(": ") + text, kind, std::move(codes));
}
