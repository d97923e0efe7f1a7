// The figures of the profit and loss account and the balance sheet against
// plain sums: the stock values (batches spelled in another letter case,
// opening kinds dated inside the year, a row on the day before the year, a
// row without kind) valued row by row, and the group and ledger lines
// against the postings.

#include "BooksFixture.h"
#include "core/schema/Upkeep.h"
#include "support/StockTotals.h"

using namespace reportwindow;

namespace {

class FinalAccountsFiguresTest : public BooksTest {
protected:
    void addItem(qint64 item, int active) {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (?, ?, ?, ?)",
                {item, "I" + QString::number(item), "ITEM " + QString::number(item), active});
    }
    void addBatch(qint64 item, const QString& batch, double prate) {
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Qty, Prate) VALUES (?, ?, ?, 0, ?)",
                {++stockIds, item, batch, prate});
    }
    void addRow(qint64 item, const QString& batch, const QVariant& kind, const QDate& date, double in, double out,
                int nonSaleable = 0) {
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "blnNonSaleable) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)",
                {++rowIds, date, kind, item, batch, in, out, nonSaleable});
    }
    // The stock of the fixture below valued row by row (no grouping).
    double rowByRow(const QString& when, const QDate& date) {
        return db::toDouble(db.scalar(
            "SELECT SUM((COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)) * s.Prate) FROM tblStockHistory h "
            "JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch JOIN tblItemMaster i ON i.ItemID = h.ItemID "
            "WHERE i.ActiveStatus = 1 AND h.blnNonSaleable = 0 AND (" + when + ")", {date}));
    }
    // The stock valued row by row before a date (or of an opening kind), and up to a date.
    double openingBefore(const QDate& date) {
        return rowByRow("h.VchDate < " + db.dialect().dateParam() +
                            " OR h.VchType IN ('Opening Stock', 'OpeningStock', 'Opening', 'Opening StockLocal', "
                            "'OpeningStockLocal')",
                        date);
    }
    double closingAt(const QDate& date) { return rowByRow("h.VchDate <= " + db.dialect().dateParam(), date); }
    // The balance sheet from the first day of a financial year (1 April)
    // shows the stock before From and at To, and values its profit from the
    // stock before the day before. From inside a year, it opens with the
    // year's stock and its profit runs from From (the result before From has
    // a line of its own).
    void expectSheetStock(const QDate& from, const QDate& to) {
        QDate yearStart(from.year(), 4, 1);
        if (yearStart > from) yearStart = yearStart.addYears(-1);
        const bool inYear = from > yearStart;
        const double sheetOpening = openingBefore(inYear ? yearStart : from), closing = closingAt(to);
        ReportState s;
        BalanceSheet(s, from, to);
        EXPECT_TRUE(s.lastError.isEmpty());
        EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Difference In Opening Balance"), 2), amt(sheetOpening));
        EXPECT_EQ(s.grid.text(rowOf(s.grid, 5, "CLOSING STOCK"), 7), amt(closing));
        EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Profit [Current Year]"), 2),
                  amt(closing - openingBefore(inYear ? from : from.addDays(-1))));
    }
    void stockFixture() {
        const QDate dayBefore = fyStart.addDays(-1);
        addItem(1, 1);
        addBatch(1, "B1", 10);
        addRow(1, "B1", "Opening Stock", QDate(2024, 6, 1), 5, 0);   // an opening kind inside the year
        addRow(1, "B1", "Purchase", dayBefore, 7, 0);                 // before the sheet's year only
        addRow(1, "b1", "Sales", QDate(2024, 5, 5), 0, 3);            // the batch in another letter case
        addRow(1, "B1", "Purchase", workDate.addDays(10), 100, 0);    // after To
        addBatch(1, "B2", 2.5);
        addRow(1, "B2", "openingstocklocal", QDate(2024, 5, 1), 4, 0);
        addRow(1, "B2", "Purchase", QDate(2024, 3, 1), 2, 0);
        addItem(2, 1);
        addBatch(2, "X", 7);
        addRow(2, "X", "Purchase", QDate(2024, 5, 1), 9, 0, 1);       // non-saleable
        addRow(2, "X", "Purchase", fyStart, 1, 0);
        addRow(2, "X", QVariant(), dayBefore, 2, 0);                  // no kind
        addItem(3, 1);
        addRow(3, "Z", "Purchase", QDate(2024, 5, 1), 4, 0);          // no batch in the stock
        addItem(4, 0);
        addBatch(4, "B1", 1000);
        addRow(4, "B1", "Purchase", QDate(2024, 5, 1), 1, 0);         // inactive item
    }
    qint64 stockIds = 0, rowIds = 0;
};

