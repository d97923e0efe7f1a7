// The sales report selector's kinds run without widgets: the filters each
// kind shows, its query, title, headings and totals, or its printed design.

#include "SalesFixture.h"
#include "reportwindow/GridHelpers.h"
#include "printing/report/ReportRequest.h"
#include "../../printing/report/ReportTestHelpers.h"

using namespace reports::selector;
using reportwindow::ReportState;
using reportwindow::ruleText;

namespace {

using Kind = RunOutput::Kind;

// Runs the selector's kinds without a window and compares the grids, query rows and headings with
// figures worked from a few bills. A test stores bills, opens a model, chooses a kind and filters,
// and runs it; window and procedure kinds are carried out on a ReportState, while printed kinds
// are read through their query. Where a test picks from a list filled from the bills, such as
// voucher types, the bills are stored before open(). The last tests need no database: they apply
// the steps sums, partySubTotals and partyTotals straight to a small ReportGrid.
TEST_P(SalesSelectorTest, OpeningChoosesTheDayBookWithItsDefaults)
{
    auto m = open();
    EXPECT_EQ(m->key(), "Sales DayBook");
    EXPECT_EQ(m->from, QDate(2024, 4, 1));
    EXPECT_EQ(m->to, QDate(2024, 4, 30));
    EXPECT_EQ(m->list("cboSelect").texts, QStringList({"All", "Cash", "Credit"}));
    EXPECT_EQ(m->listText("cboSelect"), "All");
    EXPECT_EQ(m->caption("lblSelect"), "&MOP");
    EXPECT_EQ(m->listText("cboSalesMan"), "<All>");
    EXPECT_EQ(m->list("cboSalesMan").texts.value(1), "S-SANJU");
    EXPECT_EQ(m->listText("cboVoucherType"), "<All Vouchers>");
    EXPECT_EQ(m->caption("lblVoucherType"), "Voucher Type:");
    EXPECT_TRUE(m->visible("cboSalesMan"));
    EXPECT_FALSE(m->visible("txtItem"));
    EXPECT_FALSE(m->visible("lstSelect"));
    QStringList ticked, unticked;
    for (const auto& e : m->ticks) (e.selected ? ticked : unticked) << e.text;
    EXPECT_EQ(ticked, QStringList({"45", "30", "15", "8", "Rest"}));
    EXPECT_EQ(unticked, QStringList({"Credit"}));
}

// Every kind of the tree runs with the choices it needs: a report window
// with its title, or the named printed design with its heading; never an
// error box. A group node gives nothing.
TEST_P(SalesSelectorTest, EveryKindOfTheTreeRuns)
{
    // One set of data serves all the kinds: a cash bill with two items, a credit bill of a second
    // customer, a salesman on the first bill and a sales return.
    addSale({1, day, {{1, 5, 100, false, false, 10}, {2, 18, 100}}});
    Bill credit{2, day, {{2, 18, 50, true}}};
    credit.mop = "Credit";
    credit.party = kSouza;
    addSale(credit);
    setSalesman(1, kSalesman);
    db.exec("UPDATE tblSalesItem SET FREE = 1, MRP = 12");
    addReturnVoucher(1, day, 20);
    prompts->setStrict(true);
    struct Case {
        const char* key;
        Kind kind;
        const char* start;   // the title, or design "|" heading
    };
    // The texts are compared as beginnings, so a title may stop before its dates. An empty one
    // matches any caption; such a kind is checked for running without an error. Double blanks and
    // lone quotes are part of what the reports give and must stay.
    const std::vector<Case> cases = {
        {"Sales DayBook", Kind::Window, "Sales DayBook from 01-Apr-2024 To 30-Apr-2024"},
        {"Sales DayBook Condensed", Kind::Window, "Sales DayBook from 01-Apr-2024"},
        {"PresumptiveandExemptedSales", Kind::Printed, "rptPresumptiveDayBook|Medicinal & NonMedicinal Sales DayBook"},
        {"Sales Return DayBook", Kind::Printed, "rptSalesDayBook|Sales Returns DayBook from 01-Apr-2024"},
        {"Sales Return DayBook Detail", Kind::Window, "Sales Return DayBook Detail From 01-Apr-2024"},
        {"Sales DayBook Detail Customer", Kind::Printed, "rptSalesCustomer|Sales DayBook  Customer wise from"},
        {"Sales DayBook Detail Supplier", Kind::Printed, "rptSalesSupplier|Sales DayBook  Supplier wise from"},
        {"Sales DayBook Detail Area", Kind::Printed, "rptVATReport|SALES DAYBOOK AREA "},
        {"Sales Item wise", Kind::Printed, "rptSalesItemWise|Sales Item wise from 01-Apr-2024"},
        {"Sales Item wise Batch", Kind::Window, "Sales Item wise Batch  I1' FOR A PERIOD FROM"},
        {"Sales Item wise Summary", Kind::Printed, "rptSalesSupplier|Sales Item wise from"},
        {"Sales Item wise Summary Free", Kind::Printed, "rptSalesSupplier|Sales Item wise from"},
        {"Sales Item wise Summary Party", Kind::Window, "Sales Item wise Summary Party - Manufacturer From"},
        {"Sales Date wise Summary", Kind::Printed, "rptSalesSummaryDateWise|Date wise Sales Summary from"},
        {"Sales DayBook Credit Note", Kind::Window, "Sales DayBook Credit Note From 01-Apr-2024"},
        {"Category wise Summary", Kind::Window, "CATEGORY SALES OF 'CATEGORY : <ALL>' FOR A PERIOD FROM"},
        {"Category wise detail", Kind::Window, "CATEGORY SALES OF 'CATEGORY : <ALL>'"},
        {"MarketedBy Summary", Kind::Window, "Marketed By : <ALL>' FOR A PERIOD FROM"},
        {"Marketed wise detail", Kind::Window, "MarketedBy : <ALL>' FOR A PERIOD FROM"},
        {"Manufacturer wise Summary", Kind::Window, "MANUFACTURER SALES OF 'MANUFACTURER : <ALL>' FOR A PERIOD"},
        {"Manufacturer wise detail", Kind::Window, "MANUFACTURER SALES OF 'MANUFACTURER : <ALL>'"},
        {"Manufacturer wise Free", Kind::Window, "MANUFACTURER FREE SALES CUSTOMERS  FOR A PERIOD"},
        {"Manufacturer wise Monthly Analysis", Kind::Procedure, ""},
        {"FreeValue Report Party Marketed Wise", Kind::Printed,
         "rptmanufacturerWiseFreeCustomers| Free Value Report Party Marketed Wise  FOR A PERIOD"},
        {"Manufacturer MOP wise detail", Kind::Procedure, ""},
        {"Manufacture Area Sales Report", Kind::Window, "Manufacture Area Sales Report From 01-Apr-2024"},
        {"Manufacture Area Sales Customer Grouping Report", Kind::Window, "Manufacture Area Sales Report From"},
        {"Manufacture Area Sales Customer Grouping Summary", Kind::Window, "Manufacture Area Sales Report From"},
        {"Category Area sales Report", Kind::Window, "Category Area Sales Report From 01-Apr-2024"},
        {"Batch Sales Report", Kind::Window, "Batch Wise Sales Report From 01-Apr-2024 To 30-Apr-2024 <ALL>"},
        {"Salesman", Kind::Window, "SALESMAN SALES FOR A PERIOD FROM 01-Apr-2024 TO 30-Apr-2024"},
        {"Outstanding", Kind::Procedure, "Sales Outstanding Statement as on"},
        {"Customer Ledger", Kind::Procedure, ""},
        {"Top Customer", Kind::Printed, "rptTopCustomer|TOP CUSTOMERS 01-APR-2024 TO 30-APR-2024"},
        {"Top Sales Staff", Kind::Printed, "rptTopCustomer|TOP SALES STAFF 01-APR-2024"},
        {"InActive Customers", Kind::Window, "InActive Customers From 01-Apr-2024 To 30-Apr-2024"},
        {"Top selling Items of a Customer", Kind::Window, "Sales Item wise Summary Party - Manufacturer From"},
        {"Low volume Customer NoOfBills", Kind::Window, "Low volume Customer NoOfBills From 01-Apr-2024"},
        {"Low volume Customer SalesValue", Kind::Window, "Low volume Customer SalesValue From"},
        {"High volume Customer NoOfBills", Kind::Window, "High volume Customer NoOfBills From"},
        {"High volume Customer SalesValue", Kind::Window, "High volume Customer SalesValue From"},
        {"Ageing Analysis", Kind::Procedure, "SALES AGEING ANALYSIS ON"},
        {"GST Sales", Kind::Window, "GST SALES REPORT FROM 01-APR-2024 TO 30-APR-2024"},
        {"Sales Customer-Item", Kind::Window, "SALES DAYBOOK FROM 01-APR-2024 TO 30-APR-2024 <ALL>"},
        {"Sales DayBook Detail Tax", Kind::Window, "SALES DAYBOOK DETAIL TAX% WISE FROM 01-APR-2024"},
        {"TaxSplitDateWise", Kind::Procedure, "Tax Split-Up Sales Day Book FOR THE DATE "},
        {"TaxSplitSalesDayBook", Kind::Procedure, "Tax Split-Up of Sales FOR THE DATE "},
        {"Sales Tax Statement", Kind::Printed, "rptTaxStatement|TAX STATEMENT FOR THE MONTH OF  April.  2024"},
        {"Tax Per Wise", Kind::Window, "Tax Per Wise  FROM 01-Apr-2024 TO 30-Apr-2024"},
        {"Tax Split HSN Wise", Kind::Procedure, "TAX SPLIT-UP OF SALES with Bill No FOR THE DATE "},
        {"TaxSplit Summary with HSN", Kind::Procedure, "TAX SPLIT-UP OF SALES with Bill No"},
        {"TaxSplit Summary Item with HSN", Kind::Procedure, "TAX SPLIT-UP OF SALES with Bill No"},
        {"Sales Return DayBook GST", Kind::Printed, "rptSalesDayBook|Sales Returns DayBook from"},
        {"Sales Return DayBook Detail GST", Kind::Window, "Sales Return DayBook Detail From"},
        {"CustomerWiseTax", Kind::Procedure, "Sales Tax Report Customer RAVI MEDICALS TaxType <ALL>"},
    };
    auto m = open();
    // A node with a parent is a kind, one without is a group. Comparing the count with the table
    // makes a kind added to the tree fail here until it has a case.
    int kinds = 0;
    for (const auto& n : reports::sales::salesSelectorSpec().tree)
        if (!n.parent.isEmpty()) ++kinds;
    EXPECT_EQ(kinds, int(cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m->chooseKind(c.key);
        ASSERT_EQ(m->key(), c.key);
        // Kinds not named in boxKinds need no box. The others get both a text and an id, since a
        // text without an id is refused, as AnEmptyBoxRefusesWithItsMessage shows.
        const auto box = reports::sales::salesSelectorSpec().boxKinds.value(c.key, BoxKind::None);
        if (box == BoxKind::Item) {
            m->boxText = "I1";
            m->boxTag = "1";
        } else if (box == BoxKind::Customer) {
            m->boxText = "RAVI MEDICALS";
            m->boxTag = QString::number(kParty);
        } else if (box == BoxKind::Supplier) {
            m->boxText = "PHARMA DIST";
            m->boxTag = QString::number(kSupplier);
        }
        const RunOutput out = run(*m);
        // The kind decides which part of the output is read below, so a wrong one stops the test.
        ASSERT_EQ(int(out.kind), int(c.kind));
        if (out.kind == Kind::Printed) {
            // parts[0] is the design's name and parts[1] the start of its heading.
            const QStringList parts = QString(c.start).split('|');
            EXPECT_EQ(out.printed.design, parts[0]);
            EXPECT_TRUE(heading(out).startsWith(parts[1])) << heading(out).toStdString();
            // A printed output is only SQL until it is read. Reading the parent rows, and then
            // those of the children, is what proves that the queries run.
            EXPECT_NO_THROW(printedRows(out));
            for (const auto& ch : out.printed.children) EXPECT_NO_THROW(db.rows(ch.sql, ch.values));
            continue;
        }
        ReportState s;
        EXPECT_TRUE(into(out, s));
        // The error text is checked apart from the result of into(), so an error left on the state
        // is also caught.
        EXPECT_TRUE(s.lastError.isEmpty()) << s.lastError.toStdString();
        EXPECT_TRUE(s.caption.startsWith(c.start)) << s.caption.toStdString();
        EXPECT_GE(s.grid.rows(), 1);
    }
    for (const char* group : {"Sales Reports", "Customer Analysis", "Sales Tax Reports"}) {
        m->chooseKind(group);
        EXPECT_EQ(int(run(*m).kind), int(Kind::Nothing)) << group;
    }
    // Neither a kind nor a group may have shown a prompt on the way.
    EXPECT_EQ(prompts->texts(), QStringList());
}

TEST_P(SalesSelectorTest, DayBookCountsEstimatesOnlyWhenChosen)
{
    addSale({1, day, {{1, 5, 100}}, "Sales"});
    addSale({2, day, {{1, 5, 100}}, "SalesCash"});
    addSale({3, day, {{1, 5, 100}}, "Estimate"});
    auto m = open();
    // All vouchers gives 2, the Sales and the SalesCash bill; the estimate appears when it is
    // picked by name. Sales gives 1, so the filter compares the whole word and does not take
    // SalesCash as well.
    const std::vector<std::pair<QString, int>> cases = {{"<All Vouchers>", 2}, {"Estimate", 1}, {"Sales", 1}};
    for (const auto& [kind, bills] : cases) {
        SCOPED_TRACE(kind.toStdString());
        pick(*m, "cboVoucherType", kind);
        ReportState s;
        ASSERT_TRUE(into(run(*m), s));
        int n = 0;
        // Column 2 holds the bill number, S1 to S3 here, which tells bill rows from the rule,
        // total and empty rows.
        for (int r = 1; r < s.grid.rows(); ++r)
            if (s.grid.text(r, 2).startsWith("S")) ++n;
        EXPECT_EQ(n, bills);
    }
}

TEST_P(SalesSelectorTest, DayBookHeadingsAndTotals)
{
    addSale({1, day, {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 100});
    addSale({2, day.addDays(1), {{1, 5, 200}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 250.5});
    auto m = open();
    ReportState s;
    const RunOutput out = run(*m);
    EXPECT_TRUE(out.toggled);
    ASSERT_TRUE(into(out, s));
    const auto& g = s.grid;
    EXPECT_EQ(rowText(g, 0), "|InvDate|InvNo|Party|MOP|Discount|Ot.Expense|Tax|Med-Tax|BillAmt");
    EXPECT_EQ(g.text(1, 1), "10-Apr-2024");
    EXPECT_EQ(g.text(1, 2), "S1");
    // "Total:" in the first column shown (column 0 is hidden).
    const int total = rowOf(g, 1, "Total:");
    ASSERT_GT(total, 0);
    // Adds the bill amounts, 100 + 250.50, and not the line amounts, which would give 300.
    EXPECT_EQ(g.text(total, 9), "350.50");
    // Row data 100 marks the total row; sales_paper_test.cpp finds the row by this mark.
    EXPECT_EQ(g.rowData(total), 100);
    EXPECT_EQ(s.displayType, "Sales Report_DayBook");
    EXPECT_EQ(g.colWidth(0), 0);
    // Column 4 is MOP. It keeps its heading and its place, so the column numbers after it do not
    // move, but it is not shown.
    EXPECT_EQ(g.colWidth(4), 0);

    // An empty period: headings, rule, "Total:" with zeros, rule, empty row.
    m->from = m->to = QDate(2024, 5, 1);
    ReportState e;
    ASSERT_TRUE(into(run(*m), e));
    ASSERT_EQ(e.grid.rows(), 5);
    EXPECT_EQ(e.grid.text(1, 1), ruleText());
    EXPECT_EQ(e.grid.text(2, 1), "Total:");
    EXPECT_EQ(e.grid.text(2, 9), "0.00");
    EXPECT_EQ(e.grid.text(3, 1), ruleText());
    EXPECT_EQ(rowText(e.grid, 4), "");
}

TEST_P(SalesSelectorTest, AnEmptyBoxRefusesWithItsMessage)
{
    auto m = open();
    const std::vector<std::pair<QString, QString>> cases = {
        {"Sales DayBook Detail Customer", "Select a Customer"},
        {"Sales DayBook Detail Supplier", "Select a Supplier"},
        {"Customer Ledger", "Select a Customer"},
        {"Sales Item wise", "Select an item"},
        {"Sales Item wise Batch", "Select an item"},
    };
    for (const auto& [key, text] : cases) {
        SCOPED_TRACE(key.toStdString());
        m->chooseKind(key);
        m->boxText = "typed";   // a text without a chosen id
        const RunOutput out = run(*m);
        // The id decides, not the text: with "typed" in the box and nothing chosen, the kind must
        // stop with a message instead of running a query.
        EXPECT_EQ(int(out.kind), int(Kind::Refused));
        EXPECT_EQ(out.message, text);
        EXPECT_EQ(int(out.icon), int(ui::Icon::Information));
    }
}

// The Salesman kind uses cboVoucherType for areas. On the way back the list must be filled again
// as well as renamed, or an area would stand where the day book expects a voucher type.
TEST_P(SalesSelectorTest, AfterSalesmanTheDayBookOffersVoucherKindsAgain)
{
    addSale({1, day, {{1, 5, 100}}, "Sales"});
    addSale({2, day, {{1, 5, 100}}, "SalesCredit"});
    auto m = open();
    m->chooseKind("Salesman");
    EXPECT_EQ(m->caption("lblVoucherType"), "Area:");
    EXPECT_TRUE(m->list("cboVoucherType").texts.contains("MG ROAD"));
    m->chooseKind("Sales DayBook");
    EXPECT_EQ(m->caption("lblVoucherType"), "Voucher Type:");
    // The list offers the voucher types of the stored bills, after the entry for all.
    EXPECT_EQ(m->list("cboVoucherType").texts, QStringList({"<All Vouchers>", "Sales", "SalesCredit"}));
    pick(*m, "cboVoucherType", "SalesCredit");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s));
    EXPECT_EQ(s.grid.text(1, 2), "S2");
    // The rule follows at once, so S1, whose type is Sales, was left out.
    EXPECT_EQ(s.grid.text(2, 2), ruleText());
}

TEST_P(SalesSelectorTest, SalesmanSumsAndCommission)
{
    addSale({1, day, {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 1000});
    addSale({2, day.addDays(1), {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kSouza, "Cash", 500});
    // This bill is given to SANJU below, so that its 900 would show in his sum if cancelled bills
    // counted.
    addSale({3, day, {{1, 5, 100}}, "Sales", 1, "GST", "GSTR1 B2B", kParty, "Cash", 900});   // cancelled
    db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode, EmpFname) VALUES (8, 'T', 'TOM')");
    addSale({4, day, {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 40});
    for (qint64 i : {1, 2, 3}) setSalesman(i, kSalesman);
    setSalesman(4, 8);
    auto m = open();
    m->chooseKind("Salesman");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s));
    EXPECT_EQ(rowText(s.grid, 0), "SalesMan|Amount|Commission");
    // 1000 + 500 is 1500, and 2 percent of it is 30. With the cancelled 900 the row would read
    // 2400.00 and 48.00.
    EXPECT_EQ(rowText(s.grid, 1), "SANJU-S|1500.00|30.00");
    EXPECT_EQ(rowText(s.grid, 2), "TOM-T|40.00");   // no percentage: an empty cell

    // An area filters by the customers' area; a salesman lists his days.
    pick(*m, "cboVoucherType", "D'Souza Nagar");
    // This list shows the name alone, while cboSalesMan shows the code first, as S-SANJU.
    pick(*m, "cboSelect", "SANJU");
    ReportState d;
    ASSERT_TRUE(into(run(*m), d));
    EXPECT_EQ(rowText(d.grid, 0), "SalesMan|InvDate|Amount|Commission");
    // Of his bills only the second belongs to the customer of that area: 500, with 2 percent
    // giving 10.
    EXPECT_EQ(rowText(d.grid, 1), "SANJU-S|11-Apr-2024|500.00|10.00");
    EXPECT_TRUE(d.grid.mergeColumn0);
}

TEST_P(SalesSelectorTest, GstSalesShowsZeroForMissingValues)
{
    addSale({1, day, {{1, 5, 100}}});
    // Neither value is known now. The report must show 0 in columns 5 and 6, not an empty cell.
    db.exec("UPDATE tblSales SET taxable = NULL, Nontaxable = NULL");
    auto m = open();
    m->chooseKind("GST Sales");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s));
    EXPECT_EQ(s.grid.text(0, 5), "NonMedicine");
    EXPECT_EQ(s.grid.text(1, 5), "0");
    EXPECT_EQ(s.grid.text(1, 6), "0");
    // The party's name and area share one cell, with a blank between them.
    EXPECT_EQ(s.grid.text(1, 2), "RAVI MEDICALS MG ROAD");
}

