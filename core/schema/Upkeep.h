#pragma once
// Internals of the schema upkeep shared by its source files.

#include "core/schema/Catalog.h"
#include "core/schema/Schema.h"
#include "core/schema/SchemaDefs.h"

namespace schema {

// What the upkeep could not do, for an administrator to hear at login: a
// stage that failed on this workstation (kept in the registry under the
// company's name until a later run succeeds) and unique indexes that the
// stored data keeps from being made (kept in the company database until an
// upkeep run makes them), and a mend of stored bills in a year already
// carried into a newer company. Empty when there is nothing to tell.
QString upkeepNotice(const db::Database& db, const QString& registryApp = {});
// Shows upkeepNotice (warning icon) when `administrator` is true and there is
// something to tell. Never throws.
void tellUpkeepNotice(const db::Database& db, const QString& registryApp, bool administrator);

// Registry key (section "Settings") of the last failed stage and the
// tblAppSettings key of the indexes that could not be made.
inline constexpr const char* kUpkeepErrorKey = "UPKEEPERROR";
inline constexpr const char* kIndexNoticeKey = "DBINDEXNOTICE";
// The administrator's notice that the cess of stored sales bills was mended in
// a year already carried into a newer company (told once).
inline constexpr const char* kCessNoticeKey = "DBCESSNOTICE";

} // namespace schema

namespace schema::detail {

// Key of tblAppSettings marking that the batch rows' quantities were set once
// to their stock-ledger balance, free goods included (older programs left the
// free goods out of the batch row).
inline constexpr const char* kBatchQtyWithFreeKey = "BATCHQTYWITHFREE";

// A value of tblAppSettings read directly (empty when missing).
QString readAppSetting(const db::Database& db, const QString& key);
// Stores a value; returns the number of rows changed (0 when already equal).
int writeAppSetting(const db::Database& db, const QString& key, const QString& value);

// The version text of the current views' definitions on this engine.
QString viewsVersion(const db::Database& db);

// Converts the stored data of a database made by an older layout: the fills
// and corrections that older databases need, run once per database.
// Returns the number of rows changed.
int convertOlderData(const db::Database& db, const UpkeepOptions& options);

// Triggers that keep a table of totals: `table` carries them, their names
// begin with `family` (every version) and the current version's with
// `current`, of which `wanted` must stand.
struct TotalsTriggers {
    const char* table;
    const char* family;
    const char* current;
    int wanted;
};
// The names of the family's triggers now stored.
QStringList totalsTriggerNames(const db::Database& db, const TotalsTriggers& t);
// True when exactly the current version's triggers stand.
bool totalsTriggersInPlace(const db::Database& db, const TotalsTriggers& t);
// Drops every trigger of the family.
void dropTotalsTriggers(const db::Database& db, const TotalsTriggers& t);

// The ledgers' day totals (tblLedgerDayTotal) and the triggers on tblVoucher
// that keep them: true when the triggers of this version are in place.
bool ledgerDayTotalsInPlace(const db::Database& db, const Catalog& cat);
// Names the version of those triggers (part of the layout's fingerprint).
const char* ledgerDayTotalsVersion();
// Creates the table (with `createTable`) when missing, puts the current
// triggers in place and fills the totals from the stored postings. Returns the
// number of day totals written.
int syncLedgerDayTotals(const db::Database& db, const Catalog& cat, const QString& createTable);

// The stock ledger's quantities per batch and financial year (tblStockTotal)
// and the triggers on tblStockHistory that keep them, as the day totals above
// (the table is made here, not with the other tables: on SQLite it has no row
// ids).
bool stockTotalsInPlace(const db::Database& db, const Catalog& cat);
const char* stockTotalsVersion();
int syncStockTotals(const db::Database& db, const Catalog& cat);

// The lasting identity column (kRowGuidColumn) of the tables that carry one:
// added where missing, filled for the rows without one, and given to every
// later insert that does not name it. Returns the rows filled.
const QStringList& rowGuidTables();
const char* rowGuidVersion();
int syncRowGuids(const db::Database& db, const Catalog& cat);

} // namespace schema::detail