TEST_P(FinalAccountsFiguresTest, StockOpeningsAndClosingAgreeWithARowByRowValuation)
{
    postFixture();
    stockFixture();
    // Opening before the day before the year, opening before the year, closing at To.
    const double profitOpening = openingBefore(fyStart.addDays(-1));
    const double sheetOpening = openingBefore(fyStart);
    const double closing = closingAt(workDate);
    EXPECT_DOUBLE_EQ(profitOpening, 5 * 10 + 6 * 2.5);
    EXPECT_DOUBLE_EQ(sheetOpening, 12 * 10 + 6 * 2.5 + 2 * 7);
    EXPECT_DOUBLE_EQ(closing, 9 * 10 + 6 * 2.5 + 3 * 7);

    const StockValues a = OpeningAndClosingStock(db, fyStart.addDays(-1), workDate);
    const StockValues b = OpeningAndClosingStock(db, fyStart, workDate);
    EXPECT_DOUBLE_EQ(a.opening, profitOpening);
    EXPECT_DOUBLE_EQ(a.closing, closing);
    EXPECT_DOUBLE_EQ(b.opening, sheetOpening);
    EXPECT_DOUBLE_EQ(b.closing, closing);

    ReportState p;
    PandLAccount(p, fyStart, workDate);
    EXPECT_EQ(p.grid.text(rowOf(p.grid, 0, "OpeningStock"), 2), "149.00");
    EXPECT_EQ(p.grid.text(rowOf(p.grid, 5, "CLOSING STOCK"), 7), "126.00");

    // The sheet's profit opens a day earlier than the sheet itself.
    ReportState profitRun;
    const double profit = PandLAccount(profitRun, fyStart.addDays(-1), workDate);
    EXPECT_DOUBLE_EQ(profit, 500 + closing - profitOpening);
    ReportState s;
    BalanceSheet(s, fyStart, workDate);
    EXPECT_TRUE(s.lastError.isEmpty());
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Profit [Current Year]"), 2), "561.00");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Diff In Op Balance (Stock : 149,  Ledger :1000)"), 2), "1149.00");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 5, "CLOSING STOCK"), 7), "126.00");
    // The stock dated the day before the year opens the sheet but not its
    // profit (70 + 14); the sheet carries that difference as the result
    // before its From, and balances.
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Profit [Before " + dateText(fyStart) + "]"), 2), "-84.00");
    const int totals = s.grid.lastRow() - 1;
    EXPECT_EQ(s.grid.text(totals, 2), "2,226.00");
    EXPECT_EQ(s.grid.text(totals, 7), "2,226.00");
}

TEST_P(FinalAccountsFiguresTest, StockValuesAgreeWithARowByRowValuationOverManyPeriods)
{
    stockFixture();
    const QDate dayBefore = fyStart.addDays(-1), mid(2024, 6, 1);
    // Opening kinds in other letter cases, before the year, on its first day
    // and without a date; one non-saleable; rows in both letter cases of one
    // batch on the same day; a sale on the day before the year.
    addItem(5, 1);
    addBatch(5, "K7", 3);
    addRow(5, "K7", "OPENING", fyStart.addDays(-10), 6, 0);
    addRow(5, "k7", "opening stock", fyStart, 5, 0);
    addRow(5, "K7", "Opening", QDate(), 4, 0);
    addRow(5, "k7", "OpeningStock", mid, 8, 0, 1);
    addRow(5, "k7", "Sales", mid, 0, 2);
    addRow(5, "K7", "Purchase", mid, 11, 0);
    addRow(5, "K7", "Sales", dayBefore, 0, 1);
    addRow(5, "K7", "Purchase", QDate(), 50, 0);
    const struct { QDate from, to; } periods[] = {
        {fyStart, workDate},           {dayBefore, workDate},        {mid, mid},
        {mid.addDays(1), workDate},    {QDate(2020, 1, 1), workDate}, {fyStart, fyStart},
        {workDate.addDays(30), workDate.addDays(30)},
    };
    for (const auto& p : periods) {
        SCOPED_TRACE(qPrintable(p.from.toString(Qt::ISODate) + " " + p.to.toString(Qt::ISODate)));
        const StockValues v = OpeningAndClosingStock(db, p.from, p.to);
        EXPECT_NEAR(v.opening, openingBefore(p.from), 1e-9);
        EXPECT_NEAR(v.closing, closingAt(p.to), 1e-9);
    }
    EXPECT_DOUBLE_EQ(openingBefore(mid), 9 * 10 + 6 * 2.5 + 3 * 7 + (6 + 5 + 4 - 1) * 3);
    expectSheetStock(mid, workDate);
}

