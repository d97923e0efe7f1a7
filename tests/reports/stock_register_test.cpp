// The stock register with free quantities by manufacturer: the columns of
// every kind of movement, the identity closing = opening + in - out, the
// rates from the batches, the condensed form and the statement count.

#include "TaxFixture.h"
#include "core/Numbers.h"
#include "core/db/StatementCounts.h"
#include "reports/StockRegisters.h"
#include "reportwindow/GridHelpers.h"

using namespace reports;
using reportwindow::ReportState;
using reportwindow::ruleText;
using reportwindow::val;
using reportwindow::amt;
using reportwindow::plainNumber;

namespace {

// Builds a small stock ledger with batches, bills and returns, runs a register over it into a
// ReportState and compares the grid with hand-worked rows or with plain SQL sums. The quantities
// come from the ledger rows of hist, while sales and return amounts need their own documents
// through addSale and addReturn. The helpers are independent, so a test must add both sides when
// it wants both.
class StockRegisterTest : public TaxTest {
protected:
    // One year, with both end days belonging to the period.
    const QDate from{2024, 4, 1}, to{2025, 3, 31};
    // Key of the next ledger row. Each test runs on a new fixture object, so it starts at 1 again.
    qint64 nextHist = 1;

    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped()) return;
        // Whole quantities keep the expected rows short. The settings are global, so a test
        // needing another format sets it after this.
        gSettings().gQtyFormat = "#0";
        gSettings().gAmtFormat = "#0.00";
    }
    void TearDown() override {
        gSettings().gQtyFormat = "#0.00";
        TaxTest::TearDown();
    }
    // The code is the first three letters of the name, ALP for ALPHA.
    void addMnf(qint64 id, const QString& name, const QVariant& mobile = {}) {
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode, MobileNo) VALUES (?, ?, ?, ?)",
                {id, name, name.left(3), mobile});
    }
    void addBatch(qint64 item, const QString& batch, double prate, double srate = 8, double mrp = 10) {
        // Static, so the ids go on from test to test, starting at 1001, and several batches of one
        // item never share one.
        static qint64 stockId = 1000;
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Prate, SRate, Mrp) VALUES (?, ?, ?, ?, ?, ?)",
                {++stockId, item, batch, prate, srate, mrp});
    }
    // A ledger row; free quantities null when not given.
    void hist(qint64 item, const QDate& date, const QString& kind, double in, double out,
              const QVariant& freeIn = {}, const QVariant& freeOut = {}) {
        // Values as the posting writes them at purchase rate 5 and sales rate 8.
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "FreeQtyIn, FreeQtyOut, PvalueIN, PvalueOut, SValueIN, SValueOut) "
                "VALUES (?, ?, ?, 1, ?, 'B1', ?, ?, ?, ?, ?, ?, ?, ?)",
                {nextHist++, date, kind, item, in, out, freeIn, freeOut, in * 5, out * 5,
                 (in - freeIn.toDouble()) * 8, (out - freeOut.toDouble()) * 8});
    }
    // Writes the return's head and one line of batch B1 with a fixed quantity of 10. It leaves the
    // stock ledger alone, so the quantity shown in the register has to come from a separate hist
    // row.
    void addReturn(qint64 id, const QDate& date, qint64 item, double amount) {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID) VALUES (?, ?, ?, ?, ?)",
                {id, QString::number(id), "Sales Return", date, kParty});
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, Amount) VALUES (?, 1, ?, 'B1', 10, ?)",
                {id, item, amount});
    }
    // Item 1 of the case table: every kind of movement in the period.
    void itemP() {
        addItem(1, "3004", 12, 1, 0, 1);
        addBatch(1, "B1", 5);
        // Traced: opening 100, a purchase of 12 with 2 free as 10 and 2, and a return of 12 make
        // 124. The sale of 6 with 1 free takes 5 and 1, the delivery note 3, so closing is 124 - 5
        // - 1 - 3 = 115. At rate 5 that is worth 575.00.
        hist(1, {2024, 3, 31}, "Opening Stock", 100, 0);
        hist(1, {2024, 4, 5}, "Purchase", 12, 0, 2, 0);
        hist(1, {2024, 4, 6}, "SalesCash", 0, 6, 0, 1);
        // The bill supplies the sales value of 40.00. With the return's 80.00 the net sales become
        // 40 - 80 = -40.00.
        addSale({1, {2024, 4, 6}, {{1, 0, 40, false, false, -1, "B1", 5}}, "SalesCash"});
        hist(1, {2024, 4, 7}, "Sales Return", 12, 0, 2, 0);
        addReturn(1, {2024, 4, 7}, 1, 80);
        hist(1, {2024, 4, 8}, "Delivery Note", 0, 3);
    }
    // The tests read -1 as a name that is not listed, and check for a row above 0 before reading
    // its cells.
    int registerRow(const reportwindow::ReportGrid& g, const QString& name) { return rowOf(g, 1, name); }
};

