#pragma once
// For a database test suite whose tests store or read dates and times:
//
//   VARNOK_DB_TEST_DATES(StockTest);    // instead of VARNOK_DB_TEST(StockTest)
//
// Its tests are named "DbDates/…" (on SQLite and PostgreSQL like every database
// test), and scripts/test.sh runs those once more with the workstation in
// another time zone than the server's.

#include "support/DbTest.h"

#define VARNOK_DB_TEST_DATES(Suite)                                                  \
    INSTANTIATE_TEST_SUITE_P(DbDates, Suite,                                         \
                             ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL), \
                             testsupport::engineName)
