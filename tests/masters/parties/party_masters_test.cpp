// Customers, ledgers and suppliers: the saved row, the opening posting, the
// unique name, the manufacturers text and the delete guard.

#include "core/Globals.h"
#include "masters/parties/CustomerLogic.h"
#include "masters/parties/LedgerLogic.h"
#include "masters/parties/LedgerStore.h"
#include "core/document/RecordLock.h"
#include "core/document/Refusal.h"
#include "support/DbTest.h"

#include <atomic>
#include <thread>

using namespace masters;

namespace {

// Checks how customers, ledgers and suppliers are saved, against a real database with a fixed
// financial year. A save through CustomerLogic or LedgerLogic returns an outcome with the result,
// the ledger id and the box to focus; the tests then read tblLedger and the opening rows in
// tblVoucher to see what was stored. Both kinds of party share tblLedger, so they also share the
// rule of the unique alias. One test runs a second thread with its own connection, to edit a
// customer while the main thread holds that customer's row. Where prompts are compared, they are
// cleared first, so that a message from an earlier save cannot satisfy the check.
class PartyMastersTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // again here before going on.
        if (IsSkipped())
            return;
        // The two dates differ on purpose of the checks: an opening posting must carry the start
        // of the year, 1 April, and not the working date of 30 June.
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gLogin().gAppDate = QDate(2024, 6, 30);
    }
    // An opening balance is a pair of rows tied to the ledger by RefNo. Sorting by AmountC puts
    // the row with the smaller credit amount first, so v[0] is the one whose DrLID and CrLID tell
    // the party's side: a debit party stands in DrLID with CrLID 0, a credit party the other way
    // round.
    std::vector<db::Row> openings(qint64 lid) {
        return db.rows("SELECT DrLID, CrLID, AmountD, AmountC, TrDate, TrType, VchNo FROM tblVoucher "
                       "WHERE TrType = 'Opening' AND RefNo = ? ORDER BY AmountC", {lid});
    }
    CustomerInput customer(const QString& code, const QString& name, const QString& bal, bool credit = false) {
        CustomerInput c;
        c.code = code;
        c.name = name;
        c.opBalance = bal;
        c.credit = credit;
        // The outer spaces are there to be trimmed; the first test compares the stored address
        // without them.
        c.address = " MG ROAD ";
        c.stateId = 31;
        return c;
    }
};

TEST_P(PartyMastersTest, CustomerOpeningBalanceIsOnePostingPairAndZeroRemovesIt) {
    CustomerInput c = customer("C1", "ANU MEDICALS", "250");
    const SaveOutcome o = CustomerLogic(db).save(c, false);
    ASSERT_TRUE(o.saved);
    const auto row = db.rows("SELECT GroupName, AccountGroupID, Type, OpBalance, AppearIn, Address, StateID "
                             "FROM tblLedger WHERE LID = ?", {o.id});
    ASSERT_EQ(row.size(), 1u);
    // The input names no group, so the customer save itself must supply the group name and the id
    // 10.
    EXPECT_EQ(db::toText(row[0]["GroupName"]), "CUSTOMER");
    EXPECT_EQ(db::toInt(row[0]["AccountGroupID"]), 10);
    EXPECT_EQ(db::toText(row[0]["Type"]), "Dr");
    EXPECT_EQ(db::toText(row[0]["AppearIn"]), "Balancesheet");
    EXPECT_EQ(db::toText(row[0]["Address"]), "MG ROAD");
    EXPECT_EQ(db::toInt(row[0]["StateID"]), 31);

    auto v = openings(o.id);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(db::toInt(v[0]["DrLID"]), o.id);
    EXPECT_EQ(db::toInt(v[0]["CrLID"]), 0);
    EXPECT_DOUBLE_EQ(db::toDouble(v[0]["AmountD"]), 250);
    EXPECT_EQ(db::toDate(v[0]["TrDate"]), QDate(2024, 4, 1));
    EXPECT_EQ(db::toText(v[0]["VchNo"]), "Opening");

    c.opBalance = "0";
    // The test sets no id for this edit: the first save wrote it into c. A zero balance must
    // remove both opening rows and leave the ledger row in place.
    ASSERT_TRUE(CustomerLogic(db).save(c, true).saved);
    EXPECT_TRUE(openings(o.id).empty());
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE LID = ?", {o.id})), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action IN ('Created Party C1', 'Updated Party C1')")), 2);
}

