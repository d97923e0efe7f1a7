// The purchase report selector's window: opened from the window registry as
// the menu does, the date type, a kind's filters, a refusal with the focus in
// the box, the supplier picker and a report window from Show.

#include "PurchaseFixture.h"
#include "core/shell/WindowRegistry.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/PartyWindows.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "reports/Register.h"
#include "reports/purchasesel/frmPurchaseReport.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"
#include "support/TopWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using reports::purchasesel::frmPurchaseReport;

namespace {

// Adds the real window to the company of the base fixture. Each test gets a new one, made by the
// registered factory instead of its constructor, so the registration is tested along with it.
class PurchaseReportWindowTest : public PurchaseSelectorTest {
protected:
    void SetUp() override {
        PurchaseSelectorTest::SetUp();
        if (IsSkipped()) return;
        // The registry outlives a single test, so it is emptied before the windows are registered
        // and again at the end.
        shell::clearRegistry();
        reportwindow::registerWindows();
        reports::registerWindows();
        const shell::WindowFactory* f = shell::windowFactory("frmPurchaseReport");
        ASSERT_NE(f, nullptr);
        // The cast gives null if the name is registered to another class, and the assertion then
        // ends SetUp before the window is used.
        w = qobject_cast<frmPurchaseReport*>((*f)(shell::WindowRequest{}, nullptr));
        ASSERT_NE(w.data(), nullptr);
        w->show();
        // The focus checks need a window that is really on screen, so the tests wait for it here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // Also runs after a skipped or failed SetUp, when w may be null; deleting null does nothing.
    // The windows go before the base class takes down what they were built on.
    void TearDown() override {
        // The pickers are single shared windows. Asking exists() first leaves them alone in tests
        // that never opened one, and hiding them keeps the next test from finding one open.
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) masters::frmLedgerSubWindow::instance()->hide();
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        testsupport::deleteTopWindows<reportwindow::frmAccDisplay>();
        delete w.data();
        shell::clearRegistry();
        PurchaseSelectorTest::TearDown();
    }
    // A QPointer turns null when the window is destroyed elsewhere, so TearDown cannot delete it
    // twice.
    QPointer<frmPurchaseReport> w;
};

TEST_P(PurchaseReportWindowTest, OpensOnTheDayBookWithTheDateType)
{
    EXPECT_EQ(w->objectName(), "frmPurchaseReport");
    EXPECT_EQ(w->windowTitle(), "Purchase Report");
    EXPECT_EQ(w->currentKey(), "Purchase DayBook");
    // The tree shows a shorter text than the key the window works with, so both are checked.
    EXPECT_EQ(w->tree()->currentItem()->text(0), "DayBook");
    QComboBox* type = w->combo("cboDateType");
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->isEditable());
    EXPECT_EQ(type->count(), 2);
    EXPECT_EQ(type->currentText(), "Invoice Date");
    EXPECT_FALSE(type->isHidden());
    EXPECT_EQ(w->label("lblDateType")->text(), "&Date Type:");
    EXPECT_TRUE(w->combo("cboVchType")->isHidden());
    EXPECT_TRUE(w->combo("cboCategory")->isHidden());
    EXPECT_TRUE(w->itemBox()->isHidden());
    EXPECT_TRUE(w->findChild<QWidget*>("lstSelect")->isHidden());

    // A kind shows its list; the date type keeps the user's choice.
    type->setCurrentIndex(1);
    w->selectNode("Manufacturer Wise Summary");
    EXPECT_FALSE(w->combo("cboVchType")->isHidden());
    EXPECT_EQ(w->label("LBLvCHtYPE")->text(), "Manufacturer:");
    EXPECT_EQ(w->combo("cboVchType")->currentText(), "<All>");
    EXPECT_EQ(type->currentText(), "Stock Date");
    QTest::keyClick(w, Qt::Key_F9);
    EXPECT_EQ(QApplication::focusWidget(), w->tree());
}

TEST_P(PurchaseReportWindowTest, EmptyItemBoxRefusesWithTheFocusInTheBox)
{
    w->selectNode("Purchase Item wise");
    EXPECT_FALSE(w->itemBox()->isHidden());
    EXPECT_EQ(w->label("lblitem")->text(), "Item &Name");
    // Announced before the click, because the message comes up while cmdShow_Click is still
    // running.
    prompts->expect("Select an item");
    w->cmdShow_Click();
    prompts->verifyAllShown();
    EXPECT_EQ(int(prompts->shown().back().icon), int(ui::Icon::Information));
    EXPECT_EQ(QApplication::focusWidget(), w->itemBox());
    // No report window was made, so the refusal came before anything was drawn.
    EXPECT_EQ(w->lastReport(), nullptr);
}

TEST_P(PurchaseReportWindowTest, EnterInTheEmptySupplierBoxOpensTheSupplierList)
{
    w->selectNode("Supplier Ledger");
    w->itemBox()->setFocus();
    QTest::keyClick(w->itemBox(), Qt::Key_Return);
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    EXPECT_EQ(parties->callerTag(), "PurchaseOrder");
    EXPECT_EQ(parties->shownList(), parties->supplierList());
    // The picker remembers the box it was opened from; without that link it could not tell which
    // control the choice belongs to.
    EXPECT_EQ(parties->FocusControl.data(), w->itemBox());
}

TEST_P(PurchaseReportWindowTest, ShowDrawsTheGstDayBookInTheReportWindow)
{
    // The bill is stored after the window has opened, so finding it in the grid shows that the
    // query runs on Show and not when the window loads.
    purchase(1, QDate(2024, 4, 5), QDate(2024, 4, 5), {{1, 12, 100}});
    w->selectNode("GSTPurchase");
    w->cmdShow_Click();
    reportwindow::frmAccDisplay* r = w->lastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle(), "Purchase DayBook GST from 01-Apr-2024 To 30-Apr-2024");
    EXPECT_EQ(r->state().grid.text(1, 1), "P1");
}

// Stands inside the unnamed namespace because the fixture class is declared there.
VARNOK_DB_TEST(PurchaseReportWindowTest);

} // namespace
