// The sales bill window: opening each kind, numbering on the window, the
// keyboard path from customer to totals, the keys and the day's bill list.

#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Desktop.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Registry.h"
#include "core/ui/XlsxReader.h"
#include "masters/Masters.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmNewItem.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "sales/SalesNumbering.h"
#include "sales/Register.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesColumns.h"
#include "sales/SalesCreditNotes.h"
#include "sales/SalesNumbering.h"
#include "sales/SalesPricing.h"
#include "sales/SalesTaxBaseColumn.h"
#include "printing/BillFooter.h"
#include "core/Numbers.h"
#include "sales/frmOlvoSales.h"
#include "vouchers/VoucherStore.h"
#include "sales/SalesFixture.h"
#include "stock/StockFixture.h"
#include "ui/UiHelpers.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QHeaderView>
#include "printing/BillFillers.h"
#include "printing/BillPrintRecord.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/frmWindowsPrint.h"
#include "printing/RawPrinter.h"
#include "support/WaitFor.h"
#include "tests/printing/PdfWords.h"
#include "support/CupsScheduler.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QGroupBox>
#include <QTreeWidget>

#include <functional>

using namespace sales;

// Not in an anonymous namespace: the tests derive from it across unity batches.
class SalesWindowTest : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        mdlMain::AppSetting("SALESPREFIX", true, "S/");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'General Pharma', 'GP')");
    }
    void TearDown() override
    {
        // The pickers outlive the window: hidden and emptied for the next test.
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) masters::frmLedgerSubWindow::instance()->hide();
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        delete w;
        DbTest::TearDown();
    }
    // A registered customer within the state.
    void addCustomer(qint64 lid, const QString& code, const QString& gstin, int state = 32)
    {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Address, "
                "Phone, Fax, StateID, DlNos) VALUES (?, ?, ?, 'CUSTOMER', 10, 'MG Road', '98470', ?, ?, 'DL-1')",
                {lid, "Customer " + code, code, gstin, state});
    }
    // A new sales bill of one line (2 × PCM500 at 50), set to print itself on
    // saving with the given scheme, without preview or question.
    void openBillToAutoPrint(const QString& scheme)
    {
        addItem(1, "PCM500");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
        open("Sales");
        LineTable& t = w->lines();
        t.setItemId(1, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, "2"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "20"}, {ColRateIncl, "No"}})
            t.setCell(1, c, v);
        t.addRow();
        w->CalcAmounts();
        w->chkAutoPrint->setChecked(true);
        w->chkPrintPriview->setChecked(false);
        w->chkPRintConfirmation->setChecked(false);
        w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText(scheme));
    }
    // PCM500 without cess in batch B1, and customer 200 (C001) registered
    // within the state.
    void addPcmAndCustomer200()
    {
        addItem(1, "PCM500");
        db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0 WHERE ItemID = 1");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
        addCustomer(200, "C001", "32ABCDE1234F1Z5");
    }
    // Credit note CN/7 of 1,000.00 to customer 200, as the note window posts it.
    void addNoteCN7Of1000()
    {
        db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, VchNo, "
                "Optional) VALUES (1, 1, 'CreditNote', ?, 200, 5, 0, 1000, 7, 'CN/7', 0), "
                "(1, 1, 'CreditNote', ?, 5, 200, 1000, 0, 7, 'CN/7', 0)",
                {QDate(2025, 4, 1), QDate(2025, 4, 1)});
    }
    // Customer 200 picked by keys: Enter from the bill's date, F12, Enter.
    void pickCustomer200()
    {
        w->dtpVchDate->setFocus();
        key(Qt::Key_Return);
        key(Qt::Key_F12);
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        parties->shownList()->setCurrentItem(parties->rowFor(true, 200));
        key(Qt::Key_Return);
        ASSERT_EQ(w->partyId(), 200);
    }
    // The bill's first line: `qty` PCM500 of B1 at `rate`, GST 6 % + 6 %.
    void keyPcmLine(const QString& qty, const QString& rate)
    {
        LineTable& t = w->lines();
        t.setItemId(1, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, qty}, {ColRate, rate}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "20"},
                 {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}})
            t.setCell(1, c, v);
        t.addRow();
    }
    // The figure at the end of the printed "Amount Payable" line.
    static QString printedPayable(const QString& pdf)
    {
        const std::vector<testpdf::Page> pages = testpdf::readPdf(pdf);
        if (pages.empty()) return QString();
        for (const testpdf::Word& word : pages.back().words)
            if (word.text == "Payable") return pages.back().lineOf(word).join(u' ').section(u' ', -1);
        return QString();
    }
    frmOlvoSales* open(const QString& kind)
    {
        // The pickers read this test's items and customers; the item picker
        // lists items with a category and a manufacturer.
        db.exec("UPDATE tblItemMaster SET CategoryID = 1, mnfID = 1");
        masters::frmSubWindow::instance()->ReloadData();
        masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
        w = new frmOlvoSales;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        EXPECT_TRUE(w->LoadWindow(kind, false, 0, "", false));
        EXPECT_TRUE(uitest::activate(w));
        return w;
    }
    // The focus moves between the bill and the pickers: each key goes to the
    // control that has the focus when it is pressed.
    QWidget* focus() const
    {
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    void type(const QString& text)
    {
        for (QChar c : text) QTest::keyClicks(focus(), QString(c));
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focus(), Qt::Key(k), m); }

    frmOlvoSales* w = nullptr;
};

TEST_P(SalesWindowTest, KeyboardPathFromCustomerToTotals)
{
    addItem(1, "PCM500");
    db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0 WHERE ItemID = 1");
    addBatch(1, 1, "LATE", QDate(2027, 6, 30), 20, 56);
    addBatch(2, 1, "SOON", QDate(2026, 1, 31), 10, 56);
    addCustomer(200, "C001", "32ABCDE1234F1Z5");
    open("Sales");
    EXPECT_EQ(w->txtVchNo->text(), "S/1");

    ASSERT_EQ(focus(), w->dtpVchDate);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtParty);
    // F12 in the empty party box opens the customer list; the code is typed
    // there and Enter takes the customer into the bill.
    key(Qt::Key_F12);
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    ASSERT_EQ(focus(), parties->customerList());
    type("C001");
    EXPECT_SOON_EQ(parties->selectedLedgerId(), 200);
    key(Qt::Key_Return);
    EXPECT_FALSE(parties->isVisible());
    ASSERT_EQ(focus(), w->txtParty);
    EXPECT_EQ(w->txtParty->text(), "C001");
    EXPECT_EQ(w->partyId(), 200);
    EXPECT_EQ(w->txtpartyGSTN->text(), "32ABCDE1234F1Z5");
    EXPECT_TRUE(w->txtAddress->toPlainText().startsWith("MG Road"));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cboSalesMan);   // the address is filled: straight to the salesman
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cbo);           // the grid's first line, item code
    // The first character opens the item picker; the code goes on in its search box.
    auto* items = masters::frmSubWindow::instance();
    type("P");
    ASSERT_TRUE(items->isVisible());
    ASSERT_EQ(focus(), items->txtItem());
    type("CM500");
    EXPECT_EQ(items->txtItem()->text(), "PCM500");
    key(Qt::Key_Return);
    EXPECT_FALSE(items->isVisible());
    ASSERT_EQ(focus(), w->cboSubFloat);
    EXPECT_EQ(w->cboSubFloat->count(), 2);
    EXPECT_EQ(w->cboSubFloat->currentText(), "SOON");   // soonest expiry first
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtfloat);
    EXPECT_EQ(w->msg->currentColumn(), ColQty);
    type("2");
    key(Qt::Key_Return);

    LineTable& t = w->lines();
    EXPECT_EQ(t.cell(1, ColItemName), "Item PCM500");
    EXPECT_EQ(t.cell(1, ColBatch), "SOON");
    EXPECT_EQ(t.cell(1, ColRate), "56.00");
    EXPECT_EQ(t.cell(1, ColRateIncl), "Yes");
    EXPECT_EQ(t.cell(1, ColCgstPer), "6");
    EXPECT_EQ(t.cell(1, ColFcPer), "0");          // a registered party pays no flood cess
    EXPECT_EQ(t.cell(1, ColAmount), "100.00");   // 2 x 56 less 12 %
    EXPECT_EQ(t.cell(1, ColNet), "112.00");
    EXPECT_EQ(w->txtNetAmt->text(), "112.00");
    EXPECT_EQ(w->txtBalance->text(), "112.00");
    // Every rupee figure of the footer with two decimals.
    EXPECT_EQ(w->txtCGSTTot->text(), "6.00");
    EXPECT_EQ(w->txtSGSTTot->text(), "6.00");
    EXPECT_EQ(w->txtIGSTTOT->text(), "0.00");
    EXPECT_EQ(w->txtBillAmount->text(), "112.00");
    EXPECT_EQ(w->cboTaxType->currentText(), "GSTR1 B2B");
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTRA STATE");
    EXPECT_TRUE(w->lblTaxSplit->text().contains("CGST"));
}

TEST_P(SalesWindowTest, PickerKeysFromTheItemAndPartyBoxes)
{
    addItem(1, "AAA1");
    addItem(2, "AAA2");
    addItem(3, "AAA3");
    addCustomer(200, "C001", "");
    open("Sales");
    auto* items = masters::frmSubWindow::instance();
    key(Qt::Key_F9);
    ASSERT_EQ(focus(), w->cbo);
    // Down shows the list from the item box and walks it; Up goes back.
    key(Qt::Key_Down);
    EXPECT_TRUE(items->isVisible());
    const QString first = w->cbo->text();
    EXPECT_FALSE(first.isEmpty());
    key(Qt::Key_Down);
    EXPECT_NE(w->cbo->text(), first);
    key(Qt::Key_Up);
    EXPECT_EQ(w->cbo->text(), first);
    // A character that is neither a letter nor a digit leaves the picker shut.
    key(Qt::Key_Escape);
    EXPECT_FALSE(items->isVisible());
    ASSERT_EQ(focus(), w->cbo);
    type("-");
    EXPECT_FALSE(items->isVisible());
    // Esc from the search box: no item, the focus back in the item box.
    type("A");
    ASSERT_EQ(focus(), items->txtItem());
    key(Qt::Key_Escape);
    EXPECT_FALSE(items->isVisible());
    EXPECT_EQ(focus(), w->cbo);
    EXPECT_EQ(w->lines().itemId(1), 0);

    // F12 opens the customer list; Esc closes it and the bill keeps the general customer.
    w->txtParty->setFocus();
    key(Qt::Key_F12);
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    EXPECT_TRUE(parties->isCustomerListShown());
    key(Qt::Key_Escape);
    EXPECT_FALSE(parties->isVisible());
    EXPECT_EQ(focus(), w->txtParty);
    EXPECT_EQ(w->partyId(), 100);
    // A name typed into the box looks the customer up; a name found in no
    // entry, the list closed with Esc, stays as a typed name.
    type("Walk-in");
    EXPECT_TRUE(parties->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(parties->isVisible());
    EXPECT_EQ(focus(), w->txtParty);
    EXPECT_EQ(w->txtParty->text(), "Walk-in");
    EXPECT_EQ(w->partyId(), 100);
    // Enter on a name no customer begins with takes no customer either,
    // whichever row the list had marked.
    w->txtParty->clear();
    type("Zed");
    ASSERT_TRUE(parties->isVisible());
    key(Qt::Key_Return);
    EXPECT_FALSE(parties->isVisible());
    uitest::activate(w);
    EXPECT_EQ(w->txtParty->text(), "Zed");
    EXPECT_EQ(w->partyId(), 100);
}

// Double click on a line opens the item master on the line's item; a line
// without an item opens nothing.
TEST_P(SalesWindowTest, DoubleClickOnALineOpensItsItem)
{
    shell::clearRegistry();
    masters::registerItemWindows();
    addItem(1, "PCM500");
    open("Sales");
    w->lines().setItemId(1, 1);
    w->lines().setCell(1, ColItemCode, "PCM500");
    w->lines().addRow();
    emit w->msg->cellDoubleClicked(2, ColItemCode);
    EXPECT_TRUE(uitest::visibleWindows<masters::frmNewItem>().isEmpty());
    emit w->msg->cellDoubleClicked(1, ColItemCode);
    const auto opened = uitest::visibleWindows<masters::frmNewItem>();
    ASSERT_EQ(opened.size(), 1);
    auto* code = opened.front()->findChild<QLineEdit*>("txtitemcode");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), "PCM500");
    delete opened.front();
}

// Leaving the orders box on an order fills the bill with the order's open
// lines and its customer; saving lowers the balances.
TEST_P(SalesWindowTest, AnOrderChosenInTheWindowFillsTheBill)
{
    mdlMain::AppSetting("Order", true, "1");
    addItem(1, "A");
    addItem(2, "B");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
    addBatch(2, 2, "B1", QDate(2027, 6, 30), 100);
    addCustomer(200, "C001", "");
    addOrder(1, {{1, 5, 5}, {2, 4, 2}});
    open("Sales");
    ASSERT_TRUE(w->cboOrders->isVisible());
    ASSERT_EQ(w->cboOrders->count(), 2);
    w->cboOrders->setFocus();
    w->cboOrders->setCurrentIndex(1);
    w->txtNarration->setFocus();
    QApplication::processEvents();

    EXPECT_EQ(w->partyId(), 200);
    LineTable& t = w->lines();
    EXPECT_EQ(t.cell(1, ColItemCode), "A");
    EXPECT_DOUBLE_EQ(t.value(1, ColQty), 5);
    EXPECT_EQ(t.cell(2, ColItemCode), "B");
    EXPECT_DOUBLE_EQ(t.value(2, ColQty), 2);
    prompts->expect("Do you want to Print", ui::No);
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    EXPECT_EQ(db::toInt(db.scalar("SELECT SUM(BalQty) FROM tblOrderItem WHERE InvID = 1")), 0);
    EXPECT_EQ(db::toInt(db.scalar("SELECT OrderInvNo FROM tblSales")), 1);
}

