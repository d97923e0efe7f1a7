// The order report selector's window: opened from its menu key, the report
// type frame of the order form and price lists, the administrator check and
// the status check.

#include "OrderFixture.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/WindowRegistry.h"
#include "reports/Register.h"
#include "reports/orders/frmOrderReport.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace reports::orders;

namespace {

// Works the real window with clicks and reads the result from the report window it opens, while
// the fixture below it supplies the data.
class OrderReportWindowTest : public OrderReportTest {
protected:
    void SetUp() override {
        OrderReportTest::SetUp();
        if (IsSkipped()) return;
        // Registration has to come first, because the factory found for the menu row is
        // dereferenced without a check.
        reportwindow::registerWindows();
        reports::registerWindows();
        const shell::DispatchRow* row = shell::findKey("OrderReports");
        ASSERT_NE(row, nullptr);
        w = qobject_cast<frmOrderReport*>((*shell::windowFactory(row->target))({}, nullptr));
        ASSERT_NE(w.data(), nullptr);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override {
        // The QPointer turns null if the window is already gone, and deleting null does nothing,
        // so this also holds when SetUp stopped early.
        delete w.data();
        // The login is global and would otherwise stay an administrator's for later tests.
        gLogin().gBlnAdmin = false;
        OrderReportTest::TearDown();
    }
    void clickShow() { QTest::mouseClick(w->findChild<QPushButton*>("cmdShow"), Qt::LeftButton); }
    QPointer<frmOrderReport> w;
};

TEST_P(OrderReportWindowTest, ReportTypeFrameBelongsToTheFormAndPriceLists)
{
    EXPECT_EQ(w->windowTitle(), "Order Report");
    EXPECT_EQ(w->currentKey(), "Sales Order DayBook Detail Customer");
    EXPECT_EQ(w->combo("cboSalesMan")->currentText(), "<ALL>");
    auto* frame = w->findChild<QGroupBox*>("fraReportType");
    ASSERT_NE(frame, nullptr);
    // isHidden looks at the widget's own state, whatever its parents show.
    EXPECT_TRUE(frame->isHidden());
    w->selectNode("PriceListForCustomers");
    EXPECT_FALSE(frame->isHidden());
    EXPECT_TRUE(w->findChild<QRadioButton*>("optPainPaper")->isChecked());
    EXPECT_TRUE(w->findChild<QWidget*>("dtpFrom")->isHidden());
    EXPECT_EQ(w->label("lblSalesStaff")->text(), "Manufacturer:");
    EXPECT_EQ(w->label("LBLvCHtYPE")->text(), "Category:");

    // Excel: the list in the shared report window, purchase rate 0.
    w->findChild<QRadioButton*>("optExcel")->setChecked(true);
    clickShow();
    reportwindow::frmAccDisplay* r = w->lastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle(), "PriceListForCustomers");
    const auto& g = r->state().grid;
    // Row 0 holds the headings, so a real item must be found below it; rowOf gives -1 when nothing
    // matches.
    const int row = rowOf(g, colOf(g, "ItemCode"), "I1");
    ASSERT_GT(row, 0);
    // The fixture gave the item a PRate of 4 and no batch, so the 0 comes from the report kind and
    // not from the data.
    EXPECT_EQ(g.text(row, colOf(g, "PRate")), "0");
    r->close();
    w->selectNode("Sales Order Item wise");
    EXPECT_TRUE(frame->isHidden());
}

TEST_P(OrderReportWindowTest, NonAdministratorAndMissingStatusAreRefused)
{
    // Show on a group node does nothing.
    w->selectNode("Purchase Order Reports");
    clickShow();
    EXPECT_EQ(w->lastReport(), nullptr);
    EXPECT_TRUE(prompts->shown().empty());

    // The flag changes while the window is open and still takes effect, so it is read at Show and
    // not kept from the opening.
    gLogin().gBlnAdmin = false;
    w->selectNode("Sales Order Status Wise Pending");
    // The expected prompt is announced before the click, because it is raised while the click is
    // being handled.
    prompts->expect("User Permission Denied");
    clickShow();
    prompts->verifyAllShown();
    EXPECT_EQ(int(prompts->shown().back().icon), int(ui::Icon::Critical));
    EXPECT_EQ(w->lastReport(), nullptr);

    gLogin().gBlnAdmin = true;
    QComboBox* status = w->combo("cboSalesMan");
    EXPECT_EQ(w->label("lblSalesStaff")->text(), "Status");
    // Typed text that matches no entry must count as no status; setEditText does not itself select
    // an entry.
    status->setEditText("Later");
    prompts->expect("Please select a status");
    clickShow();
    prompts->verifyAllShown();
    // After the refusal the cursor waits in the list that has to be filled in.
    EXPECT_EQ(QApplication::focusWidget(), status);
    EXPECT_EQ(w->lastReport(), nullptr);

    // "Pending" lists the pending sales order.
    status->setCurrentIndex(status->findText("Pending"));
    clickShow();
    reportwindow::frmAccDisplay* r = w->lastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_GT(rowOf(r->state().grid, 5, "SO1"), 0);
    EXPECT_EQ(rowOf(r->state().grid, 5, "SO2"), -1);
    r->close();
}

VARNOK_DB_TEST(OrderReportWindowTest);

} // namespace
