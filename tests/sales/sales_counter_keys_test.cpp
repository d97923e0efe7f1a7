// The counter's keyboard path through a sales bill: the customer list in front
// of the bill, every batch of an item, cells typed over, the Down key on a
// filled line, the tax split with free goods, rates above the MRP, unsaved
// changes, numbers-only cells and the mode of payment of the next bill.

#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/shell/MainWindow.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Registry.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "sales/SalesColumns.h"
#include "sales/frmOlvoSales.h"
#include "sales/SalesFixture.h"
#include "support/DefaultRecorder.h"
#include "ui/UiHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTreeWidget>

using namespace sales;

namespace {

class SalesCounterKeysTest : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        mdlMain::AppSetting("SALESPREFIX", true, "S/");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'General Pharma', 'GP')");
        defaults = std::make_unique<DefaultRecorder>(*prompts);
    }
    void TearDown() override
    {
        defaults.reset();
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) masters::frmLedgerSubWindow::instance()->hide();
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        delete w;
        DbTest::TearDown();
    }
    frmOlvoSales* open(const QString& kind = "Sales", bool edit = false, qint64 id = 0)
    {
        db.exec("UPDATE tblItemMaster SET CategoryID = 1, mnfID = 1");
        masters::frmSubWindow::instance()->ReloadData();
        masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
        delete w;
        w = new frmOlvoSales;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        EXPECT_TRUE(w->LoadWindow(kind, edit, id, "", false));
        EXPECT_TRUE(uitest::activate(w));
        return w;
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
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focus(), Qt::Key(k), m); }
    // From the first line's item cell: the item through the picker; the focus
    // ends in the batch box with the first batch chosen.
    void pickItem(const QString& code)
    {
        key(Qt::Key_F9);
        ASSERT_EQ(focus(), w->cbo);
        type(code.left(1));
        auto* items = masters::frmSubWindow::instance();
        ASSERT_TRUE(items->isVisible());
        type(code.mid(1));
        key(Qt::Key_Return);
        // The picker is a window of its own: as the window manager does when
        // it closes, the bill becomes the active window again.
        uitest::activate(w);
        ASSERT_EQ(focus(), w->cboSubFloat);
    }
    QString cell(int row, int col) const { return w->lines().cell(row, col); }

    int lastDefault() const { return defaults ? defaults->last() : -1; }

    frmOlvoSales* w = nullptr;
    std::unique_ptr<DefaultRecorder> defaults;
};

} // namespace

// Any batch of the item can be taken: from the list by keys or by typing its
// name; the chosen batch brings its own expiry and rates, and the list shows
// each batch's expiry and stock.
TEST_P(SalesCounterKeysTest, EveryBatchOfAnItemFillsItsOwnRates)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "SOON", QDate(2026, 1, 31), 10, 50, 40, 45, 112);
    addBatch(2, 1, "LATE", QDate(2027, 6, 30), 20, 56, 41, 46, 120);
    struct Way { const char* name; bool byList; };
    for (const Way& way : {Way{"chosen in the list", true}, Way{"typed", false}}) {
        SCOPED_TRACE(way.name);
        open();
        pickItem("PCM500");
        EXPECT_EQ(cell(1, ColBatch), "SOON");
        ASSERT_EQ(w->cboSubFloat->count(), 2);
        EXPECT_EQ(w->cboSubFloat->model()->index(1, 1).data().toString(), "06/2027");
        EXPECT_EQ(w->cboSubFloat->model()->index(1, 2).data().toString(), "20");
        if (way.byList) {
            w->cboSubFloat->showPopup();
            QAbstractItemView* list = w->cboSubFloat->view();
            QTRY_VERIFY(list->isVisible());
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QTRY_VERIFY(!list->isVisible());
            // Offscreen, a closed popup hands the focus back to no window; on a
            // desktop the bill is active again with the batch box focused.
            uitest::activate(w);
        } else {
            type("LATE");
        }
        ASSERT_EQ(focus(), w->cboSubFloat);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), w->txtfloat);
        type("2");
        key(Qt::Key_Return);
        EXPECT_EQ(cell(1, ColBatch), "LATE");
        EXPECT_EQ(cell(1, ColExpiry), "30/Jun/27");
        EXPECT_EQ(cell(1, ColRate), "56.00");
        EXPECT_EQ(cell(1, ColMrp), "120.00");
        EXPECT_EQ(cell(1, ColQoh), "20");
        EXPECT_EQ(cell(1, ColQty), "2");
        EXPECT_EQ(w->txtNetAmt->text(), "112.00");
    }
}

