/*
 * Drives a TCustomFTP client as a crawler over a work list of entries that starts with the root
 * alone. Each time the client reports idle while connected and ready for passive mode, Step drops
 * finished entries and directories that were listed and are now empty. It then queues one command
 * for the first unvisited entry: a listing for a directory, or a retrieve or a skip for a file. A
 * listing appends its parsed entries. A file that arrives whole goes to OnFile and, if deletion is
 * on and it was stored, is deleted on the server. When the list empties, the client disconnects.
 */
#include "logs/TFTPSpider.h"
#include "link/Translate.h"
#include <algorithm>

namespace {

constexpr int kMaxName = 255;

// Why a listed name cannot be a part of a local or remote path, or empty when it can.
QString Unsafe(const QByteArray& name)
{
    // A name that fails here is never joined into a path. That rules out empty names, names over
    // 255 bytes, separators, control characters, and names like " a" or "a.".
    if (name.isEmpty())
        return Tr("empty name");
    if (name.size() > kMaxName)
        return Tr("name too long");
    for (const char c : name)
        if (c == '\\' || c == '/' || c == ':' || uchar(c) < 0x20)
            return Tr("name holds a separator or control character");
    if (name.trimmed() != name || name.endsWith('.'))
        return Tr("name with leading or trailing blanks or dots");
    return {};
}

} // namespace

TFTPSpider::TFTPSpider(const QString& host, const QString& password, const QString& user, int port, QObject* eventTarget)
    : m_ftp(std::make_unique<TCustomFTP>(eventTarget))
{
    m_ftp->SetHost(host);
    m_ftp->SetPort(port);
    m_ftp->SetUserName(user);
    m_ftp->SetPassword(password);
    m_ftp->OnState = [this](TCustomFTP* f, uint8_t s) { HandleState(f, s); };
    m_ftp->OnReply = [this](TCustomFTP* f, const QByteArray& r) {
        if (OnReply)
            OnReply(f, r);
    };
    m_ftp->OnProgress = [this](TCustomFTP* f, int64_t received, int64_t tag) {
        if (OnProgress)
            OnProgress(f, received, tag);
    };
    m_ftp->OnCommand = [this](TCustomFTP* f, const TFTPCommand& c) {
        if (OnCommand)
            OnCommand(f, c);
    };
    m_ftp->OnData = [this](TCustomFTP* f, const QByteArray& d, int64_t tag, int kind, const QString& path, bool complete) {
        HandleData(f, d, tag, kind, path, complete);
    };
}

TFTPSpider::~TFTPSpider()
{
    // The list and every handler are cleared before Disconnect, so nothing the client raises while
    // shutting down runs into this object.
    m_list.clear();
    m_ftp->OnState = nullptr;
    m_ftp->OnReply = nullptr;
    m_ftp->OnProgress = nullptr;
    m_ftp->OnCommand = nullptr;
    m_ftp->OnData = nullptr;
    m_ftp->Disconnect();
    m_ftp.reset(); // ends and waits for the client's thread
}

void TFTPSpider::Start()
{
    if (m_ftp->Connected())
        return;
    m_list.clear();
    // The root entry has Name "\" and an empty Path, so its FullName is "\".
    m_list.append(TFTPEntry {0, QByteArrayLiteral("\\"), QByteArray(), efDirectory});
    m_ftp->Connect();
}

QList<TFTPEntry> TFTPSpider::ParseListing(const QByteArray& listing, const QString& dirFullName,
                                          const std::function<void(const QByteArray&, const QString&)>& skipped)
{
    // The prefix for entries in the root is "\", and for "\A" it is "\A\".
    const QByteArray path = dirFullName == QLatin1String("\\") ? QByteArrayLiteral("\\") : dirFullName.toLatin1() + '\\';
    QList<TFTPEntry> out;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // The listing is read by fixed columns: the name from column 39 (counting from 0), a '<'
        // at column 24 marks a directory, and the size is in columns 29 to 37. A line shorter than
        // 40 bytes gives an empty name, which Unsafe rejects and reports.
        const QByteArray name = line.size() >= 40 ? line.mid(39) : QByteArray();
        if (name == "." || name == "..")
            continue;
        const QString why = Unsafe(name);
        if (!why.isEmpty()) {
            if (skipped)
                skipped(line, why);
            continue;
        }
        TFTPEntry e;
        e.Name = name;
        e.Path = path;
        if (line.size() >= 25 && line[24] == '<')
            e.Flags = efDirectory;
        else {
            bool ok = false;
            const int64_t size = line.mid(29, 9).trimmed().toLongLong(&ok);
            // An unreadable or non-positive size becomes 0.
            e.Size = ok && size > 0 ? size : 0;
        }
        out.append(e);
    }
    return out;
}

