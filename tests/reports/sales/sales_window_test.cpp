// The sales report selector's window: opening, keys, the item picker and a
// report window from Show.

#include "SalesFixture.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "reports/sales/frmSalesReport.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"
#include "ui/UiHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace reports::sales;

namespace {

// Puts one active item, id 50 with code 'A1', on top of the base data and shows a selector over
// it. The tests then press keys, click and choose tree nodes as a user would, and read the outcome
// back from the widgets, the picker and the report window that Show leaves in lastReport().
class SalesReportWindowTest : public SalesSelectorTest {
protected:
    void SetUp() override {
        SalesSelectorTest::SetUp();
        // A skip in the base set-up only returns from the base function, so without this check the
        // insert and the window would still run.
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, CategoryID, mnfID, ActiveStatus) "
                "VALUES (50, 'A1', 'AMOXY', 91, 91, 1)");
        reportwindow::registerWindows();
        w = new frmSalesReport;
        w->show();
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // The pickers and the two selections are reached through global accessors, so whatever one
    // test leaves in them would meet the next. This also runs after a skip, when w is still null
    // and the delete does nothing.
    void TearDown() override {
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) masters::frmLedgerSubWindow::instance()->hide();
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        delete w.data();
        SalesSelectorTest::TearDown();
    }
    // Turns null by itself when the window is destroyed, so a window that went away during a test
    // is not deleted a second time.
    QPointer<frmSalesReport> w;
};

TEST_P(SalesReportWindowTest, OpensOnTheDayBookWithItsFilters)
{
    EXPECT_EQ(w->windowTitle(), "Sales Report");
    EXPECT_EQ(w->currentKey(), "Sales DayBook");
    EXPECT_EQ(w->tree()->currentItem()->text(0), "DayBook");
    EXPECT_EQ(w->combo("cboSelect")->currentText(), "All");
    EXPECT_EQ(w->combo("cboSalesMan")->currentText(), "<All>");
    EXPECT_EQ(w->combo("cboVoucherType")->currentText(), "<All Vouchers>");
    EXPECT_FALSE(w->combo("cboSelect")->isHidden());
    EXPECT_TRUE(w->itemBox()->isHidden());
    EXPECT_EQ(w->label("lblSelect")->text(), "&MOP");
    // The same widgets serve another report: the from date is disabled, and the salesman combo
    // becomes the area list, whose first entry is "<ALL>" and not "<All>".
    w->selectNode("Outstanding");
    EXPECT_FALSE(w->findChild<QWidget*>("dtpFrom")->isEnabled());
    EXPECT_EQ(w->label("lblSalesMan")->text(), "Area:");
    EXPECT_EQ(w->combo("cboSalesMan")->itemText(0), "<ALL>");
}

