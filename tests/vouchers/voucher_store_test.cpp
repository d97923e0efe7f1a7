// Saving, re-saving and deleting accounts vouchers and notes.

#include "VoucherFixture.h"

#include "core/document/RecordLock.h"
#include "core/ui/Prompt.h"
#include "printing/BillPrintRecord.h"
#include "vouchers/VoucherText.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

using namespace vouchers;

namespace {

// Answers input boxes like the scripted prompter, noting whether a
// transaction was open and running a hook while the question is open.
class WatchingPrompter : public ScriptedPrompter {
public:
    // Holds what the latest question saw, since input() overwrites it. It is also false before a
    // question comes, so a test that expects false has to check inputs as well.
    bool inTransaction = false;
    int inputs = 0;
    // Runs before the answer is handed back, so whatever it writes is in the database by the time
    // the save goes on. An empty hook is skipped.
    std::function<void()> whileAsking;
    // Notes the state first and then lets ScriptedPrompter give the answer, so a test still has to
    // script that answer with expectInput.
    QString input(const QString& text, const QString& title, const QString& def, bool* ok) override
    {
        ++inputs;
        // Read before the hook runs, so that nothing the hook does to the connection can colour
        // the result.
        inTransaction = companyDb().inTransaction();
        if (whileAsking) whileAsking();
        return ScriptedPrompter::input(text, title, def, ok);
    }
};

} // namespace

// Adds nothing to VoucherDbTest; it gives the tests below a suite name of their own.
class VoucherStoreTest : public VoucherDbTest {};

// Each case saves two receipts into empty tables: the first has to ask and takes the answer, the
// second has to go on by itself. With "25" typed they become 25 and 26.
TEST_P(VoucherStoreTest, FirstReceiptAsksForTheStartingNumberOutsideTheTransaction)
{
    // A typed zero and a box left without Ok both end in number 1; a plain figure is taken as it
    // is.
    struct Case { QString typed; bool ok; int expected; };
    const Case cases[] = {{"0", true, 1}, {"", false, 1}, {"25", true, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Both tables are emptied so that the receipt of this case is again the first of its kind.
        // With the rows of the case before, the series would go on and no question would come.
        db.exec("DELETE FROM tblNotes");
        db.exec("DELETE FROM tblVoucher");
        WatchingPrompter w;
        // This prompter lives for one turn of the loop, so the fixture's own prompter is set again
        // at the end of the turn, before this one is destroyed.
        ui::setPrompter(&w);
        w.expectInput("Please enter the starting ", c.typed, c.ok);
        AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
        ASSERT_TRUE(store().save(v).saved);
        EXPECT_FALSE(w.inTransaction);
        EXPECT_EQ(v.autoNum, c.expected);
        EXPECT_EQ(v.vchNo, QString::number(c.expected));
        // The next one takes the number after it without asking.
        AccountsVoucher next = voucher("Receipt", "Dr", kCash, {{kCustomer, 10}});
        ASSERT_TRUE(store().save(next).saved);
        // Still one question after two saves. This also proves that the transaction check above
        // looked at a real question and not at the flag's starting value.
        EXPECT_EQ(w.inputs, 1);
        EXPECT_EQ(next.autoNum, c.expected + 1);
        ui::setPrompter(&*prompts);
    }
}

// The first voucher of each kind asks for its starting number in words that
// name the kind, never as an invoice.
TEST_P(VoucherStoreTest, StartingNumberQuestionNamesTheKind)
{
    // drCr is the side of the header ledger; the line's ledger takes the other side. The pairs
    // differ because the kinds move money between different ledgers, such as bank and cash for a
    // contra.
    struct Case { const char* kind; const char* drCr; qint64 header, line; const char* text; };
    const Case cases[] = {
        {"Receipt", "Dr", kCash, kCustomer, "Please enter the starting receipt no"},
        {"Payment", "Cr", kCash, kRent, "Please enter the starting payment no"},
        {"Journal", "Dr", kRent, kCustomer, "Please enter the starting journal no"},
        {"Contra", "Dr", kBank, kCash, "Please enter the starting contra no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Forgets the question of the kind before, so that the count of one below is about this
        // kind alone.
        prompts->clear();
        prompts->expectInput(c.text, "7");
        AccountsVoucher v = voucher(c.kind, c.drCr, c.header, {{c.line, 100}});
        ASSERT_TRUE(store().save(v).saved);
        prompts->verifyAllShown();
        ASSERT_EQ(prompts->texts().size(), 1);
        // Other tests script the answer with just the beginning of the question, so this
        // comparison is what pins the whole wording.
        EXPECT_EQ(prompts->texts().front(), c.text);
        EXPECT_EQ(v.vchNo, "7");
    }
}

// The id and the number have to be worked out after the answer is in. If they were taken before
// the question, this receipt would get 1 and 1 and collide with the row stored meanwhile.
TEST_P(VoucherStoreTest, ReceiptSavedElsewhereWhileAskingMakesThisOneTheNext)
{
    WatchingPrompter w;
    ui::setPrompter(&w);
    w.expectInput("Please enter the starting ", "1");
    // Plays the other workstation: while the box is open, receipt 1 with VchId 1 appears in
    // tblNotes. The typed answer "1" is then out of date, and the save has to move on to 2 without
    // refusing.
    w.whileAsking = [this] {
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum) "
                "VALUES (1, '1', ?, 3, 102, 40, 'Receipt', 1)",
                {QDate(2025, 4, 10)});
    };
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
    ASSERT_TRUE(store().save(v).saved);
    ui::setPrompter(&*prompts);
    EXPECT_EQ(v.vchId, 2);
    EXPECT_EQ(v.autoNum, 2);
    EXPECT_EQ(v.vchNo, "2");
}

