/*
 * Builds or completes the company and startup databases and derives a short text that stands for
 * the layout. The company side is left to the two upkeep stages, while the startup side compares
 * its definitions with the catalogue and adds what is missing. The layout text is hashed from the
 * definitions alone, without a database.
 */
#include "core/schema/Schema.h"
#include "core/schema/Catalog.h"
#include "core/db/Dialect.h"
#include "core/schema/Seeds.h"
#include "core/schema/SchemaDefs.h"
#include "core/schema/Upkeep.h"
#include "core/schema/LayoutStamp.h"

#include <QCryptographicHash>

namespace schema {

using namespace detail;

void buildCompanySchema(const db::Database& db) {
    // On an empty database the long stage creates every table, index and view
    // and seeds the rows; the short stage then finds its objects in place.
    UpkeepLongStage(db);
    UpkeepShortStage(db);
}

void buildStartupSchema(const db::Database& db) {
    db::Transaction tx(db);
    lockSchema(db);
    const Catalog cat = readCatalog(db);
    for (const TableDef& t : startupTables()) {
        if (!cat.hasTable(t.name)) {
            db.exec(createTableSql(db, t));
            // The catalogue was read before this table was made, so going on would find all its
            // columns missing and try to add them a second time.
            continue;
        }
        for (const ColumnDef& c : parseColumns(t.body))
            if (!cat.hasColumn(t.name, c.name))
                db.exec(db.dialect().ddl(QStringLiteral("ALTER TABLE ") + t.name + " ADD COLUMN " +
                                         c.name + " " + c.addType));
    }
    for (const IndexDef& ix : startupIndexes())
        if (!cat.hasIndex(ix.name)) db.tryExec(createIndexSql(db, ix));
    tx.commit();
}

void recreateViews(const db::Database& db, const QStringList& names) {
    db::Transaction tx(db);
    for (const ViewDef& v : companyViews()) {
        // Views follow the order of companyViews(), not that of names, and a name that matches no
        // view is passed over without an error.
        if (!names.isEmpty() && !names.contains(QLatin1String(v.name), Qt::CaseInsensitive)) continue;
        dropView(db, v.name);
        db.exec(createViewSql(db, v));
    }
    tx.commit();
}

QString fingerprint() {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const TableDef& t : companyTables()) {
        h.addData(QByteArray(t.name));
        h.addData(QByteArray(t.body));
    }
    // Both engines are hashed whichever one is in use, so the same program gives one text for
    // SQLite and PostgreSQL.
    for (const auto e : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        // The SQL text made here is the same with or without prefixSearch, so the flag is added by
        // hand; a change of it alone would otherwise not show.
        for (const IndexDef& ix : companyIndexes(e))
            h.addData(createIndexSql(ix).toUtf8() + (ix.prefixSearch ? "+prefix" : ""));
        for (const RetiredIndex& ix : retiredIndexes(e)) h.addData("-" + ix.name.toUtf8());
    }
    // The engines' column types are part of the layout too.
    for (const auto e : {db::Engine::SQLite, db::Engine::PostgreSQL})
        h.addData(db::dialectFor(e).ddl("{TEXT} {DATE} {DATETIME} {FLOAT}").toUtf8());
    for (const ViewDef& v : companyViews()) {
        h.addData(QByteArray(v.name));
        h.addData(QByteArray(v.select));
    }
    for (const SeedState& st : seedStates()) h.addData(QByteArray::number(st.id) + st.name + st.type);
    for (const SeedGroup& g : seedAccountGroups()) h.addData(QByteArray::number(g.id) + g.name + g.nature);
    // A null field is hashed as "-" to keep it apart from an empty text. DISC RECEIVED ends in
    // "Cr-00": type Cr, appearIn null, address empty, creditDays 0, opening balance zero.
    for (const SeedLedger& l : seedLedgers())
        h.addData(QByteArray::number(l.lid) + l.name + l.alias + QByteArray::number(l.accountGroupId) +
                  (l.groupName ? l.groupName : "-") + (l.type ? l.type : "-") + (l.appearIn ? l.appearIn : "-") +
                  (l.address ? l.address : "-") + (l.creditDays ? l.creditDays : "-") + (l.opBalanceZero ? "0" : "-"));
    h.addData(QByteArray(seedVersion()));
    h.addData(QByteArray(kBatchQtyWithFreeKey));   // a once-only repair of stored data
    h.addData(QByteArrayLiteral("sales cess postings"));   // the long stage mends older bills' postings
    h.addData(QByteArray(ledgerDayTotalsVersion()));
    h.addData(QByteArray(stockTotalsVersion()));
    h.addData("layout version " + QByteArray::number(kLayoutVersion));
    h.addData(QByteArray(rowGuidVersion()));
    // Keeps 16 of the 40 hex digits of the SHA-1, its first 8 bytes.
    return QStringLiteral("schema-") + QString::fromLatin1(h.result().toHex().left(16));
}

} // namespace schema
