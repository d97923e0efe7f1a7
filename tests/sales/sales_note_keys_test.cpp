// A bill from a customer's delivery notes by keys alone: the note list and
// "Fill" have a key and a place in the Tab order, the notes show whole in a
// list of several lines, and the MRP question at save lets the save go on.

#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/ui/GridEditController.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "sales/SalesColumns.h"
#include "sales/SalesFixture.h"
#include "sales/frmOlvoSales.h"
#include "support/WaitFor.h"
#include "ui/UiHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

using namespace sales;

class SalesNoteKeysTest : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        mdlMain::AppSetting("SALESPREFIX", true, "S/");
        mdlMain::AppSetting("BLNRECEIPTNOTES", true, "1");
        gSettings().gBlnEditSaleRate = false;
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'General Pharma', 'GP')");
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Address, StateID) "
                "VALUES (200, 'Customer C001', 'C001', 'CUSTOMER', 10, 'MG Road', 32)");
    }
    void TearDown() override
    {
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) masters::frmLedgerSubWindow::instance()->hide();
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        delete w;
        DbTest::TearDown();
    }
    void open()
    {
        db.exec("UPDATE tblItemMaster SET CategoryID = 1, mnfID = 1");
        masters::frmSubWindow::instance()->ReloadData();
        masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
        delete w;
        w = new frmOlvoSales;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1024, 700);
        EXPECT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
        EXPECT_TRUE(uitest::activate(w));
    }
    QWidget* focus() const
    {
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    void type(const QString& text)
    {
        for (QChar c : text) QTest::keyClicks(focus(), QString(c));
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { ASSERT_TRUE(uitest::pressAsUser(k, m)); }
    frmOlvoSales* w = nullptr;
};
VARNOK_DB_TEST(SalesNoteKeysTest);

TEST_P(SalesNoteKeysTest, BillFromADeliveryNoteByKeysInOneF5)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
    addNote(11, QDate(2025, 4, 2), {{1, 3}});
    addNote(12, QDate(2025, 12, 16), {{1, 1}});
    // The note's rate with tax (105 + 12 % = 117.60) is above the MRP 112.
    db.exec("UPDATE tblStockJournalDetail SET SRate = 105 WHERE VchID = 11");
    open();

    // The customer through the customer list.
    w->txtParty->setFocus();
    key(Qt::Key_F12);
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    type("C001");
    EXPECT_SOON_EQ(parties->selectedLedgerId(), 200);
    key(Qt::Key_Return);
    uitest::activate(w);
    ASSERT_EQ(w->partyId(), 200);

    // Tab from the customer box reaches the note list, then Fill.
    w->txtParty->setFocus();
    int tabs = 0;
    while (focus() != w->lstDeliveryNote && tabs < 30) {
        key(Qt::Key_Tab);
        ++tabs;
    }
    ASSERT_EQ(focus(), w->lstDeliveryNote) << "after " << tabs << " Tabs";
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), w->cmdFill);
    EXPECT_TRUE(w->cmdFill->text().contains("F8"));

    // F8 lists the customer's notes and puts the cursor on the first.
    w->txtParty->setFocus();
    key(Qt::Key_F8);
    ASSERT_EQ(w->lstDeliveryNote->count(), 2);
    ASSERT_EQ(focus(), w->lstDeliveryNote);
    EXPECT_EQ(w->lstDeliveryNote->currentRow(), 0);
    // Readable: two notes and more lines show whole, their text not cut.
    const QFontMetrics fm(w->lstDeliveryNote->font());
    for (int i = 0; i < 2; ++i) {
        const QRect r = w->lstDeliveryNote->visualItemRect(w->lstDeliveryNote->item(i));
        EXPECT_TRUE(w->lstDeliveryNote->viewport()->rect().contains(r)) << i;
        EXPECT_GE(w->lstDeliveryNote->viewport()->width(),
                  fm.horizontalAdvance(w->lstDeliveryNote->item(i)->text()) + 20);
    }
    EXPECT_GE(w->lstDeliveryNote->viewport()->height(), 3 * w->lstDeliveryNote->sizeHintForRow(0));

    // Space ticks the note: its lines make the bill.
    key(Qt::Key_Space);
    ASSERT_EQ(w->lstDeliveryNote->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(w->lines().cell(1, ColItemCode), "PCM500");
    EXPECT_DOUBLE_EQ(w->lines().value(1, ColQty), 3);

    // One F5: the MRP question answered No bills the line at its MRP and saves.
    prompts->expect("is above its MRP", ui::No);
    prompts->expect("Do you want to Print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Rate FROM tblSalesItem")), 100);
    EXPECT_EQ(db::toInt(db.scalar("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = 11")), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = 12")), 0);
}

