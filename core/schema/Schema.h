#pragma once
// The company database's layout: tables, views, indexes, seed rows and the
// upkeep that brings an older database up to date.

#include "core/db/Database.h"
#include <QString>

namespace schema {

// Creates every table, view and index of a company database and its seed rows
// on an empty database. Throws db::DbError.
void buildCompanySchema(const db::Database& db);

// A text that changes whenever the layout or the seed rows change (tests cache
// their model database under it).
QString fingerprint();

} // namespace schema
