// The stock movement kinds run on a bare report window: day books, item
// lists, party lists, the note item summaries, titles and totals.

#include "MovementFixture.h"

using namespace reports::selector;
using reportwindow::ReportState;

namespace {

using StockMovementRunTest = StockMovementTest;

// Walks through the kinds and checks which inputs each one offers. The same box serves as party or
// item, told apart by its caption, and cboVchType turns into a category list for "Physical Stock
// Item".
TEST_P(StockMovementRunTest, TreeAndFiltersOfEachKind)
{
    auto m = open();
    EXPECT_EQ(m->key(), "Delivery Note DayBook");
    EXPECT_EQ(m->listText("cboVchType"), "<All Vouchers>");
    const struct { QString key; bool box; bool category; QString boxCaption; } cases[] = {
        {"Delivery Note DayBook", false, false, ""},
        {"Receipt Note Item", false, false, ""},
        {"Delivery Note PartyWise", true, false, "Party:"},
        {"Receipt Note PartyWise", true, false, "Party:"},
        {"Delivery Note Item Summary", true, false, "Item:"},
        {"Receipt Note Item Summary", true, false, "Item:"},
        {"Physical Stock Item", false, true, ""},
        {"Physical Stock Reports", false, false, ""},
    };
    for (const auto& c : cases) {
        m->chooseKind(c.key);
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_TRUE(m->visible("dtpFrom"));
        EXPECT_EQ(m->visible("txtItem"), c.box);
        EXPECT_EQ(m->visible("cboVchType"), c.category);
        EXPECT_FALSE(m->visible("lstSelect"));
        EXPECT_FALSE(m->visible("cboSalesMan"));
        if (c.box) {
            EXPECT_EQ(m->caption("lblitem"), c.boxCaption);
        }
    }
    m->chooseKind("Physical Stock Item");
    const QStringList categories = m->list("cboVchType").texts;
    EXPECT_EQ(categories.first(), "<All>");
    // indexOf gives -1 for a missing entry, which would also pass this comparison. The check after
    // it, that SYRUPS stands above 0, rules that out.
    EXPECT_LT(categories.indexOf("SYRUPS"), categories.indexOf("TABLETS"));
    EXPECT_GT(categories.indexOf("SYRUPS"), 0);
    EXPECT_EQ(m->listText("cboVchType"), "<All>");
    EXPECT_EQ(m->caption("LBLvCHtYPE"), "Category:");
    EXPECT_EQ(m->node("Physical Stock Item")->text, "Item Wise");
    // A group node runs nothing.
    m->chooseKind("Receipt Note Reports");
    EXPECT_EQ(run(*m).kind, RunOutput::Kind::Nothing);
}

// No box is filled in, so both kinds must refuse with a message before any report is made. The
// item summaries share the box but accept it empty.
TEST_P(StockMovementRunTest, PartyKindsNeedAParty)
{
    auto m = open();
    for (const char* key : {"Delivery Note PartyWise", "Receipt Note PartyWise"}) {
        m->chooseKind(key);
        const RunOutput r = run(*m);
        EXPECT_EQ(r.kind, RunOutput::Kind::Refused) << key;
        EXPECT_EQ(r.message, "Select a Party");
        EXPECT_EQ(int(r.icon), int(ui::Icon::Information));
    }
}

// The party lists match both spellings of a kind, with and without the blank, and show a note even
// when it has no lines. Receipt note 12 is therefore listed here though the day book leaves it
// out.
TEST_P(StockMovementRunTest, PartyKindsTakeBothKindNamesUnderTheirTitle)
{
    auto m = open();
    const struct { QString key; qint64 party; QString name; QString title; QStringList numbers; } cases[] = {
        {"Receipt Note PartyWise", kSupplier, "PHARMA DIST", "RECEIPT NOTE PARTYWISE FROM 01-APR-2024 TO 30-APR-2024",
         {"10", "11", "12"}},
        {"Delivery Note PartyWise", kParty, "RAVI MEDICALS",
         "DELIVERY NOTE PARTYWISE FROM 01-APR-2024 TO 30-APR-2024", {"1", "1", "2", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        m->chooseKind(c.key);
        m->boxText = c.name;
        m->boxTag = QString::number(c.party);
        ReportState s;
        ASSERT_TRUE(show(*m, s));
        EXPECT_EQ(s.caption, c.title + "\r\n Party : " + c.name);
        EXPECT_EQ(s.displayType, "Stock Movement Report" + c.key);
        // Markers first, then the voucher's date, number and party, then its lines.
        const int total = rowOf(s.grid, 0, "Total:");
        ASSERT_GT(total, 1);
        QStringList numbers;
        // Stops one row short of the total because a separator row stands between. Delivery note 1
        // has two lines and so gives its number twice; note 3 of May is outside the period.
        for (int r = 1; r < total - 1; ++r) {
            numbers << s.grid.text(r, 5);
            EXPECT_EQ(s.grid.text(r, 6), c.name);
        }
        EXPECT_EQ(numbers, c.numbers);
        const int r = total - 1;
        // The expected sum is taken from the lines and not from the voucher heads, which differ in
        // this data: note 1 has 160 on its head but lines of 50 and 12. Deliveries come to 50 + 12
        // + 98 + 20 = 180.00.
        const double plain = plainSum("SELECT SUM(d.Amount) FROM tblStockJournalDetail d JOIN tblStockJournal j ON "
                                      "j.VchID = d.VchID WHERE j.LedgerID = ? AND j.VchType IN (?, ?) AND j.VchDate "
                                      "BETWEEN " + d() + " AND " + d(),
                                      {c.party, c.key.startsWith("Receipt") ? "Receipt Note" : "Delivery Note",
                                       c.key.startsWith("Receipt") ? "ReceiptNote" : "DeliveryNote", from, to});
        EXPECT_EQ(s.grid.text(r + 1, 20), reportwindow::amt(plain));
        // Quantities include the notes stored without the blank: 7 + 4 = 11 received and 5 + 3 + 7
        // + 2 = 17 delivered.
        EXPECT_EQ(s.grid.text(r + 1, 15), c.key.startsWith("Receipt") ? "11.00" : "17.00");
    }
    // The receipt note stored "ReceiptNote" has its line under its voucher.
    m->chooseKind("Receipt Note PartyWise");
    // Just the tag is set again, and the supplier's note must still be found: the party is picked
    // by its id in boxTag, not by the name in boxText.
    m->boxTag = QString::number(kSupplier);
    ReportState s;
    ASSERT_TRUE(show(*m, s));
    const int row = rowOf(s.grid, 5, "11");
    ASSERT_GT(row, 0);
    EXPECT_EQ(s.grid.text(row, 13), "ITEM 2");
    EXPECT_EQ(s.grid.text(row, 17), "10.00");
}

// Day books match the exact kind name and give one row per voucher with the amount of its head,
// whereas the party lists go down to the lines.
TEST_P(StockMovementRunTest, DayBooksListVouchersUnderTheirDates)
{
    auto m = open();
    m->chooseKind("Delivery Note DayBook");
    ReportState s;
    ASSERT_TRUE(show(*m, s));
    EXPECT_EQ(s.caption, "DELIVERY NOTE DAYBOOK FROM 01-APR-2024 TO 30-APR-2024");
    EXPECT_EQ(rowText(s.grid, 0), "||||InvDate|InvNo|Party|MOP|Tax Amt|Discount|Other Exp|Bill Amt");
    EXPECT_EQ(rowText(s.grid, 1), "OpenTrans|1|Delivery Note|05-Apr-2024|05-Apr-2024|1|RAVI MEDICALS|Credit|0|0|0|160.00");
    EXPECT_EQ(rowText(s.grid, 2), "OpenTrans|2|Delivery Note|09-Apr-2024|09-Apr-2024|2|RAVI MEDICALS|Credit|0|0|0|98.00");
    // The note stored "DeliveryNote" belongs to the party list only.
    EXPECT_EQ(s.grid.text(4, 0), "Total:");
    // The total adds the voucher heads, 160.00 + 98.00. The lines of the same two notes would give
    // 160.00 only.
    EXPECT_EQ(s.grid.text(4, 11), "258.00");
    // The first four columns carry the marker, voucher id, kind and date for opening the row's
    // voucher. They are hidden and have no heading, but they still count in every column number
    // used here.
    for (int c : {0, 1, 2, 3}) EXPECT_EQ(s.grid.colWidth(c), 0) << c;
    EXPECT_GT(s.grid.colWidth(6), 0);

    m->chooseKind("Receipt Note DayBook");
    ReportState r;
    ASSERT_TRUE(show(*m, r));
    EXPECT_EQ(r.caption, "RECEIPT NOTE DAYBOOK \r\n FROM 01-APR-2024 TO 30-APR-2024");
    // Only the receipt note with a line, not the one stored "ReceiptNote".
    ASSERT_EQ(r.grid.rows(), 6);
    EXPECT_EQ(r.grid.text(1, 5), "10");
    EXPECT_EQ(r.grid.text(3, 11), "63.00");

    // A period without notes: headings and a total of zeros.
    m->from = QDate(2024, 6, 1);
    m->to = QDate(2024, 6, 30);
    m->chooseKind("Delivery Note DayBook");
    ReportState none;
    ASSERT_TRUE(show(*m, none));
    // With no vouchers the total moves up to row 2, right after the heading and its separator, so
    // the row number of a total depends on the data.
    EXPECT_EQ(rowOf(none.grid, 0, "Total:"), 2);
    EXPECT_EQ(rowOf(none.grid, 0, "OpenTrans"), -1);
}

// Item 2 is a syrup, so its row below proves that the TABLETS choice left over from the other kind
// has no effect on the note items.
TEST_P(StockMovementRunTest, NoteItemsAverageTheRateAndReadNoCategory)
{
    auto m = open();
    // A category chosen under "Item Wise" stays in the list but the note item
    // kinds do not show it and do not read it.
    m->chooseKind("Physical Stock Item");
    m->choose("cboVchType", m->list("cboVchType").texts.indexOf("TABLETS"));
    m->chooseKind("Delivery Note Item");
    ReportState s;
    ASSERT_TRUE(show(*m, s));
    EXPECT_EQ(s.caption, "DELIVERY NOTE ITEM FROM 01-APR-2024 TO 30-APR-2024");
    EXPECT_EQ(rowText(s.grid, 0), "|||ItemCode|ItemName|Batch|Expiry|Qty|Rate|Amount");
    // Two notes of the same batch become one row: quantity 5 + 7 = 12 and amount 50 + 98 = 148.
    // The rate is the plain average of 10 and 14, which is 12.00; weighted by quantity it would be
    // 12.33.
    EXPECT_EQ(rowText(s.grid, 1), "OpenHistory|1|Delivery Note|I1|ITEM 1|B1|30-Jun-2025|12.00|12.00|148.00");
    // The quantity is 3.00 and not 5.00, because the further 2 of this batch are on the note
    // stored as "DeliveryNote".
    EXPECT_EQ(rowText(s.grid, 2), "OpenHistory|2|Delivery Note|I2|ITEM 2|C1|31-Jan-2025|3.00|4.00|12.00");
    EXPECT_EQ(s.grid.text(4, 9), reportwindow::amt(plainSum(
                                     "SELECT SUM(d.Amount) FROM tblStockJournalDetail d JOIN tblStockJournal j ON "
                                     "j.VchID = d.VchID WHERE j.VchType = 'Delivery Note' AND j.VchDate BETWEEN " +
                                         d() + " AND " + d(),
                                     {from, to})));

    m->chooseKind("Receipt Note Item");
    ReportState r;
    ASSERT_TRUE(show(*m, r));
    EXPECT_EQ(r.caption, "RECEIPT NOTE ITEM FROM 01-APR-2024 TO 30-APR-2024");
    // Receipt rows have one more blank cell before the item code than delivery rows, so their
    // columns from there on are shifted by one.
    EXPECT_EQ(rowText(r.grid, 1), "OpenHistory|1|Receipt Note||I1|ITEM 1|B1|30-Jun-2025|7.00|9.00|63.00");
    EXPECT_EQ(r.grid.rows(), 6);   // the "ReceiptNote" line is not a receipt note line here
}

TEST_P(StockMovementRunTest, PhysicalStockVouchersAndLines)
{
    auto m = open();
    m->chooseKind("Physical Stock DayBook");
    ReportState s;
    ASSERT_TRUE(show(*m, s));
    EXPECT_EQ(s.caption, QString("PHYSICAL STOCK DAYBOOK FROM 01-Apr-2024 TO 30-Apr-2024"));
    // The heading and two vouchers are all there is: this day book has no total row, unlike those
    // of the notes.
    ASSERT_EQ(s.grid.rows(), 3);
    EXPECT_EQ(rowText(s.grid, 1), "OpenTrans|20|Physical Stock|03-Apr-2024|20|V20|SANJU");
    // A voucher without a salesman is listed too.
    EXPECT_EQ(rowText(s.grid, 2), "OpenTrans|21|Physical Stock|04-Apr-2024|21|V21");

    const struct { QString category; QStringList codes; QString amount; } cases[] = {
        {"<All>", {"I1", "I2"}, "24.00"},
        {"SYRUPS", {"I2"}, "4.00"},
    };
    // Item 1 came in with 20.00 and item 2 went out with 4.00. The total adds both amounts without
    // a sign, hence 24.00 for all categories and 4.00 for SYRUPS.
    for (const auto& c : cases) {
        m->chooseKind("Physical Stock Item");
        m->choose("cboVchType", m->list("cboVchType").texts.indexOf(c.category));
        ReportState r;
        ASSERT_TRUE(show(*m, r));
        QStringList codes;
        // Reads down while the marker lasts, so the separator ends the list. The total then stands
        // at the number of codes plus 2, past the heading and the separator.
        for (int row = 1; row < r.grid.rows() && r.grid.text(row, 0) == "OpenHistory"; ++row) codes << r.grid.text(row, 3);
        EXPECT_EQ(codes, c.codes) << c.category.toStdString();
        EXPECT_EQ(r.grid.text(int(codes.size()) + 2, 10), c.amount);
    }
}

// An empty box means every item here, and a filled one narrows the summary to that item.
TEST_P(StockMovementRunTest, NoteItemSummariesForEveryItemOrOne)
{
    auto m = open();
    m->chooseKind("Delivery Note Item Summary");
    // Runs and shows in two steps, not through show(), so that the kind of the output can be
    // checked before it is put into a window.
    RunOutput r = run(*m);
    ASSERT_EQ(r.kind, RunOutput::Kind::Procedure);
    ReportState all;
    ASSERT_TRUE(runInto(r, all));
    EXPECT_EQ(all.displayType, "DeliveryNoteItemSummary");
    EXPECT_TRUE(all.caption.startsWith("Delivery Note Item Summary "));
    EXPECT_GT(rowOf(all.grid, 5, "I2"), 0);
    m->boxText = "I1";
    m->boxTag = "1";
    ReportState one;
    ASSERT_TRUE(runInto(run(*m), one));
    EXPECT_GT(rowOf(one.grid, 5, "I1"), 0);
    EXPECT_EQ(rowOf(one.grid, 5, "I2"), -1);

    m->chooseKind("Receipt Note Item Summary");
    ReportState receipts;
    ASSERT_TRUE(runInto(run(*m), receipts));
    EXPECT_TRUE(receipts.caption.startsWith("Receipt Note Item Summary "));
    // Item 1 is on receipt note 10, so this holds whether or not the box still names I1 from the
    // run before.
    EXPECT_GT(rowOf(receipts.grid, 5, "I1"), 0);
}

VARNOK_DB_TEST(StockMovementRunTest);

} // namespace
