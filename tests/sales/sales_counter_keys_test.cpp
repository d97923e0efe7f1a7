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
#include "support/WaitFor.h"
#include "support/DefaultRecorder.h"
#include "ui/UiHelpers.h"
#include "support/ShownWhole.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QMenuBar>
#include <QSet>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
            EXPECT_SOON(list->isVisible());
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_SOON(!list->isVisible());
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
// taxes are on 490, which the tax split shows; the taxable total is the 420
// billed, with the 70 of free goods taxed beside it.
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
    EXPECT_EQ(w->txtTaxableAmt->text(), "420.00");
    EXPECT_EQ(w->txtFreeGoods->text(), "70.00");
    const QString split = w->lblTaxSplit->text();
    EXPECT_TRUE(split.contains("490")) << split.toStdString();
    EXPECT_FALSE(split.contains("420")) << split.toStdString();
    EXPECT_TRUE(split.contains("29.4")) << split.toStdString();
    EXPECT_EQ(w->txtNetAmt->text(), "478.80");   // 420 + 29.40 + 29.40
}

// A price per unit with tax above the MRP is asked about once per line (not
// again at save for the same rate). No (the default) takes the focus to the
// rate where the rate can be typed; elsewhere the line is billed at its MRP.
TEST_P(SalesCounterKeysTest, RateAboveMrpIsAskedOncePerLine)
{
    addItem(1, "STRIP", 35);
    db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 35, 20, 30, 35);
    db.exec("UPDATE tblStock SET RateInclusive = 0");
    db.exec("UPDATE tblItemMaster SET RateInclusive = 0");
    const QString question = "The rate of Item STRIP (39.20 with tax) is above its MRP 35.00";
    struct Case { const char* name; bool rateEditable; int answer; const char* savedRate; };
    for (const Case& k : {Case{"Yes", false, ui::Yes, "35"}, Case{"No, rate typed", true, ui::No, "31"},
                          Case{"No, billed at the MRP", false, ui::No, "31.25"}}) {
        SCOPED_TRACE(k.name);
        db.exec("DELETE FROM tblSalesItem");
        db.exec("DELETE FROM tblSales");
        gSettings().gBlnEditSaleRate = k.rateEditable;
        open();
        pickItem("STRIP");
        key(Qt::Key_Return);
        ASSERT_EQ(w->msg->currentColumn(), ColQty);
        type("2");
        prompts->expect(question, k.answer);
        key(Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(prompts->shown().size(), 1u);
        EXPECT_EQ(lastDefault(), ui::No);
        EXPECT_EQ(w->msg->currentRow(), 1);
        if (k.answer == ui::No && k.rateEditable) {
            ASSERT_EQ(w->msg->currentColumn(), ColRate);
            ASSERT_EQ(focus(), w->txtfloat);
            type("31");
            key(Qt::Key_Return);
        }
        if (k.answer == ui::No && !k.rateEditable) {
            // 31.25 + 12% = 35.00, the MRP.
            EXPECT_EQ(cell(1, ColRate), "31.25");
            EXPECT_EQ(w->txtNetAmt->text(), "70.00");
        }
        // Leaving the line again and saving ask nothing more.
        w->gridController()->goTo(1, ColQty);
        key(Qt::Key_Return);
        prompts->expect("Do you want to Print", ui::No);
        key(Qt::Key_F5);
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Rate FROM tblSalesItem")), QString(k.savedRate).toDouble());
        EXPECT_TRUE(prompts->texts().filter("above its MRP").size() == 1) << prompts->texts().join("|").toStdString();
        prompts->verifyAllShown();
        prompts->clear();
    }
    gSettings().gBlnEditSaleRate = false;
}

