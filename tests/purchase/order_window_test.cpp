// The order window: new and stored orders of both kinds, a line picked by
// keyboard, save with its preview, the drawn-on state, delete, the reorder
// proposal and its supplier checks, the order report and its PDF, and the
// window opened through its registration.

#include "OrderFixture.h"

#include "core/shell/WindowRegistry.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Registry.h"
#include "masters/Masters.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "purchase/Register.h"
#include "purchase/frmOrder.h"
#include "printing/report/DocumentPrints.h"
#include "printing/report/ReportWindow.h"
#include "ui/UiHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace purchase;

// Each test drives real frmOrder windows over the database seeded in SetUp, by keys, cell writes
// or direct handler calls, and then reads back the widgets, the tables and the report document. w
// is the window under test and belongs to the fixture. open() overwrites w without deleting the
// old window, so a test that opens a second one deletes the first itself. The item and ledger
// selections, the two sub windows and the window registry are shared by the whole process, which
// is why SetUp and TearDown reset them.
class OrderWindowTest : public OrderDbTest {
protected:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this test
        // the seeding below would still run.
        if (IsSkipped()) return;
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        // After the code come the manufacturer id, the reorder level and the order quantity. PARA
        // therefore belongs to manufacturer 3, shows 10.00 in OColRol and is proposed with 50.00
        // in OColQty.
        addOrderItem(1, "PARA", 3, 10, 50);
        addOrderItem(2, "CROC", 7, 10, 20);
        db.exec("UPDATE tblItemMaster SET ItemName = 'PARACETAMOL 500', CategoryID = 901 WHERE ItemID = 1");
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (901, 'TABLETS')");
        // There is no WHERE here, so CROC gets the category as well.
        db.exec("UPDATE tblItemMaster SET CategoryID = 901");
        gLogin().gCompanyName = "VARNOK PHARMA";
        // The remembered salesman is kept under gApp, so the database name becomes the key that
        // the tests read and write it by.
        gLogin().gApp = dbName;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when w is still null and the delete does
        // nothing. The order window goes first, while the sub windows and the database it works
        // with are still there.
        delete w;
        w = nullptr;
        // exists() is asked first, so instance() is called just for a sub window that is already
        // there.
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) {
            // The ledger sub window outlives the order window, and FocusControl may point at a
            // control that went with w.
            masters::frmLedgerSubWindow::instance()->FocusControl = nullptr;
            masters::frmLedgerSubWindow::instance()->hide();
        }
        if (auto* r = printing::report::openReportWindow("rptOrders")) delete r;
        // Asking for a proposal with a supplier that has no manufacturers leaves a ledger window
        // open, and no member keeps hold of it. It is found by object name; topLevelWidgets()
        // returns a copy, so closing a window does not disturb the loop.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmLedger") top->close();
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        shell::clearRegistry();
        OrderDbTest::TearDown();
    }
    // Loads a new order, or the stored order id when edit is true; LoadWindow must answer true for
    // a stored order and false for a new one. The window is activated because the tests read
    // QApplication::focusWidget() and send keys to it.
    frmOrder* open(const QString& kind, bool edit = false, qint64 id = 0)
    {
        w = new frmOrder;
        // Saving an update and deleting an order both close the window. With this attribute off, w
        // stays valid afterwards for isVisible() and for the delete in the test or in TearDown.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(w->LoadWindow(kind, edit, id), edit);
        EXPECT_TRUE(uitest::activate(w));
        return w;
    }
    void setLine(int row, qint64 item, const QString& code, const QString& qty, const QString& rate)
    {
        QTableWidget* g = w->msfgItemDetails;
        // Leaves at least one row below the line for the entry row: with row 1 and two rows in the
        // grid, the count becomes 3.
        if (g->rowCount() <= row + 1) g->setRowCount(row + 2);
        if (!g->item(row, 0)) g->setItem(row, 0, new QTableWidgetItem);
        g->item(row, 0)->setData(Qt::UserRole, item);
        auto* c = w->gridController();
        c->setText(row, OColCode, code);
        c->setText(row, OColQty, qty);
        c->setText(row, OColRate, rate);
        c->setText(row, OColAmount, QString::number(qty.toDouble() * rate.toDouble(), 'f', 2));
        c->ensureEntryRow();
        w->ShowOrderTotals();
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    // The key goes to whatever has the focus at that moment, so the intended window must be active
    // and some widget in it focused.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focus(), Qt::Key(k), m); }
    frmOrder* w = nullptr;
};

