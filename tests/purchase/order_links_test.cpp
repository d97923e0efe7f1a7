// Bills drawing on orders saved by the order window: a purchase bill from a
// purchase order (its lines at the balances, balances lowered and given back),
// and a sales bill from a sales order (balances lowered, raised back on cancel).

#include "OrderFixture.h"

#include "core/mdlMain.h"
#include "core/ui/GridEditController.h"
#include "purchase/PurchaseQueries.h"
#include "purchase/frmPurchase.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesOrders.h"
#include "sales/SalesSaveFixture.h"
#include "ui/UiHelpers.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTableWidget>

using namespace purchase;

namespace {

class OrderPurchaseLinkTest : public OrderDbTest {
protected:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        if (IsSkipped()) return;
        addOrderItem(1, "PARA", 3, 10, 50);
        addOrderItem(2, "CROC", 3, 10, 20);
        addSupplier(5001, "SUPA", "32AAACR5055K1ZG", 32);
    }
    qint64 saveOrder(std::vector<OrderLine> lines)
    {
        Order o = order("Purchase Order", std::move(lines));
        o.mop = "Credit";
        o.ledgerId = 5001;
        o.party = "Supplier SUPA\r\nMG ROAD";
        EXPECT_TRUE(orders().save(o).saved);
        return o.invId;
    }
    static void leave(QWidget* w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
};

class OrderSalesLinkTest : public SalesSaveDbTest {};

} // namespace

TEST_P(OrderPurchaseLinkTest, PurchaseBillFromAnOrderSavedByTheOrderWindow)
{
    const qint64 done = saveOrder({oline(2, "CROC", 3, 8)});
    const qint64 id = saveOrder({oline(1, "PARA", 10, 8), oline(2, "CROC", 6, 8)});
    // The first order is fully received by a bill.
    {
        PurchaseBill b = bill({line(2, "X1", 3, 0, 8)});
        b.orderId = done;
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    }
    ASSERT_EQ(pendingOrders().size(), 1);
    EXPECT_EQ(pendingOrders()[0].id, id);

    mdlMain::AppSetting("Order", true, "1");
    auto* w = new frmPurchase;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w->LoadWindow("Purchase", false, 0));
    ASSERT_EQ(w->cboOrders->count(), 2);   // "<None>" and the open order
    w->cboOrders->setCurrentIndex(1);
    leave(w->cboOrders);
    EXPECT_EQ(w->cboParty->text(), "Supplier SUPA\r\nMG ROAD");
    EXPECT_EQ(w->supplierId(), 5001);
    EXPECT_EQ(w->cboMOP->currentText(), "Credit");
    PurchaseBill shown = w->readBill();
    ASSERT_EQ(shown.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(shown.lines[0].qty, 10);
    EXPECT_DOUBLE_EQ(shown.lines[1].qty, 6);
    EXPECT_EQ(shown.orderId, id);
    // Choosing it again loads nothing twice: a line typed meanwhile stays.
    w->gridController()->setText(2, ColQty, "4");
    leave(w->cboOrders);
    EXPECT_EQ(w->readBill().lines.size(), 2u);
    EXPECT_EQ(w->gridController()->text(2, ColQty), "4");
    delete w;

    // The bill takes 4 of the 6: the order stays open with the rest.
    PurchaseBill b = bill({line(1, "X2", 10, 0, 8), line(2, "X3", 4, 0, 8)});
    b.invNo = "SUP/0043";   // another invoice of the supplier
    b.orderId = id;
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    EXPECT_EQ(balances(id), std::vector<double>({0, 2}));
    std::vector<PurchaseLine> rest = orderLines(id, 2);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_DOUBLE_EQ(rest[1].qty, 2);
    // Drawn on: the order window shows it but keeps it as it is.
    EXPECT_TRUE(orders().load(id, "PurchaseOrder")->drawnOn);
    // Deleting the bill gives the balances back.
    ASSERT_TRUE(store().deleteEntry(b.invId, b.invNo));
    EXPECT_EQ(balances(id), std::vector<double>({10, 6}));
    EXPECT_FALSE(orders().load(id, "PurchaseOrder")->drawnOn);
}

