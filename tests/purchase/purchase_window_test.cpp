// The purchase window: the keyboard path from supplier to saved bill through
// both pickers, a stored bill opened, changed and deleted, the keys, and the
// window opened from the dispatcher's registration.

#include "PurchaseFixture.h"
#include "stock/StockFixture.h"
#include "support/DefaultRecorder.h"

#include "core/Numbers.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/GridEditController.h"
#include "masters/Masters.h"
#include "masters/items/BatchRates.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmNewItem.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "printing/BillPrintRecord.h"
#include "printing/frmWindowsPrint.h"
#include "purchase/OrderQueries.h"
#include "purchase/Register.h"
#include "purchase/frmPurchase.h"
#include "ui/UiHelpers.h"
#include "support/ShownWhole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

using namespace purchase;

class PurchaseWindowTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (IsSkipped()) return;
        gSettings().gQtyFormat = "#0.00";
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        addItem(1, "PARA");
        addItem(2, "CROC");
        db.exec("UPDATE tblItemMaster SET ItemName = 'PARACETAMOL 500', PRate = 5, MRP = 10, SRate = 8 "
                "WHERE ItemID = 1");
        db.exec("UPDATE tblItemMaster SET ItemName = 'CROCIN ADVANCE', PRate = 20, MRP = 30, SRate = 25, "
                "CessPer = 0 WHERE ItemID = 2");
        addSupplier(5001, "SUPA", "32AAACR5055K1ZG", 32);
        // The picker lists items with their category and manufacturer.
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (901, 'TABLETS')");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (901, 'CIPLA LTD', 'CIP')");
        db.exec("UPDATE tblItemMaster SET CategoryID = 901, mnfID = 901");
        masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
        gSettings().gBlnLoadOnStartup = true;   // the item list in memory: codes found as typed
        masters::frmSubWindow::instance()->ReloadData();
        defaults = std::make_unique<DefaultRecorder>(*prompts);
    }
    void TearDown() override
    {
        defaults.reset();
        delete w;
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) {
            masters::frmLedgerSubWindow::instance()->FocusControl = nullptr;
            masters::frmLedgerSubWindow::instance()->hide();
        }
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        PurchaseDbTest::TearDown();
    }
    frmPurchase* open(bool edit = false, qint64 id = 0)
    {
        w = new frmPurchase;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        EXPECT_TRUE(w->LoadWindow("Purchase", edit, id));
        EXPECT_TRUE(uitest::activate(w));
        return w;
    }
    // The pickers are windows of their own here (no main window hosts them):
    // the purchase window becomes active again as it would in the main window.
    void backToWindow()
    {
        uitest::activate(w);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void type(const QString& text) { QTest::keyClicks(focus(), text); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focus(), Qt::Key(k), m); }
    // Enter until the entry row's item cell is current (at most n times).
    void enterToNextLine(int row)
    {
        for (int i = 0; i < 40 && !(w->msg->currentRow() == row && w->msg->currentColumn() == ColItemName); ++i) {
            key(Qt::Key_Return);
            QApplication::processEvents();
        }
    }
    void pickItem(const QString& code, const QString& batch, const QString& qty, const QString& free)
    {
        ASSERT_EQ(focus(), w->cbo);
        type(code.left(1));
        auto* picker = masters::frmSubWindow::instance();
        ASSERT_TRUE(picker->isVisible());
        uitest::activate(picker);        // a window of its own here
        ASSERT_EQ(focus(), picker->txtItem());
        type(code.mid(1));
        key(Qt::Key_Return);             // the picker's choice
        EXPECT_FALSE(picker->isVisible());
        backToWindow();
        ASSERT_EQ(focus(), w->cboSubFloat) << (focus() ? focus()->objectName().toStdString() : "none");
        type(batch);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->dtpFloat);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->txtfloat);
        type(qty);
        key(Qt::Key_Return);
        type(free);
    }
    // The supplier through the party picker, as in the keyboard path.
    void chooseSupplier()
    {
        w->cboParty->setFocus();
        type("S");
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        ASSERT_TRUE(parties->handleKey(Qt::Key_Return, Qt::NoModifier));
        backToWindow();
        ASSERT_EQ(w->supplierId(), 5001);
    }
    int lastDefault() const { return defaults ? defaults->last() : -1; }
    frmPurchase* w = nullptr;
    std::unique_ptr<DefaultRecorder> defaults;
};

