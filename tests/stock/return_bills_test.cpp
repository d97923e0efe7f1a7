// A sales or purchase return against the party's bills, at the store: never more back
// than was sold per bill line, free goods crediting nothing, a Bill No that
// names none of the party's bills refused, a rate above the bill's refused,
// each refusal naming the line and the box; the return carries its original
// bill's number, date and amount.
#include "StockFixture.h"

#include "stock/StockJournalFills.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

using namespace stock;

class ReturnBillsTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "COLA");
        addItem(2, "ORS");
        addParty(200, "RAVI");
        addParty(201, "MANI");
        addBatch(1, 1, "C1", 100);
        addBatch(2, 2, "O1", 100);
        // Bill 3: 12 colas charged at 50.00 and 2 free, GST 12 % (672.00).
        addBill(3, "3", QDate(2025, 4, 2), 200, 1, "C1", 12, 2, 600);
        // Bill 5: 50 ORS sachets at 20.00 (1,120.00).
        addBill(5, "5", QDate(2025, 4, 5), 200, 2, "O1", 50, 0, 1000);
    }
    void addBill(qint64 invId, const QString& no, const QDate& date, qint64 party, qint64 item, const QString& batch,
                 double qty, double free, double taxable)
    {
        db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, MOP, "
                "Cancelled) VALUES (?, ?, ?, ?, 'Sales', ?, 'P', ?, 'Credit', 0)",
                {invId, no, invId, date, party, taxable * 1.12});
        db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Free, Batch, iTaxableAmt, CGSTTaxPer, "
                "CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, Icessamt, Amount) "
                "VALUES (1, ?, ?, ?, ?, ?, ?, 6, ?, 6, ?, 0, 0, 0, 0, ?)",
                {invId, item, qty, free, batch, taxable, taxable * 0.06, taxable * 0.06, taxable * 1.12});
    }
    // A return of the party, priced at `rate` a unit before tax.
    Voucher ret(std::vector<JournalLine> lines, const QString& billNo = {}, qint64 party = 200)
    {
        Voucher v = voucher(SalesReturn, std::move(lines), party);
        v.party = party == 200 ? "RAVI" : "MANI";
        v.retInvNo = billNo;
        return v;
    }
};
VARNOK_DB_TEST(ReturnBillsTest);

// Each refused return: the message, the line and the box; nothing stored.
TEST_P(ReturnBillsTest, RefusedAtTheStoreNamingLineAndBox)
{
    struct Case {
        const char* what;
        std::vector<JournalLine> lines;
        const char* billNo;
        const char* message;
        StockFocus::Where focus;
        int line, column;
    };
    const Case cases[] = {
        {"14 colas charged against 12 charged and 2 free", {line(1, "C1", 14, 0, 0, 50)}, "",
         "The Qty+ of line 1 (Item 1) takes back more than was charged: bill 3 charged 12 of batch C1",
         StockFocus::GridCell, 0, ColQtyIn},
        {"12 charged and 3 free against 12 and 2 free", {line(1, "C1", 12, 0, 3, 50)}, "3",
         "line 1 (Item 1) takes back more goods than were sold: bill 3 gave 14 of batch C1", StockFocus::GridCell,
         0, ColFree},
        {"60 sachets against 50 sold, on the second line", {line(1, "C1", 1, 0, 0, 50), line(2, "O1", 60, 0, 0, 20)},
         "", "The Qty+ of line 2 (Item 2) takes back more than was charged: bill 5 charged 50 of batch O1",
         StockFocus::GridCell, 1, ColQtyIn},
        {"a Bill No that is none of the party's bills", {line(2, "O1", 1, 0, 0, 200)}, "99",
         "Bill No 99 is not a bill of RAVI.", StockFocus::BillNo, -1, -1},
        {"a bill of another party", {line(2, "O1", 1, 0, 0, 20)}, "5", "Bill No 5 is not a bill of MANI.",
         StockFocus::BillNo, -1, -1},
        {"a batch the named bill did not sell", {line(2, "O1", 1, 0, 0, 20)}, "3",
         "The batch O1 of line 1 (Item 2) was not sold on bill 3.", StockFocus::GridCell, 0, ColBatch},
        {"a rate above the bill's, the store alone",
         {line(2, "O1", 1, 0, 0, 22)}, "",
         "The S.Rate of line 1 (Item 2) credits 22.00 a unit before tax, more than the 20.00 charged in bill 5.",
         StockFocus::GridCell, 0, ColSRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = snapshot();
        Voucher v = ret(c.lines, c.billNo, QString(c.what).contains("another party") ? 201 : 200);
        const SaveOutcome out = store().save(v);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.startsWith(c.message)) << out.refusal.message.toStdString();
        EXPECT_EQ(out.refusal.focus, c.focus);
        EXPECT_EQ(out.refusal.line, c.line);
        EXPECT_EQ(out.refusal.column, c.column);
        EXPECT_EQ(snapshot(), before);
    }
}

