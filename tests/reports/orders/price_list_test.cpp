// The order form and the price lists: the rate refresh from the latest
// batch, the manufacturer and category filters, paper and report window.

#include "OrderFixture.h"
#include "printing/report/ReportData.h"
#include "printing/report/ReportDocument.h"

using namespace reports::selector;
using reportwindow::ReportState;

namespace {

class PriceListTest : public OrderReportTest {
protected:
    void SetUp() override {
        OrderReportTest::SetUp();
        if (IsSkipped()) return;
        // Item 1: batches expiring 2025 and 2026; item 2: one batch without
        // expiry and one with; item 3: no batch.
        batch(1, 1, "B25", QDate(2025, 12, 31), 10, 11, 12, 9);
        batch(2, 1, "B26", QDate(2026, 6, 30), 12, 13, 14, 11);
        batch(3, 2, "N0", QVariant(), 50, 50, 50, 50);
        batch(4, 2, "C1", QDate(2025, 1, 31), 20, 21, 22, 19);
    }
    RunOutput runKind(const QString& key, bool excel, const QString& mnf = "<ALL>", const QString& category = "<ALL>") {
        auto m = open();
        m->chooseKind(key);
        pick(*m, "cboSalesMan", mnf);
        pick(*m, "cboVchType", category);
        m->checks["optExcel"] = excel;
        return run(*m);
    }
    // Manufacturer -> its item names, as the printed report reads them.
    QStringList printedGroups(const RunOutput& r) {
        QString error;
        auto doc = printing::report::prepareReport(db, r.printed, &error);
        EXPECT_TRUE(doc) << error.toStdString();
        QStringList out;
        if (!doc) return out;
        for (const printing::report::DataRow& p : doc->data().rows) {
            QStringList items;
            for (const printing::report::DataRow& c : p.children.at(0).rows) items << db::toText(c.value("ItemName"));
            out << db::toText(p.value("MnfName")) + ":" + items.join(',');
        }
        return out;
    }
};

TEST_P(PriceListTest, PriceListsTakeTheLatestBatchRatesAndTheOrderFormNone)
{
    const QVariantList before1 = rates(1), before2 = rates(2), before3 = rates(3);
    // The order form changes no rate.
    RunOutput form = runKind("SALES ORDER FORM", false);
    ASSERT_EQ(form.kind, RunOutput::Kind::Printed);
    EXPECT_EQ(form.printed.design, "rptOrderForm");
    EXPECT_EQ(rates(1), before1);
    EXPECT_EQ(rates(2), before2);

    for (const char* key : {"PRICELIST", "PriceListForCustomers"}) {
        db.exec("UPDATE tblItemMaster SET PTR = 1, SRate = 2, MRP = 3, PRate = 4");
        const RunOutput r = runKind(key, false);
        ASSERT_EQ(r.kind, RunOutput::Kind::Printed) << key;
        EXPECT_EQ(r.printed.design, "rptPricelistVarn");
        // PTR, SRate, MRP, PRate of the 2026 batch; a batch without expiry counts last.
        EXPECT_EQ(rates(1), QVariantList({12.0, 13.0, 14.0, 11.0})) << key;
        EXPECT_EQ(rates(2), QVariantList({20.0, 21.0, 22.0, 19.0})) << key;
        // An item without a batch keeps its rates.
        EXPECT_EQ(rates(3), before3) << key;
    }
}

TEST_P(PriceListTest, CustomersCopyShowsNoPurchaseRate)
{
    const RunOutput paper = runKind("PriceListForCustomers", false);
    ASSERT_EQ(paper.kind, RunOutput::Kind::Printed);
    QString error;
    auto doc = printing::report::prepareReport(db, paper.printed, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    for (const auto& [section, name] : {std::pair{3, QString("lblPrate")}, std::pair{4, QString("txtPrate")}})
        for (const auto& c : doc->design().section(section)->controls)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
                EXPECT_FALSE(c.visible) << name.toStdString();
            }
    // The full price list keeps its purchase rate on paper.
    auto full = printing::report::prepareReport(db, runKind("PRICELIST", false).printed, &error);
    ASSERT_TRUE(full);
    for (const auto& c : full->design().section(4)->controls)
        if (c.name.compare("txtPrate", Qt::CaseInsensitive) == 0) {
            EXPECT_TRUE(c.visible);
        }

    // In the report window its purchase-rate column holds 0.
    for (const auto& [key, prate] : {std::pair{QString("PriceListForCustomers"), QString("0")},
                                     std::pair{QString("PRICELIST"), QString("11")}}) {
        const RunOutput excel = runKind(key, true);
        ASSERT_EQ(excel.kind, RunOutput::Kind::Window);
        EXPECT_FALSE(excel.ownWindow);
        ReportState s;
        ASSERT_TRUE(runInto(excel, s));
        EXPECT_EQ(s.caption, key);
        EXPECT_EQ(s.displayType, key);
        const int col = colOf(s.grid, "PRate");
        ASSERT_GE(col, 0);
        const int row = rowOf(s.grid, colOf(s.grid, "ItemCode"), "I1");
        ASSERT_GT(row, 0);
        EXPECT_EQ(s.grid.text(row, col), prate) << key.toStdString();
        EXPECT_EQ(s.grid.colWidth(1), 3000);
        EXPECT_EQ(s.grid.colWidth(0), 0);
    }
}

TEST_P(PriceListTest, ManufacturerAndCategoryNarrowTheList)
{
    const struct { QString mnf, category; QStringList groups; } cases[] = {
        // Every manufacturer with an item; the inactive item is left out.
        {"<ALL>", "<ALL>", {"ALPHA LABS:ITEM 1,ITEM 2", "BETA PHARMA:ITEM 3"}},
        {"<ALL>", "SYRUPS", {"ALPHA LABS:ITEM 2"}},
        {"BET", "<ALL>", {"BETA PHARMA:ITEM 3"}},
        {"ALP", "TABLETS", {"ALPHA LABS:ITEM 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.mnf + "/" + c.category).toStdString());
        EXPECT_EQ(printedGroups(runKind("SALES ORDER FORM", false, c.mnf, c.category)), c.groups);
        // The report window lists the same items.
        ReportState s;
        ASSERT_TRUE(runInto(runKind("SALES ORDER FORM", true, c.mnf, c.category), s));
        QStringList items;
        for (int r = 1; r < s.grid.rows(); ++r) items << s.grid.text(r, colOf(s.grid, "ItemName"));
        QStringList expected;
        for (const QString& g : c.groups) expected += g.section(':', 1).split(',');
        EXPECT_EQ(items, expected);
    }
    // A manufacturer whose items are all inactive gets a group without lines.
    db.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = 3");
    EXPECT_EQ(printedGroups(runKind("SALES ORDER FORM", false)),
              QStringList({"ALPHA LABS:ITEM 1,ITEM 2", "BETA PHARMA:"}));
}

TEST_P(PriceListTest, AFailedRefreshChangesNothingAndSaysSo)
{
    const QVariantList before = rates(1);
    db.exec("ALTER TABLE tblStock RENAME TO tblStockAway");
    const RunOutput r = runKind("PRICELIST", false);
    db.exec("ALTER TABLE tblStockAway RENAME TO tblStock");
    ASSERT_EQ(r.kind, RunOutput::Kind::Refused);
    EXPECT_TRUE(r.message.startsWith("The item rates could not be brought up to date")) << r.message.toStdString();
    EXPECT_EQ(rates(1), before);
    // The connection is usable afterwards and the next run refreshes.
    EXPECT_EQ(runKind("PRICELIST", false).kind, RunOutput::Kind::Printed);
    EXPECT_EQ(rates(1), QVariantList({12.0, 13.0, 14.0, 11.0}));
}

VARNOK_DB_TEST(PriceListTest);

} // namespace
