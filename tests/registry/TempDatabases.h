#pragma once
// A program folder in a temporary directory with real embedded databases made from the
// shipped schema scripts (bin/db beside the test program).
#include "registry/DatabaseSetup.h"
#include "registry/FbDatabase.h"
#include "registry/FbStatement.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TempDatabases {
public:
    TempDatabases() { EXPECT_TRUE(m_dir.isValid()); }

    QString Dir() const { return m_dir.path(); }
    QString ConfigDb() const { return DatabaseSetup::ConfigDbFile(Dir()); }
    QString LogDb() const { return DatabaseSetup::LogDbFile(Dir()); }
    QString Ini() const { return DatabaseSetup::IniFileFor(ConfigDb()); }
    FbLogin Login() const { return DatabaseSetup::Login(Ini()); }

    void CreateConfigDb() const
    {
        DatabaseSetup::CreateConfigDb(ConfigDb(), Login(), DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("qm7100.sql"))));
    }
    void CreateLogDb() const
    {
        DatabaseSetup::CreateLogDb(LogDb(), Login(), DatabaseSetup::ReadScript(DatabaseSetup::SchemaFile(QStringLiteral("logmgr.sql"))));
    }

    // A second attachment for looking at or tampering with rows behind the module's back.
    std::unique_ptr<FbDatabase> Open(const QString& file) const { return std::make_unique<FbDatabase>(file, Login()); }
    // One statement there; a blob, when given, is the parameter :B.
    void Exec(const QString& file, const QString& sql, const QByteArray& blob = QByteArray(), bool withBlob = false) const
    {
        auto db = Open(file);
        FbStatement q(*db, sql);
        if (withBlob)
            q.SetBlob(QStringLiteral("B"), blob);
        q.Execute();
    }

private:
    QTemporaryDir m_dir;
};
