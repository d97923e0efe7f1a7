#include "core/shell/mdlConnection.h"
#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/schema/Schema.h"
#include "core/shell/LoginLogic.h"

#include <memory>

namespace mdlConnection {

namespace {

// A company connection opened ahead of the user check, and for what.
struct Prepared {
    db::Database connection;
    QString server;
    QString name;
    bool shortStageRan = false;   // the upkeep's stage 1 ran on it without error
};

Prepared& prepared()
{
    static Prepared p;
    return p;
}

// The connection whose schema upkeep last ran completely.
std::weak_ptr<db::Database::Impl>& upkept()
{
    static std::weak_ptr<db::Database::Impl> c;
    return c;
}

// The connection opened ahead for `name` on the current server, when it still
// answers; it is handed over once. Otherwise an unopened handle.
db::Database takePrepared(const QString& name, bool* shortStageRan)
{
    Prepared& p = prepared();
    db::Database c = p.connection;
    const bool same = p.name == name && p.server == serverConfig().description();
    *shortStageRan = p.shortStageRan;
    p = Prepared{};
    if (!c.isOpen() || !same)
        return db::Database();
    try {
        // A server restarted or a session ended while the window waited.
        c.scalar("SELECT 1");
        return c;
    } catch (const db::DbError&) {
        c.close();
        return db::Database();
    }
}

void upkeep(bool shortStageDone)
{
    const db::Database& c = gLogin().gAdoConnection;
    upkept().reset();
    if (!c.isOpen())
        return;
    try {
        schema::UpkeepOptions o;
        o.shortStageDone = shortStageDone;
        const schema::UpkeepResult r = schema::databaseupdation(c, gLogin().gApp, o);
        if (r.error.isEmpty())
            upkept() = c.impl();
    } catch (...) {
        // The upkeep skips what fails; nothing is reported.
    }
}

} // namespace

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

void PrepareCompanyDb()
{
    const QString name = gLogin().gCompanyDb;
    const QString server = serverConfig().description();
    Prepared& p = prepared();
    if (p.connection.isOpen() && p.name == name && p.server == server)
        return;
    DropPreparedCompanyDb();
    if (name.isEmpty())
        return;
    try {
        p.connection = db::Database::open(serverConfig(), name);
        p.name = name;
        p.server = server;
    } catch (const db::DbError&) {
        p = Prepared{};
        return;
    }
    // The upkeep's stage 1 belongs to the opening of the connection: it runs
    // now. A failure leaves it to the upkeep of OpenCompanyDb, which reports it.
    try {
        schema::UpkeepShortStage(p.connection);
        p.shortStageRan = true;
    } catch (...) {
    }
    // The login's reads fill the new session's caches meanwhile.
    shell::LoginLogic::readAhead(p.connection);
}

void DropPreparedCompanyDb()
{
    Prepared& p = prepared();
    if (p.connection.impl() && p.connection.impl() != gLogin().gAdoConnection.impl())
        p.connection.close();
    p = Prepared{};
}

bool OpenCompanyDb()
{
    LoginState& g = gLogin();
    CloseCompanyDb();
    bool shortStageRan = false;
    try {
        g.gAdoConnection = takePrepared(g.gCompanyDb, &shortStageRan);
        if (!g.gAdoConnection.isOpen()) {
            shortStageRan = false;
            g.gAdoConnection = db::Database::open(serverConfig(), g.gCompanyDb);
        }
    } catch (const db::DbError&) {
        g.gAdoConnection = db::Database();
        return false;
    }
    g.gApp = g.gCompanyDb;
    g.gConnectionString = mdlMain::CompanyConnectionString(g.gCompanyDb, g.gServerName);
    upkeep(shortStageRan);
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

void runSchemaUpkeep() { upkeep(false); }

bool upkeepDoneAfterLogin()
{
    const db::Database& c = gLogin().gAdoConnection;
    return c.isOpen() && upkept().lock() == c.impl() && schema::updateInfoDone(gLogin().gApp);
}

void runSchemaUpkeepAfterLogin()
{
    if (upkeepDoneAfterLogin())
        return;
    runSchemaUpkeep();
}

} // namespace mdlConnection