// A receipt with two lines becomes two tblNotes rows under one VchId, with the header ledger
// repeated on both. The net figures are debit less credit: cash gets 100 + 50 = 150 and the
// customer -100.
TEST_P(VoucherStoreTest, ReceiptWritesARowAndAPostingPerLine)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}, {kFarCustomer, 50}});
    ASSERT_TRUE(store().save(v).saved);
    const auto rows = db.rows("SELECT VchId, DrLid, CrLid, amount, DrCr, VchType, AutoNum FROM tblNotes ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) {
        EXPECT_EQ(db::toInt(r[0]), v.vchId);
        EXPECT_EQ(db::toInt(r[1]), kCash);
        EXPECT_EQ(db::toText(r[4]), "Dr");
    }
    EXPECT_EQ(db::toInt(rows[0][2]), kCustomer);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[1][3]), 50);
    EXPECT_EQ(postings(), 2);
    // Looks at the debit side: cash is ledger 3 in DrLID, the line's amount is in AmountD, and
    // RefNo ties the posting to the voucher's VchId, not to its printed number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher WHERE DrLID = 3 AND AmountD IN (100, 50) AND TrType = 'Receipt' "
                    "AND RefNo = ? AND Optional = 0",
                    {v.vchId}),
              2);
    EXPECT_DOUBLE_EQ(net(kCash), 150);
    EXPECT_DOUBLE_EQ(net(kCustomer), -100);
    // A payment puts the header on the credit side.
    AccountsVoucher p = voucher("Payment", "Cr", kCash, {{kRent, 70}});
    // A second answer is needed because payments are a series of their own, whatever receipts are
    // stored.
    prompts->expectInput("Please enter the starting ", "1");
    ASSERT_TRUE(store().save(p).saved);
    EXPECT_DOUBLE_EQ(net(kRent), 70);
    // The 150 the receipt brought in less the 70 paid out.
    EXPECT_DOUBLE_EQ(net(kCash), 80);
}

// Optional 1 marks a posting as not yet counted. It depends on the cheque status, compared without
// regard to case, and just when there is a cheque number: the last case is "Holding" without a
// number and is posted as usual.
TEST_P(VoucherStoreTest, OnlyCollectedOrPaidChequesReachTheBooks)
{
    struct Case { QString chequeNo, status; int optional; };
    const Case cases[] = {{"1001", "<UNKNOWN>", 1}, {"1002", "Holding", 1},  {"1003", "Bounced", 1},
                          {"1004", "Cancelled", 1}, {"1005", "collected", 0}, {"1006", "PAID", 0},
                          {"", "Holding", 0}};
    // One answer is enough for the whole table of cases, because the first save starts the series.
    prompts->expectInput("Please enter the starting ", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE((c.chequeNo + " " + c.status).toStdString());
        AccountsVoucher v = voucher("Receipt", "Dr", kBank, {{kCustomer, 10}});
        v.chequeNo = c.chequeNo;
        v.chequeStatus = c.status;
        ASSERT_TRUE(store().save(v).saved);
        // DISTINCT makes the single row expected below mean that the postings of this voucher
        // agree on the flag.
        const auto opt = db.rows("SELECT DISTINCT Optional FROM tblVoucher WHERE TrType = 'Receipt' AND RefNo = ?",
                                 {v.vchId});
        ASSERT_EQ(opt.size(), 1u);
        EXPECT_EQ(db::toInt(opt[0][0]), c.optional);
    }
}

// The amount is 1000 in each case. A party in state 32, the home state handed to calcTotal, pays
// 90 + 90, which makes a bill of 1180; a party in state 29 pays the same 180 as IGST. A system
// ledger as party, or GST type NONE, leaves the bill at 1000.
TEST_P(VoucherStoreTest, GstOfAPartyIsPostedToTheTaxLedgers)
{
    struct Case { QString name; qint64 party; QString gstType; int state; double sgst, cgst, igst; };
    const Case cases[] = {
        {"intra-state first party", kCustomer, "B2B", 32, 90, 90, 0},
        {"inter-state", kFarCustomer, "B2B", 29, 0, 0, 180},
        {"system ledger", 101, "B2B", 32, 0, 0, 0},
        {"no GST", kCustomer, "NONE", 32, 0, 0, 0},
    };
    prompts->expectInput("Please enter the starting ", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        AccountsVoucher v = voucher("Payment", "Cr", kCash, {{kRent, 1000}});
        // The party is neither the header ledger nor a line: it is the other side of the tax
        // postings checked below.
        v.partyId = c.party;
        v.gstType = c.gstType;
        v.stateId = c.state;
        // The three tax ledgers are set in each case, so a tax that is not posted is missing
        // because its amount is zero and not because its ledger is.
        v.sgstLid = kSgst;
        v.cgstLid = kCgst;
        v.igstLid = kIgst;
        // The totals are worked out before the save and then compared with the stored columns, so
        // the figures of calcTotal and those in tblNotes have to agree.
        const VoucherTotals t = calcTotal(v, 32);
        EXPECT_DOUBLE_EQ(t.sgst, c.sgst);
        EXPECT_DOUBLE_EQ(t.igst, c.igst);
        EXPECT_DOUBLE_EQ(t.billAmount, 1000 + c.sgst + c.cgst + c.igst);
        ASSERT_TRUE(store().save(v).saved);
        const auto rows = db.rows("SELECT SGSTTotal, CGSTTotal, IGSTTotal, BillAmount FROM tblNotes WHERE VchId = ?",
                                  {v.vchId});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(db::toDouble(rows[0][0]), c.sgst);
        EXPECT_DOUBLE_EQ(db::toDouble(rows[0][1]), c.cgst);
        EXPECT_DOUBLE_EQ(db::toDouble(rows[0][2]), c.igst);
        // Debit to the tax ledger, credit to the party. Where a tax was not posted the SUM finds
        // no rows and gives NULL, which has to read as 0 for the cases without that tax.
        auto taxPosted = [&](qint64 lid) {
            return db::toDouble(db.scalar("SELECT SUM(AmountD) FROM tblVoucher WHERE DrLID = ? AND CrLID = ? AND RefNo = ?",
                                          {lid, c.party, v.vchId}));
        };
        EXPECT_DOUBLE_EQ(taxPosted(kSgst), c.sgst);
        EXPECT_DOUBLE_EQ(taxPosted(kCgst), c.cgst);
        EXPECT_DOUBLE_EQ(taxPosted(kIgst), c.igst);
        // The rent line has one MainID and each tax above zero adds another: 3 within the state, 2
        // across states and 1 without tax. A tax of zero must leave no posting at all.
        const int taxPairs = (c.sgst > 0) + (c.cgst > 0) + (c.igst > 0);
        EXPECT_EQ(count("SELECT COUNT(DISTINCT MainID) FROM tblVoucher WHERE RefNo = ? AND TrType = 'Payment'",
                        {v.vchId}),
                  1 + taxPairs);
    }
}