TEST_P(PartyMastersTest, DuplicateAliasIsRefusedAndNothingIsStored) {
    CustomerInput a = customer("C1", "ANU MEDICALS", "100");
    ASSERT_TRUE(CustomerLogic(db).save(a, false).saved);
    const qint64 before = db::toInt(db.scalar("SELECT COUNT(*) FROM tblLedger"));
    const qint64 vBefore = db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher"));
    // The code is new and the name differs only in case, so the refusal rests on the name alone. A
    // customer's name is stored as the ledger's alias, which is why the focus goes to
    // txtAliasName.
    CustomerInput b = customer("C2", "anu medicals", "300");
    const SaveOutcome o = CustomerLogic(db).save(b, false);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.focus, "txtAliasName");
    EXPECT_EQ(prompts->last(), "Ledger with Same Alias Name Already Exists.Choose another one to Continue");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblLedger")), before);
    // The refused customer had an opening balance of 300, so the vouchers are counted as well as
    // the ledgers.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher")), vBefore);

    // The alias is unique across groups: a supplier cannot take a name that a customer already
    // has.
    LedgerInput l;
    l.name = "ANU MEDICALS";
    l.groupText = "Supplier";
    l.groupId = 11;
    prompts->clear();
    EXPECT_FALSE(LedgerLogic(db).save(l, false).saved);
    EXPECT_EQ(prompts->last(), "Ledger with Same Alias Name Already Exists.Choose another one to Continue");
}

TEST_P(PartyMastersTest, RequiredFieldsAreChecked) {
    // The refusal names the box to fill.
    struct Case { QString code, name; const char* focus; const char* field; } cases[] = {
        {"", "NAME", "txtLedgerName", "Code No"}, {"CODE", " ", "txtAliasName", "Name"}};
    for (const Case& k : cases) {
        // The second case has a single space for its name, which must count as not filled.
        CustomerInput c = customer(k.code, k.name, "0");
        prompts->clear();
        const SaveOutcome o = CustomerLogic(db).save(c, false);
        EXPECT_FALSE(o.saved);
        EXPECT_EQ(o.focus, k.focus);
        EXPECT_EQ(prompts->last(), QString("Required fields are not filled properly, Can't Save now\nPlease enter ")
                                       + k.field);
    }
    // A name alone is not enough for a ledger; the group is left unset here and the save must be
    // refused.
    LedgerInput l;
    l.name = "RENT";
    EXPECT_FALSE(LedgerLogic(db).save(l, false).saved);
}

TEST_P(PartyMastersTest, SupplierManufacturersAndOpeningSide) {
    // The ids are joined with commas and closed by -1, while an empty list gives an empty text and
    // not "-1".
    EXPECT_EQ(mnfIdsText({4, 17}), "4,17,-1");
    EXPECT_EQ(mnfIdsText({}), "");
    EXPECT_TRUE(mnfListed("4,17,-1", 17));
    // Whole entries must be compared. A plain text search for 1 would find it inside 17 and inside
    // the closing -1.
    EXPECT_FALSE(mnfListed("4,17,-1", 1));

    LedgerInput s;
    // The apostrophe must reach the table unchanged, so the name cannot be pasted into the SQL
    // text as it is.
    s.name = "O'BRIEN PHARMA";
    s.groupText = "Supplier";
    s.groupId = 11;
    s.mnfIds = mnfIdsText({4, 17});
    s.opBalance = "500";
    s.credit = true;
    const SaveOutcome o = LedgerLogic(db).save(s, false);
    ASSERT_TRUE(o.saved);
    auto r = db.rows("SELECT LName, LAliasName, GroupName, AccountGroupID, MnfIds, Type FROM tblLedger WHERE LID = ?",
                     {o.id});
    EXPECT_EQ(db::toText(r[0]["LAliasName"]), "O'BRIEN PHARMA");
    EXPECT_EQ(db::toText(r[0]["GroupName"]), "Supplier");
    EXPECT_EQ(db::toInt(r[0]["AccountGroupID"]), 11);
    EXPECT_EQ(db::toText(r[0]["MnfIds"]), "4,17,-1");
    auto v = openings(o.id);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(db::toInt(v[0]["DrLID"]), 0);
    EXPECT_EQ(db::toInt(v[0]["CrLID"]), o.id);

    // Re-saving on the other side replaces the posting; no manufacturers store "".
    s.credit = false;
    s.mnfIds = mnfIdsText({});
    ASSERT_TRUE(LedgerLogic(db).save(s, true).saved);
    v = openings(o.id);
    // Still two rows: if the second save only added its pair, there would be four.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(db::toInt(v[0]["DrLID"]), o.id);
    EXPECT_EQ(db::toText(db.scalar("SELECT MnfIds FROM tblLedger WHERE LID = ?", {o.id})), "");
}