// A cell's old value is selected when the cell is entered, so a correction
// replaces it; Down in a filled item cell moves to the next line and leaves
// the item alone; letters do not go into number cells.
TEST_P(SalesCounterKeysTest, TypingOverCellsDownKeyAndNumbersOnly)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 56);
    open();
    pickItem("PCM500");
    key(Qt::Key_Return);
    ASSERT_EQ(w->msg->currentColumn(), ColQty);
    type("1-2");                       // a sign is refused (a letter opens the calculator)
    EXPECT_EQ(w->txtfloat->text(), "12");
    key(Qt::Key_Return);
    ASSERT_EQ(w->msg->currentColumn(), ColFree);
    type("3");
    key(Qt::Key_Return, Qt::ShiftModifier);   // back to Qty: its value selected
    ASSERT_EQ(w->msg->currentColumn(), ColQty);
    EXPECT_EQ(w->txtfloat->selectedText(), "12");
    key(Qt::Key_Return);
    ASSERT_EQ(w->msg->currentColumn(), ColFree);
    EXPECT_EQ(w->txtfloat->selectedText(), "3");
    type("0");                          // Free 3 corrected to 0, not 30
    key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w->lines().value(1, ColFree), 0);
    EXPECT_DOUBLE_EQ(w->lines().value(1, ColQty), 12);

    // Down in the filled item cell: the next line, the item unchanged.
    w->gridController()->goTo(1, ColItemCode);
    ASSERT_EQ(focus(), w->cbo);
    key(Qt::Key_Down);
    EXPECT_EQ(w->msg->currentRow(), 2);
    EXPECT_EQ(cell(1, ColItemCode), "PCM500");
    EXPECT_EQ(cell(1, ColItemName), "Item PCM500");
    EXPECT_FALSE(masters::frmSubWindow::instance()->isVisible());
}

// 12 + 2 free at 35 (tax exclusive) and GST 6 + 6 with tax on free goods: the
// taxes are on 490, and the taxable total and the tax split show 490.
TEST_P(SalesCounterKeysTest, TaxSplitShowsTheValueTaxedWithFreeGoods)
{
    addItem(1, "STRIP", 60);
    db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 35, 20, 30, 60);
    db.exec("UPDATE tblStock SET RateInclusive = 0");
    db.exec("UPDATE tblItemMaster SET RateInclusive = 0");   // the batch list shows the item's flag
    open();
    ASSERT_TRUE(w->calcSettings().taxOnFree);
    pickItem("STRIP");
    key(Qt::Key_Return);
    type("12");
    key(Qt::Key_Return);
    type("2");
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, ColAmount), "420.00");
    EXPECT_EQ(cell(1, ColCgstAmt), "29.40");
    EXPECT_EQ(w->txtTaxableAmt->text(), "490.00");
    const QString split = w->lblTaxSplit->text();
    EXPECT_TRUE(split.contains("490")) << split.toStdString();
    EXPECT_FALSE(split.contains("420")) << split.toStdString();
    EXPECT_TRUE(split.contains("29.4")) << split.toStdString();
    EXPECT_EQ(w->txtNetAmt->text(), "478.80");   // 420 + 29.40 + 29.40
}

// A price per unit with tax above the MRP is asked about when the line is
// entered and again at save; No (the default) keeps the bill open unsaved.
TEST_P(SalesCounterKeysTest, RateAboveMrpIsAskedAtEntryAndAtSave)
{
    addItem(1, "STRIP", 35);
    db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 35, 20, 30, 35);
    db.exec("UPDATE tblStock SET RateInclusive = 0");
    db.exec("UPDATE tblItemMaster SET RateInclusive = 0");
    open();
    pickItem("STRIP");
    key(Qt::Key_Return);
    type("2");
    const QString question = "The rate of Item STRIP (39.20 with tax) is above its MRP 35.00";
    prompts->expect(question, ui::No);
    key(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_FALSE(prompts->shown().empty());
    EXPECT_EQ(lastDefault(), ui::No);
    EXPECT_EQ(w->msg->currentRow(), 1);       // back on the line

    prompts->expect(question, ui::No);
    key(Qt::Key_F5);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 0);

    prompts->expect(question, ui::Yes);
    prompts->expect("Do you want to Print", ui::No);
    w->cmdsave_Click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
    prompts->verifyAllShown();
}

