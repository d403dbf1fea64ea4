#pragma once
// A group of statements that takes effect whole or not at all. The database keeps one
// transaction for its whole life, so the group is a savepoint inside it: Commit releases it
// (and the enclosing burst commits), leaving the scope without Commit rolls every statement
// of the group back. Scopes may nest.
#include "registry/FbDatabase.h"

class FbAtomic {
public:
    explicit FbAtomic(FbDatabase& db);
    ~FbAtomic();
    FbAtomic(const FbAtomic&) = delete;
    FbAtomic& operator=(const FbAtomic&) = delete;

    void Commit();

private:
    FbBurst m_burst; // ends after the savepoint is released or rolled back
    FbDatabase& m_db;
    QString m_name;
    bool m_done = false;
};