// An item with cess billed at its MRP: the price the question shows holds
// every tax of the line, and No bills the line with its GST and cess at MRP ×
// quantity (AMOX250: 2 strips at 65.00 with 12 % GST and 2 % cess, 130.00).
TEST_P(SalesCounterKeysTest, BilledAtMrpTheCessIsWithinTheMrp)
{
    struct Case { const char* code; double mrp, cess; const char* qty; const char* question, *rate, *net; };
    const Case cases[] = {
        {"AMOX250", 65, 2, "2", "The rate of Item AMOX250 (74.10 with tax) is above its MRP 65.00", "57.02", "130.00"},
        {"COUGH100", 95, 1.5, "1", "The rate of Item COUGH100 (107.83 with tax) is above its MRP 95.00", "83.70",
         "95.00"},
    };
    gSettings().gBlnEditSaleRate = false;
    qint64 id = 0;
    for (const Case& k : cases) {
        ++id;
        addItem(id, k.code, k.mrp);
        db.exec("UPDATE tblItemMaster SET CessPer = ?, FloodCessPer = 0, RateInclusive = 0 WHERE ItemID = ?",
                {k.cess, id});
        addBatch(id, id, "B1", QDate(2027, 6, 30), 50, k.mrp, 20, 30, k.mrp);
    }
    db.exec("UPDATE tblStock SET RateInclusive = 0");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        db.exec("DELETE FROM tblSalesItem");
        db.exec("DELETE FROM tblSales");
        open();
        pickItem(k.code);
        key(Qt::Key_Return);
        ASSERT_EQ(w->msg->currentColumn(), ColQty);
        type(k.qty);
        prompts->expect(k.question, ui::No);
        key(Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(prompts->shown().size(), 1u) << prompts->texts().join("|").toStdString();
        EXPECT_EQ(cell(1, ColRate), k.rate);
        EXPECT_EQ(cell(1, ColNet), k.net);
        EXPECT_EQ(w->txtNetAmt->text(), k.net);
        prompts->expect("Do you want to Print", ui::No);
        key(Qt::Key_F5);
        ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Amount FROM tblSalesItem")), QString(k.net).toDouble());
        prompts->verifyAllShown();
        prompts->clear();
    }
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

// A letter or F12 in the empty customer box inside the main window: the
// customer list comes up in front of the bill with the focus in it.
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
        if (round == 0) type("C"); else key(Qt::Key_F12);
        auto* parties = masters::frmLedgerSubWindow::instance();
        ASSERT_TRUE(parties->isVisible());
        QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->widget(), parties);
        // A letter goes on into the list's search box; F12 starts in the list.
        if (round == 0) {
            EXPECT_EQ(focus(), parties->searchBox());
            EXPECT_EQ(parties->searchBox()->text(), "C");
        } else {
            EXPECT_EQ(focus(), parties->customerList());
        }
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
    // Each list of the header shows the entry a new bill opens with whole.
    for (QComboBox* c : {w->cboMOP, w->cboTaxMode, w->cboPriceList, w->cboTaxType, w->cboBillType})
        EXPECT_TRUE(testsupport::comboShowsWhole(c)) << c->objectName().toStdString() << ": " << c->currentText().toStdString();
}

// Enter on the empty customer box of a cash bill goes on to the lines: the
// item code typed next lands in the line, not in the customer list, and the
// bill stays a local counter bill (general customer, CGST + SGST, no IGST).
TEST_P(SalesCounterKeysTest, EnterOnEmptyCustomerGoesToTheLines)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, StateID, Fax) "
            "VALUES (200, 'Partner Pharma', 'PARTNER', 'CUSTOMER', 10, 29, '29ABCDE1234F1Z5')");
    addItem(1, "PARA");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 56);
    open();
    ASSERT_EQ(focus(), w->dtpVchDate);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), w->txtParty);
    key(Qt::Key_Return);
    EXPECT_FALSE(masters::frmLedgerSubWindow::instance()->isVisible());
    ASSERT_EQ(focus(), w->cbo);
    EXPECT_EQ(w->msg->currentRow(), 1);
    type("PAR");
    ASSERT_TRUE(masters::frmSubWindow::instance()->isVisible());
    EXPECT_FALSE(masters::frmLedgerSubWindow::instance()->isVisible());
    type("A");
    key(Qt::Key_Return);
    uitest::activate(w);
    ASSERT_EQ(focus(), w->cboSubFloat);
    key(Qt::Key_Return);
    type("2");
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, ColItemCode), "PARA");
    EXPECT_EQ(w->partyId(), 100);
    EXPECT_EQ(w->txtParty->text(), "");
    EXPECT_EQ(w->TXTINTERSTATE->text(), "INTRA STATE");
    prompts->expect("Do you want to Print", ui::No);
    key(Qt::Key_F5);
    const auto r = db.rows("SELECT LedgerID, IGSTTotal, CGSTTotal FROM tblSales");
    ASSERT_EQ(r.size(), 1u) << prompts->last().toStdString();
    EXPECT_EQ(db::toInt(r.front()[0]), 100);
    EXPECT_DOUBLE_EQ(db::toDouble(r.front()[1]), 0);
    EXPECT_GT(db::toDouble(r.front()[2]), 0);
    prompts->verifyAllShown();
}