// Esc on a reopened bill that was changed asks (No the default) and keeps the
// window; an unchanged stored bill closes without a word.
TEST_P(SalesCounterKeysTest, EscAsksOnlyWhenTheBillHasUnsavedChanges)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 56);
    open();
    pickItem("PCM500");
    key(Qt::Key_Return);
    type("2");
    key(Qt::Key_Return);
    prompts->expect("Do you want to Print", ui::No);
    key(Qt::Key_F5);
    const qint64 id = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    ASSERT_GT(id, 0);

    open("Sales", true, id);
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(prompts->texts().filter("middle of a transaction").isEmpty());

    open("Sales", true, id);
    w->gridController()->goTo(1, ColQty);
    ASSERT_EQ(focus(), w->txtfloat);
    type("5");
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::No);
    key(Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(lastDefault(), ui::No);
    // The Close button asks the same.
    prompts->expect("You are in the middle of a transaction. are you sure to close it now", ui::Yes);
    w->cmdClose->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem")), 2);
    prompts->verifyAllShown();
}

// A credit bill does not make the next counter bill a credit bill.
TEST_P(SalesCounterKeysTest, NextBillStartsAsCashAfterACreditBill)
{
    open();
    w->cboMOP->setCurrentIndex(1);
    ASSERT_EQ(w->cboMOP->currentText(), "Credit");
    w->gridController()->commit();
    prompts->expect("middle of a transaction", ui::Yes);
    w->close();
    prompts->clear();
    open();
    EXPECT_EQ(w->cboMOP->currentIndex(), 0);
}

// Enter on the empty customer box inside the main window: the customer list
// comes up in front of the bill with the focus in it.
TEST_P(SalesCounterKeysTest, CustomerListComesUpInFrontOfTheBill)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, StateID) "
            "VALUES (200, 'Customer C001', 'C001', 'CUSTOMER', 10, 32)");
    frmMDIMain::setEndProgramHandler([](int) {});
    auto main = std::make_unique<frmMDIMain>(nullptr, QDate(2025, 4, 11));
    main->resize(1280, 900);
    main->show();
    ASSERT_TRUE(uitest::activate(main.get()));
    db.exec("UPDATE tblItemMaster SET CategoryID = 1, mnfID = 1");
    masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();
    auto* bill = new frmOlvoSales;
    ASSERT_TRUE(bill->LoadWindow("Sales", false, 0, "", false));
    QMdiSubWindow* sub = main->addChildWindow(bill);
    sub->show();
    main->mdiArea()->setActiveSubWindow(sub);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(uitest::activate(main.get()));
        bill->txtParty->setFocus();
        ASSERT_EQ(focus(), bill->txtParty);
        key(round == 0 ? Qt::Key_Return : Qt::Key_F12);
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->widget(), parties);
        EXPECT_EQ(focus(), parties->customerList());
        key(Qt::Key_Escape);
        EXPECT_FALSE(parties->isVisible());
    }
    bill->setProperty("closeConfirmed", true);
    main.reset();
    frmMDIMain::setEndProgramHandler({});
}

// On a 1024x768 screen the bill fits the main area (about 1000 x 600 inside
// the frame): the window can be made that small, nothing scrolls sideways, and
// every box and button can be brought into view there.
TEST_P(SalesCounterKeysTest, BillFitsA1024By768Screen)
{
    open();
    EXPECT_LE(w->minimumSizeHint().width(), 1000);
    EXPECT_LE(w->minimumSizeHint().height(), 600);
    auto* scroll = w->findChild<QScrollArea*>("scrBill");
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), 1000);
    w->resize(1000, 600);
    QApplication::processEvents();
    for (QWidget* c : {static_cast<QWidget*>(w->cmdClose), static_cast<QWidget*>(w->cboPriceList),
                       static_cast<QWidget*>(w->cboSalesMan), static_cast<QWidget*>(w->cmdSave)}) {
        scroll->ensureWidgetVisible(c, 0, 0);
        QApplication::processEvents();
        const QRect r(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(r)) << c->objectName().toStdString();
    }
}

VARNOK_DB_TEST(SalesCounterKeysTest);
