// Delivery-note and receipt-note item summary: grouping by item, batch and
// expiry, free goods as the stock voucher stores them, hidden columns, totals.

#include "TaxFixture.h"
#include "reports/NoteItemSummary.h"

using namespace reports;
using reportwindow::ReportState;

namespace {

// Checks the item summary of delivery and receipt notes, which one function makes for both kinds.
// SetUp stores five notes through note and line: two deliveries that count, one too late, one
// whose party does not exist, and a receipt. Lines with the same item, batch and expiry must come
// together in one row, and free goods must land in the in or out column that suits the kind of
// note. Expected rows are compared as text, hidden columns included, and the value total is
// checked against a sum taken straight from the tables.
class NoteSummaryTest : public TaxTest {
protected:
    const QDate from{2024, 4, 1}, to{2024, 4, 30};
    const QDate june{2025, 6, 30};
    // Runs on across all the notes, so no two lines written by the helper share a number.
    int slNo = 0;
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped()) return;
        gSettings().gAmtFormat = "#0.00";
        addItem(1, "3004", 12);
        addItem(2, "3004", 12);
        note(1, "Delivery Note", {2024, 4, 5}, kParty);
        line(1, 1, "B1", june, 0, 5, 1, 10, 50);
        line(1, 1, "B2", june, 0, 2, 0, 12, 24);
        // Item 2 has batch B1 here with expiry 31 January and in note 2 with 28 February; the two
        // must stay separate rows.
        line(1, 2, "B1", {2025, 1, 31}, 0, 3, 0, 4, 12);
        // Dated on the last day of the period, which must still count.
        note(2, "Delivery Note", {2024, 4, 30}, kSupplier);
        // Falls together with the first line of note 1: 5 + 5 = 10 out and 50 + 100 = 150 in
        // value.
        line(2, 1, "B1", june, 0, 5, 0, 20, 100);
        line(2, 2, "B1", {2025, 2, 28}, 0, 1, 0, 4, 4);
        line(2, 2, "B9", {}, 0, 0, 2, 0, 0);          // free goods alone go out
        // Written by hand because the line helper fills Free and leaves FreeOut alone. It joins
        // the line above, as both have batch B9 and no expiry, for 2 + 3 = 5 free out.
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, QtyOut, FreeOut, PRate, Amount) "
                "VALUES (2, 99, 2, 'B9', 0, 0, 3, 0, 0)");   // older data keeps free goods in FreeOut
        note(3, "Delivery Note", {2024, 5, 1}, kParty);  // after the period
        line(3, 1, "B1", june, 0, 50, 0, 10, 500);
        note(4, "Delivery Note", {2024, 4, 5}, 999);     // its party is gone
        line(4, 1, "B1", june, 0, 50, 0, 10, 500);
        note(5, "Receipt Note", {2024, 4, 6}, kSupplier);
        // Uses the same Free column as the deliveries; on a receipt note it must be shown as Free
        // In.
        line(5, 1, "B1", june, 7, 0, 1, 9, 63);
        line(5, 2, "B5", june, 0, 0, 4, 0, 0);          // free goods alone come in
    }
    void note(qint64 id, const QString& kind, const QDate& date, qint64 ledger) {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID) VALUES (?, ?, ?, ?, ?)",
                {id, "N" + QString::number(id), kind, date, ledger});
    }
    void line(qint64 vch, qint64 item, const QString& batch, const QDate& expiry, double in, double out, double free,
              double prate, double amount) {
        // An invalid date is stored as NULL, which the summary shows as an empty expiry.
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, Free, PRate, "
                "Amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {vch, ++slNo, item, batch, expiry.isValid() ? QVariant(expiry) : QVariant(), in, out, free, prate,
                 amount});
    }
};