// After a save the next bill keeps the orders already listed: the order the
// saved bill closed leaves the list; orders other stations enter or close
// show once the clerk enters the box (with no order chosen).
TEST_P(SalesWindowTest, TheNextBillKeepsTheListedOrdersAndTheBoxReadsThemOnEntry)
{
    mdlMain::AppSetting("Order", true, "1");
    addItem(1, "A");
    addItem(2, "B");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
    addBatch(2, 2, "B1", QDate(2027, 6, 30), 100);
    addCustomer(200, "C001", "");
    addOrder(1, {{1, 5, 5}});
    addOrder(2, {{2, 4, 4}});
    open("Sales");
    uitest::activate(w);
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    const auto entries = [&] {
        QStringList out;
        for (int k = 0; k < w->cboOrders->count(); ++k) out << w->cboOrders->itemText(k);
        return out.join(",");
    };
    // The box drops its list as it takes the focus; the clerk closes it.
    const auto enterBox = [&] {
        w->cboOrders->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w->cboOrders->view()->isVisible());
        w->cboOrders->hidePopup();
        QApplication::processEvents();
    };
    ASSERT_EQ(entries(), "<None>,SO1,SO2");

    // A bill from order 1 takes its whole balance.
    enterBox();
    w->cboOrders->setCurrentIndex(1);
    w->txtNarration->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(w->lines().cell(1, ColItemCode), "A");
    prompts->expect("Do you want to Print", ui::No);
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    EXPECT_EQ(entries(), "<None>,SO2");
    EXPECT_EQ(w->cboOrders->currentIndex(), 0);

    // Meanwhile another station enters order 3 and bills order 2 whole.
    addOrder(3, {{1, 2, 2}});
    db.exec("UPDATE tblOrderItem SET BalQty = 0 WHERE InvID = 2");
    // A counter bill without an order: the next bill is ready without reading
    // the orders again.
    w->gridController()->leaveCell();   // the empty line the save left the cursor on
    LineTable& t = w->lines();
    t.setItemId(1, 1);
    for (auto [c, v] : std::vector<std::pair<int, QString>>{
             {ColItemCode, "A"}, {ColItemName, "Item A"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"}, {ColQty, "1"},
             {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "95"}, {ColRateIncl, "No"}})
        t.setCell(1, c, v);
    t.addRow();
    w->CalcAmounts();
    prompts->expect("Do you want to Print", ui::No);
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 2) << prompts->last().toStdString();
    EXPECT_EQ(entries(), "<None>,SO2");
    EXPECT_EQ(db::toInt(db.scalar("SELECT OrderInvNo FROM tblSales WHERE InvId = 2")), 0);

    // Entering the box lists the orders as they stand now.
    enterBox();
    EXPECT_EQ(entries(), "<None>,SO3");
    EXPECT_EQ(w->cboOrders->currentIndex(), 0);
    w->cboOrders->setCurrentIndex(1);
    w->txtNarration->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->lines().cell(1, ColItemCode), "A");
    EXPECT_DOUBLE_EQ(w->lines().value(1, ColQty), 2);

    // Switched off, the box is hidden and the bill takes "<None>"; switched on
    // again, the new bill reads the list.
    w->txtParty->setFocus();
    mdlMain::AppSetting("Order", true, "0");
    ASSERT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
    EXPECT_FALSE(w->cboOrders->isVisible());
    EXPECT_EQ(entries(), "<None>");
    mdlMain::AppSetting("Order", true, "1");
    ASSERT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
    EXPECT_EQ(entries(), "<None>,SO3");
}

// Fill lists the customer's open delivery notes; ticking one puts its lines
// on the bill, which saves without moving stock again.
TEST_P(SalesWindowTest, DeliveryNotesFilledAndTickedMakeTheBill)
{
    mdlMain::AppSetting("BLNRECEIPTNOTES", true, "1");
    addItem(1, "A");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
    addCustomer(200, "C001", "");
    addNote(11, QDate(2025, 4, 2), {{1, 3}});
    open("Sales");
    ASSERT_TRUE(w->cmdFill->isVisible());
    prompts->expect("Select a customer");
    w->cmdFill->click();
    EXPECT_EQ(w->lstDeliveryNote->count(), 0);

    // The customer through the customer list, as a clerk picks one.
    uitest::activate(w);
    w->txtParty->setFocus();
    ASSERT_EQ(focus(), w->txtParty);
    key(Qt::Key_F12);
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    ASSERT_EQ(focus(), parties->customerList());
    type("C001");
    EXPECT_SOON_EQ(parties->selectedLedgerId(), 200);   // the list finds as it is typed
    key(Qt::Key_Return);
    ASSERT_EQ(w->partyId(), 200);
    w->cmdFill->click();
    ASSERT_EQ(w->lstDeliveryNote->count(), 1);
    EXPECT_EQ(w->lstDeliveryNote->item(0)->text(), "11 - 2 / 4 / 2025");
    w->lstDeliveryNote->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(w->lines().cell(1, ColItemCode), "A");
    EXPECT_DOUBLE_EQ(w->lines().value(1, ColQty), 3);

    // No question about the batch's stock: the note took the goods out already.
    prompts->expect("Do you want to Print", ui::No);
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    EXPECT_EQ(db::toInt(db.scalar("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = 11")), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales'")), 0);
    prompts->verifyAllShown();
}

TEST_P(SalesWindowTest, EachKindOpensThroughTheShell)
{
    shell::clearRegistry();
    sales::registerWindows();
    ASSERT_TRUE(shell::hasWindow("frmOlvoSales"));
    addSale(1, "Estimate", 1);
    const auto* factory = shell::windowFactory("frmOlvoSales");
    struct Case { QString kind, caption, number; };
    const std::vector<Case> cases = {
        {"Sales", "Sales", "S/1"}, {"SalesCash", "SalesCash", ""}, {"SalesCredit", "SalesCredit", ""},
        {"PettySales", "PettySales", ""}, {"Estimate", "Estimate", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        shell::WindowRequest req;
        req.key = c.kind;
        req.vchType = c.kind;
        if (c.number.isEmpty()) prompts->expectInput("Please enter the starting invoice no", "1");
        QWidget* win = (*factory)(req, nullptr);
        ASSERT_TRUE(win);
        auto* s = qobject_cast<frmOlvoSales*>(win);
        EXPECT_EQ(s->windowTitle(), c.caption);
        EXPECT_EQ(s->MVchType, c.kind);
        if (!c.number.isEmpty()) {
            EXPECT_EQ(s->txtVchNo->text(), c.number);
        }
        EXPECT_EQ(s->txtVchNo->isEnabled(), c.number.isEmpty());
        EXPECT_EQ(s->invId(), 2);
        EXPECT_EQ(s->partyId(), 100);
        EXPECT_EQ(s->cboTaxMode->currentText(), "GST");
        EXPECT_EQ(s->lines().rowCount(), 2);
        delete win;
    }
    prompts->verifyAllShown();
    shell::clearRegistry();
}

// The general customer buys where the shop is: picked from the customer list
// of a book made before it had a state (and with the old state 0 "Other"), the
// bill stays intra-state and charges CGST and SGST.
TEST_P(SalesWindowTest, TheGeneralCustomerBuysLocally)
{
    addItem(1, "PCM500");
    db.exec("INSERT INTO tblStates (StateId, StateCode, State, StateType) VALUES (0, '00', 'Other', 'STATE')");
    db.exec("UPDATE tblLedger SET StateID = NULL WHERE LID = 100");
    open("Sales");
    w->cboState->setCurrentIndex(w->cboState->findData(29));
    ASSERT_EQ(focus(), w->dtpVchDate);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtParty);
    key(Qt::Key_F12);
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    type("<GEN CUST>");
    EXPECT_SOON_EQ(parties->selectedLedgerId(), 100);
    key(Qt::Key_Return);
    EXPECT_EQ(w->partyId(), 100);
    EXPECT_EQ(w->cboState->currentData().toInt(), 32);
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTRA STATE");
}

TEST_P(SalesWindowTest, RightsRefuseSalesButNotCash)
{
    gLogin().gAccessLevel = "ÜSALESÜ";
    auto* s = new frmOlvoSales;
    EXPECT_FALSE(s->LoadWindow("Sales", false, 0, "", false));
    EXPECT_TRUE(prompts->wasShown("User Permission denied for all Activities."));
    prompts->expectInput("Please enter the starting invoice no", "1");
    EXPECT_TRUE(s->LoadWindow("SalesCash", false, 0, "", false));
    delete s;
}

TEST_P(SalesWindowTest, KeysOfTheWindow)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    addSale(7, "Sales", 3, QDate(2025, 4, 10));
    addSale(8, "Sales", 4, QDate(2025, 4, 9));
    open("Sales");
    // F11 refreshes and leaves "Completed" ticked; Shift+F11 toggles it;
    // "PrintDesigner" stays once.
    ASSERT_TRUE(w->chkPetty->isChecked());
    key(Qt::Key_F11);
    EXPECT_TRUE(w->chkPetty->isChecked());
    key(Qt::Key_F11);
    EXPECT_TRUE(w->chkPetty->isChecked());
    EXPECT_EQ(w->cboInvScheme->findText("PrintDesigner"), w->cboInvScheme->count() - 1);
    key(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_FALSE(w->chkPetty->isChecked());
    key(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_TRUE(w->chkPetty->isChecked());
    // Holding Shift turns Cancel into Delete.
    key(Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyRelease(focus(), Qt::Key_Shift);
    EXPECT_EQ(w->cmdCancel->text(), "Cancel [F7]");

    // F3: the day's bill list from the bill date, "<New>" first.
    key(Qt::Key_F3);
    ASSERT_TRUE(w->lstBillNos->isVisible());
    ASSERT_EQ(w->lstBillNos->count(), 2);
    EXPECT_EQ(w->lstBillNos->item(0)->text(), "<New>");
    EXPECT_EQ(w->lstBillNos->item(1)->text(), "3");
    key(Qt::Key_F3);
    EXPECT_FALSE(w->lstBillNos->isVisible());
    // The mode-of-payment box drops its list when it gets the focus.
    EXPECT_TRUE(focus() == w->cboMOP || focus() == w->cboMOP->view());

    // F9: the grid's first line; an item, a batch and a quantity.
    key(Qt::Key_F9);
    ASSERT_EQ(focus(), w->cbo);
    type("PCM500");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    type("2");
    EXPECT_EQ(w->txtTotQty->text(), "2.00");
    // Esc with a line asks; No keeps the window.
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::No);
    key(Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    // Alt+Del removes the line and the totals follow.
    key(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(w->txtTotQty->text(), "0");
    prompts->verifyAllShown();
}

TEST_P(SalesWindowTest, PlaceOfSupplyAndTaxModeReloadLines)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 112);
    open("Sales");
    key(Qt::Key_F9);
    type("PCM500");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    type("1");
    LineTable& t = w->lines();
    EXPECT_GT(t.value(1, ColNet), 0);
    EXPECT_EQ(t.cell(1, ColFcPer), "1");     // unregistered: flood cess

    // Another state, answered Yes: IGST and the cess stay.
    prompts->expect("Do you want to change tax percentages automatically", ui::Yes);
    w->cboState->setFocus();
    w->cboState->setCurrentIndex(w->cboState->findData(29));
    emit w->cboState->activated(w->cboState->currentIndex());
    EXPECT_EQ(t.cell(1, ColCgstPer), "0");
    EXPECT_EQ(t.cell(1, ColIgstPer), "12");
    EXPECT_EQ(t.cell(1, ColCessPer), "1");
    EXPECT_EQ(t.cell(1, ColFcPer), "0");     // the flood cess stays within Kerala
    EXPECT_EQ(w->txtFloodCessTot->text(), "0.00");
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTER STATE");
    EXPECT_EQ(w->msg->currentColumn(), ColQty);

    // "<None>": every percentage goes.
    prompts->expect("Do you want to change tax percentages automatically", ui::Yes);
    w->cboTaxMode->setCurrentIndex(0);
    emit w->cboTaxMode->activated(0);
    for (int c : {ColCgstPer, ColSgstPer, ColIgstPer, ColCessPer, ColFcPer}) EXPECT_EQ(t.cell(1, c), "0") << c;
    prompts->verifyAllShown();
}

// The bill type decides the tax on screen as the place of supply does: a
// supply to an SEZ in the shop's own state bears IGST and no flood cess, an
// export under bond no tax; the saved bill and its books are what was shown.
TEST_P(SalesWindowTest, BillTypeDecidesTheTaxOnScreen)
{
    addItem(1, "PCM500");
    db.exec("UPDATE tblItemMaster SET CessPer = 0 WHERE ItemID = 1");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 112);
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    key(Qt::Key_F9);
    type("PCM500");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    type("1");
    key(Qt::Key_Return);
    LineTable& t = w->lines();
    EXPECT_EQ(t.cell(1, ColCgstPer), "6");
    EXPECT_EQ(t.cell(1, ColFcPer), "1");
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTRA STATE");

    auto chooseType = [&](const QString& type) {
        prompts->expect("Do you want to change tax percentages automatically", ui::Yes);
        w->cboBillType->setFocus();
        w->cboBillType->setCurrentIndex(w->cboBillType->findText(type));
        emit w->cboBillType->activated(w->cboBillType->currentIndex());
    };
    // 112.00 with its tax: 100.00 and IGST 12.00, no CGST, SGST or flood cess.
    chooseType("Special Economic Zone");
    EXPECT_EQ(t.cell(1, ColCgstPer), "0");
    EXPECT_EQ(t.cell(1, ColSgstPer), "0");
    EXPECT_EQ(t.cell(1, ColIgstPer), "12");
    EXPECT_EQ(t.cell(1, ColFcPer), "0");
    EXPECT_EQ(t.cell(1, ColTaxable), "100.00");
    EXPECT_EQ(t.cell(1, ColIgstAmt), "12.00");
    EXPECT_EQ(w->txtIGSTTOT->text(), "12.00");
    EXPECT_EQ(w->txtCGSTTot->text(), "0.00");
    EXPECT_EQ(w->txtFloodCessTot->text(), "0.00");
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTER STATE");
    EXPECT_TRUE(w->lblTaxSplit->text().contains("IGST"));
    EXPECT_FALSE(w->lblTaxSplit->text().contains("CGST"));
    // On paper as on screen.
    printing::BillPrintRecord paper;
    printing::FillSalesPrintRecord(db, w->printData(), false, paper);
    ASSERT_GE(paper.IGSTAmt.size(), 2);
    EXPECT_EQ(paper.IGSTAmt[1], "12.00");
    EXPECT_EQ(paper.CGSTAmt[1], "0.00");
    EXPECT_EQ(paper.SGSTAmt[1], "0.00");
    EXPECT_EQ(paper.FloodCessAmt[1], "0.00");
    EXPECT_EQ(paper.IGSTTotal, "12.00");
    EXPECT_EQ(paper.FloodCessTot, "0.00");
    // Under bond: no tax at all, the price is the goods' value.
    chooseType("Export Withpout Pay");
    for (int c : {ColCgstPer, ColSgstPer, ColIgstPer, ColCessPer, ColFcPer}) EXPECT_EQ(t.cell(1, c), "0") << c;
    EXPECT_EQ(w->txtTaxAmount->text(), "0.00");
    EXPECT_EQ(w->txtBalance->text(), "112.00");

    chooseType("Special Economic Zone");
    // A supply to an SEZ unit names the unit's GSTIN: without it the bill is
    // refused; with it typed, stored.
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
    EXPECT_TRUE(prompts->last().contains("needs his GSTIN")) << prompts->last().toStdString();
    w->txtpartyGSTN->setText("32AAACR5055K1ZG");
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    EXPECT_EQ(db::toText(db.scalar("SELECT PARTYGSTIN FROM tblSales")), "32AAACR5055K1ZG");
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    EXPECT_EQ(db::toText(db.scalar("SELECT BillType FROM tblSales WHERE InvId = ?", {id})), "Special Economic Zone");
    for (const auto& [column, want] : std::vector<std::pair<QString, double>>{
             {"CGSTTaxAmt", 0}, {"SGSTTaxAmt", 0}, {"IGSTTaxAmt", 12}, {"IGSTTaxPer", 12}, {"IFloodCessAmt", 0}})
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT " + column + " FROM tblSalesItem WHERE InvID = ?", {id})), want)
            << column.toStdString();
    // The tax collected is the IGST shown.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(AmountC - AmountD) FROM tblVoucher WHERE DrLID = 35 "
                                            "AND RefNo = ?",
                                            {id})),
                     12);
    prompts->verifyAllShown();
}