TEST_P(SalesSelectorTest, AreaAndBatchLists)
{
    addSale({1, day, {{1, 5, 100, false, false, -1, "B1"}}});
    Bill souza{2, day, {{1, 5, 40, false, false, -1, "B2"}}};
    souza.party = kSouza;
    addSale(souza);
    auto m = open();
    m->chooseKind("Sales DayBook Detail Area");
    EXPECT_EQ(m->listText("cboSelect"), "<ALL>");
    pick(*m, "cboSelect", "D'Souza Nagar");
    RunOutput out = run(*m);
    auto rows = printedRows(out);
    // Only the bill of SOUZA STORES is left. The apostrophe in the area's name must not break the
    // query.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toText(rows[0]["VchNo"]), "S2");
    // The heading is put in capitals as a whole, the area's name included.
    EXPECT_TRUE(heading(out).startsWith("SALES DAYBOOK AREA D'SOUZA NAGAR FROM 01-APR-2024"));

    m->chooseKind("Batch Sales Report");
    // The batches come from the bills' lines, B1 from the first bill and B2 from the second.
    EXPECT_EQ(m->list("cboSelect").texts, QStringList({"<ALL>", "B1", "B2"}));
    EXPECT_EQ(m->listText("cboSelect"), "<ALL>");
    ReportState all;
    ASSERT_TRUE(into(run(*m), all));
    EXPECT_EQ(all.grid.text(1, 4), "B1");
    EXPECT_EQ(all.grid.text(2, 4), "B2");
    pick(*m, "cboSelect", "B1");
    ReportState one;
    ASSERT_TRUE(into(run(*m), one));
    EXPECT_EQ(one.grid.text(1, 4), "B1");
    // The rule stands right after B1, so the row for B2 is gone.
    EXPECT_EQ(one.grid.text(2, 1), ruleText());
}

