// The schema upkeep: the short stage run at every connection and the long
// stage gated by the registry marker UPDATEINFO.

#include "core/schema/Upkeep.h"
#include "core/schema/LayoutStamp.h"
#include "core/schema/Seeds.h"
#include "core/schema/PatchOpeningStock.h"
#include "core/posting/YearSeam.h"
#include "core/db/Dialect.h"
#include "core/db/MissingObjectHook.h"
#include "core/GstBills.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <optional>
#include <cmath>
#include <QtDebug>

namespace schema {

UpkeepResult& UpkeepResult::operator+=(const UpkeepResult& o) {
    tablesCreated += o.tablesCreated;
    tablesDropped += o.tablesDropped;
    columnsAdded += o.columnsAdded;
    indexesCreated += o.indexesCreated;
    indexesDropped += o.indexesDropped;
    viewsCreated += o.viewsCreated;
    rowsChanged += o.rowsChanged;
    dataConverted = dataConverted || o.dataConverted;
    refillsLeft = refillsLeft || o.refillsLeft;
    layoutIncomplete = layoutIncomplete || o.layoutIncomplete;
    if (!o.error.isEmpty()) error = o.error;
    return *this;
}

namespace detail {

QString readAppSetting(const db::Database& db, const QString& key) {
    return db::toText(db.scalar("SELECT ValueName FROM tblAppSettings WHERE KeyName = ?", {key}));
}

int writeAppSetting(const db::Database& db, const QString& key, const QString& value) {
    const int n = db.execAffected(
        "UPDATE tblAppSettings SET ValueName = ? WHERE KeyName = ? AND ValueName IS DISTINCT FROM ?",
        {value, key, value});
    if (n > 0) return n;
    if (db.scalar("SELECT COUNT(*) FROM tblAppSettings WHERE KeyName = ?", {key}).toInt() > 0)
        return 0;
    return db.execAffected("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES (?, ?)",
                           {key, value});
}

QStringList totalsTriggerNames(const db::Database& db, const TotalsTriggers& t) {
    const QString like = QString::fromLatin1(t.family).replace(QLatin1Char('_'), QLatin1String("\\_")) + QLatin1Char('%');
    const auto rs = db.engine() == db::Engine::PostgreSQL
        ? db.rows("SELECT tgname FROM pg_trigger WHERE tgrelid = to_regclass(?) AND tgname LIKE ?",
                  {QString::fromLatin1(t.table).toLower(), like})
        : db.rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? ESCAPE '\\'", {like});
    QStringList names;
    for (const db::Row& r : rs) names << db::toText(r[0]);
    return names;
}

bool totalsTriggersInPlace(const db::Database& db, const TotalsTriggers& t) {
    const QStringList names = totalsTriggerNames(db, t);
    int current = 0;
    for (const QString& n : names)
        if (n.startsWith(QLatin1String(t.current), Qt::CaseInsensitive)) ++current;
    return current == t.wanted && names.size() == t.wanted;
}

void dropTotalsTriggers(const db::Database& db, const TotalsTriggers& t) {
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    for (const QString& n : totalsTriggerNames(db, t))
        db.exec(pg ? "DROP TRIGGER " + n + " ON " + QLatin1String(t.table) : "DROP TRIGGER " + n);
}

QString viewsVersion(const db::Database& db) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const ViewDef& v : companyViews()) h.addData(createViewSql(db, v).toUtf8());
    return QString::fromLatin1(h.result().toHex().left(16));
}

