// The stock journal by keys as a shop enters a customer's goods: a sales
// return credited at what the bill of that batch charged, the batch list with
// its expiry and stock (soonest first), a batch from the list bringing its
// expiry and rates, a made-up batch refused, and every refusal naming its
// line and box.
#include "StockFixture.h"

#include "support/WaitFor.h"
#include "core/ui/GridEditController.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "core/shell/WindowRegistry.h"
#include "stock/Register.h"
#include "stock/StockJournalFills.h"
#include "stock/frmStockJournal.h"
#include "ui/UiHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

using namespace stock;

class StockJournalBatchKeysTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        addItem(1, "PAR650");
        // The item's own rate is its MRP with tax in it.
        db.exec("UPDATE tblItemMaster SET ItemName = 'PARACETAMOL 650', SRate = 35, PRate = 25, MRP = 35, "
                "RateInclusive = 1 WHERE ItemID = 1");
        addParty(200, "RAVI");
        addParty(201, "MANI");
        // Two batches: the one with more stock expires later.
        addBatch(1, 1, "PC2601", 20);
        addBatch(2, 1, "PC2712", 80);
        db.exec("UPDATE tblStock SET Expiry = ?, SRate = 35, Mrp = 35, Prate = 25 WHERE StockId = 1",
                {QDate(2026, 1, 31)});
        db.exec("UPDATE tblStock SET Expiry = ?, SRate = 35, Mrp = 35, Prate = 25 WHERE StockId = 2",
                {QDate(2027, 12, 31)});
        masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
    }
    void TearDown() override
    {
        delete w;
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) {
            masters::frmLedgerSubWindow::instance()->FocusControl = nullptr;
            masters::frmLedgerSubWindow::instance()->hide();
        }
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        StockDbTest::TearDown();
    }
    // A bill to the party as the sales save stores it: `qty` strips of the
    // batch, `taxable` their value after discounts, GST `cgst` + `sgst`.
    void addBill(qint64 invId, const QString& invNo, const QDate& date, qint64 party, const QString& batch,
                 double qty, double taxable, double cgst, double sgst)
    {
        const double tax = taxable * (cgst + sgst) / 100;
        db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, MOP, "
                "Cancelled) VALUES (?, ?, ?, ?, 'Sales', ?, 'P', ?, 'Credit', 0)",
                {invId, invNo, invId, date, party, taxable + tax});
        db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Rate, Batch, expiry, iTaxableAmt, CGSTTaxPer, "
                "CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, Icessamt, Amount, FREE) "
                "VALUES (1, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, 0)",
                {invId, qty, (taxable + tax) / qty, batch, QDate(2026, 1, 31), taxable, cgst, taxable * cgst / 100,
                 sgst, taxable * sgst / 100, taxable + tax});
    }
    frmStockJournal* open(int mode)
    {
        delete w;
        w = new frmStockJournal;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1024, 700);
        w->SetFormLayout(mode);
        w->mEnumWinMode = mode;
        w->setWindowTitle(kindOfMode(mode));
        EXPECT_TRUE(w->LoadWindow(kindOfMode(mode), false, 0));
        EXPECT_TRUE(uitest::activate(w));
        return w;
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void press(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { ASSERT_TRUE(uitest::pressAsUser(k, m)); }
    void type(const QString& text) { QTest::keyClicks(focus(), text); }
    // The party by keys through the party picker.
    void chooseParty(const QString& name)
    {
        w->txtParty->setFocus();
        type(name.left(1));
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        uitest::activate(parties);
        type(name.mid(1));
        press(Qt::Key_Return);
        uitest::activate(w);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ASSERT_EQ(w->txtParty->text(), name);
    }
    // Enter from the party box to the item box of the first line, and the
    // item as the item picker hands it back.
    void itemOnFirstLine()
    {
        w->txtParty->setFocus();
        press(Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(pickItem());
    }
    // The next line's item box, and the item as the picker hands it back.
    void itemOnLine(int row)
    {
        w->gridController()->goTo(row, ColItem);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(pickItem());
    }
    void pickItem()
    {
        ASSERT_EQ(focus(), w->cbo);
        auto& sel = masters::gItemSelection();
        sel.clear();
        sel.add("ItemID", "1");
        sel.add("ItemName", "PARACETAMOL 650");
        sel.add("Prate", "25");
        sel.add("Srate", "35");
        sel.add("MRP", "35");
        sel.add("SratePerOnPTR", "0");
        w->msg->setFocus();
        w->cbo->setFocus();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ASSERT_EQ(focus(), w->cbobatch) << (focus() ? focus()->objectName().toStdString() : "none");
    }
    // Down opens the batch list; Down moves in it; Enter takes the entry.
    void batchFromList(int downs)
    {
        ASSERT_EQ(focus(), w->cbobatch);
        press(Qt::Key_Down);
        EXPECT_SOON(w->cbobatch->view()->isVisible());
        for (int i = 0; i < downs; ++i) press(Qt::Key_Down);
        press(Qt::Key_Return);
        EXPECT_SOON(!w->cbobatch->view()->isVisible());
        uitest::activate(w);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // From the batch box on by Enter to the quantity, typed.
    void quantity(const QString& qty)
    {
        press(Qt::Key_Return);
        ASSERT_EQ(focus(), w->dtpFloat);
        press(Qt::Key_Return);
        ASSERT_EQ(focus(), w->txtfloat);
        type(qty);
        QApplication::processEvents();
    }
    QString cell(int col) const { return w->gridController()->text(1, col); }
    frmStockJournal* w = nullptr;
};
VARNOK_DB_TEST(StockJournalBatchKeysTest);

// Bill 3 sold PC2601 to RAVI at 35.00 a strip (31.25 + 12 %). Two strips
// come back: the customer is credited 70.00, 62.50 and 7.50 tax, as billed,
// not the item's rate with tax added on.
TEST_P(StockJournalBatchKeysTest, SaleThenReturnCreditsTheBilledAmount)
{
    addBill(3, "3", QDate(2025, 4, 2), 200, "PC2601", 10, 312.5, 6, 6);
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseParty("RAVI"));
    ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
    ASSERT_NO_FATAL_FAILURE(batchFromList(0));   // the list opens on the soonest expiry: PC2601
    EXPECT_EQ(cell(ColBatch), "PC2601");
    EXPECT_EQ(w->gridController()->date(1, ColExpiry), QDate(2026, 1, 31));
    EXPECT_EQ(cell(ColMrp), "35.00");
    EXPECT_EQ(cell(ColSRate), "31.25");
    // The bill found fills the bill boxes: its number, amount and date.
    EXPECT_EQ(w->txtBillNO->text(), "3");
    EXPECT_EQ(w->txtBillAmount->text(), "350.00");
    EXPECT_EQ(w->dtpBillDate->date(), QDate(2025, 4, 2));
    ASSERT_NO_FATAL_FAILURE(quantity("2"));
    EXPECT_EQ(cell(ColAmount), "70");
    EXPECT_EQ(w->txtBalance->text(), "70.00");

    prompts->expect("Do you want to print", ui::No);
    press(Qt::Key_F5);   // one F5
    prompts->verifyAllShown();
    EXPECT_EQ(rowsAsText("SELECT LedgerID, Amount, TaxAmt, RetInvNo, RetInvValue FROM tblStockJournal"),
              QStringList{"200|70|7.5|3|350"});
    EXPECT_EQ(rowsAsText("SELECT Batch, Expiry, QtyIN, SRate, CGSTTaxPer, SGSTTaxPer, ItaxableAmt, Amount "
                         "FROM tblStockJournalDetail"),
              QStringList{"PC2601|2026-01-31|2|31.25|6|6|62.5|70"});
    // The customer's account is credited what he paid for the two strips.
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD) FROM tblVoucher WHERE CrLID = 200")), 70, 1e-9);
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher")), 0, 1e-9);
}