TEST_P(PurchaseWindowTest, KeyboardPathFromSupplierToSavedBill)
{
    open();
    EXPECT_EQ(w->txtVchNo->text(), "1");
    EXPECT_EQ(w->lblVchNo->text(), "In&v No:");
    w->txtVchNo->setFocus();
    w->txtVchNo->selectAll();
    type("INV-77");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->dtpVchDate);
    w->dtpVchDate->setDate(QDate(2025, 4, 8));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->dtpStockDate);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cboParty);

    // The supplier through the party picker.
    type("S");
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    ASSERT_TRUE(parties->handleKey(Qt::Key_Return, Qt::NoModifier));
    backToWindow();
    ASSERT_EQ(focus(), w->cboParty);
    EXPECT_EQ(w->cboParty->text(), "Supplier SUPA");
    EXPECT_EQ(w->supplierId(), 5001);
    EXPECT_EQ(w->txtpartyGSTN->text(), "32AAACR5055K1ZG");
    w->cboMOP->setCurrentIndex(1);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cbo);

    // Two lines through the item picker, by Enter.
    pickItem("PARA", "B1", "10", "2");
    enterToNextLine(2);
    EXPECT_EQ(w->msg->item(1, ColItemName)->text(), "PARACETAMOL 500-10");
    EXPECT_EQ(w->msg->item(1, ColPrate)->text(), "5.00");
    EXPECT_EQ(w->msg->item(1, ColCgstPer)->text(), "6.00");
    pickItem("CROC", "C7", "3", "0");
    QApplication::processEvents();
    EXPECT_EQ(w->txtBalance->text(), "123.70");   // 50 + 6% + 6% + 1% cess and 60 + 12%
    EXPECT_EQ(w->txtTaxAmount->text(), "13.20");
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTRA STATE");

    key(Qt::Key_F5);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    EXPECT_EQ(count("tblPurchase"), 1);
    const auto p = db.rows("SELECT InvNo, LedgerId, MOP, BillAmount, Tax, InvDate FROM tblPurchase");
    EXPECT_EQ(db::toText(p[0][0]), "INV-77");
    EXPECT_EQ(db::toInt(p[0][1]), 5001);
    EXPECT_EQ(db::toText(p[0][2]), "Credit");
    EXPECT_DOUBLE_EQ(db::toDouble(p[0][3]), 123.7);
    EXPECT_DOUBLE_EQ(db::toDouble(p[0][4]), 13.2);
    EXPECT_EQ(db::toDate(p[0][5]), QDate(2025, 4, 8));
    const auto lines = db.rows("SELECT ItemId, Batch, Qty, Free, Prate, Amount, Expiry FROM tblPurchaseItem ORDER BY SlNo");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(db::toText(lines[1][1]), "C7");
    EXPECT_DOUBLE_EQ(db::toDouble(lines[0][3]), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(lines[1][5]), 67.2);
    EXPECT_EQ(count("tblStockHistory"), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(AmountD) FROM tblVoucher")), 123.7);
    // The window stays open and empty for the next bill.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtVchNo->text(), "2");
    EXPECT_EQ(w->msg->rowCount(), 2);
}

// A line's road by Enter ends at its discount (the tax cells come from the
// item): eleven Enters from the item to the next line, fewer than the cells
// of the line; with taxes typed by hand the road goes through them. After a
// save the focus is in the number box, where the next bill starts.
TEST_P(PurchaseWindowTest, LineRoadEndsAtTheDiscountAndTheNextBillStartsAtItsNumber)
{
    for (bool manualTax : {false, true}) {
        SCOPED_TRACE(manualTax ? "taxes typed" : "taxes from the item");
        db.exec("DELETE FROM tblVoucher");
        db.exec("DELETE FROM tblStockHistory");
        db.exec("DELETE FROM tblPurchaseItem");
        db.exec("DELETE FROM tblPurchase");
        open();
        w->chkManualTaxEntry->setChecked(manualTax);
        w->txtVchNo->setFocus();
        w->txtVchNo->selectAll();
        type(manualTax ? "INV-2" : "INV-1");
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->cboParty);
        type("S");
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        ASSERT_TRUE(parties->handleKey(Qt::Key_Return, Qt::NoModifier));
        backToWindow();
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->cbo);
        pickItem("PARA", "B1", "10", "2");   // item, batch, expiry, qty: 4 Enters; the free typed
        int enters = 0;
        for (; enters < 40 && !(w->msg->currentRow() == 2 && w->msg->currentColumn() == ColItemName); ++enters) {
            key(Qt::Key_Return);
            QApplication::processEvents();
        }
        if (manualTax) EXPECT_GT(enters + 4, 16);
        else EXPECT_EQ(enters + 4, 11);
        EXPECT_EQ(w->msg->item(1, ColCgstPer)->text(), "6.00");
        // Shift+Enter from the next line's item goes back to where the road ended.
        key(Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(w->msg->currentRow(), 1);
        if (!manualTax) {
            EXPECT_EQ(w->msg->currentColumn(), ColDiscount);
        }
        key(Qt::Key_F5);
        EXPECT_EQ(count("tblPurchase"), 1) << prompts->last().toStdString();
        EXPECT_EQ(count("tblPurchaseItem"), 1);
        EXPECT_EQ(focus(), w->txtVchNo);
        EXPECT_FALSE(w->cboMOP->view()->isVisible());
        prompts->clear();
    }
}

