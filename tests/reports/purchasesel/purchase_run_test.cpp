// The purchase report selector's kinds run without widgets: what each kind
// shows and fills, the date type, the filters, the queries' rows and totals,
// and the printed designs loaded with their rows.

#include "PurchaseFixture.h"
#include "reportwindow/GridHelpers.h"
#include "../../printing/report/ReportTestHelpers.h"

#include <QTemporaryDir>

using namespace reports::selector;
using printing::report::DataRow;
using reportwindow::ReportState;

namespace {

using Kind = RunOutput::Kind;

// All three lie inside the login range, so a bill leaves a report by date only where a test gives
// it a stock date in May.
const QDate kApr5{2024, 4, 5}, kApr10{2024, 4, 10}, kApr20{2024, 4, 20};

// One model is walked through the kinds in a fixed order, and several checks are about what the
// kind before left behind, so the steps cannot be reordered.
TEST_P(PurchaseSelectorTest, OpeningAndTheFiltersOfEachKind)
{
    auto m = open();
    EXPECT_EQ(m->key(), "Purchase DayBook");
    EXPECT_EQ(m->from, QDate(2024, 4, 1));
    EXPECT_EQ(m->to, QDate(2024, 4, 30));
    EXPECT_EQ(m->list("cboVchType").texts, QStringList({"<All Vouchers>", "Purchase", "Sales"}));
    EXPECT_EQ(m->listText("cboVchType"), "<All Vouchers>");
    EXPECT_EQ(m->list("cboDateType").texts, QStringList({"Invoice Date", "Stock Date"}));
    EXPECT_EQ(m->listText("cboDateType"), "Invoice Date");
    EXPECT_TRUE(m->visible("dtpFrom"));
    EXPECT_TRUE(m->visible("cboDateType"));
    for (const char* hidden : {"cboVchType", "txtItem", "cboCategory", "lstSelect"}) EXPECT_FALSE(m->visible(hidden)) << hidden;

    // The manufacturer and composition lists offer no "all" entry.
    m->chooseKind("Purchase DayBook Mfg");
    EXPECT_EQ(m->caption("lblCategory"), "MfgName");
    EXPECT_EQ(m->list("cboCategory").texts, QStringList({"ALPHA", "BETA"}));
    EXPECT_EQ(m->listText("cboCategory"), "ALPHA");
    m->chooseKind("Composition Wise Purchase Analysis");
    EXPECT_EQ(m->caption("lblCategory"), "Composition Wise:");
    // ZINC belongs to the inactive item 3, so the list is not limited to items still sold.
    EXPECT_EQ(m->list("cboCategory").texts, QStringList({"O'Neil's Syrup", "PARACETAMOL", "ZINC"}));
    EXPECT_EQ(m->listText("cboCategory"), "O'Neil's Syrup");

    // "DayBook Bills" has no filter set: the category list stays.
    m->chooseKind("Purchase Category wise");
    EXPECT_EQ(m->caption("LBLvCHtYPE"), "Category");
    EXPECT_EQ(m->list("cboVchType").texts.value(0), "<All>");
    EXPECT_TRUE(m->list("cboVchType").texts.contains("SYRUPS"));
    EXPECT_EQ(m->listText("cboVchType"), "<All>");
    // Relies on the category kind chosen just before: the list and caption seen here are the ones
    // it set.
    m->chooseKind("DayBook Bills");
    EXPECT_TRUE(m->visible("cboVchType"));
    EXPECT_EQ(m->caption("LBLvCHtYPE"), "Category");

    // A kind with a filter set empties the box; the date type stays as chosen.
    m->choose("cboDateType", 1);
    // The date type was switched to "Stock Date" first, so the later check shows that changing
    // kinds twice did not reset it.
    m->chooseKind("Purchase Item wise");
    EXPECT_EQ(m->caption("lblitem"), "Item &Name");
    m->boxText = "I1";
    m->boxTag = "1";
    // An empty box is the pair of no text and tag "0"; both have to be reset, or the item id would
    // be read as a supplier's.
    m->chooseKind("Supplier Ledger");
    EXPECT_EQ(m->boxText, "");
    EXPECT_EQ(m->boxTag, "0");
    EXPECT_EQ(m->caption("lblitem"), "Su&ppllier:");
    EXPECT_EQ(m->listText("cboDateType"), "Stock Date");

    // The category split keeps the caption the manufacturer kind left.
    m->chooseKind("Purchase DayBook Mfg");
    // Only the caption is left over. The list itself is filled afresh, with "<All>" in front,
    // which the manufacturer list lacks.
    m->chooseKind("TaxSplitDateCategory");
    EXPECT_EQ(m->caption("lblCategory"), "MfgName");
    EXPECT_EQ(m->caption("LBLvCHtYPE"), "Tax Type:");
    EXPECT_EQ(m->list("cboCategory").texts.value(0), "<All>");
    m->chooseKind("Supplier Tax Statement");
    EXPECT_TRUE(m->visible("txtItem"));
    EXPECT_TRUE(m->visible("cboVchType"));
    EXPECT_EQ(m->caption("lblitem"), "Sup&plier");
}

// Every kind of the tree runs with the choices it needs: a report window
// with its title, or the named printed design loaded with its rows; never an
// error box. Group nodes give nothing.
TEST_P(PurchaseSelectorTest, EveryKindOfTheTreeRuns)
{
    // Bill 1 holds an item of ALPHA and the item of the first composition, the entries those two
    // lists open on, so the kinds without an "all" entry find rows too.
    purchase(1, kApr5, kApr5, {{1, 12, 100}, {2, 18, 200}});
    purchase(2, kApr10, kApr10, {{3, 5, 50}}, "GST", "GSTR2 B2C", kOther);
    purchaseReturn(1, kApr10, 30, "Cash");
    prompts->setStrict(true);
    // For a printed kind, start packs two expectations into one string: "rptPurchaseBill|Day Book
    // Bills" means that design with a heading beginning with those words.
    struct Case {
        const char* key;
        Kind kind;
        const char* start;   // the title, or design "|" heading
    };
    // Titles are compared by their beginning, so an entry may stop early where the rest of the
    // text adds nothing to the check.
    const std::vector<Case> cases = {
        {"Purchase DayBook", Kind::Printed, "rptPurchaseDayBook|Purchase DayBook from 01-Apr-2024 To 30-Apr-2024"},
        {"Purchase DayBook Mfg", Kind::Printed,
         "rptPurchaseItemDetail|Purchase DayBook from 01-Apr-2024 To 30-Apr-2024 Manufacturer : ALPHA"},
        {"DayBook Bills", Kind::Printed, "rptPurchaseBill|Day Book Bills"},
        {"PresumptiveandExemptedPurchase", Kind::Printed,
         "rptPresumptiveDayBook|Medicinal and Non-Medicinal Purchase DayBook \r\n from 01-Apr-2024"},
        {"Purchase Return DayBook", Kind::Printed, "rptSalesDayBook|Purchase Returns DayBook from 01-Apr-2024"},
        {"Purchase Return DayBook Detail", Kind::Window, "Purchase Return DayBook Detail From 01-Apr-2024 To 30-Apr-2024"},
        {"Purchase DayBook Detail", Kind::Printed, "rptPurchaseDaybookDetail|Purchase DayBook Detail from 01-Apr-2024"},
        {"Purchase DayBook Detail Supplier", Kind::Printed,
         "rptPurchaseDaybookDetail|Purchase DayBook from 01-Apr-2024 To 30-Apr-2024\r\n Supplier : PHARMA DIST"},
        {"Purchase Category wise", Kind::Printed,
         "rptPurchaseCategory|Purchase DayBook from 01-Apr-2024 To 30-Apr-2024\r\n Category : <All>"},
        {"Category Wise Detail", Kind::Window, "Purchase Category wise Detail"},
        {"Purchase MarketedBy Summary", Kind::Procedure, "MarketedBy PURCHASE SUMMARY FROM 01-Apr-2024 TO 30-Apr-2024"},
        {"MarketedBy Detail", Kind::Procedure, "MarketedBy PURCHASE FROM 01-Apr-2024 TO 30-Apr-2024"},
        {"Manufacturer Wise Detail", Kind::Procedure, "MANUFACTURER PURCHASE FROM 01-Apr-2024 TO 30-Apr-2024"},
        {"Manufacturer Wise Summary", Kind::Procedure, "MANUFACTURER PURCHASE SUMMARY FROM 01-Apr-2024"},
        {"Purchase Item wise", Kind::Printed, "rptPurchaseItemWise|Purchase Item wise from 01-Apr-2024 To 30-Apr-2024"},
        {"Composition Wise Purchase Analysis", Kind::Printed, "rptCompositionWise|Composition Wise Purchase Analysis from 01-Apr-2024 To 30-Apr-2024"},
        {"Supplier Ledger", Kind::Procedure, ""},
        {"GSTPurchase", Kind::Window, "Purchase DayBook GST from 01-Apr-2024 To 30-Apr-2024"},
        {"SupplierTaxStatement", Kind::Window, "Supplier Tax Statement from 01-Apr-2024 To 30-Apr-2024"},
        {"HSNCODE Wise Report", Kind::Window, "HSNCODE Wise Report from 01-Apr-2024 To 30-Apr-2024"},
        {"TaxSplitDateWise", Kind::Procedure, "TAX SPLIT-UP OF PURCHASE FOR THE DATE \r\nFROM 01-Apr-2024"},
        {"TaxSplitDayBook", Kind::Procedure, "Tax Split-Up Purchase Day Book FOR THE DATE \r\nFROM 01-Apr-2024"},
        {"TaxSplitDateCategory", Kind::Procedure, "Purchase Tax Split Date "},
        {"Purchase Tax Statement", Kind::Procedure, "Purchase Tax Statement From : 01-Apr-2024 To : 30-Apr-2024 <All>"},
        {"Tax Split HSN Wise", Kind::Procedure, "TAX SPLIT-UP OF Purchase with Bill No FOR THE DATE \r\nFROM"},
        {"Supplier Tax Statement", Kind::Procedure, "Purchase Tax Report Supplier PHARMA DIST Tax Mode <All>"},
    };
    const auto& spec = reports::purchasesel::purchaseSelectorSpec();
    QStringList treeKinds, caseKinds;
    // Nodes with a parent are the reports, the others are groups. Comparing the sorted keys with
    // the table makes the test fail when a kind is added to the tree without a case here.
    for (const auto& n : spec.tree)
        if (!n.parent.isEmpty()) treeKinds << n.key;
    for (const Case& c : cases) caseKinds << c.key;
    treeKinds.sort();
    caseKinds.sort();
    EXPECT_EQ(treeKinds, caseKinds);
    auto m = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m->chooseKind(c.key);
        // Kinds without an entry in boxKinds need no box. The box is filled after chooseKind,
        // which empties it for kinds with a filter set.
        const auto box = spec.boxKinds.value(c.key, BoxKind::None);
        if (box == BoxKind::Item) {
            m->boxText = "I1";
            m->boxTag = "1";
        } else if (box == BoxKind::Supplier) {
            m->boxText = "PHARMA DIST";
            m->boxTag = QString::number(kSupplier);
        }
        const RunOutput out = run(*m);
        // Checked with ASSERT because the output is read differently for each kind; going on with
        // the wrong one would only give misleading failures.
        ASSERT_EQ(int(out.kind), int(c.kind));
        if (out.kind == Kind::Printed) {
            const QStringList parts = QString(c.start).split('|');
            EXPECT_EQ(out.printed.design, parts[0]);
            if (!parts[1].isEmpty()) {
                EXPECT_TRUE(heading(out).startsWith(parts[1])) << heading(out).toStdString();
            }
            // Loading the rows runs the query against the design, which the check of name and
            // heading alone would not do.
            EXPECT_FALSE(printedRows(out).empty());
            continue;
        }
        // A new state for each case, so a title or error from the kind before cannot pass for this
        // one's.
        ReportState s;
        EXPECT_TRUE(into(out, s));
        EXPECT_TRUE(s.lastError.isEmpty()) << s.lastError.toStdString();
        EXPECT_TRUE(s.caption.startsWith(c.start)) << s.caption.toStdString();
        // Row 0 holds the column titles, so two rows mean that at least something was drawn below
        // them.
        EXPECT_GE(s.grid.rows(), 2);
    }
    // These keys have no case above, because the tree comparison leaves out nodes without a
    // parent, yet they can be chosen like any other.
    for (const char* group : {"Purchase Reports", "Purchase Tax Reports"}) {
        m->chooseKind(group);
        EXPECT_EQ(int(run(*m).kind), int(Kind::Nothing)) << group;
    }
    // Catches a message that was shown while a list was filled or a kind was run, even if the
    // output looked right.
    EXPECT_EQ(prompts->texts(), QStringList());
}

