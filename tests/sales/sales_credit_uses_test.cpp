// What a party's credit note still holds: its amount less every recorded use
// of it — the bills that drew on it, and a payment back, a journal or a debit
// note to the party set against it. Receipts and credits to the party from
// anywhere else never add to it.

#include "sales/SalesSaveFixture.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillReverse.h"

#include "core/Globals.h"
#include "sales/SalesCreditNotes.h"
#include "vouchers/VoucherStore.h"
#include "support/OtherStation.h"

#include <QThread>


using namespace sales;

namespace {

constexpr qint64 kParty = 200, kCash = 3, kSalesReturnLedger = 6, kRent = 150;

class SalesCreditUsesTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        gLogin().gUserName = "ADMIN";
        gSettings().gAmtFormat = "#0.00";
        addItem(1, "A");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
        db.exec("UPDATE tblItemMaster SET CessPer = 0, FloodCessPer = 0 WHERE ItemID = 1");
        db.exec("UPDATE tblLedger SET LAliasName = 'RAM MEDICALS', GroupName = 'CUSTOMER', AccountGroupID = 10 "
                "WHERE LID = ?",
                {kParty});
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES "
                "(?, 'RENT', 'RENT', 'InDirect Expense', 9)",
                {kRent});
        db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode, EmpFname) VALUES (1, 'S1', 'SALESMAN')");
    }

    vouchers::VoucherStore store() const { return vouchers::VoucherStore(db, 32); }
    QString alias(qint64 lid)
    {
        return db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {lid}));
    }
    // An accounts voucher: the header ledger on `side`, one line.
    vouchers::AccountsVoucher voucher(const QString& kind, const QString& side, qint64 header, qint64 line,
                                      double amount)
    {
        vouchers::AccountsVoucher v;
        v.kind = kind;
        v.vchId = store().nextVchId();
        v.vchNo = QString::number(store().nextAutoNum(kind));
        v.startingNumber = 1;
        v.vchDate = QDate(2025, 4, 12);
        v.drCr = side;
        v.headerLedger = header;
        v.headerText = alias(header);
        v.salesManId = 1;
        v.chequeDate = v.vchDate;
        v.stateId = 32;
        v.lines.push_back({line, alias(line), amount});
        return v;
    }
    // A credit or debit note to the party against one ledger.
    vouchers::AccountsVoucher note(const QString& kind, qint64 line, double amount)
    {
        vouchers::AccountsVoucher v = voucher(kind, "Dr", 0, line, amount);
        v.headerText.clear();
        v.noteParty = kParty;
        v.partyText = alias(kParty);
        v.vchDate = QDate(2025, 4, 5);
        return v;
    }
    bool save(vouchers::AccountsVoucher& v)
    {
        const vouchers::SaveResult r = v.isNote() ? store().saveNote(v) : store().save(v);
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
        return r.saved;
    }
    double standing() { return partyCredit(db, kParty, "Sales", 0).standing(); }
    // A new bill of 1,120.00 (10 × 100 + 12 %) drawing `credit`.
    std::pair<bool, SalesBillHeader> bill(int mop, const QString& no, double credit)
    {
        SalesBillHeader h = header("Sales", mop, kParty);
        h.vchNo = no;
        h.creditNote = credit;
        MemoryLineTable t(1);
        addLine(t, {.qty = 10, .rate = 100, .cgst = 6, .sgst = 6});
        prompts->clear();
        const bool saved = saveBill(h, t);
        return {saved, h};
    }
};

} // namespace