TEST_P(PurchaseWindowTest, StoredBillOpensChangesAndDeletes)
{
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6), line(2, "C1", 2, 0, 20, 6, 6)});
    ASSERT_TRUE(store().save(b).saved);
    open(true, b.invId);
    EXPECT_TRUE(w->mblnEditMode);
    EXPECT_EQ(w->txtVchNo->text(), "SUP/0042");
    EXPECT_EQ(w->cboParty->text(), "Supplier A");
    EXPECT_EQ(w->msg->item(1, ColItemName)->text(), "PARACETAMOL 500");
    EXPECT_EQ(w->msg->item(1, ColItemCode)->text(), "PARA");
    EXPECT_EQ(w->msg->item(2, ColBatch)->text(), "C1");
    EXPECT_EQ(w->txtBalance->text(), "100.80");
    EXPECT_TRUE(w->cmdCancel->isEnabled());

    // Esc on a stored bill closes at once; F9 from the grid goes to the number.
    w->msg->setFocus();
    key(Qt::Key_F9);
    EXPECT_EQ(focus(), w->txtVchNo);

    // Changing a quantity recomputes and a re-save keeps the ids.
    w->gridController()->setText(2, ColQty, "4");
    w->CalcAmounts();
    EXPECT_EQ(w->txtBalance->text(), "145.60");
    w->cmdsave_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmount FROM tblPurchase WHERE InvId = ?", {b.invId})), 145.6);

    open(true, b.invId);
    prompts->expect("Are  you sure to Delete this purchase", ui::Yes);
    key(Qt::Key_F7);
    EXPECT_EQ(count("tblPurchase"), 0);
    EXPECT_EQ(count("tblVoucher"), 0);
    EXPECT_FALSE(w->isVisible());
}

// Rates stay per billed unit: a pack of 10 bought at 20 (MRP 40, SRATE 30)
// and bought again in the same batch shows 20 / 40 / 30 again; the item, the
// batch a sale takes and the reorder proposal keep them. A line without a
// manufacturing date stores none.
TEST_P(PurchaseWindowTest, RepeatPurchaseOfABatchKeepsTheRatesPerBilledUnit)
{
    db.exec("UPDATE tblItemMaster SET ROL = 100, EOQ = 50 WHERE ItemID = 1");   // pack (Conversion) 10
    PurchaseLine first = line(1, "B1", 10, 0, 20);
    first.mfgDate.clear();
    PurchaseBill b = bill({first});
    ASSERT_TRUE(store().save(b).saved);

    open();
    w->txtVchNo->setFocus();
    w->txtVchNo->selectAll();
    type("INV-78");
    for (int i = 0; i < 3; ++i) key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cboParty);
    type("S");
    ASSERT_TRUE(masters::frmLedgerSubWindow::instance()->handleKey(Qt::Key_Return, Qt::NoModifier));
    backToWindow();
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cbo);
    pickItem("PARA", "B1", "5", "0");
    EXPECT_EQ(w->msg->item(1, ColPrate)->text(), "20.00");
    EXPECT_EQ(w->msg->item(1, ColMrp)->text(), "40.00");
    EXPECT_EQ(w->msg->item(1, ColSrate)->text(), "30.00");
    EXPECT_EQ(w->msg->item(1, ColPtr)->text(), "24.00");
    const QTableWidgetItem* mfg = w->msg->item(1, ColMfgDate);
    EXPECT_TRUE(!mfg || mfg->text().isEmpty());
    key(Qt::Key_F5);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    ASSERT_EQ(count("tblPurchase"), 2);

    const auto item = db.rows("SELECT PRate, Mrp, SRate FROM tblItemMaster WHERE ItemID = 1");
    EXPECT_DOUBLE_EQ(db::toDouble(item[0][0]), 20);
    EXPECT_DOUBLE_EQ(db::toDouble(item[0][1]), 40);
    EXPECT_DOUBLE_EQ(db::toDouble(item[0][2]), 30);
    const auto batch = masters::batchrates::details(db, 1, "B1");   // what a sales line takes
    ASSERT_TRUE(batch);
    EXPECT_DOUBLE_EQ(batch->mrp, 40);
    EXPECT_DOUBLE_EQ(batch->srate, 30);
    EXPECT_FALSE(batch->mfgDate.isValid());
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblPurchaseItem WHERE MfgDate IS NOT NULL")), 0);

    const ReorderProposal p = reorderProposal(db, 5001);
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(p.lines[0].rate, 20);
    EXPECT_DOUBLE_EQ(p.lines[0].amount, 1000);
}

// Double click on a line opens the item master on the line's item.
TEST_P(PurchaseWindowTest, DoubleClickOnALineOpensItsItem)
{
    shell::clearRegistry();
    masters::registerItemWindows();
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6), line(2, "C1", 2, 0, 20, 6, 6)});
    ASSERT_TRUE(store().save(b).saved);
    open(true, b.invId);
    emit w->msg->cellDoubleClicked(2, ColItemName);
    const auto opened = uitest::visibleWindows<masters::frmNewItem>();
    ASSERT_EQ(opened.size(), 1);
    auto* code = opened.front()->findChild<QLineEdit*>("txtitemcode");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), "CROC");
    delete opened.front();
}

