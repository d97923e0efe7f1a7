// A return reopened and saved again. A bill with a cash discount, a
// round-off, free goods and two tax rates has part of one line taken back by
// two returns in turn: the first reopened and saved again unchanged (twice,
// and after the database was closed and opened) changes nothing anywhere;
// changed, the later one keeps its place and nothing is ever taken back
// beyond the bill. A return whose credit a bill or a payment used cannot
// shrink below that use. Sales and purchase returns.

#include "purchase/PurchaseStore.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesSaveFixture.h"
#include "stock/ReturnBills.h"
#include "stock/StockFixture.h"
#include "stock/StockJournalFills.h"

#include <cmath>
#include <tuple>

using namespace sales;

namespace {

class ReturnSavedAgainTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A");
        addItem(2, "C");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 1000);
        addBatch(2, 2, "C1", QDate(2027, 6, 30), 1000);
    }
    stock::StockJournalStore returns(const db::Database& on)
    {
        return stock::StockJournalStore(on, stock::StoreSettings{32, "#0.00", false});
    }
    // The bill: 10 + 2 free of batch B1 at 47.37 less 3 % (GST 12 %, flood
    // cess 1 %) and 5 of batch C1 at 88.88 (GST 18 %), less a cash discount
    // of 23.45, rounded to the rupee; on credit to RAM MEDICALS.
    qint64 saveTheBill(const QString& no = "1", int roundOffMode = 1, double roundOffBlock = 1, double cashDisc = 23.45)
    {
        calc.roundOffMode = roundOffMode;
        calc.roundOffBlock = roundOffBlock;
        SalesBillHeader h = header("Sales", 1, 200);
        h.vchNo = no;
        h.cashDisc = cashDisc;
        MemoryLineTable t(1);
        addLine(t, {.qty = 10, .free = 2, .rate = 47.37, .cgst = 6, .sgst = 6, .fc = 1, .discPer = 3});
        addLine(t, {.itemId = 2, .code = "C", .batch = "C1", .qty = 5, .rate = 88.88, .cgst = 9, .sgst = 9});
        return saveBill(h, t) ? h.invId : 0;
    }
    // A return of batch B1 (and of batch C1 when `c1` > 0) filled as the
    // window fills it from the bill `billNo`.
    stock::Voucher filled(double qty, double free, const QDate& date, const QString& no = "1",
                          const QString& billNo = "1", double c1 = 0)
    {
        stock::Voucher v = gstReturn(stock::SalesReturn, 200, {}, date, stockLine(1, "B1", qty, 0, free, 100));
        if (c1 > 0) v.lines.push_back(stockLine(2, "C1", c1, 0, 0, 100));
        v.party = "RAM MEDICALS";
        v.vchNo = no;
        stock::StockJournalCalc c(32);
        for (stock::JournalLine& l : v.lines) {
            const std::optional<stock::BilledLine> billed =
                stock::billedLine(db, 200, l.itemId, l.at(stock::ColBatch), billNo);
            EXPECT_TRUE(billed.has_value());
            if (!billed) return v;
            stock::priceAsBilled(l, *billed, c);
            l.retInvId = billed->invId;
            v.retInvNo = billed->invNo;
            v.billType = billed->billType;
        }
        c.CalculateAmount(v);
        return v;
    }
    // What the returns drawn on the bill gave back together: their amounts,
    // their lines' value and tax, in paise.
    QString givenBack(const db::Database& on, qint64 bill)
    {
        const QString of = "VchID IN (SELECT VchID FROM tblStockJournalDetail WHERE RetInvID = ?)";
        auto sum = [&](const QString& sql) { return qint64(std::llround(db::toDouble(on.scalar(sql, {bill})) * 100)); };
        return QString("%1|%2|%3")
            .arg(sum("SELECT COALESCE(SUM(Amount), 0) FROM tblStockJournal WHERE " + of))
            .arg(sum("SELECT COALESCE(SUM(ItaxableAmt), 0) FROM tblStockJournalDetail WHERE " + of))
            .arg(sum("SELECT COALESCE(SUM(CGSTTaxAmt + SGSTTaxAmt + IFloodCessAmt + IcessAmt), 0) FROM "
                     "tblStockJournalDetail WHERE " + of));
    }
    // What the bill charged, as givenBack reads its returns.
    QString billed(const db::Database& on, qint64 bill)
    {
        auto sum = [&](const QString& sql) { return qint64(std::llround(db::toDouble(on.scalar(sql, {bill})) * 100)); };
        return QString("%1|%2|%3")
            .arg(sum("SELECT BillAmt FROM tblSales WHERE InvId = ?"))
            .arg(sum("SELECT SUM(iTaxableAmt) FROM tblSalesItem WHERE InvID = ?"))
            .arg(sum("SELECT SUM(CGSTTaxAmt + SGSTTaxAmt + COALESCE(IFloodCessAmt, 0) + COALESCE(Icessamt, 0)) "
                     "FROM tblSalesItem WHERE InvID = ?"));
    }
    // What is left of batch B1 of the bill to take back.
    double leftOfB1(qint64 bill)
    {
        for (const stock::BatchBill& b :
             stock::billsOfBatch(db, stock::SalesReturn, 200, 1, "B1", QDate(2025, 4, 30)))
            if (b.invId == bill) return b.left;
        return -1;
    }
    // Everything a return's save writes, without the ids a save gives anew.
    QStringList written(const db::Database& on)
    {
        QStringList out;
        const char* queries[] = {
            "SELECT VchID, VchNo, VchDate, LedgerID, Amount, TaxAmt, CGSTTotal, SGSTTotal, IGSTTotal, GSTType, "
            "RetInvNo, RetInvDate, RetInvValue, BillType, StateID FROM tblStockJournal ORDER BY VchID",
            "SELECT VchID, SlNo, ItemID, Batch, QtyIN, Free, SRate, ItaxableAmt, CGSTTaxPer, CGSTTaxAmt, SGSTTaxPer, "
            "SGSTTaxAmt, IfloodCessPer, IFloodCessAmt, Amount, RetInvID FROM tblStockJournalDetail ORDER BY VchID, SlNo",
            "SELECT VchType, RefId, ItemID, Batch, QtyIN, QtyOut, FreeQtyIn, FreeQtyOut FROM tblStockHistory "
            "ORDER BY VchType, RefId, ItemID, Batch",
            "SELECT ItemID, Batch, Qty FROM tblStock ORDER BY ItemID, Batch",
            "SELECT TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, VchNo FROM tblVoucher "
            "ORDER BY TrType, RefNo, DrLID, CrLID, AmountD, AmountC",
            "SELECT UseKind, InvId, NoteKind, NoteId, Amount FROM tblSalesCreditNote ORDER BY UseKind, InvId, SlNo",
        };
        for (const char* q : queries)
            for (const db::Row& r : on.rows(q)) {
                QStringList cells;
                for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
                out << cells.join('|');
            }
        return out;
    }
    qint64 paise(const QString& sql, const db::Params& p = {})
    {
        return qint64(std::llround(db::toDouble(db.scalar(sql, p)) * 100));
    }
    stock::SaveOutcome saveAgain(const db::Database& on, qint64 id)
    {
        std::optional<stock::Voucher> v = returns(on).load(id);
        EXPECT_TRUE(v.has_value());
        if (!v) return {};
        return returns(on).save(*v);
    }
};

} // namespace

