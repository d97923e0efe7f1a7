// The party and account windows driven through their controls.

#include "core/Globals.h"
#include "core/shell/WindowRegistry.h"
#include "masters/Masters.h"
#include "masters/parties/AccountLogic.h"
#include "masters/parties/frmAssetRegister.h"
#include "masters/parties/frmCustomer.h"
#include "masters/parties/frmLedger.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "masters/parties/frmPriceListColumnar.h"
#include "support/DbTest.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace masters;

namespace {

// Drives the customer, ledger, price and asset windows through their controls and keys, then
// checks the rows stored in the database, the last prompt and the state left on screen. A test
// that needs a window gets it from the shell registry by class name, so the windows have to be
// registered in the set-up before a test body runs. Controls are then looked up inside it by
// object name. The picker is one shared instance instead of a window opened per test, so the test
// that reads it reloads it first.
class PartyWindowsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base set-up only leaves that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gLogin().gAppDate = QDate(2024, 6, 30);
        // The registry is reached through free functions and is not part of the fixture, so
        // entries of an earlier test could still be in it.
        shell::clearRegistry();
        masters::registerPartyWindows();
    }
    void TearDown() override {
        // GoogleTest calls this after a skipped set-up too, so it has to work when nothing was
        // registered.
        shell::clearRegistry();
        DbTest::TearDown();
    }
    // The object name and the type must both match. A miss is recorded as a failure with the name,
    // but null is still returned, because a function with a result cannot use ASSERT.
    template <typename T>
    T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The window is made without a parent, so the caller owns it and holds it in a unique_ptr. An
    // unregistered class is recorded as a failure and gives null, which callers stop on with
    // ASSERT_NE.
    QWidget* open(const QString& cls, shell::WindowRequest req = {}) {
        const shell::WindowFactory* f = shell::windowFactory(cls);
        EXPECT_NE(f, nullptr) << cls.toStdString();
        return f ? (*f)(req, nullptr) : nullptr;
    }
};

TEST_P(PartyWindowsTest, EveryWindowIsRegistered) {
    for (const char* cls : {"frmLedgerSubWindow", "frmCustomer", "frmLedger", "frmEmployee", "frmAccountGroup",
                            "frmAssetRegister", "frmPriceList", "frmPriceListColumnar"})
        EXPECT_TRUE(shell::hasWindow(cls)) << cls;
    // Commands have their own lookup beside the windows, so this name is not covered by the loop.
    EXPECT_TRUE(shell::hasCommand("PreloadPartyPicker"));
}

TEST_P(PartyWindowsTest, CustomerWindowSavesAndUpdatesThePicker) {
    // Loads the shared picker from this test's database, so that the row found later can only have
    // come from the save.
    frmLedgerSubWindow::instance()->cmdREfresh_Click();
    std::unique_ptr<QWidget> w(open("frmCustomer"));
    ASSERT_NE(w, nullptr);
    child<QLineEdit>(w.get(), "txtAliasName")->setText("ANU MEDICALS");
    child<QLineEdit>(w.get(), "txtLedgerName")->setText("C-ANU");
    child<QLineEdit>(w.get(), "txtOpeningBalance")->setText("250");
    ASSERT_TRUE(static_cast<frmCustomer*>(w.get())->save());
    // save() reports only success or failure, so the new id is read back by alias and then used to
    // find the picker row.
    const QVariant lid = db.scalar("SELECT LID FROM tblLedger WHERE LAliasName = 'ANU MEDICALS'");
    ASSERT_TRUE(lid.isValid());
    QTreeWidgetItem* row = frmLedgerSubWindow::instance()->rowFor(true, lid.toLongLong());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), "C-ANU");
    EXPECT_EQ(row->text(1), "ANU MEDICALS");
    // Ready for the next customer.
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtAliasName")->text(), "");

    // The same name again is refused and the name box keeps the text.
    child<QLineEdit>(w.get(), "txtAliasName")->setText("ANU MEDICALS");
    // The code differs from the saved one, so the refusal can only come from the repeated alias.
    child<QLineEdit>(w.get(), "txtLedgerName")->setText("C-ANU2");
    EXPECT_FALSE(static_cast<frmCustomer*>(w.get())->save());
    EXPECT_EQ(prompts->last(), "Ledger with Same Alias Name Already Exists.Choose another one to Continue");
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtAliasName")->text(), "ANU MEDICALS");
}

