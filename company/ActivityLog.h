#pragma once
// The activity log (tbluserLogs) as the activity monitor reads and clears it.

#include "core/db/Database.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

namespace company::activity {

// Every login name of the log once, upper-cased, in name order.
QStringList users(const db::Database& db);

struct Entry {
    QDate date;
    QTime time;
    QString action;
};
// One user's lines between two dates (both included), as the monitor lists
// them: the latest date first, within one date the earliest time first.
std::vector<Entry> entries(const db::Database& db, const QString& user, const QDate& from, const QDate& to);

// Clears the whole log of each user named, in one transaction with the log line
// "Deleted User Logs ". Someone outside the ADMIN group clears nothing: the log
// gets "Tried to clear user logs". Returns the number of lines deleted.
int clear(const db::Database& db, const QStringList& users, bool isAdmin);

} // namespace company::activity