// "Stock Date" dates the bills of the day books by their stock date, in
// filter and order; the medicine day book and the composition analysis
// stay on the bill date.
TEST_P(PurchaseSelectorTest, DateTypeChoosesTheColumnThatDatesTheBills)
{
    // The dates make the two types differ in filter and in order. By invoice date the bills run
    // P1, P3, P2 (5, 10 and 20 April). By stock date they run P2, P3 (21 and 25 April), and P1
    // falls out because it came into stock on 2 May.
    purchase(1, kApr5, QDate(2024, 5, 2), {{1, 12, 100}});   // in stock only in May
    purchase(2, kApr20, QDate(2024, 4, 21), {{1, 12, 200}});
    purchase(3, kApr10, QDate(2024, 4, 25), {{2, 18, 300}});
    auto m = open();
    // Chooses the kind before it fills the box, as choosing empties it, and returns one field of
    // the printed rows in their printed order.
    auto numbers = [&](const QString& key, const QString& field) {
        m->chooseKind(key);
        if (key == "Purchase Item wise") {
            m->boxText = "I1";
            m->boxTag = "1";
        }
        QStringList out;
        for (const DataRow& r : printedRows(run(*m))) out << r.value(field).toString();
        return out;
    };
    struct Case {
        const char* key;
        const char* field;
        QStringList byInvoice, byStock;
    };
    // P3 holds item 2 alone, so it is missing from the lists for item 1 and for ALPHA, the
    // manufacturer its list opens on.
    const std::vector<Case> cases = {
        {"Purchase DayBook", "InvoiceNo", {"P1", "P3", "P2"}, {"P2", "P3"}},
        {"Purchase DayBook Detail", "InvNo", {"P1", "P3", "P2"}, {"P2", "P3"}},
        {"DayBook Bills", "VchNo", {"P1", "P3", "P2"}, {"P2", "P3"}},
        {"Purchase Item wise", "InvNo", {"P1", "P2"}, {"P2"}},
        {"Purchase DayBook Mfg", "InvNo", {"P1", "P2"}, {"P2"}},
        // The bill date, whatever the type.
        {"Composition Wise Purchase Analysis", "ItemCode", {"I1"}, {"I1"}},
    };
    // The type is set once per pass, since choosing a kind leaves it alone.
    for (int type : {0, 1}) {
        m->choose("cboDateType", type);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (type ? " stock" : " invoice"));
            // Checked apart because this report has one row per item, with the purchases as child
            // rows. The ItemCode columns in the table are therefore not compared; the number of
            // child rows shows which date was used.
            if (QString(c.key) == "Composition Wise Purchase Analysis") {
                m->chooseKind(c.key);
                // The list opens on the composition of item 2, which only P3 contains, so it has
                // to be changed to reach P1 and P2.
                pick(*m, "cboCategory", "PARACETAMOL");
                const auto rows = printedRows(run(*m));
                ASSERT_EQ(rows.size(), 1u);
                ASSERT_EQ(rows[0].children.size(), 1u);
                EXPECT_EQ(rows[0].children[0].rows.size(), 2u);   // P1 and P2 by their bill dates
                continue;
            }
            EXPECT_EQ(numbers(c.key, c.field), type ? c.byStock : c.byInvoice);
        }
        // The medicine day book: the April bill dates, P1 among them.
        m->chooseKind("PresumptiveandExemptedPurchase");
        QStringList days;
        double total = 0;
        for (const DataRow& r : printedRows(run(*m))) {
            // Keeps the first ten characters, the date, in case the value comes back with a time
            // after it.
            days << r.value("InvDate").toString().left(10);
            total += r.value("TOTAL").toDouble();
        }
        EXPECT_EQ(days, QStringList({"2024-04-05", "2024-04-10", "2024-04-20"}));
        // The sum over all lines is the right total for both types, as all three bill dates are in
        // April. Filtering by stock date would lose P1's amount.
        EXPECT_DOUBLE_EQ(total, sqlSum("SELECT SUM(Amount) FROM tblPurchaseItem"));
    }
    // The day book's second date column shows the stock date as a date.
    m->chooseKind("Purchase DayBook");
    // The control is called txtProfit but shows a date here, so its format is checked. The loop
    // above has left the type on "Stock Date".
    bool dated = false;
    for (const auto& c : run(*m).printed.controls)
        if (c.control == "txtProfit" && c.format == QString("GNokDate")) dated = true;
    EXPECT_TRUE(dated);
}