void TFTPSpider::Sort(QList<TFTPEntry>& list)
{
    // Unvisited files sort before directories and visited entries, so waiting downloads are queued
    // before further directories are listed. The sort is stable, and within each group names
    // compare bytewise.
    std::stable_sort(list.begin(), list.end(), [](const TFTPEntry& a, const TFTPEntry& b) {
        const bool ua = (a.Flags & (efDirectory | efListed | efVisited)) == 0;
        const bool ub = (b.Flags & (efDirectory | efListed | efVisited)) == 0;
        if (ua != ub)
            return ua;
        return a.Name < b.Name;
    });
}

int TFTPSpider::Find(const QString& fullName) const
{
    // A linear search that returns the first entry with that full name.
    for (int i = 0; i < m_list.size(); ++i)
        if (m_list[i].FullName() == fullName)
            return i;
    return -1;
}

void TFTPSpider::HandleState(TCustomFTP* sender, uint8_t state)
{
    if (OnState)
        OnState(sender, state);
    // Each step queues at most one command, so the client's next idle report drives the next step.
    if (state == fsIdle && m_ftp->Connected() && m_ftp->PassiveReady())
        Step();
}

void TFTPSpider::Step()
{
    // Finished entries go first, and a directory emptied by that is finished in the same step
    // (and so on up the tree): a step that found nothing to queue would leave the client idle
    // until its next heartbeat.
    m_list.removeIf([](const TFTPEntry& e) { return e.Flags & efFinished; });
    // The scan restarts after each removal because removeAt shifts the indices. A directory is
    // busy while any entry lies directly inside it. Once "\A\" holds nothing, "\A" goes, and the
    // root may then go too.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < m_list.size(); ++i) {
            const TFTPEntry& d = m_list[i];
            if ((d.Flags & (efDirectory | efListed)) != (efDirectory | efListed))
                continue;
            const QByteArray inside = d.Path.isEmpty() ? QByteArrayLiteral("\\") : d.Path + d.Name + '\\';
            const bool busy = std::any_of(m_list.begin(), m_list.end(), [&](const TFTPEntry& e) { return e.Path == inside; });
            if (busy)
                continue;
            // The root, whose Path is empty, is never removed on the server.
            if (DeleteAfterDownload && !d.Path.isEmpty())
                m_ftp->RemoveDir(d.FullName());
            m_list.removeAt(i);
            changed = true;
            break;
        }
    }
    // An empty list ends the job; the disconnect waits while the client reports Busy.
    if (m_list.isEmpty()) {
        if (!m_ftp->Busy())
            m_ftp->Disconnect();
        return;
    }
    Sort(m_list);
    for (TFTPEntry& e : m_list) {
        if (e.Flags & (efVisited | efFinished))
            continue;
        if (e.Flags & efDirectory) {
            m_ftp->List(e.FullName());
        } else {
            bool download = true;
            if (OnDecide)
                OnDecide(this, e.FullName(), download, e.Size);
            if (download) {
                m_ftp->Retrieve(e.FullName(), e.Size);
            } else {
                // A skipped file still queues a Pwd, so a command runs and the client reports idle
                // again to drive the next step.
                m_ftp->Pwd();
                e.Flags |= efFinished;
                if (DeleteAfterDownload && (!MayDelete || MayDelete(e.FullName())))
                    m_ftp->DeleteFile(e.FullName());
            }
        }
        e.Flags |= efVisited;
        break;
    }
    // This removes a file skipped in this step, which was just marked finished.
    m_list.removeIf([](const TFTPEntry& e) { return e.Flags & efFinished; });
}

void TFTPSpider::HandleData(TCustomFTP* sender, const QByteArray& data, int64_t tag, int kind, const QString& path, bool complete)
{
    if (OnData)
        OnData(sender, data, tag, kind, path, complete);
    if (kind == fkList) {
        const int dir = Find(path);
        if (!complete) {
            // A cut listing would drop entries; the directory is not walked in this job.
            if (dir >= 0)
                m_list[dir].Flags |= efListed | efFinished;
            return;
        }
        // Parsed entries join the list, and marking the directory as listed lets Step remove it
        // once everything inside is gone.
        m_list.append(ParseListing(data, path, [&](const QByteArray& line, const QString& why) {
            if (OnSkip)
                OnSkip(this, line, why);
        }));
        if (dir >= 0)
            m_list[dir].Flags |= efListed;
        Sort(m_list);
    } else if (kind == fkRetrieve) {
        const int i = Find(path);
        if (i < 0)
            return;
        // The tag is the listed size passed to Retrieve: 1100 bytes received for a listed 1200 is
        // not stored.
        if (complete && data.size() == tag) {
            m_list[i].Flags |= efFinished;
            // Without OnFile nothing counts as stored, so nothing is deleted.
            const bool stored = OnFile && OnFile(this, path, data);
            if (DeleteAfterDownload && stored) {
                m_ftp->DeleteFile(path);
                // A file deleted on the server leaves the list at once; any other finished file is
                // dropped by the next Step.
                m_list.removeAt(i);
            }
        } else {
            // Not stored and not tried again in this job; the next job fetches it again.
            m_list[i].Flags |= efListed | efFinished;
        }
    }
}
