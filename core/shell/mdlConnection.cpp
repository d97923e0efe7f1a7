#include "core/shell/mdlConnection.h"
#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/schema/Schema.h"

namespace mdlConnection {

db::ServerConfig serverConfig()
{
    return db::ServerConfig::fromDescription(gLogin().gServerName);
}

void CloseCompanyDb()
{
    db::Database& c = gLogin().gAdoConnection;
    if (!c.isOpen())
        return;
    // A transaction left open by a window is rolled back (close() does it), never
    // committed half done.
    c.close();
}

bool OpenCompanyDb()
{
    LoginState& g = gLogin();
    CloseCompanyDb();
    try {
        g.gAdoConnection = db::Database::open(serverConfig(), g.gCompanyDb);
    } catch (const db::DbError&) {
        g.gAdoConnection = db::Database();
        return false;
    }
    g.gApp = g.gCompanyDb;
    g.gConnectionString = mdlMain::CompanyConnectionString(g.gCompanyDb, g.gServerName);
    runSchemaUpkeep();
    return true;
}

db::Database& GetConnection() { return gLogin().gAdoConnection; }

provision::DatabaseNames& databaseNames()
{
    static provision::DatabaseNames n;
    return n;
}

QString startupDbName() { return databaseNames().startup; }

db::Database OpenStartupDb()
{
    return db::Database::open(serverConfig(), startupDbName());
}

void runSchemaUpkeep()
{
    const db::Database& c = gLogin().gAdoConnection;
    if (!c.isOpen())
        return;
    try {
        schema::databaseupdation(c, gLogin().gApp);
    } catch (...) {
        // The upkeep skips what fails; nothing is reported.
    }
}

} // namespace mdlConnection
