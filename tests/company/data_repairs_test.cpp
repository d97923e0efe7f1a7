// Clearing all data, safe recovery and the opening-stock repair: who may run
// them, what they change, and that a failure half-way changes nothing.

#include "CompanyFixture.h"
#include "company/AdminCommands.h"
#include "company/AdminGuard.h"
#include "company/DataRepairs.h"
#include "core/schema/PatchOpeningStock.h"
#include "core/schema/Schema.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/ShellServices.h"
#include "core/ui/Registry.h"

#include <cmath>

namespace {

// Exercises the administrators' data repairs in two ways: by shell command, with the answers
// queued in prompts beforehand, and by direct calls into company and schema. The clearing and
// refusal tests snapshot the tables with tableCounts(), run the command, then compare the tables
// and the last text shown. Answers have to be queued before runCommand, in the order the command
// asks for them. Login and registry marker are shared state, so the admin flag is put back once a
// test has switched it off.
const QString kClearPrompt = "This option is to delete all transactions of your company.";
const QString kClearQuestion = "You opted to deltete all transactions of this company.";

class DataRepairsTest : public CompanyTest {
protected:
    // A little of everything: bills, their lines, stock, postings, notes, orders.
    void fillTransactions() {
        addItem(1);
        postStock("Purchase", mdlStock::StockIn, 1, 1, "B1", 10, 2);
        postStock("Sales", mdlStock::StockOut, 1, 1, "B1", 3, 0);
        postVoucher("Purchase", 2, 101, 100, 1);
        postVoucher("Sales", 100, 1, 40, 1);
        postVoucher("Opening", 0, 102 - 1, 500, 1);
        // Rows go straight in with SQL, past the bills' save code. Each name in
        // company::transactionTables() needs at least one row from this method, because the
        // clearing test asserts a count above zero for it; a table added to that list needs an
        // insert here as well.
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, VchType) VALUES (1, 'P1', 'Purchase')");
        addPurchaseLine(1, 1, 1, "B1", 10, 2);
        db.exec("INSERT INTO tblSales (InvId, InvNo, VchType) VALUES (1, 'S1', 'Sales')");
        addSalesLine(1, 1, 1, "B1", 3, 0, 24);
        db.exec("INSERT INTO tblOrder (InvId, InvNo, VchType) VALUES (1, 'O1', 'Sales Order')");
        db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemID, Qty) VALUES (1, 1, 1, 2)");
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType) VALUES (1, 'J1', 'Opening Stock')");
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, QtyOut) VALUES (1, 1, 1, 'B1', 5, 0)");
        db.exec("INSERT INTO tblNotes (VchId, VchNo, VchType) VALUES (1, 'R1', 'Receipt')");
        db.exec("INSERT INTO tblCharges (RefID, VchType, ChargeName, Amount) VALUES (1, 'Purchase', 'Freight', 10)");
        db.exec("INSERT INTO tblStockHistorySerialNo (StockHisId, ItemID, Batch, SerialNo) VALUES (1, 1, 'B1', 'SN1')");
        db.exec("INSERT INTO tblDamageSettlement (VchID, ItemID, Batch, Qty) VALUES (1, 1, 'B1', 1)");
        db.exec("INSERT INTO tblOutStandingForReport (LedgerID, BillNo, Amount) VALUES (100, 'S1', 40)");
        // The log must hold a line beforehand, so that a count of before plus one shows the old
        // lines kept and not just the new one written.
        db.exec("INSERT INTO tbluserLogs (LoginName, DateOf, Action) VALUES ('ADMIN', ?, 'New Sales created')",
                {QDate(2024, 5, 2)});
    }
    void planClearAll(const QString& password, const QString& name, int answer = ui::Yes) {
        prompts->expectInput(kClearPrompt, password);
        prompts->expectInput("To confirm, type the name of this company", name);
        prompts->expect(kClearQuestion, answer);
    }
};

