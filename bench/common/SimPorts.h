#pragma once
// The ports file qm7100-sim --ports-file writes: one line per receiver once it listens,
// "serial host data-port status-port ftp-port".
#include <QByteArray>
#include <QFile>
#include <QList>
#include <vector>

namespace qmbench {

struct SimReceiver {
    QByteArray serial;
    int dataPort = 0;
    int statusPort = 0;
    int ftpPort = 0;
};

inline std::vector<SimReceiver> ReadSimPorts(const QString& file)
{
    std::vector<SimReceiver> out;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : in.readAll().trimmed().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() >= 4)
            out.push_back({f[0], f[2].toInt(), f[3].toInt(), f.value(4).toInt()});
    }
    return out;
}

} // namespace qmbench
