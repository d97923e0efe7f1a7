// The purchase reports drawn in the report window from one query: totals by
// marketing company, manufacturer and category (with their items), the GST
// bills, the HSN codes, the return lines and the bills' tax statement.

#include "reports/purchasesel/PurchaseRun.h"

namespace reports::purchasesel {

using namespace selector;

namespace {

// These four columns follow the head columns of each family, so their number and order fix the sum
// indexes and headings below. The rate is a plain mean over the lines, not weighted by quantity:
// 10 pieces at 5 and 90 at 6 give 5.5, not 5.9.
const QString kSums = QStringLiteral("SUM(pi.Qty) AS \"Qty\", SUM(pi.Free) AS \"FreeQty\", AVG(pi.Prate) AS \"Rate\", "
                                     "SUM(pi.Amount) AS \"Amount\"");

// One row holds the SQL fragments and layout of one report, which family() strings together
// without adding spaces. Each fragment that follows other text therefore starts with its own
// space, and an unused one is an empty string, not null.
struct Family {
    const char* key;
    const char* head;          // the group's (and items') columns
    // Placed after tblItemMaster and before tblPurchase, so it may refer to pi and i but not to p.
    const char* join;          // the group's table
    // Contains exactly one placeholder, for which family() supplies one value.
    const char* chosen;        // the chosen entry's condition, by text or by id
    bool byId;
    // Comes last in the statement, after the optional condition, and carries the ORDER BY as well.
    const char* grouping;
    const char* title;         // followed by the period, unless periodless
    // Besides the title this decides the kind of result: a periodless row is returned as a plain
    // window query, the others go through withoutRefresh().
    bool periodless;
    bool detail;               // item columns: sums 3 to 6, else 1 to 4
    const char* headings;
};

// Head, headings and the detail flag have to agree. A detail row has three head columns, 0 to 2,
// so the sums start at 3; a summary has one, so they start at 1. "Category Wise Detail" puts the
// item name before the code, and its headings follow that order.
const Family kFamilies[] = {
    {"Purchase MarketedBy Summary", "i.Marketing AS \"MarketedBy\"", "", " AND i.Marketing = ?", false,
     " GROUP BY i.Marketing ORDER BY i.Marketing", "MarketedBy PURCHASE SUMMARY FROM ", false, false,
     "<MarketedBy|>Qty|>FreeQty|>Rate|>Amount"},
    {"MarketedBy Detail", "i.Marketing AS \"MarketedBy\", i.ItemCode AS \"ItemCode\", i.ItemName AS \"ItemName\"", "",
     " AND i.Marketing = ?", false,
     " GROUP BY i.ItemCode, i.ItemName, i.Marketing ORDER BY i.Marketing, i.ItemName", "MarketedBy PURCHASE FROM ",
     false, true, "<MarketedBy|<ItemCode|<ItemName|>Qty|>FreeQty|>Rate|>Amount"},
    {"Manufacturer Wise Summary", "m.MnfName AS \"Manufacturer\"", " JOIN tblManufacturers m ON m.MnfID = i.mnfID",
     " AND m.MnfID = ?", true, " GROUP BY m.MnfName ORDER BY m.MnfName", "MANUFACTURER PURCHASE SUMMARY FROM ", false,
     false, "<Manufacturer|>Qty|>FreeQty|>Rate|>Amount"},
    {"Manufacturer Wise Detail", "m.MnfName AS \"Manufacturer\", i.ItemCode AS \"ItemCode\", i.ItemName AS \"ItemName\"",
     " JOIN tblManufacturers m ON m.MnfID = i.mnfID", " AND m.MnfID = ?", true,
     " GROUP BY i.ItemCode, i.ItemName, m.MnfName ORDER BY m.MnfName, i.ItemName", "MANUFACTURER PURCHASE FROM ", false,
     true, "<Manufacturer|<ItemCode|<ItemName|>Qty|>FreeQty|>Rate|>Amount"},
    {"Category Wise Detail", "ct.Category AS \"Category\", i.ItemName AS \"ItemName\", i.ItemCode AS \"ItemCode\"",
     " JOIN tblCategories ct ON ct.CategoryID = i.CategoryID", " AND ct.CategoryID = ?", true,
     " GROUP BY i.ItemCode, i.ItemName, i.CategoryID, ct.Category ORDER BY ct.Category, i.ItemName",
     "Purchase Category wise Detail", true, true, "<Category|<ItemName|<ItemCode|>Qty|>FreeQty|>Rate|>Amount"},
};

// A window query run as a procedure that also hides the window's Refresh
// (the selector, not the window, runs these again).
RunOutput withoutRefresh(RunOutput w)
{
    // The new result takes over only the window settings of the query; so anything like ownWindow
    // has to be set on w before it is passed in.
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    r.ownWindow = w.ownWindow;
    r.toggled = w.toggled;
    // Keeps the whole query result by value, as it runs after this function has returned. The flag
    // is touched only when runInto reports success.
    r.procedure.call = [w](ReportState& s) {
        if (runInto(w, s)) s.showRefresh = false;
    };
    return r;
}

// Builds one statement from a table row. For "Manufacturer Wise Summary" with entry id 12 chosen,
// the conditions read BETWEEN ? AND ? AND m.MnfID = ? and the values are from, to, 12. The period
// follows the chosen date type, even in the row whose title leaves the period out.
RunOutput family(const Ctx& c, const Family& f)
{
    Query q;
    q.add(QString("SELECT ") + f.head + ", " + kSums + " FROM tblPurchaseItem pi JOIN tblItemMaster i ON i.ItemID = "
          "pi.ItemId" + f.join + " JOIN tblPurchase p ON p.InvId = pi.InvID WHERE " + c.onDate(),
          c.period());
    // Filter sets 4, 5 and 12 load this list with categories, marketing companies or
    // manufacturers. Marketing entries all carry id 0, so they compare by text; the others compare
    // by id. Without a choice the condition is left out and all groups appear.
    if (auto k = c.chosen("cboVchType")) q.add(f.chosen, {f.byId ? QVariant(k->id) : QVariant(k->text)});
    q.add(f.grouping);
    const QString title = f.periodless ? QString(f.title) : f.title + c.from + " TO " + c.to;
    // Each list has one width more than there are columns, a closing 0: eight for the seven detail
    // columns, six for the five summary columns.
    const QList<double> w = f.detail ? QList<double>{2500, 2500, 2500, 1500, 1500, 1500, 1500, 0}
                                     : QList<double>{4000, 2000, 2000, 2000, 2000, 0};
    RunOutput r = windowQuery(c, q, title, c.displayType,
                              {sums(f.detail ? QList<int>{3, 4, 5, 6} : QList<int>{1, 2, 3, 4}), headings(f.headings),
                               widths(w, false), mergeColumn0()});
    // Set before the wrapping below, which copies this setting into the procedure result.
    r.ownWindow = false;
    return f.periodless ? r : withoutRefresh(r);
}

// In standard SQL joining text with NULL gives NULL, so without COALESCE a supplier lacking an
// address would lose the name too.
QString supplierText(const Ctx& c)
{
    return c.cat({"COALESCE(l.LAliasName, '')", "' '", "COALESCE(l.Address, '')"});
}

RunOutput gstPurchase(const Ctx& c)
{
    // Bills of a GST tax mode only ("VAT" and the rest stay out).
    Query q;
    // The prefix test ignores case and drops bills whose TaxType is NULL. InvNo is selected twice;
    // the second copy, column 2, gets an empty heading and width 0, yet it still counts, which is
    // why the sums run from 5 (Tax) to 9 (Amount).
    q.add("SELECT p.InvDate AS \"InvDate\", p.InvNo AS \"InvoiceNo\", p.InvNo AS \"VchNo\", " + supplierText(c) +
              " AS \"Supplier\", l.Fax AS \"GSTNO\", p.Tax AS \"Tax\", p.CGSTTotal AS \"CGSTTOTAL\", "
              "p.SGSTTotal AS \"SGSTTOTAL\", p.IGSTTotal AS \"IGSTTOTAL\", p.BillAmount AS \"Amount\" "
              "FROM tblPurchase p JOIN tblLedger l ON l.LID = p.LedgerId WHERE UPPER(SUBSTR(p.TaxType, 1, 3)) = 'GST' "
              "AND " + c.onDate() + " ORDER BY " + c.date + ", p.InvId",
          c.period());
    RunOutput r = windowQuery(c, q, "Purchase DayBook GST from " + c.from + " To " + c.to, c.key,
                              {headings("<Invdate|>InvoiceNo||<Supplier|>GSTNO|>Total Tax|>CGST|>SGST|>IGST|>Amount"),
                               widths({0.08, 0.08, 0, 0.2, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08}), sums({5, 6, 7, 8, 9}),
                               dates("0")},
                              false);
    r.ownWindow = false;
    return r;
}

RunOutput hsnWise(const Ctx& c)
{
    // By the bill date whatever the date type; inactive items' purchases count.
    Query q;
    // The period's two values fit any date column, so naming p.InvDate in place of c.date is all
    // it takes to ignore the date type. Items without a code share one row, as GROUP BY puts NULLs
    // together.
    q.add("SELECT i.HSNCODE AS \"HSNCODE\", SUM(pi.ITaxableAmt) AS \"Taxable\", SUM(pi.Amount) AS \"billamt\", "
          "SUM(pi.CGSTTaxAmt) AS \"CGST\", SUM(pi.SGSTTaxAmt) AS \"SGST\", SUM(pi.IGSTTaxAmt) AS \"IGST\" "
          "FROM tblItemMaster i JOIN tblPurchaseItem pi ON pi.ItemId = i.ItemID JOIN tblPurchase p ON p.InvId = pi.InvID "
          "WHERE " + c.between("p.InvDate") + " GROUP BY i.HSNCODE ORDER BY i.HSNCODE",
          c.period());
    RunOutput r = windowQuery(c, q, "HSNCODE Wise Report from " + c.from + " To " + c.to, c.key,
                              {headings("<HSNCODE|>Taxable Amount|>Amount|>CGST Amt|>SGST Amt|>IGST Amt"),
                               widths({0.08, 0.08, 0.08, 0.08, 0.08, 0.08}), sums({1, 2, 3, 4, 5})},
                              false);
    r.ownWindow = false;
    return r;
}

RunOutput returnDetail(const Ctx& c)
{
    Query q;
    // Returns live in the stock journal, not in tblPurchase, so the date type has no say and the
    // voucher date counts. The inner joins leave out a line whose ledger or item no longer exists.
    // In the result, column 0 is the voucher date and 5 the expiry, the two that are formatted as
    // dates.
    q.add("SELECT j.VchDate AS \"VchDate\", j.VchNo AS \"VchNo\", l.LName AS \"Lname\", i.ItemName AS \"ItemName\", "
          "d.Batch AS \"Batch\", d.Expiry AS \"Expiry\", d.QtyIN AS \"QtyIN\", d.Free AS \"Free\", d.Amount AS \"Amount\" "
          "FROM tblStockJournal j JOIN tblStockJournalDetail d ON d.VchID = j.VchID "
          "JOIN tblLedger l ON l.LID = j.LedgerID JOIN tblItemMaster i ON i.ItemID = d.ItemID "
          "WHERE j.VchType = 'Purchase Return' AND " + c.between("j.VchDate") +
              " ORDER BY j.VchDate, j.VchNo, l.LName, i.ItemName",
          c.period());
    // Its own window each time: two runs stand side by side.
    return windowQuery(c, q, "Purchase Return DayBook Detail From " + c.from + " To " + c.to, c.key,
                       {headings("<InvDate|<InvNo|<Party|<ItemName|<Batch|<Expiry|>Qty|>Free|>Amount"), sums({6, 7, 8}),
                        dates("0,5"), widths({0.1, 0.05, 0.2, 0.2, 0.08, 0.08, 0.08, 0.08, 0.08})},
                       false);
}

// Lists bills with their tax totals. The line totals are summed per bill in a subquery before the
// join, so a bill's own figures are not multiplied: a discount of 50 on a bill with three lines
// stays 50.
RunOutput supplierTaxStatement(const Ctx& c)
{
    // One row per bill: its lines' taxable value and taxes, its own
    // discount, expenses, cess and amount.
    Query q;
    // The values follow the placeholders through the text: the line break for REPLACE in the
    // select list, the subquery's period, then the outer period. The subquery tests the same date
    // as the outer query, but through its own alias b; with different dates some bills would show
    // without totals. The LEFT JOIN keeps bills that have no lines. Expenses are other expense
    // less round-off: 100 and 2 give 98.
    q.add("SELECT p.InvId AS \"Invid\", p.InvDate AS \"InvDate\", p.InvNo AS \"Invno\", l.LAliasName AS \"Party\", "
          "REPLACE(COALESCE(l.Address, ''), ?, ', ') AS \"PartyAddress\", l.Fax AS \"GSTNO\", l.DlNo AS \"DLNO\", "
          "t.Taxable AS \"TotalTaxable\", t.Tax AS \"TotalTax\", t.CGST AS \"CGSTTAXAMT\", t.SGST AS \"SGSTTAXAMT\", "
          "t.IGST AS \"IGSTTAXAMT\", p.Discount AS \"Discount\", COALESCE(p.OtherExpense, 0) - COALESCE(p.RoundOff, 0) "
          "AS \"Expenses\", p.CessOnTax AS \"CessOnTax\", p.BillAmount AS \"BillAmount\" "
          "FROM tblPurchase p JOIN tblLedger l ON l.LID = p.LedgerId LEFT JOIN (SELECT pi.InvID AS InvID, "
          "SUM(pi.ITaxableAmt) AS Taxable, SUM(COALESCE(pi.CGSTTaxAmt, 0) + COALESCE(pi.SGSTTaxAmt, 0) + "
          "COALESCE(pi.IGSTTaxAmt, 0)) AS Tax, SUM(pi.CGSTTaxAmt) AS CGST, SUM(pi.SGSTTaxAmt) AS SGST, "
          "SUM(pi.IGSTTaxAmt) AS IGST FROM tblPurchaseItem pi JOIN tblItemMaster i ON i.ItemID = pi.ItemId "
          "JOIN tblPurchase b ON b.InvId = pi.InvID WHERE " + c.between(c.byStockDate ? "b.StockDate" : "b.InvDate") +
              " GROUP BY pi.InvID) t ON t.InvID = p.InvId WHERE " + c.onDate(),
          {QStringLiteral("\r\n"), c.st.from, c.st.to, c.st.from, c.st.to});
    // Limiting the outer query is enough, since totals of other bills in the subquery then find no
    // row to join.
    const QString gst = c.gstType();
    if (!gst.isEmpty()) q.add(" AND p.GSTType = ?", {gst});
    q.add(" ORDER BY " + c.date + ", p.InvNo");
    QList<int> cols;
    // Counted from 0, column 7 is TotalTaxable and 15 is BillAmount; the seven before them are the
    // bill's identity and the party's details. A column added to the select list shifts this
    // range.
    for (int i = 7; i <= 15; ++i) cols << i;
    RunOutput r = windowQuery(c, q, "Supplier Tax Statement from " + c.from + " To " + c.to, "Purchase Report" + c.key,
                              {dates("1"), sums(cols)}, false);
    r.ownWindow = false;
    return r;
}

} // namespace

// Looks through the table of families before the single reports. A key found in neither gives
// nullopt, and runPurchaseKind goes on to the tax procedures.
std::optional<RunOutput> runWindowKinds(const Ctx& c)
{
    const QString& k = c.key;
    for (const Family& f : kFamilies)
        if (k == QLatin1String(f.key)) return family(c, f);
    if (k == "GSTPurchase") return gstPurchase(c);
    if (k == "HSNCODE Wise Report") return hsnWise(c);
    if (k == "Purchase Return DayBook Detail") return returnDetail(c);
    if (k == "SupplierTaxStatement") return supplierTaxStatement(c);
    return std::nullopt;
}

} // namespace reports::purchasesel