TEST_P(StockRegisterTest, EveryKindOfMovementInItsColumn)
{
    addMnf(1, "ALPHA");
    itemP();
    // Opening rows: one inside the period (no blank), one after the last day.
    addItem(2, "3004", 12, 1, 0, 1);
    // The opening column gets 20 + 7 = 27: the row inside the period counts as opening too, and
    // the 50 after the last day is left out. The item has no batch, so its rates and stock value
    // stay 0.00.
    hist(2, {2024, 3, 1}, "Opening Stock", 20, 0);
    hist(2, {2024, 4, 15}, "OpeningStock", 7, 0);
    hist(2, {2025, 4, 10}, "Opening Stock", 50, 0);
    ReportState s;
    // Manufacturer -1 means all of them, and category -1 sets no limit. The flag between them and
    // the key chooses the condensed form.
    StockValueQtyFree(s, {from, to, -1, false, "frmStockReport_Stock Report Free Manufacturer Wise", -1, "<all>"});
    const auto& g = s.grid;
    EXPECT_EQ(s.caption, "StockRegister Manufacturer Summary With Value and Free &  & From : 01-Apr-2024 To 31-Mar-2025");
    EXPECT_EQ(s.displayType, "frmStockReport_Stock Report Free Manufacturer Wise");
    EXPECT_FALSE(s.showRefresh);
    EXPECT_FALSE(s.showDetail);
    EXPECT_EQ(g.text(0, 3), "OP.St ");
    EXPECT_EQ(g.text(0, 21), "Last30daysSalesVal");
    const QStringList expected{
        "|ALPHA ",
        "1| ITEM 1||100|10|2|12|124|5|1|0|-3|115|5.00|8.00|10.00|40.00|575.00|80.00|-40.00|8.00|0.00",
        "2| ITEM 2||27|0|0|0|27|0|0|0|0|27|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
        "|Total||127|10|2|12|151|5|1|0|-3|142|5.00|8.00|10.00|40.00|575.00|80.00|-40.00|8.00|0.00",
        "",
    };
    // Grid row 0 holds the headings, so expected[k] belongs to grid row k + 1.
    for (int k = 0; k < expected.size(); ++k) EXPECT_EQ(rowText(g, k + 1), expected[k]) << "row " << k + 1;
    EXPECT_TRUE(g.cell(1, 1).bold);
    EXPECT_EQ(g.text(6, 3), ruleText("-"));
    EXPECT_EQ(rowText(g, 7),
              "|TOTAL||127|10|2|12|151|5|1|0|-3|142|5.00|8.00|10.00|40.00|575.00|80.00|-40.00|8.00|0.00");
    EXPECT_EQ(g.text(8, 3), ruleText("="));
    // Rows 0 to 9: headings, the manufacturer's five lines, a rule, TOTAL, a rule and an empty
    // last row.
    EXPECT_EQ(g.rows(), 10);
    EXPECT_EQ(rowText(g, 9), "");
    // Nothing written: the null free quantities stay null.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE FreeQtyIn IS NULL")), 5);
}