TEST_P(OrderWindowTest, NewSalesOrderPickedByKeyboardSavedAndPreviewed)
{
    gSettings().gBlnLoadOnStartup = true;
    // The picker is shared between tests, so its list is loaded again now that SetUp has put in
    // this test's items.
    masters::frmSubWindow::instance()->ReloadData();
    open("SalesOrder");
    EXPECT_EQ(w->windowTitle(), "Sales Order");
    EXPECT_EQ(w->txtVchNo->text(), "1");
    EXPECT_FALSE(w->cmdFillItems->isVisible());
    EXPECT_FALSE(w->cmdCancel->isEnabled());
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_EQ(w->cmdSave->text(), "Save [F5]");
    EXPECT_EQ(w->cboSalesMan->currentText(), "");   // nothing remembered yet, and no salesman "Admin"
    w->cboSalesMan->setCurrentIndex(w->cboSalesMan->findText("RAVI"));

    // The item through the picker: its MRP as the rate, its EOQ as the quantity.
    w->msfgItemDetails->setFocus();
    w->gridController()->goTo(1, OColCode);
    ASSERT_EQ(focus(), w->cbo);
    // The first letter, typed in the grid's combo box, brings up the picker. The remaining letters
    // go to the picker's own focused widget, and Return takes the match.
    QTest::keyClicks(w->cbo, "P");
    auto* picker = masters::frmSubWindow::instance();
    ASSERT_TRUE(picker->isVisible());
    uitest::activate(picker);
    QTest::keyClicks(focus(), "ARA");
    key(Qt::Key_Return);
    uitest::activate(w);
    // Several rounds of events let work queued by the pick, and anything that work queues in turn,
    // finish before the cells are read.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    auto* c = w->gridController();
    EXPECT_EQ(c->text(1, OColCode), "PARA");
    EXPECT_EQ(c->text(1, OColRate), "12.00");
    EXPECT_EQ(c->text(1, OColQty), "50.00");
    EXPECT_EQ(c->text(1, OColRol), "10.00");
    // 50 units at the MRP of 12.00 give 600.00; the 4 typed further down gives 48.00.
    EXPECT_EQ(c->text(1, OColAmount), "600.00");
    EXPECT_EQ(c->text(2, OColNo), "2");          // the entry row shows the next number
    EXPECT_EQ(w->txtBalance->text(), "600.00");
    EXPECT_EQ(w->lblBalanceAmt->text(), "BillAmt:");
    EXPECT_FALSE(w->msgDisplay->isVisible());    // never for a sales order
    // The quantity typed over.
    ASSERT_EQ(focus(), w->txtfloat);
    w->txtfloat->selectAll();
    QTest::keyClicks(w->txtfloat, "4");
    // Nothing has committed the editor yet, so the amount and the total must follow the typing
    // itself.
    EXPECT_EQ(c->text(1, OColAmount), "48.00");
    EXPECT_EQ(w->txtBalance->text(), "48.00");

    w->cmdSave_Click();
    EXPECT_EQ(count("tblOrder"), 1);
    // A fresh order has its whole quantity outstanding, so the balance starts at the 4 ordered.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BalQty FROM tblOrderItem")), 4);
    // No party was picked, and the order is then stored under ledger 100.
    EXPECT_EQ(db::toInt(db.scalar("SELECT LedgerId FROM tblOrder")), 100);
    // The preview of the saved order, the window cleared for the next one.
    printing::report::ReportWindow* r = printing::report::openReportWindow("rptOrders");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isVisible());
    // The heading carries the kind as it was passed to open(), without a blank here, while the
    // window title always reads "Sales Order".
    EXPECT_EQ(r->document().design().control("lblHeading")->caption, "SalesOrder");
    ASSERT_EQ(r->document().data().rows.size(), 1u);
    ASSERT_EQ(r->document().data().rows[0].children[0].rows.size(), 1u);
    EXPECT_EQ(r->document().data().rows[0].children[0].rows[0].value("MnfCode").toString(), "CIP");
    EXPECT_EQ(w->txtVchNo->text(), "2");
    EXPECT_EQ(w->gridController()->lineCount(), 0);
    EXPECT_TRUE(w->isVisible());
    // The salesman is remembered when the window closes.
    w->cboSalesMan->setCurrentIndex(w->cboSalesMan->findText("RAVI"));
    w->close();
    // Kept by id, as the sales bill keeps it; the next window shows the name.
    EXPECT_EQ(ui::Registry::get(gLogin().gApp, "Settings", "SalesMan"), "7");
    delete w;
    open("Sales Order");
    EXPECT_EQ(w->cboSalesMan->currentText(), "RAVI");
    // A value that names nobody leaves the box empty rather than showing it.
    ui::Registry::set(gLogin().gApp, "Settings", "SalesMan", "99");
    delete w;
    open("Sales Order");
    EXPECT_EQ(w->cboSalesMan->currentText(), "");
}