// Four vouchers, each with a different fault, and each message has to name its own. The counts at
// the end cover the four together, so a refusal that left rows behind would show there.
TEST_P(VoucherStoreTest, MissingTaxLedgerOrLedgerRefusesTheSave)
{
    AccountsVoucher v = voucher("Payment", "Cr", kCash, {{kRent, 1000}});
    v.partyId = kCustomer;
    v.gstType = "B2B";
    // The CGST ledger is given and the SGST one is not, so the message has to pick out the missing
    // ledger.
    v.cgstLid = kCgst;
    SaveResult r = store().save(v);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, "Please select the SGST ledger");
    // A line with an amount and no ledger.
    AccountsVoucher w = voucher("Payment", "Cr", kCash, {{kRent, 100}});
    // Ledger id 0 means no ledger. The good first line does not help: one line with an amount and
    // no ledger refuses the whole voucher.
    w.lines.push_back({0, "", 50});
    r = store().save(w);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, "Please Select the Ledgers Properly");
    // A zero voucher and a voucher without salesman.
    AccountsVoucher z = voucher("Payment", "Cr", kCash, {});
    r = store().save(z);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, "This is a Zero value Voucher. Please enter an amount to proceed");
    AccountsVoucher s = voucher("Payment", "Cr", kCash, {{kRent, 10}});
    // -1 stands for no salesman chosen.
    s.salesManId = -1;
    r = store().save(s);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, "Please select a salesman to proceed");
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(postings(), 0);
}

// A resave replaces the rows of the voucher and does not add to them: after the first line goes
// from 100 to 300 there are still two notes and two postings, and the rent ledger stands at 300 +
// 20 = 320.
TEST_P(VoucherStoreTest, ResaveKeepsIdAndNumberAndDeleteAsksOnce)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher v = voucher("Journal", "Dr", kRent, {{kCash, 100}, {kBank, 20}});
    ASSERT_TRUE(store().save(v).saved);
    AccountsVoucher opened = *store().load(v.vchId);
    EXPECT_EQ(opened.kind, "Journal");
    EXPECT_EQ(opened.headerLedger, kRent);
    ASSERT_EQ(opened.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(opened.lines[1].amount, 20);
    opened.lines[0].amount = 300;
    ASSERT_TRUE(store().save(opened).saved);
    EXPECT_EQ(opened.vchId, v.vchId);
    EXPECT_EQ(opened.autoNum, v.autoNum);
    EXPECT_EQ(notes(), 2);
    EXPECT_EQ(postings(), 2);
    EXPECT_DOUBLE_EQ(net(kRent), 320);
    // No keeps it.
    AccountsVoucher again = *store().load(v.vchId);
    prompts->expect("Are you sure to delete this Voucher", ui::No);
    // Starts as true so that the answer No has to set it to false.
    bool deleted = true;
    // The return value tells that nothing went wrong, and the flag tells whether the voucher is
    // gone. An answer of No therefore returns true with the flag false.
    EXPECT_TRUE(store().deleteEntry(again, &deleted));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(notes(), 2);
    prompts->expect("Are you sure to delete this Voucher", ui::Yes);
    EXPECT_TRUE(store().deleteEntry(again, &deleted));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(postings(), 0);
    int asked = 0;
    // The comparison adds 1 for each matching text. Two calls of deleteEntry may give two
    // questions and no more.
    for (const QString& t : prompts->texts()) asked += t == "Are you sure to delete this Voucher";
    EXPECT_EQ(asked, 2);
}

// Two copies are read from the same stored state and the first save wins. The second copy is
// refused although its lines are valid, because what it was read from is no longer what is stored.
TEST_P(VoucherStoreTest, AVoucherChangedElsewhereIsNotOverwritten)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher v = voucher("Contra", "Dr", kBank, {{kCash, 500}});
    ASSERT_TRUE(store().save(v).saved);
    AccountsVoucher mine = *store().load(v.vchId);
    AccountsVoucher theirs = *store().load(v.vchId);
    theirs.lines[0].amount = 600;
    ASSERT_TRUE(store().save(theirs).saved);
    mine.lines[0].amount = 700;
    const SaveResult r = store().save(mine);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message,
              "This voucher was changed or deleted at another computer. Reopen it to see its present state.");
    // 600 is the other computer's amount: neither the first 500 nor the refused 700 remains.
    EXPECT_DOUBLE_EQ(net(kBank), 600);
}

// The trigger refuses just the amount 55, so the line of 100 goes in first and the failure comes
// halfway through the save. That is what shows the rows already written being taken back.
TEST_P(VoucherStoreTest, AFailingPostingStoresNothing)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher first = voucher("Receipt", "Dr", kCash, {{kCustomer, 10}});
    ASSERT_TRUE(store().save(first).saved);
    // The second posting of the next voucher fails in the database.
    if (isPg()) {
        // PostgreSQL needs a separate function for the trigger to call; the other database takes
        // the RAISE inside the trigger itself. Both give the same text, so one check of the
        // message serves for both.
        db.exec("CREATE FUNCTION refuse_posting() RETURNS trigger AS $$ BEGIN "
                "RAISE EXCEPTION 'posting refused'; END; $$ LANGUAGE plpgsql");
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON tblVoucher FOR EACH ROW WHEN (NEW.AmountD = 55) "
                "EXECUTE FUNCTION refuse_posting()");
    } else {
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON tblVoucher WHEN NEW.AmountD = 55 "
                "BEGIN SELECT RAISE(ABORT, 'posting refused'); END");
    }
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}, {kFarCustomer, 55}});
    const SaveResult refused = store().save(v);
    EXPECT_FALSE(refused.saved);
    // The database's own error comes back for the window to show.
    EXPECT_TRUE(refused.refusal.message.contains("posting refused")) << refused.refusal.message.toStdString();
    // The one note and one posting belong to the receipt stored before the trigger was made.
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(postings(), 1);
    // Re-saving the stored one with the failing line leaves it as it was.
    AccountsVoucher opened = *store().load(first.vchId);
    // A resave also touches rows that were already stored. If the failure did not restore them,
    // the count or the 10 in cash would change.
    opened.lines.push_back({kFarCustomer, "BANGALORE PHARMA", 55});
    EXPECT_FALSE(store().save(opened).saved);
    EXPECT_EQ(notes(), 1);
    EXPECT_DOUBLE_EQ(net(kCash), 10);
}