// A note of 500.00 used back by a payment, a journal or a debit note to the
// customer; he has paid his earlier credit bill of 1,120.00 by a receipt, and
// a journal credits him besides. A new bill, on credit or cash, may not set
// the 500.00 against itself: refused, the books, the bills and the uses as
// they were. The voucher that used the note holds it (the note is neither
// deleted nor cut below it), saved again it keeps it; cut, the rest stands;
// deleted, the note stands whole again and a bill draws it.
TEST_P(SalesCreditUsesTest, ANotePaidBackIsNeverDrawnAgain)
{
    struct Case {
        const char* name;
        QString kind;
        std::function<vouchers::AccountsVoucher()> make;
        QString named;   // how the note's refusal names the use
    };
    const std::vector<Case> cases = {
        {"payment back in cash", "Payment", [&] { return voucher("Payment", "Cr", kCash, kParty, 500); }, "Payment"},
        {"journal debiting him", "Journal", [&] { return voucher("Journal", "Dr", kParty, kCash, 500); }, "Journal"},
        {"debit note", "DebitNote", [&] { return note("DebitNote", kSalesReturnLedger, 500); }, "DebitNote"},
    };
    int bills = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"tblSales", "tblSalesItem", "tblSalesCreditNote", "tblNotes", "tblVoucher"})
            db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        vouchers::AccountsVoucher cn = note("CreditNote", kSalesReturnLedger, 500);
        ASSERT_TRUE(save(cn));
        EXPECT_DOUBLE_EQ(standing(), 500);

        // His earlier credit bill, paid by a receipt; a journal credits him.
        auto [first, earlier] = bill(1, QString("SK/%1").arg(++bills), 0);
        ASSERT_TRUE(first) << prompts->last().toStdString();
        vouchers::AccountsVoucher receipt = voucher("Receipt", "Dr", kCash, kParty, 1120);
        ASSERT_TRUE(save(receipt));
        vouchers::AccountsVoucher credit = voucher("Journal", "Cr", kParty, kRent, 75);
        ASSERT_TRUE(save(credit));
        EXPECT_DOUBLE_EQ(standing(), 500);

        vouchers::AccountsVoucher use = c.make();
        ASSERT_TRUE(save(use));
        EXPECT_DOUBLE_EQ(standing(), 0);
        EXPECT_TRUE(partyCredit(db, kParty, "Sales", 0).notes.empty());
        const auto recorded = db.rows("SELECT UseKind, InvId, NoteKind, NoteId, Amount FROM tblSalesCreditNote");
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(db::toText(recorded[0][0]), c.kind);
        EXPECT_EQ(db::toInt(recorded[0][1]), use.vchId);
        EXPECT_EQ(db::toText(recorded[0][2]), "CreditNote");
        EXPECT_EQ(db::toInt(recorded[0][3]), cn.vchId);
        EXPECT_DOUBLE_EQ(db::toDouble(recorded[0][4]), 500);

        // The later bill, on credit and on cash: refused, nothing changed.
        const double ledger = ledgerOf(kParty), cash = ledgerOf(kCash);
        for (const int mop : {1, 0}) {
            auto [saved, h] = bill(mop, QString("SK/%1").arg(bills + 1), 500);
            EXPECT_FALSE(saved);
            EXPECT_EQ(prompts->last(), creditAboveStandingText(500, "RAM MEDICALS", 0));
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesCreditNote"), 1);
        EXPECT_DOUBLE_EQ(ledgerOf(kParty), ledger);
        EXPECT_DOUBLE_EQ(ledgerOf(kCash), cash);

        // The note stays while the voucher holds it.
        const QString held = QString("This credit note is set against %1 %2 (500.00)").arg(c.named, use.vchNo);
        const std::optional<vouchers::AccountsVoucher> stored = store().load(cn.vchId);
        ASSERT_TRUE(stored);
        const std::optional<document::Refusal> gone = store().deleteVoucher(*stored);
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->message, held + ". Nothing was deleted: change or delete what uses it first.");
        vouchers::AccountsVoucher cut = *stored;
        cut.lines[0].amount = 400;
        const vouchers::SaveResult r = store().saveNote(cut);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal.message,
                  held + ": it cannot be made smaller than that or given to another party. Nothing was saved.");

        // Saved again unchanged, the voucher keeps its use; cut to 200, the
        // rest of the note stands; deleted, the whole note.
        vouchers::AccountsVoucher again = *store().load(use.vchId);
        ASSERT_TRUE(save(again));
        EXPECT_DOUBLE_EQ(standing(), 0);
        again.lines[0].amount = 200;
        ASSERT_TRUE(save(again));
        EXPECT_DOUBLE_EQ(standing(), 300);
        EXPECT_FALSE(store().deleteVoucher(*store().load(use.vchId)).has_value());
        EXPECT_DOUBLE_EQ(standing(), 500);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesCreditNote"), 0);
        auto [drawn, later] = bill(0, QString("SK/%1").arg(++bills), 500);
        ASSERT_TRUE(drawn) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(standing(), 0);
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
        ++bills;
    }
}

