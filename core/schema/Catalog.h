#pragma once
// What a database holds right now: its tables with their columns, its views and
// its indexes, read in one pass from the engine's catalog. The upkeep compares
// this with the layout it wants and changes only what differs.

#include "core/db/Database.h"
#include <QHash>
#include <QSet>
#include <QString>

namespace schema::detail {

struct Catalog {
    QHash<QString, QSet<QString>> columns;   // lower-case table -> lower-case columns
    QSet<QString> views;                     // lower-case names
    QSet<QString> indexes;                   // lower-case names

    bool hasTable(const QString& t) const { return columns.contains(t.toLower()); }
    bool hasColumn(const QString& t, const QString& c) const {
        auto it = columns.constFind(t.toLower());
        return it != columns.constEnd() && it->contains(c.toLower());
    }
    bool hasView(const QString& v) const { return views.contains(v.toLower()); }
    bool hasIndex(const QString& i) const { return indexes.contains(i.toLower()); }
    bool isEmpty() const { return columns.isEmpty() && views.isEmpty(); }
};

Catalog readCatalog(const db::Database& db);

// Adds an identity column to an existing table (older layouts); existing rows
// get numbers in their stored order.
void addIdentityColumn(const db::Database& db, const QString& table, const QString& column);

// Makes an identity column hand out `first` next (on a table without rows).
void setIdentityStart(const db::Database& db, const QString& table, const QString& column,
                      qint64 first);

// Expands the layout's own tokens that differ by engine ({NEWUUID}: a new
// random id as a column default) and then the type tokens of db::Dialect.
QString expandDdl(const db::Database& db, const QString& text);
// SQL expression giving a new random id text.
QString newUuidExpr(const db::Database& db);

// Drops a view of the layout when it exists. On PostgreSQL the views that
// windows build on top of it at run time (re-created by them at each use) go
// with it.
void dropView(const db::Database& db, const QString& view);

// Serialises schema changes between workstations for the open transaction.
void lockSchema(const db::Database& db);

} // namespace schema::detail
