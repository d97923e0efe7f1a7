#include "core/shell/mdlConnection.h"
#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/schema/LayoutStamp.h"
#include "core/schema/Schema.h"
#include "core/shell/LoginLogic.h"
#include "core/shell/UpkeepProgressWindow.h"

#include <memory>

namespace mdlConnection {

namespace {

// What the upkeep's stage 1 found when a connection was opened, before
// anyone logged in: the rest (the refills, stage 2) waits for the login.
struct ShortRun {
    bool done = false;            // ran without error and left nothing
    bool longStageNeeded = false; // tables or columns of the layout are missing
    QString refusal;              // the company has a newer program's layout
};

// Stage 1 without its refills.
ShortRun quickShortStage(const db::Database& c)
{
    ShortRun s;
    try {
        schema::ShortStageOptions o;
        o.refills = false;
        const schema::UpkeepResult r = schema::UpkeepShortStage(c, o);
        s.done = !r.refillsLeft;
        s.longStageNeeded = r.layoutIncomplete;
    } catch (const schema::NewerLayout& e) {
        s.refusal = e.text();
    } catch (...) {
        // left to the upkeep after the login, which reports it
    }
    return s;
}

// A company connection opened ahead of the user check, and for what.
struct Prepared {
    db::Database connection;
    QString server;
    QString name;
    ShortRun shortRun;
};

// What stage 1 found on the company connection, for the upkeep after the login.
ShortRun& opened()
{
    static ShortRun s;
    return s;
}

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
db::Database takePrepared(const QString& name, ShortRun* shortRun)
{
    Prepared& p = prepared();
    db::Database c = p.connection;
    const bool same = p.name == name && p.server == serverConfig().description();
    *shortRun = p.shortRun;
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

void upkeep(const ShortRun& shortRun)
{
    const db::Database& c = gLogin().gAdoConnection;
    upkept().reset();
    if (!c.isOpen() || !shortRun.refusal.isEmpty())
        return;
    // A window that says what is done, shown at the first step that takes time.
    std::unique_ptr<shell::UpkeepProgressWindow> window;
    try {
        schema::UpkeepOptions o;
        o.shortStageDone = shortRun.done;
        o.longStageNeeded = shortRun.longStageNeeded;
        o.progress = [&](const QString& step) {
            if (!window) window = std::make_unique<shell::UpkeepProgressWindow>(gLogin().gCompanyDb);
            window->showStep(step);
        };
        const schema::UpkeepResult r = schema::databaseupdation(c, gLogin().gApp, o);
        if (r.error.isEmpty())
            upkept() = c.impl();
    } catch (const schema::NewerLayout& e) {
        opened().refusal = e.text();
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
    // now, but for its refills, which wait for the login. A failure leaves it
    // to the upkeep after the login, which reports it.
    p.shortRun = quickShortStage(p.connection);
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
    upkept().reset();
    ShortRun shortRun;
    try {
        g.gAdoConnection = takePrepared(g.gCompanyDb, &shortRun);
        if (!g.gAdoConnection.isOpen()) {
            g.gAdoConnection = db::Database::open(serverConfig(), g.gCompanyDb);
            shortRun = quickShortStage(g.gAdoConnection);
        }
    } catch (const db::DbError&) {
        g.gAdoConnection = db::Database();
        opened() = ShortRun{};
        return false;
    }
    g.gApp = g.gCompanyDb;
    g.gConnectionString = mdlMain::CompanyConnectionString(g.gCompanyDb, g.gServerName);
    // The rest of the upkeep waits for the login (runSchemaUpkeepAfterLogin).
    opened() = shortRun;
    return true;
}

QString layoutRefusal() { return opened().refusal; }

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

void runSchemaUpkeep() { upkeep(ShortRun{false, false, opened().refusal}); }

bool upkeepDoneAfterLogin()
{
    const db::Database& c = gLogin().gAdoConnection;
    return c.isOpen() && upkept().lock() == c.impl() && schema::updateInfoDone(gLogin().gApp);
}

void runSchemaUpkeepAfterLogin()
{
    if (upkeepDoneAfterLogin())
        return;
    // Once after the connection was opened, the rest of what stage 1 left;
    // after that (a failed run tried again) the whole upkeep.
    const ShortRun left = opened();
    opened().done = false;
    upkeep(left);
}

} // namespace mdlConnection