// A GSTIN typed for a customer or supplier is checked: a wrong one is shown
// and not stored; an older stored value is left as it is when the party is
// saved again unchanged.
TEST_P(PartyMastersTest, GstinIsCheckedWhereItIsTyped) {
    struct Case { QString gstin; bool saved; };
    // Lower case and outer spaces are accepted, and so is an empty box. The fifth case differs
    // from the first only in its last character, the check character of a GSTIN, and the last case
    // is one character short.
    const std::vector<Case> cases = {
        {"32AAACR5055K1ZG", true}, {" 32aaacr5055k1zg ", true}, {"", true},
        {"URP00", false}, {"32AAACR5055K1ZH", false}, {"40AAACR5055K1Z?", false}, {"32AAACR5055K1Z", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gstin.toStdString());
        prompts->clear();
        ++n;
        // The running number keeps codes and names unique, so a refusal here cannot come from the
        // duplicate name rule.
        CustomerInput cust = customer("GC" + QString::number(n), "GST CUSTOMER " + QString::number(n), "0");
        cust.taxNo = c.gstin;
        const SaveOutcome o = CustomerLogic(db).save(cust, false);
        EXPECT_EQ(o.saved, c.saved);
        LedgerInput sup;
        sup.name = "GST SUPPLIER " + QString::number(n);
        sup.groupText = "SUPPLIER";
        sup.groupId = 11;
        // The ledger input takes the GSTIN in its fax field; for the customer, taxNo is what ends
        // up in the Fax column read further down.
        sup.fax = c.gstin;
        const SaveOutcome so = LedgerLogic(db).save(sup, false);
        EXPECT_EQ(so.saved, c.saved);
        if (!c.saved) {
            // Two equal messages are expected, one from the customer save and one from the
            // supplier save, each quoting the text without its outer spaces.
            EXPECT_EQ(prompts->texts(), QStringList(2, "The GSTIN " + c.gstin.trimmed() + " is not valid."));
            EXPECT_EQ(o.focus, "txtFax");
            EXPECT_EQ(so.focus, "txtFax");
        } else {
            EXPECT_TRUE(prompts->texts().isEmpty());
        }
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE Fax = 'URP00'")), 0);

    // An older customer holding "URP00" is saved again; a new wrong value is not taken.
    CustomerInput old = customer("OLD", "OLD CUSTOMER", "0");
    ASSERT_TRUE(CustomerLogic(db).save(old, false).saved);
    // The value is written by SQL because the save would refuse it. The id comes from old itself,
    // where the first save put it.
    db.exec("UPDATE tblLedger SET Fax = 'URP00' WHERE LID = ?", {old.id.toLongLong()});
    LedgerRow stored;   // opened as it is stored now
    ASSERT_TRUE(readLedger(db, old.id.toLongLong(), &stored));
    // The row was changed by SQL after old was saved, so the edit needs the stamp of the row as it
    // stands now.
    old.stamp = stored.stamp;
    prompts->clear();
    // The text equals the stored one, so it is not checked again, and the new phone number can be
    // saved without any prompt.
    old.taxNo = "URP00";
    old.phone = "0484 111";
    EXPECT_TRUE(CustomerLogic(db).save(old, true).saved);
    EXPECT_TRUE(prompts->texts().isEmpty());
    // One changed character makes it a newly typed value, which is checked and refused; the stored
    // one stays.
    old.taxNo = "URP01";
    EXPECT_FALSE(CustomerLogic(db).save(old, true).saved);
    EXPECT_EQ(db::toText(db.scalar("SELECT Fax FROM tblLedger WHERE LID = ?", {old.id.toLongLong()})), "URP00");
}

TEST_P(PartyMastersTest, DeleteGuardLooksAtPostingsAndDocuments) {
    CustomerInput c = customer("C1", "FREE PARTY", "0");
    const qint64 id = CustomerLogic(db).save(c, false).id;
    // With a zero balance there is no opening posting and no document uses the party, so the
    // delete is allowed.
    EXPECT_TRUE(CheckCustomersBfrDelete(db, id));
    db.exec("INSERT INTO tblSales (InvId, InvNo, LedgerId, Cancelled) VALUES (1, '1', ?, 0)", {id});
    EXPECT_FALSE(CheckCustomersBfrDelete(db, id));
    EXPECT_EQ(prompts->last(), "This will erase all related records,You can't delete this record.");
    // This party has no bill. Its opening balance of 10 created postings, and those alone must
    // block the delete.
    CustomerInput d = customer("C2", "POSTED PARTY", "10");
    const qint64 id2 = CustomerLogic(db).save(d, false).id;
    EXPECT_FALSE(CheckCustomersBfrDelete(db, id2));
}


// A customer edited at one workstation while another saves bills for it: each
// bill's save holds the customer's row and finds it stored, before, during and
// after the edit; the edits all land.
TEST_P(PartyMastersTest, EditingACustomerNeverLooksDeletedToABillSavedMeanwhile) {
    CustomerInput c = customer("C9", "SHARED MEDICALS", "100");
    const SaveOutcome first = CustomerLogic(db).save(c, false);
    ASSERT_TRUE(first.saved);
    const qint64 lid = first.id;
    // Set by SQL because the edits below change only the phone; the check at the end shows whether
    // storing the whole row loses this column.
    db.exec("UPDATE tblLedger SET RouteID = 7 WHERE LID = ?", {lid});

    const db::ServerConfig cfg = server->config();
    const QString name = dbName;
    // Both threads use done while the editor runs, so it is atomic. editError is a plain string
    // and may be read only after the join.
    std::atomic<bool> done{false};
    std::atomic<int> edits{0};
    QString editError;
    std::thread editor([&] {
        try {
            // The editor works on a connection of its own; db stays with the main thread, which
            // runs its transactions on it at the same time.
            db::Database other = db::Database::open(cfg, name);
            for (int i = 1; i <= 60; ++i) {
                LedgerRow r;
                // The row is read again in each round, so every store starts from what the
                // previous one left, stamp included.
                if (!readLedger(other, lid, &r)) {
                    editError = "customer not found";
                    break;
                }
                r.phone = QString::number(i);
                QString focus;
                if (!storeLedger(other, r, true, QDate(2024, 4, 1), &focus)) {
                    editError = "edit refused";
                    break;
                }
                ++edits;
            }
        } catch (const db::DbError& e) {
            editError = e.text();
        }
        // Reached after the last edit, after a break and after a database error alike. The main
        // loop waits for this flag and would not end without it.
        done = true;
    });
    int held = 0;
    QStringList refusals;
    // The second condition asks for at least one successful hold, even if the editor has finished
    // before the main thread gets its first turn.
    while (!done || held == 0) {
        try {
            // Each turn has its own transaction, as a bill's save would: the customer is held and
            // the commit lets it go. A refusal jumps past the commit and the count, and is
            // collected for the check below.
            db::Transaction t(db);
            document::useLedger(db, lid, QStringLiteral("The customer"));
            t.commit();
            ++held;
        } catch (const document::Refused& r) {
            refusals << r.refusal.message;
        }
    }
    // The join has to come before editError is read, and before the thread object is destroyed,
    // since destroying a joinable thread ends the program.
    editor.join();
    EXPECT_TRUE(editError.isEmpty()) << editError.toStdString();
    EXPECT_EQ(edits, 60);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.size() << " refused, first: " << refusals.value(0).toStdString();
    LedgerRow after;
    ASSERT_TRUE(readLedger(db, lid, &after));
    EXPECT_EQ(after.phone, "60");
    EXPECT_EQ(after.alias, "SHARED MEDICALS");
    // What the window does not show is kept by an edit.
    EXPECT_EQ(db::toInt(db.scalar("SELECT RouteID FROM tblLedger WHERE LID = ?", {lid})), 7);
    // The opening of 100 is still a single pair after 60 edits, so storing the ledger replaces its
    // posting and does not add to it.
    EXPECT_EQ(openings(lid).size(), 2u);
}

} // namespace