TEST_P(PurchaseSelectorTest, MissingChoicesRefuse)
{
    prompts->setStrict(true);
    auto m = open();
    // Two outcomes are told apart: a refusal with a message for the user, and a kind that quietly
    // gives nothing.
    struct Case {
        const char* key;
        const char* message;   // "" : runs nothing, silently
    };
    const std::vector<Case> cases = {
        {"Purchase Item wise", "Select an item"},
        {"Purchase DayBook Detail Supplier", "Select a Supplier"},
        {"Supplier Ledger", "Select a Customer"},
        {"Purchase Category wise", "Select a Category"},
        {"Purchase DayBook Mfg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m->chooseKind(c.key);
        // Index -1 takes the choice away. It has to come after chooseKind, which puts the list
        // back on its first entry; the box is already empty.
        m->choose("cboVchType", -1);
        m->choose("cboCategory", -1);
        const RunOutput out = run(*m);
        if (!*c.message) {
            EXPECT_EQ(int(out.kind), int(Kind::Nothing));
            continue;
        }
        // The refusal comes back as message and icon in the output, so it can be checked here
        // without a window.
        ASSERT_EQ(int(out.kind), int(Kind::Refused));
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(int(out.icon), int(ui::Icon::Information));
    }
}

// Bill 2 differs in its tax type, "VAT", and has a date inside the range, so its absence can only
// come from the tax filter.
TEST_P(PurchaseSelectorTest, GstDayBookLeavesOutOtherTaxModes)
{
    purchase(1, kApr5, kApr5, {{1, 12, 100}});
    purchase(2, kApr10, kApr10, {{2, 18, 200}}, "VAT");
    purchase(3, kApr20, kApr20, {{2, 18, 300}}, "GST");
    auto m = open();
    m->chooseKind("GSTPurchase");
    const RunOutput out = run(*m);
    EXPECT_EQ(out.query.displayType, "GSTPurchase");
    // The return day book detail expects the opposite, so the flag depends on the kind.
    EXPECT_FALSE(out.ownWindow);
    ReportState s;
    ASSERT_TRUE(into(out, s));
    const auto& g = s.grid;
    // The third title is blank and that column has width 0, so the supplier is in column 3
    // although it is the third one a user sees.
    EXPECT_EQ(rowText(g, 0), "Invdate|InvoiceNo||Supplier|GSTNO|Total Tax|CGST|SGST|IGST|Amount");
    EXPECT_EQ(column(g, 1), QStringList({"P1", "P3"}));
    EXPECT_EQ(g.text(1, 0), "05-Apr-2024");
    EXPECT_EQ(g.text(1, 3), "PHARMA DIST KOCHI");
    // rowOf gives -1 when the label is not found, and row 0 holds the titles, so a real total row
    // is above 0. Asserting this keeps the reads below off a row that does not exist.
    const int total = rowOf(g, 0, "Total:");
    ASSERT_GT(total, 0);
    EXPECT_DOUBLE_EQ(reportwindow::val(g.text(total, 9)),
                     sqlSum("SELECT SUM(BillAmount) FROM tblPurchase WHERE TaxType = 'GST'"));
    // Worked out: 12 on the 100 of P1 and 54 on the 300 of P3 make 66. The 36 of the "VAT" bill
    // would show up as 102.
    EXPECT_DOUBLE_EQ(reportwindow::val(g.text(total, 5)), sqlSum("SELECT SUM(Tax) FROM tblPurchase WHERE TaxType = 'GST'"));
    EXPECT_EQ(g.colWidth(2), 0);
}

TEST_P(PurchaseSelectorTest, CompositionIsABoundValue)
{
    // The bill also holds item 1, so the single row expected below shows that the composition
    // filter works. The last two values of the second line are its batch and quantity.
    purchase(1, kApr5, kApr5, {{1, 12, 100}, {2, 18, 200, false, false, -1, "S1", 4}});
    auto m = open();
    m->chooseKind("Composition Wise Purchase Analysis");
    EXPECT_EQ(m->listText("cboCategory"), "O'Neil's Syrup");
    const RunOutput out = run(*m);
    // Had the name been pasted into the query, its quote would have ended the SQL text early. The
    // run below then proves that the bound value reaches the engine.
    EXPECT_FALSE(out.printed.sql.contains("O'Neil"));
    const auto rows = printedRows(out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("ItemCode").toString(), "I2");
    EXPECT_EQ(rows[0].value("MnfName").toString(), "BETA");
    ASSERT_EQ(rows[0].children.size(), 1u);
    ASSERT_EQ(rows[0].children[0].rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].children[0].rows[0].value("Qty").toDouble(), 4);
}