// A new customer starts in the company's own state, so that its bills are
// local (CGST + SGST) until another state is chosen; so does the next one.
TEST_P(PartyWindowsTest, NewCustomerStartsInTheCompanysState) {
    // Set before the window is opened, because the preselected state is checked before anything is
    // typed.
    gSettings().gStateCode = 32;
    std::unique_ptr<QWidget> w(open("frmCustomer"));
    ASSERT_NE(w, nullptr);
    auto* state = child<QComboBox>(w.get(), "cboSTATECode");
    // With a single state in the list, the check below for an index other than 0 could not hold.
    ASSERT_GT(state->count(), 1);
    EXPECT_EQ(state->currentData().toInt(), 32);
    EXPECT_NE(state->currentIndex(), 0);   // not merely the first state by name
    w->show();
    child<QLineEdit>(w.get(), "txtAliasName")->setFocus();
    QTest::keyClicks(child<QLineEdit>(w.get(), "txtAliasName"), "LOCAL MEDICALS");
    child<QLineEdit>(w.get(), "txtLedgerName")->setText("C-LOC");
    // The key goes to the window itself and not to a box, so F5 has to work at window level.
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(db::toInt(db.scalar("SELECT StateID FROM tblLedger WHERE LAliasName = 'LOCAL MEDICALS'")), 32)
        << prompts->last().toStdString();
    // The save has reset the form by now, so this is the starting state of the next customer.
    EXPECT_EQ(state->currentData().toInt(), 32);
}

TEST_P(PartyWindowsTest, SupplierLayoutLocksTheGroupAndStoresManufacturers) {
    // Three manufacturers are listed but only two get ticked; the third shows that unticked ones
    // stay out of the stored ids.
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfCode, MnfName) VALUES (4, 'CIP', 'CIPLA'), (17, 'SUN', 'SUN PHARMA'), (20, 'ZY', 'ZYDUS')");
    shell::WindowRequest req;
    // Opened with this key, the window offers that one group and disables the box.
    req.key = "Supplier";
    req.flag = false;
    std::unique_ptr<QWidget> w(open("frmLedger", req));
    ASSERT_NE(w, nullptr);
    auto* grp = child<QComboBox>(w.get(), "cboAccountGroup");
    EXPECT_EQ(grp->count(), 1);
    EXPECT_EQ(grp->currentText(), "Supplier");
    EXPECT_EQ(grp->currentData().toInt(), 11);
    EXPECT_FALSE(grp->isEnabled());
    EXPECT_EQ(w->windowTitle(), "Supplier");
    auto* mnf = child<QListWidget>(w.get(), "lstManufacturer");
    ASSERT_EQ(mnf->count(), 3);
    mnf->item(0)->setCheckState(Qt::Checked);
    mnf->item(1)->setCheckState(Qt::Checked);
    child<QLineEdit>(w.get(), "txtAliasName")->setText("PHARMA DIST");
    ASSERT_TRUE(static_cast<frmLedger*>(w.get())->save());
    // The ticked ids are joined in list order and closed with -1: rows 0 and 1 give 4 and 17, and
    // 20 is absent.
    EXPECT_EQ(db::toText(db.scalar("SELECT MnfIds FROM tblLedger WHERE LAliasName = 'PHARMA DIST'")), "4,17,-1");
    EXPECT_EQ(db::toText(db.scalar("SELECT GroupName FROM tblLedger WHERE LAliasName = 'PHARMA DIST'")), "Supplier");

    // The general layout lists every group again.
    auto* lw = static_cast<frmLedger*>(w.get());
    // grp is used again without a new lookup, so LoadWindow must refill the same combo box and not
    // replace it.
    ASSERT_TRUE(lw->LoadWindow(0, false, true));
    EXPECT_GT(grp->count(), 9);
}