TEST_P(StockRegisterTest, ClosingIsOpeningPlusInLessOutForEveryItem)
{
    addMnf(1, "ALPHA");
    addMnf(2, "BETA");
    // Thirteen kinds over 26 steps: k and k + 13 give the same kind but differ in parity, so each
    // kind occurs once as an in row and once as an out row.
    const QStringList kinds{"Opening Stock", "OpeningStock", "Purchase", "Purchase Return", "Sales", "PettySales",
                            "SalesCash", "SalesCredit", "Sales Return", "SalesReturn", "Delivery Note",
                            "Receipt Note", "Physical Stock"};
    for (qint64 item = 1; item <= 6; ++item) {
        addItem(item, "3004", 12, 1, 0, item % 2 + 1);
        addBatch(item, "B1", 4);
        for (int k = 0; k < 26; ++k) {
            // Spreads the rows over 500 days from 1 February 2024, so some fall before the period,
            // some in it and some after it, with the same dates on every run.
            const QDate date = QDate(2024, 2, 1).addDays(int((k * 37 + item * 11) % 500));
            const double q = (k + item) % 7 + 1, f = k % 3 ? 0.0 : 1.0;
            // At k = 0, 12 and 24 the quantity holds a free piece while the free column is null;
            // the identity must hold for those rows too.
            if (k % 2) hist(item, date, kinds[k % kinds.size()], q + f, 0, f, 0);
            else hist(item, date, kinds[k % kinds.size()], 0, q + f, 0, k % 4 ? QVariant(f) : QVariant());
        }
    }
    // An item taken out of use keeps its ledger but is neither listed nor in the TOTAL.
    addItem(7, "3004", 12, 1, 0, 1);
    addBatch(7, "B1", 4);
    hist(7, {2024, 5, 1}, "Purchase", 50, 0, 0, 0);
    db.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = 7");
    ReportState s;
    StockValueQtyFree(s, {from, to, -1, false, "x", 0, {}});
    const auto& g = s.grid;
    EXPECT_EQ(registerRow(g, "ITEM 7"), -1);
    // Adds up the ledger without the register's columns or kinds, which makes it an independent
    // figure for closing stock.
    const auto sums = db.rows("SELECT ItemID, SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE VchDate <= " + d() +
                                  " AND ItemID <> 7 GROUP BY ItemID ORDER BY ItemID",
                              {to});
    ASSERT_EQ(sums.size(), 6u);
    double all = 0;
    for (const db::Row& r : sums) {
        const int row = registerRow(g, "ITEM " + QString::number(db::toInt(r[0])));
        ASSERT_GT(row, 0);
        const auto c = [&](int col) { return val(g.text(row, col)); };
        EXPECT_DOUBLE_EQ(c(12), db::toDouble(r[1])) << db::toInt(r[0]);
        // Opening, purchases, purchase free and other receipts make the total in column 7.
        EXPECT_DOUBLE_EQ(c(7), c(3) + c(4) + c(5) + c(6));
        // Column 11 carries its own sign, -3 for a delivery note of 3, so it is added while
        // columns 8 to 10 are taken off.
        EXPECT_DOUBLE_EQ(c(12), c(7) - c(8) - c(9) - c(10) + c(11)) << db::toInt(r[0]);
        all += db::toDouble(r[1]);
    }
    EXPECT_DOUBLE_EQ(val(g.text(registerRow(g, "TOTAL"), 12)), all);
}

