#pragma once
// Walks a receiver's FTP log tree (\YYYY\MON\DD.log) one step per idle report of its client:
// lists every directory, asks its owner per file whether to fetch it, fetches, and optionally
// deletes what was fetched or skipped and removes emptied directories. All work-list changes
// run on the events' thread (the main thread unless given) inside the client's events.
#include "logs/TCustomFTP.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>

enum TFTPEntryFlag : int {
    efDirectory = 1,
    efListed = 2,     // a directory listed, or a file that came back with the wrong length
    efVisited = 4,    // a command has been queued for it
    efFinished = 8,   // to be removed from the list
};

struct TFTPEntry {
    int64_t Size = 0;
    QByteArray Name;  // "\" for the root
    QByteArray Path;  // the holding directory with a closing "\"; empty for the root
    int Flags = 0;
    QString FullName() const { return QString::fromLatin1(Path + Name); }
};

class TFTPSpider {
public:
    using TDecideEvent = std::function<void(TFTPSpider* sender, const QString& fullName, bool& download, int64_t size)>;
    using TFileEvent = std::function<bool(TFTPSpider* sender, const QString& fullName, const QByteArray& data)>;
    using TSkipEvent = std::function<void(TFTPSpider* sender, const QByteArray& line, const QString& why)>;

    // eventTarget: the events run on this object's thread instead of the main thread.
    TFTPSpider(const QString& host, const QString& password, const QString& user, int port, QObject* eventTarget = nullptr);
    ~TFTPSpider();
    TFTPSpider(const TFTPSpider&) = delete;
    TFTPSpider& operator=(const TFTPSpider&) = delete;

    // Does nothing while connected; otherwise starts over from the root.
    void Start();
    TCustomFTP& Client() { return *m_ftp; }
    const QList<TFTPEntry>& WorkList() const { return m_list; }
    int Remaining() const { return int(m_list.size()); }

    bool DeleteAfterDownload = false;

    // Forwarded from the client, on the main thread.
    TCustomFTP::TStateEvent OnState;
    TCustomFTP::TReplyEvent OnReply;
    TCustomFTP::TProgressEvent OnProgress;
    TCustomFTP::TDataEvent OnData;
    TCustomFTP::TCommandEvent OnCommand;
    TDecideEvent OnDecide;
    // A whole file (the listed length, confirmed by the server); true once it is stored. Only a
    // stored file is deleted from the device.
    TFileEvent OnFile;
    // A listing line whose name could leave the log tree or is otherwise unusable.
    TSkipEvent OnSkip;
    // Asked before a skipped file is deleted: a file the owner could never store (outside the
    // year/month/day layout) stays on the device.
    std::function<bool(const QString& fullName)> MayDelete;

    // The entries of an MS-DOS style listing of the directory dirFullName; "." and ".." dropped.
    // Names that are unsafe as a path part are left out and reported through skipped.
    static QList<TFTPEntry> ParseListing(const QByteArray& listing, const QString& dirFullName,
                                         const std::function<void(const QByteArray&, const QString&)>& skipped = {});
    // Unvisited files first, then everything else; by name within each group.
    static void Sort(QList<TFTPEntry>& list);

private:
    void HandleState(TCustomFTP* sender, uint8_t state);
    void HandleData(TCustomFTP* sender, const QByteArray& data, int64_t tag, int kind, const QString& path, bool complete);
    void Step();
    int Find(const QString& fullName) const;

    std::unique_ptr<TCustomFTP> m_ftp;
    QList<TFTPEntry> m_list;
};
