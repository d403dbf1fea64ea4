/*
 * Turns a remote log's full name into a TLogKey and uses it with TDMLogMgr. Decide asks whether to
 * fetch, and Store writes the file and checks the stored row's size. Both parse the name with
 * KeyFromPath, which reads fixed offsets of the \YYYY\MON\DD.log layout.
 */
#include "logs/LogDownload.h"
#include "registry/FbError.h"

namespace LogDownload {

int MonthOfName(const QString& name)
{
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i)
        if (name == QLatin1String(kMonths[i]))
            return i + 1;
    return 0;
}

bool KeyFromPath(const QString& serial, const QString& fullName, TLogKey* key)
{
    // \2013\JAN\05.log: year at 2-5, month at 7-9, day at 11-12 (1-based).
    if (fullName.size() < 12)
        return false;
    bool yearOk = false, dayOk = false;
    // mid(1, 4) skips the leading backslash: \2013\JAN\05.log gives 2013, and mid(10, 2) gives 05.
    const int year = fullName.mid(1, 4).toInt(&yearOk);
    const int day = fullName.mid(10, 2).toInt(&dayOk);
    if (!yearOk || !dayOk)
        return false;
    key->Serial = serial;
    key->Year = year;
    // An unknown month name leaves Month at 0 and does not fail the key.
    key->Month = MonthOfName(fullName.mid(6, 3));
    key->Day = day;
    // The text after the last backslash, here "05.log"; a name ending in a backslash gives an
    // empty name and false.
    key->FileName = fullName.mid(fullName.lastIndexOf(QLatin1Char('\\')) + 1);
    return !key->FileName.isEmpty();
}

bool Decide(TDMLogMgr* db, const QString& serial, const QString& fullName, int64_t remoteSize)
{
    TLogKey key;
    if (!KeyFromPath(serial, fullName, &key))
        return false;
    // Without a usable database there is nothing to compare against, so the file is fetched.
    if (!db || !db->Usable())
        return true;
    return db->ShouldDownload(key, remoteSize);
}

bool Store(TDMLogMgr* db, const QString& serial, const QString& alias, const QString& fullName, const QByteArray& data)
{
    TLogKey key;
    if (!db || !db->Usable() || !KeyFromPath(serial, fullName, &key))
        return false;
    try {
        if (db->StoreLog(key, alias, data) < 0)
            return false;
        // A non-negative StoreLog result is not enough on its own; the row's stored size must also
        // equal the number of bytes sent.
        return db->FindLog(key).Size == data.size();
    } catch (const FbError&) {
        return false; // the previous row, if any, stays; the next job fetches the file again
    }
}

} // namespace LogDownload