TEST_P(PurchaseWindowTest, PrintFillsTheRecordFromTheWindowAndAsks)
{
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6), line(2, "C1", 2, 0, 20, 6, 6)});
    ASSERT_TRUE(store().save(b).saved);
    open(true, b.invId);
    prompts->expect("Do you want to Print", ui::No);
    w->cmdPrint->click();
    prompts->verifyAllShown();
    const printing::BillPrintRecord& r = printing::gBillPrint();
    EXPECT_EQ(r.InvNo, "SUP/0042");
    EXPECT_EQ(r.PartyName, "Supplier A");
    EXPECT_EQ(r.CashBill, "CREDIT");
    EXPECT_EQ(r.BillAmount, "100.80");
    EXPECT_EQ(r.ItemCount, 2);
    EXPECT_EQ(r.line("Batch", 2), "C1");
    EXPECT_EQ(r.line("ExpiryDate", 1), "06/27");
    EXPECT_TRUE(w->isEnabled());
    printing::closeGraphicPrintWindow();
}

// Paper shows only what the books hold or the save would take. A new bill
// with no invoice number prints nothing and shows the save's refusal. Bill
// KA/902 of 20 units that a purchase return took 15 of, reopened with 5:
// nothing printed, the save's refusal shown (and Save refuses the same);
// with 15 it prints the 15. Shown unchanged while another computer saves it
// with 18, it prints nothing and says so; reopened, it prints the 18.
TEST_P(PurchaseWindowTest, PrintShowsOnlyWhatTheBooksHoldOrTheSaveWouldTake)
{
    printing::BillPrintRecord& paper = printing::gBillPrint();
    // True when the paper was filled; `asked`: the print question comes (No).
    auto printed = [&](bool asked = false) {
        paper.InvNo.clear();
        prompts->clear();
        if (asked) prompts->expect("Do you want to Print", ui::No);
        w->cmdPrint->click();
        return !paper.InvNo.isEmpty();
    };
    // A new bill's line: 10 PARACETAMOL 500 of batch B9.
    auto keyLine = [&] {
        ui::GridEditController* g = w->gridController();
        w->msg->item(1, 0) ? void() : w->msg->setItem(1, 0, new QTableWidgetItem);
        w->msg->item(1, 0)->setData(Qt::UserRole, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemName, "PARACETAMOL 500"}, {ColItemCode, "PARA"}, {ColBatch, "B9"}, {ColExpiry, "30/Jun/27"},
                 {ColMfgDate, "01/Jan/25"}, {ColQty, "10"}, {ColMrp, "10"}, {ColPrate, "5"}})
            g->setText(1, c, v);
        w->CalcAmounts();
    };
    open();
    w->txtVchNo->clear();
    keyLine();
    EXPECT_FALSE(printed());
    EXPECT_EQ(prompts->texts(), QStringList{"Please enter the Invoice Number"});
    EXPECT_EQ(focus(), w->txtVchNo);
    EXPECT_EQ(count("tblPurchase"), 0);
    delete w;
    w = nullptr;

    PurchaseBill b = bill({line(1, "B1", 20, 0, 8.4, 6, 6)});
    b.invNo = "KA/902";
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    stock::Voucher back = gstReturn(stock::PurchaseReturn, 5001, "32AAACR5055K1ZG", QDate(2025, 4, 12),
                                    stockLine(1, "B1", 0, 15, 0, 8.4));
    back.retInvNo = "KA/902";
    ASSERT_TRUE(stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).save(back).saved);
    const QString stamp = PurchaseStore::storedBillStamp(db, b.invId);

    open(true, b.invId);
    w->gridController()->setText(1, ColQty, "5");
    w->CalcAmounts();
    EXPECT_FALSE(printed());
    ASSERT_EQ(prompts->texts().size(), 1);
    const QString refusal = prompts->last();
    EXPECT_TRUE(refusal.startsWith("Bill No KA/902 cannot hold less than its returns took back")) << refusal.toStdString();
    EXPECT_EQ(PurchaseStore::storedBillStamp(db, b.invId), stamp);
    prompts->clear();
    w->cmdsave_Click();
    EXPECT_EQ(prompts->texts(), QStringList{refusal});
    EXPECT_EQ(PurchaseStore::storedBillStamp(db, b.invId), stamp);

    w->gridController()->setText(1, ColQty, "15");
    w->CalcAmounts();
    EXPECT_TRUE(printed(true));
    prompts->verifyAllShown();
    EXPECT_EQ(paper.InvNo, "KA/902");
    EXPECT_EQ(paper.line("Qty", 1), "15.00");
    EXPECT_EQ(PurchaseStore::storedBillStamp(db, b.invId), stamp) << "printing stores nothing";
    printing::closeGraphicPrintWindow();
    delete w;
    w = nullptr;

    // Shown unchanged; another computer saves it with 18.
    open(true, b.invId);
    std::optional<PurchaseBill> theirs = store().load(b.invId);
    ASSERT_TRUE(theirs);
    theirs->lines[0].qty = 18;
    ASSERT_TRUE(store().save(*theirs).saved) << prompts->last().toStdString();
    EXPECT_FALSE(printed());
    EXPECT_EQ(prompts->texts(), QStringList{"This bill was changed or deleted at another computer. Reopen it to see "
                                            "its present state."});
    delete w;
    w = nullptr;
    open(true, b.invId);
    EXPECT_TRUE(printed(true));
    prompts->verifyAllShown();
    EXPECT_EQ(paper.line("Qty", 1), "18.00");
    printing::closeGraphicPrintWindow();
    delete w;
    w = nullptr;

    // A new bill of the supplier's invoice KA/902 again: the save's question
    // comes first; No prints nothing, Yes prints it, and nothing is stored.
    open();
    ASSERT_NO_FATAL_FAILURE(chooseSupplier());
    w->txtVchNo->setText("KA/902");
    keyLine();
    const QString again = "The invoice KA/902 of Supplier SUPA is already stored as the purchase bill no. " +
                          QString::number(b.autoNumber) + " of 08-Apr-2025. Do you want to save this bill too?";
    paper.InvNo.clear();
    prompts->clear();
    prompts->expect(again, ui::No);
    w->cmdPrint->click();
    prompts->verifyAllShown();
    EXPECT_TRUE(paper.InvNo.isEmpty());
    paper.InvNo.clear();
    prompts->clear();
    prompts->expect(again, ui::Yes);
    prompts->expect("Do you want to Print", ui::No);
    w->cmdPrint->click();
    prompts->verifyAllShown();
    EXPECT_EQ(paper.InvNo, "KA/902");
    EXPECT_EQ(count("tblPurchase"), 1) << "printing stores nothing";
    printing::closeGraphicPrintWindow();
}

