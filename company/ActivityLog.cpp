/*
 * Lists the log's users, reads one user's lines and deletes whole logs, all by SQL on the
 * connection passed in. Of the three only clear writes, and it commits a log line whether it
 * refuses or deletes.
 */
#include "company/ActivityLog.h"

#include "core/mdlMain.h"

namespace company::activity {

QStringList users(const db::Database& db)
{
    QStringList out;
    for (const db::Row& r : db.rows("SELECT DISTINCT upper(LoginName) FROM tbluserLogs "
                                    "WHERE LoginName IS NOT NULL ORDER BY 1"))
        out << db::toText(r[0]);
    out.removeDuplicates();
    return out;
}

std::vector<Entry> entries(const db::Database& db, const QString& user, const QDate& from, const QDate& to)
{
    std::vector<Entry> out;
    for (const db::Row& r : db.rows("SELECT DateOf, Timeof, Action FROM tbluserLogs "
                                    "WHERE LoginName = ? AND DateOf BETWEEN ? AND ? "
                                    "ORDER BY DateOf DESC, Timeof",
                                    {user, from, to}))
        out.push_back({db::toDate(r[0]), db::toDateTime(r[1]).time(), db::toText(r[2])});
    return out;
}

int clear(const db::Database& db, const QStringList& users, bool isAdmin)
{
    db::Transaction tx(db);
    if (!isAdmin) {
        mdlMain::WriteUserLog("Tried to clear user logs");
        tx.commit();
        return 0;
    }
    int n = 0;
    for (const QString& u : users)
        n += db.execAffected("DELETE FROM tbluserLogs WHERE LoginName = ?", {u.trimmed()});
    // Written after the deletes, so this line remains even when the user clearing the log is among
    // those named. An empty list deletes nothing, still logs this and returns 0.
    mdlMain::WriteUserLog("Deleted User Logs ");
    tx.commit();
    return n;
}

} // namespace company::activity