// The latest bill of the batch to the party prices the return, or the bill
// the user names; its tax is the bill's; a party never billed that batch
// keeps the batch's rate; a rate typed above the bill's is refused naming the
// line and the box.
TEST_P(StockJournalBatchKeysTest, ReturnFollowsTheLatestOrTheNamedBill)
{
    addBill(3, "3", QDate(2025, 4, 2), 200, "PC2601", 10, 312.5, 6, 6);
    addBill(5, "5", QDate(2025, 4, 8), 200, "PC2601", 4, 120, 2.5, 2.5);   // 30.00 a strip, 5 %
    struct Case {
        const char* what;
        const char* party;
        const char* billNo;
        const char* rate;
        const char* cgst;
    } cases[] = {
        {"the latest bill", "RAVI", "", "30.00", "2.50"},
        {"the bill named", "RAVI", "3", "31.25", "6.00"},
        {"a party never billed that batch", "MANI", "", "35.00", "6.00"},
    };
    // Both bills hold strips of the batch: without a Bill No the user is
    // asked which one, the latest offered first.
    const QString asked = "The batch PC2601 of line 1 (PARACETAMOL 650) was sold on more than one bill of RAVI:";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(SalesReturn);
        ASSERT_NO_FATAL_FAILURE(chooseParty(c.party));
        w->txtBillNO->setText(c.billNo);
        ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
        if (QString(c.party) == "RAVI" && QString(c.billNo).isEmpty()) prompts->expectInput(asked, "5");
        ASSERT_NO_FATAL_FAILURE(batchFromList(0));
        prompts->verifyAllShown();
        EXPECT_EQ(cell(ColSRate), c.rate);
        EXPECT_EQ(cell(ColCgstPer), c.cgst);
    }

    // Typed above what bill 5 charged: refused, the cursor on that S.Rate.
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseParty("RAVI"));
    ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
    prompts->expectInput(asked, "5");
    ASSERT_NO_FATAL_FAILURE(batchFromList(0));
    ASSERT_NO_FATAL_FAILURE(quantity("1"));
    w->gridController()->goTo(1, ColSRate);
    ASSERT_EQ(focus(), w->txtfloat);
    w->txtfloat->selectAll();
    type("34");
    QApplication::processEvents();
    prompts->expect("The S.Rate of line 1 (PARACETAMOL 650) credits 34.00 a unit before tax, more than the 30.00 "
                    "charged in bill 5.");
    press(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(count("tblStockJournal"), 0);
    EXPECT_EQ(w->msg->currentRow(), 1);
    EXPECT_EQ(w->msg->currentColumn(), int(ColSRate));
}