TEST_P(OrderWindowTest, StoredOrderDrawnOnIsShownButNotChangeable)
{
    Order o = order("PurchaseOrder", {oline(1, "PARA", 2.5, 8), oline(2, "CROC", 3, 8)});
    o.invNo = "PO-1";
    ASSERT_TRUE(orders().save(o).saved);
    // The order was stored as "PurchaseOrder" and is asked for with a blank; both spellings must
    // find it.
    open("Purchase Order", true, o.invId);
    EXPECT_EQ(w->windowTitle(), "Purchase Order");
    EXPECT_TRUE(w->cmdFillItems->isVisible());
    EXPECT_EQ(w->cmdSave->text(), "Update [F5]");
    EXPECT_EQ(w->txtVchNo->text(), "PO-1");
    EXPECT_EQ(w->gridController()->text(1, OColQty), "2.50");
    EXPECT_TRUE(w->cmdSave->isEnabled());   // 2.5 against 2.5: not drawn on
    EXPECT_TRUE(w->cmdCancel->isEnabled());
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    EXPECT_EQ(w->cboSalesMan->currentText(), "RAVI");
    delete w;
    w = nullptr;

    db.exec("UPDATE tblOrderItem SET BalQty = 1 WHERE SlNo = 2");
    open("PurchaseOrder", true, o.invId);
    EXPECT_TRUE(w->isDrawnOn());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->cmdCancel->isEnabled());
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    // "<New>" from the list gives a new order that can be saved.
    w->txtVchNo->setFocus();
    QTest::keyClick(w->txtVchNo, Qt::Key_F3);
    ASSERT_TRUE(w->lstInvNos->isVisible());
    ASSERT_EQ(w->lstInvNos->count(), 2);
    EXPECT_EQ(w->lstInvNos->item(1)->text(), "PO-1");
    // Row 1 is made current first because QListWidget signals a change of row, not a repeat. Were
    // row 0 current already, choosing it again would do nothing.
    w->lstInvNos->setCurrentRow(1);
    w->lstInvNos->setCurrentRow(0);
    EXPECT_FALSE(w->mblnEditMode);
    EXPECT_TRUE(w->cmdSave->isEnabled());
    // The one stored purchase order is numbered PO-1, yet it counts in the series: the new order
    // is offered 2, not 1.
    EXPECT_EQ(w->txtVchNo->text(), "2");
    QTest::keyClick(w->lstInvNos, Qt::Key_Escape);   // only the list closes
    EXPECT_FALSE(w->lstInvNos->isVisible());
    EXPECT_TRUE(w->isVisible());
}

