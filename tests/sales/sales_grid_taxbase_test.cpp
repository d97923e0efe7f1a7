// The sales window's line grid shows each line's tax base in its taxable
// column: with tax on free goods, the value of the billed and the free goods
// together. The lines add up to the footer's taxable value, which is the
// billed goods' value the bill stores, and the free goods taxed shown beside
// it.

#include "core/Globals.h"
#include "sales/SalesColumns.h"
#include "sales/SalesFixture.h"
#include "sales/SalesTaxBaseColumn.h"
#include "sales/frmOlvoSales.h"
#include "ui/UiHelpers.h"

#include <QLabel>
#include <QTableWidget>

using namespace sales;

class SalesGridTaxBaseTest : public SalesDbTest {
protected:
    void TearDown() override
    {
        delete w;
        DbTest::TearDown();
    }
    frmOlvoSales* w = nullptr;
};

TEST(SalesTaxBaseColumn, TextOfTheTaxBase)
{
    struct Case { const char* taxable; double qty, free, gst, rate; const char* shown; };
    const Case cases[] = {
        {"375.00", 6, 1, 52.50, 12, "437.50"},   // tax on 7 × 62.50
        {"375.00", 6, 1, 45.00, 12, "375.00"},   // the free goods untaxed
        {"375.00", 6, 0, 45.00, 12, "375.00"},
        {"375.00", 6, 1, 0, 0, "375.00"},        // nil-rated
        {"", 0, 0, 0, 0, ""},                    // the entry row
    };
    for (const Case& c : cases)
        EXPECT_EQ(taxBaseText(c.taxable, c.qty, c.free, c.gst, c.rate), c.shown) << c.taxable << " " << c.gst;
}

TEST_P(SalesGridTaxBaseTest, TheLinesShowWhatTheFooterCounts)
{
    addItem(1, "PCM500");
    addItem(2, "CROCIN");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 50, 62.5);
    addBatch(2, 2, "C1", QDate(2027, 6, 30), 50, 100);
    w = new frmOlvoSales;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1280, 800);
    prompts->expectInput("Please enter the starting invoice no", "1");   // the company's first bill
    ASSERT_TRUE(w->LoadWindow("Sales", false, 0, "", false));
    ASSERT_TRUE(uitest::activate(w));
    LineTable& t = w->lines();
    const auto fill = [&](int r, qint64 item, const QString& code, const QString& batch, const QString& qty,
                          const QString& free, const QString& rate) {
        t.setItemId(r, item);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColItemCode, code}, {ColItemName, "Item " + code}, {ColBatch, batch}, {ColExpiry, "30/Jun/27"},
                 {ColQty, qty}, {ColFree, free}, {ColRate, rate}, {ColMrp, "112"}, {ColPRate, "40"}, {ColQoh, "50"},
                 {ColCgstPer, "6"}, {ColSgstPer, "6"}, {ColIgstPer, "0"}, {ColCessPer, "0"}, {ColFcPer, "0"},
                 {ColRateIncl, "No"}})
            t.setCell(r, c, v);
        t.addRow();
    };
    fill(1, 1, "PCM500", "B1", "6", "1", "62.50");
    fill(2, 2, "CROCIN", "C1", "2", "", "100");
    w->CalcAmounts();

    // 6 + 1 free at 62.50 taxed on 437.50; 2 at 100 on 200.00.
    EXPECT_EQ(t.cell(1, ColTaxable), "375.00");   // what the bill stores
    EXPECT_EQ(shownTaxable(w->msg, 1), "437.50");
    EXPECT_EQ(shownTaxable(w->msg, 2), "200.00");
    EXPECT_EQ(t.cell(1, ColCgstAmt), "26.25");
    EXPECT_EQ(w->txtTaxableAmt->text(), "575.00");
    EXPECT_EQ(w->txtFreeGoods->text(), "62.50");
    EXPECT_EQ(shownTaxable(w->msg, 0), columnHeading(ColTaxable));
}

VARNOK_DB_TEST(SalesGridTaxBaseTest);
