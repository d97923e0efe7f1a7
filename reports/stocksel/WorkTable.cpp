#include "reports/stocksel/WorkTable.h"

#include "core/db/Dialect.h"

#include <QStringList>

namespace reports::stocksel {

namespace {

const QString kSteps = QStringLiteral("tmpStockAndSalesSteps");
const QString kPeriod = QStringLiteral("tmpStockAndSalesPeriod");
const QString kSums = QStringLiteral("tmpStockAndSalesSums");
const QString kStockSums = QStringLiteral("tmpStockAndSalesStock");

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
    db.exec(d.ddl("CREATE TEMPORARY TABLE IF NOT EXISTS " + kSums +
                  " (ItemID {ID} NOT NULL, PurQty {FLOAT}, PurFree {FLOAT}, PurRate {FLOAT}, PretQty {FLOAT}, "
                  "PretRate {FLOAT}, SaleQty {FLOAT}, SaleFree {FLOAT}, SaleCost {FLOAT}, SaleWOTax {FLOAT}, "
                  "SaleValue {FLOAT}, SRetQty {FLOAT}, SRetRate {FLOAT}, SRetValue {FLOAT}, TraQty {FLOAT}, "
                  "TraValue {FLOAT}, FreeIn {FLOAT}, FreeOut {FLOAT})"));
    db.exec(d.ddl("CREATE TEMPORARY TABLE IF NOT EXISTS " + kStockSums +
                  " (ItemID {ID} NOT NULL, CloseQty {FLOAT}, CloseRate {FLOAT}, ExpiredQty {FLOAT}, "
                  "ExpiredRate {FLOAT}, BrokenQty {FLOAT}, BrokenRate {FLOAT}, AllQty {FLOAT}, AllRate {FLOAT})"));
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
    const QString period = "h.VchDate >= " + p + " AND h.VchDate <= " + p;

    // Opening: before the period, or an opening-stock voucher of any date.
    step(db, Opening, {kQty, "ABS(SUM(COALESCE(h.PvalueIN, 0) - COALESCE(h.PvalueOut, 0)))"}, history,
         kSaleable + " AND (h.VchDate < " + p + " OR h.VchType = 'Opening Stock')", kQty + " <> 0", {from});

    // The period's movements in one pass: per item and kind of document its
    // sums, each step then reads its own from them.
    const QString purchase = "h.VchType = 'Purchase'", purchaseReturn = "h.VchType = 'Purchase Return'",
                  sales = "h.VchType IN ('Sales', 'PettySales', 'SalesCash', 'SalesCredit', 'Petty Sales')",
                  salesReturn = "h.VchType = 'Sales Return'", physical = "h.VchType = 'Physical Stock'";
    auto when = [](const QString& kind, const QString& x) { return "CASE WHEN " + kind + " THEN " + x + " END"; };
    auto sum = [&](const QString& kind, const QString& x) { return "SUM(" + when(kind, x) + ")"; };
    auto rate = [&](const QString& kind, const QString& value) {
        return "AVG(" + when(kind, value + " / NULLIF(" + kIn + " - " + kOut + ", 0)") + ")";
    };
    const QString qty = kIn + " - " + kOut, free = kFreeIn + " - " + kFreeOut;
    const QString saleQty = "(" + kIn + " - " + kFreeIn + ") - (" + kOut + " - " + kFreeOut + ")";
    const QString cost = QStringLiteral("COALESCE(h.PvalueIN, 0) - COALESCE(h.PvalueOut, 0)");
    const QString sValue = QStringLiteral("COALESCE(h.SValueIN, 0) - COALESCE(h.SValueOut, 0)");
    db.exec("INSERT INTO " + kSums + " SELECT h.ItemID, " +
                QStringList{sum(purchase, qty), sum(purchase, free), rate(purchase, "h.PvalueIN"),
                            sum(purchaseReturn, qty), rate(purchaseReturn, "h.PvalueOut"), sum(sales, saleQty),
                            sum(sales, free), sum(sales, cost), sum(sales, "(" + saleQty + ") * h.SrateWOTax"),
                            sum(sales, sValue), sum(salesReturn, qty), rate(salesReturn, "h.PvalueIN"),
                            sum(salesReturn, sValue), sum(physical, qty), sum(physical, cost), "SUM(h.FreeQtyIn)",
                            "SUM(h.FreeQtyOut)"}
                    .join(", ") +
                " FROM tblStockHistory h JOIN tblItemMaster i ON i.ItemID = h.ItemID WHERE " + kSaleable + " AND " +
                period + " GROUP BY h.ItemID",
            {from, to});
    auto fromSums = [&](Step n, const QStringList& figures, const QString& test) {
        const QStringList cols = QStringList{"A", "B", "C", "D", "E"}.mid(0, figures.size());
        db.exec("INSERT INTO " + kSteps + " (ItemID, Step, " + cols.join(", ") + ") SELECT ItemID, " +
                QString::number(int(n)) + ", " + figures.join(", ") + " FROM " + kSums + " WHERE " + test);
    };
    // Purchases: the free quantity is part of the quantity and valued too.
    fromSums(Purchase, {"ABS(PurQty) - ABS(PurFree)", "ABS(PurFree)", "ABS(PurRate) * ABS(PurQty)"},
             "PurQty + PurRate <> 0");
    fromSums(PurchaseReturn, {"ABS(PretQty)", "ABS(PretRate) * ABS(PretQty)"}, "ABS(PretQty) + PretRate <> 0");
    // Sales of every sales kind, the free quantity apart.
    fromSums(Sale,
             {"ABS(SaleQty)", "ABS(SaleFree)", "ABS(SaleCost)", "COALESCE(ABS(SaleWOTax), 0)", "ABS(SaleValue)"},
             "SaleQty + SaleCost <> 0");
    fromSums(SaleReturn, {"ABS(SRetQty)", "ABS(SRetRate) * ABS(SRetQty)", "ABS(SRetValue)"},
             "SRetQty + SRetValue <> 0");
    // Physical stock corrections keep their signs.
    fromSums(Physical, {"TraQty", "TraValue"}, "TraQty + TraValue <> 0");
    // Free quantities of every document kind.
    fromSums(Free, {"FreeIn", "FreeOut"}, "FreeIn + FreeOut <> 0");