// A bill printed again after its supplier's master changed names the GSTIN
// the bill holds: not the new GSTIN his master took, and none of his when
// the bill was entered without one (an unregistered supplier's bill).
TEST_P(PurchaseWindowTest, APrintedBillNamesTheGstinItHolds)
{
    const struct {
        const char* name;
        const char* billGstin;
        const char* masterNow;
        const char* printed;
    } cases[] = {
        {"his GSTIN changed since", "32AAACR5055K1ZG", "29AAACR5055K1Z3", "32AAACR5055K1ZG"},
        {"registered since the bill", "", "32AAACR5055K1ZG", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("UPDATE tblLedger SET Fax = '32AAACR5055K1ZG', StateID = 32 WHERE LID = 5001");
        PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6)});
        b.partyGstin = c.billGstin;
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
        db.exec("UPDATE tblLedger SET Fax = ? WHERE LID = 5001", {QString::fromLatin1(c.masterNow)});
        open(true, b.invId);
        EXPECT_EQ(w->txtpartyGSTN->text(), c.billGstin);
        prompts->expect("Do you want to Print", ui::No);
        w->cmdPrint->click();
        prompts->verifyAllShown();
        EXPECT_EQ(printing::gBillPrint().PartyTinNo, c.printed);
        printing::closeGraphicPrintWindow();
    }
}

TEST_P(PurchaseWindowTest, MissingBillClearsTheWindowAndSaysSo)
{
    open(true, 99);
    EXPECT_FALSE(w->mblnEditMode);
    EXPECT_TRUE(prompts->last().contains("was not found")) << prompts->last().toStdString();
    EXPECT_EQ(w->msg->rowCount(), 2);
    EXPECT_EQ(w->cboParty->text(), "");
}