TEST_P(SalesSelectorTest, DateWiseSummaryCountsBillsAndReturns)
{
    // Three lines on one bill: a count of joined lines instead of bills would give 4 for the day,
    // not 2.
    addSale({1, day, {{1, 5, 100}, {2, 18, 100}, {1, 5, 10}}, "Sales"});
    addSale({2, day, {{1, 5, 100}}, "SalesCash"});
    addSale({3, day.addDays(1), {{1, 5, 100}}, "Estimate"});
    addReturnVoucher(1, day, 20);
    auto m = open();
    m->chooseKind("Sales Date wise Summary");
    const auto rows = printedRows(run(*m));
    // One row for 10 April. The estimate is alone on the 11th, so that day must give no row at
    // all.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toInt(rows[0]["SalesCount"]), 2);
    EXPECT_EQ(db::toInt(rows[0]["SRCount"]), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0]["Returns"]), 20);
}

TEST_P(SalesSelectorTest, DetailTaxCountsEachBillOnce)
{
    // The two lines add up to 1000 and the bill amount is 1180. Joining the bill to its lines and
    // adding its amount for both would give 2360.
    Bill b{1, day, {{1, 5, 400}, {2, 18, 600}}};
    b.billAmt = 1180;
    addSale(b);
    auto m = open();
    m->chooseKind("Sales DayBook Detail Tax");
    EXPECT_EQ(m->caption("lblSalesMan"), "MOP:");
    EXPECT_EQ(m->caption("lblSelect"), "Tax:");
    ReportState s;
    const RunOutput out = run(*m);
    ASSERT_TRUE(into(out, s));
    const int total = rowOf(s.grid, 0, "Total:");
    ASSERT_GT(total, 0);
    EXPECT_EQ(s.grid.text(total, 24), "1180.00");
    EXPECT_EQ(s.grid.text(0, 24), "BillAmount");
    EXPECT_TRUE(s.caption.contains("Voucher Type : <All Vouchers>, Mode of Payment : All , Tax Type : <ALL>"));

    // The shown "Tax:" list applies.
    pick(*m, "cboSelect", "GST");
    // run() is called twice, for the text and for its values. The model does not change in
    // between, so the two belong together. The query is read directly, as the number of bills
    // found is all that matters here.
    EXPECT_EQ(db.rows(run(*m).query.parent.sql, run(*m).query.parent.params).size(), 1u);
    // The choice in the model is still GST, so a bill turned to VAT must drop out.
    db.exec("UPDATE tblSales SET TaxType = 'VAT'");
    EXPECT_EQ(db.rows(run(*m).query.parent.sql, run(*m).query.parent.params).size(), 0u);
}

