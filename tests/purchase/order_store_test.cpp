// Orders without their window: numbering, the checks and the save with its
// balances, rollback of a failed save, delete, rights, reading an order, the
// reorder proposal and the side-panel look-ups.

#include "support/DbDatesTest.h"
#include "OrderFixture.h"

#include "core/posting/DocumentStamp.h"
#include "core/ui/Prompt.h"
#include "purchase/OrderQueries.h"

using namespace purchase;

// Drives the order store and the order queries directly against a test database, with no window
// involved. Tests build an order from the fixture's helpers, pass it to save, and then check both
// the returned outcome and the rows of tblOrder and tblOrderItem. Save works on the caller's own
// object, filling in its ids and removing empty lines, so later steps carry on with that object or
// its invId. Some tests change rows by SQL between two store calls to imitate a bill or a lost
// record. The scripted prompts and the access rights are shared between steps, so they are cleared
// where a leftover could decide a later check.
class OrderStoreTest : public OrderDbTest {
protected:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // items would still be added for a test that is not going to run.
        if (IsSkipped()) return;
        // After the id and code come the manufacturer (3), the reorder level (10) and the reorder
        // quantity (50). The reorder test relies on these values, so changing them here changes
        // its expected order and quantities.
        addOrderItem(1, "PARA", 3, 10, 50);
        addOrderItem(2, "CROC", 3, 10, 20);
    }
};

// The automatic number counts within one kind while the id counts across both. After one sales
// order is saved, a purchase order is therefore offered number 1 again but id 2. Asking for a
// proposal uses nothing up: the save that follows still gets number 1.
TEST_P(OrderStoreTest, NumbersRunPerKindAndIdsOverBoth)
{
    EXPECT_EQ(orders().proposedNumbers("SalesOrder").autoNumber, 1);
    EXPECT_EQ(orders().proposedNumbers("Purchase Order").autoNumber, 1);
    Order s = order("Sales Order", {oline(1, "PARA", 2, 12)});
    ASSERT_TRUE(orders().save(s).saved);
    EXPECT_EQ(s.invId, 1);
    EXPECT_EQ(s.autoNumber, 1);
    const OrderStore::Numbers n = orders().proposedNumbers("PurchaseOrder");
    EXPECT_EQ(n.autoNumber, 1);
    EXPECT_EQ(n.invId, 2);
    Order p = order("PurchaseOrder", {oline(2, "CROC", 4, 8)});
    ASSERT_TRUE(orders().save(p).saved);
    EXPECT_EQ(p.invId, 2);
    EXPECT_EQ(p.autoNumber, 1);
    EXPECT_EQ(orders().proposedNumbers("SalesOrder").autoNumber, 2);
    // Both kind names are stored without blanks.
    EXPECT_EQ(db::toText(db.scalar("SELECT VchType FROM tblOrder WHERE InvId = 1")), "SalesOrder");
    // The log text keeps the kind as the caller spelled it, with or without the blank, although
    // the stored VchType has none.
    EXPECT_TRUE(logged("New Sales Order with VoucherNo : 1  created"));
    EXPECT_TRUE(logged("New PurchaseOrder with VoucherNo : 1  created"));
}

