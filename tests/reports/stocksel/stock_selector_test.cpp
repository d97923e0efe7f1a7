// The stock report selector without widgets: its opening period, the filters
// each kind shows and the lists it fills, and the batch list of the ledger
// kinds.

#include "StockFixture.h"

using namespace reports::selector;
using reports::stocksel::fillBatchList;
using reports::stocksel::stockSelectorSpec;

namespace {

TEST_P(StockSelectorTest, OpeningPeriodStartsAtTheFirstMovement)
{
    // No stock history: From is the working date.
    auto empty = open();
    EXPECT_EQ(empty->key(), "Stock Report All Items");
    EXPECT_EQ(empty->from, working);
    EXPECT_EQ(empty->to, working);
    EXPECT_TRUE(empty->checks.value("ChkSelect2"));
    EXPECT_EQ(empty->listText("cboVchType"), "<All Vouchers>");

    item(1, kAlpha, kTablets);
    hist(1, QDate(2023, 11, 5), "Opening Stock", 5, 0);
    hist(1, QDate(2024, 6, 1), "Purchase", 10, 0);
    auto m = open();
    EXPECT_EQ(m->from, QDate(2023, 11, 5));
    EXPECT_EQ(m->list("cboVchType").texts, QStringList({"<All Vouchers>", "Opening Stock", "Purchase"}));
    EXPECT_TRUE(m->visible("dtpFrom"));
    EXPECT_FALSE(m->visible("txtItem"));
    EXPECT_FALSE(m->visible("cboVchType"));
    // The purchase-date range runs over the financial year to the working date.
    const reports::stocksel::Ctx c(m->state(), db);
    EXPECT_EQ(c.pFrom, fy);
    EXPECT_EQ(c.pTo, working);
    // Choosing a kind puts From back on the financial-year start.
    m->chooseKind("Stock Negative");
    EXPECT_EQ(m->from, fy);
    EXPECT_EQ(m->to, working);
}

// The voucher-kind list holds each kind of the stock ledger once, in the
// order and spelling a plain DISTINCT gives, however many rows a kind has.
TEST_P(StockSelectorTest, VoucherKindListIsTheLedgersDistinctKinds)
{
    item(1, kAlpha, kTablets);
    const QStringList kinds{"Sales", "Purchase", "Sales Return", "Delivery Note", "Opening Stock", "Sales",
                            "Purchase Return", "Sales", "PettySales", "Purchase", "Z", "Physical Stock", ""};
    for (int k = 0; k < kinds.size(); ++k) hist(1, QDate(2024, 5, 1 + k), kinds[k], 1, 0);
    QStringList distinct{"<All Vouchers>"};
    for (const db::Row& r : db.rows("SELECT DISTINCT VchType FROM tblStockHistory ORDER BY VchType"))
        if (!r[0].isNull()) distinct << db::toText(r[0]);
    ASSERT_EQ(distinct.size(), 11);   // nine kinds, the empty kind and the "all" entry
    EXPECT_EQ(open()->list("cboVchType").texts, distinct);
}

// Each filter set shows exactly its boxes, with their captions and lists.
TEST_P(StockSelectorTest, EachKindShowsItsFilters)
{
    item(1, kAlpha, kTablets, "D'Souza Pharma");
    struct Case {
        const char* key;
        QStringList shown;      // of cboSelect, cboVchType, txtItem, cboMarket, dtpFrom, dtpPDateFrom
        const char* vchCaption; // LBLvCHtYPE ("" when not checked)
        QStringList selectList; // cboSelect entries, then the chosen text after "="
        QStringList vchList;
        QStringList marketList;
    };
    const QStringList mnf = {"ALPHA", "BETA"}, mnfAll = {"<ALL>", "ALPHA", "BETA"};
    // The company's seed category "<NONE>" sorts first.
    const QStringList cats = {"<NONE>", "SYRUPS", "TABLETS"}, catsAll = {"<ALL>", "<NONE>", "SYRUPS", "TABLETS"};
    const QStringList market = {"<ALL>", "D'Souza Pharma"};
    const std::vector<Case> cases = {
        {"Stock Report All Items", {"dtpFrom"}, "", {}, {}, {}},
        {"Stock Report Item Wise", {"txtItem", "dtpFrom"}, "", {}, {}, {}},
        {"Stock Report Category Wise", {"cboVchType", "dtpFrom"}, "Categ&ory:", {}, cats + QStringList{"=<NONE>"}, {}},
        {"Stock Report Manufacturer Wise", {"cboSelect", "dtpFrom"}, "", mnf + QStringList{"=ALPHA"}, {}, {}},
        {"Stock Report MarketedBy", {"txtItem", "cboMarket", "dtpFrom"}, "", {}, {}, market + QStringList{"=<ALL>"}},
        {"Stock Report Free Category Wise", {"cboVchType", "dtpFrom"}, "Categ&ory:", {}, catsAll + QStringList{"=<NONE>"}, {}},
        {"Stock Report Free Manufacturer Wise", {"cboSelect", "cboVchType", "dtpFrom"}, "Categ&ory:",
         mnfAll + QStringList{"=ALPHA"}, catsAll + QStringList{"=<ALL>"}, {}},
        {"Stock Report for Representatives", {"cboSelect", "dtpFrom"}, "", mnfAll + QStringList{"=ALPHA"}, {}, {}},
        {"Stock Report Supplier Wise", {"cboSelect", "dtpFrom"}, "", mnfAll + QStringList{"=ALPHA"}, {}, {}},
        {"Stock Value Manufacturer Category", {"cboVchType", "dtpFrom"}, "M&anufacturer:", {},
         {"ALPHA", "=ALPHA"}, {}},
        {"QuantityAndValueManufacturerSummary", {"cboMarket", "dtpFrom"}, "", {}, {}, market + QStringList{"=<ALL>"}},
        {"Stock Expired Items", {"cboMarket", "dtpFrom"}, "", {}, {}, catsAll + QStringList{"=<ALL>"}},
        {"Stock Reorder", {}, "", {}, {}, {}},
        {"Stock Reorder Manufacturer", {"cboSelect"}, "", mnf + QStringList{"=ALPHA"}, {}, {}},
        {"Fast Moving Items", {"cboVchType", "dtpFrom"}, "M&anufacturer:", {},
         {"<ALL>", "ALP", "BET", "=<ALL>"}, {}},
        {"Non-Moving Items with filter by Purch Date", {"cboVchType", "cboMarket", "dtpFrom", "dtpPDateFrom"},
         "M&anufacturer:", {}, {"<ALL>", "ALP", "BET", "=<ALL>"}, catsAll + QStringList{"=<ALL>"}},
        {"Product Ledger", {"cboVchType", "txtItem", "dtpFrom"}, "Batch:", {}, {}, {}},
        {"Stock Reports", {}, "", {}, {}, {}},
    };
    auto m = open();
    const QStringList controls = {"cboSelect", "cboVchType", "txtItem", "cboMarket", "dtpFrom", "dtpPDateFrom"};
    auto listOf = [&](const QString& name) {
        QStringList l = m->list(name).texts;
        if (!l.isEmpty()) l << "=" + m->listText(name);
        return l;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m->chooseKind(c.key);
        QStringList shown;
        for (const QString& ctl : controls)
            if (m->visible(ctl)) shown << ctl;
        EXPECT_EQ(shown, c.shown);
        if (*c.vchCaption) {
            EXPECT_EQ(m->caption("LBLvCHtYPE"), c.vchCaption);
        }
        if (!c.selectList.isEmpty()) {
            EXPECT_EQ(listOf("cboSelect"), c.selectList);
        }
        if (!c.vchList.isEmpty()) {
            EXPECT_EQ(listOf("cboVchType"), c.vchList);
        }
        if (!c.marketList.isEmpty()) {
            EXPECT_EQ(listOf("cboMarket"), c.marketList);
        }
        EXPECT_TRUE(m->boxText.isEmpty());
    }
    m->chooseKind("Stock Expired Items");
    EXPECT_EQ(m->caption("ChkSelect2"), "Ignore zero stock and negatives");
    EXPECT_EQ(m->caption("lblMarket"), "Categ&ory:");
    m->chooseKind("Stock Report All Items");
    EXPECT_EQ(m->caption("ChkSelect2"), "Refresh");
    m->chooseKind("Stock Report Manufacturer Wise");
    EXPECT_EQ(m->caption("lblSelect"), "Manufacturer:");
    EXPECT_TRUE(m->visible("lblSelect"));
}

TEST_P(StockSelectorTest, LedgerKindsListTheChosenItemsBatches)
{
    item(1, kAlpha, kTablets);
    item(2, kAlpha, kTablets);
    batch(1, "B2", 5);
    batch(1, "A1", 5);
    batch(2, "C1", 5);
    auto m = open();
    for (const char* key : {"Product Ledger", "ItemBatchWiseMovement"}) {
        SCOPED_TRACE(key);
        m->boxTag = "1";
        m->chooseKind(key);
        // No item yet: the batch box is empty and no item is held.
        EXPECT_TRUE(m->list("cboVchType").texts.isEmpty());
        EXPECT_TRUE(m->boxTag.isEmpty());
        EXPECT_TRUE(reports::stocksel::takesBatches(key));
        fillBatchList(*m, 1);
        EXPECT_EQ(m->list("cboVchType").texts, QStringList({"<All Batch>", "A1", "B2"}));
        EXPECT_EQ(m->listText("cboVchType"), "<All Batch>");
        EXPECT_EQ(m->list("cboVchType").ids.value(0), 0);
        EXPECT_GT(m->list("cboVchType").ids.value(1), 0);
    }
    EXPECT_FALSE(reports::stocksel::takesBatches("Stock Report Item Wise"));
}

} // namespace

VARNOK_DB_TEST(StockSelectorTest);
