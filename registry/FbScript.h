#pragma once
// Runs a schema script written for isql: statements end with the current terminator, which
// "SET TERM" changes (for procedure and trigger bodies); "SET ..." client commands are skipped
// and "COMMIT" commits. Each statement is committed on its own, as isql does with DDL, so
// later statements can use the objects earlier ones created.
#include <QString>
#include <QStringList>

class FbDatabase;

namespace FbScript {

// A quoted text, quoted identifier or comment starting at i: where it ends (one past), and
// whether it is a comment. End == i when none starts there.
struct Skip {
    qsizetype end;
    bool comment;
};
Skip SkipLiteral(const QString& sql, qsizetype i);

// The statements of a script, without terminators and client commands (except COMMIT).
QStringList Split(const QString& script);
void Run(FbDatabase& db, const QString& script);

} // namespace FbScript