TEST_P(OrderSalesLinkTest, SalesBillFromAnOrderSavedByTheOrderWindow)
{
    addItem(1, "A");
    addItem(2, "B");
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (3, 'CIPLA LTD', 'CIP')");
    db.exec("UPDATE tblItemMaster SET MnfID = 3");
    db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode) VALUES (7, 'RAVI')");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
    addBatch(2, 2, "B1", QDate(2027, 6, 30), 100);
    Order o;
    o.kind = "Sales Order";
    o.invNo = "SO-1";
    o.date = QDate(2025, 4, 9);
    o.mop = "Credit";
    o.ledgerId = 200;
    o.party = "RAM MEDICALS\r\nMG ROAD";
    o.salesManId = 7;
    for (auto [item, code, qty] : {std::tuple<qint64, const char*, double>{1, "A", 5}, {2, "B", 3}}) {
        OrderLine l;
        l.itemId = item;
        l.code = code;
        l.qty = qty;
        l.rate = 112;
        l.amount = lineAmount(qty, 112);
        o.lines.push_back(l);
    }
    ASSERT_TRUE(OrderStore(db).trySave(o).saved);

    const QVector<sales::OrderEntry> open = sales::openOrders(db);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].invNo, "SO-1");
    const sales::OrderHeader oh = sales::readOrderHeader(db, o.invId);
    EXPECT_EQ(oh.ledgerId, 200);
    EXPECT_EQ(oh.salesManId, 7);
    sales::MemoryLineTable t(1);
    ASSERT_EQ(sales::loadOrderLines(db, o.invId, sales::TaxMode::GST, 32, 32, QDate(2025, 4, 10), t, calc), 2);
    t.setCell(2, sales::ColQty, "1");   // one of the three B
    sales::SalesBillHeader h = header("Sales", oh.mop, oh.ledgerId);
    h.orderId = o.invId;
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    auto bal = [&](qint64 item) {
        return db::toDouble(db.scalar("SELECT BalQty FROM tblOrderItem WHERE InvID = ? AND ItemId = ?", {o.invId, item}));
    };
    EXPECT_DOUBLE_EQ(bal(1), 0);
    EXPECT_DOUBLE_EQ(bal(2), 2);
    EXPECT_TRUE(OrderStore(db).load(o.invId, "SalesOrder")->drawnOn);
    // Cancelling the bill raises the balances back.
    ASSERT_TRUE(sales::DeleteEntry(db, h.invId, true));
    EXPECT_DOUBLE_EQ(bal(1), 5);
    EXPECT_DOUBLE_EQ(bal(2), 3);
    EXPECT_FALSE(OrderStore(db).load(o.invId, "SalesOrder")->drawnOn);
}

VARNOK_DB_TEST(OrderPurchaseLinkTest);
VARNOK_DB_TEST(OrderSalesLinkTest);

// An order line of 0.9 drawn by two bills of 0.2 and 0.7, both then deleted:
// the balance is 0.9 again, exactly, and the order is no longer drawn on, so
// the order window may change it and the store saves it.
TEST_P(OrderPurchaseLinkTest, FractionalBalancesComeBackWhole)
{
    const qint64 id = saveOrder({oline(1, "PARA", 0.9, 8)});
    std::vector<PurchaseBill> bills;
    for (double q : {0.2, 0.7}) {
        PurchaseBill b = bill({line(1, "X1", q, 0, 8)});
        b.invNo = QStringLiteral("SUP/%1").arg(bills.size() + 1);
        b.orderId = id;
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
        bills.push_back(b);
    }
    EXPECT_EQ(balances(id), std::vector<double>({0}));
    for (const PurchaseBill& b : bills) ASSERT_TRUE(store().deleteEntry(b.invId, b.invNo));
    EXPECT_EQ(balances(id), std::vector<double>({0.9}));
    std::optional<Order> o = orders().load(id, "PurchaseOrder");
    ASSERT_TRUE(o.has_value());
    EXPECT_FALSE(o->drawnOn);
    o->lines[0].qty = 1.5;
    o->lines[0].amount = 12;
    const OrderSaveOutcome out = orders().save(*o);
    EXPECT_TRUE(out.saved) << out.refusal.message.toStdString();
}
