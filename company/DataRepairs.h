#pragma once
// Repairs of the whole company database: clearing every transaction while the
// masters stay, and running the full schema upkeep again (safe recovery).

#include "core/db/Database.h"
#include "core/schema/Schema.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace company {

// The tables that hold transactions, emptied in this order by clearAllData.
// Masters (items, parties, ledgers, groups, users, settings) and the activity
// log are not among them.
const QStringList& transactionTables();

// The activity-log text of clearing all data by `userName`.
QString clearedLogText(const QString& userName);

// Deletes every transaction of the company and adds the activity-log line, in
// one transaction. `afterTable` is called after each table is emptied (a test
// makes it throw). Throws db::DbError (or what afterTable throws); nothing is
// changed then.
void clearAllData(const db::Database& db, const QString& userName,
                  const std::function<void(const QString& table)>& afterTable = {});

// Clears the upkeep marker of `registryApp` and runs the full schema upkeep
// (its long stage is one transaction). The result's error is set on failure.
schema::UpkeepResult safeRecovery(const db::Database& db, const QString& registryApp);

} // namespace company
