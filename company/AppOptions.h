#pragma once
// The company-wide settings the settings window shows and stores, with the
// value the program itself uses while a key is not stored, and the window's
// bulk item updates and backup purge.

#include "core/db/Database.h"
#include <QDateTime>
#include <QMap>
#include <QString>
#include <vector>

namespace company::options {

struct Key {
    QString key;
    QString programDefault;   // what the program uses while the key is missing or empty
    bool serverOnly = false;  // stored only on the server install
};
// Every key of the window, in the order Apply stores them.
const std::vector<Key>& keys();

// The values in effect: the stored one, or the program's default.
QMap<QString, QString> load(const db::Database& db);

// Stores each key whose value differs from `loaded`, in one transaction
// (server-only keys only when `server`). Returns the keys written. Throws
// db::DbError (then nothing is stored).
QStringList apply(const db::Database& db, const QMap<QString, QString>& shown,
                  const QMap<QString, QString>& loaded, bool server);

// Margins: stored in 1845ths of an inch. The text shown for a stored value, and
// the value stored for a typed one.
QString marginShown(const QString& stored);
QString marginStored(const QString& typed);

// The backup interval list: texts and their days.
struct Interval {
    const char* text;
    int days;
};
const std::vector<Interval>& intervals();

// A bulk update of the item master: the question and the statement of a button.
struct BulkUpdate {
    const char* button;
    const char* caption;
    const char* question;
    const char* sql;
};
const std::vector<BulkUpdate>& bulkUpdates();
// Runs one in a transaction with its activity-log line; returns the rows changed.
int runBulkUpdate(const db::Database& db, const BulkUpdate& u);

// Tax percentage change: items at each old percentage take the new one, in one
// transaction. Returns the items changed for VAT, CST and purchase tax.
struct TaxChange {
    double oldVat = 0, newVat = 0, oldCst = 0, newCst = 0, oldPst = 0, newPst = 0;
};
std::vector<int> changeTaxes(const db::Database& db, const TaxChange& c);

// The program's own backup files in `folder` ("<code>_yyyyMMdd_HHmmss.bak"),
// all but each company's newest deleted. Returns the files deleted; other files
// are never touched.
QStringList purgeBackups(const QString& folder);

} // namespace company::options