TEST_P(OrderWindowTest, DeleteOnlyAStoredOrder)
{
    open("SalesOrder");
    EXPECT_FALSE(w->DeleteEntry(0));    // nothing loaded
    delete w;
    w = nullptr;
    Order o = order("SalesOrder", {oline(1, "PARA", 2, 12)});
    ASSERT_TRUE(orders().save(o).saved);
    open("SalesOrder", true, o.invId);
    // The answer has to be set up before the click, since the question is asked and answered
    // inside cmdCancel_Click(). No leaves the order alone; Yes removes the header and its lines
    // and closes the window.
    prompts->expect("Are you sure to delete this entry", ui::No);
    w->cmdCancel_Click();
    EXPECT_EQ(count("tblOrder"), 1);
    prompts->expect("Are you sure to delete this entry", ui::Yes);
    w->cmdCancel_Click();
    EXPECT_EQ(count("tblOrder"), 0);
    EXPECT_EQ(count("tblOrderItem"), 0);
    EXPECT_FALSE(w->isVisible());
}

TEST_P(OrderWindowTest, StoredOrderResavedClosesTheWindow)
{
    Order o = order("SalesOrder", {oline(1, "PARA", 2, 12)});
    ASSERT_TRUE(orders().save(o).saved);
    open("Sales Order", true, o.invId);
    // Row 2 is the entry row below the one stored line. The total becomes 2 x 12 + 1 x 10 = 34.00.
    setLine(2, 2, "CROC", "1", "10");
    EXPECT_EQ(w->txtBalance->text(), "34.00");
    w->cmdSave_Click();
    // Saving an update closes the window, whereas saving a new order clears it and leaves it open
    // for the next.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count("tblOrderItem"), 2);
    ASSERT_TRUE(printing::report::openReportWindow("rptOrders"));
    EXPECT_EQ(printing::report::openReportWindow("rptOrders")->document().design().control("lblHeading")->caption,
              "Sales Order");
    EXPECT_EQ(printing::report::openReportWindow("rptOrders")->document().data().rows.size(), 1u)
        << "found under the kind without blanks";
    // Saving again keeps the order's place in the series instead of taking the next number.
    EXPECT_EQ(db::toInt(db.scalar("SELECT AutoNumber FROM tblOrder")), 1);
}

TEST_P(OrderWindowTest, ReorderProposalNeedsTheSuppliersManufacturers)
{
    // The party windows must be registered for the supplier's ledger window to open further down.
    masters::registerPartyWindows();
    // Both items have 5 in stock against a reorder level of 10, so both are due. What keeps CROC
    // out of the proposal is its manufacturer.
    addStock(1, 1, 5, 0, 40);
    addStock(2, 2, 5, 0, 40);
    addSupplierWith(6001, "");
    // The list holds manufacturer 3, which is PARA's, and not 7, which is CROC's.
    addSupplierWith(6002, "3,-1");
    open("PurchaseOrder");
    setLine(1, 2, "CROC", "9", "9");
    // No supplier yet.
    w->cmdFillItems_Click();
    EXPECT_EQ(prompts->last(), "Please Select the Supplier to proceed");
    EXPECT_TRUE(masters::frmLedgerSubWindow::instance()->isVisible());
    masters::frmLedgerSubWindow::instance()->hide();
    uitest::activate(w);
    // The picked ledger is taken over when txtParty gains the focus. The focus is moved elsewhere
    // first, because a widget that already has it gets no focus event.
    w->cboSalesMan->setFocus();
    // A supplier without manufacturers: the message and its ledger window.
    gLedgerSelection().set("LedgerID", "6001");
    gLedgerSelection().set("LedgerName", "SUPPLIER 6001");
    gLedgerSelection().set("Address", "MG ROAD");
    w->txtParty->setFocus();
    EXPECT_EQ(w->txtParty->toPlainText(), "SUPPLIER 6001\nMG ROAD");
    EXPECT_EQ(w->partyLedgerId(), 6001);
    w->cmdFillItems_Click();
    EXPECT_EQ(prompts->last(), "Please select the manufacturers for this supplier");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Critical);
    QWidget* ledger = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmLedger" && top->isVisible()) ledger = top;
    EXPECT_NE(ledger, nullptr);
    EXPECT_EQ(w->gridController()->text(1, OColCode), "CROC");   // lines untouched
    // A supplier with its manufacturers: the lines replaced by the proposal.
    gLedgerSelection().set("LedgerID", "6002");
    gLedgerSelection().set("LedgerName", "SUPPLIER 6002");
    uitest::activate(w);
    w->cboSalesMan->setFocus();
    w->txtParty->setFocus();
    w->cmdFillItems_Click();
    // The CROC line entered by hand is gone, and PARA stands alone at its order quantity: 50 x
    // 8.00 = 400.00.
    ASSERT_EQ(w->gridController()->lineCount(), 1);
    auto* c = w->gridController();
    EXPECT_EQ(c->text(1, OColCode), "PARA");
    EXPECT_EQ(c->text(1, OColQoh), "5.00");
    EXPECT_EQ(c->text(1, OColRol), "10.00");
    EXPECT_EQ(c->text(1, OColQty), "50.00");
    EXPECT_EQ(c->text(1, OColRate), "8.00");
    EXPECT_EQ(c->text(1, OColAmount), "400.00");
    EXPECT_EQ(c->text(1, OColBalQty), "0");
    EXPECT_EQ(w->txtBalance->text(), "400.00");
    w->cboSalesMan->setCurrentIndex(w->cboSalesMan->findText("RAVI"));
    w->cmdSave_Click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT LedgerId FROM tblOrder")), 6002);
    // The party is stored with CR LF between name and address. This supplier was picked without an
    // address, so the text ends in the bare line break, and the MG ROAD of the supplier picked
    // before is not carried over.
    EXPECT_EQ(db::toText(db.scalar("SELECT Party FROM tblOrder")), "SUPPLIER 6002\r\n");
}