TEST_P(DataRepairsTest, ClearAllDataKeepsMastersEmptiesTransactionsAndLogsWhoClearedIt) {
    fillTransactions();
    // An already empty table would pass the later zero check without being cleared, so the test
    // stops here if the filler missed one.
    for (const QString& t : company::transactionTables())
        ASSERT_GT(count(t), 0) << t.toStdString();
    const auto before = tableCounts();

    planClearAll(kPassword, "  test traders ");   // blanks and letter case aside
    shell::runCommand("ClearallData");
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->last(), "All transaction are deleted successfully");

    // Masters stay exactly as they were.
    for (const char* t : {"tblItemMaster", "tblLedger", "tblAccountGroup", "tblUserMaster", "tblUserGroupMaster",
                          "tblAppSettings", "tblStates", "tblCompanyMaster"})
        EXPECT_EQ(count(t), before.value(QString(t).toLower())) << t;
    for (const QString& t : company::transactionTables())
        EXPECT_EQ(count(t), 0) << t.toStdString();
    // No balance remains: no postings, no stock.
    EXPECT_EQ(count("tblVoucher"), 0);
    EXPECT_EQ(count("VwStockQty"), 0);
    // The activity log keeps its lines and gains the clearing.
    EXPECT_EQ(count("tbluserLogs"), before.value("tbluserlogs") + 1);
    const auto log = db.rows("SELECT LoginName, DateOf, Action FROM tbluserLogs WHERE Action LIKE 'All transactions%'");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(db::toText(log[0][0]), "ADMIN");
    EXPECT_EQ(db::toDate(log[0][1]), QDate::currentDate());
    EXPECT_EQ(db::toText(log[0][2]), company::clearedLogText("ADMIN"));
}

TEST_P(DataRepairsTest, AFailureHalfWayThroughClearingLeavesEveryTableAsItWas) {
    fillTransactions();
    const auto before = tableCounts();
    const QVariant secureDelete = isPg() ? QVariant() : db.scalar("PRAGMA secure_delete");
    EXPECT_THROW(company::clearAllData(db, "ADMIN",
                                       [](const QString& table) {
                                           if (table == "tblStockHistory") throw db::DbError("disk full");
                                       }),
                 db::DbError);
    EXPECT_EQ(tableCounts(), before);
    EXPECT_FALSE(db.inTransaction());
    if (!isPg()) {
        EXPECT_EQ(db.scalar("PRAGMA secure_delete"), secureDelete);   // the connection's setting is back
    }

    // Through the command the error is shown and nothing is deleted either:
    // a table that cannot be emptied stops the clearing.
    db.exec("DROP TABLE tblOutStandingForReport");
    planClearAll(kPassword, "Test Traders");
    shell::runCommand("mnuClearAllData");
    prompts->verifyAllShown();
    EXPECT_NE(prompts->last(), "All transaction are deleted successfully");
    // The dropped table can no longer be counted, so the others are compared one by one with the
    // snapshot, which is still valid because the first failure changed nothing.
    for (const QString& t : company::transactionTables())
        if (t != "tblOutStandingForReport") {
            EXPECT_EQ(count(t), before.value(t.toLower())) << t.toStdString();
        }
}

