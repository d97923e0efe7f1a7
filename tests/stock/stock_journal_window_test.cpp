// The stock journal window: layouts by kind, the keyboard path from party to
// saved sales return through both pickers, and a stored voucher opened,
// changed, saved again and deleted from the window.
#include "StockFixture.h"

#include "support/OtherStation.h"
#include "support/WaitFor.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Twips.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "printing/BillPrintRecord.h"
#include "printing/frmPreviewAdvanced.h"
#include "printing/report/ReportWindow.h"
#include "stock/Register.h"
#include "stock/frmStockJournal.h"
#include "ui/UiHelpers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace stock;

namespace {

class StockJournalWindowTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        addItem(1, "PARA");
        addItem(2, "CROC");
        db.exec("UPDATE tblItemMaster SET ItemName = 'PARACETAMOL 500', SRate = 100, PRate = 80, MRP = 120 WHERE ItemID = 1");
        db.exec("UPDATE tblItemMaster SET ItemName = 'CROCIN ADVANCE', SRate = 50, PRate = 40, MRP = 60 WHERE ItemID = 2");
        addParty(200, "RAVI");
        masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
        gSettings().gBlnLoadOnStartup = true;
        masters::frmSubWindow::instance()->ReloadData();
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
    frmStockJournal* open(int mode, bool edit = false, qint64 id = 0)
    {
        w = new frmStockJournal;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        w->SetFormLayout(mode);
        w->mEnumWinMode = mode;
        w->setWindowTitle(kindOfMode(mode));
        EXPECT_TRUE(w->LoadWindow(kindOfMode(mode), edit, id));
        EXPECT_TRUE(uitest::activate(w));
        return w;
    }
    void backToWindow()
    {
        uitest::activate(w);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // A letter in the party box opens the customer list of the party picker;
    // "AVI" finds RAVI there and Enter takes him into the voucher.
    void chooseRaviByKeys()
    {
        w->txtParty->setFocus();
        type("R");
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        uitest::activate(parties);
        type("AVI");
        EXPECT_SOON_EQ(parties->selectedLedgerId(), 200);
        key(Qt::Key_Return);
    }
    // PARACETAMOL 500 taken into the first line as the item picker hands it
    // over; the keys are then in the batch box.
    void pickParacetamolOnLine1()
    {
        w->msg->setFocus();
        w->gridController()->goTo(1, ColItem);
        ASSERT_EQ(focus(), w->cbo);
        auto& sel = masters::gItemSelection();
        sel.clear();
        sel.add("ItemID", "1");
        sel.add("ItemName", "PARACETAMOL 500");
        sel.add("Prate", "80");
        sel.add("Srate", "100");
        sel.add("MRP", "120");
        sel.add("SratePerOnPTR", "0");
        w->msg->setFocus();
        w->cbo->setFocus();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ASSERT_EQ(focus(), w->cbobatch);
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void type(const QString& text) { QTest::keyClicks(focus(), text); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focus(), Qt::Key(k), m); }
    void enterToNextLine(int row)
    {
        for (int i = 0; i < 40 && !(w->msg->currentRow() == row && w->msg->currentColumn() == ColItem); ++i) {
            key(Qt::Key_Return);
            QApplication::processEvents();
        }
    }
    // The item as the item picker hands it back: its shared choice filled and
    // the focus given back to the item box.
    void pickItem(qint64 id, const QString& name, const QString& srate, const QString& batch, const QString& qty)
    {
        ASSERT_EQ(focus(), w->cbo);
        auto& sel = masters::gItemSelection();
        sel.clear();
        sel.add("ItemID", QString::number(id));
        sel.add("ItemName", name);
        sel.add("Prate", "1");
        sel.add("Srate", srate);
        sel.add("MRP", "150");
        sel.add("SratePerOnPTR", "10");
        w->msg->setFocus();
        w->cbo->setFocus();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ASSERT_EQ(focus(), w->cbobatch) << (focus() ? focus()->objectName().toStdString() : "none");
        type(batch);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->dtpFloat);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->txtfloat);
        type(qty);
        QApplication::processEvents();
    }
    // The item through the item picker, by keys: the code typed into its
    // search box, Enter; then batch, expiry and quantity.
    void pickItemByKeys(const QString& code, const QString& batch, const QString& qty)
    {
        ASSERT_EQ(focus(), w->cbo);
        type(code.left(1));
        auto* picker = masters::frmSubWindow::instance();
        ASSERT_TRUE(picker->isVisible());
        uitest::activate(picker);   // a window of its own here
        type(code.mid(1));
        key(Qt::Key_Return);
        EXPECT_FALSE(picker->isVisible());
        backToWindow();
        ASSERT_EQ(focus(), w->cbobatch) << (focus() ? focus()->objectName().toStdString() : "none");
        type(batch);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->dtpFloat);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->txtfloat);
        type(qty);
        QApplication::processEvents();
    }
    double twips(int c) const { return w->msg->isColumnHidden(c) ? 0 : ui::columnTwips(w->msg, c); }
    frmStockJournal* w = nullptr;
};
VARNOK_DB_TEST(StockJournalWindowTest);

} // namespace

TEST_P(StockJournalWindowTest, EachKindHasItsLayout)
{
    struct Case {
        int mode;
        double qtyIn, qtyOut;
        bool returnModeEnabled, taxMode, returns, negative;
    } cases[] = {
        {ReceiptNote, 700, 0, false, false, false, true},
        {DeliveryNote, 0, 700, false, false, false, false},
        {SalesReturn, 700, 0, true, true, false, false},
        {PurchaseReturn, 0, 700, false, true, true, false},
    };
    for (const Case& c : cases) {
        open(c.mode);
        SCOPED_TRACE(kindOfMode(c.mode).toStdString());
        EXPECT_NEAR(twips(ColQtyIn), c.qtyIn, 20);
        EXPECT_NEAR(twips(ColQtyOut), c.qtyOut, 20);
        EXPECT_EQ(twips(ColMfgDate), 0) << "the MfgDate setting is off";
        EXPECT_EQ(w->cboreturnType->isEnabled(), c.returnModeEnabled);
        EXPECT_EQ(w->cboTaxMode->isVisible(), c.taxMode);
        EXPECT_EQ(w->cmdReturnHoldingItems->isVisible(), c.returns);
        EXPECT_EQ(w->cmdFillItems->isVisible(), c.negative);
        // A delivery note and a sales return are a customer's.
        EXPECT_EQ(w->txtParty->text(), c.mode == SalesReturn || c.mode == DeliveryNote ? "<GEN CUST>" : "<GEN SUPP>");
        EXPECT_EQ(w->txtVchNo->text(), "1");
        EXPECT_FALSE(w->txtVchNo->isEnabled());
        EXPECT_EQ(w->cboTaxMode->currentText(), "GST");
        delete w;
        w = nullptr;
    }
    gSettings().gBlnMfgDate = true;
    open(ReceiptNote);
    EXPECT_GE(twips(ColMfgDate), 980) << "at least 1000 twips, or its heading's width";
}

// A sales return at 1024x768 as a shop owner reads it: an expiry and a bill
// number are shown whole, and every button shown carries its picture.
TEST_P(StockJournalWindowTest, SalesReturnIsReadableAt1024)
{
    open(SalesReturn);
    w->resize(1000, 700);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QFont bold = w->msg->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    EXPECT_GE(w->msg->columnWidth(ColExpiry), fm.horizontalAdvance("30/Sep/28") + 8);
    EXPECT_GE(w->txtBillNO->width(), w->txtBillNO->fontMetrics().horizontalAdvance("INV/2026/0001") + 8);
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisibleTo(w) && !b->text().isEmpty()) {
            EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        }
}