TEST_P(SalesReportWindowTest, ItemBoxTakesTheItemFromThePicker)
{
    QTest::keyClick(w, Qt::Key_F9);
    EXPECT_TRUE(w->tree()->hasFocus() || QApplication::focusWidget() == w->tree());
    w->selectNode("Sales Item wise");
    EXPECT_FALSE(w->itemBox()->isHidden());
    EXPECT_EQ(w->label("lblitem")->text(), "Item &Name");
    // The letter is sent to the box but ends up in the picker's text, and FocusControl keeps the
    // box that the choice has to return to.
    QTest::keyClick(w->itemBox(), Qt::Key_A);
    auto* picker = masters::frmSubWindow::instance();
    EXPECT_EQ(picker->txtItem()->text(), "a");
    EXPECT_EQ(picker->FocusControl.data(), w->itemBox());
    picker->cmdOK_Click();
    // The box fetches the picked item when focus comes in. Sending the event directly makes that
    // happen at once, whatever the window system does with the real focus.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w->itemBox(), &in);
    // The box shows the item's code, not its name AMOXY, and keeps the id 50 in the Tag property.
    EXPECT_EQ(w->itemBox()->text(), "A1");
    EXPECT_EQ(w->itemBox()->property("Tag").toString(), "50");
    // Another kind empties the box and its id.
    w->selectNode("Sales DayBook");
    EXPECT_EQ(w->itemBox()->text(), "");
    EXPECT_EQ(w->itemBox()->property("Tag").toString(), "");
    QTest::keyClick(w->tree(), Qt::Key_Escape);
    QApplication::processEvents();
    // Closing may destroy the window or just hide it, and either counts; isNull() has to be asked
    // first, before w is used.
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

// A letter typed in the tree starts the name in the report's box; the tree
// stays on its report and moves by arrows.
TEST_P(SalesReportWindowTest, LettersTypedInTheTreeGoIntoTheNameBox)
{
    w->selectNode("Sales Item wise");
    w->tree()->setFocus();
    QTest::keyClick(w->tree(), Qt::Key_A);
    EXPECT_EQ(w->currentKey(), "Sales Item wise");
    auto* picker = masters::frmSubWindow::instance();
    EXPECT_EQ(picker->txtItem()->text(), "a");
    EXPECT_EQ(picker->FocusControl.data(), w->itemBox());
    // With the picker gone the window must become active again, because the checks below read the
    // application's focus widget.
    picker->hide();
    // A report without a name: the letters go into its first box, "Cr" there
    // chooses Credit; the tree stays where it was.
    ASSERT_TRUE(uitest::activate(w));
    w->selectNode("Sales DayBook");
    w->tree()->setFocus();
    // The C moves the focus from the tree to cboSelect. The R is therefore sent to whatever now
    // has the focus, and only both letters together, in order, arrive as "Cr".
    QTest::keyClick(w->tree(), Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->combo("cboSelect"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
    EXPECT_EQ(w->currentKey(), "Sales DayBook");
    EXPECT_EQ(w->combo("cboSelect")->currentText(), "Credit");
}

TEST_P(SalesReportWindowTest, SimpleListBoxHoldsItsListOpenBelowWhileFocused)
{
    ASSERT_TRUE(uitest::activate(w));
    QComboBox* mop = w->combo("cboSelect");
    // The held list is a separate view, found by the combo's name with "List" added, and not the
    // combo's own popup.
    auto* held = w->findChild<QListView*>("cboSelectList");
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->isVisible());
    mop->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(held->isVisible());
    EXPECT_EQ(held->model()->rowCount(), mop->count());
    // The point (0, height) of the box is its lower left corner. Mapped to the window, it must
    // equal the top left corner of the list, so the list hangs directly under the box.
    EXPECT_EQ(held->geometry().topLeft(), mop->mapTo(w, QPoint(0, mop->height())));
    EXPECT_EQ(held->currentIndex().row(), mop->currentIndex());
    // A click on an entry chooses it; the typing stays in the box.
    QTest::mouseClick(held->viewport(), Qt::LeftButton, {}, held->visualRect(held->model()->index(2, 0)).center());
    EXPECT_EQ(mop->currentText(), "Credit");
    EXPECT_EQ(QApplication::focusWidget(), mop);
    // Leaving the box closes the list.
    w->tree()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(held->isVisible());
    // A drop-down box keeps its list closed.
    w->model().list("cboSelect").simple = false;
    // The flag was changed while the tree had the focus, so this new focus is the first to meet
    // it.
    mop->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(held->isVisible());
}

TEST_P(SalesReportWindowTest, EmptyCustomerBoxRefusesAndShowDrawsTheDayBook)
{
    w->selectNode("Sales DayBook Detail Customer");
    // The prompt comes up inside cmdShow_Click, so the expected text has to be queued before the
    // call.
    prompts->expect("Select a Customer");
    w->cmdShow_Click();
    prompts->verifyAllShown();
    EXPECT_EQ(int(prompts->shown().back().icon), int(ui::Icon::Information));
    EXPECT_EQ(QApplication::focusWidget(), w->itemBox());
    // A refused Show creates no report window and leaves the focus in the box that needs filling.
    EXPECT_EQ(w->lastReport(), nullptr);

    addSale({1, day, {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 100});
    w->selectNode("Sales DayBook");
    w->cmdShow_Click();
    reportwindow::frmAccDisplay* r = w->lastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle(), "Sales DayBook from 01-Apr-2024 To 30-Apr-2024");
    EXPECT_EQ(r->state().grid.text(1, 2), "S1");
    r->close();
}

// "Top selling Items of a Customer" opens at its last sub-total (as far
// down as the view goes, with the totals in sight); "Sales Item wise Summary
// Party" opens at row 1. Enough rows for several pages.
TEST_P(SalesReportWindowTest, PartySubTotalKindsOpenAtTheirTopRow)
{
    // Sixty items on the first bill and three lines with much larger figures on the second give
    // two parties with their own sub-totals, and a grid longer than the view.
    std::vector<Line> many, big;
    for (int i = 0; i < 60; ++i) {
        addItem(100 + i, "3004", 5, 0, 91, 91);
        many.push_back({100 + i, 5, 10.0 + i});
    }
    for (int i = 0; i < 3; ++i) big.push_back({100 + i, 5, 1000.0 + i});
    addSale({1, day, many});
    addSale({2, day, big, "Sales", 0, "GST", "GSTR1 B2B", kSouza});
    db.exec("UPDATE tblSales SET Party = 'SOUZA STORES' WHERE InvId = 2");

    // rowAt(0) is the view row at the top edge. Grid row 0 holds the headings and is no view row,
    // so view row 0 is grid row 1; a view with no row there gives -1 + 1 = 0.
    const auto firstVisible = [](QTableView* v) { return v->rowAt(0) + 1; };   // a grid row
    w->selectNode("Top selling Items of a Customer");
    w->cmdShow_Click();
    reportwindow::frmAccDisplay* top = w->lastReport();
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    const reportwindow::ReportGrid& g = top->state().grid;
    int lastSub = 0;
    for (int r = 1; r < g.rows(); ++r)
        if (g.text(r, 4) == "Sub Total : ") lastSub = r;
    // Proves that enough rows lie above the last sub-total for the view to have to scroll.
    ASSERT_GT(lastSub, 60);
    // topRow is the row asked for. The view cannot scroll past its end, so the checks below want
    // the sub-total in sight and the scroll bar at its maximum, not the sub-total on the first
    // line.
    EXPECT_EQ(g.topRow, lastSub);
    QTableView* view = top->grid();
    const QRect shown = view->viewport()->rect();
    EXPECT_GT(firstVisible(view), 1);
    EXPECT_TRUE(shown.contains(view->visualRect(g.index(lastSub - 1, 0)).center()));
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    top->close();

    w->selectNode("Sales Item wise Summary Party");
    w->cmdShow_Click();
    reportwindow::frmAccDisplay* party = w->lastReport();
    ASSERT_NE(party, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(party));
    EXPECT_EQ(party->state().grid.topRow, 1);
    EXPECT_EQ(firstVisible(party->grid()), 1);
    // Without this count, opening at row 1 could also come from a report too short to scroll.
    EXPECT_GT(party->state().grid.rows(), 60);
    party->close();
}

VARNOK_DB_TEST(SalesReportWindowTest);

} // namespace
