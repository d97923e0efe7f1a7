#pragma once
// Internals of the schema upkeep shared by its source files.

#include "core/schema/Catalog.h"
#include "core/schema/Schema.h"
#include "core/schema/SchemaDefs.h"

namespace schema::detail {

// A value of tblAppSettings read directly (empty when missing).
QString readAppSetting(const db::Database& db, const QString& key);
// Stores a value; returns the number of rows changed (0 when already equal).
int writeAppSetting(const db::Database& db, const QString& key, const QString& value);

// The version text of the current views' definitions on this engine.
QString viewsVersion(const db::Database& db);

// Converts the stored data of a database made by an older layout: the fills
// and corrections that older databases need, run once per database.
// Returns the number of rows changed.
int convertOlderData(const db::Database& db, const UpkeepOptions& options);

} // namespace schema::detail