TEST_P(StockJournalWindowTest, KeyboardPathFromPartyToSavedSalesReturn)
{
    // The picker lists items with their category and manufacturer.
    db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (901, 'TABLETS')");
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (901, 'CIPLA LTD', 'CIP')");
    db.exec("UPDATE tblItemMaster SET CategoryID = 901, mnfID = 901");
    masters::frmSubWindow::instance()->ReloadData();
    // The batches come back to the stock they were sold from.
    addBatch(1, 1, "B1", 50);
    addBatch(2, 2, "C7", 50);
    db.exec("UPDATE tblStock SET SRate = 100 WHERE Batch = 'B1'");
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseRaviByKeys());
    EXPECT_FALSE(masters::frmLedgerSubWindow::instance()->isVisible());
    backToWindow();
    ASSERT_EQ(focus(), w->txtParty);
    EXPECT_EQ(w->txtParty->text(), "RAVI");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cbo);

    pickItemByKeys("PARA", "B1", "2");
    enterToNextLine(2);
    EXPECT_EQ(w->msg->item(1, ColItem)->text(), "PARACETAMOL 500");
    EXPECT_EQ(w->msg->item(1, ColCgstPer)->text(), "6.00");
    EXPECT_EQ(w->msg->item(1, ColAmount)->text(), "224");
    pickItemByKeys("CROC", "C7", "4");
    QApplication::processEvents();
    EXPECT_EQ(w->txtBalance->text(), "448.00");
    EXPECT_EQ(w->txtTaxAmount->text(), "48.00");

    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(count("tblStockJournal"), 1);
    EXPECT_EQ(rowsAsText("SELECT VchNo, VchType, LedgerID, Amount, TaxAmt, MOP FROM tblStockJournal"),
              QStringList{"1|Sales Return|200|448|48|Credit"});
    EXPECT_EQ(rowsAsText("SELECT SlNo, ItemID, Batch, QtyIN, Amount FROM tblStockJournalDetail ORDER BY SlNo"),
              (QStringList{"1|1|B1|2|224", "2|2|C7|4|224"}));
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales Return'")), 2);
    EXPECT_DOUBLE_EQ(
        db::toDouble(db.scalar("SELECT SUM(QtyIN) FROM tblStockHistory WHERE VchType = 'Sales Return'")), 6);
    EXPECT_EQ(rowsAsText("SELECT DrLID, CrLID, AmountD FROM tblVoucher WHERE AmountD > 0 ORDER BY MainID"),
              (QStringList{"6|200|400", "35|200|48"}));
    // the window starts the next voucher of the kind
    EXPECT_EQ(w->txtVchNo->text(), "2");
    EXPECT_EQ(w->msg->rowCount(), 2);
}

// A sales return with one line is never dropped without the question, by Esc
// or by the close box; No keeps the line, Yes closes. A customer without
// GSTIN shows none (not "0").
TEST_P(StockJournalWindowTest, SalesReturnWithOneLineAsksBeforeClosing)
{
    addBatch(1, 1, "B1", 50);
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseRaviByKeys());
    backToWindow();
    ASSERT_EQ(focus(), w->txtParty);
    EXPECT_EQ(w->txtParty->text(), "RAVI");
    EXPECT_EQ(w->txtpartyGSTN->text(), "");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cbo);
    pickItem(1, "PARACETAMOL 500", "100", "B1", "2");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(w->gridController()->lineCount(), 1);

    const QString question = "You are in the middle of a transaction. are you sure to close it now";
    prompts->expect(question, ui::No);
    key(Qt::Key_Escape);
    prompts->expect(question, ui::No);
    w->close();
    prompts->verifyAllShown();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->gridController()->lineCount(), 1);
    EXPECT_EQ(w->gridController()->text(1, ColItem), "PARACETAMOL 500");

    prompts->expect(question, ui::Yes);
    w->txtVchNo->setFocus();
    key(Qt::Key_Escape);
    prompts->verifyAllShown();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count("tblStockJournal"), 0);
}

TEST_P(StockJournalWindowTest, StoredVoucherOpensChangesAndDeletes)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10), line(1, "B1", 0, 1, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    open(DeliveryNote, true, v.vchId);
    EXPECT_TRUE(w->mblnEditMode);
    EXPECT_EQ(w->txtParty->text(), "RAVI");
    EXPECT_EQ(w->msg->item(2, ColQtyOut)->text(), "1");
    // change the first line's quantity by typing, as a user does
    w->msg->setFocus();
    w->gridController()->goTo(1, ColQtyOut);
    ASSERT_EQ(focus(), w->txtfloat);
    w->txtfloat->selectAll();
    type("8");
    QApplication::processEvents();
    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_FALSE(w->isVisible()) << "a stored voucher saved again closes the window";
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 41);
    EXPECT_EQ(count("tblStockHistory"), 3);   // the opening row and two lines

    delete w;
    w = nullptr;
    open(DeliveryNote, true, v.vchId);
    prompts->expect("Are you sure to delete this entry", ui::Yes);
    key(Qt::Key_F7);
    prompts->verifyAllShown();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count("tblStockJournal"), 0);
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 50);
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 50);
}

// Delivery Note No 2 reopened and given No 1, which another delivery note
// holds: Print (F6) shows the save's refusal and prints nothing; Save (F5)
// refuses the same, and both keep their numbers.
TEST_P(StockJournalWindowTest, AStoredVoucherGivenAHeldNumberPrintsNothing)
{
    addBatch(1, 1, "B1", 50);
    Voucher first = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(first).saved);
    Voucher second = voucher(DeliveryNote, {line(1, "B1", 0, 2, 0, 10)});
    ASSERT_TRUE(store().save(second).saved);
    ASSERT_EQ(second.vchNo, "2");
    const QStringList before = snapshot();
    open(DeliveryNote, true, second.vchId);
    w->cboInvScheme->setCurrentIndex(1);   // DOS-PRINT, shown in its window
    w->txtVchNo->setFocus();
    w->txtVchNo->selectAll();
    type(first.vchNo);
    ASSERT_EQ(w->txtVchNo->text(), first.vchNo);
    const QString held = "Delivery Note No 1 is stored already. Please give this Delivery Note another number.";
    printing::gBillPrint().InvNo.clear();
    prompts->clear();
    key(Qt::Key_F6);
    EXPECT_EQ(prompts->texts(), QStringList{held});
    EXPECT_TRUE(printing::gBillPrint().InvNo.isEmpty()) << "nothing filled for the paper";
    EXPECT_FALSE(printing::textPrintWindow() && printing::textPrintWindow()->isVisible());
    backToWindow();
    prompts->clear();
    w->txtVchNo->setFocus();
    key(Qt::Key_F5);
    EXPECT_EQ(prompts->texts(), QStringList{held});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(snapshot(), before);
    prompts->clear();
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    w->close();
    prompts->verifyAllShown();
}

