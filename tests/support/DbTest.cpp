/*
 * Gives each database test a company database of its own, copied from a model that is built once
 * per schema layout and engine. DbTest::SetUp() redirects the data folder and registry to a
 * temporary folder, obtains the copy through freshCompanyDb() and installs it in the gLogin()
 * globals, which TearDown() resets before the database is dropped or kept. UiTest shares only the
 * folder part.
 */
#include "support/DbTest.h"

#include "core/AppPaths.h"
#include "core/schema/Schema.h"
#include "core/ui/Registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <iostream>

namespace testsupport {

std::optional<db::ServerConfig> pgServer() {
    const QString d = qEnvironmentVariable("VARNOK_TEST_PG");
    if (d.trimmed().isEmpty()) return std::nullopt;
    db::ServerConfig c = db::ServerConfig::fromDescription(d);
    if (c.isSqlite()) return std::nullopt;
    return c;
}

db::ServerConfig serverFor(db::Engine e, const QString& sqliteFolder) {
    // Dereferences without a check: the caller must know that pgServer() has a value, as SetUp()
    // does by skipping first.
    if (e == db::Engine::PostgreSQL) return *pgServer();
    return db::ServerConfig::sqlite(sqliteFolder);
}

QString uniqueDbName(const QString& prefix) {
    static int n = 0;
    // In process 4711 the default prefix gives "vkt_4711_1", then "vkt_4711_2".
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++n);
}

// The model database is built once per layout (fingerprint) and engine, then
// copied for each test. SQLite keeps it in a shared temporary folder. The tag
// after the fingerprint names how company databases are created (a new tag
// when that changes, so no model made the old way is reused).
static QString modelName() {
    const QByteArray h = QCryptographicHash::hash((schema::fingerprint() + "|ctype C|words 1").toUtf8(),
                                                  QCryptographicHash::Sha1).toHex().left(12);
    return "vktmodel_" + QString::fromLatin1(h);
}

static QString sharedSqliteModelFolder() {
    const QString f = QDir(QDir::tempPath()).filePath("varnok-test-models");
    QDir().mkpath(f);
    return f;
}

static void ensureModel(const db::DatabaseServer& server) {
    const QString name = modelName();
    // Test processes on this computer share the lock file, one per engine: the first builds the
    // model while the others wait, then find it present.
    QLockFile lock(QDir(QDir::tempPath()).filePath(name + (server.config().isSqlite() ? ".sqlite" : ".pg") + ".lock"));
    // Zero keeps a lock from counting as stale by age, however long a build takes.
    lock.setStaleLockTime(0);
    lock.lock();
    if (server.exists(name)) return;
    // Built under a second name and moved into place after the commit, so the final name never
    // stands for a half-built model. The drop clears what an interrupted build left.
    const QString building = name + "_b";
    server.drop(building);
    server.create(building);
    {
        db::Database d = server.open(building);
        db::Transaction t(d);
        schema::buildCompanySchema(d);
        t.commit();
    }
    server.replace(name, building);
}

db::Database freshCompanyDb(const db::DatabaseServer& server, const QString& name) {
    if (server.config().isSqlite()) {
        db::DatabaseServer shared(db::ServerConfig::sqlite(sharedSqliteModelFolder()));
        ensureModel(shared);
        QDir().mkpath(server.config().sqliteFolder());
        // QFile::copy() does not overwrite an existing file.
        QFile::remove(server.sqliteFile(name));
        if (!QFile::copy(shared.sqliteFile(modelName()), server.sqliteFile(name)))
            throw db::DbError("Cannot copy the test model database");
        // The copy takes over the model file's permissions, but the test must be able to write to
        // it.
        QFile(server.sqliteFile(name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        ensureModel(server);
        server.drop(name);
        // Copies from one template may collide; retry briefly.
        for (int attempt = 0;; ++attempt) {
            try {
                server.copy(modelName(), name);
                break;
            } catch (const db::DbError&) {
                if (attempt >= 20) throw;
                // Waits 100 ms, then 150, up to 1050: about 11.5 seconds over 20 retries before
                // the 21st failure is passed on.
                QThread::msleep(100 + 50 * attempt);
            }
        }
    }
    return server.open(name);
}

std::string engineName(const ::testing::TestParamInfo<db::Engine>& info) {
    return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace testsupport

static void setUpFolders(std::unique_ptr<QTemporaryDir>& tmp) {
    tmp = std::make_unique<QTemporaryDir>();
    AppPaths::setDataFolder(tmp->path());
    ui::Registry::setRoot(tmp->filePath("registry"));
    resetGlobals();
    gLogin().gTitle = "Varnok v7.2";
}

void DbTest::SetUp() {
    // The skip leaves SetUp() here, but TearDown() still runs, with no server and an empty dbName.
    if (isPg() && !testsupport::pgServer())
        GTEST_SKIP() << "PostgreSQL run skipped: VARNOK_TEST_PG is not set";
    setUpFolders(tmp);
    server = std::make_unique<db::DatabaseServer>(
        testsupport::serverFor(engine(), tmp->filePath("Data")));
    dbName = testsupport::uniqueDbName();
    db = testsupport::freshCompanyDb(*server, dbName);
    gLogin().gAdoConnection = db;
    gLogin().gCompanyDb = dbName;
    gLogin().gApp = dbName;
    gLogin().gUserName = "ADMIN";
    gLogin().gServerName = "local";
    gLogin().gSystemName = "local";
}

void DbTest::TearDown() {
    resetGlobals();
    // The connection is closed and its handle released before the drop, since PostgreSQL refuses
    // to drop a database that is in use.
    if (db.isOpen()) db.close();
    db = db::Database();
    // A passed test's database goes at once (a CI run makes thousands); a
    // failed test's database stays for inspection and is named in the output.
    if (server && !dbName.isEmpty()) {
        if (HasFailure()) {
            if (server->config().isSqlite()) {
                // The SQLite file lies inside the temporary folder, so the whole folder has to
                // stay.
                tmp->setAutoRemove(false);
                std::cerr << "[ kept     ] " << qPrintable(server->sqliteFile(dbName)) << '\n';
            } else {
                std::cerr << "[ kept     ] PostgreSQL database " << qPrintable(dbName) << '\n';
            }
        } else {
            // A failed drop only leaves a database behind; it must not fail a test that passed.
            try { server->drop(dbName); } catch (...) {}
        }
    }
    // The temporary folder goes with the fixture, so neither path may keep pointing into it.
    AppPaths::setDataFolder({});
    ui::Registry::setRoot({});
}

void UiTest::SetUp() { setUpFolders(tmp); }

void UiTest::TearDown() {
    resetGlobals();
    AppPaths::setDataFolder({});
    ui::Registry::setRoot({});
}