// A list the kind does not show filters nothing: what an earlier kind left
// chosen there never leaks into the run.
TEST_P(PurchaseSelectorTest, HiddenListsFilterNothing)
{
    // The bills differ in item, manufacturer, category and GST type, so whichever old choice
    // leaked would drop at least one of them.
    purchase(1, kApr5, kApr5, {{1, 12, 100}}, "GST", "GSTR2 B2B");
    purchase(2, kApr10, kApr10, {{2, 18, 200}}, "GST", "GSTR2 B2C");
    purchaseReturn(1, kApr5, 30, "Cash");
    purchaseReturn(2, kApr10, 40, "Credit");
    auto m = open();
    struct Case {
        const char* before;
        const char* list;
        const char* choice;
        const char* key;
        size_t rows;
    };
    // cboVchType is shared by several kinds and holds categories, manufacturers or GST types in
    // turn. With "GSTR2 B2C" still in force, for example, the day book would show bill 2 alone,
    // one row instead of two.
    const std::vector<Case> cases = {
        {"Purchase Category wise", "cboVchType", "TABLETS", "Purchase Return DayBook", 2},
        {"Manufacturer Wise Summary", "cboVchType", "ALPHA", "Purchase Return DayBook", 2},
        {"TaxSplitDayBook", "cboVchType", "GSTR2 B2C", "Purchase DayBook", 2},
        {"Purchase DayBook Mfg", "cboCategory", "BETA", "Purchase DayBook Detail", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.key);
        m->chooseKind(c.before);
        pick(*m, c.list, c.choice);
        m->chooseKind(c.key);
        const auto rows = printedRows(run(*m));
        size_t n = 0;
        // Makes flat and grouped designs comparable: a row without children counts as one, and a
        // row with children counts as many as its first child set has.
        for (const DataRow& r : rows) n += r.children.empty() ? 1 : r.children[0].rows.size();
        EXPECT_EQ(n, c.rows);
    }
    // The GST register keeps both bills though a GST type was chosen before.
    m->chooseKind("TaxSplitDayBook");
    pick(*m, "cboVchType", "GSTR2 B2C");
    m->chooseKind("HSNCODE Wise Report");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s));
    // 3004 comes from bill 1 and 3005 from bill 2. The leftover "GSTR2 B2C" would have removed
    // 3004.
    EXPECT_EQ(column(s.grid, 0), QStringList({"3004", "3005"}));
}