// The sales value of the period and the quantity of the 30 days up to its
// first day come from the live sales bills of those days, wherever in the year
// they fall, as plain sums over the bills give them.
TEST_P(StockRegisterTest, SalesValueAndLast30DaysFromTheBillsOfThoseDays)
{
    addMnf(1, "ALPHA");
    // Every item has a batch and no ledger row, so nothing but the bills can fill the columns
    // compared here.
    for (qint64 item = 1; item <= 9; ++item) addItem(item, "3004", 12, 1, 0, 1), addBatch(item, "B1", 5);
    const struct {
        QDate date;
        QString kind;
        int cancelled;
    } bills[] = {
        {{2024, 3, 1}, "Sales", 0},        // before the 30 days
        {{2024, 3, 2}, "SalesCash", 0},    // the first of the 30 days
        {{2024, 3, 20}, "PettySales", 0},
        {{2024, 4, 1}, "SalesCredit", 0},  // the first day: in both
        {{2024, 9, 15}, "Sales", 0},
        {{2024, 9, 16}, "Sales", 0},
        {{2024, 10, 2}, "Sales", 1},       // cancelled
        {{2024, 11, 5}, "Sales Return", 0},   // not a sales kind
        {{2025, 3, 31}, "SalesCash", 0},   // the last day
        {{2025, 4, 1}, "Sales", 0},        // after it
    };
    qint64 id = 0;
    for (const auto& b : bills) {
        ++id;
        std::vector<Line> lines;
        // The first item and the step of 2 give the bills different item sets: bill 1 has items 2,
        // 4, 6 and 8, bill 2 has 3, 5, 7 and 9, bill 3 starts at 1. Amount and quantity also
        // depend on bill and item, so a wrongly included bill changes the sums.
        for (qint64 item = 1 + id % 3; item <= 9; item += 2)
            lines.push_back({item, 0, 10.25 * double(id) + double(item) / 4, false, false, -1, "B1", double(id + item)});
        addSale({id, b.date, lines, b.kind, b.cancelled});
    }
    ReportState s;
    StockValueQtyFree(s, {from, to, -1, false, "x", 0, {}});
    const auto& g = s.grid;
    // A null Cancelled counts as not cancelled.
    const QString live = " AND COALESCE(b.Cancelled, 0) = 0 AND b.VchType IN ('Sales', 'PettySales', 'SalesCash', "
                         "'SalesCredit') GROUP BY l.ItemId";
    // Items without a matching bill get no entry in the map, which is why the comparisons below
    // ask count() first and expect 0.
    const auto sums = [&](const QString& what, const QDate& first, const QDate& last) {
        std::map<qint64, double> out;
        for (const db::Row& r : db.rows("SELECT l.ItemId, SUM(" + what + ") FROM tblSales b JOIN tblSalesItem l ON "
                                        "l.InvID = b.InvId WHERE b.InvDate >= " + d() + " AND b.InvDate <= " + d() +
                                        live, {first, last}))
            out[db::toInt(r[0])] = db::toDouble(r[1]);
        return out;
    };
    // Thirty days before 1 April is 2 March, and both ends count. A bill on 1 April is therefore
    // in both figures, one on 1 March in neither.
    const auto value = sums("l.Amount", from, to), last30 = sums("l.Qty", from.addDays(-30), from);
    double total = 0;
    for (qint64 item = 1; item <= 9; ++item) {
        const int row = registerRow(g, "ITEM " + QString::number(item));
        ASSERT_GT(row, 0);
        EXPECT_EQ(g.text(row, 16), amt(value.count(item) ? value.at(item) : 0)) << item;
        EXPECT_EQ(g.text(row, 21), amt(last30.count(item) ? last30.at(item) : 0)) << item;
        // Adds the cells as shown, so the total is compared with what a reader of the report would
        // add up.
        total += val(g.text(row, 16));
    }
    // Keeps the test from passing on a register full of zeros.
    EXPECT_GT(total, 0);
    EXPECT_EQ(g.text(registerRow(g, "TOTAL"), 16), amt(total));
}

TEST_P(StockRegisterTest, AverageRateFromTheStockValueAsShown)
{
    gSettings().gQtyFormat = "#0";
    addMnf(1, "ALPHA");
    addItem(1, "3004", 12, 1, 0, 1);
    // The batch is added before hist advances the counter, giving B1, B2 and B3 at rates 3, 3 and
    // 4. The three ledger rows of 10 / 3 close at 10.
    for (double p : {3.0, 3.0, 4.0}) addBatch(1, "B" + QString::number(nextHist), p), hist(1, from, "Purchase", 10.0 / 3, 0);
    ReportState s;
    StockValueQtyFree(s, {from, to, 1, false, "x", 0, {}});
    const auto& g = s.grid;
    EXPECT_EQ(s.caption, "StockRegister Manufacturer 'ALPHA' With Value and Free From : 01-Apr-2024 To 31-Mar-2025");
    ASSERT_EQ(rowText(g, 1).section('|', 0, 1), "1| ITEM 1");
    EXPECT_EQ(g.text(1, 12), "10");
    // The average (3 + 3 + 4) / 3 is shown as 3.33, and the value follows the shown rate: 10 x
    // 3.33 = 33.30, where the unrounded rate would give 33.33.
    EXPECT_EQ(g.text(1, 13), "3.33");
    EXPECT_EQ(g.text(1, 17), "33.30");
    // One manufacturer: item rows, an empty row, the rules and TOTAL.
    EXPECT_EQ(rowText(g, 2), "");
    EXPECT_EQ(g.text(3, 3), ruleText("-"));
    EXPECT_EQ(g.text(4, 1), "TOTAL");
    EXPECT_EQ(g.text(4, 17), "33.30");
    // Headings, the item, an empty row, a rule, TOTAL, a rule and an empty last row make seven; a
    // single manufacturer gets no name line and no Total of its own.
    EXPECT_EQ(g.rows(), 7);
}