    // The stock at the batches' purchase rates in one pass: closing, expired
    // and not saleable at To, and the whole saleable stock for dead items.
    const QString atTo = "h.VchDate <= " + p, broken = QStringLiteral("h.blnNonSaleable = 1");
    const QString closing = kSaleable + " AND " + atTo, expired = closing + " AND h.Expiry <= " + p;
    auto avgRate = [&](const QString& c) { return "AVG(" + when(c, "s.Prate") + ")"; };
    db.exec("INSERT INTO " + kStockSums + " SELECT h.ItemID, " +
                QStringList{sum(closing, qty), avgRate(closing), sum(expired, qty), avgRate(expired),
                            sum(broken + " AND " + atTo, qty), avgRate(broken + " AND " + atTo), sum(kSaleable, qty),
                            avgRate(kSaleable)}
                    .join(", ") +
                " FROM tblStockHistory h JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch "
                "JOIN tblItemMaster i ON i.ItemID = h.ItemID GROUP BY h.ItemID",
            {to, to, to, to, to, to, to, to});
    auto fromStock = [&](Step n, const QStringList& figures, const QString& test, const db::Params& params = {}) {
        const QStringList cols = QStringList{"A", "B"}.mid(0, figures.size());
        db.exec("INSERT INTO " + kSteps + " (ItemID, Step, " + cols.join(", ") + ") SELECT k.ItemID, " +
                    QString::number(int(n)) + ", " + figures.join(", ") + " FROM " + kStockSums + " k WHERE " + test,
                params);
    };
    fromStock(Closing, {"CloseQty", "CloseRate * CloseQty"}, "CloseQty + CloseRate <> 0");
    fromStock(Expired, {"ExpiredQty"}, "ExpiredQty + ExpiredRate <> 0");
    fromStock(Broken, {"BrokenQty"}, "BrokenQty + BrokenRate <> 0");
    // Dead stock: the whole saleable stock of items that did not move in the period.
    fromStock(Dead, {"AllQty"},
              "AllQty + AllRate <> 0 AND NOT EXISTS (SELECT 1 FROM tblStockHistory x WHERE x.ItemID = k.ItemID AND "
              "x.VchDate >= " + p + " AND x.VchDate <= " + p + ")",
              {from, to});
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
        db.exec("DELETE FROM " + kSums);
        db.exec("DELETE FROM " + kStockSums);
        db.exec("DELETE FROM " + kPeriod);
        fillSteps(db, from, to);
        fillRows(db);
        db.exec("DELETE FROM " + kSteps);
        db.exec("DELETE FROM " + kSums);
        db.exec("DELETE FROM " + kStockSums);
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