TEST_P(PurchaseSelectorTest, HsnReportKeepsInactiveItemsAndTotalsMatch)
{
    // Bill 1 comes into stock in May, so with the stock date in use its 3004 line would vanish and
    // 3006 would lose 40.
    purchase(1, kApr5, QDate(2024, 5, 5), {{1, 12, 100}, {3, 5, 40}});
    purchase(2, kApr10, kApr10, {{3, 5, 60}});
    auto m = open();
    m->choose("cboDateType", 1);   // the bill date all the same
    m->chooseKind("HSNCODE Wise Report");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s));
    const auto& g = s.grid;
    EXPECT_EQ(rowText(g, 0), "HSNCODE|Taxable Amount|Amount|CGST Amt|SGST Amt|IGST Amt");
    EXPECT_EQ(column(g, 0), QStringList({"3004", "3006"}));
    // The inactive item 3 adds up over both bills: 40 and 60 make 100 taxable, 5 per cent is 5.00,
    // split into 2.50 and 2.50, and the amount is 105.00.
    EXPECT_EQ(rowText(g, 2), "3006|100.00|105.00|2.50|2.50|0");
    const int total = rowOf(g, 0, "Total:");
    ASSERT_GT(total, 0);
    // The item lines are the measure for both totals, so an item dropped for being inactive would
    // make them differ.
    EXPECT_DOUBLE_EQ(reportwindow::val(g.text(total, 2)), sqlSum("SELECT SUM(Amount) FROM tblPurchaseItem"));
    EXPECT_DOUBLE_EQ(reportwindow::val(g.text(total, 1)), sqlSum("SELECT SUM(itaxableamt) FROM tblPurchaseItem"));
}