namespace {

const TableDef* findTable(const QString& name) {
    static const std::vector<TableDef> all = companyTables();
    for (const TableDef& t : all)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

void addColumn(const db::Database& db, const QString& table, const ColumnDef& c) {
    if (c.addType.contains("{IDENTITY}", Qt::CaseInsensitive)) {
        addIdentityColumn(db, table, c.name);
    } else if (c.addType.contains("{NEWUUID}")) {
        // SQLite adds no column with a computed default: fill the rows instead.
        QString type = c.addType;
        type.remove(QLatin1String("DEFAULT {NEWUUID}"));
        db.exec(expandDdl(db, "ALTER TABLE " + table + " ADD COLUMN " + c.name + " " + type.simplified()));
        db.exec("UPDATE " + table + " SET " + c.name + " = " + newUuidExpr(db) + " WHERE " + c.name + " IS NULL");
    } else {
        db.exec(expandDdl(db, "ALTER TABLE " + table + " ADD COLUMN " + c.name + " " + c.addType));
    }
}

// Creates the missing tables and adds the missing columns of `tables`.
void syncTables(const db::Database& db, const Catalog& cat, const std::vector<TableDef>& tables,
                UpkeepResult& r) {
    for (const TableDef& t : tables) {
        if (!cat.hasTable(t.name)) {
            db.exec(createTableSql(db, t));
            for (const IdentityStart& s : identityStarts())
                if (QLatin1String(s.table) == QLatin1String(t.name))
                    setIdentityStart(db, t.name, s.column, s.first);
            ++r.tablesCreated;
            continue;
        }
        for (const ColumnDef& c : parseColumns(t.body)) {
            if (cat.hasColumn(t.name, c.name)) continue;
            addColumn(db, t.name, c);
            ++r.columnsAdded;
        }
    }
}

// Creates the missing indexes. A unique index that older data breaks is left
// out (its table keeps working; the next run tries again); what was left out
// is noted in tblAppSettings for the administrator, and the note goes once
// every index is there.
void syncIndexes(const db::Database& db, const Catalog& cat, const std::vector<IndexDef>& list,
                 UpkeepResult& r) {
    QStringList missing;
    for (const IndexDef& ix : list) {
        if (cat.hasIndex(ix.name)) continue;
        QString err;
        if (db.tryExec(createIndexSql(db, ix), {}, &err)) {
            ++r.indexesCreated;
            continue;
        }
        qWarning().noquote() << "schema upkeep: index" << ix.name << "not created:" << err;
        if (ix.unique)
            missing << QStringLiteral("%1 (%2) of %3").arg(QLatin1String(ix.name), QLatin1String(ix.columns),
                                                        QLatin1String(ix.table));
    }
    if (!cat.hasTable("tblAppSettings")) return;
    if (missing.isEmpty()) {
        r.rowsChanged += db.execAffected("DELETE FROM tblAppSettings WHERE KeyName = ?",
                                         {QLatin1String(kIndexNoticeKey)});
    } else {
        r.rowsChanged += writeAppSetting(db, kIndexNoticeKey, missing.join("; "));
    }
}

// Drops the retired indexes still there. An index with a replacement goes once
// the replacement is built: here first, if it is missing (a one-time build on
// large books), so that no look-up is left without an index in between.
void dropRetiredIndexes(const db::Database& db, const Catalog& cat, UpkeepResult& r) {
    QStringList built;
    for (const RetiredIndex& old : retiredIndexes(db.engine())) {
        if (!cat.hasIndex(old.name)) continue;
        const QString& repl = old.replacement;
        if (!repl.isEmpty() && !cat.hasIndex(repl) && !built.contains(repl)) {
            const auto& all = companyIndexes(db.engine());
            const auto it = std::find_if(all.begin(), all.end(),
                                         [&](const IndexDef& ix) { return repl == QLatin1String(ix.name); });
            if (it == all.end()) continue;
            db.exec(createIndexSql(db, *it));
            ++r.indexesCreated;
            built << repl;
        }
        db.exec("DROP INDEX " + old.name);
        ++r.indexesDropped;
    }
}

// Re-creates the views when one is missing or their definitions changed.
void syncViews(const db::Database& db, const Catalog& cat, UpkeepResult& r) {
    const bool haveSettings = cat.hasTable("tblAppSettings");
    const QString version = viewsVersion(db);
    bool current = haveSettings && readAppSetting(db, kViewsVersionKey) == version;
    for (const ViewDef& v : companyViews()) current = current && cat.hasView(v.name);
    if (current) return;
    const auto& views = companyViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        dropView(db, it->name);
    bool all = true;
    for (const ViewDef& v : views) {
        QString err;
        if (db.tryExec(createViewSql(db, v), {}, &err)) {
            ++r.viewsCreated;
        } else {
            all = false;   // an older layout lacks a column; the next run tries again
            qWarning().noquote() << "schema upkeep: view" << v.name << "not created:" << err;
        }
    }
    if (all && haveSettings) r.rowsChanged += writeAppSetting(db, kViewsVersionKey, version);
}

struct BusyCursor {
    bool on = false;
    BusyCursor() {
        // only the user-interface thread shows the hourglass
        QCoreApplication* app = QCoreApplication::instance();
        if (qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread()) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            on = true;
        }
    }
    ~BusyCursor() {
        if (on) QGuiApplication::restoreOverrideCursor();
    }
};

// Every batch row's quantity set to its stock-ledger balance (all its rows,
// free goods included); the rows already right are left untouched.
int repairBatchQuantities(const db::Database& db) {
    const QString balance = "COALESCE((SELECT SUM(COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)) "
                            "FROM tblStockHistory h WHERE h.ItemID = tblStock.ItemID AND h.Batch = tblStock.Batch), 0)";
    db.lockForNewId(QStringLiteral("tblStockHistory"));
    db.lockForNewId(QStringLiteral("tblStock"));
    return db.execAffected("UPDATE tblStock SET Qty = " + balance + " WHERE COALESCE(Qty, 0) <> " + balance);
}

// The company's state when it is known: given, or stored in the settings; 0 otherwise.
int knownStateCode(const db::Database& db, const UpkeepOptions& o) {
    if (o.stateCode >= 0) return o.stateCode;
    bool ok = false;
    const double d = readAppSetting(db, "INTIMPLEMENTINGSTATECODE").trimmed().toDouble(&ok);
    return ok ? qRound(d) : 0;
}

// Sales lines stored by older versions counted their cess (and flood cess)
// in the taxable value; it is the line's amount less its taxes. Lines already
// right are left as they are, so the mend may run again at no cost.
int mendSalesTaxable(const db::Database& db) {
    const QString value = "Amount - (COALESCE(CGSTTaxAmt, 0) + COALESCE(SGSTTaxAmt, 0) + COALESCE(IGSTTaxAmt, 0)) "
                          "- COALESCE(Icessamt, 0) - COALESCE(IFloodCessAmt, 0)";
    return db.execAffected("UPDATE tblSalesItem SET iTaxableAmt = " + value +
                           " WHERE (COALESCE(Icessamt, 0) <> 0 OR COALESCE(IFloodCessAmt, 0) <> 0) "
                           "AND Amount IS NOT NULL AND ABS(COALESCE(iTaxableAmt, 0) - (" + value + ")) > 0.004");
}

// Sales bills stored by older versions credited their compensation cess to
// the sales ledger with the goods; it is tax collected, as on a bill saved
// now: the bill's sales posting gives it up to its tax posting (a new one to
// the tax ledger of the bill's mode where the bill posted no tax). A bill is
// mended when its tax posting holds its GST and flood cess alone, so the mend
// may run again at no cost.
int mendSalesCessPostings(const db::Database& db) {
    const QString posted = "FROM tblVoucher v WHERE v.TrType = s.VchType AND v.RefNo = s.InvId AND v.AmountD > 0 AND ";
    const auto bills = db.rows(
        "SELECT s.InvId, s.VchType, c.Cess, COALESCE(s.TaxAmt, 0) + COALESCE(s.FloodCessTot, 0), "
        "(SELECT MIN(v.MainID) " + posted + "v.CrLID = 1), "
        "(SELECT SUM(v.AmountD) " + posted + "v.CrLID = 1), "
        "(SELECT MIN(v.MainID) " + posted + "v.CrLID IN (35, 36)), "
        "(SELECT SUM(v.AmountD) " + posted + "v.CrLID IN (35, 36)), "
        "(SELECT COUNT(*) " + posted + "(v.CrLID = 1 OR v.CrLID IN (35, 36))), s.TaxType "
        "FROM tblSales s JOIN (SELECT InvID, SUM(COALESCE(Icessamt, 0)) AS Cess FROM tblSalesItem GROUP BY InvID) c "
        "ON c.InvID = s.InvId WHERE ABS(c.Cess) > 0.0005 AND COALESCE(s.VchType, '') <> 'Estimate' "
        "ORDER BY s.InvId");
    int changed = 0;
    bool locked = false;
    int mended = 0;
    for (const db::Row& b : bills) {
        const double cess = Numbers::Round(db::toDouble(b[2]), 4);
        const double gst = db::toDouble(b[3]);
        const double taxPosted = db::toDouble(b[7]);
        // One sales posting, at most one tax posting holding the GST alone
        // (postings keep four decimals: a cess of a thousandth tells a mended
        // bill from one to mend).
        if (b[4].isNull() || db::toInt(b[8]) > (b[6].isNull() ? 1 : 2) || std::abs(taxPosted - gst) > 0.0002) continue;
        const double sale = db::toDouble(b[5]);
        auto setAmount = [&](const QVariant& mainId, double amount) {
            changed += db.execAffected("UPDATE tblVoucher SET AmountD = CASE WHEN AmountD <> 0 THEN ? ELSE AmountD END, "
                                       "AmountC = CASE WHEN AmountC <> 0 THEN ? ELSE AmountC END WHERE MainID = ?",
                                       {amount, amount, mainId});
        };
        if (!b[6].isNull()) {
            setAmount(b[6], Numbers::Round(taxPosted + cess, 4));
        } else {
            // The sales posting's pair again, to the tax ledger with the cess.
            if (!locked) db.lockForNewId(QStringLiteral("tblVoucher"));
            locked = true;
            const QString mode = db::toText(b[9]).trimmed();
            const qint64 taxLedger = mode.compare("GST", Qt::CaseInsensitive) == 0 ||
                                             mode.compare("TaxOnMRP", Qt::CaseInsensitive) == 0
                                         ? 35
                                         : 36;
            const qint64 mainId = db::toInt(db.scalar("SELECT COALESCE(MAX(MainID), 0) + 1 FROM tblVoucher"));
            const qint64 trId = db::toInt(
                db.scalar("SELECT COALESCE(MAX(TrID), 0) + 1 FROM tblVoucher WHERE TrType = ?", {b[1]}));
            changed += db.execAffected(
                "INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, Narration, AmountD, "
                "AmountC, UserNarration, SortOrder, SalesManID, Optional, RefNo, VchNo) "
                "SELECT ?, ?, TrType, TrDate, CASE WHEN DrLID = 1 THEN ? ELSE DrLID END, "
                "CASE WHEN CrLID = 1 THEN ? ELSE CrLID END, Particulars, Narration, CASE WHEN AmountD <> 0 THEN ? ELSE 0 END, "
                "CASE WHEN AmountC <> 0 THEN ? ELSE 0 END, NULL, SortOrder, SalesManID, Optional, RefNo, VchNo "
                "FROM tblVoucher WHERE MainID = ?",
                {mainId, trId, taxLedger, taxLedger, cess, cess, b[4]});
        }
        setAmount(b[4], Numbers::Round(sale - cess, 4));
        ++mended;
    }
    // A year already carried into a newer company: that company's openings
    // were made from the books before the mend, so the administrator is told
    // to carry the balances again.
    if (mended > 0)
        if (const auto into = posting::rolledOverInto(db))
            changed += writeAppSetting(
                db, kCessNoticeKey,
                QStringLiteral("The compensation cess of %1 sales bills stored by an older version was moved from the "
                               "sales ledger to the tax ledger. This year was carried into the company %2 before: open "
                               "%2 and carry the balances again with End of Period, tab \"Prev Yr Balance\".")
                    .arg(mended)
                    .arg(into->listName.isEmpty() ? into->database : into->listName));
    return changed;
}

// Returns stored before each return line named the bill it takes back from:
// a line of a return that names its original bill is linked to that bill
// (the party's latest of that number holding the line's item and batch, as
// the return was checked against). Lines of a return naming no bill stay
// unlinked: they count against the party's bills of the batch together.
int linkStoredReturns(const db::Database& db, const Catalog& cat, UpkeepResult& r) {
    int changed = 0;
    if (!cat.hasTable("tblStockJournal")) return changed;
    struct Side { const char* bills; const char* lines; const char* kept; QStringList kinds; };
    const Side sides[] = {{"tblSales", "tblSalesItem", "COALESCE(s.VchType, '') <> 'Estimate'", gst::salesReturnKinds()},
                          {"tblPurchase", "tblPurchaseItem", "1 = 1", {QStringLiteral("Purchase Return")}}};
    for (const Side& side : sides) {
        if (!cat.hasTable(side.bills) || !cat.hasTable(side.lines)) continue;
        db::Params p;
        for (const QString& k : side.kinds) p << k;
        p += p;
        changed += db.execAffected(
            QStringLiteral("UPDATE tblStockJournalDetail SET RetInvID = (SELECT s.InvId FROM tblStockJournal h "
                           "JOIN %1 s ON s.LedgerId = h.LedgerID AND s.InvNo = h.RetInvNo "
                           "WHERE h.VchID = tblStockJournalDetail.VchID AND h.VchType IN (%4) "
                           "AND COALESCE(s.Cancelled, 0) = 0 AND %3 AND EXISTS (SELECT 1 FROM %2 si WHERE "
                           "si.InvID = s.InvId AND si.ItemId = tblStockJournalDetail.ItemID AND "
                           "si.Batch = tblStockJournalDetail.Batch) ORDER BY s.InvDate DESC, s.InvId DESC LIMIT 1) "
                           "WHERE RetInvID IS NULL AND VchID IN (SELECT VchID FROM tblStockJournal "
                           "WHERE VchType IN (%4) AND COALESCE(RetInvNo, '') <> '')")
                .arg(QLatin1String(side.bills), QLatin1String(side.lines), QLatin1String(side.kept),
                     gst::placeholders(side.kinds.size())),
            p);
    }
    for (const IndexDef& ix : companyIndexes(db.engine()))
        if (QLatin1String(ix.name) == QLatin1String("IX_tblStockJournalDetail_RetInv") && !cat.hasIndex(ix.name)) {
            db.exec(createIndexSql(db, ix));
            ++r.indexesCreated;
        }
    return changed;
}

// The record of deleted stock vouchers and the marks of deleted ids, for a
// company made before them: each mark starts at the highest id its table gave
// out that is known (its records' and, for bills, the deleted bills' kept).
bool idMarksInPlace(const Catalog& cat) {
    return (!cat.hasTable("tblSales") || cat.hasTable("tblIdMark")) &&
           (!cat.hasTable("tblStockJournal") || cat.hasTable("tblStockJournalDeleted"));
}

int addIdMarks(const db::Database& db, const Catalog& cat, UpkeepResult& r) {
    int changed = 0;
    if (cat.hasTable("tblStockJournal") && !cat.hasTable("tblStockJournalDeleted")) {
        db.exec(createTableSql(db, *findTable("tblStockJournalDeleted")));
        ++r.tablesCreated;
        for (const IndexDef& ix : companyIndexes(db.engine()))
            if (QLatin1String(ix.table) == QLatin1String("tblStockJournalDeleted")) {
                db.exec(createIndexSql(db, ix));
                ++r.indexesCreated;
            }
    }
    if (!cat.hasTable("tblSales") || cat.hasTable("tblIdMark")) return changed;
    db.exec(createTableSql(db, *findTable("tblIdMark")));
    ++r.tablesCreated;
    struct Kept { const char* table; const char* column; };
    for (const Kept& k : {Kept{"tblSales", "InvId"}, Kept{"tblStockJournal", "VchID"}, Kept{"tblItemMaster", "ItemID"},
                          Kept{"tblLedger", "LID"}}) {
        if (!cat.hasTable(k.table)) continue;
        QString highest = QStringLiteral("SELECT MAX(%1) AS Id FROM %2").arg(QLatin1String(k.column), QLatin1String(k.table));
        if (QLatin1String(k.table) == QLatin1String("tblSales") && cat.hasTable("tblSalesDeleted"))
            highest += QStringLiteral(" UNION ALL SELECT MAX(InvId) FROM tblSalesDeleted");
        changed += db.execAffected(
            QStringLiteral("INSERT INTO tblIdMark (TableName, LastId) SELECT %1, MAX(u.Id) FROM (%2) u "
                           "HAVING MAX(u.Id) IS NOT NULL")
                .arg(db.dialect().castText(QStringLiteral("?")), highest),
            {QLatin1String(k.table)});
    }
    return changed;
}

int stateCodeFor(const db::Database& db, const UpkeepOptions& o) {
    if (o.stateCode >= 0) return o.stateCode;
    const QString v = readAppSetting(db, "INTIMPLEMENTINGSTATECODE").trimmed();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? qRound(d) : 32;
}

} // namespace
} // namespace detail