TEST_P(SalesWindowTest, BillDiscountAndCreditNote)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 112, 40, 40);
    open("Sales");
    key(Qt::Key_F9);
    type("PCM500");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    type("1");
    // Invoice discount 10 %: 10 % of the amount total, shared over the line.
    w->txtDiscPer->setFocus();
    type("10");
    EXPECT_EQ(w->txtDiscountAmt->text(), percentOf(w->txtAmount->text(), "10", "#0.00"));
    EXPECT_EQ(w->lines().cell(1, ColBillDisc), w->txtDiscountAmt->text());
    EXPECT_GT(w->txtDiscountAmt->text().toDouble(), 9);
    // Credit note against the bill.
    w->txtCreditNote->setFocus();
    type("50");
    EXPECT_EQ(w->txtBillAmount->text(),
              QString::number(w->txtBalance->text().toDouble() - 50, 'f', 2));
}

TEST_P(SalesWindowTest, SaveReopenResaveAndCancelThroughTheWindow)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    open("Sales");
    auto putLine = [&](const QString& qty) {
        LineTable& t = w->lines();
        t.setItemId(1, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, qty}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "20"},
                 {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}})
            t.setCell(1, c, v);
    };
    putLine("2");
    w->lines().addRow();
    w->CalcAmounts();
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    // The general customer on credit is refused.
    w->cboMOP->setCurrentIndex(1);
    prompts->expect("Please select a party for the credit sale");
    w->cmdSave->click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
    w->cboMOP->setCurrentIndex(0);
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    const double billAmt = db::toDouble(db.scalar("SELECT BillAmt FROM tblSales WHERE InvId = ?", {id}));
    EXPECT_GT(billAmt, 112 - 0.001);
    EXPECT_EQ(w->lblBalanceInfo->text(), "Bill No : S/1 -  Amount : " + QString::number(billAmt, 'f', 2));
    EXPECT_EQ(w->txtVchNo->text(), "S/2");
    EXPECT_EQ(w->lines().rowCount(), 2);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher WHERE RefNo = ?", {id})), 4);

    // Reopened, changed and saved again under the same id.
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    EXPECT_EQ(w->txtVchNo->text(), "S/1");
    EXPECT_EQ(w->cmdSave->text(), "Update [F5]");
    ASSERT_EQ(w->lines().rowCount(), 3);
    w->lines().setCell(1, ColQty, "3");
    w->CalcAmounts();
    w->cmdSave->click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem WHERE InvID = ?", {id})), 3);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT QOH FROM VwStockQty WHERE ItemID = 1")), 17);

    // Cancelled from the window: the bill stays, marked, and the window closes.
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    prompts->expect("Are you sure to Cancel this entry", ui::Yes);
    w->cmdCancel->click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT Cancelled FROM tblSales WHERE InvId = ?", {id})), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT QOH FROM VwStockQty WHERE ItemID = 1")), 20);
    EXPECT_FALSE(w->isVisible());
    prompts->verifyAllShown();
}

// A bill a return took goods back from, opened in the window: saved below
// what the return took back, or cancelled, it is refused in words naming the
// return; the window keeps what was typed and nothing changes.
TEST_P(SalesWindowTest, ABillBelowItsReturnIsRefusedFromTheWindow)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    open("Sales");
    LineTable& t = w->lines();
    t.setItemId(1, 1);
    for (auto [c, v] : std::vector<std::pair<int, QString>>{
             {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
             {ColQty, "10"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "20"},
             {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}})
        t.setCell(1, c, v);
    t.addRow();
    w->CalcAmounts();
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    w->cmdSave->click();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    ASSERT_GT(id, 0);
    // 6 of the 10 come back.
    stock::Voucher back = gstReturn(stock::SalesReturn, 100, {}, QDate(2025, 4, 12), stockLine(1, "B1", 6, 0, 0, 50));
    back.retInvNo = "S/1";
    const stock::SaveOutcome out = stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).save(back);
    ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();

    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    w->show();
    w->lines().setCell(1, ColQty, "4");
    w->CalcAmounts();
    prompts->clear();
    w->cmdSave->click();
    EXPECT_EQ(prompts->last(), "Bill No S/1 cannot hold less than its returns took back: it now charges 4 of batch B1 "
                               "(Item PCM500), and Sales Return No 1 of 12-Apr-2025 took back 6 of it. Nothing was "
                               "saved: keep at least 6, or change that return first.");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lines().cell(1, ColQty), "4");
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem WHERE InvID = ?", {id})), 10);
    prompts->clear();
    prompts->expect("Are you sure to Cancel this entry", ui::Yes);
    w->cmdCancel->click();
    EXPECT_EQ(prompts->last(), "Bill No S/1 cannot be cancelled: Sales Return No 1 of 12-Apr-2025 takes back goods "
                               "sold on it. Nothing was changed: delete that return first.");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(db::toInt(db.scalar("SELECT Cancelled FROM tblSales WHERE InvId = ?", {id})), 0);
    // With the 6 the return took back, the bill is saved.
    w->lines().setCell(1, ColQty, "6");
    w->CalcAmounts();
    w->cmdSave->click();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem WHERE InvID = ?", {id})), 6);
}

// A bill a return took goods back from, opened in the window and put to tax
// mode <None>: the save is refused in words naming the return (it gave back
// GST the bill would no longer charge); the window keeps what was chosen and
// the stored bill is as it was.
TEST_P(SalesWindowTest, ABillsTaxModeUnderItsReturnIsRefusedFromTheWindow)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    open("Sales");
    LineTable& t = w->lines();
    t.setItemId(1, 1);
    for (auto [c, v] : std::vector<std::pair<int, QString>>{
             {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
             {ColQty, "10"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "20"},
             {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}})
        t.setCell(1, c, v);
    t.addRow();
    w->CalcAmounts();
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    w->cmdSave->click();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    ASSERT_GT(id, 0);
    stock::Voucher back = gstReturn(stock::SalesReturn, 100, {}, QDate(2025, 4, 12), stockLine(1, "B1", 6, 0, 0, 50));
    back.retInvNo = "S/1";
    const stock::SaveOutcome out = stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).save(back);
    ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
    const double taxBefore = db::toDouble(db.scalar("SELECT TaxAmt FROM tblSales WHERE InvId = ?", {id}));

    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    w->show();
    w->cboTaxMode->setCurrentText("<None>");
    w->CalcAmounts();
    prompts->clear();
    w->cmdSave->click();
    EXPECT_EQ(prompts->last(), "Bill No S/1 cannot take the tax mode <None>: Sales Return No 1 of 12-Apr-2025 that "
                               "takes back goods sold on it gave back their tax at GST. Nothing was saved: keep the "
                               "tax mode GST, or change that return first.");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->cboTaxMode->currentText(), "<None>");
    EXPECT_DOUBLE_EQ(w->lines().cell(1, ColQty).toDouble(), 10);
    EXPECT_EQ(db::toText(db.scalar("SELECT TaxType FROM tblSales WHERE InvId = ?", {id})), "GST");
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT TaxAmt FROM tblSales WHERE InvId = ?", {id})), taxBefore);
}

// The cash discount of a new bill is its own: neither an amount nor a
// percentage typed on the last bill (or read from a stored bill) is carried
// into the next one; a percentage typed on the bill is followed by the amount
// as its lines come. The footer the window shows names it before the bill is
// saved.
TEST_P(SalesWindowTest, ANewBillWorksItsCashDiscountFromThePercentage)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 500, 50);
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    auto putLine = [&](const QString& qty) {
        w->gridController()->leaveCell();   // the empty line a save leaves the cursor on
        LineTable& t = w->lines();
        const int row = t.rowCount() - 1;
        t.addRow();
        t.setItemId(row, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, qty}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "500"},
                 {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}})
            t.setCell(row, c, v);
        w->CalcAmounts();
    };
    auto typeInto = [](QLineEdit* e, const QString& text) {
        e->setText(text);
        emit e->textEdited(text);
    };
    auto save = [&] {
        const qint64 before = db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales"));
        w->cmdSave->click();
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), before + 1) << prompts->last().toStdString();
        return db::toInt(db.scalar("SELECT MAX(InvId) FROM tblSales"));
    };

    // An amount typed, no percentage: the next bill starts without it.
    putLine("10");   // 500 + 12 % = 560.00
    typeInto(w->txtCashDisc, "25.00");
    w->CalcAmounts();
    EXPECT_EQ(w->txtBalance->text(), "535.00");
    EXPECT_TRUE(w->lblTaxSplit->text().contains(QRegularExpression("Less Cash Discount\\s+:\\s+-25\\.00")))
        << w->lblTaxSplit->text().toStdString();
    const qint64 typed = save();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT CashDiscount FROM tblSales WHERE InvId = ?", {typed})), 25);
    EXPECT_TRUE(w->txtCashDisc->text().isEmpty() || w->txtCashDisc->text().toDouble() == 0) << w->txtCashDisc->text().toStdString();
    putLine("4");   // 224.00
    EXPECT_EQ(w->txtBalance->text(), "224.00");

    // A percentage typed: the amount follows the lines; the next customer's
    // bill starts without it.
    typeInto(w->txtCashDiscPer, "2");
    EXPECT_EQ(w->txtCashDisc->text(), "4.48");
    putLine("6");   // 224 + 336 = 560.00
    EXPECT_EQ(w->txtCashDisc->text(), "11.20");
    EXPECT_EQ(w->txtNetAmt->text(), "560.00");
    const qint64 withPercent = save();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT CashDiscount FROM tblSales WHERE InvId = ?", {withPercent})), 11.2);
    EXPECT_EQ(w->txtCashDiscPer->text(), "");
    EXPECT_TRUE(w->txtCashDisc->text().isEmpty()) << w->txtCashDisc->text().toStdString();
    putLine("1");   // 56.00
    EXPECT_EQ(w->txtBalance->text(), "56.00");
    typeInto(w->txtCashDiscPer, "2");
    EXPECT_EQ(w->txtCashDisc->text(), "1.12");
    EXPECT_TRUE(w->lblTaxSplit->text().contains(QRegularExpression("Less Cash Discount\\s+:\\s+-1\\.12")))
        << w->lblTaxSplit->text().toStdString();
    // An amount typed over it stands, whatever the lines.
    typeInto(w->txtCashDisc, "5.00");
    putLine("1");
    EXPECT_EQ(w->txtCashDisc->text(), "5.00");
    EXPECT_EQ(w->txtBalance->text(), "107.00");   // 112 less 5
    save();

    // A stored bill keeps its own amount; the next new bill does not take it.
    typeInto(w->txtCashDiscPer, "");
    w->txtCashDiscPer->clear();
    db.exec("UPDATE tblSales SET CashDiscount = 125000, CashDiscPer = NULL WHERE InvId = ?", {typed});
    ASSERT_TRUE(w->LoadWindow("Sales", true, typed, "", false));
    EXPECT_EQ(w->txtCashDisc->text().toDouble(), 125000);
    ASSERT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
    EXPECT_TRUE(w->txtCashDisc->text().isEmpty()) << w->txtCashDisc->text().toStdString();
    putLine("1");
    EXPECT_EQ(w->txtBalance->text(), "56.00");
}