TEST_P(StockRegisterTest, CondensedOneLinePerManufacturerAndManufacturerZero)
{
    addMnf(0, "NONE");
    addMnf(1, "ALPHA", "98470");
    addMnf(2, "BETA");
    addMnf(3, "NO BATCHES");
    for (qint64 item = 1; item <= 4; ++item) {
        // Items 1 and 3 go to BETA, 2 to ALPHA, and 4 to manufacturer 0 in category 7. Each
        // quantity equals the item id, so the lines must show 1 + 3 = 4, 2 and 4.
        addItem(item, "3004", 12, 1, item == 4 ? 7 : 0, item == 4 ? 0 : item % 2 + 1);
        addBatch(item, "B1", 2);
        hist(item, from, "Purchase", item, 0);
    }
    // This item has stock but no batch, and its manufacturer has no other item. It gets no line,
    // and its 50 stays out of the TOTAL of 10.
    addItem(5, "3004", 12, 1, 0, 3);
    hist(5, from, "Purchase", 50, 0);
    ReportState s;
    // Category 0 sets no limit: item 4 of category 7 is still counted under NONE.
    StockValueQtyFree(s, {from, to, -1, true, "x", 0, {}});
    const auto& g = s.grid;
    const QStringList got = lines(g);
    ASSERT_EQ(got.size(), 9) << got.join('\n').toStdString();
    EXPECT_EQ(got[1].section('|', 0, 4), "|ALPHA||0|2");
    EXPECT_EQ(got[2].section('|', 0, 4), "|BETA||0|4");
    EXPECT_EQ(got[3].section('|', 0, 4), "|NONE||0|4");
    EXPECT_EQ(got[4], "");
    EXPECT_EQ(g.text(5, 3), ruleText("-"));
    EXPECT_EQ(got[6].section('|', 0, 4), "|TOTAL||0|10");
    EXPECT_EQ(g.text(7, 3), ruleText("="));
    EXPECT_EQ(got[8], "");

    // Manufacturer id 0 is that manufacturer, not all of them; the category limits the items.
    ReportState one;
    // Item 4 is the only one of manufacturer 0 and sits in category 7, so it must be in the first
    // row under the headings.
    StockValueQtyFree(one, {from, to, 0, false, "x", 7, "Tablets"});
    EXPECT_EQ(registerRow(one.grid, "ITEM 4"), 1);
    EXPECT_EQ(registerRow(one.grid, "ITEM 1"), -1);
    ReportState other;
    StockValueQtyFree(other, {from, to, 0, false, "x", 8, "Syrups"});
    EXPECT_EQ(registerRow(other.grid, "ITEM 4"), -1);
    // With no item left, TOTAL is still drawn, followed by its rule and the empty last row, hence
    // third from the end.
    EXPECT_EQ(other.grid.text(other.grid.rows() - 3, 1), "TOTAL");
}

TEST_P(StockRegisterTest, StatementsDoNotGrowWithItems)
{
    addMnf(1, "ALPHA");
    const auto run = [&] {
        ReportState s;
        // Reset right before the register runs, so the inserts that prepare the items are not
        // counted.
        db::resetStatementCounts(db);
        StockValueQtyFree(s, {from, to, -1, false, "x", 0, {}});
        return db::statementCounts(db).executed;
    };
    for (qint64 item = 1; item <= 3; ++item) addBatch(item, "B1", 1), addItem(item, "3004", 12, 1, 0, 1);
    const qint64 few = run();
    for (qint64 item = 4; item <= 300; ++item) {
        addItem(item, "3004", 12, 1, 0, 1);
        hist(item, from, "Purchase", 1, 0);
    }
    // The count must be equal, not just close: a single query per item would add hundreds of
    // statements for the 297 new items.
    EXPECT_EQ(run(), few);
}