using namespace detail;

// Every table and column of the company layout is there (a database brought
// up to date, not changed from outside since).
static bool layoutComplete(const Catalog& cat) {
    struct Wanted { QString table; QStringList columns; };
    static const std::vector<Wanted> wanted = [] {
        std::vector<Wanted> w;
        for (const TableDef& t : companyTables()) {
            Wanted x{QString::fromLatin1(t.name), {}};
            for (const ColumnDef& c : parseColumns(t.body)) x.columns << c.name;
            w.push_back(x);
        }
        return w;
    }();
    for (const Wanted& w : wanted) {
        if (!cat.hasTable(w.table)) return false;
        for (const QString& c : w.columns)
            if (!cat.hasColumn(w.table, c)) return false;
    }
    // The lasting identities, kept apart from the table bodies: an older copy
    // put back over a company brought up before lacks them.
    for (const QString& t : rowGuidTables())
        if (!cat.hasColumn(t, QLatin1String(kRowGuidColumn)) || !cat.hasIndex("ix_" + t.toLower() + "_rowguid"))
            return false;
    return true;
}

UpkeepResult UpkeepShortStage(const db::Database& db, const ShortStageOptions& options) {
    // The stage's own objects: the voucher-type table, the flood-cess columns
    // (of sales and of their returns), the source columns of returned
    // stock-journal lines, the user reports' cancelled-bills setting, the cess
    // percentage of purchase lines and the views (purchasehsn among them).
    struct Col { const char* table; const char* column; };
    static const Col cols[] = {{"tblItemMaster", "FloodCessPer"},
                               {"tblSalesItem", "iFloodCessPer"},
                               {"tblSalesItem", "iFloodCessAmt"},
                               {"tblSales", "FloodCessTot"},
                               {"tblStockJournalDetail", "SourceVchID"},
                               {"tblStockJournalDetail", "SourceSlNo"},
                               {"tblStockJournalDetail", "RetInvID"},
                               {"tblPurchaseItem", "IcessPer"},
                               {"tblStockJournalDetail", "IfloodCessPer"},
                               {"tblStockJournalDetail", "IFloodCessAmt"},
                               {"tblReports", "IncludeCancelled"}};
    auto needsWork = [&](const Catalog& cat) {
        if (!cat.hasTable("tblVoucherType")) return true;
        if (!idMarksInPlace(cat)) return true;
        for (const Col& c : cols)
            if (cat.hasTable(c.table) && !cat.hasColumn(c.table, c.column)) return true;
        for (const ViewDef& v : companyViews())
            if (!cat.hasView(v.name)) return true;
        if (!ledgerDayTotalsInPlace(db, cat)) return true;
        if (!stockTotalsInPlace(db, cat)) return true;
        for (const RetiredIndex& ix : retiredIndexes(db.engine()))
            if (cat.hasIndex(ix.name)) return true;
        return cat.hasTable("tblAppSettings") && readAppSetting(db, kViewsVersionKey) != viewsVersion(db);
    };

    UpkeepResult r;
    // On a server, a database this process has found complete before is not
    // read again at the next connection: the catalog read and the checks cost
    // a new session several round trips. A database restored or made anew
    // under the same name has another object id, and views another program
    // made have another version: either is checked. The same statement reads
    // the layout version the company was last brought up to.
    QString identity;
    std::optional<LayoutStamp> stamp;
    if (db.engine() == db::Engine::PostgreSQL && !db.inTransaction()) {
        try {
            const db::Row id = db.rows("SELECT d.oid, (SELECT s.ValueName FROM tblAppSettings s WHERE s.KeyName = ?), "
                                       "(SELECT s.ValueName FROM tblAppSettings s WHERE s.KeyName = ?), "
                                       "(SELECT s.ValueName FROM tblAppSettings s WHERE s.KeyName = ?) "
                                       "FROM pg_database d WHERE d.datname = current_database()",
                                       {QLatin1String(kViewsVersionKey), QLatin1String(kLayoutVersionKey),
                                        QLatin1String(kLayoutReleaseKey)})
                                   .at(0);
            identity = db::toText(id[0]) + QLatin1Char('\n') + db::toText(id[1]);
            stamp = layoutStampOf(id[2], id[3]);
        } catch (const std::exception&) {
            identity.clear();   // checked in full
        }
    }
    if (!stamp) stamp = readLayoutStamp(db);
    // A newer program's layout is left as it is: this one's would undo it.
    if (const QString newer = newerLayoutText(db.name(), *stamp); !newer.isEmpty()) throw NewerLayout(newer);
    if (!identity.isEmpty() && stamp->version == kLayoutVersion &&
        db::layoutRemembered(db, QStringLiteral("short stage"), identity))
        return r;
    const auto remember = [&] {
        if (!identity.isEmpty() && !r.refillsLeft && !r.layoutIncomplete)
            db::rememberLayout(db, QStringLiteral("short stage"), identity);
    };
    // The stamp goes in once the settings table is there (a new database gets
    // it from stage 2).
    const auto stampIt = [&](const Catalog& cat) {
        if (cat.hasTable("tblAppSettings")) r.rowsChanged += stampLayout(db, *stamp);
    };
    const auto tell = [&](const char* step) {
        if (options.progress) options.progress(QString::fromUtf8(step));
    };
    {
        const Catalog cat = readCatalog(db);
        r.layoutIncomplete = !cat.isEmpty() && !layoutComplete(cat);
        if (!needsWork(cat)) {
            stampIt(cat);
            remember();
            return r;
        }
        // Told before the transaction opens (a progress window shows then).
        if (options.refills && (!ledgerDayTotalsInPlace(db, cat) || !stockTotalsInPlace(db, cat)))
            tell("Bringing the company's tables up to date\u2026");
    }

    db::Transaction tx(db);
    lockSchema(db);
    const Catalog cat = readCatalog(db);   // another workstation may have done it meanwhile
    if (!needsWork(cat)) {
        stampIt(cat);
        tx.commit();
        remember();
        return r;
    }
    if (!cat.hasTable("tblVoucherType")) {
        db.exec(createTableSql(db, *findTable("tblVoucherType")));
        ++r.tablesCreated;
    }
    for (const Col& c : cols) {
        if (!cat.hasTable(c.table) || cat.hasColumn(c.table, c.column)) continue;
        for (const ColumnDef& d : parseColumns(findTable(c.table)->body))
            if (d.name.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0) {
                addColumn(db, c.table, d);
                ++r.columnsAdded;
            }
        if (QLatin1String(c.column) == QLatin1String("RetInvID")) r.rowsChanged += linkStoredReturns(db, cat, r);
    }
    r.rowsChanged += addIdMarks(db, cat, r);
    // Retired indexes cost every posting a page write: they go at the next connection.
    dropRetiredIndexes(db, cat, r);
    // The views need every table; a database still missing some is completed
    // by the long stage, which creates the views then.
    const Catalog now = readCatalog(db);
    // The refills take seconds on a large year: they wait for a run that may
    // take the time (after a login), which tells what it does.
    if (!ledgerDayTotalsInPlace(db, now)) {
        if (options.refills) {
            tell("Filling the ledgers' day totals\u2026");
            r.rowsChanged += syncLedgerDayTotals(db, now, createTableSql(db, *findTable("tblLedgerDayTotal")));
        } else {
            r.refillsLeft = true;
        }
    }
    if (!stockTotalsInPlace(db, now)) {
        if (options.refills) {
            tell("Filling the stock totals\u2026");
            if (now.hasTable("tblStockHistory") && !now.hasTable("tblStockTotal")) ++r.tablesCreated;
            r.rowsChanged += syncStockTotals(db, now);
        } else {
            r.refillsLeft = true;
        }
    }
    bool allTables = true;
    for (const TableDef& t : companyTables()) allTables = allTables && now.hasTable(t.name);
    if (allTables) syncViews(db, now, r);
    stampIt(now);
    tx.commit();
    remember();
    return r;
}

