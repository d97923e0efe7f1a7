#pragma once
// First-run provisioning of a server install: the startup database with the
// company list, the model database new companies are copied from, and the demo
// company; and the company-list upkeep run at every login on the server.
//
// The databases are made by the schema code (on SQLite as files in the data
// folder, on PostgreSQL as databases). Resources/dblog.txt marks the install as
// provisioned. An existing startup database or demo company is never replaced;
// the model database is rebuilt from the schema code at every first run.

#include "core/db/Database.h"
#include "core/db/DatabaseServer.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace provision {

inline const QString kStartupDb = QStringLiteral("QELStartup");
inline const QString kModelDb = QStringLiteral("VarnModel");
inline const QString kDemoDb = QStringLiteral("VarnokDemo");
inline constexpr int kDemoCompanyId = 6;
inline constexpr int kApplicationId = 6;

// Database names the first run makes (tests use their own on a shared server).
struct DatabaseNames {
    QString startup = kStartupDb;
    QString model = kModelDb;
    QString demo = kDemoDb;
};

// Progress of the first run: bar value 0..100 and the caption text.
using ProgressFn = std::function<void(int value, const QString& text)>;

// Resources/dblog.txt: its presence means the install is provisioned.
QString firstRunLogFile();
bool isProvisioned();

// The working folders (under the data folder) and this server's data folder.
QStringList workingFolders();
QString serverDataFolder(const QString& serverName);

// The first-run provisioning, in this order: note the server name in the
// registry, create the working folders, make the startup database when it is
// missing (company list with the demo company), make the demo company when it
// is missing, rebuild the model database, write dblog.txt. Returns true when it
// completed; an error is shown (error icon) and ends it, leaving dblog.txt
// unwritten so that the next login on the server runs it again.
bool FirstRun(const db::DatabaseServer& server, const ProgressFn& progress = {},
              const DatabaseNames& names = {});
// The same with the progress window frmInitialize shown while it runs.
bool FirstRunWithWindow(const db::DatabaseServer& server, const DatabaseNames& names = {});

// Creates tblCompany (when missing) and registers the demo company unless
// company 6 is already listed. Failures of single statements are skipped.
void SetStartupDB(const db::Database& startup);

// Company-list upkeep at every login on the server install (does nothing on a
// client): removes what interrupted restores left behind, lists the demo
// company again when company 6 is missing, adds missing columns and makes every
// row whose ACTIVE is neither "1" nor "0" active.
void AddApplicationField(const db::Database& startup);

// Inserts the demo company's record, a few sample items, a customer and a
// supplier into a new company database (one transaction).
void FillDemoCompany(const db::Database& demo);

} // namespace provision