TEST_P(StockRegisterTest, MarketedByGroupsNullWithEmptyAndMatchesQuotes)
{
    addMnf(1, "ALPHA");
    addMnf(2, "BETA");
    // The quantity of each item is its id, so a sum tells who is in a group: 1 + 2 = 3 for null
    // and empty, 3 + 4 = 7 for the two spellings, 5 for ZED, 15 in all.
    const struct { qint64 item, mnf; QVariant marketing; } items[] = {
        {1, 1, QVariant()}, {2, 2, QString("")}, {3, 1, QString("A'B Pharma")}, {4, 2, QString("a'b pharma")},
        {5, 1, QString("ZED")}};
    for (const auto& it : items) {
        addItem(it.item, "3004", 12, 1, 0, it.mnf);
        db.exec("UPDATE tblItemMaster SET Marketing = ? WHERE ItemID = ?", {it.marketing, it.item});
        addBatch(it.item, "B1", 1);
        hist(it.item, from, "Purchase", double(it.item), 0, 0, 0);
    }
    ReportState s;
    // A name of blanks asks for the summary over all names, as the caption below shows.
    StockValueQtyFreeMarketedBy(s, {from, to, "  ", false, "frmStockReport_Stock Report Free MarketedBy", 0, "<ALL>"});
    const auto& g = s.grid;
    EXPECT_EQ(s.caption, "StockRegister MarketedBy Summary With Value and Free &  & From : 01-Apr-2024 To 31-Mar-2025");
    EXPECT_EQ(g.cols(), 21);
    EXPECT_EQ(g.text(0, 19), "Net Sales(Sales)-(Returns)");
    EXPECT_EQ(g.text(0, 20), "");
    // Column 20 exists but has no heading and no width, so the last visible column is 19.
    EXPECT_EQ(g.colWidth(20), 0);
    const QStringList got = lines(g);
    // The empty name first, holding the null one too; one group for both spellings of A'B Pharma.
    ASSERT_GE(got.size(), 13) << got.join('\n').toStdString();
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(got[2].section('|', 0, 5), "1| ITEM 1||0|1|0");
    EXPECT_EQ(got[3].section('|', 0, 5), "2| ITEM 2||0|2|0");
    EXPECT_EQ(got[4].section('|', 0, 4), "|Total||0|3");
    // Lower case on purpose: either spelling may stand as the name of the group.
    EXPECT_EQ(got[6].section('|', 1, 1).toLower(), "a'b pharma");
    EXPECT_EQ(got[7].section('|', 0, 1), "1| ITEM 3");
    EXPECT_EQ(got[8].section('|', 0, 1), "2| ITEM 4");
    EXPECT_EQ(got[9].section('|', 0, 4), "|Total||0|7");
    EXPECT_EQ(rowText(g, registerRow(g, "TOTAL")).section('|', 0, 4), "|TOTAL||0|15");
    EXPECT_EQ(rowText(g, registerRow(g, "TOTAL")).split('|').size(), 20);

    ReportState one;
    // The quote in the name must get through the query unharmed, and the caption repeats it as it
    // was given.
    StockValueQtyFreeMarketedBy(one, {from, to, "A'B Pharma", false, "x", 0, {}});
    EXPECT_EQ(one.caption, "StockRegister MarketedBy 'A'B Pharma' With Value and Free From : 01-Apr-2024 To 31-Mar-2025");
    // The two lines right after the headings must both be items, since a single name has no group
    // line above them.
    EXPECT_EQ(lines(one.grid).mid(1, 2).join('/').count("ITEM"), 2);
    EXPECT_EQ(val(one.grid.text(registerRow(one.grid, "TOTAL"), 4)), 7);
    ReportState blank;
    StockValueQtyFreeMarketedBy(blank, {from, to, "", true, "x", 0, {}});
    EXPECT_EQ(lines(blank.grid)[1].section('|', 0, 4), "|||0|3");
}