// A stored delivery note shown unchanged while another workstation saves it
// with 8 units for 5: F6 on the text scheme tells that it changed and fills
// no paper with the 5 still shown; reopened, the paper bears the 8 the books
// hold.
TEST_P(StockJournalWindowTest, AReprintAfterAnotherStationChangedItShowsTheBooks)
{
    addBatch(1, 1, "B1", 50);
    testsupport::OtherStation other(server->config(), dbName);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    open(DeliveryNote, true, v.vchId);
    w->cboInvScheme->setCurrentIndex(1);   // DOS-PRINT, shown in its window
    Voucher theirs = voucher(DeliveryNote, {line(1, "B1", 0, 8, 0, 10)});
    theirs.vchId = v.vchId;
    theirs.vchNo = v.vchNo;
    theirs.editMode = true;
    theirs.stamp = store().load(v.vchId)->stamp;
    other.start(0, [&](const db::Database& o) {
        if (!StockJournalStore(o, StoreSettings{32, "#0.00", false}).save(theirs).saved)
            throw db::DbError("not saved");
    });
    other.wait();
    ASSERT_FALSE(other.failed());
    ASSERT_DOUBLE_EQ(batchQty(1, "B1"), 42);

    printing::gBillPrint().InvNo.clear();
    prompts->clear();
    w->msg->setFocus();
    key(Qt::Key_F6);
    EXPECT_EQ(prompts->texts(), QStringList{"This voucher was changed or deleted at another computer. Reopen it to "
                                            "see its present state."});
    EXPECT_TRUE(printing::gBillPrint().InvNo.isEmpty()) << "nothing filled for the paper";
    EXPECT_FALSE(printing::textPrintWindow() && printing::textPrintWindow()->isVisible());
    backToWindow();

    delete w;
    w = nullptr;
    open(DeliveryNote, true, v.vchId);
    w->cboInvScheme->setCurrentIndex(1);
    prompts->clear();
    w->msg->setFocus();
    key(Qt::Key_F6);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(printing::gBillPrint().InvNo, v.vchNo);
    EXPECT_DOUBLE_EQ(printing::gBillPrint().TQty.toDouble(), 8);
    printing::closeTextPrintWindow();
    backToWindow();
}

// A delete the store refuses: the window shows the refusal after its
// question, and nothing is deleted.
TEST_P(StockJournalWindowTest, RefusedDeleteIsShownAndDeletesNothing)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    db.exec("UPDATE tblStockJournal SET ProcessedToSales = 1");
    const QStringList before = snapshot();
    open(DeliveryNote, true, v.vchId);
    prompts->clear();
    prompts->expect("Are you sure to delete this entry", ui::Yes);
    key(Qt::Key_F7);
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->texts(),
              (QStringList{"Are you sure to delete this entry", "This is a processed Entry. Cant Delete Now"}));
    EXPECT_EQ(int(prompts->shown().back().icon), int(ui::Icon::Critical));
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 45);
    EXPECT_TRUE(w->isVisible()) << "a refused delete keeps the voucher on screen";
}

TEST_P(StockJournalWindowTest, FirstPrintSchemePrintsTheVoucherAsSaved)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    open(DeliveryNote, true, v.vchId);
    w->cboInvScheme->setCurrentIndex(0);
    w->cmdPrint_Click();
    printing::report::ReportWindow* r = printing::report::openReportWindow("rptPurchaseBill");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->document().design().control("lblHeading")->caption, w->windowTitle());
    ASSERT_EQ(r->document().data().rows.size(), 1u);
    const auto& lines = r->document().data().rows[0].children.at(0).rows;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].value("QTYIN").toDouble(), 5);

    // Saved again with another quantity: the next print reads the voucher anew.
    db.exec("UPDATE tblStockJournalDetail SET QtyOut = 7 WHERE VchID = ?", {v.vchId});
    w->cmdPrint_Click();
    r = printing::report::openReportWindow("rptPurchaseBill");
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->document().data().rows[0].children.at(0).rows[0].value("QTYIN").toDouble(), 7);
    delete r;
}