// Free goods come back under Free and credit nothing: 12 charged and 2 free
// credit what the bill charged, 672.00 (the shop taxes no free goods, as the
// bill shows), and the return carries its bill.
TEST_P(ReturnBillsTest, FreeGoodsCreditNothingAndTheReturnCarriesItsBill)
{
    Voucher v = ret({line(1, "C1", 12, 0, 2, 50)});
    const StockJournalCalc noTaxOnFree(32, "#0.00", false);
    noTaxOnFree.computeLine(v.lines[0], SalesReturn, ColQtyIn);
    v.retInvValue = "0";
    v.retInvDate = QDate(2025, 4, 10);
    const SaveOutcome out = StockJournalStore(db, StoreSettings{32, "#0.00", false, false}).save(v);
    ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
    EXPECT_EQ(rowsAsText("SELECT Amount, RetInvNo, RetInvValue FROM tblStockJournal"), QStringList{"672|3|672"});
    const Voucher l = *store().load(v.vchId);
    EXPECT_EQ(l.retInvDate, QDate(2025, 4, 2));
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(AmountD) FROM tblVoucher WHERE CrLID = 200")), 672, 1e-9);
}

// Two returns against one bill never take back more than it sold together;
// a return saved again is not counted twice; deleting one frees its goods.
TEST_P(ReturnBillsTest, TwoReturnsTogetherStayWithinTheBill)
{
    Voucher first = ret({line(2, "O1", 30, 0, 0, 20)}, "5");
    ASSERT_TRUE(store().save(first).saved);
    Voucher second = ret({line(2, "O1", 25, 0, 0, 20)});
    SaveOutcome out = store().save(second);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("The Qty+ of line 1 (Item 2) takes back more than was charged: bill 5 "
                                               "charged 50 of batch O1 and returns took back 30 of it before, so 20 "
                                               "more at most."))
        << out.refusal.message.toStdString();
    EXPECT_EQ(out.refusal.column, int(ColQtyIn));
    // The first saved again as it is, and with 5 more.
    Voucher again = *store().load(first.vchId);
    ASSERT_TRUE(store().save(again).saved) << prompts->last().toStdString();
    again = *store().load(first.vchId);
    again.lines[0].set(ColQtyIn, "35");
    StockJournalCalc(32).computeLine(again.lines[0], SalesReturn, ColQtyIn);
    ASSERT_TRUE(store().save(again).saved);
    second.lines[0].set(ColQtyIn, "15");
    StockJournalCalc(32).computeLine(second.lines[0], SalesReturn, ColQtyIn);
    EXPECT_TRUE(store().save(second).saved);
    Voucher third = ret({line(2, "O1", 1, 0, 0, 20)}, "5");
    EXPECT_FALSE(store().save(third).saved);
    ASSERT_TRUE(store().deleteEntry(second));
    EXPECT_TRUE(store().save(third).saved);
    EXPECT_EQ(rowsAsText("SELECT SUM(d.QtyIN) FROM tblStockJournalDetail d"), QStringList{"36"});
}

// A party never billed a batch (sold before the books) may still return it.
TEST_P(ReturnBillsTest, BatchNeverBilledToTheParty)
{
    Voucher v = ret({line(2, "O1", 5, 0, 0, 20)}, {}, 201);
    const SaveOutcome out = store().save(v);
    EXPECT_TRUE(out.saved) << out.refusal.message.toStdString();
    EXPECT_EQ(rowsAsText("SELECT RetInvNo FROM tblStockJournal"), QStringList{""});
}