TEST_P(OrderWindowTest, PurchaseOrderSidePanels)
{
    addStock(1, 1, 100, 0, 800, "Purchase", QDate(2025, 1, 5));
    // The sale of 3 in March is what the month panel lists; the January purchase adds no row to
    // it.
    addStock(2, 1, 0, 3, 0, "Sales", QDate(2025, 3, 3));
    addSupplierWith(6002, "3,-1");
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (1, 'P-1', ?, 'Purchase', 6002)",
            {QDate(2025, 1, 5)});
    db.exec("INSERT INTO tblPurchaseItem (InvID, ItemId, Batch, Prate, MRP) VALUES (1, 1, 'B1', 8, 12)");
    open("PurchaseOrder");
    setLine(1, 1, "PARA", "5", "8");
    w->msfgItemDetails->setFocus();
    w->gridController()->goTo(1, OColCode);
    QApplication::processEvents();
    EXPECT_TRUE(w->msgDisplay->isVisible());
    ASSERT_EQ(w->msgDisplay->rowCount(), 1);
    EXPECT_EQ(w->msgDisplay->item(0, 0)->text(), "Mar 2025");
    EXPECT_TRUE(w->msgMargin->isVisible());
    ASSERT_EQ(w->msgMargin->rowCount(), 1);
    // The margin is MRP less purchase rate, 12 - 8 = 4.00. The percentage is taken on the purchase
    // rate, 4 / 8 = 50.00, not on the MRP.
    EXPECT_EQ(w->msgMargin->item(0, 5)->text(), "4.00");
    EXPECT_EQ(w->msgMargin->item(0, 6)->text(), "50.00");
    w->gridController()->goTo(1, OColQty);
    EXPECT_FALSE(w->msgMargin->isVisible());
}

