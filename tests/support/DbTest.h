#pragma once
// Fixture for database tests. Each test gets a fresh company database made
// from the model (schema + seed rows), installed as the company connection
// (gLogin().gAdoConnection), a scripted prompter, and a private data folder and
// registry. Every test runs on SQLite and again on PostgreSQL when
// VARNOK_TEST_PG names a server; without it the PostgreSQL run is skipped.
//
//   class StockTest : public DbTest {};
//   TEST_P(StockTest, Something) { db.exec(...); prompts->expect(...); }
//   VARNOK_DB_TEST(StockTest);

#include "core/Globals.h"
#include "core/db/Database.h"
#include "core/db/DatabaseServer.h"
#include "support/ScriptedPrompter.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace db {
// Names the engine in test listings ("SQLite", "PostgreSQL").
inline void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::SQLite ? "SQLite" : "PostgreSQL"); }
} // namespace db

namespace testsupport {

// The PostgreSQL server of VARNOK_TEST_PG, or nullopt.
std::optional<db::ServerConfig> pgServer();
// A server of the given engine; SQLite in `folder`.
db::ServerConfig serverFor(db::Engine e, const QString& sqliteFolder);
// A database name unique to this process and call ("vkt_<pid>_<n>").
QString uniqueDbName(const QString& prefix = "vkt");
// Creates a fresh company database from the (cached) test model.
db::Database freshCompanyDb(const db::DatabaseServer& server, const QString& name);
std::string engineName(const ::testing::TestParamInfo<db::Engine>& info);

} // namespace testsupport

class DbTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Engine engine() const { return GetParam(); }
    bool isPg() const { return GetParam() == db::Engine::PostgreSQL; }

    std::unique_ptr<QTemporaryDir> tmp;   // data folder, registry, files
    std::unique_ptr<db::DatabaseServer> server;
    QString dbName;
    db::Database db;                      // the company database (also companyDb())
    ScopedPrompter prompts;
};

// A fixture without a database: temp data folder, registry, scripted prompter.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<QTemporaryDir> tmp;
    ScopedPrompter prompts;
};

#define VARNOK_DB_TEST(Suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(Db, Suite,                                              \
                             ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL), \
                             testsupport::engineName)
