// The stock ledger's quantities per batch and financial year (tblStockTotal):
// the saleable rows (blnNonSaleable = 0) of one item and batch, dated in one
// financial year (April to March; 0 for rows without a date) and either of an
// opening kind or not, summed. Triggers on tblStockHistory keep them in step
// with every statement that writes the ledger (the stock writers, repairs,
// merging items, clearing the data, the conversion of older data), so no code
// path has to remember them. Rows without item or batch are left out (no
// batch of the stock matches them); a missing quantity counts as 0.
//
// The stock valuation of whole financial years reads these instead of every
// ledger row. The batch compares as the books compare batches (letter case
// ignored), so spellings of one batch share a total.
//
// Each total also carries its batch's purchase rate (Prate of the tblStock
// row of its item and batch; NULL while there is none), so the valuation
// needs no join with the batches: a new total looks its rate up, and
// triggers on tblStock put the rate of every total of a batch anew when the
// batch is added, removed, renamed, moved to another item or given another
// rate (a change of its quantity alone, as every bill makes, does nothing).
//
// SQLite: row triggers. PostgreSQL: inserts and deletes by statement triggers
// over the statement's rows, so a document's lines update each total once;
// TRUNCATE empties the totals too. On both, an update changes the totals only
// for rows whose summed or key columns change.

#include "core/db/Dialect.h"
#include "core/schema/SchemaDefs.h"
#include "core/schema/Upkeep.h"