// A new customer starts in its required Code No; a save without it names the
// box and puts the focus there; nothing of the previous customer or supplier
// (licences, manufacturer ticks) carries into the next new one.
TEST_P(PartyWindowsTest, NextNewPartyStartsCleanInItsRequiredBox) {
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfCode, MnfName) VALUES (4, 'CIP', 'CIPLA'), (17, 'SUN', 'SUN PHARMA')");
    std::unique_ptr<QWidget> w(open("frmCustomer"));
    ASSERT_NE(w, nullptr);
    w->show();
    // Focus is only reported for an active window, so the window is activated and its events
    // processed before focusWidget is compared.
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    auto* code = child<QLineEdit>(w.get(), "txtLedgerName");
    auto* name = child<QLineEdit>(w.get(), "txtAliasName");
    auto* dl = child<QPlainTextEdit>(w.get(), "txtDlNos");
    EXPECT_EQ(QApplication::focusWidget(), code);
    name->setText("ANU MEDICALS");
    dl->setPlainText("20B-123/KL\n21B-456/KL");
    code->clear();
    // The focus is moved away from the code box first; otherwise finding it there after the
    // refused save would prove nothing.
    name->setFocus();
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(prompts->last(), "Required fields are not filled properly, Can't Save now\nPlease enter Code No");
    EXPECT_EQ(QApplication::focusWidget(), code);
    code->setText("C-ANU");
    // Only the code was filled in again, so this save also shows that the refused one kept the
    // name and the licences.
    QTest::keyClick(w.get(), Qt::Key_F5);
    ASSERT_EQ(db::toText(db.scalar("SELECT DlNos FROM tblLedger WHERE LAliasName = 'ANU MEDICALS'")),
              "20B-123/KL\n21B-456/KL") << prompts->last().toStdString();
    EXPECT_EQ(dl->toPlainText(), "");
    EXPECT_EQ(QApplication::focusWidget(), code);
    name->setText("BINU STORES");
    code->setText("C-BINU");
    QTest::keyClick(w.get(), Qt::Key_F5);
    // The licence box was not touched for this customer, so an empty value shows that nothing was
    // carried over into the stored row either.
    EXPECT_EQ(db::toText(db.scalar("SELECT DlNos FROM tblLedger WHERE LAliasName = 'BINU STORES'")), "");
    // Destroys the customer window; code, name and dl point into it and must not be used from here
    // on.
    w.reset();

    shell::WindowRequest req;
    req.key = "Supplier";
    req.flag = false;
    std::unique_ptr<QWidget> s(open("frmLedger", req));
    ASSERT_NE(s, nullptr);
    auto* mnf = child<QListWidget>(s.get(), "lstManufacturer");
    ASSERT_EQ(mnf->count(), 2);
    mnf->item(1)->setCheckState(Qt::Checked);
    child<QPlainTextEdit>(s.get(), "txtDlNos")->setPlainText("20B-9/KL");
    child<QLineEdit>(s.get(), "txtAliasName")->setText("PHARMA DIST");
    ASSERT_TRUE(static_cast<frmLedger*>(s.get())->save());
    EXPECT_EQ(db::toText(db.scalar("SELECT MnfIds FROM tblLedger WHERE LAliasName = 'PHARMA DIST'")), "17,-1");
    for (int i = 0; i < mnf->count(); ++i) EXPECT_EQ(mnf->item(i)->checkState(), Qt::Unchecked) << i;
    EXPECT_EQ(child<QPlainTextEdit>(s.get(), "txtDlNos")->toPlainText(), "");
    child<QLineEdit>(s.get(), "txtAliasName")->setText("SECOND DIST");
    ASSERT_TRUE(static_cast<frmLedger*>(s.get())->save());
    // With no ticks the stored list is empty, without even the closing -1. COALESCE lets NULL and
    // empty text both pass.
    EXPECT_EQ(db::toText(db.scalar("SELECT COALESCE(MnfIds, '') FROM tblLedger WHERE LAliasName = 'SECOND DIST'")), "");
    EXPECT_EQ(db::toText(db.scalar("SELECT COALESCE(DlNos, '') FROM tblLedger WHERE LAliasName = 'SECOND DIST'")), "");
}

TEST_P(PartyWindowsTest, PriceUpdaterHeadingsAndZeroCellDeletesTheRow) {
    PriceListInput retail;
    retail.name = "RETAIL";
    retail.calculationType = "BasedonSRate";
    retail.showAsDiscount = true;
    const qint64 rid = savePriceList(db, retail, false);
    ASSERT_GT(rid, 0);
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, SRate, PRate) VALUES "
            "(1, 'A1', 'ASPIRIN', 10, 9, 7)");
    // Stored directly, so that the zero typed later has an existing row to delete.
    db.exec("INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID, SrPercent) VALUES (?, 'RETAIL', 1, 1, 5)",
            {rid});
    std::unique_ptr<QWidget> w(open("frmPriceListColumnar"));
    ASSERT_NE(w, nullptr);
    auto* f = static_cast<frmPriceListColumnar*>(w.get());
    ASSERT_TRUE(f->showItems());
    QTableWidget* g = f->grid();
    // Seven fixed columns, 0 to 6, come before one column for each price list, so the only list
    // here is column 7.
    ASSERT_EQ(g->columnCount(), 8);
    EXPECT_EQ(g->horizontalHeaderItem(7)->text(), "RETAIL-[%]-S-D");
    // One item gives two rows, as the grid keeps one row beyond the items; that row is the one
    // left after the save.
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(0, 7)->text(), "5");
    // The floating box sits on the first list cell; typing there writes the cell.
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->currentColumn(), 7);
    // The grid cell is not set here: save() has to take the value from the floating box. Zero
    // removes the stored price and is not kept as a price of 0.
    f->floatBox()->setText("0");
    ASSERT_TRUE(f->save());
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID = 1", {rid})), 0);
    EXPECT_EQ(g->rowCount(), 1);  // emptied after the save
}