// Two notes on one bill by keys: the list keeps the keys while notes are
// ticked (Space ticks, Down moves), F8 goes on to their lines without
// un-ticking them, and the save stores both notes' lines and bills both.
TEST_P(SalesNoteKeysTest, TwoNotesTickedByKeysMakeOneBill)
{
    addItem(1, "PCM500");
    addItem(2, "AMX250");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
    addBatch(2, 2, "B1", QDate(2027, 6, 30), 100);
    addNote(11, QDate(2025, 4, 2), {{1, 3}});
    addNote(12, QDate(2025, 4, 5), {{2, 4}});
    open();
    w->txtParty->setFocus();
    key(Qt::Key_F12);
    type("C001");
    EXPECT_SOON_EQ(masters::frmLedgerSubWindow::instance()->selectedLedgerId(), 200);
    key(Qt::Key_Return);
    uitest::activate(w);
    ASSERT_EQ(w->partyId(), 200);

    // Each key is named once: F8 is the notes' (Fill), not the refresh's.
    int namesF8 = 0;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->property("text").toString().contains("[F8]")) ++namesF8;
    EXPECT_EQ(namesF8, 1);

    key(Qt::Key_F8);
    ASSERT_EQ(w->lstDeliveryNote->count(), 2);
    ASSERT_EQ(focus(), w->lstDeliveryNote);
    key(Qt::Key_Space);
    EXPECT_EQ(focus(), w->lstDeliveryNote);
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    EXPECT_EQ(focus(), w->lstDeliveryNote);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(w->lstDeliveryNote->item(i)->checkState(), Qt::Checked) << i;
    // F8 goes on to the lines; the notes stay ticked.
    key(Qt::Key_F8);
    EXPECT_NE(focus(), w->lstDeliveryNote);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(w->lstDeliveryNote->item(i)->checkState(), Qt::Checked) << i;
    // Listed again from elsewhere, the ticked notes stay ticked.
    w->txtParty->setFocus();
    key(Qt::Key_F8);
    ASSERT_EQ(w->lstDeliveryNote->count(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(w->lstDeliveryNote->item(i)->checkState(), Qt::Checked) << i;
    key(Qt::Key_Return);
    EXPECT_NE(focus(), w->lstDeliveryNote);

    prompts->expect("Do you want to Print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Qty) FROM tblSalesItem WHERE ItemID = 1")), 3);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Qty) FROM tblSalesItem WHERE ItemID = 2")), 4);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal WHERE ProcessedToSales = 1")), 2);
}

// The batch box shows a batch code whole; after a save the next bill's first
// line has no editor left over it.
TEST_P(SalesNoteKeysTest, BatchShowsWholeAndNoEditorIsLeftAfterTheSave)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "PCM25120", QDate(2027, 6, 30), 100);
    open();
    key(Qt::Key_F9);
    ASSERT_EQ(focus(), w->cbo);
    type("P");
    ASSERT_TRUE(masters::frmSubWindow::instance()->isVisible());
    type("CM500");
    key(Qt::Key_Return);
    uitest::activate(w);
    ASSERT_EQ(focus(), w->cboSubFloat);
    QLineEdit* shown = w->cboSubFloat->lineEdit();
    EXPECT_EQ(shown->text(), "PCM25120");
    EXPECT_GE(shown->width(), shown->fontMetrics().horizontalAdvance("PCM25120") + 4);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtfloat);
    type("2");
    key(Qt::Key_Return);
    // In the line the batch shows whole too, in the grid's own (bold) letters.
    EXPECT_EQ(w->lines().cell(1, ColBatch), "PCM25120");
    EXPECT_GE(w->msg->columnWidth(ColBatch), QFontMetrics(w->msg->font()).horizontalAdvance("PCM25120") + 8)
        << w->msg->columnWidth(ColBatch);
    prompts->expect("Do you want to Print", ui::No);
    key(Qt::Key_F5);
    prompts->verifyAllShown();
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    for (int col : {int(ColQty), int(ColFree), int(ColBatch)}) {
        const QRect cell = w->msg->visualRect(w->msg->model()->index(1, col));
        for (QWidget* e : {static_cast<QWidget*>(w->cbo), static_cast<QWidget*>(w->cboSubFloat),
                           static_cast<QWidget*>(w->txtfloat)})
            if (e->isVisible()) {
                EXPECT_FALSE(e->geometry().intersects(cell)) << e->objectName().toStdString() << " over " << col;
            }
    }
}

// With the delivery notes on, the bill still fits a 1024x768 screen (about
// 1000 x 600 inside the frame): its buttons and boxes are in view as it
// opens, without scrolling either way.
TEST_P(SalesNoteKeysTest, BillWithNotesFitsA1024By768Screen)
{
    open();
    ASSERT_TRUE(w->lstDeliveryNote->isVisible());
    w->resize(1000, 600);
    QApplication::processEvents();
    auto* scroll = w->findChild<QScrollArea*>("scrBill");
    ASSERT_NE(scroll, nullptr);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    for (QWidget* c : {static_cast<QWidget*>(w->cmdClose), static_cast<QWidget*>(w->cmdSave),
                       static_cast<QWidget*>(w->cmdFill), static_cast<QWidget*>(w->lstDeliveryNote),
                       static_cast<QWidget*>(w->txtBillAmount)}) {
        const QRect r(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(r)) << c->objectName().toStdString();
    }
}
