// Order lists: by party and by item (pending quantities, items of one name),
// summed per item (balance conditions, amounts) and by salesman.

#include "TaxFixture.h"
#include "reports/OrderLists.h"

using namespace reports;
using purchase::OrderKind;
using reportwindow::ReportState;

namespace {

// Checks four order reports over the same five orders: a list by party, one by item, a summary per
// item and a list by salesman. SetUp writes the orders and their lines through two helpers, with
// one purchase order and one May order that the April sales reports must leave out. Whole rows are
// compared as text, with hidden columns included and empty cells at the end dropped. Several
// totals are compared again with plain sums from the tables, so a join that doubled a line or lost
// one would show.
class OrderListsTest : public TaxTest {
protected:
    const QDate from{2024, 4, 1}, to{2024, 4, 30};
    int slNo = 0;
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped()) return;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        for (int k = 1; k <= 5; ++k) addItem(k, "3004", 12);
        // Items 1 and 3 now share a name, so a report that grouped by name instead of ID would
        // merge them.
        db.exec("UPDATE tblItemMaster SET ItemName = 'ITEM 1' WHERE ItemID = 3");
        db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode, EmpFname) VALUES (1, 'E1', 'ANIL'), (2, 'E2', 'BINU')");
        order(1, "SO1", {2024, 4, 2}, "SalesOrder", kParty, 1, 0, 100, 10, QDate(2024, 4, 10));
        // BlnProcessed is NULL here, which must count as pending just like 0. The order also has
        // no execution date.
        order(2, "SO2", {2024, 4, 3}, "SalesOrder", kSupplier, 2, QVariant(), 50.5, 0, {});
        order(3, "SO3", {2024, 4, 3}, "SalesOrder", kParty, 1, 1, 60, 5, QDate(2024, 4, 5));
        // Large amounts on the purchase order, and on the May order below, make it plain in the
        // totals if either slips into the sales lists.
        order(4, "PO4", {2024, 4, 4}, "PurchaseOrder", kSupplier, 1, 0, 999, 0, {});
        order(5, "SO5", {2024, 5, 1}, "SalesOrder", kParty, 1, 0, 999, 0, {});
        // The last number is the balance still to be supplied: 2 ordered and 0.5 open here.
        line(1, 1, 2, 10, 0.5);
        line(1, 2, 2, 40, 1.5);
        line(2, 1, 1, 10, 0.5);
        line(2, 3, 1, 5, 1);
        line(3, 2, 3, 20, 1);
        line(4, 1, 9, 9, 9);
        line(5, 1, 9, 9, 9);
    }
    // The processed flag is a QVariant so that NULL can be stored, and an invalid execution date
    // becomes NULL.
    void order(qint64 id, const QString& no, const QDate& date, const QString& kind, qint64 party, qint64 salesMan,
               const QVariant& processed, double bill, double advance, const QDate& exec) {
        db.exec("INSERT INTO tblOrder (InvId, InvNo, InvDate, VchType, LedgerId, SalesManID, BlnProcessed, BillAmount, "
                "AdvanceAmt, OrderExecDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, no, date, kind, party, salesMan, processed, bill, advance,
                 exec.isValid() ? QVariant(exec) : QVariant()});
    }
    void line(qint64 inv, qint64 item, double qty, const QVariant& rate, double bal) {
        // The line's own BlnProcessed is 0 throughout. The lines of SO3 are still listed as
        // Processed, so the status shown is that of the order.
        db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty, Rate, BalQty, BlnProcessed) "
                "VALUES (?, ?, ?, ?, ?, ?, 0)",
                {++slNo, inv, item, qty, rate, bal});
    }
    // Leaves out the heading row.
    static QStringList dataRows(const reportwindow::ReportGrid& g) { return lines(g).mid(1); }
};