TEST_P(FinalAccountsFiguresTest, StockValuesAgreeWhetherOrNotRowsLieBeforeFromOrAfterTo)
{
    // Every row dated: the dates of the period decide whether any row lies
    // before From, or after To (the purchase ten days after the working date).
    stockFixture();
    const QDate longAgo(2020, 1, 1), last = workDate.addDays(10), beyond = workDate.addDays(30);
    const struct { QDate from, to; } periods[] = {
        {longAgo, beyond}, {fyStart, beyond}, {fyStart, last}, {longAgo, workDate}, {fyStart, workDate},
        {last, last},      {last.addDays(1), beyond},
    };
    for (const auto& p : periods) {
        SCOPED_TRACE(qPrintable(p.from.toString(Qt::ISODate) + " " + p.to.toString(Qt::ISODate)));
        const StockValues v = OpeningAndClosingStock(db, p.from, p.to);
        EXPECT_NEAR(v.opening, openingBefore(p.from), 1e-9);
        EXPECT_NEAR(v.closing, closingAt(p.to), 1e-9);
    }
    EXPECT_DOUBLE_EQ(closingAt(beyond), 9 * 10 + 6 * 2.5 + 3 * 7 + 100 * 10);
    // The sheet reads both openings and the closing in one pass.
    for (const QDate& from : {fyStart, longAgo.addDays(1)}) {
        SCOPED_TRACE(qPrintable(from.toString(Qt::ISODate)));
        expectSheetStock(from, beyond);
    }
}

// Whole financial years (April to March) are valued from the ledger's totals
// per batch and year; a date that splits a year with rows on both sides of it
// is valued from the ledger's rows. Either gives the row-by-row figures.
TEST_P(FinalAccountsFiguresTest, StockValuesOfWholeYearsAgreeWithARowByRowValuation)
{
    stockFixture();
    addItem(6, 1);
    addBatch(6, "Y", 4);
    addRow(6, "Y", "Purchase", QDate(2023, 6, 1), 30, 0);        // the year before
    addRow(6, "y", "Sales", QDate(2024, 3, 31), 0, 5);           // its last day
    addRow(6, "Y", "Opening Stock", QDate(2025, 4, 1), 8, 0);    // an opening kind in the next year
    addRow(6, "Y", "Sales", QDate(2025, 4, 1), 0, 2);            // the next year's first day
    addRow(6, "y", "Sales", QDate(2026, 2, 1), 0, 1);
    addRow(6, "Y", "Purchase", QDate(), 3, 0);                   // no date
    addRow(6, "Y", "Sales", QDate(2025, 6, 1), 0, 6, 1);         // non-saleable
    const QDate dayBefore = fyStart.addDays(-1), yearEnd(2025, 3, 31);
    const struct { QDate from, to; bool wholeYears; } periods[] = {
        {fyStart, yearEnd, true},                                 // the year
        {QDate(2023, 4, 1), QDate(2024, 3, 31), true},           // the year before
        {QDate(2025, 4, 1), QDate(2026, 3, 31), true},           // the next year
        {fyStart, QDate(2026, 3, 31), true},                     // two years
        {QDate(2020, 4, 1), QDate(2030, 3, 31), true},           // before and after every row
        {QDate(2020, 1, 1), QDate(2030, 12, 31), true},          // inside years without rows
        {dayBefore, yearEnd, false},                             // rows on both sides of the year's last day
        {fyStart, QDate(2025, 3, 30), true},                     // nothing moves on the year's last day
        {fyStart, workDate, false},                              // rows on both sides of To
        {workDate, yearEnd, false},                              // and of From
        {QDate(2024, 5, 2), QDate(2026, 1, 31), false},
    };
    for (const auto& p : periods) {
        SCOPED_TRACE(qPrintable(p.from.toString(Qt::ISODate) + " " + p.to.toString(Qt::ISODate)));
        const StockValues v = OpeningAndClosingStock(db, p.from, p.to);
        EXPECT_NEAR(v.opening, openingBefore(p.from), 1e-9);
        EXPECT_NEAR(v.closing, closingAt(p.to), 1e-9);
    }
    EXPECT_DOUBLE_EQ(closingAt(yearEnd), 9 * 10 + 6 * 2.5 + 3 * 7 + 100 * 10 + 25 * 4);
    EXPECT_DOUBLE_EQ(openingBefore(QDate(2025, 4, 1)), closingAt(yearEnd) + 8 * 4);
    expectSheetStock(fyStart, yearEnd);
    expectSheetStock(QDate(2025, 4, 1), QDate(2026, 3, 31));

    // Batches changed after their rows: a rate, a batch added in another
    // letter case than its rows', one renamed away from its rows and one
    // removed. Every period still values as the rows do.
    db.exec("UPDATE tblStock SET Prate = 3.25 WHERE ItemID = 6");
    addBatch(3, "z", 1.5);
    db.exec("UPDATE tblStock SET Batch = 'B9' WHERE ItemID = 1 AND Batch = 'B2'");
    db.exec("DELETE FROM tblStock WHERE ItemID = 2");
    for (const auto& p : periods) {
        SCOPED_TRACE(qPrintable("after the batches changed: " + p.from.toString(Qt::ISODate) + " " +
                                p.to.toString(Qt::ISODate)));
        const StockValues v = OpeningAndClosingStock(db, p.from, p.to);
        EXPECT_NEAR(v.opening, openingBefore(p.from), 1e-9);
        EXPECT_NEAR(v.closing, closingAt(p.to), 1e-9);
    }
    EXPECT_DOUBLE_EQ(closingAt(yearEnd), 109 * 10 + 4 * 1.5 + 25 * 3.25);

    // Which form valued each period shows when a total is put out of step
    // with the ledger (as no write of the books does): whole years move with
    // it, a split year does not.
    db.exec("UPDATE tblStockTotal SET Qty = Qty + 1 WHERE ItemID = 6 AND FyYear = 2023");
    for (const auto& p : periods) {
        SCOPED_TRACE(qPrintable(p.from.toString(Qt::ISODate) + " " + p.to.toString(Qt::ISODate)));
        const StockValues v = OpeningAndClosingStock(db, p.from, p.to);
        EXPECT_NEAR(v.closing, closingAt(p.to) + (p.wholeYears && p.to >= QDate(2024, 3, 31) ? 3.25 : 0), 1e-9);
    }
}

