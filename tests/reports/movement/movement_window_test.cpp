// The stock movement selector's window: opened from its menu key, the
// filters of a kind, F6 runs Show, Esc leaves it open, the party check.

#include "MovementFixture.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/WindowRegistry.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "reports/Register.h"
#include "reports/movement/frmStockJournalReport.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace reports::movement;

namespace {

// Opens the window the way the shell does and then works it with key and mouse events. SetUp looks
// up the dispatch row for the menu key, builds the window through its target's factory and waits
// until it is on screen. The tests pick a report kind with selectNode, then check which filters
// are hidden, or press F6 and look at lastReport and the prompts. The ledger picker and the ledger
// selection outlive a single window, so TearDown hides the one and clears the other before it
// deletes the window.
class StockMovementWindowTest : public StockMovementTest {
protected:
    void SetUp() override {
        StockMovementTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // window would be built on a fixture that was never set up.
        if (IsSkipped()) return;
        reportwindow::registerWindows();
        reports::registerWindows();
        const shell::DispatchRow* row = shell::findKey("StockMovementReports");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(shell::windowFactory(row->target), nullptr);
        w = qobject_cast<frmStockJournalReport*>((*shell::windowFactory(row->target))({}, nullptr));
        ASSERT_NE(w.data(), nullptr);
        w->show();
        // The tests below send keys and read the focus, which needs a window that is really on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override {
        if (masters::frmLedgerSubWindow::exists()) masters::frmLedgerSubWindow::instance()->hide();
        gLedgerSelection().clear();
        // After a skipped SetUp, or once the window has been destroyed, the QPointer is null and
        // the delete does nothing.
        delete w.data();
        StockMovementTest::TearDown();
    }
    QPointer<frmStockJournalReport> w;
};

TEST_P(StockMovementWindowTest, OpensOnTheDeliveryNoteDayBookAndShowsEachKindsFilters)
{
    EXPECT_EQ(w->objectName(), "frmStockJournalReport");
    EXPECT_EQ(w->windowTitle(), "Stock Movement Report");
    EXPECT_EQ(w->currentKey(), "Delivery Note DayBook");
    EXPECT_EQ(w->findChild<QPushButton*>("cmdShow")->text(), "&Show [F6]");
    EXPECT_FALSE(w->findChild<QWidget*>("dtpFrom")->isHidden());
    EXPECT_TRUE(w->itemBox()->isHidden());
    EXPECT_TRUE(w->combo("cboVchType")->isHidden());
    // The key given to selectNode and the text of the node differ: this key lands on the node that
    // reads "Item Wise".
    w->selectNode("Physical Stock Item");
    EXPECT_EQ(w->tree()->currentItem()->text(0), "Item Wise");
    EXPECT_FALSE(w->combo("cboVchType")->isHidden());
    EXPECT_EQ(w->combo("cboVchType")->currentText(), "<All>");
    EXPECT_EQ(w->label("LBLvCHtYPE")->text(), "Category:");
    // Goes back to a kind without the combo box, to prove that it is hidden again and not left
    // over from the previous kind.
    w->selectNode("Receipt Note DayBook");
    EXPECT_TRUE(w->combo("cboVchType")->isHidden());
    // A second opening brings the open window forward.
    EXPECT_EQ((*shell::windowFactory("frmStockJournalReport"))({}, w), w.data());
}

TEST_P(StockMovementWindowTest, F6RunsShowAndAnEmptyPartyIsRefused)
{
    w->selectNode("Delivery Note PartyWise");
    EXPECT_FALSE(w->itemBox()->isHidden());
    EXPECT_EQ(w->label("lblitem")->text(), "Party:");
    // The prompt comes up while F6 is being handled, so it has to be expected before the key is
    // sent.
    prompts->expect("Select a Party");
    w->tree()->setFocus();
    QTest::keyClick(w->tree(), Qt::Key_F6);
    prompts->verifyAllShown();
    // The refusal puts the cursor where the party is missing, and no report window has been made.
    EXPECT_EQ(QApplication::focusWidget(), w->itemBox());
    EXPECT_EQ(w->lastReport(), nullptr);

    // F6 from a date box runs the day book into the report window.
    w->selectNode("Delivery Note DayBook");
    QTest::keyClick(w->findChild<QWidget*>("dtpTo"), Qt::Key_F6);
    reportwindow::frmAccDisplay* r = w->lastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle(), "DELIVERY NOTE DAYBOOK FROM 01-APR-2024 TO 30-APR-2024");
    EXPECT_EQ(r->state().grid.text(1, 5), "1");
    r->close();
}

// A letter typed into the empty party box opens the party picker with it, and
// the picker's search box takes the letters that follow.
TEST_P(StockMovementWindowTest, LettersTypedIntoThePartyBoxGoOnIntoThePicker)
{
    w->selectNode("Delivery Note PartyWise");
    w->itemBox()->setFocus();
    QTest::keyClick(w->itemBox(), Qt::Key_D);
    ASSERT_TRUE(masters::frmLedgerSubWindow::exists());
    QLineEdit* search = masters::frmLedgerSubWindow::instance()->searchBox();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), "d");
    // Asks the picker's own window for its focus widget, which does not depend on that window
    // being the active one.
    EXPECT_EQ(search->window()->focusWidget(), search);
    EXPECT_EQ(search->cursorPosition(), 1);
    // The second letter must land behind the first: a selected "d" would be replaced and give "e",
    // a cursor at the start would give "ed".
    QTest::keyClick(search, Qt::Key_E);
    EXPECT_EQ(search->text(), "de");
}

TEST_P(StockMovementWindowTest, EscLeavesTheWindowOpen)
{
    QTest::keyClick(w->tree(), Qt::Key_Escape);
    QTest::keyClick(w->findChild<QWidget*>("dtpFrom"), Qt::Key_Escape);
    // Lets posted events run, so that a close queued by Esc would show before the checks.
    QApplication::processEvents();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    QApplication::processEvents();
    // Closing may either destroy the window or just hide it; both are accepted.
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

VARNOK_DB_TEST(StockMovementWindowTest);

} // namespace