// An estimate moves neither goods nor money: a return draws on the party's
// bills alone, never on an estimate's quantities, price or number.
TEST_P(ReturnBillsTest, AnEstimateIsNoBillToReturnAgainst)
{
    addBill(7, "7", QDate(2025, 4, 7), 200, 2, "O1", 40, 0, 1200);
    db.exec("UPDATE tblSales SET VchType = 'Estimate' WHERE InvId = 7");
    const QStringList before = snapshot();
    Voucher named = ret({line(2, "O1", 10, 0, 0, 20)}, "7");
    SaveOutcome out = store().save(named);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("Bill No 7 is not a bill of RAVI.")) << out.refusal.message.toStdString();
    // 60 sachets: 50 billed on bill 5, 40 more only estimated.
    Voucher over = ret({line(2, "O1", 60, 0, 0, 20)});
    out = store().save(over);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("The Qty+ of line 1 (Item 2) takes back more than was charged: bill 5 "
                                               "charged 50 of batch O1"))
        << out.refusal.message.toStdString();
    EXPECT_EQ(snapshot(), before);
    // Priced and numbered from bill 5, not from the later estimate at 30.00.
    Voucher v = ret({line(2, "O1", 5, 0, 0, 20)});
    ASSERT_TRUE(store().save(v).saved);
    EXPECT_EQ(rowsAsText("SELECT RetInvNo FROM tblStockJournal"), QStringList{"5"});
}

// Two returns of one unit each of a bill of two that charged 2,50,000.01
// never credit more than it charged, though each unit's price rounds up: the
// second, priced like the first, gives back what is left of the line to the
// paisa. A rate above that is refused.
TEST_P(ReturnBillsTest, TwoReturnsNeverCreditMoreThanTheBillCharged)
{
    addBill(9, "9", QDate(2025, 4, 8), 200, 2, "O1", 2, 0, 250000.01);
    Voucher first = ret({line(2, "O1", 1, 0, 0, 125000.01)}, "9");
    ASSERT_TRUE(store().save(first).saved);
    Voucher dearer = ret({line(2, "O1", 1, 0, 0, 125000.02)}, "9");
    const SaveOutcome out = store().save(dearer);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("The S.Rate of line 1 (Item 2) credits 125000.02 a unit before tax, "
                                               "more than the 125000.01 charged in bill 9."))
        << out.refusal.message.toStdString();
    EXPECT_EQ(out.refusal.column, int(ColSRate));
    Voucher second = ret({line(2, "O1", 1, 0, 0, 125000.01)}, "9");
    ASSERT_TRUE(store().save(second).saved);
    EXPECT_EQ(second.lines[0].at(ColTaxable), "125000.00");
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(ItaxableAmt) FROM tblStockJournalDetail")), 250000.01, 1e-6);
}

// A purchase return had the same fault: it is checked against the supplier's
// purchase bills the same way.
TEST_P(ReturnBillsTest, PurchaseReturnStaysWithinThePurchaseBill)
{
    addParty(300, "PHARMA DIST", "SUPPLIER");
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, AutoNumber, InvDate, VchType, LedgerId, BillAmount, Cancelled) "
            "VALUES (7, 'PD/7', 7, ?, 'Purchase', 300, 448, 0)",
            {QDate(2025, 4, 1)});
    db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, itaxableamt, CGSTTaxPer, "
            "SGSTTaxPer, IGSTTaxPer) VALUES (1, 7, 1, 10, 2, 'C1', 400, 6, 6, 0)");
    auto back = [&](double qty, double free, double rate, const QString& billNo) {
        Voucher v = voucher(PurchaseReturn, {line(1, "C1", 0, qty, free, rate)}, 300);
        v.party = "PHARMA DIST";
        v.retInvNo = billNo;
        return v;
    };
    struct Case {
        const char* what;
        Voucher v;
        const char* message;
        StockFocus::Where focus;
        int column;
    } cases[] = {
        {"12 charged against 10 bought", back(12, 0, 40, ""),
         "The Qty- of line 1 (Item 1) takes back more than was charged: bill PD/7 charged 10 of batch C1",
         StockFocus::GridCell, ColQtyOut},
        {"a supplier's invoice number of none of his bills", back(1, 0, 40, "PD/9"),
         "Bill No PD/9 is not a bill of PHARMA DIST.", StockFocus::BillNo, -1},
        {"a rate above the bill's", back(1, 0, 45, "PD/7"),
         "The PRate of line 1 (Item 1) debits the supplier 45.00 a unit before tax, more than the 40.00 charged in "
         "bill PD/7.",
         StockFocus::GridCell, ColPRate},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SaveOutcome out = store().save(c.v);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.startsWith(c.message)) << out.refusal.message.toStdString();
        EXPECT_EQ(out.refusal.focus, c.focus);
        EXPECT_EQ(out.refusal.column, c.column);
    }
    EXPECT_EQ(count("tblStockJournal"), 0);
    Voucher whole = back(10, 2, 40, "");
    const SaveOutcome out = store().save(whole);
    ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
    EXPECT_EQ(rowsAsText("SELECT RetInvNo, RetInvValue FROM tblStockJournal"), QStringList{"PD/7|448"});
}