// A payment to the customer is set against his notes oldest first and only
// against what bills left of them; what it pays beyond his notes uses none
// of a note made after it, and a bill never draws more than the books
// credit him apart from his bills.
TEST_P(SalesCreditUsesTest, APaymentTakesTheNotesOldestFirstAfterTheBills)
{
    vouchers::AccountsVoucher older = note("CreditNote", kSalesReturnLedger, 300);
    ASSERT_TRUE(save(older));
    vouchers::AccountsVoucher newer = note("CreditNote", kSalesReturnLedger, 400);
    newer.vchDate = QDate(2025, 4, 6);
    ASSERT_TRUE(save(newer));
    // A bill draws 250 of the older one.
    auto [drawn, b] = bill(1, "SK/1", 250);
    ASSERT_TRUE(drawn) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(standing(), 450);
    // A payment of 600: the 50 left of the older note, then 400 of the newer;
    // the other 150 is a plain payment.
    vouchers::AccountsVoucher pay = voucher("Payment", "Cr", kCash, kParty, 600);
    ASSERT_TRUE(save(pay));
    const auto uses = db.rows("SELECT NoteId, Amount FROM tblSalesCreditNote WHERE UseKind = 'Payment' ORDER BY SlNo");
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(db::toInt(uses[0][0]), older.vchId);
    EXPECT_DOUBLE_EQ(db::toDouble(uses[0][1]), 50);
    EXPECT_EQ(db::toInt(uses[1][0]), newer.vchId);
    EXPECT_DOUBLE_EQ(db::toDouble(uses[1][1]), 400);
    EXPECT_DOUBLE_EQ(standing(), 0);
    // A note made afterwards stands whole.
    vouchers::AccountsVoucher later = note("CreditNote", kSalesReturnLedger, 100);
    later.vchDate = QDate(2025, 4, 20);
    ASSERT_TRUE(save(later));
    EXPECT_DOUBLE_EQ(standing(), 100);
    // The bill deleted: its 250 of the older note is left again; but the
    // 150 paid him beyond his notes holds the standing to what the books
    // credit him apart from his bills (800.00 of notes less the 600.00).
    ASSERT_TRUE(DeleteEntry(db, b.invId, false));
    const CreditStanding c = partyCredit(db, kParty, "Sales", 0);
    ASSERT_EQ(c.notes.size(), 2u);
    EXPECT_DOUBLE_EQ(c.notes[0].left, 250);
    EXPECT_DOUBLE_EQ(c.notes[1].left, 100);
    EXPECT_DOUBLE_EQ(c.standing(), 200);
}

