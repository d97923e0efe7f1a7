// The stock-and-sales kinds over the work table and the free-quantity stock
// registers.

#include "reports/StockRegisters.h"
#include "reports/stocksel/StockRun.h"
#include "reports/stocksel/WorkTable.h"

namespace reports::stocksel {

using namespace selector;

namespace {

// This workstation's work table for the pickers' period; a refusal with the
// database's message when the build failed (the kind then does not run).
std::optional<RunOutput> prepareWorkTable(const Ctx& c)
{
    QString error;
    // Success returns std::nullopt here, the reverse of the run functions, where std::nullopt
    // means an unknown key, so the caller goes on only when this result is empty.
    if (ensureWorkTable(c.db, c.st.from, c.st.to, c.st.checked("ChkSelect2"), &error)) return std::nullopt;
    return RunOutput::refuse("The stock and sales figures could not be built.\n" + error, ui::Icon::Warning);
}

// The grids' columns: the name each column heads and its sum over the group.
struct Column {
    // The name becomes the quoted SQL alias and the sum goes inside SUM(), both as plain text:
    // {"PurchaseQty", "H.PurQty"} gives SUM(H.PurQty) AS "PurchaseQty". The prefix requires each
    // query to alias the work table as H.
    const char* name;
    const char* sum;
};

// Together the four lists give 19 sums: 4 here, then 3, 3 and 9. The grids total their columns by
// position, so adding, dropping or moving an entry means checking the ranges in
// manufacturerSummary and itemLevel.
const std::vector<Column> kOpeningAndPurchases = {{"OpeningStockQty", "H.OPQty"}, {"OpeningStockValue", "H.OPValue"},
                                                  {"PurchaseQty", "H.PurQty"},    {"PurchaseValue", "H.PurValue"}};
const std::vector<Column> kSales = {
    {"SalesQty", "H.SaleQty"}, {"SalesValue", "H.SaleValue"}, {"SalesValueInSRate", "H.SaleValueInSRate"}};
const std::vector<Column> kReturns = {{"SalesReturnQty", "H.SRetQty"},
                                      {"SalesReturnValue", "H.SRetValue"},
                                      {"SalesReturnValueInSRate", "H.SRetValueInSRate"}};
const std::vector<Column> kTail = {
    {"PurchaseReturnQty", "H.PretQty"}, {"PurchaseReturnValue", "H.PretValue"}, {"PhysicalStockQty", "H.TraQty"},
    {"PhyStockValue", "H.TraValue"},    {"FreeIN", "H.FreeIn"},                 {"FreeOut", "H.FreeOut"},
    {"ClosingQty", "H.CloseQty"},       {"ClosingValue", "H.CloseValue"},       {"QtyToOrder", "H.QtyToOrder"}};

// The select list of a grid: the item or manufacturer, the sums, Marketing.
QString columns(const QString& item, bool itemLevel)
{
    // The item stands at position 0, so the sums start at 1. Without the item-level extras they
    // fill 1 to 19 and Marketing is 20; with SalQtyWoFree at 5 and SValWOTax at 12 they fill 1 to
    // 21 and Marketing is 22.
    QStringList s = {item + " AS \"Item\""};
    auto add = [&](const std::vector<Column>& cols) {
        for (const Column& col : cols) s << QString("SUM(%1) AS \"%2\"").arg(col.sum, col.name);
    };
    add(kOpeningAndPurchases);
    if (itemLevel) s << "SUM(H.SaleQty - H.FreeOut) AS \"SalQtyWoFree\"";
    add(kSales);
    add(kReturns);
    if (itemLevel) s << "SUM(H.SValWOTax) AS \"SValWOTax\"";
    add(kTail);
    s << "H.Marketing AS \"Marketing\"";
    return s.join(", ");
}

// Both ends are included: range(1, 19) gives 19 positions. A last below first gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> r;
    for (int i = first; i <= last; ++i) r << i;
    return r;
}

// Compares by text because the selector's marketing query gives 0 as the id of each row. The added
// condition begins with AND, so the call belongs after the WHERE and before the GROUP BY.
void addMarketing(const Ctx& c, Query& q)
{
    if (auto m = c.chosen("cboMarket")) q.add(" AND H.Marketing = ?", {m->text});
}

// Marketing is part of the grouping, so a manufacturer with rows under two marketing names gets
// two lines, each with its own sums.
RunOutput manufacturerSummary(const Ctx& c)
{
    Query q;
    // The condition 1 = 1 lets each optional filter begin with AND, whether or not another came
    // before it.
    q.add("SELECT " + columns("I.MnfName", false) + " FROM " + kWorkTable +
          " H JOIN tblManufacturers I ON I.MnfID = H.MnfID WHERE 1 = 1");
    addMarketing(c, q);
    q.add(" GROUP BY I.MnfName, H.Marketing ORDER BY I.MnfName");
    QList<double> w = {0.1, 0.08};
    for (int i = 2; i <= 10; ++i) w << 0.1;
    w << 0 << 0;
    return windowQuery(c, q,
                       "Stock and Sales Report Manufacturer From " + c.from + " To " + c.to + "Manufacturer : " +
                           c.shownText("cboSelect"),
                       c.displayType, {sums(range(1, 19)), widths(w)});
}

// A null unit counts as empty text. The grid groups by this expression, so items that share both
// name and unit are summed into one line.
QString itemName(const Ctx& c) { return c.cat({"I.ItemName", "' '", "COALESCE(I.Unit, '')"}); }

// The flag picks the filter list and also drops the two extra sums, which is why columns() gets it
// inverted. Hence the two ranges below: 1 to 19 by category, 1 to 21 by manufacturer.
RunOutput itemLevel(const Ctx& c, bool byCategory)
{
    const QString name = itemName(c);
    Query q;
    q.add("SELECT " + columns(name, !byCategory) + " FROM " + kWorkTable +
          " H JOIN tblItemMaster I ON I.ItemID = H.ItemID WHERE 1 = 1");
    if (byCategory) {
        // The category list has "<ALL>" on top: its first entry is every category.
        if (auto cat = c.chosen("cboVchType")) q.add(" AND I.CategoryID = ?", {cat->id});
    } else if (auto m = c.chosen("cboSelect")) {
        q.add(" AND H.MnfID = ?", {m->id});
    }
    addMarketing(c, q);
    q.add(" GROUP BY " + name + ", H.Marketing ORDER BY " + name);
    if (byCategory)
        return windowQuery(c, q,
                           "Stock & Sales Daybook From " + c.from + " To " + c.to + "Category : " +
                               c.shownText("cboVchType"),
                           c.displayType, {sums(range(1, 19))});
    QList<double> w = {0.1, 0.08};
    for (int i = 2; i <= 22; ++i) w << 0.1;
    w << 0;
    return windowQuery(c, q,
                       "Stock and Sales Report From " + c.from + " To " + c.to + "Manufacturer : " +
                           c.shownText("cboSelect"),
                       c.displayType, {sums(range(1, 21)), widths(w)});
}

RunOutput representatives(const Ctx& c)
{
    Query q;
    // Nothing is grouped or summed here, unlike in the grids: the report reads the work table's
    // own rows, ordered by item code.
    q.add("SELECT H.*, I.ItemCode AS \"ItemCode\", I.ItemName AS \"ItemName2\" FROM " + kWorkTable +
          " H JOIN tblItemMaster I ON I.ItemID = H.ItemID WHERE 1 = 1");
    if (auto m = c.chosen("cboSelect")) q.add(" AND I.MnfID = ?", {m->id});
    q.add(" ORDER BY I.ItemCode");
    RunOutput r = printed(c, "rptStockandSales", q,
                          "Stock and Sales Report, Manufacturer - : " + c.shownText("cboSelect") + " From " + c.from +
                              " To " + c.to);
    r.printed.command = "DeStock.tempStockHistory";
    return r;
}

// The call is only stored here and gets its ReportState when the result is carried out. Callers
// capture their arguments by value, because their locals are gone by then.
RunOutput procedure(std::function<void(ReportState&)> call)
{
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    r.procedure.call = std::move(call);
    return r;
}

// The free-quantity registers: a manufacturer from cboSelect, a category from
// cboVchType, a marketing company from cboMarket; "<ALL>" (index 0) is every one.
std::optional<RunOutput> freeRegisters(const Ctx& c)
{
    const QString& k = c.key;
    const auto mnf = c.chosen("cboSelect");
    const auto cat = c.chosen("cboVchType");
    // The condensed forms below pass 0 and an empty name instead of these, so a category pick does
    // not reach them.
    const qint64 categoryId = cat ? cat->id : -1;
    const QString categoryName = c.shownText("cboVchType");
    if (k == "Stock Report Free Manufacturer Wise" || k == "Stock Report Free Manufacturer Summary") {
        const ListChoice l = c.st.list("cboSelect");
        // A hidden list or an index below 0 refuses the run. An index of 0 or more for which
        // chosen() gave nothing passes, and -1 goes in as the manufacturer id.
        if (!l.visible || l.index < 0) return RunOutput::refuse("Select a manufacturer", ui::Icon::Critical);
        const bool condensed = k.endsWith("Summary");
        StockValueArgs a{c.st.from, c.st.to, mnf ? mnf->id : -1, condensed, c.displayType,
                         condensed ? 0 : categoryId, condensed ? QString() : categoryName};
        return procedure([a](ReportState& s) { StockValueQtyFree(s, a); });
    }
    if (k == "Stock Report Free MarketedBy" || k == "Stock Report Free MarketedBy Summary") {
        const bool condensed = k.endsWith("Summary");
        const auto m = c.chosen("cboMarket");
        // There is no refusal in this branch: without a choice, an empty text stands for the
        // marketing name.
        MarketedByArgs a{c.st.from, c.st.to, m ? m->text : QString(), condensed, c.displayType,
                         condensed ? 0 : categoryId, condensed ? QString() : categoryName};
        return procedure([a](ReportState& s) { StockValueQtyFreeMarketedBy(s, a); });
    }
    if (k == "Stock Report Free Category Wise" || k == "Stock Report Free Category Summary") {
        const ListChoice l = c.st.list("cboVchType");
        if (!l.visible || l.index < 0) return RunOutput::refuse("Select a Category", ui::Icon::Critical);
        CategoryStockArgs a{c.st.from, c.st.to, cat ? cat->id : -1, k.endsWith("Summary"), c.displayType};
        return procedure([a](ReportState& s) { StockValueQtyFreeCategory(s, a); });
    }
    return std::nullopt;
}

} // namespace

std::optional<RunOutput> runStockSalesKinds(const Ctx& c)
{
    const QString& k = c.key;
    // The representatives report is the fall-through of this branch, so a key added to this test
    // needs its own line below, or it would print that report.
    const bool workTable = k == "QuantityAndValueManufacturerSummary" || k == "QuantityAndValueManufacturer" ||
                           k == "QuantityAndValueCategory" || k == "Stock Report for Representatives";
    if (workTable) {
        if (auto refused = prepareWorkTable(c)) return refused;
        if (k == "QuantityAndValueManufacturerSummary") return manufacturerSummary(c);
        if (k == "QuantityAndValueManufacturer") return itemLevel(c, false);
        if (k == "QuantityAndValueCategory") return itemLevel(c, true);
        return representatives(c);
    }
    return freeRegisters(c);
}

} // namespace reports::stocksel