// A sales return keyed while another workstation saves its own under the
// number this window proposes: Print (F6) before Save asks to save first (No
// leaves it unsaved and unprinted); Yes saves it under the next free number
// and the paper bears that number, without the question "Do you want to print".
TEST_P(StockJournalWindowTest, AnUnsavedVoucherIsPrintedWithTheNumberItIsSavedUnder)
{
    addBatch(1, 1, "B1", 50);
    testsupport::OtherStation other(server->config(), dbName);
    for (int kind : {SalesReturn, DeliveryNote}) {
        SCOPED_TRACE(kindOfMode(kind).toStdString());
        delete w;
        w = nullptr;
        open(kind);
        w->cboInvScheme->setCurrentIndex(1);   // DOS-PRINT, shown in its window
        const QString proposed = w->txtVchNo->text();
        ASSERT_NO_FATAL_FAILURE(chooseRaviByKeys());
        backToWindow();
        key(Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(pickItem(1, "PARACETAMOL 500", "100", "B1", "2"));
        enterToNextLine(2);

        // The other counter stores its own voucher of the kind meanwhile.
        const bool out = kind == DeliveryNote;
        other.start(0, [&](const db::Database& o) {
            Voucher theirs = voucher(kind, {line(1, "B1", out ? 0 : 1, out ? 1 : 0, 0, 100)});
            theirs.vchNo = proposed;
            if (!StockJournalStore(o, StoreSettings{32, "#0.00", false}).save(theirs).saved)
                throw db::DbError("not saved");
        });
        other.wait();
        ASSERT_FALSE(other.failed());
        const QString theirs = db::toText(db.scalar("SELECT MAX(VchNo) FROM tblStockJournal WHERE VchType = ?",
                                                    {kindOfMode(kind)}));
        EXPECT_EQ(theirs, proposed);

        const QString unsaved = "This voucher is not saved yet. It is printed with the number it is saved under: "
                                "save it now and print it?";
        printing::gBillPrint().InvNo.clear();
        prompts->clear();
        prompts->expect(unsaved, ui::No);
        w->msg->setFocus();
        key(Qt::Key_F6);
        prompts->verifyAllShown();
        EXPECT_EQ(prompts->texts(), QStringList{unsaved});
        EXPECT_TRUE(printing::gBillPrint().InvNo.isEmpty()) << "nothing filled for the paper";
        EXPECT_FALSE(printing::textPrintWindow() && printing::textPrintWindow()->isVisible());
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal WHERE VchType = ?", {kindOfMode(kind)})), 1);

        prompts->clear();
        prompts->expect(unsaved, ui::Yes);
        w->msg->setFocus();
        key(Qt::Key_F6);
        QApplication::processEvents();
        prompts->verifyAllShown();
        EXPECT_EQ(prompts->texts(), QStringList{unsaved}) << "no second question";
        const auto mine = db.rows("SELECT VchNo FROM tblStockJournal WHERE VchType = ? AND VchNo <> ?",
                                  {kindOfMode(kind), theirs});
        ASSERT_EQ(mine.size(), 1u);
        const QString stored = db::toText(mine.front()[0]);
        EXPECT_NE(stored, theirs);
        EXPECT_EQ(printing::gBillPrint().InvNo, stored) << "the paper bears the number the books hold";
        ASSERT_TRUE(printing::textPrintWindow());
        EXPECT_TRUE(printing::textPrintWindow()->isVisible());
        printing::closeTextPrintWindow();
        backToWindow();
        EXPECT_EQ(w->txtVchNo->text(), QString::number(stored.toInt() + 1)) << "the window starts the next voucher";
    }
}

TEST_P(StockJournalWindowTest, TheDispatcherRowOpensTheKind)
{
    stock::registerWindows();
    const auto* f = shell::windowFactory("frmStockJournal");
    ASSERT_NE(f, nullptr);
    shell::WindowRequest req;
    req.key = "PurchaseReturn";
    req.vchType = "Purchase Return";
    req.winMode = 6;
    req.caption = "Purchase Return";
    req.fifth = false;
    w = qobject_cast<frmStockJournal*>((*f)(req, nullptr));
    ASSERT_NE(w, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w->windowTitle(), "Purchase Return");
    EXPECT_EQ(w->MVchType, "Purchase Return");
    EXPECT_EQ(w->mEnumWinMode, PurchaseReturn);
}

TEST_P(StockJournalWindowTest, ExtraChargesAreTypedSavedReopenedAndChanged)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(SalesReturn, {line(1, "B1", 2, 0, 0, 100)});
    ASSERT_TRUE(store().save(v).saved);
    open(SalesReturn, true, v.vchId);
    EXPECT_FALSE(w->fraSub->isVisible()) << "the panel opens only on request";
    EXPECT_EQ(w->txtBalance->text(), "224.00");

    // F12 opens the panel on the first charge's name.
    key(Qt::Key_F12);
    ASSERT_TRUE(w->fraSub->isVisible());
    ASSERT_EQ(focus(), w->cboSubFloat);
    type("Freight");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtSubFloat);
    type("x");   // any key but "+" or "-" gives "+"
    EXPECT_EQ(w->msgSub->item(1, 2)->text(), "+");
    key(Qt::Key_Return);
    type("2a5.5.0");   // digits and one decimal point
    EXPECT_EQ(w->txtSubFloat->text(), "25.50");
    EXPECT_EQ(w->txtOtherExp->text(), "25.50");
    EXPECT_EQ(w->txtBalance->text(), "249.50");
    key(Qt::Key_Return);
    type("by lorry");
    key(Qt::Key_Return);
    ASSERT_EQ(w->msgSub->currentRow(), 2);
    type("Rebate");
    key(Qt::Key_Return);
    type("-");
    key(Qt::Key_Return);
    type("5");
    EXPECT_EQ(w->txtDiscountAmt->text(), "5.00");
    EXPECT_EQ(w->txtBalance->text(), "244.50");
    // Esc closes the panel, not the window.
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->fraSub->isVisible());
    ASSERT_TRUE(w->isVisible());

    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(rowsAsText("SELECT ChargeName, Operation, Amount, Narration FROM tblCharges WHERE RefID = ? AND "
                         "VchType = 'Sales Return' ORDER BY ChargeName",
                         {v.vchId}),
              (QStringList{"Freight|+|25.5|by lorry", "Rebate|-|5|"}));
    EXPECT_EQ(rowsAsText("SELECT OtherExp, OtherDisc, Amount FROM tblStockJournal"), QStringList{"25.5|5|244.5"});
    EXPECT_EQ(rowsAsText("SELECT DrLID, CrLID, AmountD FROM tblVoucher WHERE AmountD > 0 ORDER BY MainID"),
              (QStringList{"6|200|220.5", "35|200|24"}));

    // Reopened: the charges are back in the panel; the freight changed and the
    // rebate removed, saved again.
    delete w;
    w = nullptr;
    open(SalesReturn, true, v.vchId);
    EXPECT_EQ(w->msgSub->rowCount(), 4);   // headings, two charges, the entry row
    EXPECT_EQ(w->msgSub->item(1, 1)->text(), "Freight");
    EXPECT_EQ(w->msgSub->item(2, 0)->text(), "2");
    EXPECT_EQ(w->txtBalance->text(), "244.50");
    key(Qt::Key_F12);
    w->chargesController()->goTo(1, 3);
    ASSERT_EQ(focus(), w->txtSubFloat);
    w->txtSubFloat->selectAll();
    type("30");
    w->chargesController()->goTo(2, 1);
    key(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(w->txtOtherExp->text(), "30.00");
    EXPECT_EQ(w->txtDiscountAmt->text(), "0.00");
    EXPECT_EQ(w->txtBalance->text(), "254.00");
    w->cmdSubSubmit->click();
    EXPECT_FALSE(w->fraSub->isVisible());
    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(rowsAsText("SELECT ChargeName, Operation, Amount FROM tblCharges"), QStringList{"Freight|+|30"});
    EXPECT_EQ(rowsAsText("SELECT OtherExp, OtherDisc, Amount FROM tblStockJournal"), QStringList{"30|0|254"});
    EXPECT_EQ(rowsAsText("SELECT DrLID, CrLID, AmountD FROM tblVoucher WHERE AmountD > 0 ORDER BY MainID"),
              (QStringList{"6|200|230", "35|200|24"}));

    // A new voucher starts with no charges.
    delete w;
    w = nullptr;
    open(SalesReturn);
    EXPECT_EQ(w->msgSub->rowCount(), 2);
    EXPECT_TRUE(w->readVoucher().charges.empty());
}

// A charge pasted as "1,000" is a thousand on screen, in the voucher and in
// the books ("12abc" is refused, nothing stored); a quantity of 2.5 with the
// quantity format at 0 decimals is stored, moved and priced as 2.5.
TEST_P(StockJournalWindowTest, PastedChargesAndQuantitiesTheFormatCannotShow)
{
    gSettings().gQtyFormat = "#0";
    addBatch(1, 1, "B1", 50);   // a return names a batch the item has, here at 100
    db.exec("UPDATE tblStock SET SRate = 100 WHERE StockId = 1");
    open(SalesReturn);
    ASSERT_NO_FATAL_FAILURE(chooseRaviByKeys());
    backToWindow();
    ASSERT_EQ(focus(), w->txtParty);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->cbo);
    ASSERT_NO_FATAL_FAILURE(pickItem(1, "PARACETAMOL 500", "100", "B1", "2.5"));
    enterToNextLine(2);
    const double amount = w->msg->item(1, ColAmount)->text().toDouble();
    EXPECT_DOUBLE_EQ(w->msg->item(1, ColTaxable)->text().toDouble(), 250);   // 2.5 at 100, not 3
    EXPECT_DOUBLE_EQ(w->txtBalance->text().toDouble(), amount);

    key(Qt::Key_F12);
    ASSERT_TRUE(w->fraSub->isVisible());
    ASSERT_EQ(focus(), w->cboSubFloat);
    type("Freight");
    key(Qt::Key_Return);
    type("+");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtSubFloat);
    QGuiApplication::clipboard()->setText("12abc");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->txtOtherExp->text(), "12.00");
    key(Qt::Key_F5);
    EXPECT_EQ(prompts->last(), "\"12abc\" in the amount of charge 1 (Freight) is not a number. Please correct it.");
    EXPECT_EQ(count("tblStockJournal"), 0);
    EXPECT_EQ(count("tblStockHistory WHERE VchType = 'Sales Return'"), 0);

    w->chargesController()->goTo(1, 3);
    ASSERT_EQ(focus(), w->txtSubFloat);
    w->txtSubFloat->selectAll();
    QGuiApplication::clipboard()->setText("1,000");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->txtOtherExp->text(), "1000.00");
    EXPECT_DOUBLE_EQ(w->txtBalance->text().toDouble(), amount + 1000);
    key(Qt::Key_Escape);
    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_EQ(rowsAsText("SELECT ChargeName, Operation, Amount FROM tblCharges"), QStringList{"Freight|+|1000"});
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT OtherExp FROM tblStockJournal")), 1000);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Amount FROM tblStockJournal")), amount + 1000);
    EXPECT_EQ(rowsAsText("SELECT QtyIN, ItaxableAmt FROM tblStockJournalDetail"), QStringList{"2.5|250"});
    EXPECT_EQ(rowsAsText("SELECT QtyIN FROM tblStockHistory WHERE VchType = 'Sales Return'"), QStringList{"2.5"});
    // The books: the party is credited with the return and its charge.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(AmountD) FROM tblVoucher WHERE CrLID = 200")), amount + 1000);

    // Reopened: the quantity and the charge as stored.
    const qint64 id = db::toInt(db.scalar("SELECT VchID FROM tblStockJournal"));
    delete w;
    w = nullptr;
    open(SalesReturn, true, id);
    EXPECT_EQ(w->msg->item(1, ColQtyIn)->text(), "2.5");
    EXPECT_DOUBLE_EQ(w->txtBalance->text().toDouble(), amount + 1000);
}