// What changed on the bill after it was last worked out (a cell or a box set
// without the window's own handlers) is worked in when Save is pressed.
TEST_P(SalesWindowTest, SaveWorksInWhatChangedSinceTheBillWasLastWorkedOut)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 50);
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    auto putLine = [&](int row, const QString& qty) {
        LineTable& t = w->lines();
        if (row == t.rowCount() - 1) t.addRow();
        t.setItemId(row, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, qty}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "50"},
                 {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}})
            t.setCell(row, c, v);
    };
    // Two lines, 2 and 1 × 50 with 12 % GST: 112 + 56.
    struct Case { const char* change; std::function<void()> make; double qty, billAmt; };
    const std::vector<Case> cases = {
        {"nothing", [] {}, 3, 168},
        {"a quantity cell", [&] { w->lines().setCell(1, ColQty, "3"); }, 4, 224},
        {"a quantity typed into the grid's item", [&] { w->msg->item(1, ColQty)->setText("3"); }, 4, 224},
        {"a rate cell", [&] { w->lines().setCell(1, ColRate, "100"); }, 3, 280},
        {"a line added", [&] { putLine(3, "1"); }, 4, 224},
        {"a line removed", [&] { w->lines().removeRow(1); }, 1, 56},
        {"the other expense box", [&] { w->txtOtherExp->setText("10"); }, 3, 178},
        {"the cash discount box", [&] { w->txtCashDisc->setText("2"); }, 3, 166},
        {"the bill discount box", [&] { w->txtDiscountAmt->setText("25"); }, 3, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        w->gridController()->leaveCell();   // the empty line the last save left the cursor on
        putLine(1, "2");
        putLine(2, "1");
        w->txtCashDisc->clear();   // the next bill keeps the cash discount box
        w->CalcAmounts();
        ASSERT_EQ(w->txtBalance->text(), "168.00");
        c.make();
        const int before = int(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")));
        w->cmdSave->click();
        ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), before + 1) << prompts->last().toStdString();
        const qint64 id = db::toInt(db.scalar("SELECT MAX(InvId) FROM tblSales"));
        EXPECT_NEAR(db::toDouble(db.scalar("SELECT BillAmt FROM tblSales WHERE InvId = ?", {id})), c.billAmt, 0.001);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Qty) FROM tblSalesItem WHERE InvID = ?", {id})), c.qty);
        EXPECT_EQ(w->lines().rowCount(), 2);
    }
}

// After a save the next bill is made ready from what stands now: its number
// follows the bills another counter saved meanwhile, and the settings another
// workstation or window changed since the last bill are taken.
TEST_P(SalesWindowTest, TheNextBillTakesWhatOtherCountersAndWindowsChangedMeanwhile)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 50);
    db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode) VALUES (1, 'ANIL')");
    db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode) VALUES (2, 'BINU')");
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    const auto saveOneLine = [&] {
        w->gridController()->leaveCell();
        LineTable& t = w->lines();
        t.setItemId(1, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, "1"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "50"},
                 {ColRateIncl, "No"}})
            t.setCell(1, c, v);
        t.addRow();
        w->CalcAmounts();
        const int before = int(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")));
        w->cmdSave->click();
        ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), before + 1) << prompts->last().toStdString();
    };
    saveOneLine();
    EXPECT_EQ(w->txtVchNo->text(), "S/2");
    EXPECT_EQ(w->cboSalesMan->currentData().toLongLong(), 1);
    EXPECT_FALSE(w->cboOrders->isVisibleTo(w));
    EXPECT_FALSE(w->cmdFill->isVisibleTo(w));
    EXPECT_EQ(w->cboInvScheme->currentIndex(), 0);

    // Meanwhile another counter saves bills 2 and 3, the company's settings
    // change there, and another sales window stores its salesman and print scheme.
    addSale(7, "Sales", 2);
    addSale(8, "Sales", 3);
    mdlMain::AppSetting("SALESPREFIX", true, "T/");
    mdlMain::AppSetting("Order", true, "1");
    mdlMain::AppSetting("BLNRECEIPTNOTES", true, "1");
    ui::Registry::set(gLogin().gApp, "Settings", "SalesMan", "2");
    ui::Registry::set(gLogin().gApp, "Settings\\Sales", "cboInvScheme", "3");

    saveOneLine();
    EXPECT_EQ(db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = 9")), "S/4");
    EXPECT_EQ(w->txtVchNo->text(), "T/5");
    EXPECT_EQ(w->cboSalesMan->currentData().toLongLong(), 2);
    EXPECT_TRUE(w->cboOrders->isVisibleTo(w));
    EXPECT_TRUE(w->cmdFill->isVisibleTo(w));
    EXPECT_EQ(w->cboInvScheme->currentIndex(), 3);
}

// "ToExcel" writes the bill shown to a workbook and opens it.
TEST_P(SalesWindowTest, ToExcelWritesTheBillShownAndOpensIt)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    open("Sales");
    LineTable& t = w->lines();
    t.setItemId(1, 1);
    for (auto [c, v] : std::vector<std::pair<int, QString>>{
             {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
             {ColQty, "2"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "20"},
             {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}})
        t.setCell(1, c, v);
    t.addRow();
    w->CalcAmounts();
    gLogin().gSystemName = "SERVER1";
    QString opened;
    ui::setOpenHandler([&](const QUrl& u) { opened = u.toLocalFile(); return true; });
    w->cmdToExcel->click();
    ui::setOpenHandler({});
    ASSERT_FALSE(opened.isEmpty()) << prompts->last().toStdString();
    EXPECT_TRUE(prompts->texts().isEmpty());
    xlsx::Reader r;
    ASSERT_TRUE(r.open(opened)) << r.errorText().toStdString();
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_EQ(r.text(1, 1), "SERVER1");
    EXPECT_EQ(r.text(3, 1), "Sales");
    EXPECT_EQ(r.text(4, 1), " InvoiceNo : " + w->txtVchNo->text());
    bool found = false;
    for (int row = 10; row < 20 && !found; ++row)
        for (int col = 1; col < 12 && !found; ++col) found = r.text(row, col) == "PCM500";
    EXPECT_TRUE(found) << "the line's item code is in the grid block";
    EXPECT_EQ(printing::gBillPrint().ItemCount, 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);   // nothing saved
}

TEST_P(SalesWindowTest, AutoPrintPrintsTheSavedBill)
{
    openBillToAutoPrint("RETAIL-WINDOWS");
    const QString pdf = tmp->filePath("bill.pdf");
    w->setProperty("printToFile", pdf);
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    EXPECT_GT(QFileInfo(pdf).size(), 500);
    // The print record holds the saved bill, not the new one the window shows now.
    EXPECT_EQ(printing::gBillPrint().ItemCount, 1);
    EXPECT_EQ(w->txtVchNo->text(), "S/2");
    EXPECT_EQ(w->lines().rowCount(), 2);
}

// A dot-matrix scheme with Auto Print: the saved bill goes to the printer's
// raw queue as text, with its number, its line and its total.
TEST_P(SalesWindowTest, AutoPrintOnATextSchemeSendsTheSavedBillToTheRawQueue)
{
    // A company with its GSTIN: the layout is headed "Tax Invoice".
    struct KeepGstin { QString was = gSettings().gMyGstin; ~KeepGstin() { gSettings().gMyGstin = was; } } keep;
    gSettings().gMyGstin = "32AABCS1234F1Z5";
    testsupport::CupsScheduler& cs = testsupport::cupsScheduler();
    const QString notReady = cs.start();
    if (!cs.skipReason.isEmpty()) GTEST_SKIP() << cs.skipReason.toStdString();
    ASSERT_TRUE(notReady.isEmpty()) << notReady.toStdString();
    printing::CupsRawPrinter cups(cs.server);
    printing::setRawPrinter(&cups);
    struct Restore {
        ~Restore()
        {
            printing::setRawPrinter(nullptr);
            testsupport::cupsScheduler().stop();   // only one this test started
        }
    } restore;

    openBillToAutoPrint("RETAIL-FAST");
    ASSERT_GE(w->cboInvScheme->currentIndex(), 0);

    const qsizetype before = testsupport::fileBytes(cs.file).size();
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    const double billAmount = db::toDouble(db.scalar("SELECT BillAmt FROM tblSales"));
    ASSERT_GT(billAmount, 0);
    const QByteArray got = testsupport::arrivedInQueue(before, "Authorised Signatory");
    ASSERT_TRUE(got.contains("Authorised Signatory")) << "nothing arrived in the raw queue";
    EXPECT_TRUE(got.contains("S/1")) << got.constData();
    EXPECT_TRUE(got.contains("Item PCM500")) << got.constData();
    EXPECT_TRUE(got.contains("B1")) << got.constData();
    EXPECT_TRUE(got.contains(QByteArray::number(billAmount, 'f', 2))) << got.constData();
    EXPECT_EQ(w->txtVchNo->text(), "S/2");   // the window went on to a new bill
}

VARNOK_DB_TEST(SalesWindowTest);

TEST_P(SalesWindowTest, CreditNoteFrameShowsOnlyACreditBalance)
{
    // 300 owes us; 301 has a credit note of 40; 302 a credit note of 50 and a
    // bill of 30 on credit, which uses none of it: 50 stands.
    db.exec("INSERT INTO tblVoucher (MainID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, Optional) "
            "VALUES (1, 'Sales', ?, 300, 1, 100, 0, 1, 0), (2, 'CreditNote', ?, 301, 5, 0, 40, 1, 0), "
            "(3, 'CreditNote', ?, 302, 5, 0, 50, 2, 0), (4, 'Sales', ?, 302, 1, 30, 0, 2, 0)",
            {QDate(2025, 4, 1), QDate(2025, 4, 1), QDate(2025, 4, 1), QDate(2025, 4, 2)});
    open("Sales");
    EXPECT_FALSE(w->ShowCreditNote(300));   // owes us: no frame
    EXPECT_FALSE(w->fraCreditNote->isVisible());
    EXPECT_FALSE(w->ShowCreditNote(999));   // no postings
    EXPECT_FALSE(w->fraCreditNote->isVisible());
    EXPECT_TRUE(w->ShowCreditNote(301));
    EXPECT_TRUE(w->fraCreditNote->isVisible());
    EXPECT_EQ(w->lblAccBAlance->text(), "40.00");
    w->lsvAccounts->setCurrentItem(nullptr);
    w->cmdAdd->click();
    EXPECT_EQ(w->txtCreditNote->text(), "40.00");
    EXPECT_FALSE(w->fraCreditNote->isVisible());
    EXPECT_TRUE(w->ShowCreditNote(302));
    EXPECT_EQ(w->lblAccBAlance->text(), "50.00");
    ASSERT_EQ(w->lsvAccounts->topLevelItemCount(), 1);
    EXPECT_EQ(w->lsvAccounts->topLevelItem(0)->text(4), "50.00");
}

// The credit-note frame stands over the bill whole: drawn on its own
// background, inside the window, every column (the amount and what is left
// among them) in sight without scrolling, however long its texts come.
TEST_P(SalesWindowTest, TheCreditNoteFrameIsOpaqueAndShowsEveryColumn)
{
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, VchNo, "
            "Optional) VALUES (1, 1, 'CreditNote', ?, 301, 5, 0, 12345678.5, 7, 'CN/2025/0000007', 0), "
            "(1, 1, 'CreditNote', ?, 5, 301, 12345678.5, 0, 7, 'CN/2025/0000007', 0)",
            {QDate(2025, 9, 28), QDate(2025, 9, 28)});
    open("Sales");
    ASSERT_TRUE(w->ShowCreditNote(301));
    QApplication::processEvents();
    QWidget* frame = w->fraCreditNote;
    EXPECT_TRUE(frame->autoFillBackground());
    EXPECT_EQ(frame->backgroundRole(), QPalette::Window);
    EXPECT_TRUE(w->rect().contains(frame->geometry())) << frame->geometry().right() << " > " << w->width();
    QTreeWidget* notes = w->lsvAccounts;
    ASSERT_EQ(notes->topLevelItemCount(), 1);
    EXPECT_EQ(notes->topLevelItem(0)->text(3), "12345678.50");
    notes->setFocus();
    QApplication::processEvents();
    for (int c = 0; c < notes->columnCount(); ++c) {
        SCOPED_TRACE(notes->headerItem()->text(c).toStdString());
        const int left = notes->header()->sectionViewportPosition(c);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + notes->header()->sectionSize(c), notes->viewport()->width());
        // Its text whole.
        EXPECT_GE(notes->header()->sectionSize(c),
                  notes->fontMetrics().horizontalAdvance(notes->topLevelItem(0)->text(c)));
    }
    EXPECT_EQ(notes->horizontalScrollBar()->maximum(), 0);
}

