// The stock analyses: expired and expiring stock, reorder proposals, moving,
// non-moving and profitable items, an item's ledger and batch movement, the
// balance of purchased batches and the stock voucher day books.

#include "reports/Analyses.h"
#include "reports/NonMovingStock.h"
#include "reports/StockLedgers.h"
#include "reports/stocksel/ItemRates.h"
#include "reports/stocksel/StockRun.h"

namespace reports::stocksel {

using namespace selector;
using printing::report::ChildQuery;
using printing::report::ControlSetting;

namespace {

// Sales bills of every sales kind and the customers' returns.
const QString kSalesAndReturns = QStringLiteral(
    "('Sales', 'SalesCash', 'SalesCredit', 'PettySales', 'Petty Sales', 'Sales Return', 'SalesReturn')");
// The part of kSalesAndReturns that fastMoving counts with a minus sign. A return kind added there
// must be added here too, or its lines would count as sales.
const QString kReturnKinds = QStringLiteral("('Sales Return', 'SalesReturn')");

// A manufacturer (or other master) chosen in a shown list; a list without an
// "all" entry counts its first entry too.
std::optional<ListChoice> master(const Ctx& c, const QString& list)
{
    // An id of 0 or below is no choice even when the entry is selected, so callers can bind the
    // returned id as a real key.
    const ListChoice l = c.st.list(list);
    if (!l.visible || l.index < 0 || l.id <= 0) return std::nullopt;
    return l;
}

ControlSetting caption(int section, const QString& control, const QString& text)
{
    ControlSetting s;
    s.section = section;
    s.control = control;
    s.caption = text;
    return s;
}

ControlSetting shown(int section, const QString& control, bool visible)
{
    ControlSetting s;
    s.section = section;
    s.control = control;
    s.visible = visible;
    return s;
}

// Links a detail query to its parent's rows. The two column lists pair up by position, so they
// need the same length and order, and each name must be an alias of its own SELECT.
ChildQuery child(const QString& name, const Query& q, const QStringList& parent, const QStringList& own)
{
    ChildQuery ch;
    ch.name = name;
    ch.sql = q.sql;
    ch.values = q.params;
    ch.parentColumns = parent;
    ch.childColumns = own;
    return ch;
}

// Only stores the call; nothing is filled here. The lambdas passed in capture their arguments by
// value because the call runs later, when the local argument struct is gone.
RunOutput procedure(std::function<void(ReportState&)> call, bool ownWindow = true)
{
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    r.ownWindow = ownWindow;
    r.procedure.call = std::move(call);
    return r;
}

// A NULL unit becomes empty text so that it cannot turn the whole name into NULL; such an item
// reads as its name and a trailing space.
QString nameAndUnit(const Ctx& c, const QString& item)
{
    return c.cat({item + ".ItemName", "' '", "COALESCE(" + item + ".Unit, '')"});
}

// ---- expired stock: the stock on hand at To of the batches expiring in the range

const QString kStockAtTo = QStringLiteral("SUM(COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0))");

// Batches of active items expiring in the range with their stock at To.
QString expiringBatches(const Ctx& c, bool saleableOnly)
{
    // The text stops inside the WHERE clause, so a caller may append more AND conditions before
    // its GROUP BY. It holds three placeholders, which expiryParams fills: the two ends of the
    // expiry range, then To for the history rows.
    return " FROM tblStockHistory h JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch "
           "JOIN tblItemMaster i ON i.ItemID = h.ItemID WHERE i.ActiveStatus = 1 AND " +
           c.between("s.Expiry") + " AND h.VchDate <= " + c.d.dateParam() +
           (saleableOnly ? QString(" AND COALESCE(h.blnNonSaleable, 0) = 0") : QString());
}

// Must stay in step with the placeholders of expiringBatches; To comes twice because it ends the
// expiry range and also caps the voucher dates.
db::Params expiryParams(const Ctx& c) { return {c.st.from, c.st.to, c.st.to}; }

// One line per batch with stock left at To. For example, 12 in and 4 out at a Prate of 5 gives QTY
// 8 and Value 40; a missing Prate counts as 0 in Value.
Query batchLines(const Ctx& c, bool saleableOnly, const QString& extra = {}, const db::Params& extraParams = {})
{
    Query q;
    q.add("SELECT i.ItemName AS \"ItemCode\", h.ItemID AS \"ItemID\", " + kStockAtTo + " AS \"QTY\", s.Prate AS \"PRate\", " +
              kStockAtTo + " * COALESCE(s.Prate, 0) AS \"Value\", h.Batch AS \"Batch\", s.Expiry AS \"Expiry\"" +
              expiringBatches(c, saleableOnly),
          expiryParams(c));
    // The extra condition lands between WHERE and GROUP BY, so it must start with AND, and its
    // values bind after the three expiry values.
    q.add(extra, extraParams);
    q.add(" GROUP BY h.ItemID, i.ItemName, h.Batch, s.Prate, s.Expiry HAVING " + kStockAtTo + " > 0 ORDER BY s.Expiry, h.Batch");
    return q;
}

// Prints one row per item with its batch lines below, joined on ItemID. Both queries use
// expiringBatches with saleable stock only, so they draw on the same history rows; the parent sums
// them per item and the child per batch.
RunOutput stockExpired(const Ctx& c)
{
    Query parent;
    parent.add("SELECT " + nameAndUnit(c, "i") + " AS \"ItemName\", i.ItemID AS \"ItemID\"" + expiringBatches(c, true) +
                   " GROUP BY i.ItemID, i.ItemName, i.Unit HAVING " + kStockAtTo + " > 0 ORDER BY 1",
               expiryParams(c));
    RunOutput r = printed(c, "rptStockValue", parent,
                          "Stock Expired Value Statement from " + c.from + " To " + c.to);
    r.printed.command = "DeStock.cmdStockValue";
    r.printed.children << child("cmdstockValueChild", batchLines(c, true), {"ItemID"}, {"ItemID"});
    return r;
}

// Unlike stockExpired, this passes saleableOnly as false, so the batch lines count non-saleable
// stock too. The items come from the expiry on their history rows, while the lines go by the
// batch's expiry in tblStock and its stock at To.
std::optional<RunOutput> stockExpiredManufacturer(const Ctx& c)
{
    const auto m = master(c, "cboSelect");
    if (!m) return RunOutput::refuse("Select a Manufacturer");
    Query parent;
    parent.add("SELECT DISTINCT " + nameAndUnit(c, "i") + " AS \"ItemName\", i.ItemID AS \"ItemID\" "
               "FROM tblStockHistory h JOIN tblItemMaster i ON i.ItemID = h.ItemID WHERE " + c.between("h.Expiry") +
                   " AND i.MnfID = ? ORDER BY 1",
               {c.st.from, c.st.to, m->id});
    RunOutput r = printed(c, "rptStockValue", parent,
                          "Expired Stock. \r\n Manufacturer wise from " + c.from + " To " + c.to +
                              "\r\n Manufacturer : " + m->text);
    r.printed.command = "DeStock.cmdStockValue";
    r.printed.children << child("cmdstockValueChild", batchLines(c, false, " AND i.MnfID = ?", {m->id}), {"ItemID"},
                                {"ItemID"});
    return r;
}

RunOutput stockExpiredItems(const Ctx& c)
{
    const auto cat = c.chosen("cboMarket");
    // Added to both queries so that items and batch lines are limited alike. It relies on both
    // using the alias i for the item master, and must run before ORDER BY is appended because it
    // extends the WHERE clause.
    auto category = [&](Query& q) {
        if (cat) q.add(" AND i.CategoryID = ?", {cat->id});
    };
    const QString expiring = c.between("s.Expiry");
    // Shared by the parent's inner sum and the first branch of the line query. Its expiry range
    // comes before the To placeholder, which is the order expiryParams gives.
    const QString stockUpToTo = " FROM tblStock s JOIN tblStockHistory h ON h.ItemID = s.ItemID AND h.Batch = s.Batch "
                                "WHERE " + expiring + " AND h.VchDate <= " + c.d.dateParam() +
                                " AND COALESCE(h.blnNonSaleable, 0) = 0";
    // The items with stock at To in their expiring batches, summed first;
    // each item's names then found by its id.
    Query parent;
    // The manufacturer is left joined so that an item without one still prints, with an empty
    // MnfName.
    parent.add("SELECT m.MnfName AS \"MnfName\", " + nameAndUnit(c, "i") +
                   " AS \"ItemName\", i.Description AS \"Description\", i.ItemID AS \"ItemID\" FROM (SELECT h.ItemID" +
                   stockUpToTo + " GROUP BY h.ItemID HAVING " + kStockAtTo + " > 0) x JOIN tblItemMaster i "
                   "ON i.ItemID = x.ItemID LEFT JOIN tblManufacturers m ON m.MnfID = i.MnfID WHERE i.ActiveStatus = 1",
               expiryParams(c));
    category(parent);
    parent.add(" ORDER BY 2");
    // Each batch line with the latest purchase bill that brought the batch in,
    // in one pass: the expiring batch's stock up to To (summed from its
    // stock-ledger rows) and its purchase lines are read together, and a
    // window over each batch's rows gives its stock and picks its latest
    // purchase line; the bill is then found by its number and the item by its
    // id. (Joining a per-batch "latest bill" table to the stock rows on item
    // and batch made the server's planner expect a handful of rows and read
    // that table again for every stock row.)
    const QString batch = QStringLiteral("s.ItemID, s.Batch, s.Prate, s.Mrp, s.Expiry");
    // The partition holds a batch's single stock row and its purchase rows. Say the stock row has
    // Qty 8 and there are bills of 3 May and 9 June: the purchase rows carry Qty 0, so the sum is
    // 8 on all three rows, and row 1 is the June bill. These columns must match those in batch, or
    // stock and bills would fall into separate partitions.
    const QString batchWindow = QStringLiteral("PARTITION BY u.ItemID, u.Batch, u.Prate, u.Mrp, u.Expiry");
    Query lines;
    // Bought sorts first so that the stock row, whose InvDate is NULL, cannot come before a bill
    // on an engine that puts NULL first in descending order. A batch never purchased has only its
    // stock row, which then ranks first and prints with no InvNo. A batch with purchases but no
    // stock row sums to 0 and is dropped by x.Qty > 0. The values are the expiry range and To for
    // the stock branch, then the expiry range again for the purchase branch.
    lines.add("SELECT i.ItemName AS \"ItemCode\", x.ItemID AS \"ItemID\", x.Qty AS \"QTY\", x.Prate AS \"PRate\", "
              "x.Mrp AS \"MRP\", x.Qty * COALESCE(x.Prate, 0) AS \"Value\", x.Batch AS \"Batch\", x.Expiry AS \"Expiry\", "
              "b.InvNo AS \"InvNo\", b.InvDate AS \"InvDate\" FROM (SELECT u.ItemID, u.Batch, u.Prate, u.Mrp, u.Expiry, "
              "u.InvId, SUM(u.Qty) OVER (" + batchWindow + ") AS Qty, ROW_NUMBER() OVER (" + batchWindow +
                  " ORDER BY u.Bought DESC, u.InvDate DESC, u.InvId DESC) AS rn FROM (SELECT " + batch +
                  ", " + kStockAtTo + " AS Qty, 0 AS Bought, NULL AS InvDate, NULL AS InvId" + stockUpToTo +
                  " GROUP BY " + batch +
                  " UNION ALL SELECT " + batch + ", 0, 1, p.InvDate, p.InvId FROM tblStock s "
                  "JOIN tblPurchaseItem pi ON pi.ItemId = s.ItemID AND pi.Batch = s.Batch "
                  "JOIN tblPurchase p ON p.InvId = pi.InvID WHERE " + expiring +
                  ") u) x JOIN tblItemMaster i ON i.ItemID = x.ItemID LEFT JOIN tblPurchase b ON b.InvId = x.InvId "
                  "WHERE x.rn = 1 AND x.Qty > 0 AND i.ActiveStatus = 1",
              {c.st.from, c.st.to, c.st.to, c.st.from, c.st.to});
    category(lines);
    lines.add(" ORDER BY x.Expiry, x.Batch");
    RunOutput r = printed(c, "rptStockItem", parent,
                          "Stock Expired Items Statement from Category : " + c.shownText("cboMarket") + " " + c.from +
                              " To " + c.to);
    r.printed.command = "DeStock.cmdStockItem";
    r.printed.children << child("cmdStockItemChild", lines, {"ItemID"}, {"ItemID"});
    return r;
}

// Prints three levels: an item and expiry, its batches, and the purchase bills of each batch. All
// three are limited by the same range, each applied to the expiry held in its own table.
RunOutput stockExpiredLastPurchase(const Ctx& c)
{
    const auto cat = c.chosen("cboMarket");
    // The sum has no limit on voucher date, so it is the stock over the whole history of the
    // expiring rows and not the stock at To.
    const QString qty = QStringLiteral("SUM(COALESCE(SH.QtyIN, 0)) - SUM(COALESCE(SH.QtyOut, 0))");
    Query parent;
    parent.add("SELECT IM.ItemCode AS \"ItemCode\", MM.MnfName AS \"MnfName\", IM.Description AS \"Description\", "
               "C.Category AS \"category\", " + qty + " AS \"Qty\", SH.ItemID AS \"ItemID\", SH.Expiry AS \"Expiry\" "
               "FROM tblStockHistory SH JOIN tblItemMaster IM ON IM.ItemID = SH.ItemID "
               "LEFT JOIN tblManufacturers MM ON MM.MnfID = IM.MnfID LEFT JOIN tblCategories C ON C.CategoryID = IM.CategoryID "
               "WHERE " + c.between("SH.Expiry"),
               c.period());
    if (cat) parent.add(" AND IM.CategoryID = ?", {cat->id});
    parent.add(" GROUP BY C.Category, IM.ItemCode, MM.MnfName, IM.Description, SH.ItemID, SH.Expiry");
    // Without the tick, rows whose stock is zero or below are listed too. HAVING has to follow the
    // GROUP BY added just above.
    if (c.st.checked("ChkSelect2")) parent.add(" HAVING " + qty + " > 0");
    parent.add(" ORDER BY IM.ItemCode");
    Query batches;
    batches.add("SELECT SH.Batch AS \"Batch\", " + qty + " AS \"Qty\", SH.Expiry AS \"Expiry\", SH.ItemID AS \"ItemID\" "
                "FROM tblStockHistory SH WHERE " + c.between("SH.Expiry") +
                    " GROUP BY SH.Batch, SH.Expiry, SH.ItemID ORDER BY SH.Batch DESC",
                c.period());
    Query bills;
    // DISTINCT keeps a bill from printing twice when it carries the same batch and expiry on
    // several lines.
    bills.add("SELECT DISTINCT PM.InvNo AS \"InvNo\", PM.InvDate AS \"InvDate\", PM.Party AS \"Party\", "
              "PIM.Expiry AS \"Expiry\", PIM.ItemId AS \"ItemId\", PIM.Batch AS \"Batch\" FROM tblPurchase PM "
              "JOIN tblPurchaseItem PIM ON PIM.InvID = PM.InvId WHERE " + c.between("PIM.Expiry"),
              c.period());
    RunOutput r = printed(c, "rptStockExpired", parent,
                          "Stock Expired Items Last Purchase from " + c.from + " To " + c.to + ", Category : " +
                              c.shownText("cboMarket"));
    r.printed.command = "DeStock.cmdStockExpired";
    r.printed.controls << caption(1, "lblCompanyName", QString());
    // Expiry is part of the link because the parent has a row per item and expiry; by ItemID
    // alone, each of an item's rows would repeat the batches of its other expiries.
    ChildQuery b = child("cmdStockExpiredChildBatch", batches, {"ItemID", "Expiry"}, {"ItemID", "Expiry"});
    // The bills are attached before b is appended to the report, since the append stores a copy
    // and a later change to b would not reach it.
    b.children << child("cmdStockExpiredChildBatchChild", bills, {"ItemID", "Batch"}, {"ItemId", "Batch"});
    r.printed.children << b;
    return r;
}

// ---- reorder from the reorder level

std::optional<RunOutput> stockReorder(const Ctx& c, bool byManufacturer)
{
    std::optional<ListChoice> m;
    // The manufacturer list is read only for the manufacturer kind. For the plain kind m stays
    // empty, which later leaves out both the WHERE clause and the manufacturer in the heading.
    if (byManufacturer && !(m = master(c, "cboSelect"))) return RunOutput::refuse("Select a Manufacturer");
    const QString name = nameAndUnit(c, "i");
    // Stock over all history rows, whatever their date; the period appears in the heading alone.
    const QString qty = QStringLiteral("SUM(COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0))");
    Query q;
    // The column names are those the shared rptSalesSupplier layout prints: Amount carries the
    // reorder level and Rate the purchase rate. The inner join to the history leaves out items
    // that have no stock entry at all.
    q.add("SELECT " + qty + " AS \"Qty\", 0 AS \"Free\", " + name + " AS \"ItemName\", i.ROL AS \"Amount\", "
          "i.Prate AS \"Rate\" FROM tblItemMaster i JOIN tblManufacturers m ON m.MnfID = i.MnfID "
          "JOIN tblStockHistory h ON h.ItemID = i.ItemID");
    if (m) q.add(" WHERE i.MnfID = ?", {m->id});
    // With a level of 20, a stock of 15 or 20 is listed and 21 is not. An item without a level
    // counts as level 0, so it shows only when its stock is zero or below.
    q.add(" GROUP BY i.ItemID, i.Prate, i.ItemName, i.Unit, i.ROL HAVING " + qty + " <= COALESCE(i.ROL, 0)");
    q.add(" ORDER BY 3");
    const QString heading = m ? "Stock Reorder Statement from " + c.from + " To " + c.to + "\r\n Manufacturer : " + m->text
                              : "Stock Reorder Statement (QOH<=ROL) from " + c.from + " To " + c.to;
    RunOutput r = printed(c, "rptSalesSupplier", q, heading);
    r.printed.controls << caption(2, "lblValue", "Reorder Qty");
    return r;
}

RunOutput reorderLastPurchase(const Ctx& c)
{
    // No SQL is built here: the query is empty, and the report gets just its command name and the
    // two period dates as values.
    RunOutput r = printed(c, "rptStockReorderLastPurchase", Query{},
                          "Stock Reorder Last Purchase from " + c.from + " To " + c.to);
    r.printed.command = "DeStock.cmdStockReorderLastPurchase";
    r.printed.values = c.period();
    return r;
}

// ---- moving, non-moving and profitable items (history rows of cancelled
// bills are removed when the bill is cancelled)

RunOutput profitable(const Ctx& c)
{
    // Net sale value less net purchase value of the same movements. With 500 sold and 50 returned,
    // at purchase values of 400 and 40, the profit is 450 - 360 = 90.
    const QString profit =
        QStringLiteral("SUM(COALESCE(h.SValueOut, 0) - COALESCE(h.SValueIN, 0)) - SUM(COALESCE(h.PvalueOut, 0) - COALESCE(h.PvalueIN, 0))");
    Query q;
    // Amount carries the profit and Rate the net sale value, which is why the captions are changed
    // below. Sorting by profit before LIMIT is what makes these the top 100; equal profits are
    // ordered by item name.
    q.add("SELECT " + profit + " AS \"Amount\", 0 AS \"Free\", SUM(COALESCE(h.QtyOut, 0) - COALESCE(h.QtyIN, 0)) AS \"Qty\", "
          "SUM(COALESCE(h.SValueOut, 0) - COALESCE(h.SValueIN, 0)) AS \"Rate\", " + nameAndUnit(c, "i") +
              " AS \"ItemName\" FROM tblItemMaster i JOIN tblManufacturers m ON m.MnfID = i.MnfID "
              "JOIN tblStockHistory h ON h.ItemID = i.ItemID WHERE h.VchType IN " + kSalesAndReturns + " AND " +
              c.between("h.VchDate") + " GROUP BY i.ItemID, i.ItemName, i.Unit ORDER BY 1 DESC, 5 LIMIT 100",
          c.period());
    RunOutput r = printed(c, "rptSalesSupplier", q, "Top 100 Profitable items from " + c.from + " To " + c.to);
    r.printed.controls << caption(2, "lblValue", "Profit") << caption(2, "lblRate", "Amount");
    return r;
}

RunOutput fastMoving(const Ctx& c)
{
    // The period's sales lines of live bills less the customers' returns.
    const QString lines =
        "SELECT si.ItemId AS ItemID, (CASE WHEN s.VchType IN " + kReturnKinds + " THEN -1 ELSE 1 END) AS Sign, "
        "COALESCE(si.Qty, 0) AS Qty, COALESCE(si.FREE, 0) AS Free, COALESCE(si.Rate, 0) AS Rate, si.PTR AS PTR, "
        "si.MRP AS MRP FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId WHERE s.Cancelled = 0 AND "
        "s.VchType IN " + kSalesAndReturns + " AND " + c.between("s.InvDate") +
        " UNION ALL SELECT d.ItemID, -1, COALESCE(d.QtyIN, 0) - COALESCE(d.QtyOut, 0), COALESCE(d.Free, 0), "
        "COALESCE(d.SRate, 0), d.PTR, d.MRP FROM tblStockJournal j JOIN tblStockJournalDetail d ON d.VchID = j.VchID "
        "WHERE j.VchType IN " + kReturnKinds + " AND " + c.between("j.VchDate");
    Query q;
    // With a sale of 10 plus 2 free at 5 and a return of 1 at 5, Balance is 12 - 1 = 11 and Value
    // is 50 - 5 = 45; free units count in Balance only. The averages are taken per line, not
    // weighted by quantity. The four values are the period once for each branch of lines.
    q.add("SELECT i.ItemCode AS \"ItemCode\", cg.Category AS \"Category\", m.MnfCode AS \"MnfName\", "
          "SUM(l.Sign * (l.Qty + l.Free)) AS \"Balance\", SUM(l.Sign * l.Qty * l.Rate) AS \"Value\", "
          "AVG(l.PTR) AS \"AvgPTR\", AVG(l.MRP) AS \"AvgMRP\" FROM (" + lines + ") l "
          "JOIN tblItemMaster i ON i.ItemID = l.ItemID JOIN tblManufacturers m ON m.MnfID = i.MnfID "
          "JOIN tblCategories cg ON cg.CategoryID = i.CategoryID WHERE 1 = 1",
          {c.st.from, c.st.to, c.st.from, c.st.to});
    // For this kind the cboVchType box holds manufacturers; ledger reads a batch from the same
    // box.
    if (auto mnf = c.chosen("cboVchType")) q.add(" AND m.MnfID = ?", {mnf->id});
    // Column 5 is Value and column 4 is Balance, so the order is by net value first; moving a
    // column in the SELECT would change the sorting.
    q.add(" GROUP BY cg.Category, m.MnfCode, i.ItemCode ORDER BY 5 DESC, 4 DESC, 1");
    return printed(c, "rptMovingItems", q, " Fast Moving Items Report from " + c.from + " To " + c.to);
}

std::optional<RunOutput> nonMoving(const Ctx& c)
{
    QString error;
    // This report writes to the item master before it reads, because the query below prints PTR,
    // MRP and SRate from there. On failure it refuses to print, as the rates shown would be out of
    // date.
    if (!refreshItemRatesFromBatches(c.db, &error))
        return RunOutput::refuse("The item rates could not be refreshed from the batches; nothing was changed.\n" + error,
                                 ui::Icon::Warning);
    const auto mnf = c.chosen("cboVchType");
    Query q;
    // An item is non-moving when it has stock and no sale or return in the period; a return alone
    // is enough to keep it off the list. Balance is summed over the whole history, not up to To.
    q.add("SELECT IM.PTR AS \"AvgPTR\", IM.MRP AS \"AvgMRP\", st.Balance AS \"Balance\", IM.SRate AS \"Value\", " +
              c.cat({"IM.ItemCode", "'-'", "COALESCE(IM.Unit, '')"}) +
              " AS \"ItemCode\", C.Category AS \"Category\", MM.MnfCode AS \"MnfName\" FROM tblItemMaster IM "
              "JOIN tblManufacturers MM ON MM.MnfID = IM.MnfID JOIN tblCategories C ON C.CategoryID = IM.CategoryID "
              "JOIN (SELECT ItemID, SUM(COALESCE(QtyIN, 0) - COALESCE(QtyOut, 0)) AS Balance FROM tblStockHistory "
              "GROUP BY ItemID) st ON st.ItemID = IM.ItemID WHERE st.Balance > 0 AND NOT EXISTS (SELECT 1 FROM "
              "tblStockHistory x WHERE x.ItemID = IM.ItemID AND x.VchType IN " + kSalesAndReturns + " AND " +
              c.between("x.VchDate") + ")",
          c.period());
    if (mnf) q.add(" AND MM.MnfID = ?", {mnf->id});
    q.add(" ORDER BY C.Category, 5");
    RunOutput r = printed(c, "rptMovingItems", q, "Non-Moving Items Report from " + c.from + " To " + c.to);
    // The rptMovingItems layout is shared with fastMoving, but here Balance is the stock on hand
    // and Value is a selling rate, so both headings are renamed.
    r.printed.controls << caption(2, "lblBalance", "QOH") << caption(2, "lblValue", "SRate");
    for (const char* n : {"lblPTR", "lblMRP", "lblBalance", "lblValue"}) r.printed.controls << shown(2, n, true);
    for (const char* n : {"txtAvgPTR", "txtAvgMRP", "txtBalance", "txtValue"}) r.printed.controls << shown(3, n, true);
    // The Value column holds a rate per unit here, and a total of rates would mean nothing, so
    // that function field is hidden while the one for Balance stays.
    r.printed.controls << shown(5, "rptFuncBalance", true) << shown(5, "rptFuncValue", false);
    return r;
}

std::optional<RunOutput> nonMovingWindows(const Ctx& c)
{
    const ListChoice mnf = c.st.list("cboVchType");
    // The first entry of the list, index 0, counts as no manufacturer here, in contrast to master.
    // The purchase details kind refuses an id of 0, while the purchase date kind passes it on.
    const qint64 mnfId = mnf.visible && mnf.index > 0 ? mnf.id : 0;
    if (c.key == "Non-Moving Items with Purchase Details") {
        if (mnfId == 0) return RunOutput::refuse("Please choose manufacturer", ui::Icon::None);
        NonMovingArgs a;
        a.from = c.st.from;
        a.to = c.st.to;
        a.displayType = "Non-Moving Items Report " + mnf.text + " From " + c.from + " To " + c.to;
        a.manufacturer = mnfId;
        return procedure([a](ReportState& s) { FillNon_Moving(s, a); }, false);
    }
    const QString category = c.shownText("cboMarket");
    NonMovingArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.displayType = "Non-Moving Items Report Manufacturer : " + c.shownText("cboVchType") + ", Category: " + category +
                    " From " + c.from + " To " + c.to;
    a.manufacturer = mnfId;
    // Each end of the purchase range falls back on its own: with only dtpPDateFrom valid, the
    // range runs from that date to the report's To.
    a.purchaseFrom = c.st.date("dtpPDateFrom").isValid() ? c.st.date("dtpPDateFrom") : c.st.from;
    a.purchaseTo = c.st.date("dtpPDateTo").isValid() ? c.st.date("dtpPDateTo") : c.st.to;
    // The title always carries the box's shown text, but the filter gets a name only for a real
    // choice and stays empty otherwise.
    a.categoryName = c.chosen("cboMarket") ? category : QString();
    return procedure([a](ReportState& s) { FillNon_MovingFilterPdate(s, a); }, false);
}

// ---- an item's ledgers

std::optional<RunOutput> ledger(const Ctx& c)
{
    // Text typed into the item box is not enough: the ledgers need the id of a picked item, and
    // boxText is passed along beside it.
    if (c.st.tagId() <= 0) return RunOutput::refuse("Please select the item properly");
    // Here the list holds batches; its first entry, or no selection, gives an empty batch name.
    const ListChoice b = c.st.list("cboVchType");
    // The fields are filled by position, so this order must follow the declaration of
    // ProductLedgerArgs.
    ProductLedgerArgs a{c.st.from, c.st.to, c.st.tagId(), b.index > 0 ? b.text : QString(), c.st.boxText,
                        c.displayType};
    if (c.key == "Product Ledger") return procedure([a](ReportState& s) { ProductLedger(s, a); });
    return procedure([a](ReportState& s) { ShowItemBatch(s, a); });
}

// ---- the balance of purchased batches

RunOutput balanceOnPurchaseDate(const Ctx& c)
{
    Query q;
    // Subquery b has one row per item and batch, so the join repeats the same Balance on every
    // history row; MAX takes it once where SUM would multiply it. With receipts of 10 and 5 before
    // To and 6 sold by now, the row shows 15 inward, 9 in balance and 6 sold. Inward counts dates
    // strictly before To, while Balance takes in the whole history.
    q.add("SELECT i.ItemID AS \"ItemID\", i.ItemCode AS \"ItemCode\", i.ItemName AS \"Itemname\", "
          "i.Description AS \"Composition\", m.MnfName AS \"MnfName\", m.MnfCode AS \"MnfCode\", h.Batch AS \"Batch\", "
          "SUM(COALESCE(h.QtyIN, 0)) AS \"QtyInwards\", MAX(b.Balance) AS \"BalanceQty\", "
          "SUM(COALESCE(h.QtyIN, 0)) - MAX(b.Balance) AS \"SoldQty\" FROM tblStockHistory h "
          "JOIN tblItemMaster i ON i.ItemID = h.ItemID JOIN tblManufacturers m ON m.MnfID = i.MnfID "
          "JOIN (SELECT ItemID, Batch, SUM(COALESCE(QtyIN, 0) - COALESCE(QtyOut, 0)) AS Balance FROM tblStockHistory "
          "GROUP BY ItemID, Batch) b ON b.ItemID = h.ItemID AND b.Batch = h.Batch WHERE h.VchDate < " +
              c.d.dateParam() +
              " GROUP BY i.ItemCode, h.Batch, i.ItemID, m.MnfName, m.MnfCode, i.ItemName, i.Description "
              "ORDER BY i.ItemCode, h.Batch",
          {c.st.to});
    // ItemID stays in the result at width 0 rather than being dropped, so the quantities keep
    // positions 7, 8 and 9, which the sums below rely on.
    GridStep hideId = [](ReportGrid& g) { g.setColWidth(0, 0); };
    return windowQuery(c, q,
                       "Stock Balance based on Purchase date : Purchased Till " + c.to + " Sold Till : " +
                           reportwindow::dateText(QDate::currentDate()) + " (Inward and outward concept used)",
                       c.displayType, {hideId, sums({7, 8, 9})});
}

// ---- day books of the stock vouchers

RunOutput stockDayBook(const Ctx& c, bool opening)
{
    // The same text is the voucher type bound in both queries and the start of the window's title,
    // so rewording it would also change which vouchers are found.
    const QString kind = opening ? "Opening Stock" : "Physical Stock";
    Query parent;
    // Only physical stock selects Narration. That fourth parent column moves each child column one
    // place to the right, which is why the two grid shapes below use different numbers.
    parent.add(QString("SELECT DISTINCT s.VchID AS \"Vchid\", s.VchNo AS \"VchNo\", s.VchDate AS \"VchDate\"") +
                   (opening ? "" : ", s.Narration AS \"Narration\"") +
                   " FROM tblStockJournal s WHERE s.VchType = ? AND " + c.between("s.VchDate") +
                   " ORDER BY s.VchDate, s.VchNo, s.VchID",
               {kind, c.st.from, c.st.to});
    Query child;
    // Repeats the parent's type and date filter so that each line has a voucher to belong to.
    // Difference has no sign: QtyIN 3 shows 3, and QtyIN 0 with QtyOut 2 shows 2.
    child.add(QString("SELECT s.VchID AS \"VchID\", s.VchNo AS \"Vchno\", i.ItemName AS \"ItemName\", "
                      "sd.Batch AS \"Batch\", sd.Expiry AS \"Expiry\", ") +
                  (opening ? "COALESCE(sd.QtyIN, 0) - COALESCE(sd.QtyOut, 0) AS \"Qty\", sd.PRate AS \"PRate\", "
                             "sd.PTR AS \"PTR\", sd.SRate AS \"SRate\", sd.MRP AS \"MRP\""
                           : "sd.QOH AS \"Qty\", sd.Actual AS \"Actual\", CASE COALESCE(sd.QtyIN, 0) WHEN 0 THEN "
                             "sd.QtyOut ELSE sd.QtyIN END AS \"Difference\"") +
                  " FROM tblStockJournal s JOIN tblStockJournalDetail sd ON sd.VchID = s.VchID "
                  "JOIN tblItemMaster i ON i.ItemID = sd.ItemID WHERE s.VchType = ? AND " +
                  c.between("s.VchDate") + " ORDER BY s.VchDate, s.VchNo, sd.SlNo",
              {kind, c.st.from, c.st.to});
    // Widths, sums and dates count columns across parent and child together. For opening stock the
    // parent fills 0 to 2 and the child 3 to 12, so VchDate is 2, Expiry 7 and the summed figures
    // 8 to 12; the voucher ids and the repeated number get width 0.
    QList<double> w;
    std::vector<GridStep> shape;
    if (opening) {
        w = {0, 0.05, 0.08, 0, 0, 0.25};
        for (int i = 6; i <= 13; ++i) w << 0.1;
        for (int i = 14; i <= 19; ++i) w << 0;
        shape = {headings(">Vchid|<VchNo|<VchDate|>VchID|<Vchno|<ItemName|<Batch|<Expiry|>Qty|>PRate|>PTR|>SRate|>MRP"),
                 sums({8, 9, 10, 11, 12}), dates("2,7"), widths(w)};
    } else {
        // With Narration at 3 the child starts at 4, which puts Expiry at 8 and Qty, Actual and
        // Difference at 9 to 11.
        w = {0, 0.08, 0.1, 0.1, 0, 0.1, 0.3};
        for (int i = 7; i <= 11; ++i) w << 0.1;
        w << 0 << 0;
        shape = {headings(">Vchid|<VchNo|<VchDate|<Narration|>VchID|<Vchno|<ItemName|<Batch|<Expiry|>Qty|>Actual|>Difference"),
                 sums({9, 10, 11}), dates("2,8"), widths(w)};
    }
    RunOutput r = windowQuery(c, parent, kind + " Daybook From " + c.from + " To " + c.to, c.displayType, shape);
    r.query.child = {child.sql, child.params};
    // The two key names differ only in case and must match the aliases in the parent and child
    // SELECT exactly as written.
    r.query.parentKey = "Vchid";
    r.query.childKey = "VchID";
    return r;
}

} // namespace

// Picks the builder by the exact text of the key. An empty result means the key is not one of
// these kinds; a refusal, such as a missing manufacturer, comes back as a filled RunOutput, so the
// two can be told apart.
std::optional<RunOutput> runStockAnalysisKinds(const Ctx& c)
{
    const QString& k = c.key;
    if (k == "Stock Expired") return stockExpired(c);
    if (k == "Stock Expired Manufacturer") return stockExpiredManufacturer(c);
    if (k == "Stock Expired Items") return stockExpiredItems(c);
    if (k == "Stock Expired Items Last Purchase") return stockExpiredLastPurchase(c);
    if (k == "Stock Reorder") return stockReorder(c, false);
    if (k == "Stock Reorder Manufacturer") return stockReorder(c, true);
    if (k == "Stock Reorder Based on Sales" || k == "Excess Stock based on Sales") {
        // Both kinds share one procedure and differ only in the last argument, true for the
        // reorder proposal and false for excess stock.
        ReOrderArgs a{c.st.from, c.st.to, k == "Stock Reorder Based on Sales"};
        return procedure([a](ReportState& s) { ReOrderStockReport(s, a); }, false);
    }
    if (k == "Stock Reorder Last Purchase") return reorderLastPurchase(c);
    if (k == "Profitable Item") return profitable(c);
    if (k == "Fast Moving Items") return fastMoving(c);
    if (k == "Non-Moving Items") return nonMoving(c);
    if (k == "Non-Moving Items with Purchase Details" || k == "Non-Moving Items with filter by Purch Date")
        return nonMovingWindows(c);
    if (k == "Product Ledger" || k == "ItemBatchWiseMovement") return ledger(c);
    if (k == "StockBalance On Purchase Date") return balanceOnPurchaseDate(c);
    if (k == "Opening Stock Daybook") return stockDayBook(c, true);
    if (k == "Physical Stock Daybook") return stockDayBook(c, false);
    return std::nullopt;
}

} // namespace reports::stocksel