// A customer without a GSTIN shows an empty GSTIN, not "0". On a bill
// without lines the party list leaves no editor floating over the grid.
TEST_P(SalesCounterKeysTest, CustomerWithoutGstinShowsNoGstin)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, StateID) "
            "VALUES (200, 'Customer C001', 'C001', 'CUSTOMER', 10, 32)");
    open();
    w->txtParty->setFocus();
    ASSERT_EQ(focus(), w->txtParty);
    key(Qt::Key_F12);
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    for (int c = 0; c < w->msg->columnCount(); ++c)
        if (QWidget* editor = w->gridController()->editor(c)) {
            EXPECT_FALSE(editor->isVisible()) << c;
        }
    type("C001");
    EXPECT_SOON_EQ(parties->selectedLedgerId(), 200);
    key(Qt::Key_Return);
    uitest::activate(w);
    ASSERT_EQ(w->partyId(), 200);
    EXPECT_EQ(w->txtpartyGSTN->text(), "");
    EXPECT_EQ(w->cboTaxType->currentText(), "GSTR1 B2CS");
    for (int c = 0; c < w->msg->columnCount(); ++c)
        if (QWidget* editor = w->gridController()->editor(c)) {
            EXPECT_FALSE(editor->isVisible()) << c;
        }
}

// No Alt key of the bill shadows a menu of the main window, no two controls
// share one, and the boxes that had a key keep one.
TEST_P(SalesCounterKeysTest, AltKeysLeaveTheMenusAlone)
{
    frmMDIMain::setEndProgramHandler([](int) {});
    auto main = std::make_unique<frmMDIMain>(nullptr, QDate(2025, 4, 11));
    QSet<QChar> menuKeys;
    for (QAction* a : main->menuBar()->actions()) {
        const int amp = a->text().indexOf('&');
        if (amp >= 0 && amp + 1 < a->text().size()) menuKeys.insert(a->text().at(amp + 1).toUpper());
    }
    ASSERT_GE(menuKeys.size(), 8);
    main.reset();
    frmMDIMain::setEndProgramHandler({});
    open();
    auto keyOf = [](const QString& text) -> QChar {
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != '&') continue;
            if (text.at(i + 1) == '&') { ++i; continue; }
            return text.at(i + 1).toUpper();
        }
        return {};
    };
    QMap<QChar, QString> owners;
    QMap<QString, QChar> keyOfBuddy;
    auto note = [&](const QString& owner, const QString& text) {
        const QChar k = keyOf(text);
        if (k.isNull()) return;
        EXPECT_FALSE(menuKeys.contains(k)) << "Alt+" << QString(k).toStdString() << " of " << owner.toStdString();
        EXPECT_FALSE(owners.contains(k)) << "Alt+" << QString(k).toStdString() << " of " << owner.toStdString()
                                         << " and " << owners.value(k).toStdString();
        owners.insert(k, owner);
    };
    for (QLabel* l : w->findChildren<QLabel*>()) {
        note(l->text(), l->text());
        if (l->buddy()) keyOfBuddy.insert(l->buddy()->objectName(), keyOf(l->text()));
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) note(b->objectName(), b->text());
    for (const char* box : {"txtVchNo", "cboMOP", "cboTaxMode", "cboTaxType", "cboSalesMan", "txtNarration",
                            "txtDiscPer", "txtRoundOff", "txtCashDiscPer", "txtCashDisc", "txtOtherExp",
                            "txtCreditNote"})
        EXPECT_FALSE(keyOfBuddy.value(box).isNull()) << box << " has no key";
    EXPECT_TRUE(w->chkPetty->toolTip().contains("F11"));
    // The figures below the lines are reached by their keys from the lines.
    const struct {
        Qt::Key key;
        QLineEdit* box;
    } figures[] = {{Qt::Key_G, w->txtCashDiscPer}, {Qt::Key_K, w->txtCashDisc}, {Qt::Key_J, w->txtOtherExp},
                   {Qt::Key_Q, w->txtCreditNote}};
    for (const auto& f : figures) {
        SCOPED_TRACE(f.box->objectName().toStdString());
        EXPECT_EQ(QString(keyOfBuddy.value(f.box->objectName())), QKeySequence(f.key).toString());
        w->FocusTolastRow();
        ASSERT_EQ(focus(), w->cbo);
        key(f.key, Qt::AltModifier);
        EXPECT_EQ(focus(), f.box);
    }
}