TEST_P(SalesSelectorTest, CancelledBillsAreNoSales)
{
    addSale({1, day, {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 100});
    addSale({2, day, {{1, 5, 100}}, "Sales", 1, "GST", "GSTR1 B2B", kParty, "Cash", 500});
    setSalesman(1, kSalesman);
    setSalesman(2, kSalesman);
    auto m = open();
    for (const char* key : {"Top Customer", "Top Sales Staff"}) {
        SCOPED_TRACE(key);
        m->chooseKind(key);
        const auto rows = printedRows(run(*m));
        // Both bills have the same customer and salesman, so either kind gives one row. Counting
        // the cancelled bill would make its amount 600.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(db::toDouble(rows[0]["Amount"]), 100);
    }
    // The volume kinds count the period's live bills.
    addSale({3, day.addMonths(2), {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 70});
    m->chooseKind("High volume Customer SalesValue");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s));
    EXPECT_EQ(rowText(s.grid, 1), "RAVI MEDICALS|MG ROAD|1|100");
    // InActive: the customer without a bill in the period, with its earlier sales.
    m->chooseKind("InActive Customers");
    ReportState i;
    ASSERT_TRUE(into(run(*m), i));
    EXPECT_GT(rowOf(i.grid, 0, "SOUZA STORES"), 0);
    // rowOf gives -1 when the text is not found: this customer has a live bill in April and so is
    // not inactive.
    EXPECT_EQ(rowOf(i.grid, 0, "RAVI MEDICALS"), -1);
}