TEST_P(OrderStoreTest, SaveWritesBalancesAndResaveKeepsIds)
{
    OrderLine zero = oline(2, "CROC", 0, 8);   // no quantity: dropped silently
    OrderLine blank;
    blank.blank = true;
    // Of the four lines only the first and the last are kept, and they are renumbered 1 and 2
    // without gaps. The checks on SlNo 2 below therefore mean the line of 3, not the dropped zero
    // line.
    Order o = order("PurchaseOrder", {oline(1, "PARA", 2.5, 8), zero, blank, oline(1, "PARA", 3, 8)});
    o.mop = "Credit";
    addSupplierWith(5001, QVariant());   // the order's party is a stored ledger
    o.ledgerId = 5001;
    o.party = "SUPPLIER A\r\nMG ROAD";
    ASSERT_TRUE(orders().save(o).saved);
    EXPECT_EQ(o.lines.size(), 2u);
    const auto rows = db.rows("SELECT SlNo, ItemId, Qty, BalQty, Rate, Amount FROM tblOrderItem ORDER BY SlNo");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(db::toInt(rows[0][0]), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][2]), 2.5);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][3]), 2.5);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][5]), 20);
    EXPECT_EQ(db::toInt(rows[1][1]), 1);   // the same item twice: two rows
    const auto head = db.rows("SELECT GrossAmt, BillAmount, Party, LedgerId, BlnProcessed, SalesManID, MOP "
                              "FROM tblOrder");
    // 2.5 x 8 = 20 and 3 x 8 = 24 make 44. Nothing is added to the gross here, so the bill amount
    // is the same.
    EXPECT_DOUBLE_EQ(db::toDouble(head[0][0]), 44);
    EXPECT_DOUBLE_EQ(db::toDouble(head[0][1]), 44);
    EXPECT_EQ(db::toText(head[0][2]), "SUPPLIER A\r\nMG ROAD");
    EXPECT_EQ(db::toInt(head[0][3]), 5001);
    EXPECT_EQ(db::toInt(head[0][5]), 7);

    // A fractional quantity does not make the order look drawn on.
    std::optional<Order> back = orders().load(o.invId, "Purchase Order");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->drawnOn);
    EXPECT_EQ(back->lines.size(), 2u);
    EXPECT_EQ(back->mop, "Credit");

    // Re-saved: same ids, lines rewritten with balance = quantity, processed flag 0.
    db.exec("UPDATE tblOrder SET BlnProcessed = 1");
    // The UPDATE above changed the stored order after it was loaded, so the stamp is read again to
    // make the loaded copy match the row before it is saved.
    back->storedStamp = posting::orderStamp(db, o.invId);   // as opened with the flag set
    back->invNo = "PO-9";
    back->lines[1].qty = 4;
    back->lines[1].amount = 32;
    ASSERT_TRUE(orders().save(*back).saved);
    EXPECT_EQ(count("tblOrder"), 1);
    EXPECT_EQ(db::toText(db.scalar("SELECT InvNo FROM tblOrder WHERE InvId = ? AND AutoNumber = 1", {o.invId})), "PO-9");
    EXPECT_EQ(db::toInt(db.scalar("SELECT BlnProcessed FROM tblOrder")), 0);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BalQty FROM tblOrderItem WHERE SlNo = 2")), 4);
    EXPECT_TRUE(logged("Existing Purchase Order with VoucherNo : PO-9 Updated"));

    // A bill drew on it: the order opens as drawn on and is not saved over.
    db.exec("UPDATE tblOrderItem SET BalQty = 1 WHERE SlNo = 2");
    // A balance of 1 against a quantity of 4 is what marks the order as drawn on. Saving it again
    // would rewrite the balance to the full 4 and lose the 3 already taken, so the store refuses
    // and the balance must still read 1.
    back = orders().load(o.invId, "PurchaseOrder");
    EXPECT_TRUE(back->drawnOn);
    EXPECT_FALSE(orders().save(*back).saved);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BalQty FROM tblOrderItem WHERE SlNo = 2")), 1);
}

TEST_P(OrderStoreTest, CashOrderWithoutPartyGoesToTheGeneralCustomer)
{
    for (const QString kind : {"SalesOrder", "PurchaseOrder"}) {
        Order o = order(kind, {oline(1, "PARA", 1, 12)});
        // Ledger 0 stands for no party chosen. A cash order is then stored under ledger 100 with
        // an empty party text, whereas a credit order with ledger 0 is refused, as the next test
        // shows.
        o.ledgerId = 0;
        ASSERT_TRUE(orders().save(o).saved);
        const auto r = db.rows("SELECT LedgerId, Party, MOP FROM tblOrder WHERE InvId = ?", {o.invId});
        EXPECT_EQ(db::toInt(r[0][0]), 100);
        EXPECT_EQ(db::toText(r[0][1]), "");
        EXPECT_EQ(db::toText(r[0][2]), "Cash");
    }
}