UpkeepResult UpkeepLongStage(const db::Database& db, const UpkeepOptions& options) {
    BusyCursor busy;
    UpkeepResult r;
    const auto tell = [&](const char* step) {
        if (options.progress) options.progress(QString::fromUtf8(step));
    };
    tell("Checking the company's tables\u2026");
    db::Transaction tx(db);
    lockSchema(db);

    const LayoutStamp stamp = readLayoutStamp(db);
    if (const QString newer = newerLayoutText(db.name(), stamp); !newer.isEmpty()) throw NewerLayout(newer);
    const Catalog before = readCatalog(db);
    const bool newDatabase = before.columns.isEmpty();

    // Layout: obsolete tables out, missing tables and columns in, indexes, views.
    for (const QString& t : obsoleteTables()) {
        if (!before.hasTable(t)) continue;
        QString err;
        if (db.tryExec("DROP TABLE " + t, {}, &err))
            ++r.tablesDropped;
        else
            qWarning().noquote() << "schema upkeep: obsolete table" << t << "kept:" << err;
    }
    if (!newDatabase && !layoutComplete(before)) tell("Adding the new tables and columns\u2026");
    syncTables(db, before, companyTables(), r);
    r.rowsChanged += syncRowGuids(db, r.tablesCreated || r.columnsAdded || r.tablesDropped ? readCatalog(db) : before);
    const Catalog after = readCatalog(db);
    tell("Making the indexes and views\u2026");
    syncIndexes(db, after, companyIndexes(db.engine()), r);
    dropRetiredIndexes(db, r.indexesCreated ? readCatalog(db) : after, r);
    syncViews(db, after, r);
    if (!ledgerDayTotalsInPlace(db, after)) {
        tell("Filling the ledgers' day totals\u2026");
        r.rowsChanged += syncLedgerDayTotals(db, after, createTableSql(db, *findTable("tblLedgerDayTotal")));
    }
    if (!stockTotalsInPlace(db, after)) {
        tell("Filling the stock totals\u2026");
        if (after.hasTable("tblStockHistory") && !after.hasTable("tblStockTotal")) ++r.tablesCreated;
        r.rowsChanged += syncStockTotals(db, after);
    }

    // Stored data of an older layout: converted once per database.
    if (newDatabase) {
        r.rowsChanged += seedModelRows(db);
        r.rowsChanged += writeAppSetting(db, kDataConvertedKey, kUpdateInfoValue);
        // A new company prints amounts in words in lakh and crore.
        r.rowsChanged += writeAppSetting(db, "NOKINWORDS", "1");
    } else if (readAppSetting(db, kDataConvertedKey) != QLatin1String(kUpdateInfoValue)) {
        tell("Converting the data an older version stored\u2026");
        UpkeepOptions o = options;
        o.stateCode = stateCodeFor(db, options);
        r.rowsChanged += convertOlderData(db, o);
        r.rowsChanged += writeAppSetting(db, kDataConvertedKey, kUpdateInfoValue);
        r.dataConverted = true;
    }

    // Batch rows kept by an older program counted the free goods out of their
    // quantity: set once to the batch's stock-ledger balance.
    if (readAppSetting(db, kBatchQtyWithFreeKey) != QLatin1String("1")) {
        if (!newDatabase) tell("Setting the batches' quantities from the stock ledger\u2026");
        if (!newDatabase) r.rowsChanged += repairBatchQuantities(db);
        r.rowsChanged += writeAppSetting(db, kBatchQtyWithFreeKey, "1");
    }

    // Opening-stock lines that carry both a quantity in and a quantity out:
    // repaired at every run of this stage (safe recovery runs it again).
    tell("Checking the opening stock and the stored bills\u2026");
    try {
        db::Transaction sp(db);
        if (options.patchOpeningStock)
            options.patchOpeningStock(db);
        else
            r.rowsChanged += PatchOpeningStock(db);
        sp.commit();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "schema upkeep: opening-stock repair skipped:" << e.text();
    }

    // The rows the system relies on by id: inserted when missing, their fixed
    // fields put back; nothing is deleted.
    r.rowsChanged += seedBillStates(db, knownStateCode(db, options));
    r.rowsChanged += seedStatesRows(db);
    r.rowsChanged += seedUsersAndGroups(db);
    r.rowsChanged += seedAccountGroupRows(db);
    r.rowsChanged += seedSystemLedgers(db);
    r.rowsChanged += seedGeneralCustomerState(db, knownStateCode(db, options));

    // Stored figures that older versions kept otherwise.
    try {
        db::Transaction sp(db);
        r.rowsChanged += mendSalesTaxable(db);
        sp.commit();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "schema upkeep: taxable values of sales lines not mended:" << e.text();
    }
    try {
        db::Transaction sp(db);
        r.rowsChanged += mendSalesCessPostings(db);
        sp.commit();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "schema upkeep: cess postings of sales bills not mended:" << e.text();
    }
    r.rowsChanged += stampLayout(db, stamp);

    tx.commit();
    return r;
}