// The summaries by marketing company, manufacturer and category: every
// group with "<All>", one group when chosen (a quote in its name too); the
// totals are the lines' plain sums.
TEST_P(PurchaseSelectorTest, GroupSummariesAndTheirTotals)
{
    // The three quantities 2, 3 and 5 give each possible group a different sum, so a wrong group
    // cannot match by chance.
    purchase(1, kApr5, kApr5, {{1, 12, 100, false, false, -1, "B1", 2}, {2, 18, 200, false, false, -1, "S1", 3}});
    purchase(2, kApr10, kApr10, {{3, 5, 50, false, false, -1, "Z1", 5}});
    auto m = open();
    struct Case {
        const char* key;
        const char* choice;    // "" : "<All>"
        QStringList groups;    // column 0 of the data rows
        const char* where;     // the lines that count
        int amountCol;
    };
    // The detail kinds repeat the group's name on each line, hence {"BETA", "BETA"} for items 2
    // and 3, while the summaries give one row per group. The where text picks the same lines
    // straight from the table.
    const std::vector<Case> cases = {
        {"Purchase MarketedBy Summary", "", {"CIPLA", "D'SOUZA PHARMA"}, "1 = 1", 4},
        {"Purchase MarketedBy Summary", "D'SOUZA PHARMA", {"D'SOUZA PHARMA"}, "ItemId = 2", 4},
        {"MarketedBy Detail", "CIPLA", {"CIPLA", "CIPLA"}, "ItemId IN (1, 3)", 6},
        {"Manufacturer Wise Summary", "", {"ALPHA", "BETA"}, "1 = 1", 4},
        {"Manufacturer Wise Detail", "BETA", {"BETA", "BETA"}, "ItemId IN (2, 3)", 6},
        {"Category Wise Detail", "SYRUPS", {"SYRUPS", "SYRUPS"}, "ItemId IN (2, 3)", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.choice);
        m->chooseKind(c.key);
        // Without a choice the list stays on "<All>", where chooseKind puts it, so an earlier
        // case's group does not carry over.
        if (*c.choice) pick(*m, "cboVchType", c.choice);
        ReportState s;
        ASSERT_TRUE(into(run(*m), s));
        EXPECT_TRUE(s.lastError.isEmpty());
        const auto& g = s.grid;
        EXPECT_EQ(column(g, 0), c.groups);
        const int total = rowOf(g, 0, "Total:");
        ASSERT_GT(total, 0);
        // For the manufacturer detail of BETA, item 2 gives 200 plus 36 and item 3 gives 50 plus
        // 2.50, so the total should read 288.50.
        EXPECT_DOUBLE_EQ(reportwindow::val(g.text(total, c.amountCol)),
                         sqlSum(QString("SELECT SUM(Amount) FROM tblPurchaseItem WHERE ") + c.where));
        // The quantity is three columns left of the amount in both layouts: column 1 of a summary
        // with its amount in 4, column 3 of a detail with its amount in 6. A column added between
        // them breaks this.
        EXPECT_DOUBLE_EQ(reportwindow::val(g.text(total, c.amountCol - 3)),
                         sqlSum(QString("SELECT SUM(Qty) FROM tblPurchaseItem WHERE ") + c.where));
        EXPECT_TRUE(g.mergeColumn0);
        // The summaries are run again from the selector, not from the window.
        if (QString(c.key) != "Category Wise Detail") {
            // The category detail is left out of this check: it runs as Kind::Window, the other
            // cases as Kind::Procedure.
            EXPECT_FALSE(s.showRefresh);
        }
    }
}

