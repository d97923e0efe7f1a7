// The stock selector's stock-and-sales, free-quantity and analysis kinds run
// without widgets: each gives its window, procedure or printed report, the
// required choices refuse with their messages, and the figures that matter.

#include "StockSelFixture.h"
#include "reports/stocksel/WorkTable.h"
#include "printing/report/ReportDocument.h"
#include "reportwindow/GridHelpers.h"

using namespace reports::selector;
using reportwindow::ReportState;

namespace {

using Kind = RunOutput::Kind;
const QDate kFrom{2024, 4, 1}, kTo{2025, 3, 31};

// Every test starts from the same item 1: 12 bought, 4 sold, so 8 left in batch B1. Expected
// figures throughout the tests are worked out from these rows, so a change here shifts them.
class StockKindsTest : public StockSelTest {
protected:
    void SetUp() override {
        StockSelTest::SetUp();
        if (IsSkipped()) return;
        // The base fixture does not set the login dates. They are given the same range that the
        // tests pass in their states.
        gLogin().gFyStartDate = kFrom;
        gLogin().gAppDate = kTo;
        // The reorder level of 20 is above the 8 in stock, so item 1 counts as due for reorder.
        item(1, 20);
        // B1 expires on 30 June 2024, inside the report range, which makes it one of the batches
        // the expiry reports must list.
        batch(1, "B1", 5, {2024, 6, 30});
        // The 12 received include 2 free, so the purchase quantity is 10 while the stock rises by
        // 12.
        hist({1, {2024, 4, 2}, "Purchase", 12, 0, 2});
        hist({1, {2024, 4, 3}, "SalesCash", 0, 4});
    }
    // Carries a window or procedure output out; the grid's captioned state.
    ReportState into(const RunOutput& out) {
        ReportState s;
        // This check does not stop the test: the state is returned even when the run failed, and
        // the error text is printed with the failure.
        EXPECT_TRUE(runInto(out, s)) << s.lastError.toStdString();
        return s;
    }
    // Item 2 with a batch expiring within the year (9 bought before it) and
    // one expiring after it (3 bought).
    void oldAndNewBatch() {
        item(2);
        batch(2, "OLD", 4, {2024, 8, 31});
        // The purchase falls before the range starts on 1 April 2024, so OLD has stock at the end
        // of the range without any movement inside it.
        hist({2, {2023, 12, 1}, "Purchase", 9, 0, 0, 0, "OLD", 4});
        batch(2, "NEW", 4, {2027, 1, 31});
        // NEW has stock and moves inside the range, but it expires in 2027, so an expiry report
        // must leave it out.
        hist({2, {2024, 5, 1}, "Purchase", 3, 0, 0, 0, "NEW", 4});
    }
    static double number(const reportwindow::ReportGrid& g, int row, int col) {
        // Grid cells hold formatted text, so the thousands separators are removed before
        // converting. A blank or non-numeric cell reads as 0, which an expected 0 cannot tell
        // apart from a real zero.
        return QString(g.text(row, col)).remove(',').toDouble();
    }
};

// Every kind of this group runs with the choices it needs; printed kinds name
// their design and heading and their queries run; window kinds fill a grid.
TEST_P(StockKindsTest, EveryKindRuns)
{
    // The two day book kinds read stock journal vouchers, so each gets one of its own type inside
    // the range. The second has a NULL narration.
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, Narration) VALUES "
            "(1, '1', 'Opening Stock', ?, 'O'), (2, '2', 'Physical Stock', ?, NULL)",
            {QDate(2024, 4, 1), QDate(2024, 4, 9)});
    // The physical stock line is consistent in itself: 9 on hand, 8 counted, hence 1 out.
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, QtyOut, QOH, Actual) VALUES "
            "(1, 1, 1, 'B1', 5, 0, NULL, NULL), (2, 1, 1, 'B1', 0, 1, 9, 8)");
    struct Case {
        const char* key;
        Kind kind;
        const char* start;   // the window's caption, or design "|" heading
    };
    // The texts are matched as prefixes, so only the start of a caption or heading has to be
    // given. Spaces count: the heading for fast moving items begins with one, and the split keeps
    // it.
    const std::vector<Case> cases = {
        {"QuantityAndValueManufacturerSummary", Kind::Window, "Stock and Sales Report Manufacturer From 01-Apr-2024"},
        {"QuantityAndValueManufacturer", Kind::Window, "Stock and Sales Report From 01-Apr-2024 To 31-Mar-2025Manufacturer : "},
        {"QuantityAndValueCategory", Kind::Window, "Stock & Sales Daybook From 01-Apr-2024 To 31-Mar-2025Category : "},
        {"Stock Report for Representatives", Kind::Printed, "rptStockandSales|Stock and Sales Report, Manufacturer - : "},
        {"Stock Report Free Manufacturer Wise", Kind::Procedure, ""},
        {"Stock Report Free Manufacturer Summary", Kind::Procedure, ""},
        {"Stock Report Free MarketedBy", Kind::Procedure, ""},
        {"Stock Report Free MarketedBy Summary", Kind::Procedure, ""},
        {"Stock Report Free Category Wise", Kind::Procedure, ""},
        {"Stock Report Free Category Summary", Kind::Procedure, ""},
        {"Stock Expired", Kind::Printed, "rptStockValue|Stock Expired Value Statement from 01-Apr-2024 To 31-Mar-2025"},
        {"Stock Expired Manufacturer", Kind::Printed, "rptStockValue|Expired Stock. \r\n Manufacturer wise from"},
        {"Stock Expired Items", Kind::Printed, "rptStockItem|Stock Expired Items Statement from Category : "},
        {"Stock Expired Items Last Purchase", Kind::Printed, "rptStockExpired|Stock Expired Items Last Purchase from"},
        {"Stock Reorder", Kind::Printed, "rptSalesSupplier|Stock Reorder Statement (QOH<=ROL) from 01-Apr-2024"},
        {"Stock Reorder Manufacturer", Kind::Printed, "rptSalesSupplier|Stock Reorder Statement from 01-Apr-2024"},
        {"Stock Reorder Based on Sales", Kind::Procedure, ""},
        {"Excess Stock based on Sales", Kind::Procedure, ""},
        {"Stock Reorder Last Purchase", Kind::Printed, "rptStockReorderLastPurchase|Stock Reorder Last Purchase from"},
        {"Profitable Item", Kind::Printed, "rptSalesSupplier|Top 100 Profitable items from 01-Apr-2024"},
        {"Fast Moving Items", Kind::Printed, "rptMovingItems| Fast Moving Items Report from 01-Apr-2024"},
        {"Non-Moving Items", Kind::Printed, "rptMovingItems|Non-Moving Items Report from 01-Apr-2024"},
        {"Non-Moving Items with Purchase Details", Kind::Procedure, ""},
        {"Non-Moving Items with filter by Purch Date", Kind::Procedure, ""},
        {"Product Ledger", Kind::Procedure, ""},
        {"ItemBatchWiseMovement", Kind::Procedure, ""},
        {"StockBalance On Purchase Date", Kind::Window, "Stock Balance based on Purchase date : Purchased Till 31-Mar-2025"},
        {"Opening Stock Daybook", Kind::Window, "Opening Stock Daybook From 01-Apr-2024 To 31-Mar-2025"},
        {"Physical Stock Daybook", Kind::Window, "Physical Stock Daybook From 01-Apr-2024 To 31-Mar-2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new state for each case keeps one kind's choices from leaking into the next.
        SelectorState s = state(c.key, kFrom, kTo);
        s.checks["ChkSelect2"] = true;
        s.lists["cboSelect"] = list("ALPHA", 1, kMnf);
        // The same list carries different things for different kinds: a manufacturer for the
        // non-moving kinds, a category for the others that use it, and a batch for the two item
        // kinds handled below.
        s.lists["cboVchType"] = list(QString(c.key).startsWith("Non-Moving") ? "ALP" : "TABLETS", 1,
                                     QString(c.key).startsWith("Non-Moving") ? kMnf : kCategory);
        // These two kinds work on a single item, whose id is passed as text in boxTag. The list
        // then chooses among its batches, with the first entry standing for all of them.
        if (QString(c.key) == "Product Ledger" || QString(c.key) == "ItemBatchWiseMovement") {
            s.lists["cboVchType"] = list("<All Batch>", 0);
            s.boxTag = "1";
            s.boxText = "I1";
        }
        s.lists["cboMarket"] = list("<ALL>", 0);
        // The answer must be queued before run, which asks for it. The comparison ignores case
        // because one key spells the words "Based on Sales" and the other "based on Sales".
        if (QString(c.key).contains("based on Sales", Qt::CaseInsensitive))
            prompts->expectInput("number of days stock to be maintained", "30");
        const RunOutput out = run(s);
        // Everything below depends on the kind, so a mismatch ends the test here, and the cases
        // after it are not run.
        ASSERT_EQ(int(out.kind), int(c.kind)) << out.message.toStdString();
        if (out.kind == Kind::Printed) {
            // The first part is the design and the second the start of the heading, so a heading
            // given in the table must not contain the separator itself.
            const QStringList parts = QString(c.start).split('|');
            EXPECT_EQ(out.printed.design, parts[0]);
            EXPECT_TRUE(heading(out).startsWith(parts[1])) << heading(out).toStdString();
            QString error;
            // Checking the design and heading alone would not show a broken query; preparing the
            // report does, and error then says why.
            EXPECT_NE(printing::report::prepareReport(db, out.printed, &error), nullptr) << error.toStdString();
            continue;
        }
        const ReportState rs = into(out);
        // Procedure kinds have an empty start in the table, so their caption is not checked.
        if (*c.start) {
            EXPECT_TRUE(rs.caption.startsWith(c.start)) << rs.caption.toStdString();
        }
        // This shows only that the grid was filled. The figures of selected kinds are checked in
        // the tests further down.
        EXPECT_GE(rs.grid.rows(), 1);
    }
}