// A return whose lines come from two bills holds each line against its own
// bill, stored with the line: each bill's limits count it. Bill 5 sold 50
// sachets at 20.00, bill 8 50 more at 25.00 (2,250.00 before tax together).
TEST_P(ReturnBillsTest, EachLineOfATwoBillReturnCountsAgainstItsOwnBill)
{
    addBill(8, "8", QDate(2025, 4, 8), 200, 2, "O1", 50, 0, 1250);
    auto from = [](qint64 bill, double qty, double rate) {
        JournalLine l = line(2, "O1", qty, 0, 0, rate);
        l.retInvId = bill;
        return l;
    };
    // Both bills still hold goods of O1: a line that names none is the
    // user's to place.
    Voucher unplaced = ret({line(2, "O1", 10, 0, 0, 20)});
    SaveOutcome out = store().save(unplaced);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.refusal.message.toStdString(),
              "The batch O1 of line 1 (Item 2) was sold on more than one bill of RAVI: 8 of 08-Apr-2025 (50 left to "
              "take back), 5 of 05-Apr-2025 (50 left to take back). Please choose the bill it comes back from: choose "
              "its batch again, or type that bill's number in Bill No.");
    EXPECT_EQ(out.refusal.column, int(ColBatch));
    // A line priced at bill 8's rate but placed on bill 5 is refused at bill 5's.
    Voucher dear = ret({from(5, 10, 25)});
    out = store().save(dear);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("The S.Rate of line 1 (Item 2) credits 25.00 a unit before tax, more "
                                               "than the 20.00 charged in bill 5."))
        << out.refusal.message.toStdString();
    EXPECT_EQ(count("tblStockJournal"), 0);

    // 50 back from each bill: stored, each line with its bill, no one
    // original bill in the header.
    Voucher both = ret({from(5, 50, 20), from(8, 50, 25)});
    out = store().save(both);
    ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
    EXPECT_EQ(rowsAsText("SELECT d.SlNo, d.RetInvID, d.QtyIN, d.ItaxableAmt FROM tblStockJournalDetail d ORDER BY "
                         "d.SlNo"),
              (QStringList{"1|5|50|1000", "2|8|50|1250"}));
    EXPECT_EQ(rowsAsText("SELECT RetInvNo FROM tblStockJournal"), QStringList{""});
    const Voucher reopened = *store().load(both.vchId);
    ASSERT_EQ(reopened.lines.size(), 2u);
    EXPECT_EQ(reopened.lines[0].retInvId, 5);
    EXPECT_EQ(reopened.lines[1].retInvId, 8);

    // A second return of the same batch: both bills are taken back whole.
    struct Case {
        const char* what;
        JournalLine l;
        const char* message;
    } cases[] = {
        {"placed by the store", line(2, "O1", 10, 0, 0, 20),
         "The Qty+ of line 1 (Item 2) takes back more than was charged: bill 8 charged 50 of batch O1 and returns "
         "took back 50 of it before, so 0 more at most."},
        {"on bill 5", from(5, 10, 20),
         "The Qty+ of line 1 (Item 2) takes back more than was charged: bill 5 charged 50 of batch O1 and returns "
         "took back 50 of it before, so 0 more at most."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Voucher again = ret({c.l});
        out = store().save(again);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.startsWith(c.message)) << out.refusal.message.toStdString();
    }
    // The stored return saved again as it stands is no second return.
    Voucher same = *store().load(both.vchId);
    EXPECT_TRUE(store().save(same).saved) << prompts->last().toStdString();
    EXPECT_EQ(count("tblStockJournal"), 1);
}