// Another workstation deletes a ledger of the voucher while it is being
// saved (it has taken the ledger for the delete and not yet committed): the
// save waits for it and is refused naming the ledger, and nothing is stored.
TEST_P(VoucherStoreTest, ALedgerDeletedWhileTheVoucherIsSavedRefusesIt)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher first = voucher("Receipt", "Dr", kCash, {{kCustomer, 10}});
    ASSERT_TRUE(store().save(first).saved);
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}, {kFarCustomer, 55}});
    // Read now, because the refusal has to name the ledger after its row has been deleted.
    const QString gone = alias(kFarCustomer);

    const db::ServerConfig cfg = server->config();
    const QString name = dbName;
    // Tells the saving thread that the other side has reached its lock. It is atomic because both
    // threads use it without another lock.
    std::atomic<bool> held{false};
    // Written by the thread and read after join(), so it needs no lock of its own.
    QString deleteError;
    std::thread deleting([&] {
        try {
            // The second workstation needs its own connection, as a transaction belongs to the
            // connection it was opened on.
            db::Database other = db::Database::open(cfg, name);
            db::Transaction t(other);
            if (!document::lockForDelete(other, document::Master::Ledger, kFarCustomer))
                deleteError = "the ledger was not there";
            // Set after the lock is taken and before the delete, so the save starts while the
            // ledger is still there but already claimed.
            held = true;
            // Keeps the transaction open long enough for the save to run into the lock. Without
            // the pause the delete could be committed before the save looked, and the waiting
            // would not be tested.
            QThread::msleep(400);
            other.exec("DELETE FROM tblLedger WHERE LID = ?", {kFarCustomer});
            t.commit();
        } catch (const db::DbError& e) {
            // An exception that left the thread function would end the whole program, so the text
            // is kept and checked after join().
            deleteError = e.text();
        }
        // Set again for the paths that failed before the lock; otherwise the waiting loop below
        // would run forever.
        held = true;
    });
    while (!held) QThread::msleep(5);
    const SaveResult r = store().save(v);
    deleting.join();
    ASSERT_TRUE(deleteError.isEmpty()) << deleteError.toStdString();
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message,
              "The ledger " + gone + " of this document is no longer stored: another workstation deleted it.");
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(postings(), 1);
}

// A credit note credits the party and debits its lines, a debit note does the reverse. With lines
// of 100 and 50 the party stands at -150 for the one and 150 for the other.
TEST_P(VoucherStoreTest, CreditAndDebitNotesPostTheirParty)
{
    AccountsVoucher c = note("CreditNote", kCustomer, {{kDiscount, 100}, {kFreight, 50}});
    ASSERT_TRUE(store().saveNote(c).saved);
    EXPECT_EQ(c.vchNo, "1");   // the first note is numbered without asking
    const auto rows = db.rows("SELECT DrLid, CrLid, VchType FROM tblNotes WHERE VchId = ? ORDER BY ID", {c.vchId});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(db::toInt(rows[0][0]), kDiscount);
    EXPECT_EQ(db::toInt(rows[1][0]), kFreight);
    for (const auto& r : rows) EXPECT_EQ(db::toInt(r[1]), kCustomer);
    // The kind is passed to net() because the two notes of this test cancel out: over both kinds
    // the party would come to 0.
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -150);
    EXPECT_DOUBLE_EQ(net(kDiscount, "CreditNote"), 100);

    AccountsVoucher d = note("DebitNote", kCustomer, {{kDiscount, 100}, {kFreight, 50}});
    ASSERT_TRUE(store().saveNote(d).saved);
    EXPECT_DOUBLE_EQ(net(kCustomer, "DebitNote"), 150);
    EXPECT_DOUBLE_EQ(net(kFreight, "DebitNote"), -50);
    const AccountsVoucher loaded = *store().load(d.vchId);
    // The party is not one of the lines: load() has to tell it apart from the two ledgers of the
    // note and put it in its own field.
    EXPECT_EQ(loaded.noteParty, kCustomer);
    ASSERT_EQ(loaded.lines.size(), 2u);
    EXPECT_EQ(loaded.lines[0].ledgerId, kDiscount);
    // A line without an amount goes; one without a ledger refuses.
    AccountsVoucher e = note("CreditNote", kCustomer, {{kDiscount, 100}});
    e.lines.push_back({kFreight, "FREIGHT & COOLY", 0, true});
    e.lines.push_back({0, "", 20});
    const SaveResult r = store().saveNote(e);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, "Please Select the Ledgers Properly");
}

// An HSN code is a code, not a number: its leading zero stays through a save,
// a reopening and a second save.
TEST_P(VoucherStoreTest, AVoucherKeepsItsHsnCodeAsTyped)
{
    prompts->expectInput("Please enter the starting ", "1");
    for (const QString& hsn : {QStringLiteral("0401"), QStringLiteral("998599")}) {
        SCOPED_TRACE(hsn.toStdString());
        AccountsVoucher v = voucher("Payment", "Cr", kCash, {{kRent, 1000}});
        v.partyId = kCustomer;
        v.gstType = "B2B";
        v.stateId = 32;
        v.sgstLid = kSgst;
        v.cgstLid = kCgst;
        v.igstLid = kIgst;
        // The leading blank has to go on saving while the zero after it stays, so " 0401" comes
        // back as "0401".
        v.hsnCode = QStringLiteral(" ") + hsn;
        ASSERT_TRUE(store().save(v).saved);
        AccountsVoucher loaded = *store().load(v.vchId);
        EXPECT_EQ(loaded.hsnCode, hsn);
        // Saves what load() returned, so a code turned into a number on reading would be caught
        // here as "401".
        ASSERT_TRUE(store().save(loaded).saved);
        EXPECT_EQ(db::toText(db.scalar("SELECT MAX(HSNID) FROM tblNotes WHERE VchId = ?", {v.vchId})), hsn);
    }
}