// The choices a kind needs: its message and icon, and no report.
TEST_P(StockKindsTest, MissingChoicesRefuse)
{
    struct Case {
        const char* key;
        const char* list;
        ListChoice choice;
        const char* message;
        ui::Icon icon;
    };
    // A default choice, without the visible flag and count that the list helper sets. The kind has
    // to refuse it with the same message as a visible list with nothing selected.
    ListChoice hidden;
    // A choice can be missing in several ways: nothing selected, a list left at its defaults, or
    // the entry for all where one manufacturer is required. For the product ledger the batch is
    // chosen but boxTag and boxText stay unset, so it is the item that is missing. Messages are
    // compared exactly, including the capital letter that differs between kinds.
    const std::vector<Case> cases = {
        {"Stock Report Free Manufacturer Wise", "cboSelect", list("", -1), "Select a manufacturer", ui::Icon::Critical},
        {"Stock Report Free Manufacturer Summary", "cboSelect", hidden, "Select a manufacturer", ui::Icon::Critical},
        {"Stock Report Free Category Wise", "cboVchType", list("", -1), "Select a Category", ui::Icon::Critical},
        {"Stock Report Free Category Summary", "cboVchType", list("", -1), "Select a Category", ui::Icon::Critical},
        {"Stock Expired Manufacturer", "cboSelect", list("", -1), "Select a Manufacturer", ui::Icon::Information},
        {"Stock Reorder Manufacturer", "cboSelect", list("<ALL>", 0), "Select a Manufacturer", ui::Icon::Information},
        {"Non-Moving Items with Purchase Details", "cboVchType", list("<ALL>", 0), "Please choose manufacturer",
         ui::Icon::None},
        {"Product Ledger", "cboVchType", list("<All Batch>", 0), "Please select the item properly",
         ui::Icon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SelectorState s = state(c.key, kFrom, kTo);
        // Only the list under test is put into the state; the kind must cope with the others being
        // absent.
        s.lists[c.list] = c.choice;
        const RunOutput out = run(s);
        ASSERT_EQ(int(out.kind), int(Kind::Refused));
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(int(out.icon), int(c.icon));
    }
}

// The work-table grids: the acceptance figures, a category list whose first
// entry is every category, a marketing company, and totals against the table.
TEST_P(StockKindsTest, WorkTableGridsAndTheirFilters)
{
    // Item 2 shares the manufacturer of item 1 but has another marketing company and, after the
    // update below, another category. Each filter can therefore be told apart: ALPHA gives both
    // items, ACME only item 1 and SYRUPS only item 2.
    item(2, 0, "OTHER");
    db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (82, 'SYRUPS')");
    // The item helper puts each item into the fixture's own category, so the move to 82 needs a
    // separate update.
    db.exec("UPDATE tblItemMaster SET CategoryID = 82 WHERE ItemID = 2");
    batch(2, "B1", 3);
    hist({2, {2024, 4, 2}, "Purchase", 6, 0, 0, 0, "B1", 3});
    struct Case {
        const char* key;
        const char* list;
        ListChoice choice;
        QStringList items;   // the grid's item column, in order
    };
    // The summary kind shows manufacturers in the item column, so filtering by OTHER gives ALPHA,
    // the manufacturer of item 2.
    const std::vector<Case> cases = {
        {"QuantityAndValueCategory", "cboVchType", list("<ALL>", 0), {"ITEM 1 TAB", "ITEM 2 TAB"}},
        {"QuantityAndValueCategory", "cboVchType", list("SYRUPS", 2, 82), {"ITEM 2 TAB"}},
        {"QuantityAndValueManufacturer", "cboMarket", list("ACME", 1), {"ITEM 1 TAB"}},
        {"QuantityAndValueManufacturer", "cboSelect", list("ALPHA", 1, kMnf), {"ITEM 1 TAB", "ITEM 2 TAB"}},
        {"QuantityAndValueManufacturerSummary", "cboMarket", list("OTHER", 2), {"ALPHA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.choice.text.toStdString());
        SelectorState s = state(c.key, kFrom, kTo);
        s.lists[c.list] = c.choice;
        const ReportState rs = into(run(s));
        QStringList items;
        // Row 0 holds the headings. Reading stops at the first blank cell, ruled line or total, so
        // only the lines before the totals are collected.
        for (int r = 1; r < rs.grid.rows() && !rs.grid.text(r, 0).isEmpty() && !rs.grid.text(r, 0).startsWith("_") &&
                        rs.grid.text(r, 0) != "Total:";
             ++r)
            items << rs.grid.text(r, 0);
        EXPECT_EQ(items, c.items);
    }
    // Item 1 in the category grid: purchase 10 + 2 free at 5.00; totals as the table's.
    SelectorState s = state("QuantityAndValueCategory", kFrom, kTo);
    // A fresh run with all categories is needed because the cases above ended with a narrower
    // filter, and the sum read from the work table below must belong to this grid.
    s.lists["cboVchType"] = list("<ALL>", 0);
    const ReportState rs = into(run(s));
    const auto& g = rs.grid;
    EXPECT_DOUBLE_EQ(number(g, 1, colOf(g, "PurchaseQty")), 10);
    // The value covers the free goods too: 12 x 5 = 60, although the purchase quantity shown is
    // 10.
    EXPECT_DOUBLE_EQ(number(g, 1, colOf(g, "PurchaseValue")), 60);
    EXPECT_DOUBLE_EQ(number(g, 1, colOf(g, "SalesQty")), 4);
    const int total = rowOf(g, 0, "Total:");
    ASSERT_GT(total, 0);
    // Both checks expect 14, made up of 8 of item 1 and 6 of item 2. The first ties the grid to
    // the work table and the second ties it to the ledger. The ledger sum needs no date condition
    // because every row lies inside the range.
    EXPECT_DOUBLE_EQ(number(g, total, colOf(g, "ClosingQty")),
                     num("SELECT SUM(CloseQty) FROM " + reports::stocksel::kWorkTable));
    EXPECT_DOUBLE_EQ(number(g, total, colOf(g, "ClosingQty")),
                     num("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory"));
}

// "Stock Reorder": stock at or below the level, a level of 0 and a stock of 0 included.
TEST_P(StockKindsTest, ReorderListsStockAtOrBelowTheLevel)
{
    // Items 2 and 3 get ledger rows but no batch row, so the report has to find them without one.
    item(2, 0);
    hist({2, {2024, 4, 2}, "Purchase", 5});
    hist({2, {2024, 4, 3}, "Sales", 0, 5});
    item(3, 4);
    hist({3, {2024, 4, 2}, "Purchase", 5});
    const auto rows = printedRows(run(state("Stock Reorder", kFrom, kTo)));
    QStringList names;
    for (const auto& r : rows) names << db::toText(r.value("ItemName"));
    // The comparison covers the order of the lines as well as their names.
    EXPECT_EQ(names, QStringList({"ITEM 1 TAB", "ITEM 2 TAB"}));   // 8 <= 20, 0 <= 0; not 5 > 4
}

// A sold-out batch: balance 0 and sold its inward quantity; totals of the three columns.
TEST_P(StockKindsTest, BalanceOnPurchaseDate)
{
    // B2 receives 7 and sells 7, so its row must stay in the grid with a balance of 0 instead of
    // being dropped.
    batch(1, "B2", 5);
    hist({1, {2024, 4, 5}, "Purchase", 7, 0, 0, 0, "B2"});
    hist({1, {2024, 4, 6}, "Sales", 0, 7, 0, 0, "B2"});
    const ReportState rs = into(run(state("StockBalance On Purchase Date", kFrom, kTo)));
    const auto& g = rs.grid;
    // Column 0 is hidden, yet the total row further down is still found by the label in that
    // column.
    EXPECT_EQ(g.colWidth(0), 0);
    const int b2 = rowOf(g, 6, "B2");
    ASSERT_GT(b2, 0);
    // Columns 7, 8 and 9 are the quantity received, the balance and the quantity sold, here 7, 0
    // and 7.
    EXPECT_DOUBLE_EQ(number(g, b2, 7), 7);
    EXPECT_DOUBLE_EQ(number(g, b2, 8), 0);
    EXPECT_DOUBLE_EQ(number(g, b2, 9), 7);
    const int total = rowOf(g, 0, "Total:");
    ASSERT_GT(total, 0);
    // The received total is 12 + 7 = 19. The balance is 8 + 0 = 8 and the sold quantity is 4 + 7 =
    // 11, so in the totals too, received less sold gives the balance.
    EXPECT_DOUBLE_EQ(number(g, total, 7), num("SELECT SUM(QtyIN) FROM tblStockHistory WHERE VchDate < ?", {kTo}));
    EXPECT_DOUBLE_EQ(number(g, total, 8), 8);
    EXPECT_DOUBLE_EQ(number(g, total, 9), 11);
}

// The opening-stock day book: the voucher's lines 5 and 7 total 12.
TEST_P(StockKindsTest, OpeningStockDayBookTotalsItsLines)
{
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate) VALUES (1, '1', 'Opening Stock', ?)",
            {QDate(2024, 4, 1)});
    // Both lines belong to voucher 1, so the total has to add up lines within a single voucher.
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, QtyOut, PRate) VALUES "
            "(1, 1, 1, 'B1', 5, 0, 5), (1, 2, 1, 'B2', 7, 0, 5)");
    const ReportState rs = into(run(state("Opening Stock Daybook", kFrom, kTo)));
    const auto& g = rs.grid;
    // "Total:" in the first column shown.
    int shown = 0;
    while (shown < g.cols() && g.colWidth(shown) == 0) ++shown;
    // Leading columns may have a width of 0, so the label is searched for in the first visible
    // one, unlike the balance grid above, where it sits in the hidden column 0.
    const int total = rowOf(g, shown, "Total:");
    ASSERT_GT(total, 0);
    EXPECT_DOUBLE_EQ(number(g, total, 8), 12);
    EXPECT_GT(rowOf(g, 2, "01-Apr-2024"), 0);
}

