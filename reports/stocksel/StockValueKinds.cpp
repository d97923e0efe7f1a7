// The stock movement statements, the stock value statements and grids, the
// purchases of one item, negative stock and the stock without free goods.

#include "reports/stocksel/CalcQtyWoFree.h"
#include "reports/stocksel/StockRun.h"

#include "reportwindow/GridHelpers.h"

namespace reports::stocksel {

using namespace selector;

namespace {

// Turns a chosen stock report kind into SQL over the stock history, together with its heading and
// layout. runStockValueKinds matches the key, checks that a needed item or list choice is there,
// and passes control to a builder, which returns a printed statement or a window grid. The
// builders keep no state of their own: period, choices and SQL dialect come from the Ctx. Values
// are bound by position, so SQL text and values have to grow in the same order. Stock is worked
// out as QtyIN less QtyOut, over whichever rows a kind's filter lets through.
const QString kSales = QStringLiteral("'Sales', 'PettySales', 'SalesCash', 'SalesCredit'");

// The item's name and unit as the statements show it.
QString nameAndUnit(const Ctx& c, const QString& i)
{
    // A missing unit becomes an empty string, because in standard SQL joining text with NULL gives
    // NULL and the name would be lost with it. "Rice" with unit "Kg" reads "Rice Kg"; without a
    // unit it is "Rice" and a trailing space.
    return c.cat({i + ".ItemName", "' '", "COALESCE(" + i + ".Unit, '')"});
}

// The list's chosen entry whatever its index (lists without an "all" entry).
std::optional<ListChoice> anyChoice(const Ctx& c, const QString& list)
{
    const ListChoice l = c.st.list(list);
    // A hidden list counts as no choice even if it still holds an entry. Index 0 passes, so a
    // caller whose list opens with an "<ALL>" entry has to test the index itself.
    if (!l.visible || l.index < 0) return std::nullopt;
    return l;
}

// The stock movement statement of rptStock: one row per active item with a
// saleable stock-history row (in the period when saleableInPeriod), its
// balance at To and the period's movements by voucher kind over all its rows.
// itemFilter: " AND ..." on i, with its values. The items' history is summed
// in one grouped pass (only the chosen items' rows are read), then named.
RunOutput movementStatement(const Ctx& c, const QString& itemFilter, const db::Params& filterValues,
                            bool saleableInPeriod, const QString& heading)
{
    // The placeholder is reused throughout the statement, and each use needs its own value in v.
    // The order is To for Balance, then From and To for each movement column, then the item
    // filter's values, then From and To once more when saleableInPeriod is set.
    const QString p = c.d.dateParam();
    const QString inPeriod = "h.VchDate BETWEEN " + p + " AND " + p;
    db::Params v;
    QStringList names = {"Balance"};
    // Balance takes every row up to To, whatever its voucher kind, while the movement columns take
    // only their own kinds within the period. The columns therefore need not add up to it: 10
    // bought before From and 4 sold in the period give Balance 6 and Sales 4, with nothing under
    // Purchase.
    QStringList sums = {"SUM(CASE WHEN h.VchDate <= " + p + " THEN h.QtyIN - h.QtyOut END) AS Balance"};
    v << c.st.to;
    // Adds one figure: its SUM, its name for the outer select, and its two dates. All three lists
    // must grow together, since the outer query reads the figures by these names. A figure with no
    // matching rows is NULL, not 0.
    auto column = [&](const QString& kinds, const QString& expr, const QString& name) {
        sums << "SUM(CASE WHEN h.VchType IN (" + kinds + ") AND " + inPeriod + " THEN " + expr + " END) AS " + name;
        names << name;
        v << c.st.from << c.st.to;
    };
    column("'Opening Stock'", "h.QtyIN - h.QtyOut", "Opening");
    // Outward kinds are taken as out less in and inward kinds as in less out, so both normally
    // show as positive numbers. A sale with QtyOut 5 and QtyIN 0 gives 5.
    column(kSales, "h.QtyOut - h.QtyIN", "Sales");
    column("'Purchase Return'", "h.QtyOut - h.QtyIN", "PurchaseReturn");
    column("'Delivery Note'", "h.QtyOut - h.QtyIN", "DeliveryNote");
    // These two kinds can move stock either way, so each direction has its own column: QtyOut here
    // and QtyIN below. Netted in one column, 7 out and 7 in would show as 0.
    column("'Repaking', 'Physical Stock'", "h.QtyOut", "QtyOut");
    column("'Purchase'", "h.QtyIN - h.QtyOut", "Purchase");
    column("'Sales Return'", "h.QtyIN - h.QtyOut", "SalesReturn");
    column("'Receipt Note'", "h.QtyIN - h.QtyOut", "ReceiptNote");
    column("'Repaking', 'Physical Stock'", "h.QtyIN", "QtyIN");
    QString sql = "SELECT " + nameAndUnit(c, "i") + " AS \"ItemName\", i.ItemID AS \"Itemid\"";
    for (const QString& n : names) sql += ", m." + n + " AS \"" + n + "\"";
    // The filter sits inside the subquery, where i is a second use of that alias, local to the IN
    // list. Item filters must therefore name only columns of tblItemMaster.
    sql += " FROM tblItemMaster i JOIN (SELECT h.ItemID, " + sums.join(", ") +
           " FROM tblStockHistory h WHERE h.ItemID IN (SELECT i.ItemID FROM tblItemMaster i WHERE i.ActiveStatus = 1" +
           itemFilter + ")";
    v << filterValues;
    // The saleable test decides only whether the item is listed; the sums above still include its
    // non-saleable rows. It is a HAVING count rather than a WHERE condition because a WHERE would
    // take those rows out of the figures as well.
    sql += " GROUP BY h.ItemID HAVING COUNT(CASE WHEN h.blnNonSaleable = 0";
    if (saleableInPeriod) {
        sql += " AND " + inPeriod;
        v << c.st.from << c.st.to;
    }
    sql += " THEN 1 END) > 0) m ON m.ItemID = i.ItemID ORDER BY 1, 2";
    Query q;
    q.add(sql, v);
    return printed(c, QStringLiteral("rptStock"), q, heading);
}

// The stock value statement of rptStockValue: items, each with its batch
// lines (quantity, purchase rate, value).
RunOutput valueStatement(const Ctx& c, const Query& parentFilter, const Query& childFilter, const QString& heading,
                         bool allItems)
{
    Query parent;
    // The neutral 1 = 1 lets a filter be empty or start with " AND ", as the fragments from
    // periodOn do.
    parent.add("SELECT " + nameAndUnit(c, "i") + " AS \"ItemName\", i.ItemID AS \"ItemID\" "
               "FROM tblItemMaster i INNER JOIN tblStockHistory h ON h.ItemID = i.ItemID WHERE 1 = 1" +
                   parentFilter.sql,
               parentFilter.params);
    // The balance is tested per item over all the rows the filter lets through, so batches at 3
    // and -3 net to 0 and the item gets no row. The child query below tests each batch line by
    // itself.
    parent.add(" GROUP BY i.ItemName, i.Unit, i.ItemID HAVING SUM(h.QtyIN) - SUM(h.QtyOut) <> 0 ORDER BY 1, 2");
    // Both forms give the same value, because the child query groups by s.PRate and the rate is
    // constant within a group. With 8 in, 3 out and a rate of 10, it is 80 - 30 = 50 or 5 * 10 =
    // 50.
    const QString value = allItems ? "SUM(h.QtyIN * s.PRate) - SUM(h.QtyOut * s.PRate)"
                                   : "(SUM(h.QtyIN) - SUM(h.QtyOut)) * s.PRate";
    Query child;
    // The join counts on one tblStock row per item and batch. A second one would match every
    // history row of that batch again, and its quantity would be counted twice or appear on two
    // lines.
    child.add("SELECT i.ItemName AS \"ItemCode\", i.ItemID AS \"ItemID\", SUM(h.QtyIN) - SUM(h.QtyOut) AS \"QTY\", "
              "s.PRate AS \"PRate\", " + value + " AS \"Value\", h.Batch AS \"Batch\", s.Expiry AS \"Expiry\" "
              "FROM tblItemMaster i INNER JOIN tblStockHistory h ON h.ItemID = i.ItemID "
              "INNER JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch "
              "WHERE h.blnNonSaleable = 0 AND i.ActiveStatus = 1" + childFilter.sql,
              childFilter.params);
    child.add(" GROUP BY i.ItemName, s.PRate, i.ItemID, h.Batch, s.Expiry "
              "HAVING SUM(h.QtyIN) - SUM(h.QtyOut) <> 0 ORDER BY h.Batch");
    RunOutput r = printed(c, QStringLiteral("rptStockValue"), parent, heading);
    r.printed.command = QStringLiteral("DeStock.cmdStockValue");
    printing::report::ChildQuery ch;
    ch.name = QStringLiteral("cmdstockValueChild");
    ch.sql = child.sql;
    ch.values = child.params;
    // Batch lines are tied to their item by ItemID, so both queries must keep a column of that
    // name. This link also lets callers narrow only the parent by manufacturer, category or
    // marketing name.
    ch.parentColumns = {QStringLiteral("ItemID")};
    ch.childColumns = {QStringLiteral("ItemID")};
    r.printed.children << ch;
    return r;
}

// The fragment starts with " AND ", so it can only follow an existing WHERE condition. It carries
// its own period values, which keeps text and values paired when it is passed on.
Query periodOn(const Ctx& c, const QString& column)
{
    Query q;
    q.add(" AND " + c.between(column), c.period());
    return q;
}

// The batch lines valued at their purchase rate up to To (taxWise: the
// item's GST rate first).
RunOutput valueGrid(const Ctx& c, bool taxWise)
{
    // The item's ID is grouped on but not shown, so two items with the same code and name keep
    // separate rows. The tax-wise form also sorts by GST rate first, which keeps the rows of one
    // rate together.
    Query q;
    q.add(QString("SELECT ") + (taxWise ? "i.GSTPER AS \"TAX Group\", " : "") +
              "i.ItemCode AS \"ItemCode\", " + nameAndUnit(c, "i") + " AS \"ItemName\", "
              "SUM(h.QtyIN) - SUM(h.QtyOut) AS \"Qty\", h.Batch AS \"batch\", s.Expiry AS \"expiry\", "
              "s.PRate AS \"PRate\", SUM(h.QtyIN * s.PRate) - SUM(h.QtyOut * s.PRate) AS \"Value\" "
              "FROM tblItemMaster i INNER JOIN tblStockHistory h ON h.ItemID = i.ItemID "
              "INNER JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch "
              "WHERE h.blnNonSaleable = 0 AND i.ActiveStatus = 1 AND h.VchDate <= " + c.d.dateParam(),
          {c.st.to});
    q.add(QString(" GROUP BY ") + (taxWise ? "i.GSTPER, " : "") +
          "i.ItemCode, i.ItemName, i.Unit, s.PRate, i.ItemID, h.Batch, s.Expiry "
          "HAVING SUM(h.QtyIN) - SUM(h.QtyOut) <> 0 ORDER BY " + (taxWise ? "i.GSTPER, " : "") +
          "i.ItemName, i.ItemID, h.Batch");
    // The list that names a manufacturer is hidden for these kinds: no line for it.
    QString title = "Stock Value Statement from " + c.from + " To " + c.to;
    if (const QString m = c.shownText("cboVchType"); !m.isEmpty()) title += "\r\n Manufacturer : " + m;
    std::vector<GridStep> shape;
    if (taxWise) {
        // Column numbers count from 0 in the order of the select: Qty is 3, Expiry 5, PRate 6 and
        // Value 7. Without the leading tax column each moves down by one, hence the separate list
        // below. A column added to the select shifts these numbers too.
        shape = {headings("Tax Group|ItemCode|ItemName|Qty|Batch|Expiry|Prate|Value "),
                 widths({0.2, 0.2, 0.2, 0.1, 0.1, 0.1, 0.1, 0.1, 0}), sums({3, 6, 7}), dates("5"),
                 [](ReportGrid& g) { reportwindow::Console(g, 1, "0"); }};
    } else {
        shape = {headings("ItemCode|ItemName|Qty|Batch|Expiry|Prate|Value "),
                 widths({0.2, 0.2, 0.1, 0.1, 0.1, 0.1, 0.1, 0}), sums({2, 5, 6}), dates("4")};
    }
    return windowQuery(c, q, title.toUpper(), c.displayType, std::move(shape));
}

RunOutput hsnGrid(const Ctx& c)
{
    // The quantity of each batch is its saleable stock-ledger balance at To.
    Query q;
    // Starts from tblStock and not from the history, so a batch with no saleable rows up to To is
    // still listed, with quantity 0. The ledger is summed per item and batch before the join, so
    // its rows cannot multiply the stock rows. A NULL RateInclusivePurchase reads as YES, since
    // only 0 matches the CASE.
    q.add("SELECT i.ItemCode AS \"itemcode\", i.ItemName AS \"itemname\", i.HSNCODE AS \"hsncode\", "
          "s.Batch AS \"batch\", s.Expiry AS \"expiry\", SUM(COALESCE(b.qty, 0)) AS \"qty\", "
          "AVG(s.PRate) AS \"Prate\", AVG(i.IGSTTaxPer) AS \"Taxper\", "
          "SUM(COALESCE(b.qty, 0)) * AVG(s.PRate) AS \"totalValue\", "
          "CASE i.RateInclusivePurchase WHEN 0 THEN 'NO' ELSE 'YES' END AS \"RateInclusive\" "
          "FROM tblStock s INNER JOIN tblItemMaster i ON i.ItemID = s.ItemID "
          "LEFT JOIN (SELECT h.ItemID, h.Batch, SUM(h.QtyIN - h.QtyOut) AS qty FROM tblStockHistory h "
          "WHERE h.blnNonSaleable = 0 AND h.VchDate <= " + c.d.dateParam() + " GROUP BY h.ItemID, h.Batch) b "
          "ON b.ItemID = s.ItemID AND b.Batch = s.Batch "
          "WHERE i.ActiveStatus = 1 "
          "GROUP BY i.ItemCode, i.ItemName, i.HSNCODE, s.Batch, s.Expiry, "
          "CASE i.RateInclusivePurchase WHEN 0 THEN 'NO' ELSE 'YES' END "
          "ORDER BY i.ItemName, i.ItemCode, s.Batch",
          {c.st.to});
    return windowQuery(c, q, ("Stock Report All Item With HSNCODE on " + c.to).toUpper(), c.displayType,
                       {headings("ItemCode|ItemName|HSNCODE|Batch|Expiry|Qty|Purchase Rate| Tax %|Total value with "
                                 "tax|Rate Inclusive"),
                        widths({0.2, 0.2, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}), sums({5, 6, 8}), dates("4")});
}

// One row per category of one manufacturer's items, or per manufacturer of
// one category's items: stock at To valued at the items' average rate.
RunOutput groupGrid(const Ctx& c, bool byCategory)
{
    // Read without a check: the caller must already have made sure that something is chosen. The
    // same list supplies a manufacturer, matched by its text, or a category, matched by its id,
    // depending on byCategory.
    const ListChoice l = c.st.list("cboVchType");
    const QString qty = "SUM(v.QtyIN) - SUM(v.QtyOut)";
    Query q;
    if (byCategory) {
        // AVG runs over the joined movement rows, not once per item, so items with more rows weigh
        // more. An item at rate 10 with three rows and one at 20 with a single row average 12.5,
        // not 15.
        q.add("SELECT 'OpenStockValueReportCategoryWiseDtail' AS \"opentype\", v.CategoryID AS \"categoryID\", "
              "'' AS \"vchtype\", v.Category AS \"ItemName\", NULL AS \"ItemCode\", NULL AS \"Rack\", " +
                  qty + " AS \"Qty\", AVG(i.PRate) AS \"Prate\", (" + qty + ") * AVG(i.PRate) AS \"Value\" "
                  "FROM tblItemMaster i INNER JOIN tblStockView v ON v.ItemID = i.ItemID "
                  "WHERE i.Manufacturer = ? AND i.ActiveStatus = 1 AND v.VchDate <= " + c.d.dateParam() +
                  " GROUP BY v.CategoryID, v.Category ORDER BY v.Category",
              {l.text, c.st.to});
    } else {
        q.add("SELECT 'OpenStockValueManufacturerWiseDetail' AS \"opentype\", i.Manufacturer AS \"Manufacturer\", "
              "'' AS \"vchtype\", i.Manufacturer AS \"ItemName\", NULL AS \"ItemCode\", NULL AS \"rack\", " +
                  qty + " AS \"Qty\", AVG(i.PRate) AS \"Prate\", (" + qty + ") * AVG(i.PRate) AS \"Value\" "
                  "FROM tblItemMaster i INNER JOIN tblStockView v ON v.ItemID = i.ItemID "
                  "INNER JOIN tblStock s ON s.ItemID = v.ItemID AND s.Batch = v.batch "
                  "WHERE i.CategoryID = ? AND i.ActiveStatus = 1 AND v.VchDate <= " + c.d.dateParam() +
                  " GROUP BY i.Manufacturer ORDER BY i.Manufacturer",
              {l.id, c.st.to});
    }
    const QString title =
        (byCategory ? "Stock Value Statement Manufacturer Category wise from " + c.from + " To " + c.to +
                          "\r\n Manufacturer : " + l.text
                    : "Stock Value Statement Category Manufacturer wise from " + c.from + " To " + c.to +
                          "\r\n Category : " + l.text)
            .toUpper();
    // The first three columns have width 0 but still count in the numbering, so the sums at 6, 7
    // and 8 fall on Qty, Prate and Value. Both selects must keep the same column order for this to
    // hold.
    return windowQuery(c, q, title, c.displayType,
                       {headings(byCategory ? "|||<Category||<Rack|>Qty|>Rate|>Value"
                                            : "|||<Manufacturer|||>Qty|>Cost|>Value"),
                        widths(byCategory ? QList<double>{0, 0, 0, 0.2, 0, 0.1, 0.1, 0.1, 0.1, 0}
                                          : QList<double>{0, 0, 0, 0.2, 0, 0, 0.1, 0.1, 0.1, 0}),
                        sums({6, 7, 8})});
}

RunOutput itemPurchases(const Ctx& c)
{
    Query q;
    // Qty is the batch's balance over its whole history, not the quantity on the invoice, so a
    // batch bought on two invoices shows the same figure on both. SRate is MRP plus 4 percent: 50
    // gives 52. Multiplying before dividing matters, because 4 / 100 worked out first would be 0
    // in a database with integer division.
    q.add("SELECT p.InvId AS \"InvId\", l.LAliasName AS \"Party\", p.InvNo AS \"InvNo\", p.InvDate AS \"InvDate\", "
          "pi.PRate AS \"PRate\", pi.Batch AS \"Batch\", pi.MRP AS \"MRP\", pi.Expiry AS \"Expiry\", "
          "(pi.MRP + (pi.MRP * 4 / 100)) AS \"SRate\", b.qty AS \"Qty\" "
          "FROM tblPurchase p INNER JOIN tblPurchaseItem pi ON pi.InvID = p.InvId "
          "INNER JOIN tblItemMaster i ON i.ItemID = pi.ItemID "
          "INNER JOIN tblLedger l ON l.LID = p.LedgerId "
          "LEFT JOIN (SELECT h.ItemID, h.Batch, SUM(h.QtyIN) - SUM(h.QtyOut) AS qty FROM tblStockHistory h "
          "WHERE h.ItemID = ? GROUP BY h.ItemID, h.Batch) b ON b.ItemID = pi.ItemID AND b.Batch = pi.Batch "
          "WHERE pi.ItemID = ? ORDER BY pi.PRate, l.LAliasName, p.InvDate DESC, p.InvId",
          {c.st.tagId(), c.st.tagId()});
    return printed(c, QStringLiteral("rptStockValueItemWise"), q,
                   "Stock Value Purchase Report of Item : " + c.st.boxText + "\r\n from " + c.from + " To " + c.to);
}

RunOutput negativeStock(const Ctx& c)
{
    Query q;
    // The balance is taken per item across all its batches, so a batch at -2 beside one at 5 nets
    // to 3 and the item is not listed. Value uses the item's own rate and comes out negative too:
    // -4 at 25 gives -100.
    q.add("SELECT 'OpenHistory' AS \"opentype\", i.ItemID AS \"ItemID\", '' AS \"vchtype\", i.ItemName AS \"ItemName\", "
          "i.ItemCode AS \"ItemCode\", i.Rack AS \"Rack\", SUM(h.QtyIN) - SUM(h.QtyOut) AS \"Qty\", i.PRate AS \"PRate\", "
          "(SUM(h.QtyIN) - SUM(h.QtyOut)) * i.PRate AS \"Value\" "
          "FROM tblItemMaster i INNER JOIN tblStockHistory h ON h.ItemID = i.ItemID "
          "WHERE i.ActiveStatus = 1 AND h.VchDate <= " + c.d.dateParam() +
              " GROUP BY i.ItemID, i.Rack, i.ItemName, i.ItemCode, i.PRate "
              "HAVING SUM(h.QtyIN) - SUM(h.QtyOut) < 0 ORDER BY i.ItemName, i.ItemID",
          {c.st.to});
    return printed(c, QStringLiteral("rptStockValueSimple"), q, ("Stock Negative Statement as on " + c.to).toUpper(),
                   2);
}

RunOutput withoutFree(const Ctx& c)
{
    const auto m = c.chosen("cboSelect");
    // Without a chosen manufacturer, 0 is passed in place of an id.
    const Query q = CalcQTYWOFREE(c.d, c.st.from, c.st.to, m ? m->id : 0);
    const QString title = "Stock & Sales Daybook Without Free From " + c.from + " To " + c.to +
                          " Manufacturer - : " + c.shownText("cboSelect");
    return windowQuery(c, q, title, c.displayType, {sums({2, 3, 4, 5, 6, 7, 8, 9, 10, 11})});
}

} // namespace

// An empty optional means the key is not one of these kinds. A missing choice is different: it
// returns a refusal with a message, so the caller can tell the two apart.
std::optional<RunOutput> runStockValueKinds(const Ctx& c)
{
    const QString& k = c.key;
    const QString period = " from " + c.from + " To " + c.to;
    if (k == "Stock Report All Items")
        return movementStatement(c, {}, {}, false, "Stock Report from " + c.from + " To " + c.to);
    if (k == "Stock Report Item Wise") {
        // The check has to come first, because the id goes straight into the item filter below.
        if (c.st.tagId() <= 0) return RunOutput::refuse("Please select the item properly", ui::Icon::Warning);
        RunOutput r = movementStatement(c, " AND i.ItemID = ?", {c.st.tagId()}, true,
                                        "Stock Report of Item : " + c.st.boxText + "\r\n" + period);
        // One item: the footer's totals would only repeat its row.
        r.printed.sectionVisible.insert(5, false);
        return r;
    }
    if (k == "Stock Report Category Wise") {
        const auto cat = anyChoice(c, "cboVchType");
        if (!cat) return RunOutput::refuse("Select a Category", ui::Icon::Warning);
        return movementStatement(c, " AND i.CategoryID = ?", {cat->id}, false,
                                 "Stock Report of Category : " + cat->text + "\r\n" + period);
    }
    if (k == "Stock Report Manufacturer Wise") {
        const auto m = anyChoice(c, "cboSelect");
        if (!m) return RunOutput::refuse("Select the manufacturer properly", ui::Icon::Warning);
        return movementStatement(c, " AND i.MnfID = ?", {m->id}, false,
                                 "Stock Report of Manufacturer : " + m->text + "\r\n" + period);
    }
    if (k == "Stock Report MarketedBy") {
        const auto m = c.chosen("cboMarket");
        // The marketing name is compared as text, not by id. Filter and value list depend on the
        // same test, so the statement never has a placeholder without its value; with no choice
        // both are empty and every active item qualifies.
        return movementStatement(c, m ? " AND i.Marketing = ?" : "", m ? db::Params{m->text} : db::Params{}, false,
                                 "Stock Report MarketedBy : " + c.shownText("cboMarket") + "\r\n" + period);
    }
    if (k == "Stock Report value All Items") {
        Query child;
        child.add(" AND h.VchDate <= " + c.d.dateParam(), {c.st.to});
        return valueStatement(c, {}, child, "Stock Value Statement from " + c.from + " To " + c.to, true);
    }
    if (k == "Stock Report Supplier Wise") {
        const auto m = anyChoice(c, "cboSelect");
        if (!m) return RunOutput::refuse("Select a Manufacturer", ui::Icon::Information);
        // "<ALL>" (index 0): every manufacturer.
        Query parent = periodOn(c, "h.VchDate");
        // Only the parent is narrowed to the manufacturer. The child query still reads other
        // manufacturers' batches, but those find no parent row with their ItemID.
        if (m->index > 0) parent.add(" AND i.MnfID = ?", {m->id});
        return valueStatement(c, parent, periodOn(c, "h.VchDate"),
                              "Stock Value Statement Manufacturer wise from " + c.from + " To " + c.to +
                                  "\r\n Manufacturer : " + m->text,
                              false);
    }
    if (k == "Stock Value MarketedBy") {
        // A statement of the stock's value: what is in stock on To, the
        // opening stock and every movement up to that day included.
        Query parent, child;
        // Parent and child get the same upper date, so an item's presence and its batch lines are
        // judged on the same day. There is no lower date, as one would leave earlier receipts out
        // of the balance.
        parent.add(" AND h.VchDate <= " + c.d.dateParam(), {c.st.to});
        child.add(" AND h.VchDate <= " + c.d.dateParam(), {c.st.to});
        const auto m = c.chosen("cboMarket");
        if (m) parent.add(" AND i.Marketing = ?", {m->text});
        QString heading = "Stock Value MarketedBy Statement as on " + c.to;
        if (m) heading += "\r\n MarketedBy : " + m->text;
        return valueStatement(c, parent, child, heading, false);
    }
    if (k == "Stock Value Report Category Wise") {
        const auto cat = anyChoice(c, "cboVchType");
        if (!cat) return RunOutput::refuse("Select a Category", ui::Icon::Warning);
        Query parent;
        parent.add(" AND i.CategoryID = ?", {cat->id});
        // The period values are added after the category id because their placeholders come later
        // in the text.
        parent.add(periodOn(c, "h.VchDate").sql, c.period());
        return valueStatement(c, parent, periodOn(c, "h.VchDate"),
                              "Stock Value Statement Category wise from " + c.from + " To " + c.to +
                                  "\r\n Category : " + cat->text,
                              false);
    }
    if (k == "Stock Report value All Items Excel") return valueGrid(c, false);
    if (k == "Stock Report value TAX WISE Items Excel") return valueGrid(c, true);
    if (k == "Stock Report All Items With Hsncode") return hsnGrid(c);
    if (k == "Stock Value Manufacturer Category" || k == "Stock Report Category Manufacturer") {
        // Both kinds use the same list, which holds manufacturers for one and categories for the
        // other, so the message depends on the key. groupGrid relies on this check.
        if (!anyChoice(c, "cboVchType"))
            return RunOutput::refuse(k == "Stock Report Category Manufacturer" ? "Select a Category"
                                                                               : "Select a manufacturer",
                                     ui::Icon::Warning);
        return groupGrid(c, k == "Stock Value Manufacturer Category");
    }
    if (k == "Stock Report value Item Wise") {
        if (c.st.tagId() <= 0) return RunOutput::refuse("Please select the item properly", ui::Icon::Warning);
        return itemPurchases(c);
    }
    if (k == "Stock Negative") return negativeStock(c);
    if (k == "Stock Report Excluding Free Qty") return withoutFree(c);
    return std::nullopt;
}

} // namespace reports::stocksel