// A statement that met a table, view or column missing from a company (an
// older copy put back, a change made by hand) clears the company's marker:
// the next login's upkeep runs in full and puts the layout right.
static void clearMarkerOnMissingObjects() {
    static std::once_flag once;
    std::call_once(once, [] {
        db::setMissingObjectHook([](const QString& database) {
            if (!database.isEmpty() && !ui::Registry::get(database, "Settings", kUpdateInfoKey).isEmpty())
                clearUpdateInfo(database);
        });
    });
}

UpkeepResult databaseupdation(const db::Database& db, const QString& registryApp,
                              const UpkeepOptions& options) {
    clearMarkerOnMissingObjects();
    const QString app = registryApp.isEmpty() ? db.name() : registryApp;
    UpkeepResult r;
    // A failed stage is logged and kept for the administrator's next login.
    auto failed = [&](const char* stage, const db::DbError& e) {
        qWarning().noquote() << "schema upkeep (" << stage << "stage):" << e.text();
        r.error = e.text();
        try {
            ui::Registry::set(app, "Settings", kUpkeepErrorKey, e.text().simplified());
        } catch (...) {
        }
    };
    bool longNeeded = options.longStageNeeded;
    try {
        if (!options.shortStageDone) {
            ShortStageOptions s;
            s.progress = options.progress;
            const UpkeepResult shortRun = UpkeepShortStage(db, s);
            longNeeded = longNeeded || shortRun.layoutIncomplete;
            r += shortRun;
        }
    } catch (const NewerLayout&) {
        throw;   // left untouched; the caller refuses the company
    } catch (const db::DbError& e) {
        // stage 1 is repeated at every connection; the long stage below may mend it
        failed("short", e);
    }
    if (!longNeeded && updateInfoDone(app)) {
        if (r.error.isEmpty()) ui::Registry::remove(app, "Settings", kUpkeepErrorKey);
        return r;
    }
    try {
        r += UpkeepLongStage(db, options);
        r.error.clear();
    } catch (const NewerLayout&) {
        throw;
    } catch (const db::DbError& e) {
        failed("long", e);
        return r;   // marker left unset: the next connection tries again
    }
    ui::Registry::remove(app, "Settings", kUpkeepErrorKey);
    ui::Registry::set(app, "Settings", kUpdateInfoKey, updateInfoMarker());
    return r;
}

