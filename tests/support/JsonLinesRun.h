#pragma once
// Runs one of the project's tools as a process and reads its standard output as JSON lines.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

struct JsonLinesRun {
    int exit = -1; // -1 when the process crashed or did not end
    std::vector<QJsonObject> lines;
    QString err;

    // The lines whose "type" is the one asked for.
    std::vector<QJsonObject> Of(const char* type) const
    {
        std::vector<QJsonObject> out;
        for (const QJsonObject& o : lines)
            if (o["type"].toString() == QLatin1String(type))
                out.push_back(o);
        return out;
    }
};

// tool: a program name in the build's bin folder. Every non-empty output line must be JSON.
inline JsonLinesRun RunJsonLines(const char* tool, const QStringList& args, const QByteArray& stdinText = {},
                                 int timeoutMs = 120000)
{
    JsonLinesRun r;
    QProcess p;
    p.start(QStringLiteral(QM_BIN_DIR "/") + QLatin1String(tool), args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << tool << " did not start";
        return r;
    }
    p.write(stdinText);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << tool << " did not end";
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        r.lines.push_back(doc.object());
    }
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