// A return of strips from two bills, by keys: each line asks which bill it
// comes back from, is priced and taxed as that bill charged, and is stored
// with its bill; the bill boxes show the one bill while there is one. A
// second return is held against the bill that has strips left, and refused
// beyond them.
TEST_P(StockJournalBatchKeysTest, AReturnOfTwoBillsHoldsEachLineAgainstItsBill)
{
    addBill(3, "3", QDate(2025, 4, 2), 200, "PC2601", 10, 312.5, 6, 6);
    addBill(5, "5", QDate(2025, 4, 8), 200, "PC2601", 4, 120, 2.5, 2.5);   // 30.00 a strip, 5 %
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseParty("RAVI"));
    ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
    prompts->expectInput("The batch PC2601 of line 1 (PARACETAMOL 650) was sold on more than one bill of RAVI:\n"
                         "Bill No 5 of 08-Apr-2025: 4 left to take back\n"
                         "Bill No 3 of 02-Apr-2025: 10 left to take back\n"
                         "Type the Bill No the goods come back from.",
                         "3");
    ASSERT_NO_FATAL_FAILURE(batchFromList(0));
    prompts->verifyAllShown();
    EXPECT_EQ(cell(ColSRate), "31.25");
    EXPECT_EQ(cell(ColCgstPer), "6.00");
    EXPECT_EQ(w->txtBillNO->text(), "3");
    ASSERT_NO_FATAL_FAILURE(quantity("2"));

    ASSERT_NO_FATAL_FAILURE(itemOnLine(2));
    prompts->expectInput("The batch PC2601 of line 2 (PARACETAMOL 650) was sold on more than one bill of RAVI:", "5");
    ASSERT_NO_FATAL_FAILURE(batchFromList(0));
    prompts->verifyAllShown();
    EXPECT_EQ(w->gridController()->text(2, ColSRate), "30.00");
    EXPECT_EQ(w->gridController()->text(2, ColCgstPer), "2.50");
    // Lines of two bills: no one original bill.
    EXPECT_EQ(w->txtBillNO->text(), "");
    ASSERT_NO_FATAL_FAILURE(quantity("4"));

    prompts->expect("Do you want to print", ui::No);
    press(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(rowsAsText("SELECT RetInvNo FROM tblStockJournal"), QStringList{""});
    EXPECT_EQ(rowsAsText("SELECT SlNo, RetInvID, QtyIN, SRate, ItaxableAmt FROM tblStockJournalDetail ORDER BY SlNo"),
              (QStringList{"1|3|2|31.25|62.5", "2|5|4|30|120"}));

    // Bill 5 went back whole: the next return of the batch is bill 3's,
    // without a question, and no more than its 8 strips left.
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseParty("RAVI"));
    ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
    ASSERT_NO_FATAL_FAILURE(batchFromList(0));
    EXPECT_EQ(w->txtBillNO->text(), "3");
    EXPECT_EQ(cell(ColSRate), "31.25");
    ASSERT_NO_FATAL_FAILURE(quantity("9"));
    prompts->expect("The Qty+ of line 1 (PARACETAMOL 650) takes back more than was charged: bill 3 charged 10 of batch "
                    "PC2601 and returns took back 2 of it before, so 8 more at most.");
    press(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(count("tblStockJournal"), 1);

    // Bill No 5 typed: the line comes back from it, asked nothing, and is
    // refused, bill 5 having gone back whole.
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseParty("RAVI"));
    w->txtBillNO->setFocus();
    type("5");
    ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
    EXPECT_EQ(w->txtBillAmount->text(), "126.00");
    ASSERT_NO_FATAL_FAILURE(batchFromList(0));
    EXPECT_EQ(cell(ColSRate), "30.00");
    ASSERT_NO_FATAL_FAILURE(quantity("1"));
    prompts->expect("The Qty+ of line 1 (PARACETAMOL 650) takes back more than was charged: bill 5 charged 4 of batch "
                    "PC2601 and returns took back 4 of it before, so 0 more at most.");
    press(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(count("tblStockJournal"), 1);
}