TEST_P(SalesSelectorTest, PrintedCustomerDayBook)
{
    addSale({1, day, {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 105});
    // A bill of another customer, which the chosen id must keep out.
    addSale({2, day, {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kSouza, "Cash", 50});
    auto m = open();
    m->chooseKind("Sales DayBook Detail Customer");
    EXPECT_EQ(m->caption("lblitem"), "Cust&omer");
    m->boxText = "RAVI MEDICALS";
    m->boxTag = QString::number(kParty);
    const RunOutput out = run(*m);
    EXPECT_EQ(out.printed.design, "rptSalesCustomer");
    EXPECT_EQ(heading(out), "Sales DayBook  Customer wise from 01-Apr-2024 To 30-Apr-2024\r\n Customer : RAVI MEDICALS");
    const auto rows = printedRows(out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toText(rows[0]["InvNo"]), "S1");
    // 105 is the bill amount; the line amount is 100.
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0]["Amount"]), 105);

    // On paper, through the printed report engine.
    if (!testreport::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    QString error;
    auto doc = printing::report::prepareReport(db, out.printed, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    QTemporaryDir folder;
    const QString text = testreport::pdfPages(*doc, folder.path()).join('\n');
    // (the text reader shows the heading's two blanks as one)
    EXPECT_TRUE(text.contains("Sales DayBook Customer wise from 01-Apr-2024 To 30-Apr-2024")) << text.toStdString();
    EXPECT_TRUE(text.contains("Customer : RAVI MEDICALS")) << text.toStdString();
    // Date, number and amount must stand on one printed line, not just somewhere in the text.
    EXPECT_TRUE(testreport::lineWith(text, {"10-Apr-2024", "S1", "105.00"}).size() > 0) << text.toStdString();
}

TEST_P(SalesSelectorTest, SupplierKindReadsTheSuppliersManufacturers)
{
    // Item 3 is of manufacturer 2, which is not among the supplier's MnfIds, so its line must not
    // be listed although it is on the same bill.
    addItem(3, "3006", 12, 0, 91, 2);
    addSale({1, day, {{1, 5, 100}, {3, 12, 100}}});
    auto m = open();
    m->chooseKind("Sales DayBook Detail Supplier");
    m->boxText = "PHARMA DIST";
    m->boxTag = QString::number(kSupplier);
    auto rows = printedRows(run(*m));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toText(rows[0]["ItemName"]), "ITEM 1");
    db.exec("UPDATE tblLedger SET MnfIds = NULL WHERE LID = ?", {kSupplier});
    // A supplier without manufacturers gets nothing. Leaving the filter out in this case would
    // list all the items sold.
    EXPECT_TRUE(printedRows(run(*m)).empty());
}