TEST_P(FinalAccountsFiguresTest, GroupAndLedgerLinesAgreeWithThePostings)
{
    postFixture();
    // Two ledgers of one name in two letter cases, and one whose postings all
    // fall before the period.
    addLedger(230, "Rent", "InDirect Expense", 9);
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) "
            "VALUES (231, 'RENT', 'RENT 2', 'InDirect Expense', 9)");
    addLedger(232, "OLD RENT", "InDirect Expense", 9);
    post("Payment", QDate(2024, 6, 1), 230, 3, 30, 2);
    post("Payment", QDate(2024, 6, 2), 231, 3, 20, 3);
    post("Payment", fyStart.addDays(-1), 232, 3, 70, 4);
    ReportState p;
    p.detailPressed = true;
    const double net = PandLAccount(p, fyStart, workDate);
    const double plain = -(sumOf(1, fyStart, workDate) + sumOf(2, fyStart, workDate) + sumOf(23, fyStart, workDate) +
                           sumOf(230, fyStart, workDate) + sumOf(231, fyStart, workDate));
    EXPECT_DOUBLE_EQ(net, plain);
    EXPECT_DOUBLE_EQ(net, 450);
    EXPECT_EQ(p.grid.text(rowOf(p.grid, 0, "InDirect Expense"), 2), "250.00");
    EXPECT_EQ(p.grid.text(rowOf(p.grid, 0, "OTHER EXPENSES"), 1), "200.00");
    int rentLines = 0;
    for (int r = 1; r < p.grid.rows(); ++r)
        if (p.grid.text(r, 0).trimmed().compare("RENT", Qt::CaseInsensitive) == 0) {
            ++rentLines;
            EXPECT_EQ(p.grid.text(r, 1), "50.00");
        }
    EXPECT_EQ(rentLines, 1);
    EXPECT_EQ(rowOf(p.grid, 0, "OLD RENT"), -1);

    // The sheet: its balances up to To, and the profit of the period from the
    // day before the year (the old rent falls inside it).
    ReportState s;
    s.detailPressed = true;
    BalanceSheet(s, fyStart, workDate);
    const auto upTo = [&](qint64 lid) { return sumOf(lid, QDate(2000, 1, 1), workDate); };
    const int cash = rowOf(s.grid, 5, "CASH");
    ASSERT_GT(cash, 0);
    EXPECT_EQ(s.grid.text(cash, 7), amt(upTo(3)));
    EXPECT_EQ(s.grid.text(cash, 7), "1180.00");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 5, "CASH", cash + 1), 6), "1180.00");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Profit [Current Year]"), 2), "380.00");
    const int totals = s.grid.lastRow() - 1;
    EXPECT_EQ(s.grid.text(totals, 2), s.grid.text(totals, 7));
}