TEST_P(OrderListsTest, PartyListByStatusPartyAndSalesman)
{
    const QString so1 = "|||02-Apr-2024||SO1|RAVI MEDICALS||Pending", so2 = "|||03-Apr-2024||SO2|PHARMA DIST||Pending",
                  so3 = "|||03-Apr-2024||SO3|RAVI MEDICALS||Processed";
    const struct {
        OrderStatus status;
        OrderKind kind;
        // A party of -1 means all parties. A salesman of 0 or below means no filter: the purchase
        // case passes -5 and still finds PO4, which belongs to salesman 1.
        qint64 party, salesMan;
        QStringList rows;
    } cases[] = {
        {OrderStatus::All, OrderKind::Sales, -1, 0, {so1, so2, so3}},
        {OrderStatus::Pending, OrderKind::Sales, -1, 0, {so1, so2}},
        {OrderStatus::Processed, OrderKind::Sales, -1, 0, {so3}},
        {OrderStatus::All, OrderKind::Sales, kParty, 0, {so1, so3}},
        {OrderStatus::All, OrderKind::Sales, -1, 2, {so2}},
        {OrderStatus::All, OrderKind::Purchase, -1, -5, {"|||04-Apr-2024||PO4|PHARMA DIST||Pending"}},
    };
    for (const auto& c : cases) {
        ReportState s;
        OrderListArgs a{from, to, "Sales Order Status Wise", c.kind, c.status, c.party, "RAVI MEDICALS - MG ROAD"};
        a.salesMan = c.salesMan;
        a.displayType = "frmOrderReport";
        CustomerWiseOrderList(s, a);
        EXPECT_EQ(s.displayType, "frmOrderReport");
        EXPECT_EQ(s.grid.cols(), 12);
        EXPECT_EQ(rowText(s.grid, 0), "|||InvDate||Inv No|Party||Status");
        QStringList rows = dataRows(s.grid);
        // The list ends with three blank rows after the data.
        ASSERT_EQ(rows.size(), c.rows.size() + 3);
        EXPECT_EQ(rows.mid(c.rows.size()), QStringList(3, QString()));
        EXPECT_EQ(rows.mid(0, c.rows.size()), c.rows);
        // The status column is shown only when all orders are asked for, since otherwise each row
        // would repeat the same word. The text is still in the hidden cells, so the row comparison
        // above holds for every case.
        EXPECT_EQ(s.grid.colWidth(8) == 0, c.status != OrderStatus::All);
        EXPECT_EQ(s.grid.colWidth(0), 0);
    }
}

TEST_P(OrderListsTest, CaptionsAndTheEmptyList)
{
    ReportState s;
    // The caption uses only the first line of the party text, so KOCHI must not appear in it.
    OrderListArgs a{from, to, "Order DayBook Customer wise", OrderKind::Sales, OrderStatus::All, kParty,
                    "RAVI MEDICALS - MG ROAD\r\nKOCHI"};
    a.salesMan = 1;
    a.salesManName = "ANIL";
    CustomerWiseOrderList(s, a);
    EXPECT_EQ(s.caption, "Order DayBook Customer wise RAVI MEDICALS - MG ROAD From 01/Apr/2024 To 30/Apr/2024 Staff : ANIL");
    EXPECT_EQ(s.from, from);
    EXPECT_EQ(s.to, to);

    ReportState item;
    ItemWiseOrderList(item, {from, to, "Item wise", OrderKind::Sales, OrderStatus::All, -1, {}, 2, "I2"});
    EXPECT_EQ(item.caption, "Item wise I2 From 01/Apr/2024 To 30/Apr/2024 Staff : ");
    // With item -1 the name "I2" is ignored, and the word From goes with it.
    ItemWiseOrderList(item, {from, to, "Item wise", OrderKind::Sales, OrderStatus::All, -1, {}, -1, "I2"});
    EXPECT_EQ(item.caption, "Item wise 01/Apr/2024 To 30/Apr/2024 Staff : ");

    // Both functions have the same signature and must treat an empty period alike.
    for (auto* list : {&CustomerWiseOrderList, &ItemWiseOrderList}) {
        ReportState empty;
        empty.grid.setCols(3);
        // A width set beforehand must survive, which shows that an empty list leaves the columns
        // as they were.
        empty.grid.setColWidth(2, 700);
        list(empty, {{2024, 6, 1}, {2024, 6, 30}, "Item wise", OrderKind::Sales});
        EXPECT_EQ(empty.grid.rows(), 1);
        EXPECT_EQ(rowText(empty.grid, 0), "");
        EXPECT_EQ(empty.grid.colWidth(2), 700);
        EXPECT_EQ(empty.caption, "Item wise 01/Jun/2024 To 30/Jun/2024 Staff : ");
    }
}