// The item and category summaries total the lines per item before grouping:
// their figures are the plain sums over the live lines, two items of one
// name make one row whose rate is the average over all their lines.
TEST_P(SalesSelectorTest, SummariesMatchPlainSumsOverTheLines)
{
    addItem(3, "3004", 5, 1, 91, 91);
    // Items 1 and 3 now share a name but keep their own ids, so a report that grouped by id alone
    // would show two rows for them.
    db.exec("UPDATE tblItemMaster SET ItemName = 'ITEM 1' WHERE ItemID = 3");
    // The second line sells 2 for 50, so its rate is 25; the others have a quantity of 1, and
    // their rate equals their amount.
    addSale({1, day, {{1, 5, 100}, {3, 5, 50, false, false, -1, "B1", 2}, {3, 5, 30}}});
    addSale({2, day, {{2, 18, 200}}, "SalesCash"});
    addSale({3, day, {{1, 5, 999}}, "Sales", 1});
    addSale({4, day, {{1, 5, 77}}, "Estimate"});
    // The live lines, read without any grouping step: cancelled bills and estimates are left out
    // here as the reports must leave them out.
    const QString live = " FROM tblSalesItem si JOIN tblSales s ON s.InvId = si.InvID JOIN tblItemMaster i ON "
                         "i.ItemID = si.ItemId WHERE s.Cancelled = 0 AND s.VchType <> 'Estimate'";
    auto m = open();
    m->chooseKind("Sales Item wise Summary");
    const auto rows = printedRows(run(*m));
    ASSERT_EQ(rows.size(), 2u);
    // The blank at the end is part of the name as the query returns it.
    EXPECT_EQ(db::toText(rows[0]["ItemName"]), "ITEM 1 ");
    const auto one = db.rows("SELECT SUM(si.Amount), AVG(si.Rate), SUM(si.Qty)" + live + " AND i.ItemName = 'ITEM 1'");
    EXPECT_NEAR(db::toDouble(rows[0]["Amount"]), db::toDouble(one[0][0]), 1e-9);
    EXPECT_NEAR(db::toDouble(rows[0]["Rate"]), db::toDouble(one[0][1]), 1e-9);
    // The average runs over the three lines and is about 51.67. Averaging per item first and then
    // over the two items would give (100 + 27.5) / 2 = 63.75.
    EXPECT_NEAR(db::toDouble(rows[0]["Rate"]), (100 + 25 + 30) / 3.0, 1e-9);
    EXPECT_NEAR(db::toDouble(rows[0]["Qty"]), 4, 1e-9);
    double total = 0;
    for (const auto& r : rows) total += db::toDouble(r["Amount"]);
    EXPECT_NEAR(total, db::toDouble(db.scalar("SELECT SUM(si.Amount)" + live)), 1e-9);

    m->chooseKind("Category wise Summary");
    reportwindow::ReportState st;
    st.db = db;
    ASSERT_TRUE(into(run(*m), st));
    EXPECT_EQ(st.grid.text(1, 0), "TABLETS");
    // All items are in one category, so its row must equal the sum of the four live lines, 100 +
    // 50 + 30 + 200 = 380. The figure is read from grid text, hence the wider tolerance.
    EXPECT_NEAR(st.grid.text(1, 4).toDouble(), db::toDouble(db.scalar("SELECT SUM(si.Amount)" + live)), 1e-6);
    // Again an average over lines: (100 + 25 + 30 + 200) / 4 = 88.75.
    EXPECT_NEAR(st.grid.text(1, 3).toDouble(), db::toDouble(db.scalar("SELECT AVG(si.Rate)" + live)), 1e-6);
}