TEST_P(StockRegisterTest, ByCategoryOtherMovementsAndValues)
{
    addMnf(1, "ALPHA");
    // A doubled quote inside the SQL text stores one, so the first category is named Baby's Care.
    db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (5, 'Baby''s Care'), (6, 'Tablets'), (7, 'Empty')");
    itemP();
    // Having ledger rows is enough to be listed, even when all of them lie after the last day;
    // such an item shows zeros. Item 3 has a batch but no ledger row, so its category appears with
    // a TOTAL and no item line.
    addItem(2, "3004", 12, 1, 6, 1);     // history only after the last day
    addBatch(2, "B1", 5);
    hist(2, {2025, 4, 2}, "Purchase", 9, 0, 0, 0);
    addItem(3, "3004", 12, 1, 7, 1);     // a batch, no history
    addBatch(3, "B1", 5);
    addItem(4, "3004", 12, 1, 6, 1);     // null free quantities on a purchase
    hist(4, {2024, 5, 1}, "Purchase", 4, 0);
    db.exec("UPDATE tblItemMaster SET CategoryID = 5 WHERE ItemID = 1");
    addItem(8, "3004", 12, 1, 6, 1);     // taken out of use: neither listed nor summed
    hist(8, {2024, 5, 1}, "Purchase", 9, 0, 0, 0);
    db.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = 8");
    ReportState s;
    StockValueQtyFreeCategory(s, {from, to, -1, false, "frmStockReport_Stock Report Free Category Wise"});
    const auto& g = s.grid;
    EXPECT_EQ(s.caption, "StockRegister with Value and Free From : 01-Apr-2024 to 31-Mar-2025");
    EXPECT_FALSE(s.showRefresh);
    // Item 1 closes at 115. Its purchase value is (124 - 9) x 5 = 575, and its sales value leaves
    // the free pieces out: (100 + 10 + 10 - 5 - 3) x 8 = 896. A category without items keeps plain
    // 0 in its TOTAL; one that added a row shows the amount format.
    const QStringList expected{
        "SlNo |Particulars  |Unit  |OP.St |Pur |Pur.Free |Sales | S.Free | Ot.IN | Ot.IN Free | Ot.OUT | Ot.Free.OUT "
        "|Closing| S.Value | St.Value | PRSalesValue? ",
        "|Baby's Care",
        "1|  ITEM 1||100|10|2|5|1|12|0|3|0|115|896.00|575.00",
        "",
        "|TOTAL||100.00|10.00|2.00|5.00|1.00|12.00|0.00|3.00|0.00|115.00|896.00|575.00",
        "|Empty",
        "",
        "|TOTAL||0|0|0|0|0|0|0|0|0|0|0|0",
        "|Tablets",
        "1|  ITEM 2||0|0|0|0|0|0|0|0|0|0|0.00|0.00",
        "2|  ITEM 4||0|4|0|0|0|0|0|0|0|4|32.00|20.00",
        "",
        "|TOTAL||0.00|4.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|4.00|32.00|20.00",
        "",
    };
    const QStringList got = lines(g);
    ASSERT_GE(got.size(), expected.size() + 4);
    // Here the expected list starts with the headings, so its index is the grid row itself.
    for (int k = 0; k < expected.size(); ++k) EXPECT_EQ(got[k], expected[k]) << "row " << k;
    EXPECT_EQ(g.text(expected.size(), 3), ruleText("-"));
    // The grand total adds the three categories: closing 115 + 0 + 4 = 119, values 896 + 32 = 928
    // and 575 + 20 = 595.
    EXPECT_EQ(got[expected.size() + 1],
              "|TOTAL||100.00|14.00|2.00|5.00|1.00|12.00|0.00|3.00|0.00|119.00|928.00|595.00");
    EXPECT_EQ(g.text(expected.size() + 2, 3), ruleText("="));
    EXPECT_EQ(g.rows(), expected.size() + 4);
    // Closing equals the plain sum of the ledger up to the last day.
    EXPECT_EQ(db::toDouble(db.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE VchDate <= " + d() +
                                         " AND ItemID <> 8",
                                     {to})),
              119);

    ReportState condensed;
    StockValueQtyFreeCategory(condensed, {from, to, 5, true, "x"});
    EXPECT_EQ(condensed.grid.rows(), 10);
    // The condensed form still holds the item row and only hides it, so TOTAL stays in row 4 and
    // the grid keeps its ten rows.
    EXPECT_TRUE(condensed.grid.isRowHidden(2));
    EXPECT_FALSE(condensed.grid.isRowHidden(4));
    EXPECT_EQ(condensed.grid.text(4, 12), "115.00");
}