// Stored voucher 9 is written by hand in the older form and then taken through load, save and
// delete, to show that the old rows are recognised, replaced by the present form and removed.
TEST_P(VoucherStoreTest, AnOldDebitNoteIsResavedAsADebitNoteOfItsParty)
{
    // The older layout: "Debit Note", the party on the debit side.
    for (const auto& [lid, amount] : {std::pair<qint64, double>{kDiscount, 100}, {kFreight, 50}}) {
        // One row per line under the same VchId, with the party in DrLid and the line's ledger in
        // CrLid.
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum) "
                "VALUES (9, '4', ?, ?, ?, ?, 'Debit Note', 4)",
                {QDate(2025, 4, 2), kCustomer, lid, amount});
        // A posting is a pair of rows under one MainID: the debit row has its amount in AmountD,
        // the credit row has the two ledgers swapped and its amount in AmountC. The line's ledger
        // id serves as MainID just to keep the two pairs apart.
        db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, Optional) "
                "VALUES (?, 1, 'Debit Note', ?, ?, ?, ?, 0, 9, 0), (?, 1, 'Debit Note', ?, ?, ?, 0, ?, 9, 0)",
                {lid, QDate(2025, 4, 2), kCustomer, lid, amount, lid, QDate(2025, 4, 2), lid, kCustomer, amount});
    }
    AccountsVoucher v = *store().load(9);
    EXPECT_EQ(v.kind, "DebitNote");
    EXPECT_EQ(v.noteParty, kCustomer);
    ASSERT_EQ(v.lines.size(), 2u);
    EXPECT_EQ(v.lines[0].ledgerId, kDiscount);
    ASSERT_TRUE(store().saveNote(v).saved);
    // The rows under the old name must go. If they stayed beside the new ones, the party would be
    // debited twice, 300 in place of 150.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher WHERE TrType = 'Debit Note'"), 0);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT MainID) FROM tblVoucher WHERE TrType = 'DebitNote' AND RefNo = 9"), 2);
    // After the resave the party is in CrLid of the note rows, although the postings still debit
    // it, as the net of 150 below shows. For a debit note the side in tblNotes is therefore not
    // the side in the books.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblNotes WHERE VchId = 9 AND VchType = 'DebitNote' AND CrLid = ?",
                    {kCustomer}),
              2);
    EXPECT_DOUBLE_EQ(net(kCustomer), 150);
    prompts->expect("Are you sure to delete this Voucher", ui::Yes);
    EXPECT_TRUE(store().deleteEntry(*store().load(9)));
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(postings(), 0);
}

TEST_P(VoucherStoreTest, DeleteNeedsTheDeleteRightForEveryKind)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher v = voucher("Contra", "Dr", kBank, {{kCash, 5}});
    ASSERT_TRUE(store().save(v).saved);
    AccountsVoucher n = note("DebitNote", kCustomer, {{kDiscount, 5}});
    ASSERT_TRUE(store().saveNote(n).saved);
    // With this access level the user is denied deletion. It is set after both saves so that it
    // bears on the deletes alone.
    gLogin().gAccessLevel = QStringLiteral("\u00DCDELETE\u00DC");
    for (const AccountsVoucher& s : {*store().load(v.vchId), *store().load(n.vchId)}) {
        SCOPED_TRACE(s.kind.toStdString());
        prompts->clear();
        EXPECT_FALSE(store().deleteEntry(s));
        EXPECT_EQ(prompts->last(), "User Permission denied for Deletion.");
        // The right is checked before the question, so a user without it is not asked to confirm
        // something that will be refused.
        EXPECT_FALSE(prompts->wasShown("Are you sure to delete this Voucher"));
    }
    // The login is shared by the whole program, so the level is emptied again once the refusals
    // are checked.
    gLogin().gAccessLevel.clear();
    EXPECT_EQ(notes(), 2);
}

// The text is composed straight from the voucher, which is not saved here. The lines are split at
// "\r\n" and checked by position, so an added or dropped line in the layout shifts the indexes
// below.
TEST_P(VoucherStoreTest, PaymentVoucherText)
{
    AccountsVoucher v = voucher("Payment", "Cr", kCash, {{kRent, 1500}});
    const QString text = composeVoucherText(v, "MEDI STORES");
    const QStringList lines = text.split("\r\n");
    ASSERT_GE(lines.size(), 12);
    EXPECT_TRUE(lines[0].startsWith("VCh No : 1"));
    EXPECT_TRUE(lines[0].endsWith("Date  : 10-Apr-2025"));
    EXPECT_EQ(lines[2], "Paid  CASH to  ");
    EXPECT_EQ(lines[4], "     " + QString("RENT").leftJustified(47) + " : " + "    1500.00");
    // A line is five blanks, the ledger name filled up to 47 characters, " : " and the amount.
    // Here 1500.00 has seven characters and four blanks before it.
    EXPECT_EQ(lines[6], "Total :" + QString(53, ' ') + "1500.00");
    EXPECT_FALSE(text.contains("ChequeNo :"));
    // The company line is pushed right to 35 characters: "For MEDI STORES" has 15, so 20 blanks
    // come first. A longer name gets no blanks and is kept whole, as the end of this test checks.
    EXPECT_EQ(lines.last(), QString("For MEDI STORES").rightJustified(35));
    v.chequeNo = "778";
    EXPECT_TRUE(composeVoucherText(v, "MEDI STORES").contains("ChequeNo :778     Dated : 10-Apr-2025"));
    // A long ledger name wraps at a blank, its amount on the name's last line;
    // no amount and no company name is cut.
    const QString name = "SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS KOCHI BRANCH 001";
    // The name up to KOCHI has 46 characters and fits in the 47 of the column; BRANCH would pass
    // it, so the rest goes to a second line together with the amount.
    v.lines[0].ledger = name;
    v.lines[0].amount = 123456789012.50;
    const QString company = "Sree Krishna Pharmaceutical Distributors Pvt Ltd";
    const QStringList wrapped = composeVoucherText(v, company).split("\r\n");
    EXPECT_TRUE(wrapped.contains("     SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS KOCHI"));
    EXPECT_TRUE(wrapped.contains("     " + QString("BRANCH 001").leftJustified(47) + " : 123456789012.50"));
    // The total ends at the same place whatever its size: 45 blanks and 15 characters here, 53
    // blanks and 7 for 1500.00, which is 60 both times.
    EXPECT_TRUE(wrapped.contains("Total :" + QString(45, ' ') + "123456789012.50"));
    EXPECT_EQ(wrapped.last(), "For " + company);
    // With no blank to wrap at, the name is broken at the column width: 60 letters become 47 and
    // 13.
    v.lines[0].ledger = QString(60, 'X');
    const QString one = composeVoucherText(v, "M");
    EXPECT_TRUE(one.contains("     " + QString(47, 'X') + "\r\n     " + QString(13, 'X')));
}

