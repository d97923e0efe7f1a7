#include "reports/stocksel/WorkTable.h"

#include "core/db/Dialect.h"

#include <QStringList>

namespace reports::stocksel {

namespace {

const QString kSteps = QStringLiteral("tmpStockAndSalesSteps");
const QString kPeriod = QStringLiteral("tmpStockAndSalesPeriod");

// The work table's columns after ItemID, in order.
const QStringList kFloatColumns = {
    "OPQty", "OPValue", "PurQty", "PurFreeQty", "PurValue", "RecQty", "RecValue", "SRetQty", "SRetValue",
    "SRetValueInSRate", "SValWOTax", "SaleQty", "SaleFreeQty", "SaleValueFree", "SaleValue", "SaleValueInSRate",
    "PretQty", "PretValue", "DelQty", "DelValue", "TraQty", "TraValue", "ProdQty", "ProdValue", "FreeIn", "FreeOut",
    "CloseQty", "CloseValue", "QtyToOrder", "BRokenQty", "ExpiredQty", "DeadQty"};

// The steps; each writes its figures into the staging columns A to E.
enum Step { Opening = 1, Purchase, PurchaseReturn, Sale, SaleReturn, Physical, Closing, Free, Expired, Broken, Dead };

// Quantities and values of a history row with a missing figure read as 0.
const QString kIn = QStringLiteral("COALESCE(h.QtyIN, 0)");
const QString kOut = QStringLiteral("COALESCE(h.QtyOut, 0)");
const QString kFreeIn = QStringLiteral("COALESCE(h.FreeQtyIn, 0)");
const QString kFreeOut = QStringLiteral("COALESCE(h.FreeQtyOut, 0)");
const QString kQty = "SUM(" + kIn + " - " + kOut + ")";
const QString kSaleable = QStringLiteral("COALESCE(h.blnNonSaleable, 0) = 0");

void createTables(const db::Database& db)
{
    const db::Dialect& d = db.dialect();
    QStringList cols = {"ItemID {ID} NOT NULL", "ItemName {TEXT}", "ManuFacturer {TEXT}", "MnfID {ID}",
                        "CategoryID {ID}"};
    for (const QString& c : kFloatColumns) cols << c + " {FLOAT}";
    cols << "Marketing {TEXT}";
    db.exec(d.ddl("CREATE TEMPORARY TABLE IF NOT EXISTS " + kWorkTable + " (" + cols.join(", ") + ")"));
    db.exec(d.ddl("CREATE TEMPORARY TABLE IF NOT EXISTS " + kSteps +
                  " (ItemID {ID} NOT NULL, Step {INT} NOT NULL, A {FLOAT}, B {FLOAT}, C {FLOAT}, D {FLOAT}, E {FLOAT})"));
    db.exec(d.ddl("CREATE TEMPORARY TABLE IF NOT EXISTS " + kPeriod + " (FromDate {DATE}, ToDate {DATE})"));
}

// One step: the grouped figures of each item whose history the condition
// selects and whose figures pass the test.
void step(const db::Database& db, Step n, const QStringList& figures, const QString& from, const QString& where,
          const QString& having, const db::Params& params)
{
    QStringList cols = {"A", "B", "C", "D", "E"};
    cols = cols.mid(0, figures.size());
    db.exec("INSERT INTO " + kSteps + " (ItemID, Step, " + cols.join(", ") + ") SELECT h.ItemID, " +
                QString::number(int(n)) + ", " + figures.join(", ") + " FROM " + from +
                " JOIN tblItemMaster i ON i.ItemID = h.ItemID WHERE " + where + " GROUP BY h.ItemID HAVING " + having,
            params);
}

void fillSteps(const db::Database& db, const QDate& from, const QDate& to)
{
    const db::Dialect& d = db.dialect();
    const QString p = d.dateParam();
    const QString history = QStringLiteral("tblStockHistory h");
    const QString withBatch = QStringLiteral("tblStockHistory h JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch");
    const QString period = "h.VchDate >= " + p + " AND h.VchDate <= " + p;
    const QString kinds = kSaleable + " AND " + period + " AND h.VchType ";
    auto rate = [&](const QString& value) { return "AVG(" + value + " / NULLIF(" + kIn + " - " + kOut + ", 0))"; };

    // Opening: before the period, or an opening-stock voucher of any date.
    step(db, Opening, {kQty, "ABS(SUM(COALESCE(h.PvalueIN, 0) - COALESCE(h.PvalueOut, 0)))"}, history,
         kSaleable + " AND (h.VchDate < " + p + " OR h.VchType = 'Opening Stock')", kQty + " <> 0", {from});

    // Purchases: the free quantity is part of the quantity and valued too.
    const QString purFree = "SUM(" + kFreeIn + " - " + kFreeOut + ")";
    step(db, Purchase,
         {"ABS(" + kQty + ") - ABS(" + purFree + ")", "ABS(" + purFree + ")",
          "ABS(" + rate("h.PvalueIN") + ") * ABS(" + kQty + ")"},
         history, kinds + "= 'Purchase'", kQty + " + " + rate("h.PvalueIN") + " <> 0", {from, to});

    step(db, PurchaseReturn, {"ABS(" + kQty + ")", "ABS(" + rate("h.PvalueOut") + ") * ABS(" + kQty + ")"}, history,
         kinds + "= 'Purchase Return'", "ABS(" + kQty + ") + " + rate("h.PvalueOut") + " <> 0", {from, to});

    // Sales of every sales kind, the free quantity apart.
    const QString saleQty = "SUM((" + kIn + " - " + kFreeIn + ") - (" + kOut + " - " + kFreeOut + "))";
    const QString cost = "SUM(COALESCE(h.PvalueIN, 0) - COALESCE(h.PvalueOut, 0))";
    const QString sValue = "SUM(COALESCE(h.SValueIN, 0) - COALESCE(h.SValueOut, 0))";
    step(db, Sale,
         {"ABS(" + saleQty + ")", "ABS(" + purFree + ")", "ABS(" + cost + ")",
          "COALESCE(ABS(SUM(((" + kIn + " - " + kFreeIn + ") - (" + kOut + " - " + kFreeOut +
              ")) * h.SrateWOTax)), 0)",
          "ABS(" + sValue + ")"},
         history, kinds + "IN ('Sales', 'PettySales', 'SalesCash', 'SalesCredit', 'Petty Sales')",
         saleQty + " + " + cost + " <> 0", {from, to});

    step(db, SaleReturn, {"ABS(" + kQty + ")", "ABS(" + rate("h.PvalueIN") + ") * ABS(" + kQty + ")", "ABS(" + sValue + ")"},
         history, kinds + "= 'Sales Return'", kQty + " + " + sValue + " <> 0", {from, to});

    // Physical stock corrections keep their signs.
    step(db, Physical, {kQty, cost}, history, kinds + "= 'Physical Stock'", kQty + " + " + cost + " <> 0", {from, to});

    // Closing stock at the batches' purchase rates.
    step(db, Closing, {kQty, "AVG(s.Prate) * " + kQty}, withBatch, kSaleable + " AND h.VchDate <= " + p,
         kQty + " + AVG(s.Prate) <> 0", {to});

    // Free quantities of every document kind.
    step(db, Free, {"SUM(h.FreeQtyIn)", "SUM(h.FreeQtyOut)"}, history, kSaleable + " AND " + period,
         "SUM(h.FreeQtyIn) + SUM(h.FreeQtyOut) <> 0", {from, to});

    step(db, Expired, {kQty}, withBatch, kSaleable + " AND h.VchDate <= " + p + " AND h.Expiry <= " + p,
         kQty + " + AVG(s.Prate) <> 0", {to, to});

    step(db, Broken, {kQty}, withBatch, "h.blnNonSaleable = 1 AND h.VchDate <= " + p,
         kQty + " + AVG(s.Prate) <> 0", {to});

    // Dead stock: the whole saleable stock of items that did not move in the period.
    step(db, Dead, {kQty}, withBatch,
         kSaleable + " AND NOT EXISTS (SELECT 1 FROM tblStockHistory x WHERE x.ItemID = h.ItemID AND x.VchDate >= " + p +
             " AND x.VchDate <= " + p + ")",
         kQty + " + AVG(s.Prate) <> 0", {from, to});
}

// One row per item that any step found: the steps' figures side by side,
// NULL as 0 where readers sum, and the order proposal (one and a half times
// the period's net sales less the closing stock, when above 0).
void fillRows(const db::Database& db)
{
    auto pick = [](Step n, const QString& col) {
        return "MAX(CASE WHEN Step = " + QString::number(int(n)) + " THEN " + col + " END)";
    };
    const QList<std::pair<QString, QString>> figures = {
        {"OPQty", pick(Opening, "A")},        {"OPValue", pick(Opening, "B")},
        {"PurQty", pick(Purchase, "A")},      {"PurFreeQty", pick(Purchase, "B")},
        {"PurValue", pick(Purchase, "C")},    {"PretQty", pick(PurchaseReturn, "A")},
        {"PretValue", pick(PurchaseReturn, "B")}, {"SaleQty", pick(Sale, "A")},
        {"SaleFreeQty", pick(Sale, "B")},     {"SaleValue", pick(Sale, "C")},
        {"SValWOTax", pick(Sale, "D")},       {"SaleValueInSRate", pick(Sale, "E")},
        {"SRetQty", pick(SaleReturn, "A")},   {"SRetValue", pick(SaleReturn, "B")},
        {"SRetValueInSRate", pick(SaleReturn, "C")}, {"TraQty", pick(Physical, "A")},
        {"TraValue", pick(Physical, "B")},    {"CloseQty", pick(Closing, "A")},
        {"CloseValue", pick(Closing, "B")},   {"FreeIn", pick(Free, "A")},
        {"FreeOut", pick(Free, "B")},         {"ExpiredQty", pick(Expired, "A")},
        {"BRokenQty", pick(Broken, "A")},     {"DeadQty", pick(Dead, "A")}};
    const QStringList zeroed = {"OPQty",   "OPValue",  "PurQty",    "PurValue",   "SRetQty",   "SRetValue",
                                "SRetValueInSRate", "SaleQty", "SaleValue", "SaleValueInSRate", "PretQty",
                                "PretValue", "FreeIn", "FreeOut", "CloseQty", "CloseValue"};
    QStringList inner, cols, outer;
    for (const auto& [name, expr] : figures) {
        inner << expr + " AS " + name;
        cols << name;
        outer << (zeroed.contains(name) ? "COALESCE(f." + name + ", 0)" : "f." + name);
    }
    db.exec("INSERT INTO " + kWorkTable + " (ItemID, MnfID, Marketing, " + cols.join(", ") +
            ", RecQty, RecValue, DelQty, DelValue, ProdQty, QtyToOrder) SELECT i.ItemID, i.MnfID, "
            "COALESCE(i.Marketing, ''), " + outer.join(", ") +
            ", 0, 0, 0, 0, 0, CASE WHEN 1.5 * (f.SaleQty - COALESCE(f.SRetQty, 0)) - f.CloseQty > 0 "
            "THEN 1.5 * (f.SaleQty - COALESCE(f.SRetQty, 0)) - f.CloseQty ELSE 0 END FROM (SELECT ItemID, " +
            inner.join(", ") + " FROM " + kSteps + " GROUP BY ItemID) f JOIN tblItemMaster i ON i.ItemID = f.ItemID");
}

} // namespace

bool CreateTempStockAndSales(const db::Database& db, const QDate& from, const QDate& to, QString* error)
{
    try {
        db::Transaction t(db);
        createTables(db);
        db.exec("DELETE FROM " + kWorkTable);
        db.exec("DELETE FROM " + kSteps);
        db.exec("DELETE FROM " + kPeriod);
        fillSteps(db, from, to);
        fillRows(db);
        db.exec("DELETE FROM " + kSteps);
        db.exec("INSERT INTO " + kPeriod + " (FromDate, ToDate) VALUES (?, ?)", {from, to});
        t.commit();
        return true;
    } catch (const db::DbError& e) {
        if (error) *error = e.text();
        return false;
    }
}

std::optional<std::pair<QDate, QDate>> builtPeriod(const db::Database& db)
{
    createTables(db);
    const auto rows = db.rows("SELECT FromDate, ToDate FROM " + kPeriod);
    if (rows.empty()) return std::nullopt;
    return std::make_pair(db::toDate(rows.front()[0]), db::toDate(rows.front()[1]));
}

bool ensureWorkTable(const db::Database& db, const QDate& from, const QDate& to, bool refresh, QString* error)
{
    if (!refresh) {
        try {
            if (builtPeriod(db) == std::make_pair(from, to)) return true;
        } catch (const db::DbError& e) {
            if (error) *error = e.text();
            return false;
        }
    }
    return CreateTempStockAndSales(db, from, to, error);
}

} // namespace reports::stocksel