// A purchase return the same way: the batch came in on two of the
// supplier's bills, the user says which one it goes back against, and the
// line is stored with that purchase bill.
TEST_P(StockJournalBatchKeysTest, APurchaseReturnAsksWhichOfTheSuppliersBills)
{
    addParty(300, "PHARMA HOUSE", "SUPPLIER");
    masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
    for (const auto& [id, no, day] : {std::tuple{7, "PH/7", 1}, std::tuple{8, "PH/8", 3}}) {
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, AutoNumber, InvDate, VchType, LedgerId, BillAmount, "
                "Cancelled) VALUES (?, ?, ?, ?, 'Purchase', 300, 280, 0)",
                {id, no, id, QDate(2025, 4, day)});
        db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, Prate, itaxableamt, CGSTTaxPer, "
                "SGSTTaxPer, IGSTTaxPer, IcessPer) VALUES (1, ?, 1, 10, 0, 'PC2601', 25, 250, 6, 6, 0, 0)",
                {id});
    }
    open(PurchaseReturn);
    ASSERT_NO_FATAL_FAILURE(chooseParty("PHARMA HOUSE"));
    ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
    prompts->expectInput("The batch PC2601 of line 1 (PARACETAMOL 650) was bought on more than one bill of PHARMA "
                         "HOUSE:\nBill No PH/8 of 03-Apr-2025: 10 left to take back",
                         "PH/7");
    ASSERT_NO_FATAL_FAILURE(batchFromList(0));
    prompts->verifyAllShown();
    w->gridController()->goTo(1, ColQtyOut);
    ASSERT_EQ(focus(), w->txtfloat);
    w->txtfloat->selectAll();
    type("3");
    QApplication::processEvents();
    prompts->expect("Do you want to print", ui::No);
    press(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(rowsAsText("SELECT RetInvID, QtyOut FROM tblStockJournalDetail"), QStringList{"7|3"});
    EXPECT_EQ(rowsAsText("SELECT RetInvNo FROM tblStockJournal"), QStringList{"PH/7"});
}