TEST_P(OrderWindowTest, OrderReportPreviewsAndPrintsToPdf)
{
    addOrderItem(3, "NOMNF", 0, 0, 0);   // an item without manufacturer still prints
    addSupplierWith(6002, "3,-1");
    std::vector<OrderLine> lines;
    // Even i gives PARA and odd i gives CROC, so the second printed line has CROC's manufacturer,
    // SUN. The 60 lines are there to push the report past one page.
    for (int i = 0; i < 60; ++i) lines.push_back(oline(1 + i % 2, i % 2 ? "CROC" : "PARA", 1 + i, 2));
    lines.push_back(oline(3, "NOMNF", 1, 1));
    Order o = order("Purchase Order", lines);
    o.ledgerId = 6002;
    o.party = "SUPPLIER 6002";
    ASSERT_TRUE(orders().save(o).saved);
    QString error;
    auto d = printing::report::prepareReport(db, printing::report::orderRequest(o.invId, "Purchase Order"), &error);
    ASSERT_TRUE(d) << error.toStdString();
    ASSERT_EQ(d->data().rows.size(), 1u);
    const auto& printed = d->data().rows[0].children[0].rows;
    EXPECT_EQ(printed.size(), 61u);
    EXPECT_EQ(printed[1].value("MnfCode").toString(), "SUN");
    EXPECT_EQ(printed[0].value("Unit").toString(), "STRIP");
    EXPECT_EQ(d->design().control("lblCompanyName", 1)->caption, "VARNOK PHARMA");
    EXPECT_DOUBLE_EQ(db::toDouble(d->data().rows[0].value("GrossAmt")), orderTotals(o).gross);
    // The id alone is not enough: the same order asked for as a sales order gives a document with
    // no rows, not a failure.
    EXPECT_TRUE(printing::report::prepareReport(db, printing::report::orderRequest(o.invId, "Sales Order"), &error)
                    ->data().rows.empty());

    open("PurchaseOrder", true, o.invId);
    w->txtVchNo->setFocus();
    QTest::keyClick(w->txtVchNo, Qt::Key_F6);
    printing::report::ReportWindow* r = printing::report::openReportWindow("rptOrders");
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->isVisible());
    EXPECT_EQ(r->windowTitle(), "Order Reports");
    EXPECT_EQ(r->document().design().control("lblHeading")->caption, "PurchaseOrder");
    EXPECT_GE(r->document().pageCount(), 2);
    r->showPage(1);
    EXPECT_EQ(r->currentPage(), 1);
    const QString pdf = tmp->filePath("order.pdf");
    ASSERT_TRUE(r->exportFile("PDF [*.pdf]", pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with %PDF. The size limit below rules out a file that holds little more
    // than that header.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_GT(f.size(), 2000);
}

// A stored sales order of 2 units given 9 on screen and printed without an
// update: the paper shows the 2 the books hold, never the 9; saved with 5
// from another counter meanwhile, the next print shows the 5.
TEST_P(OrderWindowTest, AnOrderPrintsWhatTheBooksHold)
{
    Order o = order("SalesOrder", {oline(1, "PARA", 2, 12)});
    ASSERT_TRUE(orders().save(o).saved);
    open("SalesOrder", true, o.invId);
    // This changes the grid cell alone; the stored line still has 2.
    w->gridController()->setText(1, OColQty, "9");
    // Prints with F6 from the number box and returns the quantity on the paper. Anything but one
    // order with one line gives -1, which matches no expected quantity, so a wrong report fails
    // the comparison.
    auto printedQty = [&] {
        w->txtVchNo->setFocus();
        QTest::keyClick(w->txtVchNo, Qt::Key_F6);
        printing::report::ReportWindow* r = printing::report::openReportWindow("rptOrders");
        if (!r || r->document().data().rows.size() != 1) return -1.0;
        const auto& lines = r->document().data().rows[0].children.at(0).rows;
        return lines.size() == 1 ? lines[0].value("Qty").toDouble() : -1.0;
    };
    EXPECT_DOUBLE_EQ(printedQty(), 2);

    // A separate load stands in for the other counter. The open window knows nothing of this save
    // and still shows its 9.
    std::optional<Order> theirs = purchase::OrderStore(db).load(o.invId, "SalesOrder");
    ASSERT_TRUE(theirs);
    theirs->lines[0].qty = 5;
    ASSERT_TRUE(orders().save(*theirs).saved);
    // The second print has to read the tables again; neither the 9 on screen nor the 2 of the
    // first preview may come back.
    EXPECT_DOUBLE_EQ(printedQty(), 5);
    delete printing::report::openReportWindow("rptOrders");
}

TEST_P(OrderWindowTest, OpenedThroughItsRegistration)
{
    purchase::registerWindows();
    ASSERT_TRUE(shell::hasWindow("frmOrder"));
    ASSERT_TRUE(shell::hasCommand("ReorderProposal"));
    shell::WindowRequest req;
    req.key = "PurchaseOrder";
    req.vchType = "PurchaseOrder";
    // With no window passed in, the factory makes a new one. Below, it is given w and must return
    // that same window, reloaded with the stored sales order.
    QWidget* made = (*shell::windowFactory("frmOrder"))(req, nullptr);
    ASSERT_NE(made, nullptr);
    w = qobject_cast<frmOrder*>(made);
    ASSERT_NE(w, nullptr);
    // The factory made this window, so the attribute that open() normally turns off is turned off
    // here before the fixture keeps the pointer.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w->windowTitle(), "Purchase Order");
    EXPECT_EQ(w->txtVchNo->text(), "1");
    // The shared window of the record browser takes another kind.
    Order o = order("SalesOrder", {oline(1, "PARA", 2, 12)});
    ASSERT_TRUE(orders().save(o).saved);
    req.vchType = "Sales Order";
    req.editMode = true;
    req.refId = o.invId;
    EXPECT_EQ((*shell::windowFactory("frmOrder"))(req, w), w);
    EXPECT_EQ(w->windowTitle(), "Sales Order");
    EXPECT_TRUE(w->mblnEditMode);

    // The reorder command: a new purchase order that first asks for the supplier.
    shell::runCommand("ReorderProposal");
    EXPECT_EQ(prompts->last(), "Please Select the Supplier to proceed");
    int made2 = 0;
    // The command makes its own window, which w does not track, so it is looked for among the
    // top-level widgets and closed here. The o in the loop hides the Order o declared above.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* o = qobject_cast<frmOrder*>(top); o && o != w && o->isVisible() && o->windowTitle() == "Purchase Order") {
            ++made2;
            o->close();
        }
    EXPECT_EQ(made2, 1);
}