// Two workstations: a counter has a bill open drawing the whole note (the
// window showed it standing) while the office pays the note back; the bill's
// save re-reads the note under the party's credit lock and is refused. The
// other way round, the bill saved first, the payment finds nothing left of
// the note and is a plain payment. Either way the note is used once.
TEST_P(SalesCreditUsesTest, ABillAndAPaymentBackAtTwoStationsNeverBothUseTheNote)
{
    vouchers::AccountsVoucher cn = note("CreditNote", kSalesReturnLedger, 500);
    ASSERT_TRUE(save(cn));
    db::Database counter = db::Database::open(server->config(), dbName);
    auto usedOfNote = [&] {
        return db::toDouble(
            db.scalar("SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote WHERE NoteId = ?", {cn.vchId}));
    };
    for (const bool billFirst : {false, true}) {
        SCOPED_TRACE(billFirst ? "bill saved first" : "payment saved first");
        SalesBillHeader h = header("Sales", billFirst ? 0 : 1, kParty);
        h.vchNo = billFirst ? "SK/2" : "SK/1";
        h.creditNote = 500;
        MemoryLineTable t(1);
        addLine(t, {.qty = 10, .rate = 100, .cgst = 6, .sgst = 6});
        SalesBillSave bill(counter, h, t, calc);
        ASSERT_TRUE(bill.check()) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(partyCredit(counter, kParty, "Sales", 0).standing(), 500);
        vouchers::AccountsVoucher pay = voucher("Payment", "Cr", kCash, kParty, 500);
        std::optional<document::Refusal> billAnswer;
        if (billFirst) {
            billAnswer = bill.store();
            ASSERT_TRUE(save(pay));
        } else {
            ASSERT_TRUE(save(pay));
            billAnswer = bill.store();
        }
        EXPECT_DOUBLE_EQ(usedOfNote(), 500);
        const double paidBack = db::toDouble(
            db.scalar("SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote WHERE UseKind = 'Payment'"));
        if (billFirst) {
            EXPECT_FALSE(billAnswer) << billAnswer->message.toStdString();
            EXPECT_DOUBLE_EQ(paidBack, 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 1);
        } else {
            ASSERT_TRUE(billAnswer);
            EXPECT_EQ(billAnswer->message, creditAboveStandingText(500, "RAM MEDICALS", 0));
            EXPECT_DOUBLE_EQ(paidBack, 500);
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
        }
        EXPECT_DOUBLE_EQ(standing(), 0);
        // Both undone for the next round.
        EXPECT_FALSE(store().deleteVoucher(*store().load(pay.vchId)).has_value());
        for (const db::Row& r : db.rows("SELECT InvId FROM tblSales")) ASSERT_TRUE(DeleteEntry(db, db::toInt(r[0]), false));
        EXPECT_DOUBLE_EQ(standing(), 500);
    }
    counter.close();
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// A note of 1,000.00 paid back 400.00: 600.00 stands, in the total and on
// the note. A bill may draw 600.00, not 700.00. The payment saved again
// keeps its 400.00; cut to 300.00 it gives 100.00 back; raised to 500.00 it
// takes only the 400.00 the bill left (the rest is a plain payment). The
// note is never cut below what the bill and the payment took, nor given to
// another party, nor deleted while they hold it. The bill and the payment
// reopen with what they stored and are saved again unchanged.
TEST_P(SalesCreditUsesTest, ANotePaidBackInPartLeavesTheRestForBills)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES "
            "(201, 'SITA MEDICALS', 'SITA MEDICALS', 'CUSTOMER', 10)");
    vouchers::AccountsVoucher cn = note("CreditNote", kSalesReturnLedger, 1000);
    ASSERT_TRUE(save(cn));
    vouchers::AccountsVoucher pay = voucher("Payment", "Cr", kCash, kParty, 400);
    ASSERT_TRUE(save(pay));
    auto usedBy = [&](const QString& kind) {
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote WHERE UseKind = ? "
                                      "AND NoteId = ?",
                                      {kind, cn.vchId}));
    };
    {
        const CreditStanding c = partyCredit(db, kParty, "Sales", 0);
        ASSERT_EQ(c.notes.size(), 1u);
        EXPECT_DOUBLE_EQ(c.notes[0].amount, 1000);
        EXPECT_DOUBLE_EQ(c.notes[0].left, 600);
        EXPECT_DOUBLE_EQ(c.standing(), 600);
    }
    auto [above, refusedBill] = bill(1, "SK/1", 700);
    EXPECT_FALSE(above);
    EXPECT_EQ(prompts->last(), creditAboveStandingText(700, "RAM MEDICALS", 600));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
    auto [drawn, b] = bill(1, "SK/1", 600);
    ASSERT_TRUE(drawn) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(standing(), 0);
    EXPECT_DOUBLE_EQ(usedBy("Sales"), 600);

    // The payment saved again, cut, raised.
    const struct {
        const char* what;
        double amount;
        double paidBack;
        double standing;
    } payments[] = {{"saved again unchanged", 400, 400, 0}, {"cut to 300.00", 300, 300, 100},
                    {"raised to 500.00", 500, 400, 0}};
    for (const auto& k : payments) {
        SCOPED_TRACE(k.what);
        vouchers::AccountsVoucher again = *store().load(pay.vchId);
        again.lines[0].amount = k.amount;
        ASSERT_TRUE(save(again));
        EXPECT_DOUBLE_EQ(usedBy("Payment"), k.paidBack);
        EXPECT_DOUBLE_EQ(usedBy("Sales"), 600);
        EXPECT_DOUBLE_EQ(standing(), k.standing);
        EXPECT_DOUBLE_EQ(store().load(pay.vchId)->lines[0].amount, k.amount) << "reopens with what it stored";
    }

    // The note holds what the bill and the payment took.
    const QString held =
        QString("This credit note is set against sales bill SK/1, Payment %1 (1000.00)").arg(pay.vchNo);
    const struct {
        const char* what;
        qint64 party;
        double amount;
    } changes[] = {{"cut below what they took", kParty, 999.99}, {"given to another party", 201, 1000}};
    for (const auto& k : changes) {
        SCOPED_TRACE(k.what);
        vouchers::AccountsVoucher changed = *store().load(cn.vchId);
        changed.noteParty = k.party;
        changed.partyText = alias(k.party);
        changed.lines[0].amount = k.amount;
        const vouchers::SaveResult r = store().saveNote(changed);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal.message,
                  held + ": it cannot be made smaller than that or given to another party. Nothing was saved.");
    }
    const std::optional<document::Refusal> gone = store().deleteVoucher(*store().load(cn.vchId));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->message, held + ". Nothing was deleted: change or delete what uses it first.");
    EXPECT_DOUBLE_EQ(usedBy("Sales") + usedBy("Payment"), 1000);
    EXPECT_DOUBLE_EQ(ledgerOf(kParty), 1120 - 1000 + 500) << "he owes the bill, less the note, plus what he was paid";

    // The bill reopens drawing its 600.00 of the note and is saved again as it is.
    {
        MemoryLineTable t(1);
        LoadedBill stored = loadBill(db, "Sales", b.invId, t, calc);
        ASSERT_TRUE(stored.found);
        EXPECT_DOUBLE_EQ(stored.h.creditNote, 600);
        EXPECT_EQ(stored.h.creditPicks, (QVector<CreditNoteRef>{{"CreditNote", cn.vchId}}));
        EXPECT_DOUBLE_EQ(partyCredit(db, kParty, "Sales", b.invId).standing(), 600);
        prompts->clear();
        ASSERT_TRUE(saveBill(stored.h, t)) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(usedBy("Sales"), 600);
        EXPECT_DOUBLE_EQ(usedBy("Payment"), 400);
    }

    // The payment deleted: the bill's draw is all that is used; the bill
    // deleted too, the whole note stands.
    EXPECT_FALSE(store().deleteVoucher(*store().load(pay.vchId)).has_value());
    EXPECT_DOUBLE_EQ(standing(), 400);
    ASSERT_TRUE(DeleteEntry(db, b.invId, false));
    EXPECT_DOUBLE_EQ(standing(), 1000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesCreditNote"), 0);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// What a stored bill drew stands for it only while it stays with its party:
// the bill given to another customer, whose note of 500.00 stands at 300.00
// because he was paid 200.00 before it, draws at most those 300.00.
TEST_P(SalesCreditUsesTest, ABillGivenToAnotherPartyDrawsWhatStandsForHim)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) VALUES "
            "(201, 'SITA MEDICALS', 'SITA MEDICALS', 'CUSTOMER', 10)");
    vouchers::AccountsVoucher paid = voucher("Payment", "Cr", kCash, 201, 200);
    ASSERT_TRUE(save(paid));
    vouchers::AccountsVoucher his = note("CreditNote", kSalesReturnLedger, 500);
    his.noteParty = 201;
    his.partyText = alias(201);
    ASSERT_TRUE(save(his));
    EXPECT_DOUBLE_EQ(partyCredit(db, 201, "Sales", 0).standing(), 300);
    vouchers::AccountsVoucher cn = note("CreditNote", kSalesReturnLedger, 1000);
    ASSERT_TRUE(save(cn));
    auto [drawn, b] = bill(1, "SK/1", 400);
    ASSERT_TRUE(drawn) << prompts->last().toStdString();

    MemoryLineTable t(1);
    LoadedBill stored = loadBill(db, "Sales", b.invId, t, calc);
    ASSERT_TRUE(stored.found);
    EXPECT_DOUBLE_EQ(partyCredit(db, 201, "Sales", b.invId).standing(), 300);
    stored.h.partyId = 201;
    stored.h.party = "SITA MEDICALS";
    prompts->clear();
    EXPECT_FALSE(saveBill(stored.h, t));
    EXPECT_EQ(prompts->last(), creditAboveStandingText(400, "SITA MEDICALS", 300));
    EXPECT_DOUBLE_EQ(standing(), 600);
    stored.h.creditNote = 300;
    prompts->clear();
    ASSERT_TRUE(saveBill(stored.h, t)) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(standing(), 1000);
    const CreditStanding sita = partyCredit(db, 201, "Sales", 0);
    ASSERT_EQ(sita.notes.size(), 1u);
    EXPECT_DOUBLE_EQ(sita.notes[0].left, 200);
}

