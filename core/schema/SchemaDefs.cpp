/*
 * Turns the layout's definitions into SQL and into column lists. A table body goes whole into
 * CREATE TABLE, or is cut at its outer commas into columns whose types are reduced to what ALTER
 * TABLE can add. Type tokens are expanded only in the functions that take a database. The lists of
 * all company tables, identity starts and obsolete tables stand here too.
 */
#include "core/schema/SchemaDefs.h"
#include "core/db/Dialect.h"
#include "core/schema/Catalog.h"

#include <QRegularExpression>

namespace schema::detail {

namespace {

// Splits a body on the commas outside brackets.
QStringList splitTopLevel(const QString& body) {
    // Quotes are not looked at, so a quoted default in a body must hold no comma or unpaired
    // bracket. "A {ID}, PRIMARY KEY (a, b)" gives two parts, as the second comma stands at depth
    // 1.
    QStringList parts;
    QString cur;
    int depth = 0;
    for (const QChar c : body) {
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty()) parts << cur.trimmed();
    return parts;
}

QString simplified(const QString& s) { return s.simplified(); }

} // namespace

std::vector<ColumnDef> parseColumns(const QString& body) {
    static const QRegularExpression keyWords("\\b(PRIMARY\\s+KEY|NOT\\s+NULL)\\b",
                                             QRegularExpression::CaseInsensitiveOption);
    std::vector<ColumnDef> out;
    for (const QString& raw : splitTopLevel(body)) {
        const QString part = simplified(raw);
        const QString upper = part.toUpper();
        // Table constraints are no columns. Only the start of the part is tested, so no column
        // name may begin with one of these words.
        if (upper.startsWith("PRIMARY KEY") || upper.startsWith("UNIQUE") ||
            upper.startsWith("CONSTRAINT") || upper.startsWith("CHECK"))
            continue;
        const int sp = part.indexOf(' ');
        ColumnDef c;
        c.name = sp < 0 ? part : part.left(sp);
        c.type = sp < 0 ? QString() : part.mid(sp + 1);
        // A table with rows cannot take a NOT NULL column without a default, and SQLite adds no
        // primary key column. "{FLOAT} NOT NULL DEFAULT 0" becomes "{FLOAT} DEFAULT 0": the
        // default stays.
        QString add = c.type;
        add.replace(keyWords, QString());
        c.addType = add.simplified();
        out.push_back(c);
    }
    return out;
}

// Has no IF NOT EXISTS, so the caller must first check that the table is missing, as
// buildStartupSchema does.
QString createTableSql(const db::Database& db, const TableDef& t) {
    return expandDdl(db, QStringLiteral("CREATE TABLE ") + t.name + " (" + simplified(t.body) + ")");
}

static QString indexSql(const IndexDef& ix, const QString& columns) {
    return QStringLiteral("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
           ix.name + " ON " + ix.table + " (" + columns + ")" +
           (ix.where ? QStringLiteral(" WHERE ") + ix.where : QString());
}

// The columns text may hold type tokens ({BYTEORDER}); prefix-search indexes take
// the engine's prefix key.
QString createIndexSql(const db::Database& db, const IndexDef& ix) {
    return expandDdl(db, indexSql(ix, ix.prefixSearch ? db.dialect().prefixKey(ix.columns) : QString(ix.columns)));
}

// Leaves tokens and prefix keys unexpanded, which gives fingerprint() a text that needs no
// database.
QString createIndexSql(const IndexDef& ix) {
    return indexSql(ix, ix.columns);
}

// An existing view of the same name makes this statement fail, so recreateViews drops it first.
QString createViewSql(const db::Database& db, const ViewDef& v) {
    return expandDdl(db, QStringLiteral("CREATE VIEW ") + v.name + " AS " + simplified(v.select));
}

std::vector<TableDef> companyTables() {
    std::vector<TableDef> all;
    for (const auto* list : {&coreTables(), &documentTables(), &reportTables(), &adminTables()})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

const std::vector<IdentityStart>& identityStarts() {
    static const std::vector<IdentityStart> starts = {
        {"tblSettings", "ID", 100},
    };
    return starts;
}

// A name listed here loses its table and rows in the upkeep, so it must not also stand in
// companyTables().
const QStringList& obsoleteTables() {
    static const QStringList names = {
        "tblItem", "tblScheme", "tblShortPrint", "tblSalesPrint", "tblSalesItemPrint",
        "tblVoucherDetail", "tblVchSettlementDetails", "tblVchChequeRegister",
        "tblVchBankDetails", "tblReturnsDetails", "tblMnfDiscount", "tblCarrier",
        "tblReportSettings", "tblPOS", "tblReturns", "tblPrintScheme", "tblAccountTemp",
        "tblbalancetemp", "tblCategory", "tbldesignationMaster", "tblDoctors", "tblJournaltemp",
        "tblLedgerGroupTemp", "tblLedgerTemp", "tblOutstanding", "tblPack", "tblplTemp",
        "tblRoute", "tblSalesMan", "tblunit", "tblUserLog",
    };
    return names;
}

} // namespace schema::detail