// TEST_P cases run once their suite is instantiated. GoogleTest pairs the two at start-up, not in
// source order, so the tests defined below this line run too.
VARNOK_DB_TEST(OrderWindowTest);

// An order's cells as a user pastes them into the quantity or rate editor:
// grouping commas read as the number they show, in the line's amount as in the
// stored order; a figure no order can hold is refused naming the line and the
// cell, and nothing is stored.
TEST_P(OrderWindowTest, PastedFiguresReadAsShownOrRefusedByName)
{
    // Opens a new purchase order with 10 PARA at 2 and types the text over one cell, then commits
    // the editor. Each call leaves a new window in w, which the caller must delete before the
    // next.
    auto paste = [&](int col, const QString& text) {
        open("PurchaseOrder");
        w->cboSalesMan->setCurrentIndex(w->cboSalesMan->findText("RAVI"));
        setLine(1, 1, "PARA", "10", "2");
        w->msfgItemDetails->setFocus();
        w->gridController()->goTo(1, col);
        EXPECT_EQ(focus(), w->txtfloat);
        w->txtfloat->selectAll();
        QTest::keyClicks(w->txtfloat, text);
        w->gridController()->commit();
    };
    struct Read { int col; QString text; double qty, rate, amount; };
    // Commas are dropped wherever they stand, not just at thousands: "1,00" as a rate reads as
    // 100, and 10 x 100 gives 1000.
    const std::vector<Read> read = {
        {OColQty, "1,000", 1000, 2, 2000},
        {OColQty, "2,500", 2500, 2, 5000},
        {OColRate, "1,00", 10, 100, 1000},
    };
    for (const Read& c : read) {
        SCOPED_TRACE(c.text.toStdString());
        // Each round starts from empty tables, lines before headers, so the single order found
        // afterwards is the one just saved.
        db.exec("DELETE FROM tblOrderItem");
        db.exec("DELETE FROM tblOrder");
        paste(c.col, c.text);
        EXPECT_DOUBLE_EQ(w->gridController()->text(1, OColAmount).toDouble(), c.amount);
        prompts->clear();
        w->cmdSave_Click();
        ASSERT_EQ(count("tblOrder"), 1) << prompts->last().toStdString();
        const auto r = db.rows("SELECT Qty, BalQty, Rate, Amount FROM tblOrderItem");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0][0]), c.qty);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0][1]), c.qty);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0][2]), c.rate);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0][3]), c.amount);
        delete w;
        w = nullptr;
    }
    db.exec("DELETE FROM tblOrderItem");
    db.exec("DELETE FROM tblOrder");
    struct Refused { int col; QString text; QString message; };
    // 1e308 still fits a double, so it counts as a number and meets the upper limit, not the "is
    // not a number" message. The texts are compared by their beginning, which lets the rate
    // messages leave out the figure at the end.
    const std::vector<Refused> refused = {
        {OColQty, "1e308", "The value of the quantity of line 1 (PARA) is more than the largest the program holds (99,99,999)."},
        {OColQty, "-5", "The value of the quantity of line 1 (PARA) cannot be below zero."},
        {OColQty, "12abc", "\"12abc\" in the quantity of line 1 (PARA) is not a number. Please correct it."},
        {OColRate, "1e308", "The value of the rate of line 1 (PARA) is more than the largest the program holds"},
        {OColRate, "-5", "The value of the rate of line 1 (PARA) cannot be below zero."},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.text.toStdString());
        paste(c.col, c.text);
        // Clearing the earlier prompts makes sure that last() speaks of this save.
        prompts->clear();
        w->cmdSave_Click();
        EXPECT_TRUE(prompts->last().startsWith(c.message)) << prompts->last().toStdString();
        EXPECT_EQ(count("tblOrder"), 0);
        EXPECT_EQ(count("tblOrderItem"), 0);
        // After a refusal the grid stands on the cell that the message names, ready for
        // correction.
        EXPECT_EQ(w->msfgItemDetails->currentRow(), 1);
        EXPECT_EQ(w->msfgItemDetails->currentColumn(), c.col);
        delete w;
        w = nullptr;
    }
}

