// The order report selector's kinds: the administrator check, the status
// check, the order lists it calls with their status and balance, and group
// nodes.

#include "OrderFixture.h"

#include <tuple>

using namespace reports::selector;
using reportwindow::ReportState;

namespace {

using OrderReportRunTest = OrderReportTest;

// The same combo cboSalesMan holds salesmen, statuses or manufacturers depending on the kind, so
// its caption and first entry are checked together with its visibility.
TEST_P(OrderReportRunTest, OpensOnTheSalesDayBookWithItsFilters)
{
    auto m = open();
    EXPECT_EQ(m->key(), "Sales Order DayBook Detail Customer");
    EXPECT_EQ(m->node(m->key())->text, "Order DayBook Customer wise");
    EXPECT_EQ(m->listText("cboSalesMan"), "<ALL>");
    EXPECT_TRUE(m->visible("cboSalesMan"));
    EXPECT_EQ(m->caption("lblitem"), "Customer");
    // A tag of -1 means that no party has been picked from the list.
    EXPECT_EQ(m->boxTag, "-1");
    // The flag kinds covers both cboVchType and the report type frame, which appear together.
    // Captions and first entries are left empty where the list is hidden, since they are not
    // compared there.
    const struct { QString key; bool dates, box, list, kinds; QString listCaption; QString first; } cases[] = {
        {"Sales Order Item wise", true, true, true, false, "SalesMan:", "<ALL>"},
        {"Sales Order Status Wise Pending", true, false, true, false, "Status", "<All>"},
        {"Purchase Order Item Wise Pending", true, true, true, false, "Status", "<All>"},
        {"Purchase Order DayBook Detail Customer", true, true, false, false, "", ""},
        {"PRICELIST", false, false, true, true, "Manufacturer:", "<ALL>"},
        {"Purchase Order Reports", true, false, false, false, "", ""},
    };
    // One model passes through all the cases, so each also proves that controls shown by the kind
    // before are hidden again: PRICELIST shows the category list and the group node after it must
    // not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        m->chooseKind(c.key);
        EXPECT_EQ(m->visible("dtpFrom"), c.dates);
        EXPECT_EQ(m->visible("txtItem"), c.box);
        EXPECT_EQ(m->visible("cboSalesMan"), c.list);
        EXPECT_EQ(m->visible("cboVchType"), c.kinds);
        EXPECT_EQ(m->visible("fraReportType"), c.kinds);
        if (c.list) {
            EXPECT_EQ(m->caption("lblSalesStaff"), c.listCaption);
            EXPECT_EQ(m->listText("cboSalesMan"), c.first);
        }
    }
    m->chooseKind("PRICELIST");
    // SYRUPS has the higher id but must come before TABLETS, so the categories are not in id
    // order. A missing second text gives -1 and fails the last comparison, so both texts are
    // proven present.
    for (const auto& [list, first, second] : {std::tuple{QString("cboSalesMan"), QString("ALP"), QString("BET")},
                                              std::tuple{QString("cboVchType"), QString("SYRUPS"), QString("TABLETS")}}) {
        const QStringList texts = m->list(list).texts;
        EXPECT_EQ(texts.first(), "<ALL>");
        EXPECT_GT(texts.indexOf(first), 0);
        EXPECT_LT(texts.indexOf(first), texts.indexOf(second));
    }
    EXPECT_EQ(m->caption("LBLvCHtYPE"), "Category:");
}

// The three refusals are tried in the order in which the checks take effect: administrator, then
// status, with group nodes yielding nothing.
TEST_P(OrderReportRunTest, RefusalsAndGroupNodes)
{
    auto m = open();
    // A non-administrator chooses kinds but every Show is refused.
    for (const char* key : {"Sales Order DayBook Detail Customer", "PRICELIST", "Sales Order Reports"}) {
        m->chooseKind(key);
        // The group node is refused here too, although an administrator gets Nothing for it below;
        // the permission check therefore comes before the look at the kind.
        const RunOutput r = run(*m, false);
        EXPECT_EQ(r.kind, RunOutput::Kind::Refused) << key;
        EXPECT_EQ(r.message, "User Permission Denied");
        EXPECT_EQ(int(r.icon), int(ui::Icon::Critical));
    }
    // Status and balance kinds without a status.
    for (const char* key : {"Sales Order Status Wise Pending", "Purchase Order Item Wise Pending"}) {
        m->chooseKind(key);
        // Choosing a kind preselects "<All>", which is a valid status, so the selection has to be
        // cleared by hand to reach the refusal.
        m->choose("cboSalesMan", -1);
        const RunOutput r = run(*m);
        EXPECT_EQ(r.kind, RunOutput::Kind::Refused) << key;
        EXPECT_EQ(r.message, "Please select a status");
        EXPECT_EQ(int(r.icon), int(ui::Icon::Information));
    }
    // A group node does nothing.
    for (const char* key : {"Sales Order Reports", "Purchase Order Reports"}) {
        m->chooseKind(key);
        EXPECT_EQ(run(*m).kind, RunOutput::Kind::Nothing) << key;
    }
}