// Purchase returns the same: a batch bought on two of the supplier's bills
// goes back line by line against the bill the user chose, each line stored
// with its purchase bill (not the sales bill of the same id).
TEST_P(ReturnBillsTest, APurchaseReturnOfTwoBillsHoldsEachLineAgainstItsBill)
{
    addParty(300, "PHARMA DIST", "SUPPLIER");
    for (const auto& [id, no, day] : {std::tuple{3, "PD/3", 1}, std::tuple{4, "PD/4", 3}}) {
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, AutoNumber, InvDate, VchType, LedgerId, BillAmount, "
                "Cancelled) VALUES (?, ?, ?, ?, 'Purchase', 300, 448, 0)",
                {id, no, id, QDate(2025, 4, day)});
        db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, itaxableamt, CGSTTaxPer, "
                "SGSTTaxPer, IGSTTaxPer) VALUES (1, ?, 1, 10, 0, 'C1', 400, 6, 6, 0)",
                {id});
    }
    auto back = [&](std::vector<JournalLine> lines) {
        Voucher v = voucher(PurchaseReturn, std::move(lines), 300);
        v.party = "PHARMA DIST";
        for (JournalLine& l : v.lines) StockJournalCalc(32).computeLine(l, PurchaseReturn, ColQtyOut);
        StockJournalCalc(32).CalculateAmount(v);
        return v;
    };
    auto from = [](qint64 bill, double qty) {
        JournalLine l = line(1, "C1", 0, qty, 0, 40);
        l.retInvId = bill;
        return l;
    };
    Voucher unplaced = back({line(1, "C1", 0, 5, 0, 40)});
    SaveOutcome out = store().save(unplaced);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("The batch C1 of line 1 (Item 1) was bought on more than one bill of "
                                               "PHARMA DIST: PD/4 of 03-Apr-2025 (10 left to take back), PD/3 of "
                                               "01-Apr-2025 (10 left to take back)."))
        << out.refusal.message.toStdString();
    Voucher both = back({from(3, 10), from(4, 4)});
    out = store().save(both);
    ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
    EXPECT_EQ(rowsAsText("SELECT RetInvID, QtyOut FROM tblStockJournalDetail ORDER BY SlNo"),
              (QStringList{"3|10", "4|4"}));
    // Only PD/4 has goods left: the next line is placed there, and refused beyond them.
    Voucher more = back({line(1, "C1", 0, 7, 0, 40)});
    out = store().save(more);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("The Qty- of line 1 (Item 1) takes back more than was charged: bill "
                                               "PD/4 charged 10 of batch C1 and returns took back 4 of it before, so 6 "
                                               "more at most."))
        << out.refusal.message.toStdString();
}

// A note follows its invoice: a return dated before the bill it takes goods
// back from is refused, the date box named; sales and purchases alike.
TEST_P(ReturnBillsTest, AReturnDatedBeforeItsBillIsRefused)
{
    addBatch(3, 2, "O2", 100);
    addBill(9, "9", QDate(2025, 4, 12), 200, 2, "O2", 10, 0, 784);
    addParty(300, "PHARMA DIST", "SUPPLIER");
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, AutoNumber, InvDate, VchType, LedgerId, BillAmount, Cancelled) "
            "VALUES (7, 'KA/902', 7, ?, 'Purchase', 300, 448, 0)",
            {QDate(2025, 4, 15)});
    db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, itaxableamt, CGSTTaxPer, "
            "SGSTTaxPer, IGSTTaxPer) VALUES (1, 7, 1, 10, 0, 'C1', 400, 6, 6, 0)");
    Voucher named = ret({line(2, "O2", 1, 0, 0, 78.4)}, "9");
    Voucher found = ret({line(2, "O2", 1, 0, 0, 78.4)});
    Voucher debit = voucher(PurchaseReturn, {line(1, "C1", 0, 1, 0, 40)}, 300);
    debit.party = "PHARMA DIST";
    debit.retInvNo = "KA/902";
    struct Case {
        const char* what;
        Voucher* v;
        const char* message;
    } cases[] = {
        {"the bill named", &named,
         "This Sales Return is dated 10-Apr-2025, before Bill No 9 of 12-Apr-2025 it takes goods back from. A return "
         "cannot be dated before the bill it takes goods back from: please correct the date."},
        {"the one bill of the batch", &found,
         "This Sales Return is dated 10-Apr-2025, before bill 9 of 12-Apr-2025 that line 1 (Item 2) takes goods back "
         "from."},
        {"a purchase return", &debit,
         "This Purchase Return is dated 10-Apr-2025, before Bill No KA/902 of 15-Apr-2025 it takes goods back from."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SaveOutcome out = store().save(*c.v);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.startsWith(c.message)) << out.refusal.message.toStdString();
        EXPECT_EQ(out.refusal.focus, StockFocus::VoucherDate);
    }
    EXPECT_EQ(count("tblStockJournal"), 0);
    // Dated on the bill's day, the note is saved.
    named.vchDate = QDate(2025, 4, 12);
    EXPECT_TRUE(store().save(named).saved) << prompts->last().toStdString();
}