// The window checks the kind's open right, new or on a stored voucher: a user
// denied "Delivery Note" opens no delivery note, and still opens the other kinds.
TEST_P(StockJournalWindowTest, TheKindsOpenRightIsChecked)
{
    stock::registerWindows();
    const auto* f = shell::windowFactory("frmStockJournal");
    ASSERT_NE(f, nullptr);
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    gLogin().gAccessLevel = QStringLiteral("\u00DCDelivery Note\u00DC");
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "stored" : "new");
        shell::WindowRequest req;
        req.vchType = "Delivery Note";
        req.winMode = DeliveryNote;
        req.editMode = edit;
        req.refId = edit ? v.vchId : 0;
        prompts->clear();
        EXPECT_EQ((*f)(req, nullptr), nullptr);
        EXPECT_TRUE(prompts->wasShown("User Permission denied for all Activities."));
    }
    shell::WindowRequest receipt;
    receipt.vchType = "Receipt Note";
    receipt.winMode = ReceiptNote;
    w = qobject_cast<frmStockJournal*>((*f)(receipt, nullptr));
    gLogin().gAccessLevel.clear();
    ASSERT_NE(w, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w->mEnumWinMode, ReceiptNote);
}

// A new sales return starts with the general customer; a batch chosen from
// the batch list's popup (F4) is taken with its own expiry and rates, and the
// voucher is stored and posted with them.
TEST_P(StockJournalWindowTest, SalesReturnTakesTheCustomerAndTheBatchChosenFromTheList)
{
    addBatch(1, 1, "B1", 50);
    addBatch(2, 1, "B2", 10);
    db.exec("UPDATE tblStock SET Expiry = ?, Prate = 41, SRate = 55, Mrp = 66, PTR = 47 WHERE StockId = 2",
            {QDate(2028, 8, 31)});
    open(ReceiptNote);
    EXPECT_EQ(w->txtParty->text(), "<GEN SUPP>");
    delete w;
    open(SalesReturn);
    EXPECT_EQ(w->txtParty->text(), "<GEN CUST>");

    ASSERT_NO_FATAL_FAILURE(pickParacetamolOnLine1());

    // F4 opens the list; the second batch is chosen in it.
    key(Qt::Key_F4);
    EXPECT_SOON(w->cbobatch->view()->isVisible());
    const int i = w->cbobatch->findText("B2");
    ASSERT_GE(i, 0);
    w->cbobatch->view()->setCurrentIndex(w->cbobatch->model()->index(i, 0));
    QTest::keyClick(w->cbobatch->view(), Qt::Key_Return);
    EXPECT_SOON(!w->cbobatch->view()->isVisible());
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    EXPECT_EQ(w->msg->item(1, ColBatch)->text(), "B2");
    EXPECT_EQ(w->gridController()->date(1, ColExpiry), QDate(2028, 8, 31));
    EXPECT_EQ(w->msg->item(1, ColPRate)->text(), "41.00");
    EXPECT_EQ(w->msg->item(1, ColMrp)->text(), "66.00");

    // On through the expiry, which keeps the batch's, to the quantity.
    backToWindow();
    w->gridController()->goTo(1, ColExpiry);
    ASSERT_EQ(focus(), w->dtpFloat);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtfloat);
    type("2");
    QApplication::processEvents();
    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    ASSERT_EQ(count("tblStockJournal"), 1) << prompts->last().toStdString();
    EXPECT_EQ(rowsAsText("SELECT VchType, LedgerID FROM tblStockJournal"), QStringList{"Sales Return|100"});
    EXPECT_EQ(rowsAsText("SELECT Batch, Expiry, QtyIN, PRate, SRate, MRP FROM tblStockJournalDetail"),
              QStringList{"B2|2028-08-31|2|41|55|66"});
    EXPECT_EQ(rowsAsText("SELECT Batch, Expiry, QtyIN FROM tblStockHistory WHERE VchType = 'Sales Return'"),
              QStringList{"B2|2028-08-31|2"});
    EXPECT_DOUBLE_EQ(qoh(1, "B2"), 12);
    EXPECT_DOUBLE_EQ(batchQty(1, "B2"), 12);
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher")), 0, 1e-9);
}

// A delivery note a sales bill has taken keeps its quantities, items and
// batches: a change is refused naming the bill, the stock stays as billed; a
// change of its narration is saved.
TEST_P(StockJournalWindowTest, BilledDeliveryNoteKeepsItsGoods)
{
    addBatch(1, 1, "B1", 100);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, MOP, NoteIDS) "
            "VALUES (17, 'S17', 17, ?, 'Sales', 200, 'RAVI', 50, 'Credit', ?)",
            {QDate(2025, 4, 11), QString("%1,-1").arg(v.vchId)});
    db.exec("UPDATE tblStockJournal SET ProcessedToSales = 1 WHERE VchID = ?", {v.vchId});

    prompts->expect("This is a processed Delivery Note");
    open(DeliveryNote, true, v.vchId);
    w->msg->setFocus();
    w->gridController()->goTo(1, ColQtyOut);
    ASSERT_EQ(focus(), w->txtfloat);
    w->txtfloat->selectAll();
    type("3");
    QApplication::processEvents();
    prompts->expect("This Delivery Note (No 1) is billed in Sales Bill No S17. Its items, batches and quantities "
                    "cannot be changed now.");
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 95);
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 95);
    EXPECT_EQ(rowsAsText("SELECT QtyOut FROM tblStockJournalDetail WHERE VchID = ?", {v.vchId}), QStringList{"5"});

    // The same note with its quantity as billed and a new narration is saved.
    delete w;
    w = nullptr;
    prompts->expect("This is a processed Delivery Note");
    open(DeliveryNote, true, v.vchId);
    w->txtNarration->setText("delivered by van");
    prompts->expect("Do you want to print", ui::No);
    w->cmdSave_Click();
    prompts->verifyAllShown();
    EXPECT_EQ(rowsAsText("SELECT Narration FROM tblStockJournal WHERE VchID = ?", {v.vchId}),
              QStringList{"delivered by van"});
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 95);
}