// Free goods taxed with the billed ones: the grid shows the value taxed; the
// footer's TaxableAmt is what the lines charge, as the bill stores it, with
// the free goods' value taxed beside it (the printed bill takes the same value
// off its taxable value), and its figures add up to the net amount. The stored
// line keeps the value charged, its tax that rate on the value taxed; the bill
// reopened shows what it stored.
TEST_P(SalesWindowTest, FreeGoodsTaxedWithTheBilledOnesAreShownBesideTheTaxableAmount)
{
    addItem(1, "CETZ10");
    addItem(2, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100, 15.92);
    addBatch(2, 2, "B1", QDate(2027, 6, 30), 100, 50);
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    LineTable& t = w->lines();
    auto put = [&](int r, qint64 item, const QString& code, const QString& qty, const QString& free,
                   const QString& rate, const QString& disc, const QString& cess) {
        t.setItemId(r, item);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, code}, {ColItemName, "Item " + code}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, qty}, {ColFree, free}, {ColRate, rate}, {ColMrp, "112"}, {ColPRate, "10"}, {ColQoh, "100"},
                 {ColRateIncl, "No"}, {ColDiscPer, disc}, {ColCgstPer, "6"}, {ColSgstPer, "6"}, {ColCessPer, cess},
                 {ColFcPer, "0"}})
            t.setCell(r, c, v);
        t.addRow();
    };
    put(1, 1, "CETZ10", "20", "2", "15.92", "5", "1");   // 318.40 less 5 %: 302.48, taxed on 22 units
    put(2, 2, "PCM500", "10", "", "50", "", "0");
    w->CalcAmounts();
    EXPECT_EQ(t.cell(1, ColTaxable), "302.48");
    EXPECT_EQ(shownTaxable(w->msg, 1), "332.73");
    EXPECT_EQ(t.cell(1, ColCgstAmt), "19.96");
    EXPECT_EQ(t.cell(1, ColSgstAmt), "19.96");
    EXPECT_EQ(t.cell(1, ColCessAmt), "3.33");
    EXPECT_EQ(w->txtTaxableAmt->text(), "802.48");
    EXPECT_EQ(w->txtFreeGoods->text(), "30.25");
    // Shown under its caption, clear of the figures around it.
    QLabel* caption = nullptr;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == "Free Goods Taxed:") caption = l;
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->isVisible() && w->txtFreeGoods->isVisible());
    for (QLabel* other : w->findChildren<QLabel*>())
        if (other != caption && other != w->txtFreeGoods && other->isVisible() && other->parentWidget() == caption->parentWidget()) {
            EXPECT_FALSE(other->geometry().intersects(caption->geometry())) << other->objectName().toStdString();
            EXPECT_FALSE(other->geometry().intersects(w->txtFreeGoods->geometry())) << other->objectName().toStdString();
        }
    auto v = [](const QLabel* l) { return l->text().toDouble(); };
    EXPECT_NEAR(v(w->txtTaxableAmt) + v(w->txtNTaxableAmt) + v(w->txtTaxAmount) + v(w->txtCessOnTax)
                    + v(w->txtFloodCessTot),
                v(w->txtNetAmt), 0.001);
    EXPECT_EQ(w->txtNetAmt->text(), "905.73");
    // The printed footer: the value taxed, less the same free goods, is the
    // window's TaxableAmt.
    const printing::BillFooter paper = printing::salesBillFooter(w->printData());
    double taxedValue = 0, lessFree = 0;
    for (const printing::BillFooterRow& r : paper.rows) {
        if (r.caption == "Taxable Value") taxedValue = r.amount;
        if (r.caption == "Less Free Goods") lessFree = r.amount;
    }
    EXPECT_DOUBLE_EQ(lessFree, -30.25);
    EXPECT_NEAR(taxedValue + lessFree, v(w->txtTaxableAmt), 0.001);
    w->cmdSave->click();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT taxable FROM tblSales WHERE InvId = ?", {id})), 802.48);
    // Reopened, the footer shows what the bill stored.
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    EXPECT_EQ(w->txtTaxableAmt->text(), "802.48");
    EXPECT_EQ(w->txtFreeGoods->text(), "30.25");
    EXPECT_EQ(w->txtNetAmt->text(), "905.73");
    const auto l = db.rows("SELECT iTaxableAmt, CGSTTaxPer, CGSTTaxAmt, SGSTTaxAmt, Icessamt, Qty, FREE "
                           "FROM tblSalesItem WHERE ItemId = 1");
    ASSERT_EQ(l.size(), 1u) << prompts->last().toStdString();
    const double taxable = db::toDouble(l[0][0]);
    EXPECT_DOUBLE_EQ(taxable, 302.48);
    // The rule: the rate on the taxable value per unit times the billed and free units.
    const double taxed = Numbers::RoundHalfUp(taxable / db::toDouble(l[0][5]) * (db::toDouble(l[0][5]) + db::toDouble(l[0][6])), 2);
    EXPECT_DOUBLE_EQ(taxed, 332.73);
    EXPECT_DOUBLE_EQ(db::toDouble(l[0][2]), Numbers::RoundHalfUp(taxed * db::toDouble(l[0][1]) / 100, 2));
    EXPECT_DOUBLE_EQ(db::toDouble(l[0][3]), 19.96);
    EXPECT_DOUBLE_EQ(db::toDouble(l[0][4]), 3.33);
}

// A stored bill shows what it holds: a line whose figures the arithmetic now
// works out a paisa otherwise (an earlier release's rounding) is shown with
// its stored taxable value and amount, the value taxed with its free goods
// from them, and the footer with the stored totals; Update without a change
// stores the bill as it was. A line changed is worked out again.
TEST_P(SalesWindowTest, AStoredBillShowsWhatItHolds)
{
    addItem(1, "PCM500");
    db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0 WHERE ItemID = 1");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100, 10);
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    LineTable& t = w->lines();
    t.setItemId(1, 1);
    for (auto [c, v] : std::vector<std::pair<int, QString>>{
             {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
             {ColQty, "48"}, {ColFree, "7"}, {ColRate, "10"}, {ColMrp, "112"}, {ColPRate, "5"}, {ColQoh, "100"},
             {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}, {ColFcPer, "0"}})
        t.setCell(1, c, v);
    t.addRow();
    w->CalcAmounts();
    ASSERT_EQ(shownTaxable(w->msg, 1), "550.00");   // 480.00 and 7 free units, taxed
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    // As an earlier release stored it: a paisa less taxable value, made up
    // by the round-off.
    db.exec("UPDATE tblSalesItem SET iTaxableAmt = iTaxableAmt - 0.01, Amount = Amount - 0.01 WHERE InvID = ?", {id});
    db.exec("UPDATE tblSales SET taxable = taxable - 0.01, GrossAmt = GrossAmt - 0.01, RoundOff = RoundOff + 0.01 "
            "WHERE InvId = ?",
            {id});
    const auto storedBill = [&] {
        const db::Row h = db.rows("SELECT taxable, GrossAmt, RoundOff, BillAmt, CGSTTotal FROM tblSales WHERE InvId = ?",
                                  {id})
                              .front();
        const db::Row l = db.rows("SELECT iTaxableAmt, Amount, CGSTTaxAmt FROM tblSalesItem WHERE InvID = ?", {id})
                              .front();
        QStringList out;
        for (const db::Row* r : {&h, &l})
            for (int i = 0; i < r->count(); ++i) out << QString::number(db::toDouble((*r)[i]), 'f', 2);
        return out.join('|');
    };
    const QString held = storedBill();
    EXPECT_EQ(held, "479.99|545.99|0.01|546.00|33.00|479.99|545.99|33.00");

    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    EXPECT_EQ(t.value(1, ColTaxable), 479.99);
    EXPECT_EQ(t.value(1, ColNet), 545.99);
    EXPECT_EQ(shownTaxable(w->msg, 1), "549.99");
    EXPECT_EQ(w->txtCGSTTot->text(), "33.00");
    EXPECT_EQ(w->txtNetAmt->text().toDouble(), 545.99);
    EXPECT_EQ(w->txtRoundOff->text().toDouble(), 0.01);
    EXPECT_EQ(w->txtBalance->text().toDouble(), 546);
    auto v = [](const QLabel* l) { return l->text().toDouble(); };
    EXPECT_EQ(w->txtTaxableAmt->text().toDouble(), 479.99);
    EXPECT_EQ(w->txtFreeGoods->text().toDouble(), 70);
    EXPECT_NEAR(v(w->txtTaxableAmt) + v(w->txtNTaxableAmt) + v(w->txtTaxAmount) + v(w->txtCessOnTax)
                    + v(w->txtFloodCessTot),
                v(w->txtNetAmt), 0.001);
    // Update with nothing changed: stored as it was.
    w->cmdSave->click();
    EXPECT_FALSE(w->mblnEditMode) << prompts->last().toStdString();
    EXPECT_EQ(storedBill(), held);

    // A line changed is worked out again.
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    t.setCell(1, ColQty, "24");
    w->CalcAmounts();
    EXPECT_EQ(t.value(1, ColTaxable), 240);
    EXPECT_EQ(shownTaxable(w->msg, 1), "310.00");
}

// The credit-note frame by keys: the party's notes with what is left of each;
// the note picked is set against the bill and recorded with it, is not offered
// again on the next bill, and an amount above what stands is refused.
TEST_P(SalesWindowTest, ACreditNotePickedInTheFrameIsRecordedAndNotOfferedAgain)
{
    addItem(1, "PCM500");
    db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0 WHERE ItemID = 1");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    addCustomer(200, "C001", "32ABCDE1234F1Z5");
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, VchNo, "
            "Optional) VALUES (1, 1, 'CreditNote', ?, 200, 5, 0, 60, 7, 'CN/7', 0), "
            "(1, 1, 'CreditNote', ?, 5, 200, 60, 0, 7, 'CN/7', 0), "
            "(2, 1, 'CreditNote', ?, 200, 5, 0, 30, 8, 'CN/8', 0), "
            "(2, 1, 'CreditNote', ?, 5, 200, 30, 0, 8, 'CN/8', 0)",
            {QDate(2025, 4, 1), QDate(2025, 4, 1), QDate(2025, 4, 3), QDate(2025, 4, 3)});
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    auto billFor200 = [&] {
        w->dtpVchDate->setFocus();
        key(Qt::Key_Return);
        key(Qt::Key_F12);
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        parties->shownList()->setCurrentItem(parties->rowFor(true, 200));
        ASSERT_EQ(parties->selectedLedgerId(), 200);
        key(Qt::Key_Return);
        ASSERT_EQ(w->partyId(), 200);
        // The line is put straight into the grid: no editor may write over it.
        w->gridController()->leaveCell();
        LineTable& t = w->lines();
        t.setItemId(1, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, "2"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "20"},
                 {ColRateIncl, "No"}, {ColCgstPer, "6"}, {ColSgstPer, "6"}})
            t.setCell(1, c, v);
        t.addRow();
        w->CalcAmounts();
        ASSERT_EQ(w->txtBalance->text(), "112.00");
    };
    billFor200();
    // Into the credit-note box: both notes, 90 standing.
    w->txtCreditNote->setFocus();
    ASSERT_EQ(focus(), w->txtCreditNote);
    ASSERT_TRUE(w->fraCreditNote->isVisible());
    ASSERT_EQ(w->lsvAccounts->topLevelItemCount(), 2);
    EXPECT_EQ(w->lsvAccounts->topLevelItem(0)->text(0), "CN/7");
    EXPECT_EQ(w->lblAccBAlance->text(), "90.00");
    // Down into the notes, down to CN/8, Enter: its 30 is set against the bill.
    key(Qt::Key_Down);
    ASSERT_EQ(focus(), w->lsvAccounts);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(w->fraCreditNote->isVisible());
    EXPECT_EQ(focus(), w->txtCreditNote);
    EXPECT_EQ(w->txtCreditNote->text(), "30.00");
    EXPECT_EQ(w->txtBillAmount->text(), "82.00");
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    const qint64 first = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    const auto link = db.rows("SELECT InvId, NoteId, Amount FROM tblSalesCreditNote");
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(db::toInt(link[0][0]), first);
    EXPECT_EQ(db::toInt(link[0][1]), 8);
    EXPECT_DOUBLE_EQ(db::toDouble(link[0][2]), 30);

    // The next bill: CN/8 is not offered, 60 of CN/7 stands; 70 is refused.
    billFor200();
    w->txtCreditNote->setFocus();
    ASSERT_EQ(focus(), w->txtCreditNote);
    ASSERT_TRUE(w->fraCreditNote->isVisible());
    ASSERT_EQ(w->lsvAccounts->topLevelItemCount(), 1);
    EXPECT_EQ(w->lsvAccounts->topLevelItem(0)->text(0), "CN/7");
    EXPECT_EQ(w->lblAccBAlance->text(), "60.00");
    type("70");
    EXPECT_EQ(w->txtBillAmount->text(), "42.00");
    prompts->expect(sales::creditAboveStandingText(70, "C001", 60));
    w->cmdSave->click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSalesCreditNote")), 1);
    // Down in the box shows the frame again; Add takes what stands.
    w->txtCreditNote->setFocus();
    key(Qt::Key_Down);
    ASSERT_TRUE(w->fraCreditNote->isVisible());
    w->cmdAdd->click();
    EXPECT_EQ(w->txtCreditNote->text(), "60.00");
    w->cmdSave->click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE NoteId = 7")), 60);
    // Nothing stands now: the frame stays hidden.
    EXPECT_FALSE(w->ShowCreditNote(200));
    prompts->verifyAllShown();
}