// Two returns of part of line 1, the second with free goods: the first
// reopened and saved again, twice, then once more after the database was
// closed and opened, writes exactly what it wrote (its lines, tax, amount,
// postings, stock), and the second, saved again after it, too.
TEST_P(ReturnSavedAgainTest, AReturnSavedAgainUnchangedChangesNothing)
{
    const qint64 bill = saveTheBill();
    ASSERT_GT(bill, 0) << prompts->last().toStdString();
    ASSERT_NE(paise("SELECT RoundOff FROM tblSales WHERE InvId = ?", {bill}), 0);
    qint64 ids[2] = {0, 0};
    const struct {
        double qty, free;
        QDate date;
    } made[] = {{3, 0, QDate(2025, 4, 12)}, {4, 1, QDate(2025, 4, 13)}};
    for (int i = 0; i < 2; ++i) {
        stock::Voucher v = filled(made[i].qty, made[i].free, made[i].date, QString::number(i + 1));
        const stock::SaveOutcome out = returns(db).save(v);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        ids[i] = v.vchId;
    }
    const QStringList before = written(db);
    // A share of the bill's cash discount and round-off rode on each.
    const qint64 lines0 = paise("SELECT SUM(Amount) FROM tblStockJournalDetail WHERE VchID = ?", {ids[0]});
    EXPECT_NE(paise("SELECT Amount FROM tblStockJournal WHERE VchID = ?", {ids[0]}), lines0);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const stock::SaveOutcome out = saveAgain(db, ids[0]);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        EXPECT_EQ(written(db), before);
    }
    const stock::SaveOutcome second = saveAgain(db, ids[1]);
    ASSERT_TRUE(second.saved) << second.refusal.message.toStdString();
    EXPECT_EQ(written(db), before);

    // The program closed and started again.
    gLogin().gAdoConnection = db::Database();
    db.close();
    db = server->open(dbName);
    gLogin().gAdoConnection = db;
    for (qint64 id : {ids[0], ids[1]}) {
        const stock::SaveOutcome out = saveAgain(db, id);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        EXPECT_EQ(written(db), before);
    }
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// The first of two returns of line 1 taken up to 4, down to 2, or deleted:
// the later one stays as it was stored and can be saved again, the bill has
// what is left to take back, and a last return of everything left brings
// the returns of the bill to its Bill Amount, its lines' value and tax, to
// the paisa: never more. The first saved again then changes none of it.
TEST_P(ReturnSavedAgainTest, TheFirstReturnChangedOrDeletedLeavesTheBillWhole)
{
    const struct {
        const char* what;
        double qty;   // the first return's quantity now; 0: deleted
    } cases[] = {{"taken up to 4", 4}, {"taken down to 2", 2}, {"deleted", 0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString billNo = QString::number(++n);
        const qint64 bill = saveTheBill(billNo);
        ASSERT_GT(bill, 0) << prompts->last().toStdString();
        qint64 first = 0, second = 0;
        for (qint64* id : {&first, &second}) {
            stock::Voucher v = id == &first ? filled(3, 0, QDate(2025, 4, 12), "1", billNo)
                                            : filled(4, 1, QDate(2025, 4, 13), "1", billNo);
            const stock::SaveOutcome out = returns(db).save(v);
            ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
            *id = v.vchId;
        }
        const QByteArray secondAsStored = stock::StockJournalStore::readStamp(db, second, "Sales Return");

        std::optional<stock::Voucher> v = returns(db).load(first);
        ASSERT_TRUE(v.has_value());
        if (c.qty > 0) {
            stock::StockJournalCalc(32).typed(*v, 0, stock::ColQtyIn, QString::number(c.qty));
            const stock::SaveOutcome out = returns(db).save(*v);
            ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        } else {
            const std::optional<document::Refusal> no = returns(db).tryDelete(*v);
            ASSERT_FALSE(no.has_value()) << no->message.toStdString();
        }
        // The later return changes only by its own edit.
        EXPECT_EQ(stock::StockJournalStore::readStamp(db, second, "Sales Return"), secondAsStored);
        EXPECT_DOUBLE_EQ(leftOfB1(bill), 12 - c.qty - 5);
        const stock::SaveOutcome again = saveAgain(db, second);
        ASSERT_TRUE(again.saved) << again.refusal.message.toStdString();

        // Everything left comes back: the bill's own figures, no more.
        stock::Voucher rest = filled(10 - c.qty - 4, 1, QDate(2025, 4, 14), "1", billNo, 5);
        const stock::SaveOutcome last = returns(db).save(rest);
        ASSERT_TRUE(last.saved) << last.refusal.message.toStdString();
        EXPECT_EQ(givenBack(db, bill), billed(db, bill));
        EXPECT_DOUBLE_EQ(leftOfB1(bill), 0);
        stock::Voucher more = filled(1, 0, QDate(2025, 4, 15), "1", billNo);
        EXPECT_FALSE(returns(db).save(more).saved);
        for (qint64 id : {first, second, rest.vchId}) {
            if (id == first && c.qty == 0) continue;
            const stock::SaveOutcome out = saveAgain(db, id);
            ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
            EXPECT_EQ(givenBack(db, bill), billed(db, bill));
        }
    }
    EXPECT_NEAR(ledgerOf(200), 0, 1e-6);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// The bill changed at another station after the returns were made and
// before the first is saved again: its line 2 priced lower or removed (the
// Bill Amount and its cash discount's share follow), or line 1 cut to the 8
// the returns leave room for. The return saved again is checked against the bill as it
// now stands, and everything taken back at last is that bill, no more.
TEST_P(ReturnSavedAgainTest, AReturnSavedAgainAfterItsBillChangedElsewhere)
{
    const struct {
        const char* what;
        int row, column;
        QString text;   // empty: the row removed
        double b1;      // batch B1 on the bill after the change
        double c1;      // batch C1
    } cases[] = {{"line 2 priced lower", 2, ColRate, "77.77", 10, 5},
                 {"line 2 removed", 2, 0, {}, 10, 0},
                 {"line 1 cut to 8", 1, ColQty, "8", 8, 5}};
    db::Database office = db::Database::open(server->config(), dbName);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString billNo = QString::number(++n);
        const qint64 bill = saveTheBill(billNo);
        ASSERT_GT(bill, 0) << prompts->last().toStdString();
        qint64 first = 0;
        for (const auto& [qty, free, day] : {std::tuple{3.0, 0.0, 12}, std::tuple{4.0, 1.0, 13}}) {
            stock::Voucher v = filled(qty, free, QDate(2025, 4, day), "1", billNo);
            const stock::SaveOutcome out = returns(db).save(v);
            ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
            if (first == 0) first = v.vchId;
        }
        std::optional<stock::Voucher> opened = returns(db).load(first);
        ASSERT_TRUE(opened.has_value());
        {
            MemoryLineTable t(1);
            LoadedBill b = loadBill(office, "Sales", bill, t, calc);
            ASSERT_TRUE(b.found);
            if (c.text.isEmpty()) t.removeRow(c.row);
            else t.setCell(c.row, c.column, c.text);
            SalesBillSave s(office, b.h, t, calc);
            ASSERT_TRUE(s.check() && s.save()) << prompts->last().toStdString();
        }
        const stock::SaveOutcome out = returns(db).save(*opened);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        EXPECT_DOUBLE_EQ(leftOfB1(bill), c.b1 + 2 - 3 - 5);
        stock::Voucher rest = filled(c.b1 - 7, 1, QDate(2025, 4, 14), "1", billNo, c.c1);
        const stock::SaveOutcome last = returns(db).save(rest);
        ASSERT_TRUE(last.saved) << last.refusal.message.toStdString();
        EXPECT_EQ(givenBack(db, bill), billed(db, bill));
        const stock::SaveOutcome again = saveAgain(db, first);
        ASSERT_TRUE(again.saved) << again.refusal.message.toStdString();
        EXPECT_EQ(givenBack(db, bill), billed(db, bill));
    }
    office.close();
    EXPECT_NEAR(ledgerOf(200), 0, 1e-6);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// A return's credit used by a later bill of the party. Opened, its
// quantity cut from 3 to 2 and saved again: what it then credits is its
// lines' share of the bill and its share of the bill's round-off or cash
// discount at 2, not at the 3 it was opened with. Below the use: refused in
// plain words, the typing kept and nothing stored; at the use: saved.
TEST_P(ReturnSavedAgainTest, AReturnWhoseCreditWasUsedCannotCreditLessThanTheUse)
{
    const struct {
        const char* what;
        int roundOffMode;
        double roundOffBlock, cashDisc;
    } cases[] = {{"rounded up to the ten rupees", 2, 10, 0}, {"a cash discount", 0, 1, 60}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString billNo = QString::number(++n);
        const qint64 bill = saveTheBill(billNo, c.roundOffMode, c.roundOffBlock, c.cashDisc);
        ASSERT_GT(bill, 0) << prompts->last().toStdString();
        stock::Voucher made = filled(3, 0, QDate(2025, 4, 12), "1", billNo);
        ASSERT_TRUE(returns(db).save(made).saved) << prompts->last().toStdString();

        std::optional<stock::Voucher> opened = returns(db).load(made.vchId);
        ASSERT_TRUE(opened.has_value());
        stock::StockJournalCalc(32).typed(*opened, 0, stock::ColQtyIn, "2");
        // What a save of the change credits.
        stock::Voucher asSaved = *opened;
        ASSERT_TRUE(returns(db).checkForPrint(asSaved).refusal.message.isEmpty());
        const double credits = asSaved.amount;

        // A later bill of the party sets all of that against itself, and a
        // paisa more.
        for (const double use : {credits + 0.01, credits}) {
            SCOPED_TRACE(use);
            SalesBillHeader h = header("Sales", 1, 200);
            h.vchNo = "L" + QString::number(++n);
            h.billDate = QDate(2025, 4, 20);
            h.creditNote = use;
            MemoryLineTable t(1);
            addLine(t, {.itemId = 2, .code = "C", .batch = "C1", .qty = 5, .rate = 88.88});
            ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
            ASSERT_EQ(paise("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE NoteId = ?", {made.vchId}),
                      std::llround(use * 100));
            const QByteArray stored = stock::StockJournalStore::readStamp(db, made.vchId, "Sales Return");
            prompts->clear();
            stock::Voucher shown = *opened;
            const stock::SaveOutcome out = returns(db).save(shown);
            if (use > credits) {
                EXPECT_FALSE(out.saved);
                EXPECT_TRUE(out.refusal.message.startsWith("This credit note is set against sales bill " + h.vchNo))
                    << out.refusal.message.toStdString();
                EXPECT_EQ(shown.lines.at(0).at(stock::ColQtyIn), "2");
                EXPECT_EQ(stock::StockJournalStore::readStamp(db, made.vchId, "Sales Return"), stored);
            } else {
                ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
                EXPECT_EQ(paise("SELECT Amount FROM tblStockJournal WHERE VchID = ?", {made.vchId}),
                          std::llround(credits * 100));
            }
            // The later bill goes for the next round.
            ASSERT_TRUE(DeleteEntry(db, h.invId, false)) << prompts->last().toStdString();
        }
        // And the return, so that the next bill's credit is the next one's.
        const std::optional<document::Refusal> gone = returns(db).tryDelete(*returns(db).load(made.vchId));
        ASSERT_FALSE(gone.has_value()) << gone->message.toStdString();
    }
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// A purchase bill with a cash discount, round-off, free goods and two tax
// rates; two purchase returns of part of line 1 in turn; the first opened
// and saved again (twice), then the second: nothing changes anywhere, and a
// last return of everything left brings them to the bill's figures.
TEST_P(ReturnSavedAgainTest, APurchaseReturnSavedAgainUnchangedChangesNothing)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
            "VALUES (5001, 'Supplier A', 'SUPA', 'SUPPLIER', 11, '32AAACR5055K1ZG', 32)");
    purchase::PurchaseStore store(db, purchase::CalcSettings{2, 32});
    purchase::PurchaseBill b;
    b.invNo = "KA/77";
    b.invDate = QDate(2025, 4, 8);
    b.stockDate = QDate(2025, 4, 9);
    b.mop = "Credit";
    b.party = "Supplier A";
    b.ledgerId = 5001;
    b.stateId = 32;
    b.partyGstin = "32AAACR5055K1ZG";
    b.cashDisc = 17.35;
    auto lineOf = [](qint64 item, const QString& batch, double qty, double free, double prate, double gst) {
        purchase::PurchaseLine l;
        l.itemId = item;
        l.nameText = "Item";
        l.batch = batch;
        l.expiry = "30/Jun/27";
        l.mfgDate = "01/Jan/25";
        l.qty = qty;
        l.free = free;
        l.prate = prate;
        l.mrp = 90;
        l.ptr = 60;
        l.srate = 70;
        l.cgstPer = gst / 2;
        l.sgstPer = gst / 2;
        l.disPer = 2;
        return l;
    };
    b.lines = {lineOf(1, "P1", 20, 3, 31.37, 12), lineOf(2, "P2", 7, 0, 43.21, 18)};
    const purchase::SaveOutcome bought = store.save(b);
    ASSERT_TRUE(bought.saved) << bought.refusal.message.toStdString();
    auto returnOf = [&](qint64 item, const QString& batch, double qty, double free, int day) {
        stock::Voucher v = gstReturn(stock::PurchaseReturn, 5001, "32AAACR5055K1ZG", QDate(2025, 4, day),
                                     stockLine(item, batch, 0, qty, free, 30));
        v.party = "SUPA";
        v.retInvNo = "KA/77";
        return v;
    };
    qint64 ids[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        stock::Voucher v = i == 0 ? returnOf(1, "P1", 6, 0, 12) : returnOf(1, "P1", 5, 2, 13);
        const stock::SaveOutcome out = returns(db).save(v);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        ids[i] = v.vchId;
    }
    const QStringList before = written(db);
    for (qint64 id : {ids[0], ids[0], ids[1]}) {
        const stock::SaveOutcome out = saveAgain(db, id);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        EXPECT_EQ(written(db), before);
    }
    // Everything left goes back: the bill's own figures, no more.
    stock::Voucher rest = returnOf(1, "P1", 9, 1, 14);
    rest.lines.push_back(stockLine(2, "P2", 0, 7, 0, 30));
    stock::StockJournalCalc(32).CalculateAmount(rest);
    const stock::SaveOutcome last = returns(db).save(rest);
    ASSERT_TRUE(last.saved) << last.refusal.message.toStdString();
    auto sum = [&](const QString& sql) { return paise(sql, {b.invId}); };
    const QString of = " WHERE VchID IN (SELECT VchID FROM tblStockJournalDetail WHERE RetInvID = ?)";
    EXPECT_EQ(sum("SELECT SUM(Amount) FROM tblStockJournal" + of), sum("SELECT BillAmount FROM tblPurchase WHERE InvId = ?"));
    EXPECT_EQ(sum("SELECT SUM(ItaxableAmt) FROM tblStockJournalDetail" + of),
              sum("SELECT SUM(itaxableamt) FROM tblPurchaseItem WHERE InvID = ?"));
    EXPECT_EQ(sum("SELECT SUM(CGSTTaxAmt + SGSTTaxAmt) FROM tblStockJournalDetail" + of),
              sum("SELECT SUM(CGSTTaxAmt + SGSTTaxAmt) FROM tblPurchaseItem WHERE InvID = ?"));
    const QStringList whole = written(db);
    const stock::SaveOutcome again = saveAgain(db, ids[0]);
    ASSERT_TRUE(again.saved) << again.refusal.message.toStdString();
    EXPECT_EQ(written(db), whole);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

VARNOK_DB_TEST(ReturnSavedAgainTest);