TEST_P(PurchaseWindowTest, KeysOfTheWindow)
{
    open();
    // Capital U opens the rate panel only from the grid itself.
    w->cboParty->setFocus();
    w->txtNarration->setFocus();
    type("U");
    EXPECT_FALSE(w->fraPTR->isVisible());
    EXPECT_EQ(w->txtNarration->text(), "U");
    w->msg->setFocus();
    key(Qt::Key_U, Qt::ShiftModifier);
    EXPECT_TRUE(w->fraPTR->isVisible());

    // F3 twice opens and closes the recall list.
    PurchaseBill b = bill({line(1, "B1", 1, 0, 5)});
    b.invDate = gLogin().gAppDate;
    ASSERT_TRUE(store().save(b).saved);
    w->txtVchNo->setFocus();
    key(Qt::Key_F3);
    ASSERT_TRUE(w->lstBillNos->isVisible());
    EXPECT_EQ(w->lstBillNos->count(), 2);
    w->lstBillNos->setCurrentRow(1);
    EXPECT_TRUE(w->mblnEditMode);
    EXPECT_EQ(w->txtVchNo->text(), "SUP/0042");
    key(Qt::Key_F3);
    EXPECT_FALSE(w->lstBillNos->isVisible());
    EXPECT_EQ(focus(), w->cboMOP);

    // Esc on a new bill with few lines closes without asking.
    w->LoadWindow("Purchase", false, 0);
    w->msg->setFocus();
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_P(PurchaseWindowTest, RegisteredForTheDispatcherAndRightsChecked)
{
    purchase::registerWindows();
    ASSERT_TRUE(shell::hasWindow("frmPurchase"));
    shell::WindowRequest req;
    req.key = "Purchase";
    req.vchType = "Purchase";
    QWidget* opened = (*shell::windowFactory("frmPurchase"))(req, nullptr);
    ASSERT_NE(opened, nullptr);
    delete opened;

    gLogin().gAccessLevel = QString::fromUtf8("ÜPurchaseÜÜ");
    EXPECT_EQ((*shell::windowFactory("frmPurchase"))(req, nullptr), nullptr);
}

// Expiry is typed as printed on the strip (MM/YY, a numeric or named month, or
// a full date) and kept with the typed year; the cell shows the full year.
TEST_P(PurchaseWindowTest, ExpiryTypedAsMonthAndYearKeepsItsYear)
{
    struct Case { const char* typed; const char* shown; QDate stored; };
    const Case cases[] = {
        {"08/27", "08/2027", QDate(2027, 8, 31)},   // a month: its last day
        {"Mar/27", "03/2027", QDate(2027, 3, 31)},
        {"01 mar 27", "03/2027", QDate(2027, 3, 1)},
        {"11/2029", "11/2029", QDate(2029, 11, 30)},
    };
    open();
    chooseSupplier();
    ASSERT_FALSE(HasFatalFailure());
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->msg->setFocus();
        w->gridController()->goTo(row, ColItemName);
        pickItem("PARA", "E" + QString::number(row), "1", "");
        ASSERT_FALSE(HasFatalFailure());
        w->gridController()->goTo(row, ColExpiry);
        ASSERT_EQ(focus(), w->dtpFloat);
        EXPECT_FALSE(w->dtpFloat->selectedText().isEmpty());   // the proposal is typed over
        type(c.typed);
        key(Qt::Key_Return);
        EXPECT_EQ(w->msg->item(row, ColExpiry)->text(), c.shown);
        EXPECT_EQ(w->gridController()->date(row, ColExpiry), c.stored);
        ++row;
        w->gridController()->ensureEntryRow();
    }
    // Text that is no month is refused in the cell.
    w->gridController()->goTo(1, ColExpiry);
    type("soon");
    prompts->expect("Enter the expiry as MM/YY");
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), w->dtpFloat);

    w->dtpFloat->setText("08/27");
    key(Qt::Key_F5);
    const auto stored = db.rows("SELECT Expiry FROM tblPurchaseItem ORDER BY SlNo");
    ASSERT_EQ(stored.size(), 4u) << prompts->last().toStdString();
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(db::toDate(stored[i][0]), cases[i].stored);
}

// A line whose expiry month has passed is asked about at save, No the default.
TEST_P(PurchaseWindowTest, ExpiredLineIsAskedAboutAtSave)
{
    open();
    chooseSupplier();
    ASSERT_FALSE(HasFatalFailure());
    w->msg->setFocus();
    w->gridController()->goTo(1, ColItemName);
    pickItem("PARA", "OLD", "10", "");
    ASSERT_FALSE(HasFatalFailure());
    w->gridController()->goTo(1, ColExpiry);
    type("01/25");
    key(Qt::Key_Return);
    const QString question = "The batch OLD of PARACETAMOL 500-10 expired in 01/2025. Do you want to save it?";
    prompts->expect(question, ui::No);
    key(Qt::Key_F5);
    EXPECT_EQ(count("tblPurchase"), 0);
    ASSERT_FALSE(prompts->shown().empty());
    EXPECT_EQ(lastDefault(), ui::No);
    EXPECT_EQ(w->msg->currentColumn(), ColExpiry);
    prompts->expect(question, ui::Yes);
    w->cmdsave_Click();
    EXPECT_EQ(count("tblPurchase"), 1) << prompts->last().toStdString();
    prompts->verifyAllShown();
}