namespace schema::detail {

namespace {

// Bump the number when the triggers, the keys or the table change: databases
// then get the new ones and their totals filled anew.
const char* const kTriggerPrefix = "trg_stocktotal3_";
// The triggers on tblStock that keep the totals' rates.
const char* const kRatePrefix = "trg_stockrate1_";

bool isPg(const db::Database& db) { return db.engine() == db::Engine::PostgreSQL; }

// The columns a row's total depends on.
const char* const kKeyColumns[] = {"ItemID", "Batch", "VchDate", "VchType", "QtyIN", "QtyOut", "blnNonSaleable"};

QString changedWhen(const char* distinct) {
    QStringList parts;
    for (const char* c : kKeyColumns)
        parts << QStringLiteral("OLD.%1 %2 NEW.%1").arg(QLatin1String(c), QLatin1String(distinct));
    return parts.join(QStringLiteral(" OR "));
}

// The financial year (from 1 April) of a row's date, 0 without a date.
QString yearOf(const db::Database& db, const QString& row) {
    const QString d = row + ".VchDate";
    if (isPg(db))
        return "COALESCE(CAST(EXTRACT(YEAR FROM " + d + ") AS INTEGER) - CASE WHEN EXTRACT(MONTH FROM " + d +
               ") < 4 THEN 1 ELSE 0 END, 0)";
    // Dates are stored as "yyyy-MM-dd" text.
    return "COALESCE(CAST(substr(" + d + ", 1, 4) AS INTEGER) - (substr(" + d + ", 6, 2) < '04'), 0)";
}

// Compared kind by kind: an IN list of five texts makes SQLite build a small
// table for it at every row a trigger handles.
QString openingOf(const QString& row) {
    return "CASE lower(" + row +
           ".VchType) WHEN 'opening stock' THEN 1 WHEN 'openingstock' THEN 1 WHEN 'opening' THEN 1 "
           "WHEN 'opening stocklocal' THEN 1 WHEN 'openingstocklocal' THEN 1 ELSE 0 END";
}

QString qtyOf(const QString& row) {
    return "COALESCE(" + row + ".QtyIN, 0) - COALESCE(" + row + ".QtyOut, 0)";
}

QString countedIf(const QString& row) {
    return row + ".ItemID IS NOT NULL AND " + row + ".Batch IS NOT NULL AND " + row + ".blnNonSaleable = 0";
}

const char* const kColumns = "ItemID, Batch, FyYear, Opening, Qty, LedgerRows";

// Batches equal as the books compare them (letter case ignored); `column` is
// a column of a table (on SQLite its NOCASE collation decides).
QString sameBatch(const db::Database& db, const QString& column, const QString& other) {
    return db.dialect().prefixKey(column) + " = " + db.dialect().prefixKey(other);
}

// The rate of the batch of `item` and `batch` (NULL without one). The batches
// of an item are unique by their name, letter case ignored.
QString rateOf(const db::Database& db, const QString& item, const QString& batch) {
    return "(SELECT s.Prate FROM tblStock s WHERE s.ItemID = " + item + " AND " + sameBatch(db, "s.Batch", batch) +
           " LIMIT 1)";
}

// Puts the rate anew on every total of the batch `item` and `batch` name.
QString rateAnew(const db::Database& db, const QString& item, const QString& batch) {
    return "UPDATE tblStockTotal SET Prate = " + rateOf(db, "tblStockTotal.ItemID", "tblStockTotal.Batch") +
           " WHERE ItemID = " + item + " AND " + sameBatch(db, "Batch", batch) + ";";
}

// On SQLite the totals are kept in their key's order (no row ids): the
// valuation seeks each batch's totals and finds them together, on one page.
QString createTable(const db::Database& db) {
    static const TableDef table{"tblStockTotal", R"(
            ItemID {ID} NOT NULL,
            Batch {TEXT} NOT NULL,
            FyYear {INT} NOT NULL,
            Opening {INT} NOT NULL,
            Qty {FLOAT} NOT NULL DEFAULT 0,
            LedgerRows {INT} NOT NULL DEFAULT 0,
            Prate {FLOAT},
            PRIMARY KEY (ItemID, Batch, FyYear, Opening)
        )"};
    return createTableSql(db, table) + (isPg(db) ? QString() : QStringLiteral(" WITHOUT ROWID"));
}
const char* const kKey = "ItemID, Batch, FyYear, Opening";

QStringList sqliteTriggers(const db::Database& db) {
    const QString add = "INSERT INTO tblStockTotal (" + QLatin1String(kColumns) + ", Prate) SELECT NEW.ItemID, "
                        "NEW.Batch, " + yearOf(db, "NEW") + ", " + openingOf("NEW") + ", " + qtyOf("NEW") + ", 1, " +
                        rateOf(db, "NEW.ItemID", "NEW.Batch") + " WHERE " +
                        countedIf("NEW") + " ON CONFLICT (" + QLatin1String(kKey) +
                        ") DO UPDATE SET Qty = Qty + excluded.Qty, LedgerRows = LedgerRows + 1;";
    const QString keyIsOld = "ItemID = OLD.ItemID AND Batch = OLD.Batch AND FyYear = " + yearOf(db, "OLD") +
                             " AND Opening = " + openingOf("OLD") + " AND OLD.blnNonSaleable = 0";
    const QString take = "UPDATE tblStockTotal SET Qty = Qty - (" + qtyOf("OLD") + "), LedgerRows = LedgerRows - 1 WHERE " +
                         keyIsOld + "; DELETE FROM tblStockTotal WHERE " + keyIsOld + " AND LedgerRows <= 0;";
    const QString p = QLatin1String(kTriggerPrefix);
    const QString r = QLatin1String(kRatePrefix);
    return {"CREATE TRIGGER " + p + "ins AFTER INSERT ON tblStockHistory BEGIN " + add + " END",
            "CREATE TRIGGER " + p + "del AFTER DELETE ON tblStockHistory BEGIN " + take + " END",
            "CREATE TRIGGER " + p + "upd AFTER UPDATE OF ItemID, Batch, VchDate, VchType, QtyIN, QtyOut, "
            "blnNonSaleable ON tblStockHistory WHEN " + changedWhen("IS NOT") + " BEGIN " + take + " " + add + " END",
            "CREATE TRIGGER " + r + "ins AFTER INSERT ON tblStock BEGIN " + rateAnew(db, "NEW.ItemID", "NEW.Batch") +
                " END",
            "CREATE TRIGGER " + r + "del AFTER DELETE ON tblStock BEGIN " + rateAnew(db, "OLD.ItemID", "OLD.Batch") +
                " END",
            "CREATE TRIGGER " + r + "upd AFTER UPDATE OF ItemID, Batch, Prate ON tblStock WHEN OLD.ItemID IS NOT "
            "NEW.ItemID OR OLD.Batch IS NOT NEW.Batch OR OLD.Prate IS NOT NEW.Prate BEGIN " +
                rateAnew(db, "OLD.ItemID", "OLD.Batch") + " " + rateAnew(db, "NEW.ItemID", "NEW.Batch") + " END"};
}

QStringList pgTriggers(const db::Database& db) {
    const QString p = QLatin1String(kTriggerPrefix);
    // Signed changes per total from the statement's old and new rows.
    const auto rowsOf = [&](const char* table, const char* sign) {
        const QString r = QStringLiteral("r");
        return "SELECT r.ItemID, r.Batch, " + yearOf(db, r) + " AS y, " + openingOf(r) + " AS o, " +
               QLatin1String(sign) + "(" + qtyOf(r) + ") AS q, " + QLatin1String(sign) + "1 AS n FROM " +
               QLatin1String(table) + " r WHERE " + countedIf(r);
    };
    const auto apply = [&](const QString& changes) {
        return "INSERT INTO tblStockTotal AS t (" + QLatin1String(kColumns) +
               ", Prate) SELECT x.ItemID, x.Batch, y, o, SUM(q), SUM(n), " + rateOf(db, "x.ItemID", "x.Batch") +
               " FROM (" + changes + ") x GROUP BY x.ItemID, x.Batch, y, o ON CONFLICT (" + QLatin1String(kKey) +
               ") DO UPDATE SET Qty = t.Qty + EXCLUDED.Qty, LedgerRows = t.LedgerRows + EXCLUDED.LedgerRows;";
    };
    const QString dropEmpty = QStringLiteral(
        "DELETE FROM tblStockTotal t USING (SELECT DISTINCT ItemID, Batch FROM stk_old) o "
        "WHERE t.ItemID = o.ItemID AND t.Batch = o.Batch AND t.LedgerRows <= 0;");
    const QString body = "BEGIN "
                         "IF TG_OP = 'TRUNCATE' THEN DELETE FROM tblStockTotal; "
                         "ELSIF TG_OP = 'INSERT' THEN " + apply(rowsOf("stk_new", "")) +
                         " ELSIF TG_OP = 'DELETE' THEN " + apply(rowsOf("stk_old", "-")) + " " + dropEmpty +
                         " END IF; RETURN NULL; END";
    // An update (rare: repairs, merging items) row by row, and only where a
    // key or the quantity changes.
    const QString keyIsOld = "ItemID = OLD.ItemID AND Batch = OLD.Batch AND FyYear = " + yearOf(db, "OLD") +
                             " AND Opening = " + openingOf("OLD");
    const QString rowBody =
        "BEGIN "
        "IF " + countedIf("OLD") + " THEN "
        "UPDATE tblStockTotal SET Qty = Qty - (" + qtyOf("OLD") + "), LedgerRows = LedgerRows - 1 WHERE " + keyIsOld + "; "
        "DELETE FROM tblStockTotal WHERE " + keyIsOld + " AND LedgerRows <= 0; "
        "END IF; "
        "IF " + countedIf("NEW") + " THEN "
        "INSERT INTO tblStockTotal AS t (" + QLatin1String(kColumns) + ", Prate) VALUES (NEW.ItemID, NEW.Batch, " +
        yearOf(db, "NEW") + ", " + openingOf("NEW") + ", " + qtyOf("NEW") + ", 1, " +
        rateOf(db, "NEW.ItemID", "NEW.Batch") + ") ON CONFLICT (" +
        QLatin1String(kKey) + ") DO UPDATE SET Qty = t.Qty + EXCLUDED.Qty, LedgerRows = t.LedgerRows + 1; "
        "END IF; RETURN NULL; END";
    const QString fn = p + "fn";
    return {"CREATE OR REPLACE FUNCTION " + fn + "() RETURNS trigger LANGUAGE plpgsql AS $body$" + body + "$body$",
            "CREATE OR REPLACE FUNCTION " + fn + "_row() RETURNS trigger LANGUAGE plpgsql AS $body$" + rowBody +
                "$body$",
            "CREATE TRIGGER " + p + "ins AFTER INSERT ON tblStockHistory REFERENCING NEW TABLE AS stk_new "
            "FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()",
            "CREATE TRIGGER " + p + "del AFTER DELETE ON tblStockHistory REFERENCING OLD TABLE AS stk_old "
            "FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()",
            "CREATE TRIGGER " + p + "upd AFTER UPDATE ON tblStockHistory FOR EACH ROW WHEN (" +
                changedWhen("IS DISTINCT FROM") + ") EXECUTE FUNCTION " + fn + "_row()",
            "CREATE TRIGGER " + p + "trunc AFTER TRUNCATE ON tblStockHistory "
            "FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()"};
}

// The rates on PostgreSQL: batches added or removed by statement (over the
// statement's rows), a changed batch row by row.
QStringList pgRateTriggers(const db::Database& db) {
    const QString r = QLatin1String(kRatePrefix), fn = r + "fn";
    const auto anew = [&](const char* rows) {
        return "UPDATE tblStockTotal t SET Prate = " + rateOf(db, "t.ItemID", "t.Batch") + " FROM (SELECT DISTINCT "
               "ItemID, Batch FROM " + QLatin1String(rows) + ") b WHERE t.ItemID = b.ItemID AND " +
               sameBatch(db, "t.Batch", "b.Batch") + ";";
    };
    const QString body = "BEGIN "
                         "IF TG_OP = 'TRUNCATE' THEN UPDATE tblStockTotal SET Prate = NULL WHERE Prate IS NOT NULL; "
                         "ELSIF TG_OP = 'INSERT' THEN " + anew("rate_new") +
                         " ELSIF TG_OP = 'DELETE' THEN " + anew("rate_old") +
                         " END IF; RETURN NULL; END";
    const QString rowBody = "BEGIN " + rateAnew(db, "OLD.ItemID", "OLD.Batch") + " " +
                            rateAnew(db, "NEW.ItemID", "NEW.Batch") + " RETURN NULL; END";
    return {"CREATE OR REPLACE FUNCTION " + fn + "() RETURNS trigger LANGUAGE plpgsql AS $body$" + body + "$body$",
            "CREATE OR REPLACE FUNCTION " + fn + "_row() RETURNS trigger LANGUAGE plpgsql AS $body$" + rowBody +
                "$body$",
            "CREATE TRIGGER " + r + "ins AFTER INSERT ON tblStock REFERENCING NEW TABLE AS rate_new "
            "FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()",
            "CREATE TRIGGER " + r + "del AFTER DELETE ON tblStock REFERENCING OLD TABLE AS rate_old "
            "FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()",
            "CREATE TRIGGER " + r + "upd AFTER UPDATE ON tblStock FOR EACH ROW WHEN (OLD.ItemID IS DISTINCT FROM "
            "NEW.ItemID OR OLD.Batch IS DISTINCT FROM NEW.Batch OR OLD.Prate IS DISTINCT FROM NEW.Prate) "
            "EXECUTE FUNCTION " + fn + "_row()",
            "CREATE TRIGGER " + r + "trunc AFTER TRUNCATE ON tblStock FOR EACH STATEMENT EXECUTE FUNCTION " + fn +
                "()"};
}

// Its triggers: SQLite has three row triggers, PostgreSQL three statement
// triggers and one row trigger; on tblStock the same.
TotalsTriggers triggers(const db::Database& db) {
    return {"tblStockHistory", "trg_stocktotal", kTriggerPrefix, isPg(db) ? 4 : 3};
}
TotalsTriggers rateTriggers(const db::Database& db) {
    return {"tblStock", "trg_stockrate", kRatePrefix, isPg(db) ? 4 : 3};
}

} // namespace

const char* stockTotalsVersion() { return kTriggerPrefix; }

bool stockTotalsInPlace(const db::Database& db, const Catalog& cat) {
    if (!cat.hasTable("tblStockHistory")) return true;   // nothing to keep yet
    if (!cat.hasTable("tblStockTotal") || !cat.hasColumn("tblStockTotal", "Prate")) return false;
    return totalsTriggersInPlace(db, triggers(db)) &&
           (!cat.hasTable("tblStock") || totalsTriggersInPlace(db, rateTriggers(db)));
}

int syncStockTotals(const db::Database& db, const Catalog& cat) {
    if (!cat.hasTable("tblStockHistory")) return 0;
    dropTotalsTriggers(db, triggers(db));
    dropTotalsTriggers(db, rateTriggers(db));
    // Totals of an older layout (without rates) are made anew: they are all
    // refilled below.
    if (cat.hasTable("tblStockTotal") && !cat.hasColumn("tblStockTotal", "Prate")) db.exec("DROP TABLE tblStockTotal");
    if (!cat.hasTable("tblStockTotal") || !cat.hasColumn("tblStockTotal", "Prate")) db.exec(createTable(db));
    const QStringList sqls = isPg(db) ? pgTriggers(db) : sqliteTriggers(db);
    for (const QString& sql : sqls) {
        // The rates' triggers wait for a layout with batches.
        if (!cat.hasTable("tblStock") && sql.contains(QLatin1String(kRatePrefix))) continue;
        db.exec(sql);
    }
    if (isPg(db) && cat.hasTable("tblStock"))
        for (const QString& sql : pgRateTriggers(db)) db.exec(sql);
    // The totals of the rows already stored, with their batches' rates.
    db.exec("DELETE FROM tblStockTotal");
    const QString h = QStringLiteral("h");
    const QString totals = "SELECT h.ItemID, h.Batch, " + yearOf(db, h) + " AS y, " + openingOf(h) + " AS o, SUM(" +
                           qtyOf(h) + ") AS q, COUNT(*) AS n FROM tblStockHistory h WHERE " + countedIf(h) +
                           " GROUP BY h.ItemID, h.Batch, 3, 4";
    const QString rate = cat.hasTable("tblStock") ? rateOf(db, "x.ItemID", "x.Batch") : QStringLiteral("NULL");
    return db.execAffected("INSERT INTO tblStockTotal (" + QLatin1String(kColumns) + ", Prate) SELECT x.ItemID, "
                           "x.Batch, x.y, x.o, x.q, x.n, " + rate + " FROM (" + totals + ") x");
}

} // namespace schema::detail
