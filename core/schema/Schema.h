#pragma once
// The company database's layout: tables, views, indexes, seed rows and the
// upkeep that brings an older database up to date; and the startup database's
// layout.
//
// One description of the layout serves both: a new database is made by the
// same upkeep that brings an older one up (on an empty database it simply
// creates everything), so a new database and an upgraded one never differ.

#include "core/db/Database.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace schema {

// Creates every table, view and index of a company database and its seed rows
// on an empty database. Throws db::DbError.
void buildCompanySchema(const db::Database& db);

// Creates (or completes) the startup database's company list. Throws db::DbError.
void buildStartupSchema(const db::Database& db);

// Drops and creates again the named views of the company layout (all of them
// when `names` is empty), e.g. the report designer's five views. Throws db::DbError.
void recreateViews(const db::Database& db, const QStringList& names = {});

// A text that changes whenever the layout or the seed rows change (tests cache
// their model database under it).
QString fingerprint();

// The column that holds a ledger's, an item's, a batch's and an accounts
// voucher's lasting identity (a text no edit changes, copied with the record
// into the next year's company; never shown). Every insert that does not name
// it gets a new one from the database; a new one for a row written here.
inline constexpr const char* kRowGuidColumn = "RowGuid";
QString newRowGuid();
// The same as an SQL expression of the engine of `db` (for rows written set-wise).
QString newRowGuidExpr(const db::Database& db);

// ---------------------------------------------------------------- upkeep

// The registry marker of the long stage: value UPDATEINFO in section
// "Settings" under the company database's registry name. It holds
// updateInfoMarker(), which follows the layout: a program with another layout
// finds the marker stale and runs the long stage once at its next connection.
inline constexpr const char* kUpdateInfoKey = "UPDATEINFO";
// Also the tblAppSettings value of kDataConvertedKey (below), which stays fixed.
inline constexpr const char* kUpdateInfoValue = "VARN30_MAY_2009";
// The marker value of this program's layout ("VARN30_MAY_2009 schema-…").
QString updateInfoMarker();
// Key of tblAppSettings marking that this database's stored data was brought
// up to the current layout (the once-per-database conversion has run).
inline constexpr const char* kDataConvertedKey = "DBUPDATEINFO";
// Key of tblAppSettings holding the version of the views' definitions.
inline constexpr const char* kViewsVersionKey = "DBVIEWSVERSION";

// What the upkeep tells while it works ("Filling the stock totals..."): called
// before each step that takes time, never for the checks alone.
using UpkeepProgress = std::function<void(const QString& step)>;

struct UpkeepOptions {
    // Runs in place of the opening-stock repair (PatchOpeningStock) that every
    // long stage runs. Empty: that repair.
    std::function<void(const db::Database&)> patchOpeningStock;
    // The company's GST state code for ledgers created before ledgers had a
    // state; when < 0 it is read from the company settings (default 32).
    int stateCode = -1;
    // Stage 1 already ran on this connection without error (when it was
    // opened): databaseupdation goes on with the marker and stage 2.
    bool shortStageDone = false;
    // Stage 2 runs whatever the registry marker says: stage 1 found tables or
    // columns of the layout missing (dropped by hand, an older copy put back).
    bool longStageNeeded = false;
    UpkeepProgress progress;
};

// How stage 1 runs.
struct ShortStageOptions {
    // Refill the ledgers' day totals and the stock totals when their triggers
    // are not in place (seconds on a large year). Without it, the refill is
    // left for a later run (UpkeepResult::refillsLeft), as the login window
    // does before anyone has logged in.
    bool refills = true;
    UpkeepProgress progress;
};

// What one run did; all zero (and dataConverted false) when the database was
// already up to date.
struct UpkeepResult {
    int tablesCreated = 0;
    int tablesDropped = 0;
    int columnsAdded = 0;
    int indexesCreated = 0;
    int indexesDropped = 0;
    int viewsCreated = 0;
    int rowsChanged = 0;          // by seeding and the data conversion
    bool dataConverted = false;   // the once-per-database conversion ran
    bool refillsLeft = false;     // stage 1 left a refill of totals to a later run
    bool layoutIncomplete = false;   // stage 1 found tables or columns missing: stage 2 must run
    QString error;                // set when the run failed and was rolled back

    bool changedAnything() const {
        return tablesCreated || tablesDropped || columnsAdded || indexesCreated || indexesDropped ||
               viewsCreated || rowsChanged || dataConverted;
    }
    UpkeepResult& operator+=(const UpkeepResult& o);
};

// Stage 1, run at every connection: the voucher-type table, the flood-cess
// columns and the view purchasehsn (created when missing, re-created when its
// definition changed), the ledgers' day totals, and dropping retired indexes.
// Reads only, unless something is missing. Records this program's layout
// version in the company; a company of a newer layout is left untouched:
// throws NewerLayout (LayoutStamp.h). Throws db::DbError.
UpkeepResult UpkeepShortStage(const db::Database& db, const ShortStageOptions& options = {});

// Stage 2, the long stage: creates missing tables, columns, indexes and views,
// drops obsolete tables, converts older stored data once per database and
// re-seeds the rows the system relies on (inserting what is missing, never
// deleting). One transaction; concurrent runs from other workstations wait for
// it and then find nothing to do. Throws db::DbError (NewerLayout for a
// company of a newer layout, left untouched).
UpkeepResult UpkeepLongStage(const db::Database& db, const UpkeepOptions& options = {});

// The main window's schema upkeep: stage 1, then stage 2 unless the registry
// marker under `registryApp` (the company database's name; db.name() when
// empty) says it has run; sets the marker after a successful stage 2.
// Failures are returned in the result, not thrown, and leave the marker unset;
// only a company of a newer layout throws (NewerLayout), untouched.
UpkeepResult databaseupdation(const db::Database& db, const QString& registryApp = {},
                              const UpkeepOptions& options = {});

// Clears the marker so that the next databaseupdation runs stage 2 again
// (safe recovery, the administrator console, the console's database update).
void clearUpdateInfo(const QString& registryApp);
bool updateInfoDone(const QString& registryApp);

} // namespace schema
