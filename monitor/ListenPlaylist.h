#pragma once
// The "Listen" playlist: one stream entry pointing at the receiver's audio server, written as
// conf/listen.m3u beside the program and opened with the desktop's playlist handler.
#include <QByteArray>
#include <QString>

// Three CR LF separated lines, without a final line break.
QByteArray ListenPlaylistText(const QString& audioIp, int audioPort);
// <programDir>/conf/listen.m3u
QString ListenPlaylistFile(const QString& programDir);
// Creates the file anew; false with the system's reason when it cannot be written (the
// folder does not exist, for one).
bool WriteListenPlaylist(const QString& file, const QString& audioIp, int audioPort, QString* error);