TEST_P(FinalAccountsFiguresTest, LedgersCountByTheirGroupAndAreListedByTheirGroupName)
{
    postFixture();
    // A ledger of the indirect expenses under another group name, and one of
    // the suppliers' group named as the indirect expenses.
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) "
            "VALUES (240, 'ODD', 'ODD', 'Misc', 9), (241, 'STRAY', 'STRAY', 'indirect expense', 11)");
    post("Payment", QDate(2024, 6, 1), 240, 3, 40, 2);
    post("Payment", QDate(2024, 6, 2), 241, 3, 15, 3);
    ReportState p;
    p.detailPressed = true;
    const double net = PandLAccount(p, fyStart, workDate);
    EXPECT_DOUBLE_EQ(net, 500 - 40);
    EXPECT_EQ(p.grid.text(rowOf(p.grid, 0, "InDirect Expense"), 2), "240.00");
    EXPECT_EQ(rowOf(p.grid, 0, "ODD"), -1);
    EXPECT_EQ(p.grid.text(rowOf(p.grid, 0, "STRAY"), 1), "15.00");
    EXPECT_EQ(p.grid.text(rowOf(p.grid, 0, "OTHER EXPENSES"), 1), "200.00");
}

// The balance sheet from a From inside the year, for three periods, against
// plain SQL: its two profit lines come to the year's result to To, the
// profit before From is the profit and loss account of the year's first day
// to the day before From (its stock included), and books whose opening
// balances balance (the opening stock against the ledger side of the
// openings) show no difference line.
TEST_P(FinalAccountsFiguresTest, BalanceSheetInsideTheYearSplitsTheYearsResultAtFrom)
{
    postFixture();                                              // cash 1,000 brought in
    post("Opening", fyStart.addDays(-1), 0, 24, 3000, 0);       // capital 3,000
    addItem(1, 1);
    addBatch(1, "B1", 20);
    addRow(1, "B1", "Opening Stock", fyStart.addDays(-1), 100, 0);   // 2,000: the openings balance
    struct Move {
        QDate date;
        double in, out;
        double sales, purchase, expense;
    };
    const Move moves[] = {{{2024, 4, 20}, 0, 30, 900, 0, 0},    {{2024, 6, 12}, 50, 0, 0, 1000, 0},
                          {{2024, 6, 25}, 0, 15, 480.5, 0, 75}, {{2024, 9, 30}, 0, 40, 1150, 0, 0},
                          {{2024, 10, 9}, 80, 0, 0, 1600, 0},   {{2024, 10, 21}, 0, 25, 700.25, 0, 310.4},
                          {{2025, 2, 3}, 0, 60, 1990, 0, 0},    {{2025, 3, 14}, 30, 10, 230, 600, 44}};
    qint64 ref = 40;
    for (const Move& m : moves) {
        if (m.in > 0 || m.out > 0) addRow(1, "B1", m.in > 0 ? "Purchase" : "Sales", m.date, m.in, m.out);
        if (m.sales > 0) post("Sales", m.date, 3, 1, m.sales, ++ref);
        if (m.purchase > 0) post("Purchase", m.date, 2, kSupplier, m.purchase, ++ref);
        if (m.expense > 0) post("Payment", m.date, 23, 3, m.expense, ++ref);
    }
    // Income less expenses of a period by a plain sum over the postings of
    // the income and expense ledgers.
    const auto trading = [&](const QDate& a, const QDate& b) {
        const QString d = db.dialect().dateParam();
        return -db::toDouble(db.scalar(
            "SELECT SUM(v.AmountD - v.AmountC) FROM tblVoucher v JOIN tblLedger l ON l.LID = v.DrLID JOIN "
            "tblAccountGroup g ON g.AccountGroupID = l.AccountGroupID WHERE v.Optional = 0 AND g.Nature IN "
            "('Direct Expense', 'Direct Income', 'InDirect Expense', 'InDirect Income') AND v.TrDate >= " + d +
                " AND v.TrDate <= " + d,
            {a, b}));
    };
    const double yearOpening = openingBefore(fyStart);
    ASSERT_DOUBLE_EQ(yearOpening, 2000);
    const auto lineOf = [](const ReportGrid& g, const QString& label) {
        const int r = rowOf(g, 0, label);
        return r < 0 ? 0.0 : val(g.text(r, 2));
    };
    const std::pair<QDate, QDate> periods[] = {
        {{2024, 6, 1}, {2024, 6, 30}}, {{2024, 10, 1}, {2024, 10, 31}}, {{2025, 3, 1}, {2025, 3, 31}}};
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
        const double before = trading(fyStart, from.addDays(-1)) + closingAt(from.addDays(-1)) - yearOpening;
        const double result = trading(fyStart, to) + closingAt(to) - yearOpening;
        ASSERT_NE(before, 0);
        ReportState s;
        BalanceSheet(s, from, to);
        ASSERT_TRUE(s.lastError.isEmpty()) << s.lastError.toStdString();
        const ReportGrid& g = s.grid;
        const double shownBefore = lineOf(g, "Profit [Before " + dateText(from) + "]");
        const double shownCurrent = lineOf(g, "Profit [Current Year]");
        EXPECT_NEAR(shownBefore, before, 0.005);
        EXPECT_NEAR(shownBefore + shownCurrent, result, 0.005);
        EXPECT_NEAR(result, YearResult(db, fyStart, to), 0.005);
        // The profit and loss account of the year's first day to the day before From.
        ReportState p;
        EXPECT_NEAR(PandLAccount(p, fyStart, from.addDays(-1)), before, 0.005);
        // No difference line; the sheet balances.
        for (int r = 1; r < g.rows(); ++r)
            EXPECT_FALSE(g.text(r, 0).contains("Diff") || g.text(r, 0).contains("Difference")) << g.text(r, 0).toStdString();
        const int totals = g.lastRow() - 1;
        EXPECT_EQ(g.text(totals, 2), g.text(totals, 7));
        EXPECT_EQ(g.text(rowOf(g, 5, "CLOSING STOCK"), 7), amt(closingAt(to)));
    }
}