// ---------------------------------------------------------------- two stations

namespace {

constexpr int kFirstRaceBill = 100;

// A return of `qty` against bill B<n> of RAVI, as a station saves it.
Voucher raceReturn(int n, double qty)
{
    Voucher v;
    v.mode = SalesReturn;
    v.vchNo = "1";
    v.vchDate = QDate(2025, 4, 10);
    v.ledgerId = 200;
    v.party = "RAVI";
    v.mop = "Credit";
    v.stateId = 32;
    v.retInvNo = QStringLiteral("B%1").arg(kFirstRaceBill + n);
    v.lines = {stockLine(2, "O1", qty, 0, 0, 20)};
    const StockJournalCalc calc(32);
    calc.computeLine(v.lines[0], SalesReturn, ColQtyIn);
    calc.CalculateAmount(v);
    return v;
}

class ReturnRaceWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerCompany(32, QDate(2025, 4, 10));
        StockJournalStore store(db, StoreSettings{32, "#0.00", false});
        for (int n = 0; n < testsupport::workerDocuments(); ++n) {
            // Station 1 returns 5 more; station 2 opens the stored return of 1
            // and makes it 6.
            Voucher v = raceReturn(n, 5);
            if (testsupport::workerNo() == 2) {
                const qint64 id = db::toInt(db.scalar("SELECT VchID FROM tblStockJournal WHERE RetInvNo = ? ORDER BY "
                                                      "VchID LIMIT 1",
                                                      {v.retInvNo}));
                v = *store.load(id);
                v.lines[0].set(ColQtyIn, "6");
                StockJournalCalc(32).computeLine(v.lines[0], SalesReturn, ColQtyIn);
            }
            testsupport::waitForSlot(n + 1);
            const SaveOutcome out = store.save(v);
            if (out.saved) continue;
            EXPECT_TRUE(out.refusal.message.contains("takes back more than was charged: bill " + v.retInvNo))
                << out.refusal.message.toStdString();
        }
        gLogin().gAdoConnection = db::Database();
    }
};

[[maybe_unused]] const bool kReturnRaceRegistered =
    testsupport::registerWorker<ReturnRaceWorker>("ReturnRaceWorker", "Run");

} // namespace

// Bill after bill of 10 sachets with 1 returned: at the same moment one
// station returns 5 more and the other makes the stored return 6. One of the
// two is saved, the other refused: no bill ever has more taken back than it
// sold.
TEST_P(ReturnBillsTest, TwoStationsNeverBothReturnTheLastUnits)
{
    const int bills = 20;
    for (int n = 0; n < bills; ++n)
        addBill(kFirstRaceBill + n, QStringLiteral("B%1").arg(kFirstRaceBill + n), QDate(2025, 4, 6), 200, 2, "O1",
                10, 0, 200);
    for (int n = 0; n < bills; ++n) {
        Voucher first = raceReturn(n, 1);
        ASSERT_TRUE(store().save(first).saved);
    }
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    const QMap<QString, QString> env = testsupport::raceEnv(isPg() ? 150 : 300);
    testsupport::finishWorkers({testsupport::startWorker("ReturnRaceWorker.Run", dbName, folder, 1, bills, env),
                                testsupport::startWorker("ReturnRaceWorker.Run", dbName, folder, 2, bills, env)},
                               600000);
    for (int n = 0; n < bills; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(rowsAsText("SELECT SUM(d.QtyIN) FROM tblStockJournal h JOIN tblStockJournalDetail d ON d.VchID = "
                             "h.VchID WHERE h.RetInvNo = ?",
                             {QStringLiteral("B%1").arg(kFirstRaceBill + n)}),
                  QStringList{"6"});
    }
}
