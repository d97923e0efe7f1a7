// The printed purchase reports: day books (all bills, one manufacturer, one
// supplier, with their lines, laid out as bills), the medicine and
// non-medicine day book, the category, item and composition lists and the
// purchase returns.

#include "reports/purchasesel/PurchaseRun.h"

#include "printing/report/DataSources.h"

namespace reports::purchasesel {

using namespace selector;
using printing::report::ChildQuery;
using printing::report::ControlSetting;

namespace {

// COALESCE turns a missing name or unit into empty text, so that one null part cannot blank the
// whole label.
QString itemText(const Ctx& c) { return c.cat({"COALESCE(i.ItemName, '')", "' '", "COALESCE(i.Unit, '')"}); }
QString supplierText(const Ctx& c)
{
    return c.cat({"COALESCE(l.LAliasName, '')", "' '", "COALESCE(l.Address, '')"});
}

// The two column names are the aliases of the parent and child SELECT lists, not table columns,
// and they are what ties a child row to its parent. Renaming an alias in a query means changing it
// in the call as well.
ChildQuery child(const QString& name, const Query& q, const QString& parentColumn, const QString& childColumn)
{
    ChildQuery ch;
    ch.name = name;
    ch.sql = q.sql;
    ch.values = q.params;
    ch.parentColumns = {parentColumn};
    ch.childColumns = {childColumn};
    return ch;
}

RunOutput dayBook(const Ctx& c)
{
    Query q;
    // The stock date travels under the alias Profit because the design's txtProfit box prints it;
    // the control settings below give that column its date heading and format. The inner join
    // leaves out a purchase whose ledger row is missing.
    q.add("SELECT p.InvDate AS \"InvDate\", p.StockDate AS \"Profit\", p.InvNo AS \"VchNo\", " + supplierText(c) +
              " AS \"Supplier\", l.Fax AS \"Fax\", p.InvNo AS \"InvoiceNo\", p.BillAmount AS \"Amount\" "
              "FROM tblPurchase p JOIN tblLedger l ON l.LID = p.LedgerId WHERE " + c.onDate() +
              " ORDER BY " + c.date + ", p.InvId",
          c.period());
    RunOutput r = printed(c, "rptPurchaseDayBook", q, "Purchase DayBook from " + c.from + " To " + c.to);
    // The column beside the value shows the stock date, as a date.
    r.printed.controls << ControlSetting{2, "lblCol5", QString("InvDate"), true, {}}
                       << ControlSetting{3, "txtProfit", {}, {}, QString("GNokDate")};
    return r;
}

RunOutput dayBookMfg(const Ctx& c)
{
    // Without a manufacturer there is nothing to show.
    const ListChoice m = c.st.list("cboCategory");
    // A hidden list counts the same as no choice. The check comes before the query because the
    // manufacturer's id is always bound, so there is no form of this report for all manufacturers.
    if (!m.visible || m.index < 0) return RunOutput::nothing();
    Query q;
    // Gives one row per purchase line. The manufacturer's placeholder stands before the two of the
    // date condition, so the three values are listed by hand in that order.
    q.add("SELECT p.InvNo AS \"InvNo\", p.InvDate AS \"InvDate\", i.ItemName AS \"Item\", pi.Qty AS \"Qty\", "
          "pi.Free AS \"Free\", pi.Prate AS \"Rate\", pi.MRP AS \"MRP\", pi.Amount AS \"Amount\", pi.Batch AS \"Batch\" "
          "FROM tblPurchase p JOIN tblPurchaseItem pi ON pi.InvID = p.InvId JOIN tblItemMaster i ON i.ItemID = pi.ItemId "
          "WHERE i.mnfID = ? AND " + c.onDate() + " ORDER BY p.InvDate, p.InvNo, i.ItemName, pi.Qty",
          {m.id, c.st.from, c.st.to});
    return printed(c, "rptPurchaseItemDetail", q,
                   "Purchase DayBook from " + c.from + " To " + c.to + " Manufacturer : " + m.text);
}

RunOutput presumptive(const Ctx& c)
{
    // Per bill date the medicine and non-medicine purchases; the number of
    // that day's bills of any kind. Always by the bill date.
    Query q;
    // The bills are counted in a subquery per date, since counting after the join with the lines
    // would count lines instead. With medicine lines of 100 and 40 and another line of 25, the day
    // shows 140, 25 and 165. An item whose medicine flag is null counts as non-medicine. The
    // period is bound twice: first for the subquery, then for the outer condition.
    q.add("SELECT p.InvDate AS \"InvDate\", n.N AS \"MinNo\", n.N AS \"MaxNo\", "
          "SUM(CASE WHEN i.BlnMedicine = 1 THEN pi.Amount ELSE 0 END) AS \"Medicine\", "
          "SUM(CASE WHEN COALESCE(i.BlnMedicine, 0) = 0 THEN pi.Amount ELSE 0 END) AS \"NonMedicine\", "
          "SUM(pi.Amount) AS \"TOTAL\" FROM tblPurchase p "
          "JOIN (SELECT b.InvDate AS D, COUNT(*) AS N FROM tblPurchase b WHERE " + c.between("b.InvDate") +
              " GROUP BY b.InvDate) n ON n.D = p.InvDate "
              "LEFT JOIN tblPurchaseItem pi ON pi.InvID = p.InvId LEFT JOIN tblItemMaster i ON i.ItemID = pi.ItemId "
              "WHERE p.VchType = 'Purchase' AND " + c.between("p.InvDate") +
              " GROUP BY p.InvDate, n.N ORDER BY p.InvDate",
          {c.st.from, c.st.to, c.st.from, c.st.to});
    RunOutput r = printed(c, "rptPresumptiveDayBook", q,
                          "Medicinal and Non-Medicinal Purchase DayBook \r\n from " + c.from + " To " + c.to);
    // MinNo and MaxNo both carry the same count, and the fourth text box and its label are hidden.
    r.printed.controls << ControlSetting{3, "Text4", {}, false, {}} << ControlSetting{3, "label4", {}, false, {}}
                       << ControlSetting{2, "lblCol3", QString("Medicine"), {}, {}};
    return r;
}

RunOutput category(const Ctx& c)
{
    const ListChoice cat = c.st.list("cboVchType");
    // Only a visible list without a selection is refused. A hidden list passes, and the query then
    // takes a category condition only if chosen() returns one.
    if (cat.visible && cat.index < 0) return RunOutput::refuse("Select a Category");
    Query q;
    q.add("SELECT " + itemText(c) + " AS \"Item\", i.Description AS \"Variety\", pi.Qty AS \"Qty\", "
          "pi.Amount AS \"Amount\", pi.Batch AS \"Batch\", pi.Expiry AS \"Expiry\" FROM tblItemMaster i "
          "JOIN tblPurchaseItem pi ON pi.ItemId = i.ItemID JOIN tblPurchase p ON p.InvId = pi.InvID WHERE 1 = 1");
    // This condition has to be added before the date condition, because values are bound by
    // position: the category's id first, then the two dates. The WHERE 1 = 1 above lets either
    // part start with AND.
    if (auto k = c.chosen("cboVchType")) q.add(" AND i.CategoryID = ?", {k->id});
    // ORDER BY 1 sorts by the first selected column, the combined name and unit, so rows of one
    // item stay together and run by date within it.
    q.add(" AND " + c.onDate() + " ORDER BY 1, " + c.date, c.period());
    return printed(c, "rptPurchaseCategory", q,
                   "Purchase DayBook from " + c.from + " To " + c.to + "\r\n Category : " + c.shownText("cboVchType"));
}

RunOutput itemWise(const Ctx& c)
{
    // Tag 0 means no item was picked. The id goes into the query unconditionally, so the check has
    // to come first.
    if (c.st.tagId() == 0) return RunOutput::refuse("Select an item");
    Query q;
    // Lines of the same item on one bill are merged into one row. The rate is the plain mean of
    // the line rates, not weighted by quantity: 10 pieces at 5 and 30 at 7 give quantity 40 and
    // rate 6. The other selected columns are repeated in GROUP BY because they are not aggregated.
    q.add("SELECT " + c.date + " AS \"InvDate\", l.LAliasName AS \"Supplier\", p.InvNo AS \"VchNo\", "
          "p.InvNo AS \"InvNo\", SUM(pi.Qty) AS \"Qty\", AVG(pi.Prate) AS \"Rate\", SUM(pi.Amount) AS \"Amount\", "
          "pi.ItemId AS \"ItemID\" FROM tblPurchase p JOIN tblLedger l ON l.LID = p.LedgerId "
          "JOIN tblPurchaseItem pi ON pi.InvID = p.InvId WHERE pi.ItemId = ? AND " + c.onDate() +
              " GROUP BY p.InvId, p.InvNo, " + c.date + ", l.LAliasName, pi.ItemId ORDER BY " + c.date + ", p.InvNo",
          {c.st.tagId(), c.st.from, c.st.to});
    return printed(c, "rptPurchaseItemWise", q, "Purchase Item wise from " + c.from + " To " + c.to);
}

// The bills of the period (of one supplier) with their lines.
RunOutput dayBookDetail(const Ctx& c, qint64 supplier)
{
    Query parent;
    parent.add("SELECT " + c.date + " AS \"InvDate\", p.InvNo AS \"VchNo\", l.LAliasName AS \"LAliasName\", "
               "p.Discount AS \"Discount\", p.OtherExpense AS \"OtherExpense\", p.BillAmount AS \"BillAmount\", "
               "p.InvNo AS \"InvNo\", p.InvId AS \"InvId\" FROM tblPurchase p JOIN tblLedger l ON l.LID = p.LedgerId "
               "WHERE " + c.onDate(),
               c.period());
    // A supplier of 0 means all suppliers. The same condition is added to the lines query below,
    // and both use the same date condition, so that the bills and the lines cover the same set.
    if (supplier) parent.add(" AND p.LedgerId = ?", {supplier});
    parent.add(" ORDER BY " + c.date + ", p.InvId");
    Query lines;
    // The purchase table is joined here only for the date and supplier conditions; none of its
    // columns is selected.
    lines.add("SELECT pi.Qty AS \"Qty\", pi.Amount AS \"Amount\", pi.Batch AS \"Batch\", pi.Expiry AS \"Expiry\", " +
                  itemText(c) + " AS \"ItemName\", pi.InvID AS \"InvID\" FROM tblPurchaseItem pi "
                  "JOIN tblItemMaster i ON i.ItemID = pi.ItemId JOIN tblPurchase p ON p.InvId = pi.InvID WHERE " +
                  c.onDate(),
              c.period());
    if (supplier) lines.add(" AND p.LedgerId = ?", {supplier});
    // Lines are sorted by item code and unit although the printed label starts with the item's
    // name, so their order on paper need not look alphabetical. The serial number settles ties.
    lines.add(" ORDER BY " + c.cat({"COALESCE(i.ItemCode, '')", "' '", "COALESCE(i.Unit, '')"}) + ", pi.SlNo");
    // The supplier's name in the heading is the text of the box, while the query filters by the
    // tag's id.
    const QString heading = supplier ? "Purchase DayBook from " + c.from + " To " + c.to + "\r\n Supplier : " +
                                           c.st.boxText
                                     : "Purchase DayBook Detail from " + c.from + " To " + c.to;
    RunOutput r = printed(c, "rptPurchaseDaybookDetail", parent, heading);
    r.printed.command = "dePurchase.cmdPurchaseDetail";
    r.printed.children << child("cmdPurchaseDetailChild", lines, "InvId", "InvID");
    return r;
}

RunOutput returnDayBook(const Ctx& c)
{
    // The kind shows no list: every return of the period, whatever its mode.
    Query parent;
    // The parent holds one row per date, not per return, and the child rows hang on that date.
    // Three returns on two dates therefore give two parent rows, one of them with two lines.
    // Without DISTINCT a date with two returns would appear twice, each time with both lines.
    parent.add("SELECT DISTINCT j.VchDate AS \"InvDate\" FROM tblStockJournal j WHERE j.VchType = 'Purchase Return' "
               "AND " + c.between("j.VchDate") + " ORDER BY j.VchDate",
               c.period());
    Query lines;
    // This design is filled through aliases: AstAmt is a constant 0, and the journal's own
    // discount and expense columns are renamed to Discount and OtherExpense. The condition on type
    // and period must stay the same as in the parent query, or returns would be read that have no
    // date row to hang on.
    lines.add("SELECT j.VchDate AS \"InvDate\", j.VchNo AS \"InvNo\", l.LAliasName AS \"LAliasName\", j.MOP AS \"MOP\", "
              "0 AS \"AstAmt\", j.TaxAmt AS \"TaxAmt\", j.OtherDisc AS \"Discount\", j.OtherExp AS \"OtherExpense\", "
              "j.Amount AS \"BillAmt\" FROM tblStockJournal j JOIN tblLedger l ON l.LID = j.LedgerID "
              "WHERE j.VchType = 'Purchase Return' AND " + c.between("j.VchDate") + " ORDER BY j.VchNo, j.VchID",
              c.period());
    RunOutput r = printed(c, "rptSalesDayBook", parent, "Purchase Returns DayBook from " + c.from + " To " + c.to);
    r.printed.command = "dePurchase.cmdsalesRegister";
    r.printed.children << child("cmdSalesRegisterChild", lines, "InvDate", "InvDate");
    return r;
}

RunOutput dayBookBills(const Ctx& c)
{
    Query parent;
    // Each row is one bill, and InvId is selected because the lines are attached by it. OtherDisc
    // is a constant 0.
    parent.add("SELECT l.LAliasName AS \"LAliasName\", p.InvId AS \"InvId\", p.InvNo AS \"VchNo\", " + c.date +
                   " AS \"VchDate\", p.OtherExpense AS \"OtherExp\", p.BillAmount AS \"Amount\", 0 AS \"OtherDisc\", "
                   "p.Tax AS \"TaxAmt\", p.Discount AS \"Discount\", p.Party AS \"Party\" FROM tblLedger l "
                   "JOIN tblPurchase p ON p.LedgerId = l.LID WHERE " + c.onDate() + " ORDER BY " + c.date + ", p.InvId",
               c.period());
    // The purchased quantity is given both as Qty and as QtyIn, while QtyOut and FreeQty are
    // constant zeros. The manufacturer is joined with LEFT JOIN, so a line whose item has none
    // still prints, with an empty code.
    Query lines;
    // The code box prints the manufacturer's code, not its name.
    lines.add("SELECT i.ItemCode AS \"ItemCode\", i.ItemName AS \"ItemName\", " +
                  printing::report::productWithPacking("i") + " AS \"Product\", COALESCE(m.MnfCode, '') AS \"MnfCode\", "
              "pi.Qty AS \"Qty\", 0 AS \"QtyOut\", pi.Qty AS \"QtyIn\", pi.Expiry AS \"Expiry\", 0 AS \"FreeQty\", "
              "pi.Batch AS \"Batch\", pi.Prate AS \"Prate\", pi.Srate AS \"SRate\", pi.MRP AS \"MRP\", "
              "pi.Amount AS \"Amount\", pi.Discount AS \"Discount\", pi.InvID AS \"InvID\" FROM tblItemMaster i "
              "JOIN tblPurchaseItem pi ON pi.ItemId = i.ItemID JOIN tblPurchase p ON p.InvId = pi.InvID "
              "LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID WHERE " +
                  c.onDate() + " ORDER BY pi.SlNo, i.ItemCode",
              c.period());
    RunOutput r = printed(c, "rptPurchaseBill", parent, "Day Book Bills");
    // The design serves the purchase returns too: the preview names these bills.
    r.printed.windowCaption = "Day Book Bills";
    r.printed.command = "dePurchase.cmdPurchaseRet";
    r.printed.children << child("CmdPurchaseRetBillDetail", lines, "InvId", "InvID");
    // The rate column heads the purchase rate; the report footer prints.
    r.printed.controls << ControlSetting{3, "lblPtr", QString("Prate"), {}, {}};
    r.printed.sectionVisible.insert(7, true);
    return r;
}

RunOutput composition(const Ctx& c)
{
    // Always by the bill date; the composition is a bound value.
    Query q;
    // The manufacturer is an inner join here, unlike in dayBookBills, so items without a
    // manufacturer do not appear. The sort starts with the manufacturer and then the item code,
    // which keeps the purchases of one item together in date order.
    q.add("SELECT m.MnfName AS \"MnfName\", i.ItemCode AS \"ItemCode\", i.ItemName AS \"ItemName\", "
          "p.InvDate AS \"InvDate\", p.InvNo AS \"InvNo\", pi.Qty AS \"Qty\", pi.Batch AS \"Batch\", pi.Prate AS \"Prate\", "
          "pi.Srate AS \"Srate\", pi.MRP AS \"MRP\", pi.TaxAmount AS \"TaxAmount\", pi.TaxPer AS \"TaxPer\", "
          "i.Description AS \"Description\", pi.Free AS \"Free\" FROM tblItemMaster i "
          "JOIN tblPurchaseItem pi ON pi.ItemId = i.ItemID JOIN tblPurchase p ON p.InvId = pi.InvID "
          "JOIN tblManufacturers m ON m.MnfID = i.mnfID WHERE " + c.between("p.InvDate"),
          c.period());
    // The list's text, not an id, is compared with the item's description, and it must match as a
    // whole. Blank text adds no condition, so every composition is listed. The value is added
    // after the two dates, matching the place of its placeholder.
    const QString text = c.shownText("cboCategory").trimmed();
    if (!text.isEmpty()) q.add(" AND i.Description = ?", {text});
    q.add(" ORDER BY m.MnfName, i.ItemCode, p.InvDate, p.InvNo");
    // The design's own heading is a placeholder: name the report and its period.
    RunOutput r = printed(c, "rptCompositionWise", q,
                          "Composition Wise Purchase Analysis from " + c.from + " To " + c.to);
    r.printed.command = "dePurchase.cmdComposition_Grouping";
    return r;
}

} // namespace

// Matches the key exactly, including case. An empty optional says that the key belongs to none of
// these kinds, which differs from RunOutput::nothing(), where the kind was recognised but has
// nothing to show. A new printed kind needs its line here.
std::optional<RunOutput> runPrintedKinds(const Ctx& c)
{
    const QString& k = c.key;
    if (k == "Purchase DayBook") return dayBook(c);
    if (k == "Purchase DayBook Mfg") return dayBookMfg(c);
    if (k == "PresumptiveandExemptedPurchase") return presumptive(c);
    if (k == "Purchase Category wise") return category(c);
    if (k == "Purchase Item wise") return itemWise(c);
    if (k == "Purchase DayBook Detail") return dayBookDetail(c, 0);
    if (k == "Purchase DayBook Detail Supplier") {
        // Without this check a missing choice would reach dayBookDetail as 0, which stands for all
        // suppliers there, and the report would list every bill of the period.
        if (c.st.tagId() == 0) return RunOutput::refuse("Select a Supplier");
        return dayBookDetail(c, c.st.tagId());
    }
    if (k == "Purchase Return DayBook") return returnDayBook(c);
    if (k == "DayBook Bills") return dayBookBills(c);
    if (k == "Composition Wise Purchase Analysis") return composition(c);
    return std::nullopt;
}

} // namespace reports::purchasesel