// area_day_book_print_test.cpp also adds a test to this suite and has no such line of its own.
VARNOK_DB_TEST(SalesSelectorTest);

// Party sub-totals and party totals on a grid as the sums leave it.
TEST(SalesGridSteps, PartySubTotalsStandBeforeEachNewParty)
{
    reportwindow::ReportGrid g;
    g.setCols(7);
    g.reset(3);
    const QStringList rows[] = {{"A", "N", "item1", "1", "0", "10"}, {"A", "N", "item2", "1", "0", "20"},
                                {"B", "S", "item3", "1", "0", "5"}};
    // Row 0 is for headings, so the data goes into rows 1 to 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) g.setText(r + 1, c, rows[r][c]);
    sums({3, 4, 5})(g);
    // Adds column 5 for each party and writes the sub-total into column 6. It runs after sums, on
    // the figures and closing rows that sums has left in the grid.
    partySubTotals(5, 6)(g);
    QStringList out;
    for (int r = 1; r < g.rows(); ++r) {
        QStringList cells;
        // Empty cells at the end of a row are dropped below, so the expected texts need not carry
        // them.
        for (int c = 0; c < g.cols(); ++c) cells << g.text(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        out << cells.join('|');
    }
    ASSERT_GE(out.size(), 7);
    EXPECT_EQ(out[0], "A|N|item1|1.00|0|10.00");
    // The party's first two columns are cleared on its second row, so the name stands once above
    // its items.
    EXPECT_EQ(out[1], "||item2|1.00|0|20.00");
    EXPECT_EQ(out[2], "||||Sub Total : ||30.00");
    EXPECT_EQ(out[3], "B|S|item3|1.00|0|5.00");
    // The last party has no new party after it, so its sub-total must come before the closing rule
    // instead.
    EXPECT_EQ(out[4], "||||Sub Total : ||5.00");
    EXPECT_EQ(g.text(6, 0), ruleText());
    EXPECT_TRUE(g.cell(3, 6).bold);
}

// Where the report opens after the sub-totals: at the last sub-total row
// ("Top selling Items of a Customer"), or at row 1; removing the first
// sub-total row keeps the top row on its sub-total.
TEST(SalesGridSteps, PartySubTotalsSetTheTopRow)
{
    const struct { QStringList parties; bool eachToTop; int topRow; } cases[] = {
        {{"A", "A", "B"}, true, 5},   // rows: A, A, sub-total, B, sub-total (row 5), rule
        {{"A", "A", "B"}, false, 1},
        {{"A", "A", "A"}, true, 4},   // one party: its sub-total before the rule
        {{"A", "B", "C"}, true, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parties.join(',').toStdString() + (c.eachToTop ? " to top" : ""));
        reportwindow::ReportGrid g;
        g.setCols(7);
        g.reset(3);
        for (int r = 0; r < 3; ++r) {
            g.setText(r + 1, 0, c.parties[r]);
            g.setText(r + 1, 5, "10");
        }
        sums({5})(g);
        partySubTotals(5, 6, c.eachToTop)(g);
        // With the parties A, B and C, data and sub-totals take turns from row 1, which puts the
        // last sub-total in row 6. Without eachToTop the view stays at row 1.
        EXPECT_EQ(g.topRow, c.topRow);
        if (c.eachToTop) {
            EXPECT_EQ(g.text(c.topRow, 4), "Sub Total : ");
            // The rule directly below proves that this is the last sub-total and not an earlier
            // one.
            EXPECT_EQ(g.text(c.topRow + 1, 0), ruleText());
        }
    }
}

TEST(SalesGridSteps, PartyTotalsOnTheLastRowOfEachParty)
{
    reportwindow::ReportGrid g;
    g.setCols(3);
    g.reset(3);
    const QStringList rows[] = {{"A", "10"}, {"A", "20"}, {"B", "5"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) g.setText(r + 1, c, rows[r][c]);
    // Adds column 1 for each party and writes the total into column 2. No rows are inserted, so
    // the row numbers below are those of the data.
    partyTotals(1, 2)(g);
    EXPECT_EQ(g.text(1, 0), "A");
    // The repeated name is cleared, although the total of A stands on this row.
    EXPECT_EQ(g.text(2, 0), "");
    EXPECT_EQ(g.text(1, 2), "");
    // 10 + 20, without decimals: sums has not run on this grid.
    EXPECT_EQ(g.text(2, 2), "30");
    EXPECT_EQ(g.text(3, 0), "B");
}

} // namespace