TEST_P(PurchaseSelectorTest, ReturnDayBookListsTheReturnsByDate)
{
    // Two returns share a day and differ in their payment mode, and the third is one day past the
    // range, so both modes must be listed and the third left out.
    purchaseReturn(1, kApr5, 30, "Cash");
    purchaseReturn(2, kApr5, 40, "Credit");
    purchaseReturn(3, QDate(2024, 5, 1), 50, "Cash");
    auto m = open();
    m->chooseKind("Purchase Return DayBook");
    const auto rows = printedRows(run(*m));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].children.size(), 1u);
    QStringList numbers;
    // The returns are child rows of the one printed row, so the numbers are read a level down.
    for (const DataRow& r : rows[0].children[0].rows) numbers << r.value("InvNo").toString();
    EXPECT_EQ(numbers, QStringList({"PR1", "PR2"}));

    m->chooseKind("Purchase Return DayBook Detail");
    const RunOutput out = run(*m);
    EXPECT_TRUE(out.ownWindow);
    ReportState s;
    ASSERT_TRUE(into(out, s));
    EXPECT_EQ(rowText(s.grid, 0), "InvDate|InvNo|Party|ItemName|Batch|Expiry|Qty|Free|Amount");
    EXPECT_EQ(column(s.grid, 1), QStringList({"PR1", "PR2"}));
    const int total = rowOf(s.grid, 0, "Total:");
    ASSERT_GT(total, 0);
    // 30 and 40 make 70.00; the return of 1 May would have raised it to 120.00.
    EXPECT_EQ(s.grid.text(total, 8), "70.00");
}

TEST_P(PurchaseSelectorTest, SupplierTaxStatementsFollowTheGstType)
{
    purchase(1, kApr5, kApr5, {{1, 12, 100}, {2, 18, 200}}, "GST", "GSTR2 B2B");
    purchase(2, kApr10, kApr10, {{3, 5, 50}}, "GST", "GSTR2 B2C", kOther);
    auto m = open();
    // Two kinds differ only by the spaces in their keys: this one lists the bills of all
    // suppliers, while "Supplier Tax Statement" further down needs a supplier in the box.
    m->chooseKind("SupplierTaxStatement");
    pick(*m, "cboVchType", "GSTR2 B2B");
    RunOutput out = run(*m);
    EXPECT_EQ(out.query.displayType, "Purchase ReportSupplierTaxStatement");
    ReportState s;
    ASSERT_TRUE(into(out, s));
    EXPECT_EQ(column(s.grid, 2), QStringList({"P1"}));
    EXPECT_EQ(s.grid.text(1, 1), "05-Apr-2024");
    // Column 7 adds up the bill's lines before tax, 100 and 200, and column 8 their tax, 12 and
    // 36, so one row stands for the whole bill.
    EXPECT_EQ(reportwindow::val(s.grid.text(1, 7)), 300);
    EXPECT_DOUBLE_EQ(reportwindow::val(s.grid.text(1, 8)), 12 + 36);

    m->chooseKind("SupplierTaxStatement");   // "<All>": both bills, the address on one line
    // The same state is filled a second time, so the column check below also shows that no rows of
    // the first run are left in it.
    ASSERT_TRUE(into(run(*m), s));
    EXPECT_EQ(column(s.grid, 2), QStringList({"P1", "P2"}));
    EXPECT_EQ(s.grid.text(2, 4), "TRICHUR, KERALA");
    const int total = rowOf(s.grid, 0, "Total:");
    ASSERT_GT(total, 0);
    EXPECT_DOUBLE_EQ(reportwindow::val(s.grid.text(total, 15)), sqlSum("SELECT SUM(BillAmount) FROM tblPurchase"));

    // The suppliers' party-wise statement: one supplier, one GST type.
    m->chooseKind("Supplier Tax Statement");
    // Text and tag are set together: the caption shows the name, and the total is compared with
    // the bills of the ledger id in the tag.
    m->boxText = "MEDI AGENCIES";
    m->boxTag = QString::number(kOther);
    pick(*m, "cboVchType", "GSTR2 B2C");
    ASSERT_TRUE(into(run(*m), s));
    EXPECT_EQ(s.caption, "Purchase Tax Report Supplier MEDI AGENCIES Tax Mode GSTR2 B2C");
    const int grand = rowOf(s.grid, 0, "GRAND TOTAL  :");
    ASSERT_GT(grand, 0);
    // The bill amount is read from the last column, counted from the grid's own width.
    EXPECT_DOUBLE_EQ(reportwindow::val(s.grid.text(grand, s.grid.cols() - 1)),
                     sqlSum("SELECT SUM(BillAmount) FROM tblPurchase WHERE LedgerId = ?", {kOther}));
    // The kind is not chosen again, so the supplier stays in the box. It has no B2B bill, so no
    // "TOTAL" row is expected and rowOf gives -1.
    pick(*m, "cboVchType", "GSTR2 B2B");
    ASSERT_TRUE(into(run(*m), s));
    EXPECT_EQ(rowOf(s.grid, 0, "TOTAL"), -1);
}