// Every command refuses a user outside the ADMIN group before asking anything,
// and a wrong password, a wrong company name, Cancel or No change nothing.
TEST_P(DataRepairsTest, RefusalsChangeNothing) {
    fillTransactions();
    const auto before = tableCounts();
    // The marker lives in the registry, out of tableCounts()'s sight, so it is stored and compared
    // separately. A refused safe recovery must not reset it.
    const QString marker = schema::updateInfoMarker();
    ui::Registry::set(dbName, "Settings", schema::kUpdateInfoKey, marker);

    // Takes the admin right away for the loop only; the cases further down need it back to get
    // past the group check to their own refusals.
    gLogin().gBlnAdmin = false;
    for (const char* cmd : {"AdminConsole", "SelnokApplicationSafeRecovery", "ClearallData", "mnuAdminConsole",
                            "mnuSaferecovery", "mnuClearAllData"}) {
        prompts->clear();
        shell::runCommand(cmd);
        // Compares the full list of texts: one refusal and nothing else proves that no password
        // was asked for first.
        EXPECT_EQ(prompts->texts(), QStringList{shell::adminOnlyText()}) << cmd;
    }
    gLogin().gBlnAdmin = true;

    struct Case {
        const char* name;
        std::function<void(ScriptedPrompter&)> plan;
        const char* command;
        QString lastText;   // "" when nothing is said at the end
    };
    // Each plan stops at the answer that should end the dialogue, and verifyAllShown() fails if
    // the command stops earlier. The first case types the right letters in upper case: the
    // password is matched by case, unlike the company name, which the clearing test gives in lower
    // case.
    const std::vector<Case> cases = {
        {"wrong password", [](ScriptedPrompter& p) { p.expectInput(kClearPrompt, "QUORT"); }, "ClearallData",
         company::wrongPasswordText()},
        {"cancelled password", [](ScriptedPrompter& p) { p.expectInput(kClearPrompt, "", false); }, "ClearallData",
         kClearPrompt},
        {"wrong company name",
         [](ScriptedPrompter& p) {
             p.expectInput(kClearPrompt, "quort");
             p.expectInput("type the name of this company", "Other Traders");
         },
         "ClearallData", company::companyNameMismatchText()},
        {"answered No",
         [](ScriptedPrompter& p) {
             p.expectInput(kClearPrompt, "quort");
             p.expectInput("type the name of this company", "Test Traders");
             p.expect(kClearQuestion, ui::No);
         },
         "ClearallData", kClearQuestion},
        {"safe recovery, wrong password",
         [](ScriptedPrompter& p) { p.expectInput("Enter the admin administrative console password", "x"); },
         "SelnokApplicationSafeRecovery", company::wrongPasswordText()},
        {"console, wrong password",
         [](ScriptedPrompter& p) {
             // The console asks twice: a fixed word first, the user's password second. Here the
             // word is right and the password is wrong, so a message follows; the next case gets
             // the word's letter case wrong and ends without a message.
             p.expectInput("ENTER ADMIN PASSWORD", "ZAX");
             p.expectInput(company::consolePasswordText(), "zax");
         },
         "AdminConsole", company::wrongPasswordText()},
        {"console, word in another letter case",
         [](ScriptedPrompter& p) { p.expectInput("ENTER ADMIN PASSWORD", "zax"); }, "AdminConsole",
         "ENTER ADMIN PASSWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        c.plan(*prompts);
        shell::runCommand(c.command);
        prompts->verifyAllShown();
        // When a dialogue ends silently, the last text is the prompt itself, which is why the
        // cancelled and the No cases name a prompt as lastText.
        EXPECT_TRUE(prompts->last().startsWith(c.lastText)) << prompts->last().toStdString();
        EXPECT_EQ(tableCounts(), before);
        EXPECT_EQ(ui::Registry::get(dbName, "Settings", schema::kUpdateInfoKey), marker);
    }
}

// Covers two forms of stored password: ADMIN's is a hash from PasswordHash::make, OLD's is plain
// text. Each is accepted only when typed exactly, letter case included, and a user without a row
// is refused.
TEST_P(DataRepairsTest, PasswordIsCheckedAgainstTheStoredHash) {
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'ADMIN'", {PasswordHash::make("Secret 1")});
    db.exec("INSERT INTO tblUserMaster (UserName, UserID, Pwd, GroupID) VALUES ('OLD', 9, 'clear', 1)");
    struct Case { const char* user; const char* typed; bool right; };
    for (const Case& c : {Case{"ADMIN", "Secret 1", true}, Case{"ADMIN", "secret 1", false},
                          Case{"ADMIN", "quort", false}, Case{"ADMIN", "", false}, Case{"OLD", "clear", true},
                          Case{"OLD", "CLEAR", false}, Case{"NOBODY", "", false}})
        EXPECT_EQ(company::isOwnPassword(db, c.user, c.typed), c.right) << c.user << " / " << c.typed;
}

TEST_P(DataRepairsTest, SafeRecoveryRunsTheFullUpkeepAgainWithTheOpeningStockRepair) {
    addItem(1);
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType) VALUES (3, 'OS3', 'Opening Stock')");
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, QtyOut) VALUES (3, 1, 1, 'B1', 10, 4)");
    // Stock holds the net of the line, 10 - 4 = 6. After the repair the line's quantity out is 0
    // and this row must show the full 10.
    postStock("Opening Stock", mdlStock::StockIn, 3, 1, "B1", 6, 0);
    db.exec("DELETE FROM tblAccountGroup WHERE AccountGroupID = 12");   // a seed row gone missing
    // Marks the long stage as done already; the repairs checked below therefore show that safe
    // recovery runs it in spite of the marker.
    ui::Registry::set(dbName, "Settings", schema::kUpdateInfoKey, schema::updateInfoMarker());

    prompts->expectInput("Enter the admin administrative console password", kPassword);
    shell::runCommand("mnuSaferecovery");
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->last(), "Updated");
    EXPECT_TRUE(schema::updateInfoDone(dbName));
    EXPECT_EQ(count("tblAccountGroup", "AccountGroupID = 12"), 1);
    EXPECT_EQ(db::toDouble(db.scalar("SELECT QtyOut FROM tblStockJournalDetail WHERE VchID = 3")), 0);
    EXPECT_EQ(db::toDouble(db.scalar("SELECT QtyIN FROM tblStockHistory WHERE RefId = 3")), 10);
}