// A delivery note by keys from an empty window: the party is the general
// customer; the batch list shows each batch's expiry and stock, soonest
// expiry first, and the new line takes that batch with its expiry and rates;
// a made-up batch is refused naming the line and the box, with no expiry
// invented; saved in one F5.
TEST_P(StockJournalBatchKeysTest, DeliveryNoteTakesBatchesFromTheListOnly)
{
    open(DeliveryNote);
    EXPECT_EQ(w->txtParty->text(), "<GEN CUST>");
    EXPECT_EQ(w->readVoucher().ledgerId, 100);
    ASSERT_NO_FATAL_FAILURE(chooseParty("RAVI"));
    ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
    ASSERT_EQ(w->cbobatch->count(), 2);
    EXPECT_EQ(w->cbobatch->itemText(0), "PC2601");
    EXPECT_EQ(w->cbobatch->model()->index(0, 1).data().toString(), "01/2026");
    EXPECT_EQ(w->cbobatch->model()->index(0, 2).data().toString(), "20.00");
    EXPECT_EQ(w->cbobatch->model()->index(1, 1).data().toString(), "12/2027");
    EXPECT_EQ(w->cbobatch->currentText(), "PC2601");
    EXPECT_EQ(w->gridController()->date(1, ColExpiry), QDate(2026, 1, 31));

    // A batch the item does not have.
    w->cbobatch->lineEdit()->selectAll();
    type("ZZ99");
    prompts->expect("The Batch \"ZZ99\" of line 1 (PARACETAMOL 650) is not a batch of this item.");
    press(Qt::Key_Return);
    prompts->verifyAllShown();
    EXPECT_EQ(focus(), w->cbobatch);
    EXPECT_EQ(w->msg->currentColumn(), int(ColBatch));

    // The later batch, typed in full, is taken with its own expiry.
    w->cbobatch->lineEdit()->selectAll();
    type("pc2712");
    ASSERT_NO_FATAL_FAILURE(quantity("3"));
    EXPECT_EQ(w->gridController()->date(1, ColExpiry), QDate(2027, 12, 31));
    prompts->expect("Do you want to print", ui::No);
    press(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(rowsAsText("SELECT VchType, LedgerID FROM tblStockJournal"), QStringList{"Delivery Note|200"});
    EXPECT_EQ(rowsAsText("SELECT Batch, Expiry, QtyOut FROM tblStockJournalDetail"),
              QStringList{"PC2712|2027-12-31|3"});
    EXPECT_DOUBLE_EQ(qoh(1, "PC2712"), 77);
}

// A made-up batch that reached the line another way (the cursor moved on by
// Alt+Right) is refused at the save, naming its line and box; a line whose
// batch is empty names the Batch box.
TEST_P(StockJournalBatchKeysTest, SaveNamesTheLineAndTheBox)
{
    for (int mode : {DeliveryNote, SalesReturn}) {
        SCOPED_TRACE(kindOfMode(mode).toStdString());
        prompts->clear();
        open(mode);
        ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
        w->cbobatch->lineEdit()->selectAll();
        type("NOPE1");
        press(Qt::Key_Right, Qt::AltModifier);
        w->gridController()->goTo(1, mode == DeliveryNote ? ColQtyOut : ColQtyIn);
        ASSERT_EQ(focus(), w->txtfloat);
        type("1");
        QApplication::processEvents();
        w->gridController()->setDate(1, ColExpiry, QDate(2027, 1, 31));
        prompts->expect("The Batch \"NOPE1\" of line 1 (PARACETAMOL 650) is not a batch of this item.");
        press(Qt::Key_F5);
        prompts->verifyAllShown();
        EXPECT_EQ(w->msg->currentColumn(), int(ColBatch));

        ASSERT_EQ(focus(), w->cbobatch);
        w->cbobatch->lineEdit()->selectAll();
        press(Qt::Key_Backspace);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr)
            << QApplication::activePopupWidget()->metaObject()->className();
        ASSERT_EQ(focus(), w->cbobatch);
        prompts->expect("Please Correct or remove this invalid Entry: the Batch of line 1 (PARACETAMOL 650) is empty.");
        press(Qt::Key_F5);
        prompts->verifyAllShown();
        EXPECT_EQ(w->msg->currentColumn(), int(ColBatch)) << prompts->texts().join(" | ").toStdString();
        EXPECT_EQ(count("tblStockJournal"), 0);
        prompts->expect("You are in the middle of a transaction", ui::Yes);
        w->close();
    }
}