TEST_P(NoteSummaryTest, DeliveryNotesByItemBatchAndExpiry)
{
    ReportState s;
    // The false asks for delivery notes, true for receipt notes, and -1 for all items.
    DeliveryNoteItemSummary(s, {from, to, "Delivery Note Item Summary", false, -1});
    EXPECT_EQ(s.displayType, "DeliveryNoteItemSummary");
    EXPECT_EQ(s.caption, "Delivery Note Item Summary 01/Apr/2024 To 30/Apr/2024");
    EXPECT_EQ(s.from, from);
    EXPECT_EQ(s.to, to);
    const QString rule(62, '=');
    // The first three cells of a row belong to hidden columns, the second holding the item's ID.
    // The total row adds up each column, the rates too: 15 + 12 + 4 + 4 + 0 = 35.00, beside 10 + 2
    // + 3 + 1 + 0 = 16.00 out and 1 + 5 = 6.00 free out.
    const QStringList expected{
        "|||Sl No|Item Name|Item Code|Batch|Expiry|Qty In|Qty Out|Free In|Free Out|Rate|Value",
        "OpenHistory|1|0|1|ITEM 1|I1|B1|30/Jun/2025|0.00|10.00|0.00|1.00|15.00|150.00",
        "OpenHistory|1|0|2|ITEM 1|I1|B2|30/Jun/2025|0.00|2.00|0.00|0.00|12.00|24.00",
        "OpenHistory|2|0|3|ITEM 2|I2|B1|31/Jan/2025|0.00|3.00|0.00|0.00|4.00|12.00",
        "OpenHistory|2|0|4|ITEM 2|I2|B1|28/Feb/2025|0.00|1.00|0.00|0.00|4.00|4.00",
        "OpenHistory|2|0|5|ITEM 2|I2|B9||0.00|0.00|0.00|5.00|0.00|0.00",
        "||||||||" + QStringList(6, rule).join('|'),
        "|||Total:|||||0.00|16.00|0.00|6.00|35.00|190.00",
        "||||||||" + QStringList(6, rule).join('|'),
    };
    EXPECT_EQ(lines(s.grid), expected);
    // Delivery notes hide the two In columns; the receipt notes below hide the two Out columns
    // instead.
    for (int c : {0, 1, 2, 8, 10, 14}) EXPECT_EQ(s.grid.colWidth(c), 0) << c;
    for (int c : {3, 9, 11, 13}) EXPECT_GT(s.grid.colWidth(c), 0) << c;
    EXPECT_TRUE(s.grid.cell(7, 3).bold);
    EXPECT_TRUE(s.grid.cell(7, 13).bold);
    // The value total is the plain sum of the notes' lines.
    const double plain = db::toDouble(db.scalar(
        "SELECT SUM(d.Amount) FROM tblStockJournalDetail d JOIN tblStockJournal j ON j.VchID = d.VchID "
        "JOIN tblLedger l ON l.LID = j.LedgerID WHERE j.VchType = 'Delivery Note' AND j.VchDate >= " + d() +
            " AND j.VchDate <= " + d(),
        {from, to}));
    // The join to tblLedger in the query drops note 4, whose party has no ledger row, just as the
    // report does. What remains is 50 + 24 + 12 + 100 + 4 = 190.
    EXPECT_EQ(s.grid.text(7, 13), reportwindow::amt(plain));
}

TEST_P(NoteSummaryTest, ReceiptNotesAndOneItem)
{
    ReportState s;
    DeliveryNoteItemSummary(s, {from, to, "Receipt Note Item Summary", true, -1});
    // The header, two items, a rule, the total and the closing rule.
    ASSERT_EQ(s.grid.rows(), 6);
    EXPECT_EQ(rowText(s.grid, 1), "OpenHistory|1|0|1|ITEM 1|I1|B1|30/Jun/2025|7.00|0.00|1.00|0.00|9.00|63.00");
    EXPECT_EQ(rowText(s.grid, 2), "OpenHistory|2|0|2|ITEM 2|I2|B5|30/Jun/2025|0.00|0.00|4.00|0.00|0.00|0.00");
    EXPECT_EQ(rowText(s.grid, 4), "|||Total:|||||7.00|0.00|5.00|0.00|9.00|63.00");
    for (int c : {9, 11}) EXPECT_EQ(s.grid.colWidth(c), 0) << c;
    for (int c : {8, 10}) EXPECT_GT(s.grid.colWidth(c), 0) << c;

    ReportState one;
    // Limits the summary to item 2. The serial numbers start from 1 again, and the totals cover
    // its three rows alone: 3 + 1 = 4.00 out, 12 + 4 = 16.00 in value.
    DeliveryNoteItemSummary(one, {from, to, "Delivery Note Item Summary", false, 2});
    ASSERT_EQ(one.grid.rows(), 7);
    EXPECT_EQ(one.grid.text(1, 3), "1");
    EXPECT_EQ(one.grid.text(3, 6), "B9");
    EXPECT_EQ(rowText(one.grid, 5), "|||Total:|||||0.00|4.00|0.00|5.00|8.00|16.00");
}

TEST_P(NoteSummaryTest, NothingInThePeriodLeavesTheEmptyGrid)
{
    // A month without notes, and an item without lines in a month that has notes.
    const struct { QDate from, to; qint64 item; } cases[] = {
        {{2024, 6, 1}, {2024, 6, 30}, -1},
        {{2024, 4, 1}, {2024, 4, 30}, 77},
    };
    for (const auto& c : cases) {
        ReportState s;
        DeliveryNoteItemSummary(s, {c.from, c.to, "Delivery Note Item Summary", false, c.item});
        EXPECT_EQ(s.grid.cols(), 15);
        // With nothing to list there is no heading text and no total, only one blank row, though
        // the caption is still set.
        EXPECT_EQ(s.grid.rows(), 1);
        EXPECT_EQ(rowText(s.grid, 0), "");
        EXPECT_TRUE(s.caption.startsWith("Delivery Note Item Summary "));
    }
}

} // namespace

VARNOK_DB_TEST(NoteSummaryTest);