// Tab goes round the bill through what can be seen: from the last button on
// to the date, not to the page's scroll area, which shows no focus.
TEST_P(SalesCounterKeysTest, TabFromTheLastButtonGoesToTheDate)
{
    open();
    w->cmdClose->setFocus();
    ASSERT_EQ(focus(), w->cmdClose);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), w->dtpVchDate) << (focus() ? focus()->objectName().toStdString() : "none");
}

// F9 takes the focus to the lines' first item cell also from the grid
// itself, which holds the focus with no cell open when its current cell is
// one nobody types into (the item's name).
TEST_P(SalesCounterKeysTest, F9ReachesTheLinesFromTheGridItself)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 56);
    open();
    pickItem("PCM500");
    key(Qt::Key_Return);
    type("2");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    w->gridController()->goTo(1, ColItemName);
    ASSERT_EQ(focus(), w->msg);
    key(Qt::Key_F9);
    EXPECT_EQ(focus(), w->cbo);
    EXPECT_EQ(w->msg->currentRow(), 1);
    EXPECT_EQ(w->msg->currentColumn(), int(ColItemCode));
    EXPECT_EQ(cell(1, ColItemCode), "PCM500");
    EXPECT_DOUBLE_EQ(w->lines().value(1, ColQty), 2);
    w->setProperty("closeConfirmed", true);
}

// At 1024x768 the figures below the lines show whole on a wholesale bill:
// a cut leading digit of the bill amount would read as another amount.
TEST_P(SalesCounterKeysTest, FiguresShowWholeOnALargeBillAt1024)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100000, 56);
    open();
    w->resize(1000, 600);
    pickItem("PCM500");
    key(Qt::Key_Return);
    type("20000");   // 20000 x 56: Rs 11,20,000.00
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(w->txtBillAmount->text(), "1120000.00");
    for (QLabel* l : {w->txtGrossAmount, w->txtAmount, w->txtNetAmt, w->txtBalance, w->txtTaxableAmt,
                      w->txtTaxAmount, w->txtTotQty, w->txtCGSTTot, w->txtSGSTTot, w->txtBillAmount})
        EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()))
            << l->objectName().toStdString() << " '" << l->text().toStdString() << "'";
    auto* scroll = w->findChild<QScrollArea*>("scrBill");
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), 1000);
    // The next bill starts from the figures' own width again.
    w->setProperty("closeConfirmed", true);
    w->newEntry();
    EXPECT_EQ(w->txtBillAmount->minimumWidth(), kFigureWidth);
}

