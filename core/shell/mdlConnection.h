#pragma once
// The company database connection (one for the whole work with a company) and
// the startup database that lists the companies.
//
// The "server name" of the login state (gServerName, read from
// Resources/ServerName.ini) is the server setting: "local" (or empty) is the
// embedded SQLite data folder of this machine, "host=local folder=/path" a SQLite
// data folder elsewhere, and "host=… port=… user=…" a PostgreSQL server.
// Credentials come from that setting or libpq's password file; the program never
// changes a server's passwords.

#include "core/db/Database.h"
#include "core/provision/Provision.h"
#include <QString>

namespace mdlConnection {

// The server of gServerName.
db::ServerConfig serverConfig();

// Opens the company connection on gCompanyDb at gServerName (closing an open one
// first, rolling back a transaction still open on it); sets gApp and
// gConnectionString and runs the upkeep's stage 1 but for its refills; the
// rest waits for the login (runSchemaUpkeepAfterLogin). Returns false when the
// database cannot be opened (the user check that follows then fails with its
// own message).
bool OpenCompanyDb();
// Why the company just opened cannot be worked on by this program (it holds a
// newer program's layout); empty when it can.
QString layoutRefusal();

// Opens a connection to gCompanyDb ahead of the user check, while the login
// window waits for the password, and runs the upkeep's stage 1 on it, so that
// OK does not wait for the server's new session; OpenCompanyDb takes it when it
// is still for the company chosen and answers, and runs the rest of the upkeep.
// Quiet: a failure leaves OpenCompanyDb to open (and report) its own.
void PrepareCompanyDb();
// Drops a connection opened ahead and not taken.
void DropPreparedCompanyDb();

// The company connection (an unopened handle when none was opened yet).
db::Database& GetConnection();

// Closes the company connection; an open transaction is rolled back, not committed.
void CloseCompanyDb();

// The startup, model and demo databases' names: "QELStartup", "VarnModel",
// "VarnokDemo" unless set (tests on a shared server use their own).
provision::DatabaseNames& databaseNames();
QString startupDbName();
db::Database OpenStartupDb();

// The schema upkeep on the company connection (the main window's
// databaseupdation): run after the connection is opened and on request. Nothing
// is reported.
void runSchemaUpkeep();
// The upkeep after a good login: nothing to do on a connection whose upkeep
// ran completely (short stage without error and the long stage's marker set);
// otherwise what stage 1 left at the opening (its refills) and stage 2 when
// due, with a window that says what is done.
void runSchemaUpkeepAfterLogin();
// Whether runSchemaUpkeepAfterLogin has nothing to do.
bool upkeepDoneAfterLogin();

} // namespace mdlConnection
