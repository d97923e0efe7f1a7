// The sales tax reports: GST registers, split-ups by rate and HSN code, the
// monthly tax statement and the party-wise tax statement.

#include "reports/TaxStatements.h"
#include "reports/sales/SalesRun.h"

#include "core/Dates.h"

namespace reports::sales {

using namespace selector;

namespace {

// The tax mode of the "Tax:" / "Tax Mode:" list (index 0 "<ALL>").
void addTaxType(const Ctx& c, Query& q)
{
    // With "<ALL>" nothing is added. The query must name tblSales as s, as it must for addGstType.
    if (auto t = c.chosen("cboSelect")) q.add(" AND s.TaxType = ?", {t->text});
}

// The GST type of the "Gst Type:" list.
QString gstText(const Ctx& c) { return c.shownText("cboVchType"); }
void addGstType(const Ctx& c, Query& q)
{
    if (auto g = c.chosen("cboVchType")) q.add(" AND s.GSTType = ?", {g->text});
}

// A tax rate of the "TaxPercent" list, as a number.
std::optional<double> taxRate(const Ctx& c)
{
    // The list holds text, but TaxPer is compared as a number, so the text is converted before it
    // is bound.
    if (auto t = c.chosen("cboTaxPercent")) return reportwindow::val(t->text);
    return std::nullopt;
}

// The full rate of a line, with a missing part counted as 0. A line with 9 CGST and 9 SGST gives
// 18, the same as one with 18 IGST, so both fall in one rate group. Queries using it must name
// tblSalesItem as si.
const QString kRate = QStringLiteral("(COALESCE(si.CGSTTaxPer, 0) + COALESCE(si.SGSTTaxPer, 0) + COALESCE(si.IGSTTaxPer, 0))");

// Prints one row per live bill from the bill's stored totals, without reading its lines. The inner
// join leaves out a bill whose ledger is not found.
RunOutput gstSales(const Ctx& c)
{
    Query q;
    // The bound "\r\n" belongs to the placeholder in REPLACE and has to be the first value, since
    // values are matched to placeholders in order. It puts an address on one line: "Mill
    // Road\r\nTown" becomes "Mill Road, Town". GrossAmt takes the rounding out again: a bill of
    // 1000 with a RoundOff of 0.40 shows 999.60.
    q.add("SELECT s.InvDate, s.InvNo, " +
              c.cat({"COALESCE(l.LAliasName, '')", "' '", "REPLACE(COALESCE(l.Address, ''), ?, ', ')"}) +
              " AS \"Party\", l.Fax AS \"GSTNO\", l.DlNo AS \"DLNO\", COALESCE(s.taxable, 0) AS \"NonMedicine\", "
              "COALESCE(s.Nontaxable, 0) AS \"MedicineNT\", s.Astamt AS \"STMedicine\", s.CGSTTotal, s.SGSTTotal, "
              "s.IGSTTotal, COALESCE(s.CGSTTotal, 0) + COALESCE(s.SGSTTotal, 0) + COALESCE(s.IGSTTotal, 0) AS "
              "\"TaxAmount\", s.Discount, s.DebitNoteAmt, COALESCE(s.CessOnTax, 0) + COALESCE(s.CessOnMedTax, 0) AS "
              "\"Cess\", s.FloodCessTot AS \"FloodCessAmt\", s.BillAmt - COALESCE(s.RoundOff, 0) AS \"GrossAmt\", "
              "s.RoundOff, s.BillAmt AS \"BillAmount\" FROM tblSales s JOIN tblLedger l ON l.LID = s.LedgerId "
              "WHERE s.Cancelled = 0",
          {QStringLiteral("\r\n")});
    addTaxType(c, q);
    q.add(c.vt, "s");
    // The ORDER BY travels with the last condition. A condition added after this point would land
    // behind it and break the SQL.
    q.add(" AND " + c.between("s.InvDate") + " ORDER BY s.InvDate, s.InvId", c.period());
    QList<double> w = {0.08, 0.05, 0.3};
    for (int i = 3; i <= 19; ++i) w << 0.1;
    w << 0;
    QList<int> cols;
    // Columns 5 to 18 run from NonMedicine to BillAmount; a column added to the SELECT shifts
    // these numbers, the widths and the headings.
    for (int i = 5; i <= 18; ++i) cols << i;
    return windowQuery(c, q, ("GST Sales Report from " + c.from + " To " + c.to).toUpper(), c.displayType,
                       {dates("0"),
                        headings("<InvDate|<InvNo|<Party|<GSTNO|<DlNo|>NonMedicine|>Medicine|>STMedcine|>CGST|>SGST|"
                                 ">IGST|>Total Tax|>Discount|>CreditNote|>CessOnTax|>FloodCessAmt|>GrossAmount|"
                                 ">RoundOff|>BillAmount"),
                        widths(w), sums(cols)});
}

// Totals the sold lines by day and item. Quantities and amounts are sums, but the rate and the tax
// percentages are plain averages over the lines: 1 piece at 10 and 9 pieces at 20 show a rate of
// 15, not 19.
RunOutput customerItem(const Ctx& c)
{
    Query q;
    q.add("SELECT s.InvDate, i.ItemName, SUM(si.Qty) AS \"Qty\", AVG(si.Rate) AS \"Rate\", AVG(si.CGSTTaxPer) AS "
          "\"CGSTTAXPER\", SUM(si.CGSTTaxAmt) AS \"CGSTTAXAmt\", AVG(si.SGSTTaxPer) AS \"SGSTTAXPER\", "
          "SUM(si.SGSTTaxAmt) AS \"SGSTTAXAMT\", AVG(si.IGSTTaxPer) AS \"IGSTTAXPER\", SUM(si.IGSTTaxAmt) AS "
          "\"IGSTTAXAMT\", SUM(COALESCE(si.CGSTTaxAmt, 0) + COALESCE(si.SGSTTaxAmt, 0) + COALESCE(si.IGSTTaxAmt, 0)) AS "
          "\"TotalTax\", SUM(si.IFloodCessAmt) AS \"FloodCessAmt\", SUM(si.Amount) AS \"Amount\" FROM tblSales s "
          "JOIN tblSalesItem si ON si.InvID = s.InvId JOIN tblItemMaster i ON i.ItemID = si.ItemId "
          "WHERE s.Cancelled = 0");
    addGstType(c, q);
    addTaxType(c, q);
    q.add(c.vt, "s");
    q.add(" AND " + c.between("s.InvDate"), c.period());
    // A tag of 0 or less means no customer was picked, and the report then covers all of them.
    if (c.st.tagId() > 0) q.add(" AND s.LedgerId = ?", {c.st.tagId()});
    // Grouping by ItemID as well as by name keeps two items with the same name on separate rows.
    q.add(" GROUP BY s.InvDate, i.ItemID, i.ItemName ORDER BY s.InvDate, i.ItemName");
    QList<double> w = {0.1, 0.2};
    for (int i = 2; i <= 12; ++i) w << 0.1;
    w << 0 << 0;
    QList<int> cols;
    for (int i = 2; i <= 12; ++i) cols << i;
    return windowQuery(c, q, ("Sales DayBook from " + c.from + " To " + c.to + " " + gstText(c)).toUpper(),
                       c.displayType,
                       {headings("<InvDate|<ItemName|>Qty|>Rate|>CGSTPer|>CGSTAmt|>SGSTPer|>SGSTAmt|>IGSTPer|>IGSTAmt|"
                                 ">Total Tax|>Flood Cess Amt Tax|>Amount"),
                        widths(w), sums(cols), dates("0")});
}

// Rows after the first of one bill keep the bill's own figures blank, so
// that the totals count each bill once.
GridStep billOnce(int key, int firstCol, int lastCol)
{
    // Captures by value, because the step runs on the grid after billOnce has returned.
    return [=](ReportGrid& g) {
        // Compares each row with the one above, so a bill's rows must be adjacent. With keys 7, 7,
        // 8 in rows 1 to 3, only row 2 is blanked. The loop stops at 2 because row 1 has no
        // earlier data row, and rows with an empty key are left as they are.
        for (int r = g.rows() - 1; r >= 2; --r)
            if (!g.text(r, key).isEmpty() && g.text(r, key) == g.text(r - 1, key))
                for (int col = firstCol; col <= lastCol; ++col) g.setText(r, col, QString());
    };
}

// Joins two queries: the parent gives one row per bill, the child one row per bill and tax rate.
// The parent's 25 columns come first, the child's follow from column 25, and the column numbers
// below depend on that.
RunOutput detailTax(const Ctx& c)
{
    const std::optional<double> rate = taxRate(c);
    Query parent;
    // EXISTS is used instead of a join so that a bill with several matching lines still comes back
    // once. The bracket stays open for the rate condition, which concerns the lines and must go
    // inside it.
    parent.add("SELECT s.InvId AS \"InvId\", s.InvDate AS \"StockDate\", s.InvDate AS \"InvDate\", s.InvNo AS \"InvNo\", "
               "l.LAliasName AS \"LAliasName\", l.Fax AS \"GSTNO\", s.medicine AS \"Medicine\", s.taxable AS \"Taxable\", "
               "s.CGSTTotal AS \"CGSTTOTAL\", s.SGSTTotal AS \"SGSTTOTAL\", s.IGSTTotal AS \"IGSTTOTAL\", s.TaxAmt AS "
               "\"TotalTax\", s.MRPTotal AS \"MRPTotal\", s.RateTotal AS \"RateTotal\", s.RateTotalWoFree AS "
               "\"RateTotalWoFree\", s.PtrTotal AS \"PTRTotal\", s.TaxOnMRP AS \"TaxOnMRP\", COALESCE(s.CessOnTax, 0) + "
               "COALESCE(s.CessOnMedTax, 0) AS \"Cess\", s.FloodCessTot AS \"FloodcessTotal\", s.Discount AS "
               "\"Discount\", COALESCE(s.OtherExpense, 0) + COALESCE(s.RoundOff, 0) AS \"Adjustments\", "
               "s.DebitNoteAmt AS \"CreditNote\", s.TaxSuffTotal AS \"TaxSuffTotal\", s.FreeTax AS \"FreeTax\", "
               "s.BillAmt AS \"BillAmount\" FROM tblSales s JOIN tblLedger l ON l.LID = s.LedgerId "
               "WHERE s.Cancelled = 0 AND EXISTS (SELECT 1 FROM tblSalesItem si WHERE si.InvID = s.InvId");
    if (rate) parent.add(" AND si.TaxPer = ?", {*rate});
    parent.add(")");
    addGstType(c, parent);
    parent.add(c.vt, "s");
    // Filter set 25 lends the salesman box to the payment modes, so this is no salesman.
    if (auto m = c.chosen("cboSalesMan")) parent.add(" AND s.MOP = ?", {m->text});
    addTaxType(c, parent);
    parent.add(" AND " + c.between("s.InvDate") + " ORDER BY s.InvDate, s.InvNo", c.period());
    Query child;
    // NonTaxable has a value only where the full rate is 0; the CASE has no ELSE, so other rates
    // give null. The child repeats the voucher, rate, GST type and date conditions and leaves tax
    // type and payment mode to the parent.
    child.add("SELECT SUM(si.Qty) AS \"Qty\", SUM(si.FREE) AS \"Free\", si.CGSTTaxPer AS \"CGSTTAXPER\", si.SGSTTaxPer AS "
              "\"SGSTTAXPER\", si.IGSTTaxPer AS \"IGSTTAXPER\", " + kRate + " AS \"TaxRate\", si.IfloodCessPer AS "
              "\"FloodCessPer\", SUM(si.IFloodCessAmt) AS \"FloodCessAmt\", si.InvID AS \"InvID\", CASE WHEN " + kRate +
              " = 0 THEN SUM(si.iTaxableAmt) END AS \"NonTaxable\" FROM tblSalesItem si "
              "JOIN tblSales s ON s.InvId = si.InvID WHERE s.Cancelled = 0");
    child.add(c.vt, "s");
    if (rate) child.add(" AND si.TaxPer = ?", {*rate});
    addGstType(c, child);
    child.add(" AND " + c.between("s.InvDate") +
                  " GROUP BY si.InvID, si.CGSTTaxPer, si.SGSTTaxPer, si.IGSTTaxPer, si.TaxPer, si.IfloodCessPer "
                  "ORDER BY si.InvID, si.TaxPer",
              c.period());
    // Width 0 hides the keys: column 0 is the parent's InvId and column 33 the child's InvID.
    QList<double> w = {0, 0.08, 0.08, 0.05, 0.2, 0.1};
    for (int i = 6; i <= 32; ++i) w << 0.08;
    w << 0 << 0.08;
    QList<int> cols;
    for (int i = 6; i <= 35; ++i) cols << i;
    const QString title = ("Sales DayBook Detail Tax% wise from " + c.from + " To " + c.to).toUpper() + "\r" +
                          "Voucher Type : " + c.shownText("cboVoucherType") + ", Mode of Payment : " +
                          c.shownText("cboSalesMan") + " , Tax Type : " + gstText(c);
    // billOnce has to come before sums. A bill of 500 with two tax rates takes two rows, and
    // without the blanking the total would count 1000. Columns 6 to 24 are the bill's own figures,
    // Medicine to BillAmount.
    RunOutput r = windowQuery(c, parent, title, c.displayType, {widths(w), dates("1,2"), billOnce(0, 6, 24), sums(cols)});
    r.query.child = {child.sql, child.params};
    r.query.parentKey = "InvId";
    r.query.childKey = "InvID";
    return r;
}

// Runs no SQL of its own: it gathers the filters into one argument block and leaves the work to
// one of two fill procedures, by day or for the whole period.
RunOutput taxSplit(const Ctx& c, bool dateWise)
{
    TaxSplitArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.kinds = c.vt;
    if (auto t = c.chosen("cboSelect")) a.taxMode = Filter::taxMode(t->text);
    if (auto g = c.chosen("cboVchType")) a.gstType = Filter::gstType(g->text);
    a.caption = QString(dateWise ? "Tax Split-Up Sales Day Book FOR THE DATE " : "Tax Split-Up of Sales FOR THE DATE ") +
                "\r\nFROM " + c.from + " TO " + c.to + " " + gstText(c);
    a.displayType = c.displayType;
    a.includeFreeTaxable = c.st.checked("chkDosPrint");
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    // The arguments are copied into the call because it runs later, when this function's locals
    // are gone.
    r.procedure.call = [a, dateWise](ReportState& s) {
        if (dateWise) FillTaxSplitDateWiseSales(s, a);
        else FillTaxSplitWiseSales(s, a);
    };
    return r;
}

// Gives one row per full rate, so sales taxed by CGST and SGST and sales taxed by IGST meet in one
// row when their rates add up to the same figure.
RunOutput taxPerWise(const Ctx& c)
{
    Query q;
    q.add("SELECT " + kRate + " AS \"TaxPer\", SUM(si.CGSTTaxAmt) AS \"cgstamt\", SUM(si.SGSTTaxAmt) AS \"sgstamt\", "
              "SUM(si.IGSTTaxAmt) AS \"igstamt\", SUM(COALESCE(si.CGSTTaxAmt, 0) + COALESCE(si.SGSTTaxAmt, 0) + "
              "COALESCE(si.IGSTTaxAmt, 0)) AS \"TotalTax\" FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId "
              "WHERE s.Cancelled = 0");
    addGstType(c, q);
    // Estimates count only when "Estimate" is chosen.
    q.add(c.vt, "s");
    // The whole rate expression is repeated in GROUP BY so that it matches the selected one; ORDER
    // BY 1 then sorts by rate.
    q.add(" AND " + c.between("s.InvDate") + " GROUP BY " + kRate + " ORDER BY 1", c.period());
    RunOutput r = windowQuery(c, q, "Tax Per Wise  FROM " + c.from + " TO " + c.to + "  " + gstText(c), "Tax Per Wise",
                              {sums({1, 2, 3, 4}), widths({2500, 2500, 2500, 1500, 1500}, false)}, false);
    r.ownWindow = false;
    return r;
}

// Serves three kinds that share period, voucher kinds and GST type. The key decides the procedure
// and the end of the caption.
RunOutput hsn(const Ctx& c)
{
    HsnArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    a.kinds = c.vt;
    if (auto g = c.chosen("cboVchType")) a.gstType = Filter::gstType(g->text);
    a.caption = "TAX SPLIT-UP OF SALES with Bill No FOR THE DATE \r\nFROM " + c.from + " TO " + c.to;
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    r.ownWindow = false;
    // Each branch finishes changing the arguments before it makes the call, since the lambda takes
    // a copy and would miss later changes.
    if (c.key == "Tax Split HSN Wise") {
        a.caption += " " + c.shownText("cboVoucherType");
        r.procedure.call = [a](ReportState& s) { FillTaxSplitHSNCODE(s, a); };
    } else if (c.key == "TaxSplit Summary with HSN") {
        a.caption += " " + gstText(c);
        r.procedure.call = [a](ReportState& s) { FillTaxSplitHSNCODESummary(s, a); };
        // Runs on the filled grid and hides the first two columns by giving them no width.
        r.after = {[](ReportGrid& g) {
            g.setColWidth(0, 0);
            g.setColWidth(1, 0);
        }};
    } else {
        // The same summary procedure as above, told by perItem to work item by item.
        a.perItem = true;
        r.procedure.call = [a](ReportState& s) { FillTaxSplitHSNCODESummary(s, a); };
    }
    return r;
}

// Prepares a printed report from two queries: the parent gives the groups by rate and medicinal
// flag, the child the items in them. The GSTMRP text ties each item row to its group.
RunOutput taxStatement(const Ctx& c)
{
    const std::optional<double> rate = taxRate(c);
    // Both queries build the link from this one expression, so equal rate and flag give equal
    // text. A rate of 18 with flag 1 joins the two casts into one key. A null flag counts as 0,
    // here and in the label, which makes the line 'Non-Medicinal'.
    const QString gstMrp = c.cat({c.d.castText(kRate), c.d.castText("COALESCE(si.TaxonMRP, 0)")});
    const QString onMrp = "CASE COALESCE(si.TaxonMRP, 0) WHEN 0 THEN 'Non-Medicinal' ELSE 'Medicinal' END";
    Query parent;
    parent.add("SELECT " + kRate + " AS \"GSTPER\", " + onMrp + " AS \"TaxOnMrp\", " + gstMrp +
               " AS \"GSTMRP\" FROM tblSalesItem si JOIN tblSales s ON s.InvId = si.InvID WHERE s.Cancelled = 0");
    addGstType(c, parent);
    if (rate) parent.add(" AND si.TaxPer = ?", {*rate});
    parent.add(c.vt, "s");
    // ORDER BY 2, 1 sorts by label and then rate, so 'Medicinal' comes before 'Non-Medicinal'. The
    // child's descending flag order gives the same sequence.
    parent.add(" AND " + c.between("s.InvDate") + " GROUP BY " + kRate + ", COALESCE(si.TaxonMRP, 0) ORDER BY 2, 1",
               c.period());
    Query child;
    // Amount is the value without tax and BillAmount the value with it: a line of 118 with 18 tax
    // adds 100 and 118. The rates are part of the grouping, so an item sold at two rates gets two
    // rows.
    child.add("SELECT 'OpenHistory' AS \"opentype\", i.ItemID AS \"ItemID\", '' AS \"vchtype\", i.ItemName AS "
              "\"ItemName\", i.ItemCode AS \"ItemCode\", i.HSNCODE AS \"HSNCODE\", SUM(si.Qty) AS \"Qty\", SUM(si.FREE) AS "
              "\"Free\", si.CGSTTaxPer AS \"cgstTaxPer\", si.SGSTTaxPer AS \"sgstTaxPer\", si.IGSTTaxPer AS "
              "\"igstTaxPer\", " + kRate + " AS \"GSTPER\", si.TaxPer AS \"taxper\", COALESCE(si.TaxonMRP, 0) AS "
              "\"TaxOnMrp\", SUM(COALESCE(si.Amount, 0) - COALESCE(si.TaxAmount, 0)) AS \"Amount\", SUM(si.CGSTTaxAmt) AS "
              "\"cgsttaxamt\", SUM(si.SGSTTaxAmt) AS \"sgsttaxamt\", SUM(si.IGSTTaxAmt) AS \"igsttaxamt\", "
              "SUM(COALESCE(si.CGSTTaxAmt, 0) + COALESCE(si.SGSTTaxAmt, 0) + COALESCE(si.IGSTTaxAmt, 0)) AS "
              "\"TaxAmount\", SUM(si.Amount) AS \"BillAmount\", " + gstMrp + " AS \"GSTMRP\" FROM tblItemMaster i "
              "JOIN tblSalesItem si ON si.ItemId = i.ItemID JOIN tblSales s ON s.InvId = si.InvID WHERE s.Cancelled = 0");
    addGstType(c, child);
    child.add(c.vt, "s");
    child.add(" AND " + c.between("s.InvDate") +
                  " GROUP BY i.ItemID, i.ItemName, i.ItemCode, i.HSNCODE, si.CGSTTaxPer, si.SGSTTaxPer, si.IGSTTaxPer, "
                  "si.TaxPer, COALESCE(si.TaxonMRP, 0) ORDER BY COALESCE(si.TaxonMRP, 0) DESC, si.CGSTTaxPer, "
                  "si.SGSTTaxPer, si.IGSTTaxPer, si.TaxPer, i.ItemName",
              c.period());
    // The title takes month and year from the start date alone, whatever the end date.
    RunOutput r = printed(c, "rptTaxStatement", parent,
                          "TAX STATEMENT FOR THE MONTH OF  " + Dates::monthName(c.st.from.month(), true) + ".  " +
                              QString::number(c.st.from.year()),
                          2);
    r.printed.command = "DeEnterDocuments.cmdTaxStatement";
    printing::report::ChildQuery ch;
    ch.name = "cmdTaxStatement1";
    ch.sql = child.sql;
    ch.values = child.params;
    // Matches the child to the parent by the GSTMRP text, so both SELECT lists must keep that
    // column name.
    ch.parentColumns = {"GSTMRP"};
    ch.childColumns = {"GSTMRP"};
    r.printed.children << ch;
    if (c.st.checked("chkDosPrint")) {
        // The summary prints the rate groups without their items.
        r.printed.sectionVisible.insert(4, false);
        r.printed.sectionVisible.insert(3, false);
        // Sections 5 and 2 still print in the summary, so only the named controls in them are
        // hidden, one by one, while sections 4 and 3 go as a whole.
        const std::pair<int, const char*> hidden[] = {{5, "Line4"}, {5, "Line5"}, {2, "Label3"}, {2, "Label2"}};
        for (const auto& [section, name] : hidden) {
            printing::report::ControlSetting s;
            s.section = section;
            s.control = name;
            s.visible = false;
            r.printed.controls << s;
        }
    }
    return r;
}

// Hands the party-wise statement to the CustomerTax procedure with its filters and caption.
RunOutput customerTax(const Ctx& c)
{
    CustomerTaxArgs a;
    a.from = c.st.from;
    a.to = c.st.to;
    // Reads the list entry itself because the caption needs its text even for "<ALL>"; only an
    // index above 0 becomes a filter.
    const ListChoice tax = c.st.list("cboSelect");
    if (tax.index > 0) a.taxMode = Filter::taxMode(tax.text);
    a.kinds = c.vt;
    // Any tag of 0 or below is passed on as 0, so a negative id never reaches the party filter.
    a.party = Filter::party(c.st.tagId() > 0 ? c.st.tagId() : 0);
    a.caption = "Sales Tax Report Customer " + c.st.boxText + " TaxType " + tax.text;
    RunOutput r;
    r.kind = RunOutput::Kind::Procedure;
    r.procedure.call = [a](ReportState& s) { CustomerTax(s, a); };
    return r;
}

} // namespace

// Picks the builder by exact key, so each string must match its row in tree(). A new tax report
// needs a row there and a branch here; without the branch the key falls through to std::nullopt.
std::optional<RunOutput> runTaxKinds(const Ctx& c)
{
    const QString& k = c.key;
    if (k == "GST Sales") return gstSales(c);
    if (k == "Sales Customer-Item") return customerItem(c);
    if (k == "Sales DayBook Detail Tax") return detailTax(c);
    if (k == "TaxSplitSalesDayBook") return taxSplit(c, false);
    if (k == "TaxSplitDateWise") return taxSplit(c, true);
    if (k == "Tax Per Wise") return taxPerWise(c);
    if (k == "Tax Split HSN Wise" || k == "TaxSplit Summary with HSN" || k == "TaxSplit Summary Item with HSN")
        return hsn(c);
    if (k == "Sales Tax Statement") return taxStatement(c);
    if (k == "CustomerWiseTax") return customerTax(c);
    return std::nullopt;
}

} // namespace reports::sales
