#pragma once
// Rows printed as columns padded to their widest cell, for the command-line tools.
#include <QList>
#include <QStringList>
#include <QTextStream>
#include <algorithm>

inline void PrintTable(QTextStream& out, const QList<QStringList>& rows)
{
    QList<int> width;
    for (const QStringList& r : rows)
        for (int i = 0; i < r.size(); ++i) {
            if (width.size() <= i)
                width << 0;
            width[i] = std::max(width[i], int(r[i].size()));
        }
    for (const QStringList& r : rows) {
        QString line;
        for (int i = 0; i < r.size(); ++i)
            line += i + 1 < r.size() ? r[i].leftJustified(width[i] + 2) : r[i];
        out << line << Qt::endl;
    }
}