// "Stock Expired": the stock at To of batches expiring in the range, also
// when the batch did not move in the range.
TEST_P(StockKindsTest, ExpiredShowsStockOnHandOfExpiringBatches)
{
    oldAndNewBatch();
    const RunOutput out = run(state("Stock Expired", kFrom, kTo));
    const auto lines = childRows(out);
    // NEW is the batch left out, as it expires after the range.
    ASSERT_EQ(lines.size(), 2u);   // B1 of item 1 (8 left), OLD of item 2
    // The lines are told apart by batch name, so this test does not depend on their order.
    for (const auto& l : lines) {
        if (db::toText(l.value("Batch")) == "OLD") {
            EXPECT_DOUBLE_EQ(db::toDouble(l.value("QTY")), 9);
            // The value is the quantity at the batch's purchase rate: 9 x 4 = 36.
            EXPECT_DOUBLE_EQ(db::toDouble(l.value("Value")), 36);
        } else {
            EXPECT_DOUBLE_EQ(db::toDouble(l.value("QTY")), 8);
        }
    }
    EXPECT_EQ(printedRows(out).size(), 2u);
}

// "Stock Expired Items": each expiring batch with stock at To carries the
// latest purchase bill of that batch (the later number on the same day), none
// when it was never bought; the lines agree with a plain per-batch reading.
TEST_P(StockKindsTest, ExpiredItemsCarryTheLatestPurchaseOfEachBatch)
{
    oldAndNewBatch();
    item(3);
    // GONE expires inside the range and has a purchase bill, but its 2 received are all sold, so
    // the stock of 0 must keep it off the report.
    batch(3, "GONE", 4, {2024, 9, 30});
    hist({3, {2024, 5, 1}, "Purchase", 2, 0, 0, 0, "GONE", 4});
    hist({3, {2024, 6, 1}, "SalesCash", 0, 2, 0, 0, "GONE", 4});
    struct Bill {
        qint64 id;
        const char* no;
        QDate date;
        qint64 item;
        const char* batch;
    };
    // P-2 and P-3 share a date, so the higher id, 3, has to win. P-3 is inserted first, so taking
    // the last row inserted would give the wrong bill. Its batch is written b1 and must still
    // match B1. P-4 is for item 2 but for batch NEW, so it must not appear against OLD.
    const Bill bills[] = {
        {1, "P-1", {2024, 4, 2}, 1, "B1"},   {3, "P-3", {2024, 5, 10}, 1, "b1"}, {2, "P-2", {2024, 5, 10}, 1, "B1"},
        {4, "P-4", {2024, 5, 1}, 2, "NEW"},  {5, "P-5", {2024, 5, 1}, 3, "GONE"},
    };
    for (const Bill& b : bills) {
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (?, ?, ?, 'Purchase', 1)",
                {b.id, b.no, b.date});
        // These bills add no ledger rows. B1 therefore stays at 8 on hand despite three bills for
        // it.
        db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Batch, Qty) VALUES (1, ?, ?, ?, 1)",
                {b.id, b.item, b.batch});
    }
    const RunOutput out = run(state("Stock Expired Items", kFrom, kTo));
    const auto lines = childRows(out);
    QStringList got;
    for (const auto& l : lines)
        got << QString("%1 %2 %3 %4").arg(db::toText(l.value("Batch")), QString::number(db::toDouble(l.value("QTY"))),
                                           db::toText(l.value("InvNo")), db::toDate(l.value("InvDate")).toString(Qt::ISODate));
    // OLD was never billed, so its number and date are both empty and only the two separating
    // spaces remain at the end.
    EXPECT_EQ(got, (QStringList{"B1 8 P-3 2024-05-10", "OLD 9  "}));

    // The same from a plain reading, batch by batch.
    const auto plain = db.rows(
        "SELECT s.Batch, (SELECT SUM(COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)) FROM tblStockHistory h "
        "WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch AND h.VchDate <= ?) AS Qty, "
        "(SELECT p.InvNo FROM tblPurchase p JOIN tblPurchaseItem pi ON pi.InvID = p.InvId WHERE pi.ItemId = s.ItemID "
        "AND pi.Batch = s.Batch ORDER BY p.InvDate DESC, p.InvId DESC LIMIT 1) AS InvNo FROM tblStock s "
        "WHERE s.Expiry BETWEEN ? AND ? ORDER BY s.Expiry, s.Batch",
        {kTo, kFrom, kTo});
    // Batches without stock are dropped here, which removes GONE. The rest are in order of expiry
    // and then batch, B1 before OLD, and the report's lines must come in that order too.
    QStringList expected;
    for (const auto& r : plain)
        if (db::toDouble(r.value("Qty")) > 0)
            expected << QString("%1 %2 %3").arg(db::toText(r.value("Batch")), QString::number(db::toDouble(r.value("Qty"))),
                                                db::toText(r.value("InvNo")));
    QStringList gotPlain;
    for (const auto& l : lines)
        gotPlain << QString("%1 %2 %3").arg(db::toText(l.value("Batch")), QString::number(db::toDouble(l.value("QTY"))),
                                            db::toText(l.value("InvNo")));
    EXPECT_EQ(gotPlain, expected);

    // One category: its items' lines only.
    SelectorState s = state("Stock Expired Items", kFrom, kTo);
    // For this kind the cboMarket list carries a category. All items here are in TABLETS, so both
    // lines stay; no item has the id used for SYRUPS, so that choice gives none.
    s.lists["cboMarket"] = list("TABLETS", 1, kCategory);
    EXPECT_EQ(childRows(run(s)).size(), 2u);
    s.lists["cboMarket"] = list("SYRUPS", 2, kCategory + 1);
    EXPECT_TRUE(childRows(run(s)).empty());
}