TEST_P(OrderListsTest, ItemListGroupsPendingQuantitiesAndTotals)
{
    ReportState s;
    // Each item gets a heading with its open quantity, its order lines and a subtotal. ITEM 2 has
    // 1.50 + 1.00 = 2.50 open, the processed SO3 included. The rates are added up like the
    // quantities, 40 + 20 = 60.00, and the grand total adds the subtotals: 3 + 1 + 5 = 9.00, 20 +
    // 5 + 60 = 85.00 and 1 + 1 + 2.50 = 4.50.
    ItemWiseOrderList(s, {from, to, "Item wise", OrderKind::Sales});
    const QString rule(73, '=');
    const QStringList expected{
        "|||Item Name|Pending Qty|Inv No|Party|Inv Date|ExecutionDate|Status|Quantity|Rate|Balance Qty",
        "|||ITEM 1|1.00",
        "|||||SO1|RAVI MEDICALS|02-Apr-2024||Pending|2.00|10.00|0.50",
        "|||||SO2|PHARMA DIST|03-Apr-2024||Pending|1.00|10.00|0.50",
        "||||||||||3.00|20.00|1.00",
        "|||ITEM 1|1.00",                                 // another item of the same name
        "|||||SO2|PHARMA DIST|03-Apr-2024||Pending|1.00|5.00|1.00",
        "||||||||||1.00|5.00|1.00",
        "|||ITEM 2|2.50",
        "|||||SO1|RAVI MEDICALS|02-Apr-2024||Pending|2.00|40.00|1.50",
        "|||||SO3|RAVI MEDICALS|03-Apr-2024||Processed|3.00|20.00|1.00",
        "||||||||||5.00|60.00|2.50",
        "||||||||||" + rule + "|" + rule + "|" + rule,
        "|||Total:|||||||9.00|85.00|4.50",
        "",
        "",
    };
    EXPECT_EQ(lines(s.grid), expected);
    // Row 4 is the first item's subtotal and row 13 the grand total.
    EXPECT_TRUE(s.grid.cell(4, 10).bold);
    EXPECT_TRUE(s.grid.cell(4, 12).underline);
    EXPECT_TRUE(s.grid.cell(13, 3).bold);
    EXPECT_EQ(s.grid.colWidth(13), 0);
    // The balance total is the plain sum of the lines.
    const double plain = db::toDouble(db.scalar(
        "SELECT SUM(oi.BalQty) FROM tblOrderItem oi JOIN tblOrder o ON o.InvId = oi.InvID WHERE o.VchType = "
        "'SalesOrder' AND o.InvDate >= " + d() + " AND o.InvDate <= " + d(),
        {from, to}));
    // Adds the balances of the five April sales lines: 0.5 + 1.5 + 0.5 + 1 + 1 = 4.5.
    EXPECT_EQ(s.grid.text(13, 12), reportwindow::amt(plain));

    // Processed orders only, one salesman, one item.
    ReportState p;
    // Only SO3 fits both filters, so the open quantity in the heading falls from 2.50 to 1.00: it
    // covers the listed orders alone.
    OrderListArgs a{from, to, "Item wise", OrderKind::Sales, OrderStatus::Processed};
    a.salesMan = 1;
    ItemWiseOrderList(p, a);
    EXPECT_EQ(dataRows(p.grid).mid(0, 3), (QStringList{"|||ITEM 2|1.00",
                                                     "|||||SO3|RAVI MEDICALS|03-Apr-2024||Processed|3.00|20.00|1.00",
                                                     "||||||||||3.00|20.00|1.00"}));
    ReportState one;
    // Picks the second of the two items called ITEM 1 by its ID, so SO1, which only has the first,
    // must not appear.
    ItemWiseOrderList(one, {from, to, "Item wise", OrderKind::Sales, OrderStatus::All, -1, {}, 3, "I3"});
    EXPECT_EQ(rowText(one.grid, 2), "|||||SO2|PHARMA DIST|03-Apr-2024||Pending|1.00|5.00|1.00");
    EXPECT_EQ(one.grid.rows(), 8);
}

