// Ledger posting: the mirrored pair, ids, removal, the balance text and the
// number read from a prefixed document number.

#include "support/DbDatesTest.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/mdlStock.h"
#include "support/DbTest.h"

using namespace mdlAccounts;

namespace {

// Posts ledger entries through PostVoucher and reads tblVoucher back, so ids, amounts, removal and
// the balance text are checked against what was really stored. The post() helper gives each
// posting its own committed transaction, because PostVoucher refuses to run outside one. The
// balance tests also need rows from addLedger(), since a posting whose other side is no ledger is
// left out of the sum. The last test reads numbers out of document numbers and uses neither the
// fixture nor a database.
class LedgerPostingTest : public DbTest {
protected:
    // Deletes first, so a ledger already stored under this id is replaced instead of clashing with
    // the new row.
    void addLedger(qint64 lid) {
        db.exec("DELETE FROM tblLedger WHERE LID = ?", {lid});
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName) VALUES (?, ?, ?, 'Customer')",
                {lid, QString("LEDGER %1").arg(lid), QString("L%1").arg(lid)});
    }
    // Uses ref three times: as narration, as reference number and, with a V in front, as document
    // number. Returns the MainID that both rows of the pair share. The ledger in dr gets the debit
    // row, the one in cr the credit row.
    qint64 post(const QString& kind, qint64 dr, qint64 cr, double amount, qint64 ref,
                const QDate& date = QDate(2024, 4, 1), int optional = 0) {
        db::Transaction t(db);
        const qint64 id = PostVoucher(kind, date, dr, cr, QString::number(ref), amount, ref, 1,
                                      QString("V%1").arg(ref), "note", optional);
        t.commit();
        return id;
    }
    // The condition is pasted into the SQL as text, so pass only literals written in the test. One
    // posting counts as 2, because both rows of the pair are stored.
    qint64 count(const QString& where = "1 = 1") {
        return db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher WHERE " + where));
    }
};