// F10 takes the focus to the date, as the date's caption "Date[F10]:" says:
// from a quantity being typed, which is kept, and inside the main window from
// a header box, where the main window's menus stay shut.
TEST_P(SalesCounterKeysTest, F10GoesToTheDateAndKeepsWhatWasTyped)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 56);
    open();
    pickItem("PCM500");
    key(Qt::Key_Return);
    ASSERT_EQ(w->msg->currentColumn(), ColQty);
    type("7");
    key(Qt::Key_F10);
    EXPECT_EQ(focus(), w->dtpVchDate);
    EXPECT_DOUBLE_EQ(w->lines().value(1, ColQty), 7);
    EXPECT_EQ(w->txtTotQty->text(), "7.00");
    w->setProperty("closeConfirmed", true);

    frmMDIMain::setEndProgramHandler([](int) {});
    auto main = std::make_unique<frmMDIMain>(nullptr, QDate(2025, 4, 11));
    main->resize(1024, 768);
    main->show();
    ASSERT_TRUE(uitest::activate(main.get()));
    auto* bill = new frmOlvoSales;
    ASSERT_TRUE(bill->LoadWindow("Sales", false, 0, "", false));
    QMdiSubWindow* sub = main->addChildWindow(bill);
    sub->show();
    main->mdiArea()->setActiveSubWindow(sub);
    ASSERT_TRUE(uitest::activate(main.get()));
    bill->txtNarration->setFocus();
    ASSERT_EQ(focus(), bill->txtNarration);
    key(Qt::Key_F10);
    EXPECT_EQ(focus(), bill->dtpVchDate);
    EXPECT_EQ(main->menuBar()->activeAction(), nullptr);
    bill->setProperty("closeConfirmed", true);
    main.reset();
    frmMDIMain::setEndProgramHandler({});
}

// At 1024x768 the bill's grid shows the columns a counter reads, each wide
// enough for its heading and its figures (an expiry in the widest month
// among them); none is squeezed.
TEST_P(SalesCounterKeysTest, GridHeadingsReadableAt1024)
{
    addItem(1, "PCM500");
    addBatch(1, 1, "B1", QDate(2027, 5, 31), 500, 1234.5, 20, 30, 1500);
    open();
    w->resize(1000, 600);
    QApplication::processEvents();
    pickItem("PCM500");
    key(Qt::Key_Return);
    type("100");
    key(Qt::Key_Return);
    w->hide();
    w->show();
    w->resize(1000, 600);
    QApplication::processEvents();
    const QFontMetrics fm(w->msg->font());
    int shown = 0, total = 0;
    for (int c = 0; c < ColCount; ++c) {
        if (w->msg->columnWidth(c) == 0) continue;
        ++shown;
        total += w->msg->columnWidth(c);
        for (int r : {0, 1}) {
            const QString t = w->lines().cell(r, c);
            EXPECT_GE(w->msg->columnWidth(c), fm.horizontalAdvance(t) + 6)
                << "column " << c << " '" << t.toStdString() << "'";
        }
    }
    EXPECT_GE(shown, 12);
    for (int c : {ColItemCode, ColItemName, ColBatch, ColExpiry, ColQty, ColFree, ColRate, ColMrp, ColNet})
        EXPECT_GT(w->msg->columnWidth(c), 0) << c;
    EXPECT_LE(total, w->msg->viewport()->width()) << "the lines scroll sideways";
}

// A bill reopened from the day's list: the payment box has the focus with its
// list closed, so the next keys are not taken by it.
TEST_P(SalesCounterKeysTest, ReopenedBillLeavesThePaymentListClosed)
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
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    uitest::activate(w);
    w->txtParty->setFocus();
    ASSERT_NE(focus(), nullptr);
    key(Qt::Key_F3);
    ASSERT_TRUE(w->lstBillNos->isVisible());
    ASSERT_EQ(focus(), w->lstBillNos);
    key(Qt::Key_Down);
    ASSERT_TRUE(w->mblnEditMode);
    ASSERT_EQ(focus(), w->lstBillNos);
    key(Qt::Key_Return);
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(focus(), w->cboMOP);
    EXPECT_FALSE(w->cboMOP->view()->isVisible());
    EXPECT_TRUE(w->mblnEditMode);
}

VARNOK_DB_TEST(SalesCounterKeysTest);