// The store itself holds an order to the same limits, whoever calls it.
TEST_P(OrderWindowTest, TheStoreRefusesFiguresNoOrderHolds)
{
    struct Case { double qty, rate; QString message; };
    const std::vector<Case> cases = {
        {1e20, 2, "The value of the quantity of line 1 (PARA) is more than the largest the program holds (99,99,999)."},
        {-5, 2, "The value of the quantity of line 1 (PARA) cannot be below zero."},
        {5, 1e300, "The value of the rate of line 1 (PARA) is more than the largest the program holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Order o = order("SalesOrder", {oline(1, "PARA", c.qty, c.rate)});
        // No window is involved: the refusal comes back as data, with the message and the place to
        // put the focus.
        const OrderSaveOutcome out = OrderStore(db).trySave(o);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.startsWith(c.message)) << out.refusal.message.toStdString();
        EXPECT_EQ(out.refusal.focus, OrderFocus::GridLine);
        EXPECT_EQ(out.refusal.line, 0);
        EXPECT_EQ(count("tblOrder"), 0);
    }
}

// Two stations proposed the same number for a new order: the one saved second
// takes the kind's next number; the other kind keeps its own series.
TEST_P(OrderWindowTest, ANumberGivenToAnotherOrderMeanwhileIsPassedOver)
{
    Order first = order("SalesOrder", {oline(1, "PARA", 2, 5)});
    // Copied before either order is saved, so both go to the store with the same number.
    Order second = first;
    Order purchaseOrder = order("PurchaseOrder", {oline(1, "PARA", 2, 5)});
    // The loop runs over pointers because trySave writes the number and id back into the order it
    // is given; copies would lose them. The saving order matters too: first takes 1, second finds
    // it used and takes 2.
    for (Order* o : {&first, &second, &purchaseOrder}) ASSERT_TRUE(OrderStore(db).trySave(*o).saved);
    EXPECT_EQ(first.invNo, "1");
    EXPECT_EQ(second.invNo, "2");
    EXPECT_EQ(purchaseOrder.invNo, "1");
    // The number handed back must also be the one in the stored row.
    EXPECT_EQ(db::toText(db.scalar("SELECT InvNo FROM tblOrder WHERE InvId = ?", {second.invId})), "2");
}