TEST_P(OrderListsTest, ItemSummaryByBalanceWithLineAmounts)
{
    // Item 4 gets two open lines at different rates and one with nothing left, so that the balance
    // filter and the averaging can be told apart.
    line(1, 4, 2, 10, 2);
    line(3, 4, 1, 40, 1);
    line(2, 4, 5, 7, 0);
    line(1, 5, 2, QVariant(), 2);         // no rate
    // Pending takes lines with a balance left and Cleared those without, whatever the order's
    // status. Rate is the mean of the line rates, Processed is quantity less balance, and Amount
    // adds each line's own quantity times rate. Item 4 pending: (10 + 40) / 2 = 25.00, 3 - 3 =
    // 0.00 and 2 x 10 + 1 x 40 = 60.00, not 3 x 25. With all three lines it is 57 / 3 = 19.00, 8 -
    // 3 = 5.00 and 95.00. Item 5 has no rate: its rate cell stays empty and its amount is 0.00.
    const struct {
        LineBalance balance;
        qint64 item;
        QStringList rows;
        QString total;
    } cases[] = {
        {LineBalance::Pending, -1,
         {"||||ITEM 1|10.00|3.00|2.00|30.00", "||||ITEM 1|5.00|1.00|0.00|5.00", "||||ITEM 2|30.00|5.00|2.50|140.00",
          "||||ITEM 4|25.00|3.00|0.00|60.00", "||||ITEM 5||2.00|0.00|0.00"},
         "||||Total:||14.00|4.50|235.00"},
        {LineBalance::Cleared, 4, {"||||ITEM 4|7.00|5.00|5.00|35.00"}, "||||Total:||5.00|5.00|35.00"},
        {LineBalance::All, 4, {"||||ITEM 4|19.00|8.00|5.00|95.00"}, "||||Total:||8.00|5.00|95.00"},
    };
    const QString rule = QString(62, '=');
    for (const auto& c : cases) {
        ReportState s;
        OrderSummaryArgs a{from, to, "Sales Order Item Wise Pending", OrderKind::Sales};
        a.item = c.item;
        a.balance = c.balance;
        a.displayType = "frmOrderReport";
        SalesmanItemWiseOrderList(s, a);
        EXPECT_EQ(s.caption, "Sales Order Item Wise Pending 01/Apr/2024 To 30/Apr/2024");
        QStringList want{"|||Sales Staff|Item Name|Rate|Quantity|Processed|Amount"};
        want << c.rows << "||||||" + rule + "|" + rule + "|" + rule << c.total
             << "||||||" + rule + "|" + rule + "|" + rule;
        EXPECT_EQ(lines(s.grid), want);
        // The closing rule is the last row, so the total is the one before it.
        const int t = s.grid.rows() - 2;
        for (int col : {4, 6, 7, 8}) EXPECT_TRUE(s.grid.cell(t, col).bold) << col;
        EXPECT_EQ(s.grid.colWidth(9), 0);
    }

    ReportState none;
    OrderSummaryArgs a{from, to, "Sales Order Item Wise Pending", OrderKind::Sales, 1, "ANIL\nMG ROAD"};
    // The only line of item 3 has a balance of 1 and belongs to the other salesman, so nothing can
    // match.
    a.item = 3;
    a.balance = LineBalance::Cleared;
    SalesmanItemWiseOrderList(none, a);
    // The salesman's text is cut at the line break, and the caption is set even though there is
    // nothing to list.
    EXPECT_EQ(none.caption, "Sales Order Item Wise Pending ANIL From 01/Apr/2024 To 30/Apr/2024");
    EXPECT_EQ(none.grid.rows(), 1);
}