QString upkeepNotice(const db::Database& db, const QString& registryApp) {
    const QString app = registryApp.isEmpty() ? db.name() : registryApp;
    QStringList parts;
    const QString error = ui::Registry::get(app, "Settings", kUpkeepErrorKey);
    if (!error.trimmed().isEmpty())
        parts << QStringLiteral("The database upkeep of %1 did not complete: %2\n"
                                "The program works on with the database as it is and tries the upkeep "
                                "again at the next login.").arg(app, error);
    // Both notes in one statement; inside a caller's transaction under a
    // savepoint, so that a company without the settings table spoils nothing.
    QString indexes, cess;
    try {
        if (db.isOpen()) {
            std::optional<db::Transaction> sp;
            if (db.inTransaction()) sp.emplace(db);
            for (const db::Row& r : db.rows("SELECT KeyName, ValueName FROM tblAppSettings WHERE KeyName IN (?, ?)",
                                            {QLatin1String(kIndexNoticeKey), QLatin1String(kCessNoticeKey)})) {
                const QString key = db::toText(r[0]);
                if (key.compare(QLatin1String(kIndexNoticeKey), Qt::CaseInsensitive) == 0) indexes = db::toText(r[1]);
                else if (key.compare(QLatin1String(kCessNoticeKey), Qt::CaseInsensitive) == 0) cess = db::toText(r[1]);
            }
            if (sp) sp->commit();
        }
    } catch (const db::DbError&) {
    }
    if (!cess.trimmed().isEmpty()) parts << cess;
    if (!indexes.trimmed().isEmpty())
        parts << QStringLiteral("Older data in %1 holds duplicate values, so these unique indexes could not "
                                "be made: %2.\nRemove the duplicate rows, then run Update Database from the "
                                "maintenance console.").arg(app, indexes);
    return parts.join("\n\n");
}

void tellUpkeepNotice(const db::Database& db, const QString& registryApp, bool administrator) {
    if (!administrator) return;
    try {
        const QString text = upkeepNotice(db, registryApp);
        if (!text.isEmpty()) ui::msgBox(text, ui::Ok, ui::Icon::Warning);
        // The mend of the cess is told once.
        if (!text.isEmpty() && db.isOpen())
            db.exec("DELETE FROM tblAppSettings WHERE KeyName = ?", {QLatin1String(kCessNoticeKey)});
    } catch (...) {
    }
}

void clearUpdateInfo(const QString& registryApp) {
    ui::Registry::set(registryApp, "Settings", kUpdateInfoKey, QString());
}

QString updateInfoMarker() {
    static const QString marker = QLatin1String(kUpdateInfoValue) + ' ' + fingerprint();
    return marker;
}

bool updateInfoDone(const QString& registryApp) {
    return ui::Registry::get(registryApp, "Settings", kUpdateInfoKey) == updateInfoMarker();
}

} // namespace schema