// By keys alone: Show Items lists the items and leaves the keys in the first
// list cell, so that prices typed at once are kept (Enter moves on, Down carries
// a value down the column) and F5 saves them. Every button has its Alt letter.
TEST_P(PartyWindowsTest, PriceUpdaterTakesTypedPricesAfterShowItemsByKeys) {
    PriceListInput retail;
    retail.name = "RETAIL";
    retail.calculationType = "BasedonSRate";
    const qint64 rid = savePriceList(db, retail, false);
    PriceListInput trade;
    trade.name = "TRADE";
    trade.calculationType = "BasedonSRate";
    // RETAIL keeps the default kind and its value is read from SrPercent, while this list holds a
    // plain price, read from PLSrate.
    trade.percentage = false;
    const qint64 tid = savePriceList(db, trade, false);
    ASSERT_GT(rid, 0);
    ASSERT_GT(tid, 0);
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, SRate, PRate) VALUES "
            "(1, 'A1', 'ASPIRIN', 10, 9, 7), (2, 'B1', 'BETADINE', 50, 45, 40)");
    std::unique_ptr<QWidget> w(open("frmPriceListColumnar"));
    ASSERT_NE(w, nullptr);
    auto* f = static_cast<frmPriceListColumnar*>(w.get());
    w->show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    QStringList letters;
    for (const char* name : {"cmdShowItems", "cmdSave", "CmdClose", "cmdExcel", "cmdPriceList"}) {
        const QKeySequence k = QKeySequence::mnemonic(child<QPushButton>(w.get(), name)->text());
        EXPECT_FALSE(k.isEmpty()) << name;
        letters << k.toString();
    }
    // Two buttons sharing a letter would leave fewer than five entries.
    letters.removeDuplicates();
    EXPECT_EQ(letters.size(), 5) << letters.join(" ").toStdString();

    child<QPushButton>(w.get(), "cmdShowItems")->setFocus();
    // Space presses the focused button, so the list is filled without the mouse.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    QTableWidget* g = f->grid();
    ASSERT_EQ(g->rowCount(), 3);
    ASSERT_EQ(g->columnCount(), 9);
    EXPECT_EQ(QApplication::focusWidget(), f->floatBox());
    // Looks up the focused widget on every call, so the typing follows wherever Enter or Down has
    // put the focus.
    const auto type = [&](const char* keys) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
    };
    // Row 1: both lists typed, in the order of the columns (5 % in RETAIL,
    // 12.50 in TRADE, which is carried down to row 2).
    const bool retailFirst = g->horizontalHeaderItem(7)->text().startsWith("RETAIL");
    // The keystrokes below depend on this order: 5 goes into column 7 and, after Enter, 12.5 into
    // column 8.
    ASSERT_TRUE(retailFirst);
    type("5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    type("12.5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // carried down to row 2
    EXPECT_EQ(QApplication::focusWidget(), f->floatBox());
    QTest::keyClick(w.get(), Qt::Key_F5);
    // The column name is put into the text because SQL placeholders can stand only for values; the
    // two ids are bound.
    const auto stored = [&](qint64 plid, int item, const char* column) {
        return db::toDouble(db.scalar(QStringLiteral("SELECT %1 FROM tblPriceList WHERE PLID = ? AND ItemID = ?")
                                          .arg(QLatin1String(column)),
                                      {plid, item}));
    };
    EXPECT_DOUBLE_EQ(stored(rid, 1, "SrPercent"), 5);
    EXPECT_DOUBLE_EQ(stored(tid, 1, "PLSrate"), 12.5);
    EXPECT_DOUBLE_EQ(stored(tid, 2, "PLSrate"), 12.5);
    // The RETAIL cell of item 2 was never filled, so no row may be stored for it.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID = 2", {rid})), 0);
}

TEST_P(PartyWindowsTest, AssetRegisterWithoutFixedAssetLedgers) {
    // Leaves no group of the fixed asset kind, so the window finds no ledger to offer.
    db.exec("UPDATE tblAccountGroup SET Nature = 'Current Asset' WHERE Nature = 'Fixed Asset'");
    std::unique_ptr<QWidget> w(open("frmAssetRegister"));
    ASSERT_NE(w, nullptr);
    auto* cbo = child<QComboBox>(w.get(), "cboLedger");
    EXPECT_EQ(cbo->itemText(0), "<NO ASSETS>");
    // The placeholder is in the list but not selected, and the save below is refused for want of a
    // selection.
    EXPECT_EQ(cbo->currentIndex(), -1);
    EXPECT_FALSE(static_cast<frmAssetRegister*>(w.get())->save());
    EXPECT_EQ(prompts->last(), "Asset Ledger is not selected Properly");
}

} // namespace

// TEST_P bodies run only for the parameters of an instantiation, which has to name this fixture.
VARNOK_DB_TEST(PartyWindowsTest);
