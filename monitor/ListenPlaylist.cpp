/*
 * Builds the listen playlist's bytes and writes them to the given file.
 */
#include "monitor/ListenPlaylist.h"
#include "link/CodePage.h"
#include <QDir>
#include <QFile>

QByteArray ListenPlaylistText(const QString& audioIp, int audioPort)
{
    return "#EXTM3U\r\n#EXTINF:0,QM7100\r\nhttp://" + ToCodePage(audioIp) + ':' + QByteArray::number(audioPort) + "/QM7100";
}

QString ListenPlaylistFile(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("conf/listen.m3u"));
}

bool WriteListenPlaylist(const QString& file, const QString& audioIp, int audioPort, QString* error)
{
    QFile f(file);
    const QByteArray text = ListenPlaylistText(audioIp, audioPort);
    // A failed open, a short write and a failed flush all count as failure. error may be null.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