// A text typed in the party box that no party's code begins with, Enter in the
// picker: the voucher keeps the party it had (not the list's first row, the
// general customer); a code that is found is taken.
TEST_P(StockJournalWindowTest, PartyTextNoPartyBeginsWithKeepsTheParty)
{
    addParty(300, "PHARMA HOUSE", "SUPPLIER");
    masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
    struct Case {
        int mode;
        const char* first;      // chosen first ("" keeps the general party)
        const char* typed;
        qint64 ledger;
        const char* party;
    } cases[] = {
        {SalesReturn, "", "PARA", 100, "<GEN CUST>"},
        {SalesReturn, "RAVI", "PARA", 200, "RAVI"},
        {SalesReturn, "RAVI", "RAVX", 200, "RAVI"},
        {SalesReturn, "", "RA", 200, "RAVI"},
        {PurchaseReturn, "", "PARA", 101, "<GEN SUPP>"},
        {PurchaseReturn, "PHARMA", "RAVI", 300, "PHARMA HOUSE"},   // a customer in the supplier list
    };
    auto choose = [&](const QString& text) {
        backToWindow();
        w->txtParty->setFocus();
        type(text.left(1));
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        uitest::activate(parties);
        ASSERT_EQ(focus(), parties->searchBox());
        type(text.mid(1));
        EXPECT_EQ(parties->searchBox()->text(), text);
        key(Qt::Key_Return);
        EXPECT_FALSE(parties->isVisible());
        backToWindow();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kindOfMode(c.mode).toStdString() + " " + c.first + " then " + c.typed);
        open(c.mode);
        if (*c.first) {
            ASSERT_NO_FATAL_FAILURE(choose(c.first));
        }
        ASSERT_NO_FATAL_FAILURE(choose(c.typed));
        EXPECT_EQ(w->txtParty->text(), c.party);
        EXPECT_EQ(w->readVoucher().ledgerId, c.ledger);
        EXPECT_TRUE(gLedgerSelection().isEmpty());
        delete w;
        w = nullptr;
    }
}

// A stored sales return opened and changed asks before it is closed, as a new
// one does; No keeps the change, Yes drops it (the stored voucher stays as it
// was). Opened and left as it was, or saved, it closes without a word.
TEST_P(StockJournalWindowTest, StoredSalesReturnChangedAsksBeforeClosing)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(SalesReturn, {line(1, "B1", 5, 0, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    const QStringList stored = snapshot();
    const QString question = "You are in the middle of a transaction. are you sure to close it now";
    enum Change { None, Quantity, SameQuantity, Narration, SavedQuantity };
    struct Case {
        const char* name;
        Change change;
        bool asks;
    } cases[] = {
        {"left as opened", None, false},
        {"quantity typed", Quantity, true},
        {"the same quantity typed again", SameQuantity, false},
        {"narration typed", Narration, true},
        {"changed and saved", SavedQuantity, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(SalesReturn, true, v.vchId);
        ASSERT_TRUE(w->mblnEditMode);
        if (c.change == Quantity || c.change == SameQuantity || c.change == SavedQuantity) {
            w->msg->setFocus();
            w->gridController()->goTo(1, ColQtyIn);
            ASSERT_EQ(focus(), w->txtfloat);
            w->txtfloat->selectAll();
            type(c.change == SameQuantity ? "5" : "8");
            QApplication::processEvents();
        } else if (c.change == Narration) {
            w->txtNarration->setFocus();
            type("came back torn");
        }
        if (c.change == SavedQuantity) {
            prompts->expect("Do you want to print", ui::No);
            key(Qt::Key_F5);   // a stored voucher saved again closes the window
            prompts->verifyAllShown();
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(rowsAsText("SELECT QtyIN FROM tblStockJournalDetail"), QStringList{"8"});
            delete w;
            w = nullptr;
            continue;
        }
        if (c.asks) {
            prompts->expect(question, ui::No);
            key(Qt::Key_Escape);
            prompts->verifyAllShown();
            EXPECT_TRUE(w->isVisible());
            if (c.change == Quantity) {
                EXPECT_EQ(w->gridController()->text(1, ColQtyIn), "8");
            }
            prompts->expect(question, ui::Yes);
        }
        w->close();
        prompts->verifyAllShown();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(snapshot(), stored);
        delete w;
        w = nullptr;
    }
}

// The batch box's Down opens the batch list (Alt+Down goes on to the next
// line); a typed quantity stands right-aligned as the worked-out figures do.
TEST_P(StockJournalWindowTest, BatchListByDownAndTypedQuantityAlignedRight)
{
    addBatch(1, 1, "B1", 50);
    addBatch(2, 1, "B2", 10);
    open(SalesReturn);
    w->msg->setFocus();
    w->gridController()->goTo(1, ColItem);
    ASSERT_EQ(focus(), w->cbo);
    ASSERT_NO_FATAL_FAILURE(pickItem(1, "PARACETAMOL 500", "100", "B1", "3"));
    // back to the batch cell of the line
    w->gridController()->goTo(1, ColBatch);
    ASSERT_EQ(focus(), w->cbobatch);
    const int row = w->msg->currentRow();
    key(Qt::Key_Down);
    EXPECT_SOON(w->cbobatch->view()->isVisible());
    EXPECT_EQ(w->msg->currentRow(), row);
    EXPECT_EQ(w->msg->currentColumn(), int(ColBatch));
    QTest::keyClick(w->cbobatch->view(), Qt::Key_Escape);
    EXPECT_SOON(!w->cbobatch->view()->isVisible());
    backToWindow();

    // The quantity typed shows right-aligned at once, before any recount:
    // its ink lies in the right half of its cell, as the amount's does.
    EXPECT_EQ(w->gridController()->text(1, ColQtyIn), "3");
    const QImage shown = w->msg->viewport()->grab().toImage();
    auto inkFrom = [&](int col) {   // where the cell's text begins, as a share of its width
        const QRect r = w->msg->visualRect(w->msg->model()->index(1, col)).adjusted(2, 2, -3, -3);
        const QColor paper = shown.pixelColor(r.left(), r.top());
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (shown.pixelColor(x, y) != paper) return double(x - r.left()) / r.width();
        return -1.0;
    };
    EXPECT_GT(inkFrom(ColQtyIn), 0.5);
    EXPECT_GT(inkFrom(ColAmount), 0.3);
    EXPECT_GE(inkFrom(ColItem), 0);
    EXPECT_LT(inkFrom(ColItem), 0.2);   // a name stays left
}

// After a refused save, Alt+Del on the first of two lines takes that line off
// the grid: the other line moves up, the entry row under it is empty on the
// screen as in the grid, and only the line left is saved.
TEST_P(StockJournalWindowTest, LineRemovedAfterARefusedSaveLeavesNoNameBehind)
{
    struct Case {
        const char* what;
        bool firstWithoutBatch;   // which line the save refuses
    };
    const Case cases[] = {{"the second line refused", false}, {"the first line refused", true}};
    addBatch(1, 1, "B1", 50);
    addBatch(2, 2, "C7", 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete w;
        const int stored = count("tblStockJournal");
        open(SalesReturn);
        w->msg->setFocus();
        w->gridController()->goTo(1, ColItem);
        ASSERT_NO_FATAL_FAILURE(pickItem(1, "PARACETAMOL 500", "100", c.firstWithoutBatch ? "" : "B1", "2"));
        enterToNextLine(2);
        ASSERT_NO_FATAL_FAILURE(pickItem(2, "CROCIN ADVANCE", "50", c.firstWithoutBatch ? "C7" : "", "4"));
        ASSERT_EQ(w->gridController()->lineCount(), 2);

        prompts->expect("Please Correct or remove this invalid Entry", ui::Ok);
        key(Qt::Key_F5);
        prompts->verifyAllShown();
        backToWindow();
        EXPECT_EQ(count("tblStockJournal"), stored);

        const auto dump = [&] {   // the first columns of every row, for a failure message
            QStringList rows;
            for (int r = 0; r < w->msg->rowCount(); ++r) {
                QStringList cells;
                for (int col = 0; col < 6; ++col) cells << w->gridController()->text(r, col);
                rows << cells.join("|");
            }
            return rows.join(" / ").toStdString();
        };
        // To the first line by keys, and off with it.
        while (w->msg->currentRow() > 1) key(Qt::Key_Up, Qt::AltModifier);
        ASSERT_EQ(w->msg->currentRow(), 1);
        key(Qt::Key_Delete, Qt::AltModifier);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();

        ASSERT_EQ(w->msg->rowCount(), 3) << dump();   // headings, the line left, the entry row
        EXPECT_EQ(w->gridController()->text(1, ColItem), "CROCIN ADVANCE");
        EXPECT_EQ(w->gridController()->lineCount(), 1);
        for (int col = 0; col < ColumnCount; ++col)
            EXPECT_EQ(w->gridController()->text(2, col), "") << "column " << col;
        // Nothing is drawn over the entry row's cells: no editor left there,
        // and no ink in its item cell.
        for (QWidget* e : {static_cast<QWidget*>(w->cbo), static_cast<QWidget*>(w->cbobatch),
                           static_cast<QWidget*>(w->dtpFloat), static_cast<QWidget*>(w->txtfloat)})
            if (e->isVisible()) {
                EXPECT_FALSE(e->geometry().intersects(w->msg->visualRect(w->msg->model()->index(2, ColItem))))
                    << e->objectName().toStdString();
            }
        const QImage shown = w->msg->viewport()->grab().toImage();
        const QRect cell = w->msg->visualRect(w->msg->model()->index(2, ColItem)).adjusted(2, 2, -3, -3);
        const QColor paper = shown.pixelColor(cell.topLeft());
        int ink = 0;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (shown.pixelColor(x, y) != paper) ++ink;
        EXPECT_EQ(ink, 0);

        // The line left is whole when the first was the faulty one; else its
        // batch is put right first. Only it is saved.
        if (!c.firstWithoutBatch) {
            w->gridController()->goTo(1, ColBatch);
            type("C7");
            key(Qt::Key_Return);
        }
        prompts->expect("Do you want to print", ui::No);
        key(Qt::Key_F5);
        prompts->verifyAllShown();
        EXPECT_EQ(count("tblStockJournal"), stored + 1);
        EXPECT_EQ(rowsAsText("SELECT SlNo, ItemID, Batch, QtyIN FROM tblStockJournalDetail "
                             "WHERE VchID = (SELECT MAX(VchID) FROM tblStockJournal)"),
                  QStringList{"1|2|C7|4"});
    }
}

// A return typed against an export under bond: the Bill No fills the bill's
// amount, bill type and place of supply, the line is priced as billed (no
// tax), and the return is stored as the export's note, not as a local sale.
TEST_P(StockJournalWindowTest, SalesReturnTakesTheBillTypeOfItsBill)
{
    addBatch(1, 1, "B1", 50);
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, MOP, Cancelled, "
            "BillType, StateID, TaxType, GSTType) VALUES (7, 'EX7', 7, ?, 'Sales', 100, 'GULF', 500, 'Credit', 0, "
            "'Export Withpout Pay', 96, 'GST', 'GSTR1 B2CS')",
            {QDate(2025, 4, 2)});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Free, Batch, iTaxableAmt, CGSTTaxPer, CGSTTaxAmt, "
            "SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, Icessamt, IfloodCessPer, IFloodCessAmt, Amount) "
            "VALUES (1, 7, 1, 5, 0, 'B1', 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500)");
    open(SalesReturn);
    EXPECT_EQ(w->cboBillType->currentText(), "Regular Sales");
    w->txtBillNO->setFocus();
    type("EX7");
    key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w->txtBillAmount->text(), "500.00");
    EXPECT_EQ(w->cboBillType->currentText(), "Export Withpout Pay");
    EXPECT_EQ(w->cboState->currentData().toInt(), 96);
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTER STATE");

    ASSERT_NO_FATAL_FAILURE(pickParacetamolOnLine1());
    type("B1");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->dtpFloat);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtfloat);
    type("2");
    QApplication::processEvents();
    EXPECT_EQ(w->msg->item(1, ColCgstPer)->text(), "0.00");
    EXPECT_EQ(w->txtBalance->text(), "200.00");
    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    ASSERT_EQ(count("tblStockJournal"), 1) << prompts->last().toStdString();
    EXPECT_EQ(rowsAsText("SELECT RetInvNo, BillType, StateID, Amount, TaxAmt FROM tblStockJournal"),
              QStringList{"EX7|Export Withpout Pay|96|200|0"});
}