// A credit note paid back to the customer stands no more at the window,
// however much he has paid for his bills: the frame does not offer it, and
// 500.00 typed into the box is refused on a credit bill and on a cash bill,
// the box keeping what was typed and nothing saved.
TEST_P(SalesWindowTest, ACreditNotePaidBackIsNeitherOfferedNorTaken)
{
    addPcmAndCustomer200();
    gLogin().gUserName = "ADMIN";
    vouchers::VoucherStore store(db, 32);
    auto save = [&](const QString& kind, const QString& side, qint64 header, qint64 line, double amount) {
        vouchers::AccountsVoucher v;
        v.kind = kind;
        v.vchNo = QString::number(store.nextAutoNum(kind));
        v.startingNumber = 1;
        v.vchDate = QDate(2025, 4, 5);
        v.drCr = side;
        v.headerLedger = header;
        v.headerText = db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {header}));
        v.salesManId = 0;
        v.lines.push_back({line, db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {line})), amount});
        if (v.isNote()) {
            v.noteParty = 200;
            v.partyText = "C001";
        }
        const vouchers::SaveResult r = v.isNote() ? store.saveNote(v) : store.save(v);
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
    };
    save("CreditNote", "Dr", 0, 6, 500);      // CN 1 of 500.00
    save("Receipt", "Dr", 3, 200, 1120);      // for his earlier bills
    save("Payment", "Cr", 3, 200, 500);       // the note paid back in cash
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSalesCreditNote WHERE UseKind = 'Payment'")), 1);

    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    ASSERT_NO_FATAL_FAILURE(pickCustomer200());
    keyPcmLine("10", "50");
    w->CalcAmounts();
    ASSERT_EQ(w->txtBalance->text(), "560.00");
    const double ledger =
        db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = 200"));
    for (const int mop : {1, 0}) {
        SCOPED_TRACE(mop ? "credit" : "cash");
        w->cboMOP->setCurrentIndex(mop);
        w->txtCreditNote->setFocus();
        ASSERT_EQ(focus(), w->txtCreditNote);
        EXPECT_FALSE(w->fraCreditNote->isVisible());
        EXPECT_FALSE(w->ShowCreditNote(200));
        w->txtCreditNote->setFocus();
        w->txtCreditNote->selectAll();
        type("500");
        EXPECT_EQ(w->txtBillAmount->text(), "60.00");
        prompts->expect(sales::creditAboveStandingText(500, "C001", 0));
        w->cmdSave->click();
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
        EXPECT_EQ(w->txtCreditNote->text(), "500");
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSalesCreditNote")), 1);
    EXPECT_DOUBLE_EQ(
        db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = 200")),
        ledger);
    prompts->verifyAllShown();
}

// A note of 1,000.00 paid back 400.00: the frame offers its 600.00 left and
// the bill may draw no more. The bill that drew the 600.00, reopened after
// the payment was raised beyond the note (the rest a plain payment), still
// shows and keeps its 600.00, and Update saves it as it was.
TEST_P(SalesWindowTest, ANotePaidBackInPartOffersWhatIsLeftAndItsBillReopensAsStored)
{
    addPcmAndCustomer200();
    gLogin().gUserName = "ADMIN";
    vouchers::VoucherStore store(db, 32);
    auto save = [&](vouchers::AccountsVoucher& v) {
        const vouchers::SaveResult r = v.isNote() ? store.saveNote(v) : store.save(v);
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
    };
    auto voucher = [&](const QString& kind, const QString& side, qint64 header, qint64 line, double amount) {
        vouchers::AccountsVoucher v;
        v.kind = kind;
        v.vchNo = QString::number(store.nextAutoNum(kind));
        v.startingNumber = 1;
        v.vchDate = QDate(2025, 4, 5);
        v.drCr = side;
        v.headerLedger = header;
        v.headerText = db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {header}));
        v.salesManId = 0;
        v.lines.push_back({line, db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {line})), amount});
        if (v.isNote()) {
            v.noteParty = 200;
            v.partyText = "C001";
        }
        return v;
    };
    vouchers::AccountsVoucher cn = voucher("CreditNote", "Dr", 0, 6, 1000);
    save(cn);
    vouchers::AccountsVoucher pay = voucher("Payment", "Cr", 3, 200, 400);
    save(pay);
    auto drawn = [&] {
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote WHERE UseKind = 'Sales'"));
    };

    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    ASSERT_NO_FATAL_FAILURE(pickCustomer200());
    w->cboMOP->setCurrentIndex(1);
    keyPcmLine("10", "100");
    w->CalcAmounts();
    ASSERT_EQ(w->txtBalance->text(), "1120.00");
    w->txtCreditNote->setFocus();
    ASSERT_EQ(focus(), w->txtCreditNote);
    ASSERT_TRUE(w->fraCreditNote->isVisible());
    ASSERT_EQ(w->lsvAccounts->topLevelItemCount(), 1);
    EXPECT_EQ(w->lsvAccounts->topLevelItem(0)->text(3), "1000.00");
    EXPECT_EQ(w->lsvAccounts->topLevelItem(0)->text(4), "600.00");
    EXPECT_EQ(w->lblAccBAlance->text(), "600.00");
    w->txtCreditNote->setText("700");
    w->CalcAmounts();
    prompts->expect(sales::creditAboveStandingText(700, "C001", 600));
    w->cmdSave->click();
    prompts->verifyAllShown();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
    EXPECT_EQ(w->txtCreditNote->text(), "700");
    // Down in the box shows the frame again; Add takes what is left of the note.
    w->txtCreditNote->setFocus();
    key(Qt::Key_Down);
    ASSERT_TRUE(w->fraCreditNote->isVisible());
    w->cmdAdd->click();
    EXPECT_EQ(w->txtCreditNote->text(), "600.00");
    EXPECT_EQ(w->txtBillAmount->text(), "520.00");
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    EXPECT_DOUBLE_EQ(drawn(), 600);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT DebitNoteAmt FROM tblSales WHERE InvId = ?", {id})), 600);

    // The payment raised to 500.00: the 400.00 the bill left, and 100.00 plain.
    vouchers::AccountsVoucher raised = *store.load(pay.vchId);
    raised.lines[0].amount = 500;
    save(raised);
    EXPECT_DOUBLE_EQ(
        db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE UseKind = 'Payment'")), 400);

    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    w->show();
    w->chkAutoPrint->setChecked(false);
    EXPECT_EQ(w->txtCreditNote->text(), "600");
    EXPECT_EQ(w->txtBillAmount->text(), "520.00");
    ASSERT_TRUE(w->ShowCreditNote(200));
    ASSERT_EQ(w->lsvAccounts->topLevelItemCount(), 1);
    EXPECT_EQ(w->lsvAccounts->topLevelItem(0)->text(4), "600.00") << "what the bill drew stands for it";
    EXPECT_EQ(w->lblAccBAlance->text(), "600.00");
    w->fraCreditNote->hide();
    const QString stamp = storedBillStamp(db, id);
    prompts->clear();
    w->cmdSave->click();
    EXPECT_NE(storedBillStamp(db, id), stamp) << prompts->texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(drawn(), 600);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT DebitNoteAmt FROM tblSales WHERE InvId = ?", {id})), 600);
    prompts->verifyAllShown();
}

// The credit-note box holds at most the bill: a figure typed above it is
// lowered to the bill when the box is left, and the user told; a stored bill
// cut below its credit note has the box lowered at Update, the user told and
// nothing saved until Update again. The printed payable (read back from the
// page) is what the party's ledger holds less the credit still standing.
TEST_P(SalesWindowTest, TheCreditNoteBoxHoldsAtMostTheBill)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    addPcmAndCustomer200();
    addNoteCN7Of1000();
    auto ledger = [&] {
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = 200"));
    };
    auto drawn = [&] { return db::toDouble(db.scalar("SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote")); };
    open("Sales");
    w->chkPrintPriview->setChecked(false);
    w->chkPRintConfirmation->setChecked(false);
    ASSERT_NO_FATAL_FAILURE(pickCustomer200());
    w->cboMOP->setCurrentIndex(1);
    keyPcmLine("2", "50");
    w->CalcAmounts();
    ASSERT_EQ(w->txtBalance->text(), "112.00");

    // 784 typed on a bill of 112: left, the box takes the bill.
    w->txtCreditNote->setFocus();
    ASSERT_EQ(focus(), w->txtCreditNote);
    type("784");
    EXPECT_EQ(w->txtBillAmount->text(), "-672.00");
    prompts->expect(creditLoweredToBillText(784, 112));
    w->txtNarration->setFocus();
    ASSERT_EQ(focus(), w->txtNarration);
    EXPECT_EQ(w->txtCreditNote->text(), "112.00");
    EXPECT_EQ(w->txtBillAmount->text(), "0.00");
    prompts->verifyAllShown();

    // 100 of the note on the bill, saved and printed: 12.00 payable, 900.00 standing.
    w->txtCreditNote->setText("100");
    w->CalcAmounts();
    w->chkAutoPrint->setChecked(true);
    w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText("RETAIL-WINDOWS"));
    const QString firstPdf = tmp->filePath("first.pdf");
    w->setProperty("printToFile", firstPdf);
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    EXPECT_DOUBLE_EQ(drawn(), 100);
    EXPECT_NEAR(ledger(), 112 - 1000, 0.001);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 900);
    EXPECT_EQ(printedPayable(firstPdf), "12.00");
    EXPECT_NEAR(12.00, ledger() + 900, 0.001);

    // Reopened and cut to one: 56.00. Update lowers the box and saves nothing.
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    w->show();
    EXPECT_EQ(w->txtCreditNote->text(), "100");
    w->chkAutoPrint->setChecked(true);
    w->chkPrintPriview->setChecked(false);
    w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText("RETAIL-WINDOWS"));
    const QString cutPdf = tmp->filePath("cut.pdf");
    w->setProperty("printToFile", cutPdf);
    w->lines().setCell(1, ColQty, "1");
    w->CalcAmounts();
    ASSERT_EQ(w->txtBalance->text(), "56.00");
    prompts->expect(creditLoweredToBillText(100, 56) + " Nothing was saved yet: check the amount payable and save again.");
    w->cmdSave->click();
    prompts->verifyAllShown();
    EXPECT_EQ(w->txtCreditNote->text(), "56.00");
    EXPECT_EQ(w->txtBillAmount->text(), "0.00");
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmt FROM tblSales WHERE InvId = ?", {id})), 112);
    EXPECT_DOUBLE_EQ(drawn(), 100);
    EXPECT_FALSE(QFileInfo::exists(cutPdf));

    // Update again: saved, 56.00 drawn, the other 44.00 stands again.
    w->cmdSave->click();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmt FROM tblSales WHERE InvId = ?", {id})), 56)
        << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(drawn(), 56);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 944);
    EXPECT_NEAR(ledger(), 56 - 1000, 0.001);
    EXPECT_EQ(printedPayable(cutPdf), "0.00");
    EXPECT_NEAR(0.00, ledger() + 944, 0.001);

    // Reopened, the bill shows what it draws now.
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    EXPECT_EQ(w->txtCreditNote->text(), "56");
    EXPECT_EQ(w->txtBillAmount->text(), "0.00");
    prompts->verifyAllShown();
}

// A stored bill reopened with a Credit Note figure typed beyond the credit
// that stands: F6 prints nothing and shows what its save says, and F5 then
// refuses in the same words; the books keep what the bill drew. A figure the
// save accepts is printed as typed, the books still holding the stored bill
// until it is updated.
TEST_P(SalesWindowTest, AReopenedBillPrintsOnlyWhatItsSaveWouldAccept)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    addPcmAndCustomer200();
    addNoteCN7Of1000();
    auto drawn = [&] { return db::toDouble(db.scalar("SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote")); };
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    w->chkPRintConfirmation->setChecked(false);
    ASSERT_NO_FATAL_FAILURE(pickCustomer200());
    w->cboMOP->setCurrentIndex(1);
    keyPcmLine("10", "100");
    w->txtCreditNote->setText("400");
    w->CalcAmounts();
    ASSERT_EQ(w->txtBalance->text(), "1120.00");
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    ASSERT_DOUBLE_EQ(drawn(), 400);
    const QString stamp = storedBillStamp(db, id);

    // Reopened, 1,100 typed: within the bill, beyond the 600 standing and
    // the 400 it drew.
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    w->show();
    w->chkAutoPrint->setChecked(true);
    w->chkPrintPriview->setChecked(false);
    w->chkPRintConfirmation->setChecked(false);
    w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText("RETAIL-WINDOWS"));
    const QString refusedPdf = tmp->filePath("refused.pdf");
    w->setProperty("printToFile", refusedPdf);
    w->txtCreditNote->setText("1100");
    w->CalcAmounts();
    ASSERT_EQ(w->txtBillAmount->text(), "20.00");
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F6);
    ASSERT_EQ(prompts->texts().size(), 1) << prompts->texts().join(" | ").toStdString();
    const QString refusal = prompts->last();
    EXPECT_FALSE(QFileInfo::exists(refusedPdf));
    EXPECT_EQ(focus(), w->txtCreditNote);
    EXPECT_EQ(storedBillStamp(db, id), stamp);
    EXPECT_DOUBLE_EQ(drawn(), 400);
    // Update refuses it in the same words.
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F5);
    EXPECT_EQ(prompts->last(), refusal);
    EXPECT_EQ(storedBillStamp(db, id), stamp);
    EXPECT_EQ(w->invId(), id);

    // 900 the save would take: printed as typed, nothing stored.
    const QString acceptedPdf = tmp->filePath("accepted.pdf");
    w->setProperty("printToFile", acceptedPdf);
    w->txtCreditNote->setText("900");
    w->CalcAmounts();
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F6);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    EXPECT_EQ(printedPayable(acceptedPdf), "220.00");
    EXPECT_EQ(storedBillStamp(db, id), stamp);
    EXPECT_DOUBLE_EQ(drawn(), 400);
    EXPECT_EQ(w->invId(), id);

    // Reopened unchanged, the stored bill prints as stored, no check asked.
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    ASSERT_TRUE(uitest::activate(w));
    w->chkAutoPrint->setChecked(true);
    w->chkPrintPriview->setChecked(false);
    w->chkPRintConfirmation->setChecked(false);
    w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText("RETAIL-WINDOWS"));
    const QString storedPdf = tmp->filePath("stored.pdf");
    w->setProperty("printToFile", storedPdf);
    w->txtNarration->setFocus();
    key(Qt::Key_F6);
    EXPECT_EQ(printedPayable(storedPdf), "720.00");
}