// Esc asks whenever the bill has unsaved changes (one line is enough, and a
// changed stored bill too); a new bill starts without the last supplier's GSTIN.
TEST_P(PurchaseWindowTest, UnsavedChangesAreAskedAboutAndTheGstinStartsEmpty)
{
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6)});
    ASSERT_TRUE(store().save(b).saved);
    open(true, b.invId);
    EXPECT_EQ(w->txtpartyGSTN->text(), "32AAACR5055K1ZG");
    w->msg->setFocus();
    w->gridController()->goTo(1, ColQty);
    ASSERT_EQ(focus(), w->txtfloat);
    type("12");
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::No);
    key(Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    ASSERT_FALSE(prompts->shown().empty());
    EXPECT_EQ(lastDefault(), ui::No);

    w->LoadWindow("Purchase", false, 0);
    EXPECT_EQ(w->txtpartyGSTN->text(), "");
    w->msg->setFocus();
    w->gridController()->goTo(1, ColItemName);
    pickItem("PARA", "N1", "1", "");
    ASSERT_FALSE(HasFatalFailure());
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    prompts->verifyAllShown();
}

// On a 1024x768 screen the bill fits the main area: at about 1000 x 600 every
// box and button is in view without scrolling sideways.
TEST_P(PurchaseWindowTest, BillFitsA1024By768Screen)
{
    open();
    auto* scroll = w->findChild<QScrollArea*>("scrBill");
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), 1000);
    w->resize(1000, 600);
    QApplication::processEvents();
    for (QWidget* c : {static_cast<QWidget*>(w->cmdClose), static_cast<QWidget*>(w->cmdSave),
                       static_cast<QWidget*>(w->txtpartyGSTN), static_cast<QWidget*>(w->txtBalance)}) {
        scroll->ensureWidgetVisible(c, 0, 0);
        QApplication::processEvents();
        const QRect r(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(r)) << c->objectName().toStdString();
    }
    // Each list of the header shows the entry a new bill opens with whole.
    for (QComboBox* c : {w->cboMOP, w->cboTaxMode, w->cboTaxType, w->cboBillType, w->cboState})
        EXPECT_TRUE(testsupport::comboShowsWhole(c)) << c->objectName().toStdString() << ": " << c->currentText().toStdString();
}

// A bill with cess opened on a 1024x768 screen: its footer shows every figure
// of the bill's amount (taxable value, GST and the lines' cess add up to Net),
// each of them in view.
TEST_P(PurchaseWindowTest, FooterShowsTheCessOfTheBill)
{
    db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 14, SGSTTaxPer = 14, IGSTTaxPer = 28, CessPer = 12 WHERE ItemID = 1");
    PurchaseLine l = line(1, "C1", 100, 0, 28, 14, 14);
    l.cessPer = 12;
    PurchaseBill b = bill({l});
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    open(true, b.invId);
    w->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(w->txtCessTot->text(), "336.00");
    EXPECT_DOUBLE_EQ(Numbers::Val(w->txtTaxableAmt->text()) + Numbers::Val(w->txtTaxAmount->text())
                         + Numbers::Val(w->txtCessTot->text()),
                     Numbers::Val(w->txtNetAmt->text()));
    auto* scroll = w->findChild<QScrollArea*>("scrBill");
    ASSERT_NE(scroll, nullptr);
    for (QWidget* c : {static_cast<QWidget*>(w->txtCessTot), static_cast<QWidget*>(w->txtNetAmt),
                       static_cast<QWidget*>(w->txtBalance), static_cast<QWidget*>(w->cmdClose)}) {
        scroll->ensureWidgetVisible(c, 0, 0);
        QApplication::processEvents();
        const QRect r(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(r)) << c->objectName().toStdString();
    }
}

VARNOK_DB_TEST(PurchaseWindowTest);

// Figures typed into a purchase line: grouping commas and "+" read as the
// number they show; text that is no number, a negative quantity and figures no
// bill can hold are refused with a message naming the line, and nothing is stored.
TEST_P(PurchaseWindowTest, FiguresAreReadAsShownOrRefusedByName)
{
    struct Case { int col; QString text; QString message; };
    const std::vector<Case> refused = {
        {ColQty, "5abc", "\"5abc\" in the quantity of line 1 (PARACETAMOL 500) is not a number. Please correct it."},
        {ColQty, "1e309", "\"1e309\" in the quantity of line 1 (PARACETAMOL 500) is not a number."},
        {ColQty, "-5", "The value of the quantity of line 1 (PARACETAMOL 500) cannot be below zero."},
        {ColQty, "1e20", "The value of the quantity of line 1 (PARACETAMOL 500) is more than the largest the program holds (99,99,999)."},
        {ColPrate, "1e70", "The value of the purchase rate of line 1 (PARACETAMOL 500) is more than the largest"},
    };
    auto fill = [&](int col, const QString& text) {
        open();
        ui::GridEditController* g = w->gridController();
        w->msg->item(1, 0) ? void() : w->msg->setItem(1, 0, new QTableWidgetItem);
        w->msg->item(1, 0)->setData(Qt::UserRole, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemName, "PARACETAMOL 500"}, {ColItemCode, "PARA"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColMfgDate, "01/Jan/25"}, {ColQty, "10"}, {ColMrp, "10"}, {ColPrate, "5"}})
            g->setText(1, c, v);
        g->setText(1, col, text);
        w->CalcAmounts();
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text.toStdString());
        fill(c.col, c.text);
        prompts->clear();
        w->cmdsave_Click();
        EXPECT_TRUE(prompts->last().startsWith(c.message)) << prompts->last().toStdString();
        EXPECT_EQ(count("tblPurchase"), 0);
        EXPECT_EQ(count("tblStockHistory"), 0);
        delete w;
        w = nullptr;
    }
    fill(ColQty, "1,000");
    w->gridController()->setText(1, ColFree, "+7");
    w->CalcAmounts();
    w->cmdsave_Click();
    ASSERT_EQ(count("tblPurchase"), 1) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblPurchaseItem")), 1000);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Free FROM tblPurchaseItem")), 7);
}