TEST_P(OrderListsTest, SalesmanListWithBillAmountsAndAdvances)
{
    ReportState s;
    // Every salesman gets a heading, his orders and a subtotal: 100 + 60 = 160.00 for ANIL. The
    // first three cells are hidden, with the order's ID in the second. SO2 has no execution date,
    // so that cell is empty.
    SalesmanWiseOrderList(s, {from, to, "Salesman wise", OrderKind::Sales});
    const QString rule(62, '=');
    const QStringList expected{
        "|||Sales Staff||Inv No|Party|Inv Date|Execution Date|Status|DespatchDetails|BillAmount|AdvanceAmt",
        "|||ANIL",
        "OpenTrans|1|0|||SO1|RAVI MEDICALS|02-Apr-2024|10-Apr-2024|Pending||100.00|10.00",
        "OpenTrans|3|0|||SO3|RAVI MEDICALS|03-Apr-2024|05-Apr-2024|Processed||60.00|5.00",
        "|||||||||||160.00|15.00",
        "|||BINU",
        "OpenTrans|2|0|||SO2|PHARMA DIST|03-Apr-2024||Pending||50.50|0.00",
        "|||||||||||50.50|0.00",
        "|||||||||||" + rule + "|" + rule,
        "|||Total:||||||||210.50|15.00",
        "",
    };
    EXPECT_EQ(lines(s.grid), expected);
    // Row 4 is ANIL's subtotal and row 9 the grand total.
    EXPECT_TRUE(s.grid.cell(4, 11).underline);
    EXPECT_TRUE(s.grid.cell(9, 12).bold);
    for (int c : {0, 1, 2, 4, 13, 14}) EXPECT_EQ(s.grid.colWidth(c), 0) << c;
    const double plain = db::toDouble(db.scalar(
        "SELECT SUM(BillAmount) FROM tblOrder WHERE VchType = 'SalesOrder' AND InvDate >= " + d() +
            " AND InvDate <= " + d(),
        {from, to}));
    // 100 + 50.5 + 60 = 210.5; the purchase order and the May order would each have added 999.
    EXPECT_EQ(s.grid.text(9, 11), reportwindow::amt(plain));

    ReportState pending;
    OrderSummaryArgs a{from, to, "Salesman wise", OrderKind::Sales, 2, "BINU"};
    // SO2, with its NULL flag, must pass the pending filter.
    a.status = OrderStatus::Pending;
    SalesmanWiseOrderList(pending, a);
    EXPECT_EQ(pending.caption, "Salesman wise BINU From 01/Apr/2024 To 30/Apr/2024");
    // The header, the salesman, one order, the subtotal, the rule, the total and a blank row.
    ASSERT_EQ(pending.grid.rows(), 7);
    EXPECT_EQ(pending.grid.text(2, 5), "SO2");

    ReportState none;
    SalesmanWiseOrderList(none, {{2024, 6, 1}, {2024, 6, 30}, "Salesman wise", OrderKind::Sales});
    EXPECT_EQ(none.grid.rows(), 1);
    // Here the columns are laid out even for an empty period, unlike in the party and item lists.
    EXPECT_EQ(none.grid.cols(), 15);
}

TEST_P(OrderListsTest, FailureShowsTheTextAndStops)
{
    // The orders themselves are still there; it is the lines that the item list can no longer
    // read.
    db.exec(isPg() ? "DROP TABLE tblOrderItem CASCADE" : "DROP TABLE tblOrderItem");
    ReportState s;
    ItemWiseOrderList(s, {from, to, "Item wise", OrderKind::Sales});
    EXPECT_FALSE(s.lastError.isEmpty());
    EXPECT_TRUE(prompts->wasShown(s.lastError));
    // Only one row is left, so neither a heading for an item nor a total was written after the
    // failure.
    EXPECT_EQ(s.grid.rows(), 1);
}

} // namespace

VARNOK_DB_TEST(OrderListsTest);
