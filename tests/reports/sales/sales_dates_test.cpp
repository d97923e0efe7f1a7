// The period of the business report selectors (the sales report's window
// stands for all: they share one window): To before From is refused with both
// dates named and the focus where the user was; a report that runs gives the
// keys back to the list of reports when it closes.

#include "SalesFixture.h"
#include "reports/sales/frmSalesReport.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"

#include <QApplication>
#include <QDateEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace reports::sales;

namespace {

class SalesReportDatesTest : public SalesSelectorTest {
protected:
    void SetUp() override {
        SalesSelectorTest::SetUp();
        if (IsSkipped()) return;
        reportwindow::registerWindows();
        w = new frmSalesReport;
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void TearDown() override {
        delete w.data();
        SalesSelectorTest::TearDown();
    }
    QPointer<frmSalesReport> w;
};

TEST_P(SalesReportDatesTest, ToBeforeFromIsRefusedAndAClosedReportGivesTheListTheFocus)
{
    addSale({1, day, {{1, 5, 100}}, "Sales", 0, "GST", "GSTR1 B2B", kParty, "Cash", 100});
    w->selectNode("Sales DayBook");
    auto* from = w->findChild<QDateEdit*>("dtpFrom");
    auto* to = w->findChild<QDateEdit*>("dtpTo");
    from->setDate(QDate(2026, 4, 1));
    to->setDate(QDate(2020, 12, 16));
    to->setFocus();
    QApplication::processEvents();
    w->cmdShow_Click();
    EXPECT_EQ(w->lastReport(), nullptr);
    ASSERT_FALSE(prompts->texts().isEmpty());
    EXPECT_EQ(prompts->last(), "The To date 16-Dec-2020 is before the From date 01-Apr-2026. Please correct the dates.");
    EXPECT_EQ(QApplication::focusWidget(), to);

    // A kind without a From (outstanding as on To) runs whatever the From.
    prompts->clear();
    w->selectNode("Outstanding");
    EXPECT_FALSE(from->isEnabled());
    from->setDate(QDate(2026, 4, 1));
    to->setDate(QDate(2024, 4, 30));
    w->cmdShow_Click();
    for (const QString& t : prompts->texts()) EXPECT_FALSE(t.startsWith("The To date")) << t.toStdString();
    if (w->lastReport()) w->lastReport()->close();

    // In order: the report runs, and closed it leaves the keys with the list.
    w->selectNode("Sales DayBook");
    from->setDate(QDate(2024, 4, 1));
    to->setDate(QDate(2024, 4, 30));
    to->setFocus();
    w->cmdShow_Click();
    QPointer<reportwindow::frmAccDisplay> r = w->lastReport();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state().grid.text(1, 2), "S1");
    r->close();
    QApplication::processEvents();
    w->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(w->focusWidget(), w->tree());
}

VARNOK_DB_TEST(SalesReportDatesTest);

} // namespace
