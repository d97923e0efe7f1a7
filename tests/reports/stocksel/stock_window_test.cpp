// The stock report selector's window: opened through the registry, the
// filters a kind shows, the batch list of the ledger kinds, Show refusing a
// missing item and drawing a value grid, and its keys.

#include "StockFixture.h"
#include "../../ui/UiHelpers.h"
#include "core/shell/WindowRegistry.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "reports/Register.h"
#include "reports/stocksel/frmStockReport.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace reports::stocksel;

namespace {

// Seeds one item with two batches and two movements, then opens the selector through its
// registered factory as a user's menu would. Each test moves that live window with selectNode(),
// keys or cmdShow_Click(), then reads back its widgets, its model or the report it opened.
// Messages go to the prompts recorder, so a test calls expect() before the action and
// verifyAllShown() after it. The tests share the item picker, the item selection and the window
// registry with the whole process, so TearDown resets all three.
class StockReportWindowTest : public StockSelectorTest {
protected:
    void SetUp() override {
        StockSelectorTest::SetUp();
        // A skip in the base SetUp does not leave this function by itself; without the return the
        // seeding below would still run.
        if (IsSkipped()) return;
        item(1, kAlpha, kTablets);
        batch(1, "B1", 5);
        batch(1, "A7", 5);
        // 12 in and 4 out leave 8 in stock. Both batches carry 5, so the value grid must show 8 x
        // 5 = 40.00. The earlier date, 1 May, is also the From date the window should open on.
        hist(1, QDate(2024, 5, 1), "Purchase", 12, 0, 2, 0);
        hist(1, QDate(2024, 5, 2), "Sales", 0, 4);
        shell::clearRegistry();
        reportwindow::registerWindows();
        reports::registerWindows();
        ASSERT_TRUE(shell::hasWindow("frmStockReport"));
        // The factory gets no parent, so the fixture owns the window and deletes it in TearDown.
        // The cast gives null for any other window class, which the next assertion catches.
        w = qobject_cast<frmStockReport*>((*shell::windowFactory("frmStockReport"))({}, nullptr));
        ASSERT_NE(w.data(), nullptr);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override {
        // The picker is shared by the whole program: it forgets this company's items.
        if (masters::frmSubWindow::exists()) {
            masters::frmSubWindow::instance()->hide();
            masters::frmSubWindow::instance()->clearList();
        }
        masters::gItemSelection().clear();
        // Also reached when SetUp skipped or failed early; the pointer is then null and the delete
        // does nothing. The window goes before the base fixture is torn down.
        delete w.data();
        shell::clearRegistry();
        StockSelectorTest::TearDown();
    }
    // A QPointer turns null if the window is destroyed during a test, so TearDown cannot delete it
    // twice.
    QPointer<frmStockReport> w;
};

TEST_P(StockReportWindowTest, OpensOnConsolidatedStockFromTheFirstMovement)
{
    EXPECT_EQ(w->windowTitle(), "Stock Report");
    EXPECT_EQ(w->currentKey(), "Stock Report All Items");
    EXPECT_EQ(w->tree()->currentItem()->text(0), "Consolidated Stock");
    EXPECT_EQ(w->findChild<QDateEdit*>("dtpFrom")->date(), QDate(2024, 5, 1));
    EXPECT_FALSE(w->findChild<QDateEdit*>("dtpFrom")->isHidden());
    EXPECT_TRUE(w->itemBox()->isHidden());
    EXPECT_TRUE(w->combo("cboSelect")->isHidden());
    // A second opening brings the same window.
    EXPECT_EQ((*shell::windowFactory("frmStockReport"))({}, w), w.data());

    w->selectNode("Stock Report Supplier Wise");
    // Changing the kind resets From: it was 1 May, the first movement, and is now the fixture's fy
    // date.
    EXPECT_EQ(w->findChild<QDateEdit*>("dtpFrom")->date(), fy);
    EXPECT_FALSE(w->combo("cboSelect")->isHidden());
    // The box starts on a manufacturer although <ALL> is its first entry.
    EXPECT_EQ(w->combo("cboSelect")->currentText(), "ALPHA");
    EXPECT_EQ(w->combo("cboSelect")->itemText(0), "<ALL>");
    EXPECT_EQ(w->label("lblSelect")->text(), "Manufacturer:");
    w->selectNode("Stock Value Reports");
    EXPECT_TRUE(w->combo("cboSelect")->isHidden());
    EXPECT_TRUE(w->findChild<QDateEdit*>("dtpFrom")->isHidden());
}

TEST_P(StockReportWindowTest, ItemBoxOfTheLedgerKindsFillsTheBatches)
{
    w->selectNode("Product Ledger");
    EXPECT_FALSE(w->itemBox()->isHidden());
    EXPECT_EQ(w->label("LBLvCHtYPE")->text(), "Batch:");
    EXPECT_EQ(w->combo("cboVchType")->count(), 0);
    QTest::keyClick(w->itemBox(), Qt::Key_I);
    auto* picker = masters::frmSubWindow::instance();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->FocusControl.data(), w->itemBox());
    picker->cmdOK_Click();
    // The focus event is sent by hand, so taking over the picked item does not depend on the
    // desktop really moving the focus. The text, the Tag with the item's ID and the batch list are
    // checked only after it.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w->itemBox(), &in);
    EXPECT_EQ(w->itemBox()->text(), "I1");
    EXPECT_EQ(w->itemBox()->property("Tag").toString(), "1");
    QStringList batches;
    for (int i = 0; i < w->combo("cboVchType")->count(); ++i) batches << w->combo("cboVchType")->itemText(i);
    // B1 was added before A7, so this also checks that the batches are listed by name, after the
    // entry for all of them.
    EXPECT_EQ(batches, QStringList({"<All Batch>", "A7", "B1"}));
    EXPECT_EQ(w->combo("cboVchType")->currentText(), "<All Batch>");
    EXPECT_EQ(w->model().listText("cboVchType"), "<All Batch>");
}

TEST_P(StockReportWindowTest, ShowRefusesAnEmptyItemAndDrawsTheValueGrid)
{
    w->selectNode("Stock Report Item Wise");
    prompts->expect("Please select the item properly");
    w->cmdShow_Click();
    prompts->verifyAllShown();
    EXPECT_EQ(int(prompts->shown().back().icon), int(ui::Icon::Warning));
    EXPECT_EQ(QApplication::focusWidget(), w->itemBox());

    w->selectNode("Stock Report value All Items Excel");
    w->cmdShow_Click();
    reportwindow::frmAccDisplay* r = w->lastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->state().grid.text(1, 0), "I1");
    EXPECT_EQ(r->state().grid.text(1, 6), "40.00");
    r->close();
    // Esc closes the selector.
    QTest::keyClick(w->tree(), Qt::Key_Escape);
    QApplication::processEvents();
    // Either outcome counts as closed: the window destroyed, or merely hidden. isNull() is tested
    // first so that a destroyed window is not dereferenced.
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

// Every kind's name is readable whole, and the filter boxes beside the tree
// keep their full width.
TEST_P(StockReportWindowTest, KindNamesAndFiltersAreShownWhole)
{
    const QString longest = "Non-Moving Items with filter by Purch Date";
    w->selectNode(longest);
    QApplication::processEvents();
    QTreeWidget* t = w->tree();
    const QRect text = t->visualItemRect(t->currentItem());
    // Measures from the item's left edge, so the tree's indentation uses up part of the room; the
    // name must fit in what remains with 16 pixels to spare.
    EXPECT_GE(t->viewport()->width() - text.left(), t->fontMetrics().horizontalAdvance(longest) + 16);
    for (const char* name : {"dtpFrom", "dtpTo", "dtpPDateFrom", "dtpPDateTo"}) {
        auto* d = w->findChild<QDateEdit*>(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_GE(d->width(), d->sizeHint().width()) << name;
    }
    // Caps the window, so the widths above cannot be met just by making it wider.
    EXPECT_LE(w->width(), 1000);
}

// By keyboard alone: F9 to the tree, Enter on to the next box, and Enter on
// Show runs the kind (here refusing the empty item box).
TEST_P(StockReportWindowTest, EnterOnShowRunsTheKind)
{
    // hasFocus() is true only inside the active window, so the focus checks below need this first.
    ASSERT_TRUE(uitest::activate(w));
    w->selectNode("Stock Report Item Wise");
    QTest::keyClick(w, Qt::Key_F9);
    EXPECT_TRUE(w->tree()->hasFocus());
    QTest::keyClick(w->tree(), Qt::Key_Return);
    EXPECT_FALSE(w->tree()->hasFocus());
    auto* show = w->findChild<QPushButton*>("cmdShow");
    ASSERT_NE(show, nullptr);
    show->setFocus();
    prompts->expect("Please select the item properly");
    QTest::keyClick(show, Qt::Key_Return);
    prompts->verifyAllShown();
}

// The manufacturer box cannot be left with a name that is not in its list.
TEST_P(StockReportWindowTest, ManufacturerBoxTakesOnlyItsEntries)
{
    w->selectNode("Stock Report Manufacturer Wise");
    QComboBox* c = w->combo("cboSelect");
    ASSERT_TRUE(uitest::activate(w));
    c->setFocus();
    c->setEditText("GAMMA");
    w->findChild<QDateEdit*>("dtpTo")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts->last(), "Select an Item from the list");
    EXPECT_TRUE(c->hasFocus());
    // Empties the record of the GAMMA refusal, so the empty check below speaks only for the second
    // attempt.
    prompts->clear();
    c->setEditText("beta");
    w->findChild<QDateEdit*>("dtpTo")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts->shown().empty());
    // Typed in lower case, the name is accepted and replaced by the list's own spelling.
    EXPECT_EQ(c->currentText(), "BETA");
}

VARNOK_DB_TEST(StockReportWindowTest);

} // namespace