// Two stations and a restart between: the counter has a bill open drawing
// 700.00 of a 1,000.00 note (the window showed it standing) while the office
// pays 400.00 of the note back. On a server the payment is saved while the
// bill is inside its save: it waits for the bill, finds 300.00 of the note
// left and pays the rest plain; otherwise (and on the embedded database) the
// payment comes first and the bill, saved after the counter's program was
// closed and opened again, is refused naming the 600.00 left, and then draws
// 600.00. Either way the note is used no more than it holds. The office then
// raises the payment; the counter, restarted again, reopens its bill and
// saves it as it is.
TEST_P(SalesCreditUsesTest, ANotePaidBackAtOneStationWhileABillAtAnotherDrawsOnIt)
{
    vouchers::AccountsVoucher cn = note("CreditNote", kSalesReturnLedger, 1000);
    ASSERT_TRUE(save(cn));
    auto usedOfNote = [&](const QString& kind) {
        return db::toDouble(db.scalar(
            "SELECT COALESCE(SUM(Amount), 0) FROM tblSalesCreditNote WHERE NoteId = ? AND UseKind = ?", {cn.vchId, kind}));
    };
    vouchers::AccountsVoucher pay = voucher("Payment", "Cr", kCash, kParty, 400);
    const qint64 payId = pay.vchId;
    testsupport::OtherStation office(server->config(), dbName);
    bool officeSaved = false;
    auto payBack = [&](const db::Database& o) {
        vouchers::AccountsVoucher v = pay;
        officeSaved = vouchers::VoucherStore(o, 32).save(v).saved;
    };

    db::Database counter = db::Database::open(server->config(), dbName);
    SalesBillHeader h = header("Sales", 1, kParty);
    h.vchNo = "SK/1";
    h.creditNote = 700;
    MemoryLineTable t(1);
    addLine(t, {.qty = 10, .rate = 100, .cgst = 6, .sgst = 6});
    std::optional<document::Refusal> answer;
    {
        SalesBillSave bill(counter, h, t, calc);
        ASSERT_TRUE(bill.check()) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(partyCredit(counter, kParty, "Sales", 0).standing(), 1000);
        if (isPg()) {
            bill.afterIds = [&](qint64) {
                office.start(0, payBack);
                QThread::msleep(800);   // the office waits for what the bill holds
                EXPECT_FALSE(office.finished());
            };
            answer = bill.store();
            office.wait();
        } else {
            office.start(0, payBack);
            office.wait();
            // The counter's program closed and opened again; the window kept the bill.
            counter.close();
            counter = db::Database::open(server->config(), dbName);
            SalesBillSave again(counter, h, t, calc);
            answer = again.store();
        }
    }
    ASSERT_TRUE(officeSaved);
    EXPECT_FALSE(office.failed());
    if (isPg()) {
        EXPECT_FALSE(answer) << answer->message.toStdString();
        EXPECT_DOUBLE_EQ(usedOfNote("Sales"), 700);
        EXPECT_DOUBLE_EQ(usedOfNote("Payment"), 300);
    } else {
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->message, creditAboveStandingText(700, "RAM MEDICALS", 600));
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
        EXPECT_DOUBLE_EQ(usedOfNote("Payment"), 400);
        h.creditNote = 600;
        prompts->clear();
        SalesBillSave lower(counter, h, t, calc);
        ASSERT_TRUE(lower.check() && lower.save()) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(usedOfNote("Sales"), 600);
    }
    EXPECT_DOUBLE_EQ(usedOfNote("Sales") + usedOfNote("Payment"), 1000);
    EXPECT_DOUBLE_EQ(standing(), 0);
    const qint64 invId = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    const double drew = usedOfNote("Sales");

    // The office raises the payment to 500.00: nothing more of the note is left.
    vouchers::AccountsVoucher raised = *store().load(payId);
    raised.lines[0].amount = 500;
    ASSERT_TRUE(save(raised));
    EXPECT_DOUBLE_EQ(usedOfNote("Payment"), 1000 - drew);

    // The counter restarted, its bill reopened and saved as it is.
    counter.close();
    counter = db::Database::open(server->config(), dbName);
    {
        MemoryLineTable lines(1);
        LoadedBill stored = loadBill(counter, "Sales", invId, lines, calc);
        ASSERT_TRUE(stored.found);
        EXPECT_DOUBLE_EQ(stored.h.creditNote, drew);
        prompts->clear();
        SalesBillSave same(counter, stored.h, lines, calc);
        ASSERT_TRUE(same.check() && same.save()) << prompts->last().toStdString();
    }
    counter.close();
    EXPECT_DOUBLE_EQ(usedOfNote("Sales"), drew);
    EXPECT_DOUBLE_EQ(usedOfNote("Sales") + usedOfNote("Payment"), 1000);
    EXPECT_NEAR(ledgerOf(kParty), 1120 - 1000 + 500, 1e-6);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

VARNOK_DB_TEST(SalesCreditUsesTest);