// A stored bill of 10 units shown unchanged at this counter while another
// counter corrects it to 4: F6 tells that the bill changed and prints nothing
// of the 10 still shown; reopened, the paper bears the 448.00 the books hold.
TEST_P(SalesWindowTest, AReprintAfterAnotherCounterChangedTheBillShowsTheBooks)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    addPcmAndCustomer200();
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    w->chkPRintConfirmation->setChecked(false);
    ASSERT_NO_FATAL_FAILURE(pickCustomer200());
    w->cboMOP->setCurrentIndex(1);
    keyPcmLine("10", "100");
    w->CalcAmounts();
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    auto shownToPrint = [&](const QString& pdf) {
        ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
        ASSERT_TRUE(uitest::activate(w));
        w->chkAutoPrint->setChecked(true);
        w->chkPrintPriview->setChecked(false);
        w->chkPRintConfirmation->setChecked(false);
        w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText("RETAIL-WINDOWS"));
        w->setProperty("printToFile", pdf);
    };
    const QString stalePdf = tmp->filePath("stale.pdf");
    ASSERT_NO_FATAL_FAILURE(shownToPrint(stalePdf));
    ASSERT_EQ(w->txtBillAmount->text(), "1120.00");

    // The other counter's correction.
    CalcSettings other;
    other.companyStateCode = 32;
    MemoryLineTable t(1);
    LoadedBill b = loadBill(db, "Sales", id, t, other);
    ASSERT_TRUE(b.found);
    t.setCell(1, ColQty, "4");
    SalesBillSave corrected(db, b.h, t, other);
    ASSERT_TRUE(corrected.check() && corrected.save()) << prompts->last().toStdString();

    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F6);
    EXPECT_EQ(prompts->texts(), QStringList{"This bill was changed or deleted at another computer. Reopen it to see "
                                            "its present state."});
    EXPECT_FALSE(QFileInfo::exists(stalePdf));

    const QString storedPdf = tmp->filePath("stored.pdf");
    ASSERT_NO_FATAL_FAILURE(shownToPrint(storedPdf));
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F6);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(printedPayable(storedPdf), "448.00");
}

// A new bill keyed at this counter while another counter saves its own under
// the number S/1 this one proposes: Print Preview asks to save first (No
// leaves it unsaved and shows nothing); Yes saves it as S/2 and the previewed
// page, printed to PDF, bears S/2.
TEST_P(SalesWindowTest, ANewBillIsPreviewedWithTheNumberItIsSavedUnder)
{
    addPcmAndCustomer200();
    const QString unsaved =
        "This bill is not saved yet. It is printed with the number it is saved under: save it now and print it?";
    frmOlvoSales* mine = open("Sales");
    ASSERT_EQ(mine->txtVchNo->text(), "S/1");
    // The other counter's bill, saved first.
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    keyPcmLine("1", "100");
    w->CalcAmounts();
    w->cmdSave->click();
    ASSERT_EQ(db::toText(db.scalar("SELECT MAX(InvNo) FROM tblSales")), "S/1") << prompts->last().toStdString();
    delete w;
    w = mine;
    ASSERT_TRUE(uitest::activate(w));
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText("RETAIL-WINDOWS"));
    keyPcmLine("3", "100");
    w->CalcAmounts();
    auto* preview = w->findChild<QPushButton*>("cmdPrintPreview");
    ASSERT_TRUE(preview);

    printing::gBillPrint().InvNo.clear();
    prompts->clear();
    prompts->expect(unsaved, ui::No);
    preview->click();
    prompts->verifyAllShown();
    EXPECT_TRUE(printing::gBillPrint().InvNo.isEmpty()) << "nothing filled for the paper";
    EXPECT_FALSE(printing::graphicPrintWindow() && printing::graphicPrintWindow()->isVisible());
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);

    prompts->clear();
    prompts->expect(unsaved, ui::Yes);
    preview->click();
    prompts->verifyAllShown();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales WHERE InvNo = 'S/2'")), 1);
    EXPECT_EQ(printing::gBillPrint().InvNo, "S/2") << "the paper bears the number the books hold";
    printing::frmWindowsPrint* paper = printing::graphicPrintWindow();
    ASSERT_TRUE(paper && paper->isVisible());
    if (testpdf::havePdfToText()) {
        const QString pdf = tmp->filePath("preview.pdf");
        paper->setPrintToFile(pdf);
        paper->cmdPrint_Click();
        const std::vector<testpdf::Page> pages = testpdf::readPdf(pdf);
        ASSERT_FALSE(pages.empty());
        const QString text = pages.front().joined();
        EXPECT_TRUE(text.contains("S/2")) << text.toStdString();
        EXPECT_FALSE(text.contains("S/1")) << text.toStdString();
    }
    printing::closeGraphicPrintWindow();
    EXPECT_EQ(w->txtVchNo->text(), "S/3") << "the window starts the next bill";
}

// A cash bill of 112.00 with 500.00 typed in the credit-note box and F5
// pressed there: the box is lowered to the bill and nothing saved; F5 again
// saves a bill the cash takes nothing for, and no cash goes out.
TEST_P(SalesWindowTest, ACashBillNeverPaysCashOutThroughTheCreditNoteBox)
{
    addPcmAndCustomer200();
    addNoteCN7Of1000();
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    ASSERT_NO_FATAL_FAILURE(pickCustomer200());
    ASSERT_EQ(w->cboMOP->currentText(), "Cash");
    keyPcmLine("2", "50");
    w->CalcAmounts();
    w->txtCreditNote->setFocus();
    ASSERT_EQ(focus(), w->txtCreditNote);
    type("500");
    prompts->expect(creditLoweredToBillText(500, 112) + " Nothing was saved yet: check the amount payable and save again.");
    key(Qt::Key_F5);
    focus();
    prompts->verifyAllShown();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
    EXPECT_EQ(w->txtCreditNote->text(), "112.00");
    EXPECT_EQ(w->txtBillAmount->text(), "0.00");
    key(Qt::Key_F5);
    focus();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    // The cash takes the sale and gives it to the party's credit: nothing out of the drawer.
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = 3 "
                                       "AND RefNo = ? AND TrType = 'Sales'",
                                       {id})),
                0, 0.001);
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE DrLID = 200")), -888, 0.001);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 888);
    prompts->verifyAllShown();
}

namespace {

// A stored bill of 5 × PCM500 for customer 200, drawn on sales order SO1 (5 of PCM500).
qint64 billOnOrder(const db::Database& db)
{
    db.exec("INSERT INTO tblLedger (LID, LName, Address) VALUES (200, 'RAM MEDICALS', 'MG ROAD')");
    db.exec("INSERT INTO tblOrder (InvId, InvNo, VchType, MOP, LedgerId, SalesManID, BlnProcessed) "
            "VALUES (1, 'SO1', 'SalesOrder', 'Credit', 200, 1, 0)");
    db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty, BalQty, Rate, Amount, BlnProcessed) "
            "VALUES (1, 1, 1, 5, 5, 50, 250, 0)");
    SalesBillHeader h;
    h.mop = 1;
    h.partyId = 200;
    h.party = "RAM MEDICALS";
    h.vchNo = "S/1";
    h.prefix = "S/";
    h.billDate = QDate(2025, 4, 10);
    h.stateId = 32;
    h.orderId = 1;
    MemoryLineTable t(1);
    t.setItemId(1, 1);
    for (auto [c, v] : std::vector<std::pair<int, QString>>{
             {ColSlNo, "1"}, {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"},
             {ColExpiry, "30/Jun/27"}, {ColQty, "5"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"},
             {ColQoh, "20"}, {ColRateIncl, "No"}})
        t.setCell(1, c, v);
    t.addRow();
    CalcSettings calc;
    calc.companyStateCode = 32;
    SalesBillSave s(db, h, t, calc);
    EXPECT_TRUE(s.check() && s.save());
    return h.invId;
}

} // namespace

TEST_P(SalesWindowTest, UpdateOfABillFromAnOrderKeepsTheOrderAndItsBalance)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    const qint64 id = billOnOrder(db);
    ASSERT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BalQty FROM tblOrderItem WHERE InvID = 1")), 0);
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    // Update with and without a change.
    for (const char* qty : {"5", "4"}) {
        SCOPED_TRACE(qty);
        ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
        EXPECT_EQ(w->cboOrders->currentText(), "SO1");
        w->lines().setCell(1, ColQty, qty);
        w->CalcAmounts();
        w->cmdSave->click();
        EXPECT_EQ(db::toInt(db.scalar("SELECT OrderInvNo FROM tblSales WHERE InvId = ?", {id})), 1);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BalQty FROM tblOrderItem WHERE InvID = 1")),
                         5 - QString(qty).toDouble());
    }
}

TEST_P(SalesWindowTest, ACancelledBillCannotBeUpdatedBackToLife)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    const qint64 id = billOnOrder(db);
    ASSERT_TRUE(sales::DeleteEntry(db, id, true));
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    prompts->expect("This is a cancelled Sales");
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_EQ(w->cmdCancel->text(), "Delete [F7]");
    QTest::keyClick(w, Qt::Key_F5);
    w->cmdsave_Click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT Cancelled FROM tblSales WHERE InvId = ?", {id})), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT QOH FROM VwStockQty WHERE ItemID = 1")), 20);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BalQty FROM tblOrderItem WHERE InvID = 1")), 5);
    // A new bill in the same window can be saved again.
    ASSERT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
    EXPECT_TRUE(w->cmdSave->isEnabled());
}

// A cancelled bill of 5 units reopened and given 9 on screen (no save takes
// it back): Print shows why and prints nothing; reopened, it prints the 5 it
// holds.
TEST_P(SalesWindowTest, ACancelledBillPrintsOnlyAsItIsStored)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    const qint64 id = billOnOrder(db);
    ASSERT_TRUE(sales::DeleteEntry(db, id, true));
    open("Sales");
    auto shown = [&](const QString& pdf) {
        prompts->clear();
        prompts->expect("This is a cancelled Sales");
        ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
        ASSERT_TRUE(uitest::activate(w));
        w->chkAutoPrint->setChecked(true);
        w->chkPrintPriview->setChecked(false);
        w->chkPRintConfirmation->setChecked(false);
        w->cboInvScheme->setCurrentIndex(w->cboInvScheme->findText("RETAIL-WINDOWS"));
        w->setProperty("printToFile", pdf);
    };
    const QString changedPdf = tmp->filePath("changed.pdf");
    ASSERT_NO_FATAL_FAILURE(shown(changedPdf));
    const QString stored = w->txtBillAmount->text();
    w->lines().setCell(1, ColQty, "9");
    w->CalcAmounts();
    ASSERT_NE(w->txtBillAmount->text(), stored);
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F6);
    EXPECT_EQ(prompts->texts(), QStringList{"This is a cancelled Sales: only the bill as it is stored is printed. "
                                            "Nothing was printed: reopen the bill to print it."});
    EXPECT_FALSE(QFileInfo::exists(changedPdf));

    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    const QString storedPdf = tmp->filePath("stored.pdf");
    ASSERT_NO_FATAL_FAILURE(shown(storedPdf));
    prompts->clear();
    w->txtNarration->setFocus();
    key(Qt::Key_F6);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(printedPayable(storedPdf), stored);
}

// A bill deleted from the window keeps its number and id given out: the next
// bill the window offers takes the number after it (no starting number asked),
// and is saved under a new id.
TEST_P(SalesWindowTest, ABillDeletedFromTheWindowGivesNeitherItsNumberNorItsIdAgain)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    const qint64 id = billOnOrder(db);
    const QString number = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {id}));
    ASSERT_TRUE(sales::DeleteEntry(db, id, true));
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    prompts->expect("This is a cancelled Sales");
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    ASSERT_EQ(w->cmdCancel->text(), "Delete [F7]");
    prompts->expect("Are you sure to delete this entry", ui::Yes);
    w->cmdCancel->click();
    prompts->verifyAllShown();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
    EXPECT_EQ(db::toText(db.scalar("SELECT InvNo FROM tblSalesDeleted WHERE InvId = ?", {id})), number);

    delete w;
    w = nullptr;
    open("Sales");
    EXPECT_EQ(w->txtVchNo->text(), "S/2");
    const sales::NumberProposal next = sales::proposeNumber("Sales");
    EXPECT_EQ(next.invId, id + 1);
    EXPECT_FALSE(next.askStartingNumber);
}