// The plain checks without the window: the batch list of each kind and the
// billed line of a party.
TEST_P(StockJournalBatchKeysTest, BatchChoicesAndBilledLine)
{
    addBatch(3, 1, "OLD01", 5);
    db.exec("UPDATE tblStock SET Expiry = ? WHERE StockId = 3", {QDate(2025, 1, 31)});   // expired
    addBatch(4, 1, "NIL01", 0);
    auto names = [&](int mode) {
        QStringList out;
        for (const BatchChoice& b : batchChoices(db, 1, mode, QDate(2025, 4, 10))) out << b.batch;
        return out;
    };
    EXPECT_EQ(names(DeliveryNote), (QStringList{"PC2601", "PC2712"}));
    EXPECT_EQ(names(PurchaseReturn), (QStringList{"OLD01", "PC2601", "PC2712"}));
    EXPECT_EQ(names(SalesReturn), (QStringList{"OLD01", "PC2601", "NIL01", "PC2712"}));
    EXPECT_EQ(names(ReceiptNote), (QStringList{"PC2712", "PC2601", "OLD01", "NIL01"}));

    addBill(3, "3", QDate(2025, 4, 2), 200, "PC2601", 10, 312.5, 6, 6);
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, BillAmt, Cancelled) "
            "VALUES (9, '9', 9, ?, 'Sales', 200, 1, 1)",
            {QDate(2025, 4, 9)});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Batch, iTaxableAmt) VALUES (1, 9, 1, 1, 'PC2601', 1)");
    const auto b = billedLine(db, 200, 1, "PC2601");
    ASSERT_TRUE(b.has_value()) << "a cancelled bill is passed over";
    EXPECT_EQ(b->invNo, "3");
    EXPECT_DOUBLE_EQ(b->unitTaxable(), 31.25);
    EXPECT_FALSE(billedLine(db, 201, 1, "PC2601").has_value());
    EXPECT_FALSE(billedLine(db, 200, 1, "PC2601", "4").has_value());
}

// The physical stock window at 1024 pixels: its Amount column is whole, wide
// enough for a lakh with its paise, and inside the grid.
TEST_P(StockJournalBatchKeysTest, PhysicalStockAmountColumnShowsWhole)
{
    stock::registerWindows();
    const auto* f = shell::windowFactory("frmRackStock");
    ASSERT_NE(f, nullptr);
    shell::WindowRequest req;
    req.key = "frmRackStock";
    QPointer<QWidget> rack = (*f)(req, nullptr);
    ASSERT_TRUE(rack);
    rack->setAttribute(Qt::WA_DeleteOnClose, false);
    rack->resize(1000, 640);
    rack->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    auto* grid = rack->findChild<QTableWidget*>("msg");
    ASSERT_NE(grid, nullptr);
    int amount = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == "Amount") amount = c;
    ASSERT_GE(amount, 0);
    EXPECT_GE(grid->columnWidth(amount), grid->fontMetrics().horizontalAdvance("1,00,000.00") + 8);
    EXPECT_LE(grid->columnViewportPosition(amount) + grid->columnWidth(amount), grid->viewport()->width());
    delete rack;
}

// The Bill No box is reached by Alt+B. A Bill No that names none of the
// party's bills is refused at the save, the cursor in the Bill No box; the party's own bill number fills its amount and
// date when the box is left.
TEST_P(StockJournalBatchKeysTest, UnknownBillNoIsRefusedInItsBox)
{
    addBill(3, "3", QDate(2025, 4, 2), 200, "PC2601", 10, 312.5, 6, 6);
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseParty("RAVI"));
    // The box is reached by its key, Alt+B.
    press(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(focus(), w->txtBillNO);
    type("3");
    w->txtParty->setFocus();
    EXPECT_EQ(w->txtBillAmount->text(), "350.00");
    EXPECT_EQ(w->dtpBillDate->date(), QDate(2025, 4, 2));
    ASSERT_NO_FATAL_FAILURE(itemOnFirstLine());
    ASSERT_NO_FATAL_FAILURE(batchFromList(0));
    ASSERT_NO_FATAL_FAILURE(quantity("1"));
    w->txtBillNO->setText("99");
    prompts->expect("Bill No 99 is not a bill of RAVI.");
    press(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(focus(), w->txtBillNO);
    EXPECT_EQ(count("tblStockJournal"), 0);
    prompts->expect("You are in the middle of a transaction", ui::Yes);
    w->close();
}