// A return against a bill made while RAVI was unregistered, keyed after he
// registered: the window shows the bill's registration (no GSTIN) and its
// GSTR-1 section once the bill is named, stores them, and its paper says
// "Unregistered", not the GSTIN his ledger holds now.
TEST_P(StockJournalWindowTest, AReturnShowsAndPrintsTheGstinOfItsBill)
{
    addBatch(1, 1, "B1", 50);
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, MOP, Cancelled, "
            "BillType, StateID, TaxType, GSTType, PARTYGSTIN) VALUES (7, 'S7', 7, ?, 'Sales', 200, 'RAVI', 560, "
            "'Credit', 0, 'Regular Sales', 32, 'GST', 'GSTR1 B2CS', '')",
            {QDate(2025, 4, 2)});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Free, Batch, iTaxableAmt, CGSTTaxPer, CGSTTaxAmt, "
            "SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, Icessamt, IfloodCessPer, IFloodCessAmt, Amount) "
            "VALUES (1, 7, 1, 5, 0, 'B1', 500, 6, 30, 6, 30, 0, 0, 0, 0, 0, 0, 560)");
    const QString registered = "32AAACR5055K1ZG";
    db.exec("UPDATE tblLedger SET Fax = ? WHERE LID = 200", {registered});
    open(SalesReturn);
    w->cboInvScheme->setCurrentIndex(1);   // DOS-PRINT, shown in its window
    ASSERT_NO_FATAL_FAILURE(chooseRaviByKeys());
    backToWindow();
    EXPECT_EQ(w->txtpartyGSTN->text(), registered) << "his ledger's, until the bill is named";
    w->txtBillNO->setFocus();
    type("S7");
    key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w->txtBillAmount->text(), "560.00");
    EXPECT_EQ(w->txtpartyGSTN->text(), "");
    EXPECT_EQ(w->cboTaxType->currentText(), "GSTR1 B2CS");

    w->msg->setFocus();
    w->gridController()->goTo(1, ColItem);
    ASSERT_NO_FATAL_FAILURE(pickItem(1, "PARACETAMOL 500", "100", "B1", "2"));
    QApplication::processEvents();
    EXPECT_EQ(w->txtpartyGSTN->text(), "");
    prompts->expect("Do you want to print", ui::Yes);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    ASSERT_EQ(count("tblStockJournal"), 1) << prompts->last().toStdString();
    EXPECT_EQ(rowsAsText("SELECT RetInvNo, COALESCE(PARTYGSTIN, ''), GSTType FROM tblStockJournal"),
              QStringList{"S7||GSTR1 B2CS"});
    EXPECT_EQ(printing::gBillPrint().PartyGSTIN, "Unregistered");
    ASSERT_TRUE(printing::textPrintWindow());
    printing::closeTextPrintWindow();
}