TEST_P(VoucherStoreTest, NotePrintRecord)
{
    AccountsVoucher n = note("CreditNote", kCustomer, {{kDiscount, 100}, {kFreight, 50}});
    n.refNo = "R1";
    // The footer of the bill printed before is not the note's.
    printing::gBillPrint().TaxSplit = "Gross Value : 9999.00";
    BuildNoteText(n, "CreditNote");
    const printing::BillPrintRecord& b = printing::gBillPrint();
    EXPECT_TRUE(b.TaxSplit.isEmpty()) << b.TaxSplit.toStdString();
    EXPECT_EQ(b.ItemCount, 2);
    // The printed lines begin at index 1 and entry 0 stays empty, so with ItemCount 2 the last
    // line is at index 2.
    EXPECT_TRUE(b.SlNo[0].isEmpty());
    EXPECT_EQ(b.SlNo[2], "2");
    EXPECT_EQ(b.ItemName[1], "SALES DISCOUNT");
    EXPECT_EQ(b.NetVal[2], "50.00");
    EXPECT_EQ(b.BillAmount, "150.00");
    EXPECT_EQ(b.VchTitle, "CREDITNOTE");
    EXPECT_EQ(b.PartyName, "ANAND MEDICALS");
    EXPECT_TRUE(b.OutstandingAmt.startsWith("Ref No : R1\nNarration : "));
}

// A note reopened under an amount format with thousands groups prints its
// amounts and total whole ("1,000.00", not "1.00").
TEST_P(VoucherStoreTest, ANoteReopenedWithGroupedAmountsPrintsThemWhole)
{
    // This format puts a comma into amounts from 1,000 up. A total that read the formatted text
    // back as a number would stop at the comma.
    gSettings().gAmtFormat = "#,##0.00";
    AccountsVoucher n = note("CreditNote", kCustomer, {{kDiscount, 1000}, {kFreight, 500}});
    ASSERT_TRUE(store().saveNote(n).saved);
    // The note goes through the store first, so the amounts printed are those that load() gives
    // back and not the ones typed into the test.
    BuildNoteText(*store().load(n.vchId), "CreditNote");
    const printing::BillPrintRecord& b = printing::gBillPrint();
    EXPECT_EQ(b.NetVal[1], "1,000.00");
    EXPECT_EQ(b.NetVal[2], "500.00");
    EXPECT_EQ(b.BillAmount, "1,500.00");
    EXPECT_EQ(b.GrossAmount, "1,500.00");
    EXPECT_EQ(b.NetValAmt, "1,500.00");
}