TEST_P(OrderReportRunTest, OrderListsTakeStatusPartyAndBalance)
{
    auto m = open();
    // SO1 was seeded with processed 0 and SO2 with 1, which makes them the Pending and the Cleared
    // order. PO3 must never turn up under a sales kind, nor the sales orders under a purchase
    // kind.
    const struct { QString key; QString status; QString box; QString tag; QStringList numbers; QString caption; } cases[] = {
        {"Sales Order Status Wise Pending", "Cleared", "", "-1", {"SO2"}, "Sales Order Status Wise Cleared"},
        {"Sales Order Status Wise Pending", "Pending", "", "-1", {"SO1"}, "Sales Order Status Wise Pending"},
        {"Sales Order Status Wise Pending", "<All>", "", "-1", {"SO1", "SO2"}, "Sales Order Status Wise <All>"},
        {"Purchase Order Status Wise Pending", "<All>", "", "-1", {"PO3"}, "Purchase Order Status Wise <All>"},
        {"Sales Order DayBook Detail Customer", "", "RAVI MEDICALS", QString::number(kParty), {"SO1", "SO2"},
         "Order DayBook Customer wise"},
        // A party typed but not picked lists every party.
        {"Sales Order DayBook Detail Customer", "", "RAVI", "-1", {"SO1", "SO2"}, "Order DayBook Customer wise"},
        // The purchase day book lists every supplier whatever its box holds.
        {"Purchase Order DayBook Detail Customer", "", "NOBODY", "-1", {"PO3"}, "Order DayBook Customer wise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.key + " " + c.status).toStdString());
        m->chooseKind(c.key);
        // The day book cases have no status and keep whatever entry chooseKind left in the list.
        if (!c.status.isEmpty()) pick(*m, "cboSalesMan", c.status);
        // Text and tag are both written for each case, so that a party picked in an earlier case
        // cannot carry over into the next.
        m->boxText = c.box;
        m->boxTag = c.tag;
        const RunOutput r = run(*m);
        ASSERT_EQ(r.kind, RunOutput::Kind::Procedure);
        EXPECT_FALSE(r.ownWindow);
        ReportState s;
        ASSERT_TRUE(runInto(r, s));
        EXPECT_EQ(s.displayType, "frmOrderReport_" + c.key);
        // Only the start is compared, so the caption may continue after the name of the report.
        EXPECT_TRUE(s.caption.startsWith(c.caption)) << s.caption.toStdString();
        QStringList numbers;
        // Row 0 is the heading. Order numbers stand in column 5, and the prefix test passes over
        // rows without one; comparing whole lists then also catches a repeated or misplaced order.
        for (int row = 1; row < s.grid.rows(); ++row)
            if (s.grid.text(row, 5).startsWith("SO") || s.grid.text(row, 5).startsWith("PO")) numbers << s.grid.text(row, 5);
        EXPECT_EQ(numbers, c.numbers);
    }

    // Item summary by balance: pending lines only, or cleared ones.
    const struct { QString status; QStringList items; } balances[] = {
        {"Pending", {"ITEM 1"}},
        {"Cleared", {"ITEM 2"}},
        {"<All>", {"ITEM 1", "ITEM 2"}},
    };
    // Both sales lines have BlnProcessed 0 in tblOrderItem, so that column cannot tell them apart.
    // They differ in their balance, 5 against 0, and in the processed value of their orders.
    for (const auto& b : balances) {
        m->chooseKind("Sales Order Item Wise Pending");
        pick(*m, "cboSalesMan", b.status);
        ReportState s;
        ASSERT_TRUE(runInto(run(*m), s));
        QStringList items;
        // Every column is searched, so the test does not depend on where the item name stands.
        for (int row = 1; row < s.grid.rows(); ++row)
            for (int col = 0; col < s.grid.cols(); ++col)
                if (s.grid.text(row, col).startsWith("ITEM ")) items << s.grid.text(row, col);
        EXPECT_EQ(items, b.items) << b.status.toStdString();
    }
}

VARNOK_DB_TEST(OrderReportRunTest);

} // namespace