// Goods bought at 12 %, the item since cut to 5 %: the purchase return's line
// takes the bill's price and rates when its batch is chosen, shows them, and
// is saved at them.
TEST_P(StockJournalWindowTest, PurchaseReturnIsPricedAsItsBillAfterTheRateCut)
{
    addBatch(1, 1, "B1", 50);
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId, Party, BillAmount, MOP, Cancelled, "
            "TaxType, PARTYGSTIN, StateID) VALUES (9, 'TWR/9', ?, 'Purchase', 101, 'GEN SUPP', 2240, 'Credit', 0, "
            "'GST', '32ABCDE1234F1Z5', 32)",
            {QDate(2025, 4, 2)});
    db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, itaxableamt, CGSTTaxPer, CGSTTaxAmt, "
            "SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, icessAmt, Amount) "
            "VALUES (1, 9, 1, 50, 0, 'B1', 2000, 6, 120, 6, 120, 0, 0, 0, 0, 2240)");
    db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 2.5, SGSTTaxPer = 2.5, IGSTTaxPer = 5, CessPer = 0 WHERE ItemID = 1");
    open(PurchaseReturn);
    ASSERT_NO_FATAL_FAILURE(pickParacetamolOnLine1());
    type("B1");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->dtpFloat);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtfloat);
    type("10");
    QApplication::processEvents();
    EXPECT_EQ(w->msg->item(1, ColCgstPer)->text(), "6.00");
    EXPECT_EQ(w->msg->item(1, ColSgstPer)->text(), "6.00");
    EXPECT_EQ(w->msg->item(1, ColPRate)->text(), "40.00");
    EXPECT_EQ(w->txtBalance->text(), "448.00");
    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    ASSERT_EQ(count("tblStockJournal"), 1) << prompts->last().toStdString();
    EXPECT_EQ(rowsAsText("SELECT QtyOut, CGSTTaxPer, SGSTTaxPer, ItaxableAmt, CGSTTaxAmt, SGSTTaxAmt, Amount, RetInvID "
                         "FROM tblStockJournalDetail"),
              QStringList{"10|6|6|400|24|24|448|9"});
    EXPECT_EQ(rowsAsText("SELECT RetInvNo, Amount, TaxAmt FROM tblStockJournal"), QStringList{"TWR/9|448|48"});
}

// Bill S7 sold 2 strips (CGST and SGST 12.35 each), rounded down to 230.00;
// a return took back each strip. The first, opened in the window, shows what
// it credited, its share of the round-off with it; saved again, neither
// return gives back another paisa, and the two credit the bill's 230.00.
TEST_P(StockJournalWindowTest, AReturnSavedAgainFromTheWindowKeepsItsShare)
{
    addBatch(1, 1, "B1", 50);
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, RoundOff, MOP, "
            "Cancelled, BillType, StateID, TaxType, GSTType) VALUES (7, 'S7', 7, ?, 'Sales', 200, 'RAVI', 230, -0.54, "
            "'Credit', 0, 'Regular Sales', 32, 'GST', 'GSTR1 B2CS')",
            {QDate(2025, 4, 2)});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Free, Batch, iTaxableAmt, CGSTTaxPer, CGSTTaxAmt, "
            "SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, Icessamt, IfloodCessPer, IFloodCessAmt, Amount) "
            "VALUES (1, 7, 1, 2, 0, 'B1', 205.84, 6, 12.35, 6, 12.35, 0, 0, 0, 0, 0, 0, 230.54)");
    StockJournalStore returns(db, StoreSettings{32, "#0.00", false});
    qint64 ids[2] = {0, 0};
    for (qint64& id : ids) {
        Voucher v = gstReturn(SalesReturn, 200, {}, QDate(2025, 4, 12), stockLine(1, "B1", 1, 0, 0, 102.92));
        v.retInvNo = "S7";
        ASSERT_TRUE(returns.save(v).saved) << prompts->last().toStdString();
        id = v.vchId;
    }
    const QString given = "SELECT h.Amount, d.ItaxableAmt, d.CGSTTaxAmt, d.SGSTTaxAmt FROM tblStockJournal h "
                          "JOIN tblStockJournalDetail d ON d.VchID = h.VchID ORDER BY h.VchID";
    const QStringList before = rowsAsText(given);
    auto paise = [&](const QString& sql) { return std::llround(db::toDouble(db.scalar(sql)) * 100); };
    EXPECT_EQ(paise("SELECT SUM(Amount) FROM tblStockJournal"), 23000);

    open(SalesReturn, true, ids[0]);
    EXPECT_EQ(w->txtBalance->text(),
              Numbers::Format(db::toDouble(db.scalar("SELECT Amount FROM tblStockJournal WHERE VchID = ?", {ids[0]})),
                              "#0.00"));
    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(rowsAsText(given), before);
    EXPECT_EQ(paise("SELECT SUM(CGSTTaxAmt) FROM tblStockJournalDetail"), 1235);
    EXPECT_EQ(paise("SELECT SUM(SGSTTaxAmt) FROM tblStockJournalDetail"), 1235);
    EXPECT_EQ(paise("SELECT SUM(Amount) FROM tblStockJournal"), 23000);
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher")), 0, 1e-9);
}

// A return of 2 of a bill rounded up by 8.92, sales bill SK/9 using 118.00
// of its credit of 235.00: opened in the window and cut to 1, it would
// credit the line's share for 1 and its share of the round-off for 1
// (117.51), less than the bill used. Saved, it is refused in words naming
// the bill; the window stays open with the 1 typed, and nothing is stored.
// Put back to 2 it saves as it was.
TEST_P(StockJournalWindowTest, AReturnWhoseCreditABillUsedIsNotCutFromTheWindow)
{
    addBatch(1, 1, "B1", 50);
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, RoundOff, MOP, "
            "Cancelled, BillType, StateID, TaxType, GSTType) VALUES (7, 'S7', 7, ?, 'Sales', 200, 'RAVI', 470, 8.92, "
            "'Credit', 0, 'Regular Sales', 32, 'GST', 'GSTR1 B2CS')",
            {QDate(2025, 4, 2)});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Free, Batch, iTaxableAmt, CGSTTaxPer, CGSTTaxAmt, "
            "SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, Icessamt, IfloodCessPer, IFloodCessAmt, Amount) "
            "VALUES (1, 7, 1, 4, 0, 'B1', 411.68, 6, 24.70, 6, 24.70, 0, 0, 0, 0, 0, 0, 461.08)");
    StockJournalStore returns(db, StoreSettings{32, "#0.00", false});
    Voucher made = gstReturn(SalesReturn, 200, {}, QDate(2025, 4, 12), stockLine(1, "B1", 2, 0, 0, 102.92));
    made.retInvNo = "S7";
    ASSERT_TRUE(returns.save(made).saved) << prompts->last().toStdString();
    // Half the bill back: half of what it charged beyond its lines.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Amount FROM tblStockJournal")), 235);
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, MOP, Cancelled) VALUES "
            "(9, 'SK/9', 9, ?, 'Sales', 200, 'Credit', 0)",
            {QDate(2025, 4, 20)});
    db.exec("INSERT INTO tblSalesCreditNote (InvId, SlNo, NoteKind, NoteId, Amount) VALUES (9, 1, 'Sales Return', ?, "
            "118)",
            {made.vchId});
    const QStringList stored = snapshot();

    open(SalesReturn, true, made.vchId);
    auto typeQuantity = [&](const QString& qty) {
        w->msg->setFocus();
        w->gridController()->goTo(1, ColQtyIn);
        ASSERT_EQ(focus(), w->txtfloat);
        w->txtfloat->selectAll();
        type(qty);
        QApplication::processEvents();
    };
    typeQuantity("1");
    prompts->expect("This credit note is set against sales bill SK/9 (118.00): it cannot be made smaller than that or "
                    "given to another party. Nothing was saved.",
                    ui::Ok);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->gridController()->text(1, ColQtyIn), "1");
    EXPECT_EQ(snapshot(), stored);

    typeQuantity("2");
    prompts->expect("Do you want to print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(snapshot(), stored);
}
