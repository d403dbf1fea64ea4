/*
 * Cuts an isql script into statements and runs them one by one. Split walks the text with
 * SkipLiteral, so a terminator inside quotes or comments never ends a statement; quoted parts are
 * kept verbatim and comments are dropped. Run then executes each statement and commits it.
 */
#include "registry/FbScript.h"
#include "registry/FbDatabase.h"
#include <QRegularExpression>
#include <algorithm>

namespace FbScript {

Skip SkipLiteral(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
        // A doubled quote inside is part of the text.
        qsizetype j = i + 1;
        while (j < n) {
            // A quote followed by the same quote is escaped and skipped two at a time, so in
            // 'it''s' the scan passes the pair and stops at the last quote. An unclosed quote runs
            // to the end of the text.
            if (sql[j] == c && !(j + 1 < n && sql[j + 1] == c))
                break;
            j += sql[j] == c ? 2 : 1;
        }
        return {std::min(j + 1, n), false};
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        const qsizetype j = sql.indexOf(u'\n', i);
        return {j < 0 ? n : j, true};
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
        return {j < 0 ? n : j + 2, true};
    }
    return {i, false};
}

QStringList Split(const QString& script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setOther(QStringLiteral("^\\s*SET\\s+"), QRegularExpression::CaseInsensitiveOption);

    auto finish = [&] {
        const QString stmt = current.trimmed();
        current.clear();
        if (stmt.isEmpty())
            return;
        // SET TERM itself ends with the old terminator: "SET TERM ^ ;" makes ^ the terminator, and
        // "SET TERM ; ^" restores the semicolon.
        const QRegularExpressionMatch m = setTerm.match(stmt);
        if (m.hasMatch())
            term = m.captured(1);
        else if (!setOther.match(stmt).hasMatch())
            out << stmt;
    };

    for (qsizetype i = 0; i < n;) {
        const Skip skip = SkipLiteral(script, i);
        if (skip.end > i) {
            if (!skip.comment)
                current += script.mid(i, skip.end - i);
            i = skip.end;
        } else if (script.mid(i, term.size()) == term) {
            finish();
            i += term.size();
        } else {
            current += script[i];
            ++i;
        }
    }
    // Text after the last terminator still counts as a statement.
    finish();
    return out;
}

void Run(FbDatabase& db, const QString& script)
{
    for (const QString& stmt : Split(script)) {
        // A COMMIT line is not executed; the CommitRetaining after it does the commit.
        if (stmt.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) != 0)
            db.ExecuteImmediate(stmt);
        db.CommitRetaining();
    }
}

} // namespace FbScript