// The store asks nothing: the first voucher of a kind comes back asking for
// its starting number (nothing stored), a delete deletes.
TEST_P(VoucherStoreTest, TheStoreAsksNothing)
{
    // Made directly, unlike store(), whose questions reach the prompter in the other tests. Here a
    // question has to come back in the result, and the check of prompts at the end shows that none
    // was put to the user.
    VoucherStore plain(db, 32);
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
    const SaveResult asking = plain.save(v);
    EXPECT_FALSE(asking.saved);
    // A save that needs an answer is neither saved nor refused: it carries a question with a key,
    // and input tells that the answer is typed text.
    ASSERT_TRUE(asking.question);
    EXPECT_EQ(asking.question->key, VoucherStore::kStartingNumber);
    EXPECT_TRUE(asking.question->input);
    EXPECT_EQ(notes(), 0);
    // One way to answer: put the number into the voucher and save the same voucher again. The next
    // test gives it through the Answers argument.
    v.startingNumber = 1001;
    ASSERT_TRUE(plain.save(v).saved);
    EXPECT_EQ(v.vchNo, "1001");
    EXPECT_EQ(v.autoNum, 1001);
    AccountsVoucher next = voucher("Receipt", "Dr", kCash, {{kCustomer, 10}});
    // The number is proposed from what is stored when the voucher is made, before its own save.
    EXPECT_EQ(next.vchNo, "1002");
    ASSERT_TRUE(plain.save(next).saved);
    // An empty result means that the voucher was deleted; a refusal would come back with its
    // message.
    EXPECT_FALSE(plain.deleteVoucher(*plain.load(v.vchId)).has_value());
    EXPECT_EQ(count("SELECT COUNT(DISTINCT VchId) FROM tblNotes"), 1);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();

    // The answer to the question, read as every typed figure is.
    struct Case { const char* typed; qint64 start; const char* problem; };
    // Nothing typed and zero both mean 1, and commas and outer blanks are dropped. The other texts
    // give no number but a message: not a number, too large, negative, or not whole.
    const Case cases[] = {
        {"1,001", 1001, ""},
        {"", 1, ""},
        {"0", 1, ""},
        {" 25 ", 25, ""},
        {"12abc", 0, "\"12abc\" in the starting number is not a number. Please correct it."},
        {"1e308", 0, "The value of the starting number is more than the largest the program holds (99,99,999)."},
        {"-5", 0, "The value of the starting number cannot be below zero."},
        {"2.5", 0, "The value of the starting number must be a whole number (\"2.5\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString problem;
        const auto start = readStartingNumber(c.typed, &problem);
        // 0 can stand for "no number" here because a start that is accepted is at least 1: even a
        // typed "0" becomes 1.
        EXPECT_EQ(start.value_or(0), c.start);
        EXPECT_EQ(problem, c.problem);
    }
}

// The starting number comes back to the store under its question's key: no
// number is refused with the focus on the number box, a number starts the
// series. A read that fails is handed back, never shown by the store.
TEST_P(VoucherStoreTest, TheAnswerComesBackByKeyAndAFailedReadIsNotShown)
{
    VoucherStore plain(db, 32);
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
    document::Answers answers;
    // The key ties the answer to its question. The text is handed over as typed, and the store
    // reads it.
    answers.insert(VoucherStore::kStartingNumber, {ui::Ok, "12abc"});
    const SaveResult bad = plain.save(v, answers);
    EXPECT_FALSE(bad.saved);
    // A bad answer ends in a refusal and not in the same question again, so the caller can tell
    // the two apart.
    EXPECT_FALSE(bad.question);
    EXPECT_EQ(bad.refusal.message, "\"12abc\" in the starting number is not a number. Please correct it.");
    EXPECT_EQ(bad.refusal.focus, SaveFocus::VchNo);
    EXPECT_EQ(notes(), 0);
    // Changes just the text; the Ok given with the first answer stays.
    answers[VoucherStore::kStartingNumber].text = "1,001";
    ASSERT_TRUE(plain.save(v, answers).saved);
    EXPECT_EQ(v.vchNo, "1001");
    // The answer is used for this save and not left in the voucher, where it could be taken for a
    // number set by the caller.
    EXPECT_EQ(v.startingNumber, 0);

    // With the table renamed, reading a ledger fails in the database, which is the error the next
    // calls have to hand back.
    db.exec("ALTER TABLE tblLedger RENAME TO tblLedgerAway");
    QString problem;
    // An id of 0 alone does not tell why no ledger came back; the filled problem text shows that
    // the read failed.
    EXPECT_EQ(plain.ledgerIdFromName("CASH", &problem), 0);
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(plain.load(v.vchId).has_value());
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    db.exec("ALTER TABLE tblLedgerAway RENAME TO tblLedger");
}

// Numbers typed ahead of the series: 20 saves of the numbers the window
// proposes cross them, and no number is given twice in the kind.
TEST_P(VoucherStoreTest, TypedAheadNumbersAreNeverGivenTwice)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher first = voucher("Receipt", "Dr", kCash, {{kCustomer, 10}});
    ASSERT_TRUE(store().save(first).saved);
    QStringList given{first.vchNo};
    // These numbers are free, so they are kept as typed and leave gaps in the series behind them.
    for (const char* typed : {"3", "4", "9", "12"}) {
        AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 10}});
        v.vchNo = typed;
        ASSERT_TRUE(store().save(v).saved);
        EXPECT_EQ(v.vchNo, typed);
        given << v.vchNo;
    }
    // A payment is a series of its own: its numbers may meet the receipts'.
    prompts->expectInput("Please enter the starting ", "3");
    // Receipt 3 is already stored, and payment 3 is still accepted: a number has to be unique
    // within its kind.
    AccountsVoucher pay = voucher("Payment", "Cr", kCash, {{kRent, 5}});
    ASSERT_TRUE(store().save(pay).saved);
    EXPECT_EQ(pay.vchNo, "3");
    for (int i = 0; i < 20; ++i) {
        AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 1}});   // the window's proposal
        // Every fifth, the user types a number the kind already holds.
        if (i % 5 == 4) v.vchNo = given.at(i % given.size());
        ASSERT_TRUE(store().save(v).saved) << i;
        EXPECT_FALSE(given.contains(v.vchNo)) << i << " " << v.vchNo.toStdString();
        given << v.vchNo;
    }
    // 1 first receipt, 4 typed ahead and 20 from the loop make 25 vouchers, and as many different
    // numbers.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT VchId) FROM tblNotes WHERE VchType = 'Receipt'"), 25);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT VchNo) FROM tblNotes WHERE VchType = 'Receipt'"), 25);
}

// A credit note that a sales bill draws on is not deleted, made smaller than
// what the bill took or given to another party while the bill holds it.
TEST_P(VoucherStoreTest, ACreditNoteABillDrawsOnStaysWhileTheBillHoldsIt)
{
    AccountsVoucher c = note("CreditNote", kCustomer, {{kDiscount, 150}});
    ASSERT_TRUE(store().saveNote(c).saved);
    // Sales bill SK/2 took 120 of it.
    db.exec("INSERT INTO tblSales (InvId, InvNo, VchType, LedgerId) VALUES (7, 'SK/2', 'Sales', ?)", {kCustomer});
    // This row is the tie between bill and note: 120 of the note's 150 is used. The store has to
    // look here before it deletes or changes the note.
    db.exec("INSERT INTO tblSalesCreditNote (InvId, SlNo, NoteKind, NoteId, Amount) VALUES (7, 1, 'CreditNote', ?, 120)",
            {c.vchId});
    const QString held = "This credit note is set against sales bill SK/2 (120.00)";
    EXPECT_EQ(store().deleteVoucher(*store().load(c.vchId))->message,
              held + ". Nothing was deleted: take it off the bill first.");
    struct Case { qint64 party; double amount; bool saved; };
    // The order matters, as the last case is saved and changes the note. 100 is below the 120
    // taken, 150 for another party takes the note from the bill's customer, and exactly 120 is
    // still enough.
    for (const Case& k : {Case{kCustomer, 100, false}, Case{kFarCustomer, 150, false}, Case{kCustomer, 120, true}}) {
        AccountsVoucher e = *store().load(c.vchId);
        e.noteParty = k.party;
        e.lines[0].amount = k.amount;
        const SaveResult r = store().saveNote(e);
        EXPECT_EQ(r.saved, k.saved) << k.amount;
        if (!k.saved) {
            EXPECT_EQ(r.refusal.message, held + ": it cannot be made smaller than that or given to another party. "
                                                "Nothing was saved.");
        }
    }
    // Just the accepted change reached the books.
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -120);
    // Taken off the bill, the note goes.
    db.exec("DELETE FROM tblSalesCreditNote");
    // With the tie removed the same delete goes through, so it was the bill alone that held the
    // note.
    EXPECT_FALSE(store().deleteVoucher(*store().load(c.vchId)).has_value());
    EXPECT_EQ(notes(), 0);
}