// Subtotals and totals of fractional figures, kept as the cells show them
// after every addition: each one equals the sum rebuilt from the texts of the
// rows above it, for plain formats and for an amount format with grouping.
TEST_P(StockRegisterTest, SubtotalsAreTheSumsOfTheCellsAsShown)
{
    addMnf(1, "ALPHA");
    addMnf(2, "BETA");
    db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (5, 'Drops'), (6, 'Tablets')");
    // Values such as 2.675 and 1.005 have no exact binary form and lie next to a rounding border,
    // so adding exact figures and adding shown ones drift apart.
    const double quantities[] = {10.0 / 3, 0.125, 2.675, 1.005, 1234.5678, 0.1, 0.2, 99.995};
    for (qint64 item = 1; item <= 6; ++item) {
        addItem(item, "3004", 12, 1, item % 2 + 5, item % 2 + 1);
        addBatch(item, "B1", 3.335 * double(item), 7.125, 1001.005);
        addBatch(item, "B2", 4.1, 1.0 / 3, 12.5);
        for (int k = 0; k < 8; ++k) {
            const double q = quantities[(k + item) % 8] * double(item);
            const QDate date = QDate(2024, 3, 20).addDays(int(k * 41 + item));
            // The k = 0 rows fall between 21 and 26 March, before the period, and so feed the
            // opening column; the later ones are movements.
            if (k % 3 == 0) hist(item, date, "Purchase", q, 0, q / 7, 0);
            else if (k % 3 == 1) hist(item, date, "SalesCash", 0, q / 2, 0, k % 2 ? QVariant(q / 9) : QVariant());
            else hist(item, date, "Delivery Note", 0, q / 5);
        }
        addSale({item, {2024, 6, 1}, {{item, 0, 1.0 / 3 + item, false, false, -1, "B1", 2.5}}, "SalesCash"});
    }
    struct Case { const char* qty; const char* amt; };
    // The second pair shows quantities with three decimals and amounts with two, and puts
    // separators in large amounts, which have to be read back as numbers before the next addition.
    for (const Case& c : {Case{"#0.00", "#0.00"}, Case{"#0.000", "#,##0.00"}}) {
        SCOPED_TRACE(std::string(c.qty) + " " + c.amt);
        gSettings().gQtyFormat = c.qty;
        gSettings().gAmtFormat = c.amt;
        // Rounds by formatting and reading back. Two cells of 3.333 shown with two decimals add up
        // to 6.66, not 6.67.
        const auto shown = [](double v, const QString& format) { return val(Numbers::Format(v, format)); };

        ReportState s;
        StockValueQtyFree(s, {from, to, -1, false, "x", 0, {}});
        const auto& g = s.grid;
        // Columns up to 12 are quantities, those from 13 on are amounts.
        const auto format = [&](int col) { return QString(col <= 12 ? c.qty : c.amt); };
        std::array<double, 23> group{}, total{};
        int items = 0, groups = 0;
        for (int r = 1; r < g.rows(); ++r) {
            bool serial = false;
            // Only item rows have a number in column 0; names, rules and totals fail the
            // conversion.
            g.text(r, 0).toInt(&serial);
            if (serial) {
                ++items;
                for (int col = 3; col <= 21; ++col) group[col] = shown(group[col] + val(g.text(r, col)), format(col));
            } else if (g.text(r, 1) == "Total" || g.text(r, 1) == "TOTAL") {
                const bool grand = g.text(r, 1) == "TOTAL";
                if (!grand) ++groups;
                for (int col = 3; col <= 21; ++col) {
                    // The group goes into the total as its rounded figure and before it is cleared
                    // below. The TOTAL row adds nothing and is only compared.
                    if (!grand) total[col] = shown(total[col] + group[col], format(col));
                    EXPECT_EQ(g.text(r, col), Numbers::Format(grand ? total[col] : group[col], format(col)))
                        << "row " << r << " col " << col;
                }
                group = {};
            }
        }
        // These counts make sure that the loop really recognised rows; otherwise it could end
        // without comparing anything.
        EXPECT_EQ(items, 6);
        EXPECT_EQ(groups, 2);

        ReportState byCategory;
        StockValueQtyFreeCategory(byCategory, {from, to, -1, false, "x"});
        const auto& h = byCategory.grid;
        std::array<QString, 16> sum{}, all{};
        int categoryTotals = 0;
        for (int r = 1; r < h.rows(); ++r) {
            bool serial = false;
            h.text(r, 0).toInt(&serial);
            if (serial) {
                // The category register rounds its running sums with the amount format in quantity
                // columns too: with three-decimal quantities a cell of 3.333 enters the subtotal
                // as 3.33.
                for (int col = 3; col <= 14; ++col) sum[col] = amt(val(sum[col]) + val(h.text(r, col)));
            } else if (h.text(r, 1) == "TOTAL" && h.text(r + 1, 3) != ruleText("=")) {
                ++categoryTotals;
                for (int col = 3; col <= 14; ++col) {
                    EXPECT_EQ(h.text(r, col), sum[col]) << "row " << r << " col " << col;
                    // The grand total is carried on as a plain number and gets the amount format
                    // only where it is compared.
                    all[col] = plainNumber(val(all[col]) + val(sum[col]));
                    sum[col] = "0";
                }
            } else if (h.text(r, 1) == "TOTAL") {
                for (int col = 3; col <= 14; ++col) EXPECT_EQ(h.text(r, col), amt(val(all[col]))) << "col " << col;
            }
        }
        EXPECT_EQ(categoryTotals, 2);
    }
    // TearDown puts back only the quantity format, so the amount format is restored here.
    gSettings().gAmtFormat = "#0.00";
}

} // namespace

VARNOK_DB_TEST(StockRegisterTest);
