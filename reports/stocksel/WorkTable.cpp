#include "reports/stocksel/WorkTable.h"

#include "core/db/Dialect.h"
#include "core/db/LargePass.h"

#include <QStringList>

namespace reports::stocksel {

namespace {

const QString kPeriod = QStringLiteral("tmpStockAndSalesPeriod");
const QString kKinds = QStringLiteral("tmpStockAndSalesKinds");

// The kinds of document the figures tell apart, by a number each: the pass
// looks each row's kind up once instead of comparing its text for every figure.
enum KindCode { Purchase = 1, PurchaseReturn, Sale, SaleReturn, Physical, Opening };
const QList<std::pair<QString, KindCode>> kKindCodes = {
    {"Purchase", Purchase},       {"Purchase Return", PurchaseReturn}, {"Sales", Sale},
    {"PettySales", Sale},         {"SalesCash", Sale},                 {"SalesCredit", Sale},
    {"Petty Sales", Sale},        {"Sales Return", SaleReturn},        {"Physical Stock", Physical},
    {"Opening Stock", Opening}};

// The work table's columns after ItemID, in order.
const QStringList kFloatColumns = {
    "OPQty", "OPValue", "PurQty", "PurFreeQty", "PurValue", "RecQty", "RecValue", "SRetQty", "SRetValue",
    "SRetValueInSRate", "SValWOTax", "SaleQty", "SaleFreeQty", "SaleValueFree", "SaleValue", "SaleValueInSRate",
    "PretQty", "PretValue", "DelQty", "DelValue", "TraQty", "TraValue", "ProdQty", "ProdValue", "FreeIn", "FreeOut",
    "CloseQty", "CloseValue", "QtyToOrder", "BRokenQty", "ExpiredQty", "DeadQty"};

// A piece of SQL with the values of its parameters, in order.
struct Sql {
    QString text;
    db::Params params;
};
Sql operator+(Sql a, const Sql& b)
{
    a.text += b.text;
    a.params += b.params;
    return a;
}
Sql operator+(Sql a, const QString& b)
{
    a.text += b;
    return a;
}
Sql operator+(const QString& a, Sql b)
{
    b.text.prepend(a);
    return b;
}
Sql join(const QList<Sql>& parts, const QString& separator)
{
    Sql out;
    for (int i = 0; i < parts.size(); ++i) out = i == 0 ? parts[i] : out + separator + parts[i];
    return out;
}

void createTables(const db::Database& db)
{
    const db::Dialect& d = db.dialect();
    QStringList cols = {"ItemID {ID} NOT NULL", "ItemName {TEXT}", "ManuFacturer {TEXT}", "MnfID {ID}",
                        "CategoryID {ID}"};
    for (const QString& c : kFloatColumns) cols << c + " {FLOAT}";
    cols << "Marketing {TEXT}";
    db.exec(d.ddl("CREATE TEMPORARY TABLE IF NOT EXISTS " + kWorkTable + " (" + cols.join(", ") + ")"));
    db.exec(d.ddl("CREATE TEMPORARY TABLE IF NOT EXISTS " + kPeriod + " (FromDate {DATE}, ToDate {DATE})"));
    db.exec(d.ddl("CREATE TEMPORARY TABLE IF NOT EXISTS " + kKinds + " (Kind {TEXT}, Code {INT})"));
}

// The kinds and their numbers, compared as the ledger's kinds are (letter
// case aside), with the statistics that let the pass look them up by hashing.
void fillKinds(const db::Database& db)
{
    QStringList rows;
    db::Params values;
    for (const auto& [kind, code] : kKindCodes) {
        rows << "(?, ?)";
        values << kind << int(code);
    }
    db.exec("DELETE FROM " + kKinds);
    db.exec("INSERT INTO " + kKinds + " (Kind, Code) VALUES " + rows.join(", "), values);
    db.exec("ANALYZE " + kKinds);
}

// Each item's figures for the period in one grouped pass over its whole stock
// history (in item order, the batch's purchase rate beside each row), as the
// columns of a derived table "f". A missing quantity or value reads as 0; a
// sum over no rows is NULL.
Sql itemFigures(const db::Dialect& d, const QDate& from, const QDate& to)
{
    auto at = [&](const QDate& date) { return Sql{d.dateParam(), {date}}; };
    const QString in = QStringLiteral("COALESCE(h.QtyIN, 0)"), out = QStringLiteral("COALESCE(h.QtyOut, 0)"),
                  freeIn = QStringLiteral("COALESCE(h.FreeQtyIn, 0)"),
                  freeOut = QStringLiteral("COALESCE(h.FreeQtyOut, 0)");
    const QString qty = in + " - " + out, free = freeIn + " - " + freeOut;
    const QString saleQty = "(" + in + " - " + freeIn + ") - (" + out + " - " + freeOut + ")";
    const QString cost = QStringLiteral("COALESCE(h.PvalueIN, 0) - COALESCE(h.PvalueOut, 0)");
    const QString sValue = QStringLiteral("COALESCE(h.SValueIN, 0) - COALESCE(h.SValueOut, 0)");
    const QString saleable = QStringLiteral("COALESCE(h.blnNonSaleable, 0) = 0");
    const QString stocked = QStringLiteral("s.ItemID IS NOT NULL");
    auto inPeriod = [&] { return "h.VchDate >= " + at(from) + " AND h.VchDate <= " + at(to); };
    auto isKind = [](KindCode k) { return "k.Code = " + QString::number(int(k)); };
    // The period's saleable rows of one kind of document.
    auto ofKind = [&](KindCode k) { return isKind(k) + " AND " + saleable + " AND " + inPeriod(); };
    const KindCode purchase = Purchase, purchaseReturn = PurchaseReturn, sales = Sale, salesReturn = SaleReturn,
                   physical = Physical;
    auto sum = [](const Sql& when, const QString& x) { return "SUM(CASE WHEN " + when + " THEN " + x + " END)"; };
    auto avg = [](const Sql& when, const QString& x) { return "AVG(CASE WHEN " + when + " THEN " + x + " END)"; };
    // A document's rate: its value over its quantity, rows of no quantity left out.
    auto rate = [&](const QString& value) { return value + " / NULLIF(" + qty + ", 0)"; };
    // Opening: before the period, or an opening-stock voucher of any date.
    const Sql opening = saleable + " AND (h.VchDate < " + at(from) + " OR " + isKind(Opening) + ")";
    // The stock at To, at the batches' purchase rates: saleable, expired, not
    // saleable; and the whole saleable stock for items that did not move.
    auto closing = [&] { return stocked + " AND " + saleable + " AND h.VchDate <= " + at(to); };
    const Sql expired = closing() + " AND h.Expiry <= " + at(to);
    const Sql broken = stocked + " AND h.blnNonSaleable = 1 AND h.VchDate <= " + at(to);
    const Sql everything{stocked + " AND " + saleable, {}};
    const QList<std::pair<QString, Sql>> figures = {
        {"OpQty", sum(opening, qty)},
        {"OpValue", sum(opening, cost)},
        {"PurQty", sum(ofKind(purchase), qty)},
        {"PurFree", sum(ofKind(purchase), free)},
        {"PurRate", avg(ofKind(purchase), rate("h.PvalueIN"))},
        {"PretQty", sum(ofKind(purchaseReturn), qty)},
        {"PretRate", avg(ofKind(purchaseReturn), rate("h.PvalueOut"))},
        {"SaleQty", sum(ofKind(sales), saleQty)},
        {"SaleFree", sum(ofKind(sales), free)},
        {"SaleCost", sum(ofKind(sales), cost)},
        {"SaleWOTax", sum(ofKind(sales), "(" + saleQty + ") * h.SrateWOTax")},
        {"SaleValue", sum(ofKind(sales), sValue)},
        {"SRetQty", sum(ofKind(salesReturn), qty)},
        {"SRetRate", avg(ofKind(salesReturn), rate("h.PvalueIN"))},
        {"SRetValue", sum(ofKind(salesReturn), sValue)},
        {"TraQty", sum(ofKind(physical), qty)},
        {"TraValue", sum(ofKind(physical), cost)},
        {"FreeIn", sum(saleable + " AND " + inPeriod(), "h.FreeQtyIn")},
        {"FreeOut", sum(saleable + " AND " + inPeriod(), "h.FreeQtyOut")},
        {"CloseQty", sum(closing(), qty)},
        {"CloseRate", avg(closing(), "s.Prate")},
        {"ExpiredQty", sum(expired, qty)},
        {"ExpiredRate", avg(expired, "s.Prate")},
        {"BrokenQty", sum(broken, qty)},
        {"BrokenRate", avg(broken, "s.Prate")},
        {"AllQty", sum(everything, qty)},
        {"AllRate", avg(everything, "s.Prate")},
        // Rows of any kind in the period: the item moved.
        {"Moved", "COUNT(CASE WHEN " + inPeriod() + " THEN 1 END)"}};
    QList<Sql> cols;
    for (const auto& [name, expr] : figures) cols << expr + " AS " + name;
    return "(SELECT h.ItemID, " + join(cols, ", ") +
           " FROM tblStockHistory h LEFT JOIN " + kKinds + " k ON h.VchType = k.Kind "
           "LEFT JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch GROUP BY h.ItemID) f";
}

// One row per item that has any figure: each figure where its test passes
// (else NULL, or 0 where readers sum), and the order proposal (one and a half
// times the period's net sales less the closing stock, when above 0).
void fillRows(const db::Database& db, const QDate& from, const QDate& to)
{
    const QMap<QString, QString> tests = {
        {"Opening", "f.OpQty <> 0"},
        {"Purchase", "f.PurQty + f.PurRate <> 0"},
        {"PurchaseReturn", "ABS(f.PretQty) + f.PretRate <> 0"},
        {"Sale", "f.SaleQty + f.SaleCost <> 0"},
        {"SaleReturn", "f.SRetQty + f.SRetValue <> 0"},
        {"Physical", "f.TraQty + f.TraValue <> 0"},
        {"Free", "f.FreeIn + f.FreeOut <> 0"},
        {"Closing", "f.CloseQty + f.CloseRate <> 0"},
        {"Expired", "f.ExpiredQty + f.ExpiredRate <> 0"},
        {"Broken", "f.BrokenQty + f.BrokenRate <> 0"},
        {"Dead", "f.AllQty + f.AllRate <> 0 AND f.Moved = 0"}};
    auto when = [&](const QString& test, const QString& x) { return "CASE WHEN " + tests[test] + " THEN " + x + " END"; };
    // Purchases: the free quantity is part of the quantity and valued too;
    // sales of every sales kind, the free quantity apart; physical stock
    // corrections keep their signs.
    const QList<std::tuple<QString, QString, QString>> figures = {
        {"OPQty", "Opening", "f.OpQty"},
        {"OPValue", "Opening", "ABS(f.OpValue)"},
        {"PurQty", "Purchase", "ABS(f.PurQty) - ABS(f.PurFree)"},
        {"PurFreeQty", "Purchase", "ABS(f.PurFree)"},
        {"PurValue", "Purchase", "ABS(f.PurRate) * ABS(f.PurQty)"},
        {"PretQty", "PurchaseReturn", "ABS(f.PretQty)"},
        {"PretValue", "PurchaseReturn", "ABS(f.PretRate) * ABS(f.PretQty)"},
        {"SaleQty", "Sale", "ABS(f.SaleQty)"},
        {"SaleFreeQty", "Sale", "ABS(f.SaleFree)"},
        {"SaleValue", "Sale", "ABS(f.SaleCost)"},
        {"SValWOTax", "Sale", "COALESCE(ABS(f.SaleWOTax), 0)"},
        {"SaleValueInSRate", "Sale", "ABS(f.SaleValue)"},
        {"SRetQty", "SaleReturn", "ABS(f.SRetQty)"},
        {"SRetValue", "SaleReturn", "ABS(f.SRetRate) * ABS(f.SRetQty)"},
        {"SRetValueInSRate", "SaleReturn", "ABS(f.SRetValue)"},
        {"TraQty", "Physical", "f.TraQty"},
        {"TraValue", "Physical", "f.TraValue"},
        {"CloseQty", "Closing", "f.CloseQty"},
        {"CloseValue", "Closing", "f.CloseRate * f.CloseQty"},
        {"FreeIn", "Free", "f.FreeIn"},
        {"FreeOut", "Free", "f.FreeOut"},
        {"ExpiredQty", "Expired", "f.ExpiredQty"},
        {"BRokenQty", "Broken", "f.BrokenQty"},
        {"DeadQty", "Dead", "f.AllQty"}};
    const QStringList zeroed = {"OPQty",   "OPValue",  "PurQty",    "PurValue",   "SRetQty",   "SRetValue",
                                "SRetValueInSRate", "SaleQty", "SaleValue", "SaleValueInSRate", "PretQty",
                                "PretValue", "FreeIn", "FreeOut", "CloseQty", "CloseValue"};
    QStringList cols, values;
    for (const auto& [name, test, expr] : figures) {
        cols << name;
        values << (zeroed.contains(name) ? "COALESCE(" + when(test, expr) + ", 0)" : when(test, expr));
    }
    const QString netSales = "1.5 * (" + when("Sale", "ABS(f.SaleQty)") + " - COALESCE(" +
                             when("SaleReturn", "ABS(f.SRetQty)") + ", 0)) - " + when("Closing", "f.CloseQty");
    QStringList any;
    for (const QString& t : tests) any << "(" + t + ")";
    const Sql sql = "INSERT INTO " + kWorkTable + " (ItemID, MnfID, Marketing, " + cols.join(", ") +
                    ", RecQty, RecValue, DelQty, DelValue, ProdQty, QtyToOrder) SELECT i.ItemID, i.MnfID, "
                    "COALESCE(i.Marketing, ''), " + values.join(", ") + ", 0, 0, 0, 0, 0, CASE WHEN " + netSales +
                    " > 0 THEN " + netSales + " ELSE 0 END FROM " + itemFigures(db.dialect(), from, to) +
                    " JOIN tblItemMaster i ON i.ItemID = f.ItemID WHERE " + any.join(" OR ");
    db.exec(sql.text, sql.params);
}

} // namespace

bool CreateTempStockAndSales(const db::Database& db, const QDate& from, const QDate& to, QString* error)
{
    try {
        db::Transaction t(db);
        createTables(db);
        db.exec("DELETE FROM " + kWorkTable);
        db.exec("DELETE FROM " + kPeriod);
        fillKinds(db);
        {
            const db::LargePass pass(db);
            fillRows(db, from, to);
        }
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