// A stored credit note changed on screen prints only what its save would
// accept: made smaller than a bill took, given to another party or changed at
// another computer meanwhile, the print is refused with the save's message;
// nothing is written. Unchanged, or changed within what the bill took, it
// prints.
TEST_P(VoucherStoreTest, AChangedNoteTheSaveRefusesIsRefusedForPrint)
{
    AccountsVoucher c = note("CreditNote", kCustomer, {{kDiscount, 5000}});
    ASSERT_TRUE(store().saveNote(c).saved);
    db.exec("INSERT INTO tblSales (InvId, InvNo, VchType, LedgerId) VALUES (7, 'SK/7', 'Sales', ?)", {kCustomer});
    db.exec("INSERT INTO tblSalesCreditNote (InvId, SlNo, NoteKind, NoteId, Amount) VALUES (7, 1, 'CreditNote', ?, 3000)",
            {c.vchId});
    // Kept from before the cases run. It becomes out of date when the third case saves 4000, and
    // the fourth case relies on that.
    const AccountsVoucher openedBefore = *store().load(c.vchId);
    const QString held = "This credit note is set against sales bill SK/7 (3000.00): it cannot be made smaller than "
                         "that or given to another party. Nothing was saved.";
    const QString elsewhere =
        "This voucher was changed or deleted at another computer. Reopen it to see its present state.";
    // A case is a change to the loaded note and the message it should bring; an empty message
    // means that both print and save accept it.
    const struct Case {
        const char* what;
        std::function<void(AccountsVoucher&)> change;
        QString refusal;
    } cases[] = {
        {"made smaller than the bill took", [](AccountsVoucher& v) { v.lines[0].amount = 1000; }, held},
        {"given to another party", [](AccountsVoucher& v) { v.noteParty = kFarCustomer; }, held},
        {"still crediting what the bill took", [](AccountsVoucher& v) { v.lines[0].amount = 4000; }, {}},
        {"changed here after another computer saved it",
         [&](AccountsVoucher& v) {
             // Puts the early copy in place of the one just loaded, so the note comes to the store
             // as a window left open since then would hold it. 4500 covers the 3000 drawn, so the
             // refusal can come just from the stale copy.
             v = openedBefore;
             v.lines[0].amount = 4500;
         },
         elsewhere},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Taken before the print check, so that the comparison after it shows whether the check
        // wrote anything.
        const int rows = notes();
        const double credited = net(kCustomer, "CreditNote");
        AccountsVoucher changed = *store().load(c.vchId);
        k.change(changed);
        // The check gets a copy of its own, so the save below works on the note exactly as the
        // case changed it.
        AccountsVoucher printed = changed;
        // The flag tells whether the note was changed on screen; the last step of this test passes
        // false for the unchanged one. No value means that it may be printed.
        const std::optional<SaveResult> print = store().notePrintRefusalOf(printed, true);
        EXPECT_EQ(print ? print->refusal.message : QString(), k.refusal);
        EXPECT_EQ(notes(), rows);
        EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), credited) << "a print writes nothing";
        const SaveResult save = store().saveNote(changed);
        EXPECT_EQ(save.saved, k.refusal.isEmpty());
        EXPECT_EQ(save.refusal.message, k.refusal) << "the print refuses what the save refuses";
    }
    // The 4000 of the third case, the one change that was saved.
    EXPECT_DOUBLE_EQ(net(kCustomer, "CreditNote"), -4000);
    // Unchanged on screen, it prints as stored.
    AccountsVoucher shown = *store().load(c.vchId);
    EXPECT_FALSE(store().notePrintRefusalOf(shown, false).has_value());
}

// A stored voucher or note given the number another of its kind holds (here
// or at another computer) is refused with the focus on the number, for its
// save and for a note's print, and nothing changes; given a free number it is
// saved under it.
TEST_P(VoucherStoreTest, AStoredVoucherIsNotGivenTheNumberAnotherOfItsKindHolds)
{
    const struct Case {
        const char* kind;
        bool note;
        QString refusal;
    } cases[] = {
        {"Receipt", false, "Receipt No 1 is stored already. Please give this Receipt another number."},
        {"CreditNote", true, "Credit Note No 1 is stored already. Please give this Credit Note another number."},
        {"DebitNote", true, "Debit Note No 1 is stored already. Please give this Debit Note another number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Stores a new entry of the kind and returns it with its number. The starting number 1
        // counts for the first of the kind; the second is given 1 as well and still becomes 2.
        auto stored = [&](double amount) {
            AccountsVoucher v = c.note ? note(c.kind, kCustomer, {{kDiscount, amount}})
                                       : voucher(c.kind, "Dr", kCash, {{kCustomer, amount}});
            v.startingNumber = 1;
            EXPECT_TRUE((c.note ? store().saveNote(v) : store().save(v)).saved);
            return v;
        };
        const AccountsVoucher first = stored(100), second = stored(200);
        ASSERT_EQ(first.vchNo, "1");
        ASSERT_EQ(second.vchNo, "2");
        // Two different numbers are expected before and after. If the refused change had been
        // written, both entries would hold 1 and this would fall to one.
        auto numbers = [&] {
            return count("SELECT COUNT(DISTINCT VchNo) FROM tblNotes WHERE VchType = ?", {QString(c.kind)});
        };
        AccountsVoucher renumbered = *store().load(second.vchId);
        renumbered.vchNo = first.vchNo;
        if (c.note) {
            // A changed note is checked for print by the same rule as for its save, so both have
            // to give the same message. Receipts have no such check here.
            AccountsVoucher printed = renumbered;
            const std::optional<SaveResult> print = store().notePrintRefusalOf(printed, true);
            ASSERT_TRUE(print.has_value());
            EXPECT_EQ(print->refusal.message, c.refusal);
        }
        const SaveResult r = c.note ? store().saveNote(renumbered) : store().save(renumbered);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal.message, c.refusal);
        EXPECT_EQ(r.refusal.focus, SaveFocus::VchNo);
        EXPECT_EQ(numbers(), 2);
        // The refused entry is still stored under its old number.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblNotes WHERE VchId = ? AND VchNo = '2'", {second.vchId}), 1);

        // Starts again from the stored state, so the refused number is not carried into the second
        // try.
        renumbered = *store().load(second.vchId);
        renumbered.vchNo = "7";
        ASSERT_TRUE((c.note ? store().saveNote(renumbered) : store().save(renumbered)).saved);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblNotes WHERE VchId = ? AND VchNo = '7'", {second.vchId}), 1);
        EXPECT_EQ(numbers(), 2);
    }
}

// GoogleTest does not run TEST_P bodies until their suite is instantiated, so the name here has to
// follow the class above if that is renamed.
VARNOK_DB_TEST(VoucherStoreTest);
