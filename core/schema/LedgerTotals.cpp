// The day totals of each ledger (tblLedgerDayTotal): the postings of a ledger
// (DrLID) on one day and with one Optional flag, summed. Triggers on tblVoucher
// keep them in step with every statement that inserts, changes or deletes
// postings (the posting writers, reversals, repairs, clearing the data, the
// conversion of older data, a restore's own statements), so no code path has
// to remember them. Postings without ledger, date or flag are left out; a
// missing amount counts as 0.
//
// SQLite: row triggers. PostgreSQL: inserts and deletes by statement triggers
// over the statement's rows, so a document's postings update each day total
// once; TRUNCATE empties the totals too. On both, an update changes the totals
// only for rows whose ledger, date, flag or amounts change.

#include "core/schema/Upkeep.h"

namespace schema::detail {

namespace {

// Bump the number when the triggers change: databases then get the new ones.
const char* const kTriggerPrefix = "trg_vchtotal2_";

const char* const kKeysPresent = "DrLID IS NOT NULL AND TrDate IS NOT NULL AND Optional IS NOT NULL";

// An update that changes none of the summed columns leaves the totals alone.
QString changedWhen(const char* distinct) {
    QStringList parts;
    for (const char* c : {"DrLID", "TrDate", "Optional", "AmountD", "AmountC"})
        parts << QStringLiteral("OLD.%1 %2 NEW.%1").arg(QLatin1String(c), QLatin1String(distinct));
    return parts.join(QStringLiteral(" OR "));
}

QStringList sqliteTriggers() {
    const QString add = QStringLiteral(
        "INSERT INTO tblLedgerDayTotal (LID, TrDate, Optional, AmountD, AmountC, Postings) "
        "SELECT NEW.DrLID, NEW.TrDate, NEW.Optional, COALESCE(NEW.AmountD, 0), COALESCE(NEW.AmountC, 0), 1 "
        "WHERE NEW.DrLID IS NOT NULL AND NEW.TrDate IS NOT NULL AND NEW.Optional IS NOT NULL "
        "ON CONFLICT (LID, TrDate, Optional) DO UPDATE SET AmountD = AmountD + excluded.AmountD, "
        "AmountC = AmountC + excluded.AmountC, Postings = Postings + 1;");
    const QString take = QStringLiteral(
        "UPDATE tblLedgerDayTotal SET AmountD = AmountD - COALESCE(OLD.AmountD, 0), "
        "AmountC = AmountC - COALESCE(OLD.AmountC, 0), Postings = Postings - 1 "
        "WHERE LID = OLD.DrLID AND TrDate = OLD.TrDate AND Optional = OLD.Optional; "
        "DELETE FROM tblLedgerDayTotal WHERE LID = OLD.DrLID AND TrDate = OLD.TrDate "
        "AND Optional = OLD.Optional AND Postings <= 0;");
    const QString p = QLatin1String(kTriggerPrefix);
    return {"CREATE TRIGGER " + p + "ins AFTER INSERT ON tblVoucher BEGIN " + add + " END",
            "CREATE TRIGGER " + p + "del AFTER DELETE ON tblVoucher BEGIN " + take + " END",
            "CREATE TRIGGER " + p + "upd AFTER UPDATE OF DrLID, TrDate, Optional, AmountD, AmountC "
            "ON tblVoucher WHEN " + changedWhen("IS NOT") + " BEGIN " + take + " " + add + " END"};
}

QStringList pgTriggers() {
    const QString p = QLatin1String(kTriggerPrefix);
    const QString keys = QLatin1String(kKeysPresent);
    // Signed changes per day total from the statement's old and new rows.
    const auto rowsOf = [&](const char* table, const char* sign) {
        const QString m = QLatin1String(sign);
        return "SELECT DrLID, TrDate, Optional, " + m + "COALESCE(AmountD, 0) AS a, " + m +
               "COALESCE(AmountC, 0) AS c, " + m + "1 AS n FROM " + QLatin1String(table) + " WHERE " + keys;
    };
    const auto apply = [&](const QString& changes) {
        return QStringLiteral(
                   "INSERT INTO tblLedgerDayTotal AS t (LID, TrDate, Optional, AmountD, AmountC, Postings) "
                   "SELECT DrLID, TrDate, Optional, SUM(a), SUM(c), SUM(n) FROM (%1) x "
                   "GROUP BY DrLID, TrDate, Optional "
                   "ON CONFLICT (LID, TrDate, Optional) DO UPDATE SET AmountD = t.AmountD + EXCLUDED.AmountD, "
                   "AmountC = t.AmountC + EXCLUDED.AmountC, Postings = t.Postings + EXCLUDED.Postings;")
            .arg(changes);
    };
    const QString dropEmpty = QStringLiteral(
        "DELETE FROM tblLedgerDayTotal t USING (SELECT DISTINCT DrLID, TrDate, Optional FROM vch_old) o "
        "WHERE t.LID = o.DrLID AND t.TrDate = o.TrDate AND t.Optional = o.Optional AND t.Postings <= 0;");
    const QString body =
        "BEGIN "
        "IF TG_OP = 'TRUNCATE' THEN DELETE FROM tblLedgerDayTotal; "
        "ELSIF TG_OP = 'INSERT' THEN " + apply(rowsOf("vch_new", "")) +
        " ELSIF TG_OP = 'DELETE' THEN " + apply(rowsOf("vch_old", "-")) + " " + dropEmpty +
        " END IF; RETURN NULL; END";
    // An update (rare: repairs, older data) row by row, and only where a summed
    // column changes.
    const QString rowBody = QStringLiteral(
        "BEGIN "
        "UPDATE tblLedgerDayTotal SET AmountD = AmountD - COALESCE(OLD.AmountD, 0), "
        "AmountC = AmountC - COALESCE(OLD.AmountC, 0), Postings = Postings - 1 "
        "WHERE LID = OLD.DrLID AND TrDate = OLD.TrDate AND Optional = OLD.Optional; "
        "DELETE FROM tblLedgerDayTotal WHERE LID = OLD.DrLID AND TrDate = OLD.TrDate "
        "AND Optional = OLD.Optional AND Postings <= 0; "
        "IF NEW.DrLID IS NOT NULL AND NEW.TrDate IS NOT NULL AND NEW.Optional IS NOT NULL THEN "
        "INSERT INTO tblLedgerDayTotal AS t (LID, TrDate, Optional, AmountD, AmountC, Postings) "
        "VALUES (NEW.DrLID, NEW.TrDate, NEW.Optional, COALESCE(NEW.AmountD, 0), COALESCE(NEW.AmountC, 0), 1) "
        "ON CONFLICT (LID, TrDate, Optional) DO UPDATE SET AmountD = t.AmountD + EXCLUDED.AmountD, "
        "AmountC = t.AmountC + EXCLUDED.AmountC, Postings = t.Postings + 1; "
        "END IF; RETURN NULL; END");
    const QString fn = p + "fn";
    return {"CREATE OR REPLACE FUNCTION " + fn + "() RETURNS trigger LANGUAGE plpgsql AS $body$" + body + "$body$",
            "CREATE OR REPLACE FUNCTION " + fn + "_row() RETURNS trigger LANGUAGE plpgsql AS $body$" + rowBody +
                "$body$",
            "CREATE TRIGGER " + p + "ins AFTER INSERT ON tblVoucher REFERENCING NEW TABLE AS vch_new "
            "FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()",
            "CREATE TRIGGER " + p + "del AFTER DELETE ON tblVoucher REFERENCING OLD TABLE AS vch_old "
            "FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()",
            "CREATE TRIGGER " + p + "upd AFTER UPDATE ON tblVoucher FOR EACH ROW WHEN (" +
                changedWhen("IS DISTINCT FROM") + ") EXECUTE FUNCTION " + fn + "_row()",
            "CREATE TRIGGER " + p + "trunc AFTER TRUNCATE ON tblVoucher "
            "FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()"};
}

bool isPg(const db::Database& db) { return db.engine() == db::Engine::PostgreSQL; }

// Its triggers: SQLite has three row triggers, PostgreSQL four statement triggers.
TotalsTriggers triggers(const db::Database& db) {
    return {"tblVoucher", "trg_vchtotal", kTriggerPrefix, isPg(db) ? 4 : 3};
}

} // namespace

const char* ledgerDayTotalsVersion() { return kTriggerPrefix; }

bool ledgerDayTotalsInPlace(const db::Database& db, const Catalog& cat) {
    if (!cat.hasTable("tblVoucher")) return true;   // nothing to keep yet
    if (!cat.hasTable("tblLedgerDayTotal")) return false;
    return totalsTriggersInPlace(db, triggers(db));
}

int syncLedgerDayTotals(const db::Database& db, const Catalog& cat, const QString& createTable) {
    if (!cat.hasTable("tblVoucher")) return 0;
    if (!cat.hasTable("tblLedgerDayTotal")) {
        db.exec(createTable);
        for (const IndexDef& ix : companyIndexes(db.engine()))
            if (QLatin1String(ix.table) == QLatin1String("tblLedgerDayTotal")) db.exec(createIndexSql(db, ix));
    }
    dropTotalsTriggers(db, triggers(db));
    for (const QString& sql : isPg(db) ? pgTriggers() : sqliteTriggers()) db.exec(sql);
    // The totals of the postings already stored.
    db.exec("DELETE FROM tblLedgerDayTotal");
    return db.execAffected(
        QStringLiteral("INSERT INTO tblLedgerDayTotal (LID, TrDate, Optional, AmountD, AmountC, Postings) "
                       "SELECT DrLID, TrDate, Optional, SUM(COALESCE(AmountD, 0)), SUM(COALESCE(AmountC, 0)), "
                       "COUNT(*) FROM tblVoucher WHERE ") +
        QLatin1String(kKeysPresent) + QStringLiteral(" GROUP BY DrLID, TrDate, Optional"));
}

} // namespace schema::detail