// Profitable and moving items count every sales kind less the returns, never
// a cancelled bill; an item sold in the period is not non-moving.
TEST_P(StockKindsTest, MovingAndProfitableItemsCountSalesLessReturns)
{
    addSale({1, {2024, 4, 3}, {{1, 12, 40}}, "SalesCash"});
    addSale({2, {2024, 4, 4}, {{1, 12, 80}}, "SalesCredit"});
    // Both bills are set to the same plain line, 4 at 10 with nothing free, so the expected
    // figures do not depend on what addSale worked out.
    db.exec("UPDATE tblSalesItem SET Qty = 4, Rate = 10, FREE = 0");
    // If the cancelled bill were counted, the quantity sold would be 8 before the return instead
    // of 4.
    db.exec("UPDATE tblSales SET Cancelled = 1 WHERE InvId = 2");
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate) VALUES (5, '5', 'Sales Return', ?)",
            {QDate(2024, 4, 8)});
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, SRate) VALUES (5, 1, 1, 'B1', 1, 10)");
    // The return is entered twice, as a journal voucher and as a ledger row, because the fast
    // moving and profitable kinds take their figures from different tables.
    hist({1, {2024, 4, 8}, "Sales Return", 1, 0});
    const auto fast = printedRows(run(state("Fast Moving Items", kFrom, kTo)));
    ASSERT_EQ(fast.size(), 1u);
    // 4 sold less 1 returned leaves 3, and at the bill rate of 10 the value is 30. The ledger's
    // selling rate of 8 would give 24, so the value also shows which source was used.
    EXPECT_DOUBLE_EQ(db::toDouble(fast[0].value("Balance")), 3);
    EXPECT_DOUBLE_EQ(db::toDouble(fast[0].value("Value")), 30);
    // History: sold 4 at 8 (cost 5), one back: profit 3 x 3.
    const auto top = printedRows(run(state("Profitable Item", kFrom, kTo)));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_DOUBLE_EQ(db::toDouble(top[0].value("Qty")), 3);
    EXPECT_DOUBLE_EQ(db::toDouble(top[0].value("Amount")), 9);
    // The sale on 3 April lies inside the full range, so item 1 counts as moving. A range starting
    // on 1 May contains neither the sale nor the return, and the item is listed. Running this kind
    // also rewrites master rates, so it comes after the other figures have been read.
    EXPECT_TRUE(printedRows(run(state("Non-Moving Items", kFrom, kTo))).empty());
    EXPECT_EQ(printedRows(run(state("Non-Moving Items", {2024, 5, 1}, kTo))).size(), 1u);
}