TEST_P(DataRepairsTest, OpeningStockLinesWithBothDirectionsKeepOnlyTheirQuantityIn) {
    addItem(1);
    addItem(2);
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType) VALUES (1, 'OS1', 'Opening Stock')");
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType) VALUES (2, 'RN2', 'ReceiptNote')");
    struct Line { qint64 vch; int sl; qint64 item; const char* batch; double in, out; double wantIn, wantOut; };
    const std::vector<Line> lines = {
        {1, 1, 1, "B1", 10, 4, 10, 0},       // both directions: the quantity out goes
        {1, 2, 2, "O'NEIL", 7, 1, 7, 0},     // a quote in the batch is no different
        {1, 3, 1, "B2", 0, 4, 0, 4},         // only a quantity out: left alone
        {1, 4, 2, "B3", 5, 0, 5, 0},         // only a quantity in: left alone
        {2, 1, 1, "B1", 10, 4, 10, 4},       // another kind of voucher: left alone
    };
    for (const Line& l : lines) {
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, QtyOut) VALUES (?, ?, ?, ?, ?, ?)",
                {l.vch, l.sl, l.item, l.batch, l.in, l.out});
        const QString kind = l.vch == 1 ? "Opening Stock" : "ReceiptNote";
        // Stock gets one row in the direction of the net: 10 in and 4 out post 6 in, while 0 in
        // and 4 out give -4 and post 4 out. The quantity itself is passed without a sign.
        const double net = l.in - l.out;
        postStock(kind, net >= 0 ? mdlStock::StockIn : mdlStock::StockOut, l.vch, l.item, l.batch, std::abs(net), 0);
    }

    // The result counts the lines repaired: the first two, the only opening-stock lines with both
    // quantities above zero.
    EXPECT_EQ(schema::PatchOpeningStock(db), 2);
    for (const Line& l : lines) {
        SCOPED_TRACE(l.batch);
        const auto d = db.rows("SELECT QtyIN, QtyOut FROM tblStockJournalDetail WHERE VchID = ? AND SlNo = ?", {l.vch, l.sl});
        EXPECT_EQ(db::toDouble(d[0][0]), l.wantIn);
        EXPECT_EQ(db::toDouble(d[0][1]), l.wantOut);
        // Picks out just the repaired lines: an out quantity was there and none is wanted. For
        // these the stock row must rise from the net to the full quantity in, 6 to 10 and 6 to 7.
        if (l.wantOut == 0 && l.out != 0) {
            const auto h = db.rows("SELECT QtyIN, QtyOut FROM tblStockHistory WHERE RefId = ? AND ItemID = ? AND Batch = ?",
                                   {l.vch, l.item, l.batch});
            // One row, so the repair corrected or replaced the old stock row and did not leave it
            // beside a new one.
            ASSERT_EQ(h.size(), 1u);
            EXPECT_EQ(db::toDouble(h[0][0]), l.wantIn);
            EXPECT_EQ(db::toDouble(h[0][1]), 0);
        }
    }
    EXPECT_EQ(schema::PatchOpeningStock(db), 0);   // nothing left to repair

    // The upkeep's long stage runs the repair.
    db.exec("UPDATE tblStockJournalDetail SET QtyOut = 3 WHERE VchID = 1 AND SlNo = 1");
    // With the marker still in place, databaseupdation would take the long stage as done and leave
    // the line alone.
    schema::clearUpdateInfo(dbName);
    EXPECT_TRUE(schema::databaseupdation(db, dbName).error.isEmpty());
    EXPECT_EQ(db::toDouble(db.scalar("SELECT QtyOut FROM tblStockJournalDetail WHERE VchID = 1 AND SlNo = 1")), 0);
}

VARNOK_DB_TEST(DataRepairsTest);

} // namespace
