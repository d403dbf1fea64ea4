/*
 * Runs a Firebird backup or restore service to its end through a services manager. Backup and
 * Restore resolve each name with Split, build the service's start buffer with Request, and hand it
 * to Run. Run attaches with the login, starts the service, reads its output with Drain until the
 * end marker, then detaches. Each call attaches anew, and Firebird's errors from building,
 * attaching or the service itself leave as FbError.
 */
#include "registry/FbService.h"
#include "link/Translate.h"
#include "registry/FbInternal.h"
#include <QFile>
#include <QFileInfo>

using namespace Firebird;

namespace {

// "host[/port]:path" splits into the server's service manager and its path; a local file
// stays a path for the embedded engine.
struct Target {
    QByteArray service;
    QByteArray path;
};

Target Split(const QString& name)
{
    if (FbDatabase::IsServerName(name)) {
        const qsizetype colon = name.indexOf(u':');
        // For example "srv/3051:/data/a.fdb" gives the service "srv/3051:service_mgr" and the path
        // "/data/a.fdb", which the server resolves itself.
        return {name.left(colon).toUtf8() + ":service_mgr", name.mid(colon + 1).toUtf8()};
    }
    // A local path is made absolute against this process's working folder and encoded as the file
    // system expects.
    return {QByteArrayLiteral("service_mgr"), QFile::encodeName(QFileInfo(name).absoluteFilePath())};
}

FbRef<IService> AttachManager(const QByteArray& service, const FbLogin& login)
{
    FbStatus st;
    FbRef<IXpbBuilder> spb(FbEnvironment::Instance().Util()->getXpbBuilder(st.get(), IXpbBuilder::SPB_ATTACH, nullptr, 0));
    spb->insertString(st.get(), isc_spb_user_name, login.User.toUtf8().constData());
    spb->insertString(st.get(), isc_spb_password, login.Password.toUtf8().constData());
    // The builder is disposed when spb goes out of scope, after its buffer has been passed to the
    // attach.
    return FbRef<IService>(FbEnvironment::Instance().Provider()->attachServiceManager(
        st.get(), service.constData(), spb->getBufferLength(st.get()), spb->getBuffer(st.get())));
}

// Reads the service's output until it ends. Firebird reports a failed service through the
// status of the query that follows its last line.
void Drain(IService* svc, const FbService::TLineHandler& onLine)
{
    FbStatus st;
    const unsigned char send[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0, isc_info_end}; // wait at most 1 s per query
    const unsigned char receive[] = {isc_info_svc_line};
    std::vector<unsigned char> buffer(16384);
    for (;;) {
        // Each round asks only for the next line; the reply is a list of tagged items ending in
        // isc_info_end.
        svc->query(st.get(), sizeof(send), send, sizeof(receive), receive, unsigned(buffer.size()), buffer.data());
        bool done = false;
        bool waiting = false;
        const unsigned char* p = buffer.data();
        const unsigned char* end = p + buffer.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if (tag == isc_info_svc_line) {
                if (end - p < 2)
                    break;
                // The length is two bytes, low byte first.
                const int len = p[0] | (p[1] << 8);
                p += 2;
                if (len > end - p)
                    break;
                // A zero-length line is the end marker of the service's output.
                if (len == 0)
                    done = true;
                else if (onLine)
                    onLine(QString::fromLocal8Bit(reinterpret_cast<const char*>(p), len).trimmed());
                p += len;
            } else if (tag == isc_info_svc_timeout || tag == isc_info_data_not_ready) {
                waiting = true;
            } else if (tag == isc_info_truncated) {
                // A reply that did not fit ends this round; since neither done nor waiting is set,
                // the next query asks again.
                break;
            } else {
                break; // an answer to nothing we asked: stop reading this reply
            }
        }
        // An empty line tells the handler the service is still running but quiet; the loop then
        // queries again.
        if (waiting) {
            if (onLine)
                onLine(QString());
            continue;
        }
        // With neither end marker nor timeout seen, the loop queries again.
        if (done)
            return;
    }
}

void Run(const QString& what, const QByteArray& service, const FbLogin& login, const std::vector<unsigned char>& request,
         const FbService::TLineHandler& onLine)
{
    FbGuard(what, [&] {
        FbRef<IService> svc = AttachManager(service, login);
        FbStatus st;
        svc->start(st.get(), unsigned(request.size()), request.data());
        Drain(svc.get(), onLine);
        // Detach drops the reference on success, so the handle is forgotten; if anything above
        // throws, svc releases it instead.
        svc->detach(st.get());
        svc.Forget();
    });
}

std::vector<unsigned char> Request(unsigned char action, const std::function<void(IXpbBuilder*, ThrowStatusWrapper*)>& fill)
{
    FbStatus st;
    FbRef<IXpbBuilder> spb(FbEnvironment::Instance().Util()->getXpbBuilder(st.get(), IXpbBuilder::SPB_START, nullptr, 0));
    spb->insertTag(st.get(), action);
    fill(spb.get(), st.get());
    const unsigned char* b = spb->getBuffer(st.get());
    // The bytes are copied out because the buffer belongs to the builder, which is disposed on
    // return.
    return std::vector<unsigned char>(b, b + spb->getBufferLength(st.get()));
}

void AddVerbose(IXpbBuilder* spb, ThrowStatusWrapper* st, const FbService::TLineHandler& onLine, int interval)
{
    if (!onLine)
        return;
    // Without a handler no verbose output is requested; a positive interval is passed as
    // isc_spb_verbint, otherwise plain isc_spb_verbose is used.
    if (interval > 0)
        spb->insertInt(st, isc_spb_verbint, interval);
    else
        spb->insertTag(st, isc_spb_verbose);
}

} // namespace

void FbService::Backup(const QString& database, const QString& backupFile, const FbLogin& login, const TLineHandler& onLine,
                       int verboseInterval)
{
    const Target db = Split(database);
    const Target bk = Split(backupFile);
    // Building the request runs under FbGuard with no context, so a builder failure becomes an
    // FbError with only Firebird's text.
    const auto request = FbGuard(QString(), [&] {
        return Request(isc_action_svc_backup, [&](IXpbBuilder* spb, ThrowStatusWrapper* st) {
            spb->insertString(st, isc_spb_dbname, db.path.constData());
            spb->insertString(st, isc_spb_bkp_file, bk.path.constData());
            spb->insertInt(st, isc_spb_options, isc_spb_bkp_ignore_limbo);
            AddVerbose(spb, st, onLine, verboseInterval);
        });
    });
    // The service comes from the database name; only the path part of the backup file's name is
    // used.
    Run(Tr("Backup of %1 into %2 failed").arg(database, backupFile), db.service, login, request, onLine);
}

void FbService::Restore(const QString& backupFile, const QString& database, const FbLogin& login, const TLineHandler& onLine,
                        int verboseInterval)
{
    const Target db = Split(database);
    const Target bk = Split(backupFile);
    const auto request = FbGuard(QString(), [&] {
        return Request(isc_action_svc_restore, [&](IXpbBuilder* spb, ThrowStatusWrapper* st) {
            spb->insertString(st, isc_spb_bkp_file, bk.path.constData());
            spb->insertString(st, isc_spb_dbname, db.path.constData());
            spb->insertInt(st, isc_spb_options, isc_spb_res_create | isc_spb_res_use_all_space);
            AddVerbose(spb, st, onLine, verboseInterval);
        });
    });
    Run(Tr("Restore of %1 into %2 failed").arg(backupFile, database), db.service, login, request, onLine);
}