// "Non-Moving Items" takes the master rates from the latest-expiring batch
// with a rate; an item without a batch keeps its rates.
TEST_P(StockKindsTest, NonMovingRefreshesRatesOnlyOfItemsWithBatches)
{
    batch(1, "B9", 5, {2026, 1, 31}, 12, 15, 11);
    // BZ expires last but has no rates, so it must be passed over. B9 is the next latest, ahead of
    // B1 from the fixture, and supplies 12, 15 and 11.
    batch(1, "BZ", 5, {2027, 1, 31}, 0, 0, 0);
    item(2);
    // These rates differ from the 1 that the item helper writes and from the batch defaults, so
    // any overwriting of item 2 would show.
    db.exec("UPDATE tblItemMaster SET SRate = 3, MRP = 4, PTR = 2 WHERE ItemID = 2");
    // The run is made for its side effect on the item master; of the report itself only the kind
    // is checked.
    ASSERT_EQ(int(run(state("Non-Moving Items", kFrom, kTo)).kind), int(Kind::Printed));
    // Reads the table anew on each call, so the same helper serves before and after the second
    // run.
    const auto rates = [&](qint64 id) {
        return db.rows("SELECT SRate, MRP, PTR FROM tblItemMaster WHERE ItemID = ?", {id}).at(0);
    };
    EXPECT_DOUBLE_EQ(db::toDouble(rates(1)[0]), 12);
    EXPECT_DOUBLE_EQ(db::toDouble(rates(1)[1]), 15);
    EXPECT_DOUBLE_EQ(db::toDouble(rates(1)[2]), 11);
    EXPECT_DOUBLE_EQ(db::toDouble(rates(2)[0]), 3);
    EXPECT_DOUBLE_EQ(db::toDouble(rates(2)[1]), 4);
    EXPECT_DOUBLE_EQ(db::toDouble(rates(2)[2]), 2);
    // A failing refresh says so and changes nothing.
    db.exec("UPDATE tblStock SET SRate = 99 WHERE Batch = 'B9'");
    // With the table renamed, the refresh has no batches to read from and its statement fails.
    db.exec("ALTER TABLE tblStock RENAME TO tblStockAway");
    const RunOutput out = run(state("Non-Moving Items", kFrom, kTo));
    // The name is restored before the first assertion, because a failed ASSERT leaves the test at
    // once and the table would stay renamed.
    db.exec("ALTER TABLE tblStockAway RENAME TO tblStock");
    ASSERT_EQ(int(out.kind), int(Kind::Refused));
    EXPECT_TRUE(out.message.startsWith("The item rates could not be refreshed")) << out.message.toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(rates(1)[0]), 12);
}

// The tests above are written with TEST_P, whose bodies run only for instantiated parameters; that
// is left to this macro.
VARNOK_DB_TEST(StockKindsTest);

} // namespace