// Names from the unnamed namespace stay visible in the rest of the file, so this line and the test
// below can still use the class.
VARNOK_DB_TEST(PartyMastersTest);

// The opening balance box is read as every document's amount: "1,000" is a
// thousand; a text that is no amount is refused naming the box, nothing stored.
TEST_P(PartyMastersTest, OpeningBalanceTypedOrPastedIsReadAsAFigure) {
    struct Case { const char* typed; double posted; const char* refusal; };
    // Commas are dropped and the amount is rounded to two decimals, so 2,500.505 is posted as
    // 2500.51. "12abc" must not be read as 12, and 1e308 is a number but lies above the largest
    // amount allowed.
    const Case cases[] = {
        {"1,000", 1000, ""},
        {"2,500.505", 2500.51, ""},
        {"12abc", 0, "\"12abc\" in the opening balance is not a number. Please correct it."},
        {"1e308", 0, "The value of the opening balance is more than the largest the program holds (99,99,99,999.99)."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts->clear();
        ++n;
        CustomerInput in = customer(QString("F%1").arg(n), QString("FIGURE %1").arg(n), c.typed);
        const SaveOutcome o = CustomerLogic(db).save(in, false);
        // An empty refusal text marks a case that must be saved; its first character is then the
        // terminating zero.
        if (*c.refusal) {
            EXPECT_FALSE(o.saved);
            EXPECT_EQ(o.focus, "txtOpeningBalance");
            EXPECT_EQ(prompts->last(), c.refusal);
            EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE LAliasName = ?", {in.name})), 0);
            // A refused case has no ledger and no posting, so the checks below apply to the
            // accepted amounts only.
            continue;
        }
        ASSERT_TRUE(o.saved) << prompts->last().toStdString();
        const auto v = openings(o.id);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_DOUBLE_EQ(db::toDouble(v[0]["AmountD"]), c.posted);
    }
}
