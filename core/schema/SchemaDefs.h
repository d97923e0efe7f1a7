#pragma once
// Building blocks of the database layout: tables as SQL texts with the type
// tokens of db::Dialect ({ID}, {TEXT}, {FLOAT}, ...), indexes and views.
//
// A table's body is the text between the brackets of its CREATE TABLE: one
// column per line, "Name {TYPE} [NOT NULL] [DEFAULT x] [PRIMARY KEY]",
// separated by commas, optionally followed by a "PRIMARY KEY (a, b)" line.
// The same text serves a new database (CREATE TABLE) and an older one (each
// missing column is added by ALTER TABLE), so the two can never drift apart.

#include "core/db/Database.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace schema::detail {

struct TableDef {
    const char* name;
    const char* body;
};

struct ColumnDef {
    QString name;
    QString type;        // as written in the body (tokens unexpanded)
    QString addType;     // the type for ALTER TABLE ADD COLUMN (no key, no NOT NULL)
};

// The engines an index is built on.
enum class IndexEngines { Both, SQLite, PostgreSQL };
bool indexIsFor(IndexEngines engines, db::Engine e);

struct IndexDef {
    const char* name;
    const char* table;
    const char* columns;  // "ItemID, Batch"
    bool unique = false;
    // A type-ahead index on one text column: on PostgreSQL over
    // Dialect::prefixKey(column), on SQLite over the column.
    bool prefixSearch = false;
    IndexEngines engines = IndexEngines::Both;
    // A partial index: the rows it holds (a condition both engines read alike).
    const char* where = nullptr;
};

struct ViewDef {
    const char* name;
    // SELECT text of the view; may hold {TEXT} style tokens for casts.
    const char* select;
};

// Tables of the company database, by area (each in its own source file).
const std::vector<TableDef>& coreTables();       // settings, users, log, states, masters, stock, postings
const std::vector<TableDef>& documentTables();   // sales, purchases, orders, stock vouchers, notes
const std::vector<TableDef>& reportTables();     // report, print and return tables
const std::vector<TableDef>& adminTables();      // company record, assets, price lists, templates
// All company tables in creation order.
std::vector<TableDef> companyTables();
// Tables of the startup database.
const std::vector<TableDef>& startupTables();

// The company database's indexes on one engine.
const std::vector<IndexDef>& companyIndexes(db::Engine e);
const std::vector<IndexDef>& startupIndexes();
const std::vector<ViewDef>& companyViews();
// Indexes that older layouts carried and the upkeep drops; one with a
// replacement is dropped once the replacement is in place.
struct RetiredIndex {
    QString name;
    QString replacement;   // an index of companyIndexes(), or empty
    IndexEngines engines = IndexEngines::Both;
};
// The retired indexes on one engine.
const std::vector<RetiredIndex>& retiredIndexes(db::Engine e);

// Tables that older layouts carried and the upkeep removes.
const QStringList& obsoleteTables();

// Columns of a table body, in order.
std::vector<ColumnDef> parseColumns(const QString& body);
// "CREATE TABLE name (body)" with the tokens expanded for the engine.
QString createTableSql(const db::Database& db, const TableDef& t);
QString createIndexSql(const IndexDef& ix);
// The same with the type tokens of the columns text expanded for the engine.
QString createIndexSql(const db::Database& db, const IndexDef& ix);
QString createViewSql(const db::Database& db, const ViewDef& v);

// Identity columns that start above 1 (table, first value).
struct IdentityStart {
    const char* table;
    const char* column;
    qint64 first;
};
const std::vector<IdentityStart>& identityStarts();

} // namespace schema::detail