TEST_P(LedgerPostingTest, PostingIsAMirroredPairSharingIds) {
    db::Transaction t(db);
    // The quotes, the percent sign and the euro sign must come back unchanged from the text
    // columns.
    const qint64 id = PostVoucher("Sales", QDate(2024, 5, 6), 100, 1, "N'1", 500, 42, 3, "S'0042",
                                  "paid 50% in €", 1);
    t.commit();
    EXPECT_EQ(id, 1);
    // Sorting by AmountC fixes the order: the debit row has 0 there and comes first, the credit
    // row has 500 and comes second. The sides table below relies on this.
    const auto rs = db.rows("SELECT MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, Narration, "
                            "AmountD, AmountC, UserNarration, SortOrder, SalesManID, Optional, RefNo, VchNo "
                            "FROM tblVoucher ORDER BY AmountC");
    ASSERT_EQ(rs.size(), 2u);
    // Ledger 100 is debited 500 against ledger 1, then the mirror row swaps both the ledgers and
    // the amounts.
    const struct { qint64 dr, cr; double d, c; } sides[] = {{100, 1, 500, 0}, {1, 100, 0, 500}};
    for (int i = 0; i < 2; ++i) {
        const db::Row& r = rs[i];
        EXPECT_EQ(db::toInt(r["MainID"]), 1);
        EXPECT_EQ(db::toInt(r["TrID"]), 1);
        EXPECT_EQ(db::toText(r["TrType"]), "Sales");
        EXPECT_EQ(db::toDate(r["TrDate"]), QDate(2024, 5, 6));
        EXPECT_EQ(db::toInt(r["DrLID"]), sides[i].dr);
        EXPECT_EQ(db::toInt(r["CrLID"]), sides[i].cr);
        EXPECT_DOUBLE_EQ(db::toDouble(r["AmountD"]), sides[i].d);
        EXPECT_DOUBLE_EQ(db::toDouble(r["AmountC"]), sides[i].c);
        // Particulars receives the reference number as text, not the narration that was passed in.
        EXPECT_EQ(db::toText(r["Particulars"]), "42");
        EXPECT_EQ(db::toText(r["Narration"]), "N'1");
        EXPECT_EQ(db::toText(r["UserNarration"]), QString::fromUtf8("paid 50% in €"));
        EXPECT_EQ(db::toInt(r["SortOrder"]), 0);
        EXPECT_EQ(db::toInt(r["SalesManID"]), 3);
        EXPECT_EQ(db::toInt(r["Optional"]), 1);
        EXPECT_EQ(db::toInt(r["RefNo"]), 42);
        EXPECT_EQ(db::toText(r["VchNo"]), "S'0042");
    }
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_P(LedgerPostingTest, TrIdCountsWithinItsKindAndMainIdOverTheTable) {
    // The Receipt takes MainID 3 but starts its own TrID at 1, so the Sales after it gets MainID 4
    // and TrID 3.
    const struct { const char* kind; qint64 mainId, trId; } steps[] = {
        {"Sales", 1, 1}, {"Sales", 2, 2}, {"Receipt", 3, 1}, {"Sales", 4, 3}, {"Opening", 5, 1},
    };
    for (const auto& s : steps) {
        const qint64 id = post(s.kind, 10, 20, 1, 1);
        EXPECT_EQ(id, s.mainId) << s.kind;
        // MAX only reduces the pair to one value, as both of its rows carry the same TrID.
        EXPECT_EQ(db::toInt(db.scalar("SELECT MAX(TrID) FROM tblVoucher WHERE MainID = ?", {id})), s.trId);
        EXPECT_EQ(count(QString("MainID = %1").arg(id)), 2);
    }
}

TEST_P(LedgerPostingTest, AmountIsKeptToFourDecimals) {
    // 10.123456 is stored as 10.1235. MAX picks the debit row, as the mirror row holds 0 in
    // AmountD.
    post("Journal", 1, 2, 10.123456, 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT MAX(AmountD) FROM tblVoucher")), 10.1235);
}

TEST_P(LedgerPostingTest, DeleteRemovesOnlyTheDocumentsPostings) {
    // Two postings belong to Sales 7; the third differs only in its reference and the fourth only
    // in its kind. Of 8 rows, the two pairs of Sales 7 go and 4 stay.
    post("Sales", 1, 2, 10, 7);
    post("Sales", 1, 3, 5, 7);
    post("Sales", 1, 2, 10, 8);
    post("Receipt", 1, 2, 10, 7);
    db::Transaction t(db);
    EXPECT_TRUE(DeleteVoucherPostings("Sales", 7));
    t.commit();
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(count("TrType = 'Sales' AND RefNo = 7"), 0);
}

TEST_P(LedgerPostingTest, BalanceText) {
    const qint64 party = 5001, sales = 5002, cash = 5003;
    for (qint64 l : {party, sales, cash}) addLedger(l);
    // A ledger without postings gives an empty text, which differs from a settled one that reads
    // 0.00.
    EXPECT_EQ(GetLedgerBalanceText(party, QDate(2024, 12, 31), {}, 0), "");

    post("Sales", party, sales, 300, 1, QDate(2024, 4, 1));
    post("Receipt", cash, party, 100, 2, QDate(2024, 4, 2));
    post("Sales", party, sales, 1000, 3, QDate(2024, 6, 1));        // after the date asked
    post("Receipt", cash, party, 40, 4, QDate(2024, 4, 3), 1);      // pending: counted
    post("Sales", party, 999999, 700, 5, QDate(2024, 4, 3));        // other side is no ledger: left out

    // By 30 April the party stands at 300 - 100 - 40 = 160 debit. Leaving out Sales 1 gives -140,
    // shown as 140.00 Cr; leaving out Receipt 2 gives 260 debit. Receipt 99 matches nothing and
    // changes nothing. By the end of the year the later 1000 is in, while the 700 stays out.
    const struct { QDate asOf; QString kind; qint64 ref; QString text; } cases[] = {
        {QDate(2024, 3, 31), {}, 0, ""},
        {QDate(2024, 4, 1), {}, 0, "300.00  Dr"},
        {QDate(2024, 4, 2), {}, 0, "200.00  Dr"},
        {QDate(2024, 4, 30), {}, 0, "160.00  Dr"},
        {QDate(2024, 4, 30), "Sales", 1, "140.00  Cr"},
        {QDate(2024, 4, 30), "Receipt", 2, "260.00  Dr"},
        {QDate(2024, 4, 30), "Receipt", 99, "160.00  Dr"},
        {QDate(2024, 12, 31), {}, 0, "1160.00  Dr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLedgerBalanceText(party, c.asOf, c.kind, c.ref), c.text)
            << c.asOf.toString().toStdString() << " " << c.kind.toStdString();
    // The supplier side reads as credit; a settled ledger as 0.00 Cr.
    EXPECT_EQ(GetLedgerBalanceText(sales, QDate(2024, 4, 30), {}, 0), "300.00  Cr");
    // 300 - 100 - 40 - 160 is exactly zero by 30 April.
    post("Receipt", cash, party, 160, 6, QDate(2024, 4, 4));
    EXPECT_EQ(GetLedgerBalanceText(party, QDate(2024, 4, 30), {}, 0), "0.00  Cr");
}

// Excluding a document leaves out every one of its postings, whichever row
// either engine would return first.
TEST_P(LedgerPostingTest, BalanceLeavesOutAllPostingsOfTheExcludedDocument) {
    // The party is debited 1000 + 50 + 200 = 1250. Sales 1 has two postings, so leaving it out
    // must give 200; dropping just one of them would give 250 or 1200.
    const qint64 party = 5001, sales = 5002, tax = 5003;
    for (qint64 l : {party, sales, tax}) addLedger(l);
    post("Sales", party, sales, 1000, 1);
    post("Sales", party, tax, 50, 1);
    post("Sales", party, sales, 200, 2);
    EXPECT_EQ(GetLedgerBalanceText(party, QDate(2024, 4, 1), {}, 0), "1250.00  Dr");
    EXPECT_EQ(GetLedgerBalanceText(party, QDate(2024, 4, 1), "Sales", 1), "200.00  Dr");
    EXPECT_EQ(GetLedgerBalanceText(party, QDate(2024, 4, 1), "Sales", 2), "1050.00  Dr");
}

TEST_P(LedgerPostingTest, FailingPostIsReportedOnceAndRollsTheDocumentBack) {
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode) VALUES (1, 'A')");
    // With the table renamed, the ledger posting fails after the stock line has already been
    // written in the same transaction.
    db.exec("ALTER TABLE tblVoucher RENAME TO tblVoucherAway");
    bool thrown = false;
    try {
        // Declared inside the try block, so the exception destroys the uncommitted transaction and
        // rolls it back before the counts below are read.
        db::Transaction t(db);
        mdlStock::StockLine l;
        l.ItemID = 1;
        l.Batch = "B1";
        l.Qty = 2;
        // The stock line has to succeed first; otherwise the empty stock tables at the end would
        // prove nothing about the rollback.
        ASSERT_TRUE(mdlStock::UpdateStock("Sales", mdlStock::StockOut, 1, {}, l, QDate(2024, 1, 1), true));
        PostVoucher("Sales", QDate(2024, 1, 1), 10, 1, "1", 100, 1, 1, "1", "", 0);
        t.commit();
    } catch (const PostingError&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    // The failure is both shown and thrown, but a single message may reach the user.
    EXPECT_EQ(prompts->texts().size(), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock")), 0);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory")), 0);
}

// A plain test without the fixture, so it brings its own prompter to catch the messages.
TEST(GetNumericVoucherNo, PrefixIsRemovedOnlyFromTheStart) {
    ScopedPrompter prompts;
    // Once the prefix is off, characters other than digits are skipped: S-1S2 becomes 1S2 and
    // reads as 12. The prefix is case-sensitive, so abc7 keeps its letters and still gives 7. No
    // digits at all is a type mismatch, and anything above 2147483647, the largest 32-bit integer,
    // is an overflow. Both return 0, yet the prefix has already been removed from the text.
    const struct { QString no, prefix; int result; QString left; QString message; } cases[] = {
        {"ABC0012", "ABC", 12, "0012", ""},
        {"12012", "12", 12, "012", ""},          // the prefix again inside the number stays
        {"S-1S2", "S-", 12, "1S2", ""},
        {"0012ABC", "ABC", 12, "0012ABC", ""},   // not at the start: nothing removed
        {"abc7", "ABC", 7, "abc7", ""},
        {"77", "", 77, "77", ""},
        {"ABC", "ABC", 0, "", "Type mismatch"},
        {"INV-", "INV", 0, "-", "Type mismatch"},
        {"INV2147483647", "INV", 2147483647, "2147483647", ""},
        {"INV2147483648", "INV", 0, "2147483648", "Overflow"},
        {"INV99999999999999999999999", "INV", 0, "99999999999999999999999", "Overflow"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an empty expected message really means that this call showed
        // nothing.
        prompts->clear();
        // The function shortens its argument in place, so it works on a copy and the original
        // stays available for the failure texts.
        QString no = c.no;
        EXPECT_EQ(GetNumericVoucherNo(no, c.prefix), c.result) << c.no.toStdString();
        EXPECT_EQ(no, c.left) << c.no.toStdString();
        EXPECT_EQ(prompts->last(), c.message) << c.no.toStdString();
    }
}

VARNOK_DB_TEST_DATES(LedgerPostingTest);

} // namespace