TEST_P(SalesWindowTest, UpdateAndCancelOnABillDeletedAtAnotherCounterKeepTheWindow)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    const qint64 id = billOnOrder(db);
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    ASSERT_TRUE(w->LoadWindow("Sales", true, id, "", false));
    w->show();
    // The other counter deletes the bill.
    ASSERT_TRUE(sales::DeleteEntry(db, id, false));
    const QString changed =
        "This bill was changed or deleted at another computer. Reopen it to see its present state.";
    w->lines().setCell(1, ColQty, "4");
    w->CalcAmounts();
    prompts->clear();
    w->cmdSave->click();
    EXPECT_EQ(prompts->last(), changed);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtVchNo->text(), "S/1");
    EXPECT_EQ(w->lines().cell(1, ColQty), "4");
    prompts->clear();
    prompts->expect("Are you sure to Cancel this entry", ui::Yes);
    w->cmdCancel->click();
    EXPECT_EQ(prompts->last(), changed);
    EXPECT_TRUE(w->isVisible());
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT QOH FROM VwStockQty WHERE ItemID = 1")), 20);
}

// Figures typed or pasted into a line that no bill can hold, or that are no
// number at all: the window computes without crashing and the save refuses
// the line with a message naming it; nothing is stored.
TEST_P(SalesWindowTest, FiguresABillCannotHoldAreRefusedByNameWithoutACrash)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    struct Case { int col; QString text; QString message; };
    const QString digits65(65, '9');
    const std::vector<Case> cases = {
        {ColQty, "1e308", "The value of the quantity of line 1 (PCM500) is more than the largest the program holds (99,99,999)."},
        {ColQty, "1e100", "The value of the quantity of line 1 (PCM500) is more than the largest"},
        {ColQty, digits65, "The value of the quantity of line 1 (PCM500) is more than the largest"},
        {ColQty, "99999999999999999999", "The value of the quantity of line 1 (PCM500) is more than the largest"},
        {ColRate, "1e70", "The value of the rate of line 1 (PCM500) is more than the largest the program holds (99,99,99,999.99)."},
        {ColQty, "5abc", "\"5abc\" in the quantity of line 1 (PCM500) is not a number. Please correct it."},
        {ColQty, "1e309", "\"1e309\" in the quantity of line 1 (PCM500) is not a number."},
        {ColQty, "-5", "The value of the quantity of line 1 (PCM500) cannot be below zero."},
        {ColRate, "12.5.1", "\"12.5.1\" in the rate of line 1 (PCM500) is not a number."},
        // A quantity and rate that each fit but whose amount does not.
        {ColRate, "999999999", "The value of the amount of line 1 (PCM500) is more than the largest"},
    };
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
        LineTable& t = w->lines();
        t.setItemId(1, 1);
        for (auto [col, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, "5"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "2000000"},
                 {ColRateIncl, "No"}})
            t.setCell(1, col, v);
        t.setCell(1, c.col, c.text);
        t.addRow();
        w->CalcAmounts();
        prompts->clear();
        w->cmdSave->click();
        EXPECT_TRUE(prompts->last().startsWith(c.message)) << prompts->last().toStdString();
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher")), 0);
    }
    // Grouping commas and a plus sign read as the number they show.
    ASSERT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
    LineTable& t = w->lines();
    t.setItemId(1, 1);
    for (auto [col, v] : std::vector<std::pair<int, QString>>{
             {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
             {ColQty, "1,000"}, {ColRate, "+7"}, {ColMrp, "112"}, {ColPRate, "4"}, {ColQoh, "2000"},
             {ColRateIncl, "No"}})
        t.setCell(1, col, v);
    t.addRow();
    w->CalcAmounts();
    prompts->clear();
    w->cmdSave->click();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem")), 1000);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Rate FROM tblSalesItem")), 7);
}

// A figure pasted into a box under the lines is read as the lines read theirs
// ("1,000" is a thousand, "1,00" a hundred); a box holding no figure a bill
// can keep is refused, naming the box, with the focus in it and nothing stored.
TEST_P(SalesWindowTest, PastedFiguresInTheBoxesUnderTheLines)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20, 50);
    mdlMain::AppSetting("DBLRoundOffMode", true, "0");
    struct Case { const char* box; QString text; QString message; double billAmt, debitNote; };
    const std::vector<Case> cases = {
        {"txtOtherExp", "1,000", "", 1100, 0},
        {"txtCashDisc", "1,00", "", 0, 0},
        {"txtCreditNote", "1,00", "", 100, 100},
        {"txtDiscountAmt", "2,5", "\"2,5\" in the Invoice Discount box is not a number.", 0, 0},
        {"txtOtherExp", "12abc", "\"12abc\" in the Expense(+) box is not a number.", 0, 0},
        {"txtCashDisc", "1e308", "The value of the Cash Discount box is more than the largest", 0, 0},
        {"txtCreditNote", "-5", "The value of the Credit Note box cannot be below zero.", 0, 0},
        {"txtDiscPer", "5%", "\"5%\" in the Invoice Discount % box is not a number.", 0, 0},
    };
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text.toStdString());
        db.exec("DELETE FROM tblSales");
        db.exec("DELETE FROM tblSalesItem");
        db.exec("DELETE FROM tblVoucher");
        // The credit the credit-note box draws on: a note of 100 to the customer.
        db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, Optional) "
                "VALUES (900, 1, 'CreditNote', ?, 100, 5, 0, 100, 9, 0), (900, 1, 'CreditNote', ?, 5, 100, 100, 0, 9, 0)",
                {QDate(2025, 4, 1), QDate(2025, 4, 1)});
        db.exec("DELETE FROM tblSalesCreditNote");
        ASSERT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
        LineTable& t = w->lines();
        t.setItemId(1, 1);
        for (auto [col, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, "2"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "20"},
                 {ColRateIncl, "No"}})
            t.setCell(1, col, v);
        t.addRow();
        // Each case starts from empty boxes (a new bill keeps its cash discount).
        for (QLineEdit* e : {w->txtDiscPer, w->txtDiscountAmt, w->txtCashDiscPer, w->txtCashDisc, w->txtOtherExp,
                             w->txtCreditNote})
            e->clear();
        auto* box = w->findChild<QLineEdit*>(c.box);
        ASSERT_TRUE(box);
        // Pasted: the text arrives whole.
        box->setFocus();
        box->selectAll();
        box->insert(c.text);
        w->CalcAmounts();
        prompts->clear();
        w->cmdSave->click();
        if (c.message.isEmpty()) {
            ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmt FROM tblSales")), c.billAmt);
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT DebitNoteAmt FROM tblSales")), c.debitNote);
            EXPECT_NEAR(db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD), 0) - COALESCE(SUM(AmountC), 0) "
                                               "FROM tblVoucher")),
                        0, 1e-9);
        } else {
            EXPECT_TRUE(prompts->last().startsWith(c.message)) << prompts->last().toStdString();
            EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
            EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher WHERE TrType <> 'CreditNote'")), 0);
            EXPECT_EQ(focus(), box);
        }
    }
}

// The first bill of a kind asks for its starting number in a box: "1,001"
// starts the series at 1001; an answer that is no whole number is refused and
// asked again; Cancel keeps the proposed 1, open to change.
TEST_P(SalesWindowTest, TheFirstBillAsksForItsStartingNumberInABox)
{
    // Each case a kind of its own: the question is asked once for a kind.
    struct Case { const char* kind; QStringList answers; QString number; QStringList refusals; };
    const std::vector<Case> cases = {
        {"SalesCash", {"1,001"}, "1001", {}},
        {"SalesCredit", {"12abc", "0", "7"}, "7", {"\"12abc\" in the starting invoice number is not a number.",
                                    "Please enter the starting invoice number as a whole number from 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        prompts->clear();
        for (const QString& a : c.answers) prompts->expectInput("Please enter the starting invoice no", a);
        auto* s = new frmOlvoSales;
        ASSERT_TRUE(s->LoadWindow(c.kind, false, 0, "", false));
        prompts->verifyAllShown();
        EXPECT_EQ(s->txtVchNo->text(), c.number);
        EXPECT_TRUE(s->txtVchNo->isEnabled());
        QStringList shown;
        for (const auto& p : prompts->shown())
            if (!p.text.startsWith("Please enter the starting invoice no")) shown << p.text;
        ASSERT_EQ(shown.size(), c.refusals.size()) << shown.join(" | ").toStdString();
        for (int i = 0; i < shown.size(); ++i) EXPECT_TRUE(shown[i].startsWith(c.refusals[i])) << shown[i].toStdString();
        delete s;
    }
    prompts->clear();
    prompts->expectInput("Please enter the starting invoice no", "", false);
    auto* s = new frmOlvoSales;
    ASSERT_TRUE(s->LoadWindow("PettySales", false, 0, "", false));
    EXPECT_EQ(s->txtVchNo->text(), "1");
    EXPECT_TRUE(s->txtVchNo->isEnabled());
    delete s;
}

// A new year's first bill asks for its starting number once: the next new
// bill in the window, and a second window of the kind, take the number given
// without asking, open to change; once the first bill is stored the next
// number follows it. Another kind, or another company, asks for its own.
TEST_P(SalesWindowTest, TheStartingNumberIsAskedOnceUntilTheFirstBillIsSaved)
{
    prompts->clear();
    prompts->expectInput("Please enter the starting invoice no", "501");
    auto* first = new frmOlvoSales;
    ASSERT_TRUE(first->LoadWindow("SalesCash", false, 0, "", false));
    prompts->verifyAllShown();
    EXPECT_EQ(first->txtVchNo->text(), "501");
    // A new bill in the same window, then a window of its own.
    first->newEntry();
    EXPECT_EQ(first->txtVchNo->text(), "501");
    EXPECT_TRUE(first->txtVchNo->isEnabled());
    auto* second = new frmOlvoSales;
    ASSERT_TRUE(second->LoadWindow("SalesCash", false, 0, "", false));
    EXPECT_EQ(second->txtVchNo->text(), "501");
    EXPECT_TRUE(second->txtVchNo->isEnabled());
    EXPECT_EQ(prompts->shown().size(), 1u);
    delete second;
    // The first bill stored (here by another counter): the series goes on from it.
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, VchType, InvDate, LedgerId) VALUES (1, '501', 501, "
            "'SalesCash', ?, 100)",
            {QDate(2025, 4, 1)});
    first->newEntry();
    EXPECT_EQ(first->txtVchNo->text(), "502");
    EXPECT_FALSE(first->txtVchNo->isEnabled());
    EXPECT_EQ(prompts->shown().size(), 1u);
    delete first;
    // Another kind asks for its own.
    prompts->expectInput("Please enter the starting invoice no", "1");
    auto* credit = new frmOlvoSales;
    ASSERT_TRUE(credit->LoadWindow("SalesCredit", false, 0, "", false));
    prompts->verifyAllShown();
    delete credit;
    EXPECT_FALSE(sales::startingNumberGiven("another server\n" + db.name(), "SalesCash").has_value());
    EXPECT_EQ(sales::startingNumberGiven(sales::companyKey(db), "salescash").value_or(0), 501);
}

// The window asks the save's questions itself, in order: a No leaves the bill
// unsaved with its lines as typed and the focus on the line asked about; Yes
// to each saves it.
TEST_P(SalesWindowTest, TheWindowAsksTheSaveQuestionsAndANoKeepsTheBill)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 3, 50);
    open("Sales");
    w->chkAutoPrint->setChecked(false);
    w->chkPrintPriview->setChecked(false);
    LineTable& t = w->lines();
    t.setItemId(1, 1);
    // 4 from a batch of 3, at 50 against a purchase rate of 60.
    for (auto [c, v] : std::vector<std::pair<int, QString>>{
             {ColItemCode, "PCM500"}, {ColItemName, "Item PCM500"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
             {ColQty, "4"}, {ColRate, "50"}, {ColMrp, "112"}, {ColPRate, "60"}, {ColQoh, "3"}, {ColRateIncl, "No"}})
        t.setCell(1, c, v);
    t.addRow();
    w->CalcAmounts();
    const QString loss = "The Item [ PCM500 ] seems to be billed on loss.\n Are you sure to proceed ";
    const QString negative = "The Item [ PCM500 ] seems to be billed on Negative stock.\n Are you sure to proceed ";

    prompts->clear();
    prompts->expect(loss, ui::Yes);
    prompts->expect(negative, ui::No);
    w->cmdSave->click();
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->texts(), (QStringList{loss, negative}));
    ASSERT_EQ(prompts->shown().size(), 2u);
    EXPECT_EQ(prompts->shown()[1].defaultButton, ui::No);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales'")), 0);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.cell(1, ColItemCode), "PCM500");
    EXPECT_EQ(t.cell(1, ColQty), "4");
    EXPECT_EQ(t.cell(1, ColRate), "50");
    EXPECT_EQ(w->msg->currentRow(), 1);
    EXPECT_EQ(w->txtVchNo->text(), "S/1");

    prompts->clear();
    prompts->expect(loss, ui::Yes);
    prompts->expect(negative, ui::Yes);
    w->cmdSave->click();
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->texts(), (QStringList{loss, negative}));
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem")), 4);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT QOH FROM VwStockQty WHERE ItemID = 1")), -1);
    EXPECT_EQ(w->txtVchNo->text(), "S/2");
}