TEST_P(OrderStoreTest, RefusedSavesShowTheirMessageAndWriteNothing)
{
    // Each case spoils one thing in an order that could otherwise be saved, so the refusal can
    // only come from that change. A line of quantity 0 is dropped before the check for lines,
    // which is why it ends in the same message as an order with no lines.
    struct Case { const char* name; std::function<void(Order&)> change; const char* message; OrderFocus::Where focus; };
    const std::vector<Case> cases = {
        {"no number", [](Order& o) { o.invNo = "  "; }, "Please enter the VoucherNumber", OrderFocus::Number},
        {"no salesman", [](Order& o) { o.salesManId = -1; }, "Please Select SalesMan", OrderFocus::NoFocus},
        {"credit without party", [](Order& o) { o.mop = "Credit"; o.ledgerId = 0; },
         "Please select a party for the credit sale", OrderFocus::Party},
        {"line without item", [](Order& o) { o.lines.push_back(oline(0, "XX", 1, 1)); },
         "Please Correct or remove this invalid Entry [Alt+Del to delete a row]", OrderFocus::GridLine},
        {"only empty quantities", [](Order& o) { o.lines = {oline(1, "PARA", 0, 12)}; },
         "Please enter items to save the voucher", OrderFocus::NoLines},
        {"no lines", [](Order& o) { o.lines.clear(); }, "Please enter items to save the voucher", OrderFocus::NoLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Order o = order("SalesOrder", {oline(1, "PARA", 1, 12)});
        c.change(o);
        // The last two cases expect the same message; without clearing, the final one could pass
        // on the text left by the case before it.
        prompts->clear();
        const OrderSaveOutcome out = orders().save(o);
        EXPECT_FALSE(out.saved);
        EXPECT_EQ(out.refusal.focus, c.focus);
        EXPECT_EQ(prompts->last(), c.message);
    }
    EXPECT_EQ(count("tblOrder"), 0);
    EXPECT_EQ(count("tblOrderItem"), 0);
}

TEST_P(OrderStoreTest, AFailedStatementRollsTheWholeSaveBack)
{
    Order o = order("SalesOrder", {oline(1, "PARA", 1, 12)});
    ASSERT_TRUE(orders().save(o).saved);
    // The loaded copy carries the stored id, so saving it takes the path that replaces an existing
    // order, while the order built further down takes the path for a new one. Both have to roll
    // back.
    Order again = *orders().load(o.invId, "SalesOrder");
    again.lines = {oline(2, "CROC", 5, 12)};
    const qint64 logs = count("tbluserLogs");
    // The lines can no longer be written: neither a new order's header nor the
    // stored order's removal may stay behind.
    db.exec("ALTER TABLE tblOrderItem RENAME TO tblOrderItemGone");
    Order n = order("SalesOrder", {oline(2, "CROC", 1, 12)});
    EXPECT_FALSE(orders().save(n).saved);
    EXPECT_FALSE(orders().save(again).saved);
    db.exec("ALTER TABLE tblOrderItemGone RENAME TO tblOrderItem");
    EXPECT_EQ(count("tblOrder"), 1);
    EXPECT_EQ(count("tblOrderItem"), 1);
    // Item 1 is the line first saved. Finding item 2 here would mean that part of the failed
    // replacement had stayed behind.
    EXPECT_EQ(db::toInt(db.scalar("SELECT ItemId FROM tblOrderItem")), 1);
    EXPECT_EQ(count("tbluserLogs"), logs);
}

TEST_P(OrderStoreTest, DeleteAndRights)
{
    Order o = order("PurchaseOrder", {oline(1, "PARA", 1, 12)});
    ASSERT_TRUE(orders().save(o).saved);
    EXPECT_FALSE(orders().deleteEntry(0, "PurchaseOrder", "1"));   // nothing loaded: nothing deleted
    // The list names the rights that are denied, each name followed by the character 0x00DC. An
    // empty list denies nothing, which is why it is cleared before the delete that must succeed.
    gLogin().gAccessLevel = QString("DELETE") + QChar(0x00DC);
    EXPECT_FALSE(orders().deleteEntry(o.invId, "PurchaseOrder", "1"));
    EXPECT_EQ(prompts->last(), "User Permission denied for Deletion.");
    EXPECT_EQ(count("tblOrder"), 1);
    gLogin().gAccessLevel = QString("NEW") + QChar(0x00DC);
    Order n = order("SalesOrder", {oline(1, "PARA", 1, 12)});
    EXPECT_FALSE(orders().save(n).saved);
    EXPECT_EQ(prompts->last(), "User Permission denied for Creating New.");
    gLogin().gAccessLevel = QString("EDIT") + QChar(0x00DC);
    // An order loaded with its id counts as an update and needs the EDIT right; the new order
    // above was checked against NEW instead.
    Order stored = *orders().load(o.invId, "PurchaseOrder");
    EXPECT_FALSE(orders().save(stored).saved);
    EXPECT_EQ(prompts->last(), "User Permission denied for Updation.");
    gLogin().gAccessLevel.clear();
    ASSERT_TRUE(orders().deleteEntry(o.invId, "Purchase Order", "1"));
    EXPECT_EQ(count("tblOrder"), 0);
    EXPECT_EQ(count("tblOrderItem"), 0);
    EXPECT_TRUE(logged("Deleted Purchase Order with VoucherNo : 1"));
}

TEST_P(OrderStoreTest, TotalsAndSavings)
{
    Order o = order("SalesOrder", {oline(1, "PARA", 3, 10), oline(2, "CROC", 2, 5)});
    o.lines[0].refRate = 12;
    o.otherExpense = 5;
    o.advance = 10;
    // Gross is 3 x 10 + 2 x 5 = 40, net adds the expense of 5 to give 45, and the amount shown
    // takes off the advance of 10, leaving 35. With an advance of 50 it would be 45 - 50 = -5, and
    // the caption changes to "Pay:".
    OrderTotals t = orderTotals(o);
    EXPECT_DOUBLE_EQ(t.gross, 40);
    EXPECT_DOUBLE_EQ(t.net, 45);
    EXPECT_DOUBLE_EQ(t.shown, 35);
    EXPECT_EQ(t.caption, "BillAmt:");
    o.advance = 50;
    EXPECT_EQ(orderTotals(o).caption, "Pay:");
    // Savings add up quantity times reference rate less the line amount: 36 - 30 = 6 for PARA and
    // 0 - 10 = -10 for CROC, so -4 in all. A line without a reference rate lowers the sum, and
    // neither the expense nor the advance enters it.
    EXPECT_DOUBLE_EQ(orderSavings(o), 3 * 12 - 30 + 2 * 0 - 10);
    EXPECT_EQ(orderKindOf("Purchase Order"), OrderKind::Purchase);
    EXPECT_EQ(orderKindOf("salesorder"), OrderKind::Sales);
    EXPECT_EQ(storedOrderKind("Sales Order"), "SalesOrder");
}

TEST_P(OrderStoreTest, ReorderProposal)
{
    addOrderItem(3, "ZERO", 3, 0, 5);        // ROL 0, nothing on hand: proposed
    addOrderItem(4, "RICH", 3, 10, 99);      // 40 on hand above ROL 10: not proposed
    addOrderItem(5, "OTHER", 7, 10, 30);     // another manufacturer
    addOrderItem(6, "NOBATCH", 3, 10, 40);   // no batch row: never proposed
    addOrderItem(7, "PACK", 3, 10, 60, 10);  // pack of 10, bought at 2.00
    addStock(1, 1, 5);                       // PARA: 5 on hand, ROL 10
    // CROC has exactly its reorder level of 10 on hand and is still proposed, so the limit itself
    // counts as low stock. Being opening stock, this row gives no purchase rate.
    addStock(2, 2, 10, 0, 0, "Opening Stock");
    addStock(3, 3, 5, 0, 10);
    addStock(4, 3, 0, 5, 0, "Sales");        // ZERO: 5 in, 5 out
    addStock(5, 4, 40);
    addStock(6, 5, 1);
    addStock(7, 7, 10, 0, 20);
    db.exec("UPDATE tblStockHistory SET PvalueIN = 40 WHERE StockHisId = 1");   // PARA: 8.00 a unit

    // The list limits the proposal to manufacturer 3, which leaves out OTHER; the -1 entry is not
    // taken as a manufacturer.
    addSupplierWith(6001, "3,-1");
    ReorderProposal p = reorderProposal(db, 6001);
    ASSERT_EQ(p.status, ReorderProposal::Proposed);
    QStringList codes;
    for (const OrderLine& l : p.lines) codes << l.code;
    EXPECT_EQ(codes, QStringList({"PACK", "PARA", "CROC", "ZERO"}));   // largest EOQ first
    const OrderLine& pack = p.lines[0];
    EXPECT_DOUBLE_EQ(pack.rate, 2);       // per billed unit as bought, never times the pack
    EXPECT_DOUBLE_EQ(pack.qty, 60);
    EXPECT_DOUBLE_EQ(pack.amount, 120);
    EXPECT_DOUBLE_EQ(pack.qoh, 10);
    EXPECT_DOUBLE_EQ(p.lines[1].rate, 8);
    EXPECT_DOUBLE_EQ(p.lines[2].rate, 0);  // never bought as "Purchase"
    EXPECT_DOUBLE_EQ(p.lines[3].qoh, 0);
    EXPECT_DOUBLE_EQ(p.lines[3].rol, 0);

    addSupplierWith(6002, QVariant());      // no list at all: every manufacturer
    p = reorderProposal(db, 6002);
    // The four lines from before plus OTHER. RICH and NOBATCH stay out whatever the manufacturer
    // list says.
    EXPECT_EQ(p.lines.size(), 5u);
    addSupplierWith(6003, "");              // none chosen
    EXPECT_EQ(reorderProposal(db, 6003).status, ReorderProposal::NoManufacturers);
    EXPECT_EQ(reorderProposal(db, 99999).status, ReorderProposal::NoLedger);
    // Ids are read as whole numbers; a list holding anything else is refused.
    bool valid = false;
    // Blanks around an id, a trailing comma and -1 are accepted, but one bad entry empties the
    // whole result: "3,x" gives no ids, not just 3. Callers must look at the flag, since the empty
    // list alone does not say that the text was refused.
    EXPECT_EQ(parseManufacturerIds("3,7,-1", &valid), QVector<qint64>({3, 7}));
    EXPECT_TRUE(valid);
    EXPECT_EQ(parseManufacturerIds("4, 17 ,-1,", &valid), QVector<qint64>({4, 17}));
    EXPECT_TRUE(valid);
    EXPECT_EQ(parseManufacturerIds("3);DROP TABLE tblOrder;--,-1", &valid), QVector<qint64>());
    EXPECT_FALSE(valid);
    EXPECT_EQ(parseManufacturerIds("3,x", &valid), QVector<qint64>());
    EXPECT_FALSE(valid);
    addSupplierWith(6004, "7,x,-1");
    EXPECT_EQ(reorderProposal(db, 6004).status, ReorderProposal::InvalidManufacturers);
}

TEST_P(OrderStoreTest, MonthlySalesAndPurchaseHistory)
{
    addStock(1, 1, 100, 0, 800, "Purchase", QDate(2024, 1, 5));
    addStock(2, 1, 0, 4, 0, "Sales", QDate(2024, 3, 3));      // before the twelve months
    addStock(3, 1, 0, 5, 0, "Sales", QDate(2025, 3, 3));
    addStock(4, 1, 0, 2, 0, "SalesCash", QDate(2025, 3, 20));
    addStock(5, 1, 0, 1, 0, "PettySales", QDate(2024, 5, 1));
    addStock(6, 1, 0, 9, 0, "Purchase Return", QDate(2025, 3, 1));
    // Counting back from 10 April 2025, the sale of 3 March 2024 falls outside and that of 1 May
    // 2024 inside. March 2025 adds Sales 5 and SalesCash 2 to 7, leaving out the 9 of the purchase
    // return. Months without sales get no entry, and the oldest comes first.
    const QVector<MonthSales> m = monthlySales(db, 1, QDate(2025, 4, 10));
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].label, "May 2024");
    EXPECT_DOUBLE_EQ(m[0].qty, 1);
    EXPECT_EQ(m[1].label, "Mar 2025");
    EXPECT_DOUBLE_EQ(m[1].qty, 7);

    addSupplierWith(6001, "3,-1");
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (1, 'P-1', ?, 'Purchase', 6001)",
            {QDate(2025, 1, 5)});
    db.exec("INSERT INTO tblPurchaseItem (InvID, ItemId, Batch, Prate, MRP) VALUES (1, 1, 'B1', 8, 12)");
    db.exec("INSERT INTO tblPurchaseItem (InvID, ItemId, Batch, Prate, MRP) VALUES (1, 1, 'B2', 0, 12)");
    const QVector<OrderHistoryRow> h = orderPurchaseHistory(db, 1);
    ASSERT_EQ(h.size(), 2);
    // Both rows belong to the same bill, so the test picks them by batch and does not depend on
    // their order.
    const OrderHistoryRow& a = h[0].batch == "B1" ? h[0] : h[1];
    const OrderHistoryRow& b = h[0].batch == "B1" ? h[1] : h[0];
    EXPECT_EQ(a.supplier, "SUP6001");
    EXPECT_DOUBLE_EQ(a.margin, 4);
    // The margin is MRP less purchase rate, 12 - 8 = 4, and its percentage is taken on the
    // purchase rate: 4 / 8 = 50. At rate 0 there is nothing to divide by, so the percentage is 0.
    EXPECT_DOUBLE_EQ(a.marginPer, 50);
    EXPECT_DOUBLE_EQ(b.marginPer, 0);   // purchase rate 0
}

// A line whose item row has gone is still shown, and the save refuses it by
// name instead of dropping it.
TEST_P(OrderStoreTest, ALineWhoseItemIsGoneIsShownAndRefusedByName)
{
    Order o = order("PurchaseOrder", {oline(1, "PARA", 2, 8), oline(2, "CROC", 3, 8)});
    ASSERT_TRUE(orders().save(o).saved);
    db.exec("DELETE FROM tblItemMaster WHERE ItemID = 2");
    auto back = orders().load(o.invId, "PurchaseOrder");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->lines.size(), 2u);
    EXPECT_EQ(back->lines[1].itemId, 2);
    // The line keeps its item id and gets a placeholder as its code. That placeholder has its own
    // brackets, hence the doubled ones in the refusal below.
    EXPECT_EQ(back->lines[1].code, "(item 2 missing)");
    prompts->clear();
    const OrderSaveOutcome out = orders().save(*back);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.refusal.line, 1);
    EXPECT_EQ(prompts->last(), "The item of line 2 ((item 2 missing)) is no longer in the item list. Remove the "
                               "line or choose the item again.");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblOrderItem")), 2);
}

VARNOK_DB_TEST_DATES(OrderStoreTest);