// A counter still on the previous release runs its own upkeep: it drops this
// release's triggers of the stock totals and fills the totals again without
// their batches' rates. The profit and loss account and the balance sheet
// keep their stock all the same (each total without its rate is valued at its
// batch's), and this release's next connection puts the rates back.
TEST_P(FinalAccountsFiguresTest, StockKeepsItsValueAfterAnOlderProgramRefilledTheTotals)
{
    stockFixture();
    const QDate yearEnd(2025, 3, 31);
    const auto expectStock = [&] {
        for (const auto& [from, to] : {std::pair{fyStart, yearEnd}, std::pair{QDate(2020, 4, 1), QDate(2030, 3, 31)}}) {
            SCOPED_TRACE(qPrintable(from.toString(Qt::ISODate)));
            const StockValues v = OpeningAndClosingStock(db, from, to);
            EXPECT_NEAR(v.opening, openingBefore(from), 1e-9);
            EXPECT_NEAR(v.closing, closingAt(to), 1e-9);
        }
        expectSheetStock(fyStart, yearEnd);
    };
    ASSERT_GT(closingAt(yearEnd), 0);
    // What the older upkeep leaves: no triggers of this release, no rates.
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    schema::detail::dropTotalsTriggers(db, {"tblStockHistory", "trg_stocktotal", "trg_stocktotal", pg ? 4 : 3});
    schema::detail::dropTotalsTriggers(db, {"tblStock", "trg_stockrate", "trg_stockrate", pg ? 4 : 3});
    db.exec("UPDATE tblStockTotal SET Prate = NULL");
    expectStock();
    // A batch's rate changed meanwhile (no trigger carries it to the totals).
    db.exec("UPDATE tblStock SET Prate = 11 WHERE ItemID = 1 AND Batch = 'B1'");
    expectStock();
    EXPECT_DOUBLE_EQ(closingAt(yearEnd), 109 * 11 + 6 * 2.5 + 3 * 7);

    // This release's next connection mends the totals, rates and all.
    schema::UpkeepShortStage(db);
    EXPECT_EQ(testsupport::stockTotals(db, false), testsupport::stockTotals(db, true));
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockTotal WHERE Prate IS NULL AND ItemID = 1")), 0);
    expectStock();
}

VARNOK_DB_TEST(FinalAccountsFiguresTest);

} // namespace