// The boxes under the lines as a user pastes them: grouping commas read as
// the number they show, in the bill's total as in the stored bill; a figure no
// bill can hold is refused with the box named, the focus put in that box, and
// nothing is stored.
TEST_P(PurchaseWindowTest, BoxesUnderTheLinesReadAsShownOrRefusedByName)
{
    int bills = 0;
    auto bill = [&](const char* boxName, const QString& text) {
        open();
        w->txtVchNo->setText(QStringLiteral("INV-%1").arg(++bills));
        ui::GridEditController* g = w->gridController();
        if (!w->msg->item(1, 0)) w->msg->setItem(1, 0, new QTableWidgetItem);
        w->msg->item(1, 0)->setData(Qt::UserRole, 1);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemName, "PARACETAMOL 500"}, {ColItemCode, "PARA"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColMfgDate, "01/Jan/25"}, {ColQty, "1000"}, {ColMrp, "10"}, {ColPrate, "5"}})
            g->setText(1, c, v);
        w->CalcAmounts();
        QLineEdit* box = boxName ? w->findChild<QLineEdit*>(boxName) : nullptr;
        if (box) {
            box->setText(text);
            w->CalcAmounts();
        }
        return box;
    };
    // The bill without any box.
    bill(nullptr, {});
    w->cmdsave_Click();
    ASSERT_EQ(count("tblPurchase"), 1) << prompts->last().toStdString();
    const double plain = db::toDouble(db.scalar("SELECT BillAmount FROM tblPurchase"));
    ASSERT_GT(plain, 4000);
    delete w;
    w = nullptr;

    struct Read { const char* box; QString text; const char* column; double value; double change; };
    const std::vector<Read> read = {
        {"txtOtherExp", "1,000", "OtherExpense", 1000, 1000},   // (+)Freight
        {"txtEntryTax", "1,000", "CreditNote", 1000, -1000},    // (-) Credit Note
        {"txtEntryTax", "1,00", "CreditNote", 100, -100},
        {"txtCashDisc", "2,500", "CASHDISC", 2500, -2500},
    };
    for (const Read& c : read) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text.toStdString());
        bill(c.box, c.text);
        // The window's own total while the user types reads the box the same way.
        EXPECT_DOUBLE_EQ(w->txtBalance->text().toDouble(), plain + c.change);
        prompts->clear();
        w->cmdsave_Click();
        const QString no = QStringLiteral("INV-%1").arg(bills);
        ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblPurchase WHERE InvNo = ?", {no})), 1)
            << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar(QStringLiteral("SELECT %1 FROM tblPurchase WHERE InvNo = ?")
                                                    .arg(QLatin1String(c.column)),
                                                {no})),
                         c.value);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmount FROM tblPurchase WHERE InvNo = ?", {no})),
                         plain + c.change);
        delete w;
        w = nullptr;
    }

    struct Refused { const char* box; QString text; QString message; };
    const std::vector<Refused> refused = {
        {"txtOtherExp", "1e308", "The value of the Freight is more than the largest the program holds (99,99,99,999.99)."},
        {"txtEntryTax", "-5", "The value of the Credit Note cannot be below zero."},
        {"txtCashDisc", "12abc", "\"12abc\" in the Cash Discount is not a number. Please correct it."},
        {"txtDiscountAmt", "1e308", "The value of the Invoice Discount is more than the largest the program holds"},
        {"txtRoundOff", "12abc", "\"12abc\" in the Round Off is not a number. Please correct it."},
    };
    const qint64 stored = count("tblPurchase"), stock = count("tblStockHistory"), postings = count("tblVoucher");
    for (const Refused& c : refused) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text.toStdString());
        QLineEdit* box = bill(c.box, c.text);
        ASSERT_TRUE(box);
        prompts->clear();
        w->cmdsave_Click();
        EXPECT_TRUE(prompts->last().startsWith(c.message)) << prompts->last().toStdString();
        EXPECT_EQ(focus(), box);
        EXPECT_EQ(count("tblPurchase"), stored);
        EXPECT_EQ(count("tblStockHistory"), stock);
        EXPECT_EQ(count("tblVoucher"), postings);
        delete w;
        w = nullptr;
    }
}