// A list that cannot be read shows the error with the exclamation icon and
// stays empty; the manufacturer day book then runs nothing.
TEST_P(PurchaseSelectorTest, AListThatFailsIsShownAndLeftEmpty)
{
    // The model is opened while the tables are still whole; the rename then makes the manufacturer
    // list fail at the moment its kind is chosen.
    auto m = open();
    db.exec("ALTER TABLE tblManufacturers RENAME TO tblMakersGone");
    m->chooseKind("Purchase DayBook Mfg");
    ASSERT_EQ(prompts->shown().size(), 1u);
    EXPECT_EQ(int(prompts->shown().back().icon), int(ui::Icon::Warning));
    EXPECT_TRUE(m->list("cboCategory").texts.isEmpty());
    // An empty list leaves no manufacturer chosen, which is the quiet case of the missing choices.
    EXPECT_EQ(int(run(*m).kind), int(Kind::Nothing));
}

// On paper: the day book shows each bill's stock date as a date beside its
// number; the supplier's bills print with their lines.
TEST_P(PurchaseSelectorTest, PrintedDayBooksReadBackFromTheirPdf)
{
    // The text is read back with an outside tool, so the test is skipped where that is not
    // installed.
    if (!testreport::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    // The stock date differs from the invoice date, so finding 07-Apr-2024 in the line shows that
    // the second column is not a copy of the first.
    purchase(1, kApr5, QDate(2024, 4, 7), {{1, 12, 100, false, false, -1, "BT7", 10}});
    auto m = open();
    auto text = [&](const RunOutput& out) {
        QString error;
        auto doc = printing::report::prepareReport(db, out.printed, &error);
        EXPECT_TRUE(doc) << error.toStdString();
        // The folder and the PDF in it go when the lambda returns, so the text has to be taken out
        // before that.
        QTemporaryDir folder;
        return doc ? testreport::pdfPages(*doc, folder.path()).join('\n') : QString();
    };
    const QString dayBook = text(run(*m));
    EXPECT_TRUE(dayBook.contains("Purchase DayBook from 01-Apr-2024 To 30-Apr-2024")) << dayBook.toStdString();
    // All pieces must be on one printed line, which ties the stock date and the amount, 100 plus
    // 12 tax, to this bill.
    EXPECT_FALSE(testreport::lineWith(dayBook, {"05-Apr-2024", "PHARMA DIST", "P1", "07-Apr-2024", "112.00"}).isEmpty())
        << dayBook.toStdString();

    m->chooseKind("Purchase DayBook Detail Supplier");
    m->boxText = "PHARMA DIST";
    m->boxTag = QString::number(kSupplier);
    const QString detail = text(run(*m));
    EXPECT_TRUE(detail.contains("Supplier : PHARMA DIST")) << detail.toStdString();
    EXPECT_FALSE(testreport::lineWith(detail, {"ITEM 1 10S", "BT7", "10", "112"}).isEmpty()) << detail.toStdString();
}

} // namespace

// Parameterised tests run only once their suite is instantiated. This stands outside the unnamed
// namespace, as the fixture class from the header does.
VARNOK_DB_TEST(PurchaseSelectorTest);
