// The sales day books and bill lists, and the sales-return day books.

#include "reports/sales/SalesRun.h"

namespace reports::sales {

using namespace selector;

namespace {

// Stands in for the voucher-type condition in dateWiseSummary when no type is chosen, so estimates
// and other kinds stay out. It is written for alias s and lists petty sales in both spellings.
const QString kSalesKinds =
    QStringLiteral(" AND s.VchType IN ('Sales', 'SalesCash', 'SalesCredit', 'PettySales', 'Petty Sales')");

// The payment mode of the "&MOP" list (index 0 "All").
void addMop(const Ctx& c, Query& q, const QString& column)
{
    // The column is a parameter because bills keep the mode in s.MOP and returns in j.MOP. Without
    // a choice nothing is added; with one, rows whose mode is NULL drop out.
    if (auto m = c.chosen("cboSelect")) q.add(" AND " + column + " = ?", {m->text});
}

// The area of a shown list (index 0 "<ALL>"); ledgers without one form the empty area.
void addArea(const Ctx& c, Query& q, const QString& list, const QString& ledger)
{
    // The kinds keep their areas in different lists, cboSalesMan or cboSelect, so the caller names
    // the list and the ledger's alias.
    if (auto a = c.chosen(list)) q.add(" AND COALESCE(" + ledger + ".Area, '') = ?", {a->text});
}

// Two linked queries: the parent gives each day once, the child the bills of those days. Both take
// the same filters; if they differed, a day could appear without bills, or bills without a day to
// stand under.
RunOutput salesDayBook(const Ctx& c)
{
    Query parent;
    parent.add("SELECT DISTINCT s.InvDate AS \"InvDate\" FROM tblSales s WHERE s.Cancelled = 0 AND " +
                   c.between("s.InvDate"),
               c.period());
    addMop(c, parent, "s.MOP");
    parent.add(c.vt, "s");
    c.addSalesman(parent);
    parent.add(" ORDER BY s.InvDate");
    Query child;
    // The expense column nets three amounts: with an expense of 100, a round-off of 1 and a debit
    // note of 20 it shows 81. COALESCE keeps one missing amount from making the result NULL.
    child.add("SELECT s.InvDate AS \"InvDate\", s.InvNo AS \"InvNo\", l.LAliasName AS \"LAliasName\", s.MOP AS \"MOP\", "
              "s.Discount AS \"Discount\", (COALESCE(s.OtherExpense, 0) + COALESCE(s.RoundOff, 0)) - "
              "COALESCE(s.DebitNoteAmt, 0) AS \"OtherExpense\", s.TaxAmt AS \"TaxAmt\", s.Astamt AS \"AstAmt\", "
              "s.BillAmt AS \"BillAmt\" FROM tblSales s JOIN tblLedger l ON l.LID = s.LedgerId "
              "WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
              c.period());
    addMop(c, child, "s.MOP");
    child.add(c.vt, "s");
    c.addSalesman(child);
    child.add(" ORDER BY s.InvId");
    // The parent's date takes column 0, which has no heading and width 0, so the child's columns
    // are shifted by one: its InvDate is column 1, and Discount to BillAmt are 5 to 9.
    RunOutput r = windowQuery(c, parent, "Sales DayBook from " + c.from + " To " + c.to,
                              "Sales Report_" + c.st.nodeText,
                              {headings("|<InvDate|<InvNo|<Party|<MOP|>Discount|>Ot.Expense|>Tax|>Med-Tax|>BillAmt"),
                               dates("1"), sums({5, 6, 7, 8, 9}),
                               widths({0, 0.08, 0.05, 0.25, 0, 0.08, 0.08, 0.08, 0.08, 0.08, 0})});
    r.query.child = {child.sql, child.params};
    // Both queries name their date "InvDate"; renaming the alias in one of them breaks the link
    // between days and bills.
    r.query.parentKey = r.query.childKey = "InvDate";
    return r;
}

// The same parent and child pattern as the day book, but grouped by payment mode in place of the
// day.
RunOutput condensed(const Ctx& c)
{
    // A mode "Cash" becomes "Cash Sales". The one expression serves both queries, because its
    // result is the key that links them.
    const QString mop = c.cat({"s.MOP", "' Sales'"});
    // Applied to parent and child alike, so the two cannot drift apart. The area test needs the
    // ledger, which is why the parent joins tblLedger although it shows nothing from it.
    auto filters = [&](Query& q) {
        addMop(c, q, "s.MOP");
        q.add(c.vt, "s");
        addArea(c, q, "cboSalesMan", "l");
    };
    Query parent;
    parent.add("SELECT DISTINCT " + mop + " AS \"MOP\" FROM tblSales s JOIN tblLedger l ON l.LID = s.LedgerId "
               "WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
               c.period());
    filters(parent);
    parent.add(" ORDER BY 1");
    Query child;
    child.add("SELECT s.InvDate AS \"InvDate\", s.InvNo AS \"InvNo\", l.LAliasName AS \"LAliasName\", " + mop +
                  " AS \"MOP\", l.Area AS \"Area\", s.Discount AS \"Discount\", s.OtherExpense AS \"OtherExpense\", "
                  "s.TaxAmt AS \"TaxAmt\", s.Astamt AS \"AstAmt\", s.BillAmt AS \"BillAmt\" FROM tblSales s "
                  "JOIN tblLedger l ON l.LID = s.LedgerId WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
              c.period());
    filters(child);
    child.add(" ORDER BY s.InvId");
    // Column 0 is the parent's mode and the child's columns start at 1. The child's own mode,
    // column 4, gets width 0, as it would repeat the group. Discount to BillAmt are 6 to 10.
    RunOutput r = windowQuery(
        c, parent, "Sales DayBook from " + c.from + " To " + c.to, "Sales Report_" + c.st.nodeText,
        {headings("<MOP|<InvDate|<InvNo|<Party|<MOP|<Area|>Discount|>Ot.Expense|>NonMed-Tax|>Med-Tax|>BillAmt"),
         dates("1"), sums({6, 7, 8, 9, 10}), widths({0.08, 0.08, 0.05, 0.25, 0, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0})});
    r.query.child = {child.sql, child.params};
    r.query.parentKey = r.query.childKey = "MOP";
    return r;
}

RunOutput creditNote(const Ctx& c)
{
    Query q;
    // The fixed condition on Cancelled gives the statement its WHERE, so each filter added after
    // it can start with AND whether or not others are present.
    q.add("SELECT s.InvDate, s.InvNo, l.LAliasName, s.MOP, s.Discount, s.OtherExpense, s.TaxAmt, "
          "s.Astamt AS \"Tax on MRP\", s.DebitNoteAmt AS \"CreditNoteAmt\", s.RoundOff, s.BillAmt FROM tblSales s "
          "JOIN tblLedger l ON l.LID = s.LedgerId WHERE s.Cancelled = 0");
    addMop(c, q, "s.MOP");
    q.add(c.vt, "s");
    c.addSalesman(q);
    // The period comes last in the text, so its values are also added last. Placeholders are
    // matched by position, which makes the order of the add calls part of the query.
    q.add(" AND " + c.between("s.InvDate") + " ORDER BY s.InvDate, s.InvNo", c.period());
    return windowQuery(c, q, "Sales DayBook Credit Note From " + c.from + " To " + c.to, "SalesDayBookCreditNote",
                       {headings("<InvDate|<InvNo|<Party|<MOP|>Discount|>OtherExpense|>TaxAmt|>Tax on MRP|"
                                 ">CreditNoteAmt|>RoundOff|>BillAmt"),
                        sums({4, 5, 6, 7, 8, 9, 10}), dates("0"),
                        widths({0.1, 0.05, 0.2, 0.05, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0.1, 0})});
}

// Feeds the customers' bills to a layout whose fields carry other names: "Supplier" holds the
// customer's alias and address, and the bill number is given twice, as VchNo and InvoiceNo.
RunOutput detailArea(const Ctx& c)
{
    Query q;
    // A bill with no TaxAmt, zero or NULL, shows a taxable value of 0. Otherwise TaxAmt is taken
    // off the bill: 1050 with a tax of 50 gives 1000. Astamt counts in the Tax column but is not
    // taken off here.
    q.add("SELECT s.InvDate AS \"InvDate\", s.InvNo AS \"VchNo\", COALESCE(s.TaxAmt, 0) + COALESCE(s.Astamt, 0) AS "
          "\"Tax\", CASE COALESCE(s.TaxAmt, 0) WHEN 0 THEN 0 ELSE s.BillAmt - s.TaxAmt END AS \"Taxable\", " +
          c.cat({"COALESCE(l.LAliasName, '')", "' '", "COALESCE(l.Address, '')"}) +
          " AS \"Supplier\", l.Fax AS \"Fax\", s.InvNo AS \"InvoiceNo\", s.BillAmt AS \"Amount\" "
          "FROM tblSales s JOIN tblLedger l ON l.LID = s.LedgerId WHERE s.Cancelled = 0");
    addArea(c, q, "cboSelect", "l");
    q.add(c.vt, "s");
    q.add(" AND " + c.between("s.InvDate") + " ORDER BY l.LAliasName, s.InvDate", c.period());
    // The title names an area only if one restricts the query, so "<ALL>" does not get into the
    // heading.
    const QString area = c.chosen("cboSelect") ? c.st.list("cboSelect").text : QString();
    RunOutput r = printed(c, "rptVATReport", q,
                          ("Sales DayBook Area " + area + " from " + c.from + " To " + c.to).toUpper(), 2);
    // Sets the format of one text control for this run; a date such as 5 March 2024 comes out as
    // 05-Mar-24.
    printing::report::ControlSetting f;
    f.section = 3;
    f.control = "Text1";
    f.format = "dd-MMM-yy";
    r.printed.controls << f;
    return r;
}

// Prints one customer's bills. The ledger is not joined: the id in the tag picks the bills and the
// text in the box only names the customer in the title.
RunOutput detailCustomer(const Ctx& c)
{
    if (c.st.tagId() == 0) return RunOutput::refuse("Select a Customer");
    Query q;
    // AstAmt is made up of the two cess columns here, not read from s.Astamt as in the other day
    // books.
    q.add("SELECT s.InvDate AS \"InvDate\", s.InvNo AS \"InvNo\", s.GrossAmt AS \"GrossAmount\", s.TaxAmt AS \"TaxAmt\", "
          "COALESCE(s.CessOnTax, 0) + COALESCE(s.CessOnMedTax, 0) AS \"AstAmt\", s.OtherExpense AS \"OtherExpense\", "
          "s.Discount AS \"Discount\", s.BillAmt AS \"Amount\" FROM tblSales s WHERE s.Cancelled = 0");
    q.add(c.vt, "s");
    // The ledger's placeholder stands before the two dates, so the values are listed in that
    // order.
    q.add(" AND s.LedgerId = ? AND " + c.between("s.InvDate") + " ORDER BY s.InvDate, s.InvNo",
          {c.st.tagId(), c.st.from, c.st.to});
    return printed(c, "rptSalesCustomer", q,
                   "Sales DayBook  Customer wise from " + c.from + " To " + c.to + "\r\n Customer : " + c.st.boxText);
}

// Totals the items sold, item by item, whose manufacturer the supplier carries. The link runs
// through the manufacturer, not through purchase bills, so items of that manufacturer bought
// elsewhere count too.
RunOutput detailSupplier(const Ctx& c)
{
    if (c.st.tagId() == 0) return RunOutput::refuse("Select a Supplier");
    // The supplier's ledger keeps the manufacturers it supplies as a comma
    // list; an item belongs when its manufacturer is on that list.
    Query q;
    q.add("SELECT i.ItemName AS \"ItemName\", SUM(si.Qty) AS \"Qty\", SUM(si.FREE) AS \"Free\", AVG(si.Rate) AS \"Rate\", "
          "SUM(si.Amount) AS \"Amount\" FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId "
          "JOIN tblItemMaster i ON i.ItemID = si.ItemId WHERE s.Cancelled = 0");
    q.add(c.vt, "s");
    // Commas around both sides make the match whole: the list "3, 12,7" becomes ",3,12,7,", which
    // contains ",12," but not ",2,". Without them manufacturer 2 would be found within 12. Spaces
    // are removed first, since ", 12," would not match either.
    q.add(" AND (SELECT " + c.cat({"','", "REPLACE(sup.MnfIds, ' ', '')", "','"}) +
              " FROM tblLedger sup WHERE sup.LID = ?) LIKE " + c.cat({"'%,'", c.d.castText("i.mnfID"), "',%'"}) +
              " AND " + c.between("s.InvDate") + " GROUP BY i.ItemName ORDER BY i.ItemName",
          {c.st.tagId(), c.st.from, c.st.to});
    return printed(c, "rptSalesSupplier", q,
                   "Sales DayBook  Supplier wise from " + c.from + " To " + c.to + "\r\n Supplier : " + c.st.boxText);
}

// Days as parent and return vouchers as child, for a printed layout in place of the grid. The gst
// form adds one column to the child and leaves the parent as it is.
RunOutput returnDayBook(const Ctx& c, bool gst)
{
    Query parent;
    parent.add("SELECT DISTINCT j.VchDate AS \"InvDate\" FROM tblStockJournal j WHERE j.VchType = 'Sales Return' AND " +
                   c.between("j.VchDate"),
               c.period());
    addMop(c, parent, "j.MOP");
    parent.add(" ORDER BY j.VchDate");
    Query child;
    // AstAmt is a fixed 0, so the field exists for returns too, though the journal query supplies
    // no value for it.
    child.add(QString("SELECT j.VchDate AS \"InvDate\", j.VchNo AS \"invNo\", l.LAliasName AS \"LAliasName\", "
                      "j.MOP AS \"MOP\", j.OtherDisc AS \"Discount\", j.TaxAmt AS \"TaxAmt\", ") +
                  (gst ? "j.CGSTTotal AS \"CGST\", " : "") +
                  "0 AS \"AstAmt\", j.OtherExp AS \"OtherExpense\", j.Amount AS \"BillAmt\" FROM tblStockJournal j "
                  "JOIN tblLedger l ON l.LID = j.LedgerID WHERE j.VchType = 'Sales Return' AND " +
                  c.between("j.VchDate"),
              c.period());
    addMop(c, child, "j.MOP");
    child.add(" ORDER BY j.VchNo");
    RunOutput r = printed(c, "rptSalesDayBook", parent, "Sales Returns DayBook from " + c.from + " To " + c.to);
    // printed() has built the result from the parent query; the command name and the child query
    // are put on it afterwards.
    r.printed.command = "dePurchase.cmdsalesRegister";
    printing::report::ChildQuery ch;
    ch.name = "cmdSalesRegisterChild";
    ch.sql = child.sql;
    ch.values = child.params;
    // The rows are linked by alias, not by table column: j.VchDate is called "InvDate" in both
    // queries for this purpose.
    ch.parentColumns = {"InvDate"};
    ch.childColumns = {"InvDate"};
    r.printed.children << ch;
    return r;
}

// Lists the lines of the returns. The gst form inserts the HSN code after the item name, and every
// later column moves one place to the right.
RunOutput returnDetail(const Ctx& c, bool gst)
{
    Query q;
    q.add(QString("SELECT j.VchDate AS \"VchDate\", j.VchNo AS \"VchNo\", l.LName AS \"Lname\", i.ItemName AS "
                  "\"ItemName\", ") +
              (gst ? "i.HSNCODE AS \"HSNCODE\", " : "") +
              "d.Batch AS \"Batch\", d.Expiry AS \"Expiry\", d.QtyIN AS \"QtyIN\", d.Free AS \"Free\", "
              "d.Amount AS \"Amount\" FROM tblStockJournal j JOIN tblStockJournalDetail d ON d.VchID = j.VchID "
              "JOIN tblLedger l ON l.LID = j.LedgerID JOIN tblItemMaster i ON i.ItemID = d.ItemID "
              "WHERE j.VchType = 'Sales Return' AND " + c.between("j.VchDate") +
              " ORDER BY j.VchDate, j.VchNo, l.LName, i.ItemName",
          c.period());
    const QString title = "Sales Return DayBook Detail From " + c.from + " To " + c.to;
    // With the HSN code in column 4 the expiry is column 6 and the sums are 7 to 9; in the plain
    // form below they are 5 and 6 to 8.
    if (gst)
        return windowQuery(c, q, title, "Sales Return DayBook Detail",
                           {headings("<InvDate|<InvNo|<Party|<ItemName|<HSNCODE|<Batch|<Expiry|>Qty|>Free|>Amount"),
                            sums({7, 8, 9}), dates("0,6"),
                            widths({0.1, 0.05, 0.2, 0.2, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08})},
                           false);
    return windowQuery(c, q, title, "Sales Return DayBook Detail",
                       {headings("<InvDate|<InvNo|<Party|<ItemName|<Batch|<Expiry|>Qty|>Free|>Amount"), sums({6, 7, 8}),
                        dates("0,5"), widths({0.1, 0.05, 0.2, 0.2, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08})},
                       false);
}

RunOutput dateWiseSummary(const Ctx& c)
{
    // Per day the bills and the returns (not their lines), the sales, the
    // returns and the net; only days with a bill or a return.
    const bool allKinds = c.st.list("cboVoucherType").index < 1;
    // Called once for the list of days and once for the bill totals, so both see the same bills.
    // Index 0 or no choice falls back to the fixed list of sales kinds; otherwise the chosen
    // voucher type applies. Returns are not restricted by it.
    auto kinds = [&](Query& q) {
        if (allKinds) q.add(kSalesKinds);
        else q.add(c.vt, "s");
    };
    Query q;
    // Bills and returns are totalled per day in subqueries of their own and then joined to the
    // list of days, so neither multiplies the other. Five bills of 1000 in all and one return of
    // 100 give 5, 1, 1000, 100 and a net of 900. A day with only that return shows sales of 0 and
    // a net of -100.
    q.add("SELECT dd.D AS \"InvDate\", COALESCE(b.N, 0) AS \"SalesCount\", COALESCE(r.N, 0) AS \"SRCount\", "
          "COALESCE(b.A, 0) AS \"Sales\", COALESCE(r.A, 0) AS \"Returns\", COALESCE(b.A, 0) - COALESCE(r.A, 0) AS \"Net\" "
          "FROM (SELECT s.InvDate AS D FROM tblSales s WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
          c.period());
    kinds(q);
    // UNION drops duplicates, so a day with both bills and returns is listed once. The first pair
    // of values belongs to the returns in the list of days, the second to the bill totals. The
    // second call of kinds() has to follow right after, while that subquery's WHERE is still open.
    q.add(" UNION SELECT j.VchDate FROM tblStockJournal j WHERE j.VchType = 'Sales Return' AND " + c.between("j.VchDate") +
              ") dd LEFT JOIN (SELECT s.InvDate AS D, COUNT(*) AS N, SUM(s.BillAmt) AS A FROM tblSales s "
              "WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
          {c.st.from, c.st.to, c.st.from, c.st.to});
    kinds(q);
    q.add(" GROUP BY s.InvDate) b ON b.D = dd.D LEFT JOIN (SELECT j.VchDate AS D, COUNT(*) AS N, SUM(j.Amount) AS A "
          "FROM tblStockJournal j WHERE j.VchType = 'Sales Return' AND " + c.between("j.VchDate") +
              " GROUP BY j.VchDate) r ON r.D = dd.D ORDER BY dd.D",
          c.period());
    return printed(c, "rptSalesSummaryDateWise", q, "Date wise Sales Summary from " + c.from + " To " + c.to);
}

RunOutput presumptive(const Ctx& c)
{
    Query q;
    // Splits the line amounts of each day by the item's medicine flag. The LEFT JOIN keeps lines
    // whose item is missing; their flag is NULL and they count as non-medicine. The total is
    // summed on its own and equals both parts as long as the flag is 1, 0 or NULL. MinNo and MaxNo
    // give the range of AutoNum for the day.
    q.add("SELECT s.InvDate AS \"Invdate\", SUM(CASE WHEN i.BlnMedicine = 1 THEN si.Amount ELSE 0 END) AS \"Medicine\", "
          "MIN(s.AutoNum) AS \"MinNo\", MAX(s.AutoNum) AS \"MaxNo\", "
          "SUM(CASE WHEN COALESCE(i.BlnMedicine, 0) = 0 THEN si.Amount ELSE 0 END) AS \"NonMedicine\", "
          "SUM(si.Amount) AS \"TOTAL\" FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId "
          "LEFT JOIN tblItemMaster i ON i.ItemID = si.ItemId WHERE s.Cancelled = 0 AND " + c.between("s.InvDate"),
          c.period());
    // Goes in before the GROUP BY, as it extends the WHERE clause.
    q.add(c.vt, "s");
    q.add(" GROUP BY s.InvDate ORDER BY s.InvDate");
    return printed(c, "rptPresumptiveDayBook", q,
                   "Medicinal & NonMedicinal Sales DayBook \r\n from " + c.from + " To " + c.to);
}

} // namespace

// Matches the whole key and builds just the report asked for. The GST variants share a function
// with the plain ones and differ only in the flag; a key from another group gives nullopt.
std::optional<RunOutput> runDayBooks(const Ctx& c)
{
    const QString& k = c.key;
    if (k == "Sales DayBook") return salesDayBook(c);
    if (k == "Sales DayBook Condensed") return condensed(c);
    if (k == "Sales DayBook Credit Note") return creditNote(c);
    if (k == "Sales DayBook Detail Area") return detailArea(c);
    if (k == "Sales DayBook Detail Customer") return detailCustomer(c);
    if (k == "Sales DayBook Detail Supplier") return detailSupplier(c);
    if (k == "Sales Return DayBook") return returnDayBook(c, false);
    if (k == "Sales Return DayBook GST") return returnDayBook(c, true);
    if (k == "Sales Return DayBook Detail") return returnDetail(c, false);
    if (k == "Sales Return DayBook Detail GST") return returnDetail(c, true);
    if (k == "Sales Date wise Summary") return dateWiseSummary(c);
    if (k == "PresumptiveandExemptedSales") return presumptive(c);
    return std::nullopt;
}

} // namespace reports::sales
