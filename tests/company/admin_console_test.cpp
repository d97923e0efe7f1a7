// The administrator console: its command words' repairs on the company and the
// model database, and the stock checks that correct the stock ledger from the
// bill lines.

#include "CompanyFixture.h"
#include "company/AdminCommands.h"
#include "company/ConsoleRepairs.h"
#include "company/StockVerification.h"
#include "core/schema/Schema.h"
#include "core/ui/Registry.h"

namespace {

const char* const kQtyCheck = "Do you want to verify Sales Free Qty with Stock";
const char* const kFreeCheck = "Do you want to verify  Free Qty with Stock";
const char* const kValueCheck = "Do you want to verify  Manufacturer Wise Stock";
const char* const kPurchaseCheck = "Do you want to check purchase Accounts";

class AdminConsoleTest : public CompanyTest {
protected:
    void TearDown() override {
        if (model.isOpen()) model.close();
        if (!modelName.isEmpty() && !HasFailure()) {
            try { server->drop(modelName); } catch (...) {}
        }
        CompanyTest::TearDown();
    }
    // A second company database standing in for the model database.
    company::ModelOpener modelOpener() {
        modelName = testsupport::uniqueDbName();
        model = testsupport::freshCompanyDb(*server, modelName);
        return [this] { return model; };
    }
    // Plans the console up to its repair; every check is then answered No
    // unless listed in `yes`.
    void planConsole(const QString& word, const QString& repairDone, const QStringList& yes = {}) {
        prompts->expectInput("ENTER ADMIN PASSWORD", word);
        prompts->expectInput(company::consolePasswordText(), kPassword);
        prompts->expect(repairDone);
        for (const char* q : {kQtyCheck, kFreeCheck, kValueCheck, kPurchaseCheck})
            prompts->expect(q, yes.contains(q) ? ui::Yes : ui::No);
        prompts->expect("Completed");
    }
    QString groupName(const db::Database& d, int id) {
        return db::toText(d.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = ?", {id}));
    }
    db::Database model;
    QString modelName;
};

TEST_P(AdminConsoleTest, CommandWordsRepairTheCompanyAndTheModelDatabase) {
    const company::ModelOpener opener = modelOpener();
    ui::Registry::set(dbName, "Settings", schema::kUpdateInfoKey, schema::updateInfoMarker());
    auto run = [&](const QString& word, const QString& done) {
        prompts->clear();
        planConsole(word, done);
        company::runAdminConsole(opener);
        prompts->verifyAllShown();
    };
    const QString exists = company::indirectIncomeExistsText();

    // Group names are unique: while group 1 carries the name, neither word changes anything.
    run("WEP", exists);
    run("ZAX", exists);
    EXPECT_EQ(groupName(db, 7), "Direct Income");
    // A chosen repair makes the next login run the full upkeep.
    EXPECT_FALSE(schema::updateInfoDone(dbName));

    // WEP: group 7 becomes "InDirect Income" in both databases.
    for (const db::Database* d : {&db, &model})
        d->exec("UPDATE tblAccountGroup SET AccountGroup = 'Other Income' WHERE AccountGroupID = 1");
    run("WEP", "Successfully Updated 'InDirect Income'.");
    for (const db::Database* d : {&db, &model}) {
        EXPECT_EQ(groupName(*d, 7), "InDirect Income");
        EXPECT_EQ(db::toText(d->scalar("SELECT Nature FROM tblAccountGroup WHERE AccountGroupID = 7")), "InDirect Income");
    }

    // ZAX: a new group with the next id, in both; a second ZAX finds it there.
    for (const db::Database* d : {&db, &model})
        d->exec("UPDATE tblAccountGroup SET AccountGroup = 'Direct Income' WHERE AccountGroupID = 7");
    const qint64 next = db::toInt(db.scalar("SELECT MAX(AccountGroupID) FROM tblAccountGroup")) + 1;
    const qint64 nextInModel = db::toInt(model.scalar("SELECT MAX(AccountGroupID) FROM tblAccountGroup")) + 1;
    run("ZAX", "Successfully Inserted 'InDirect Income'.");
    EXPECT_EQ(groupName(db, int(next)), "InDirect Income");
    EXPECT_EQ(groupName(model, int(nextInModel)), "InDirect Income");
    run("ZAX", exists);
    EXPECT_EQ(count("tblAccountGroup", "AccountGroup = 'InDirect Income'"), 1);

    // KOTRU: the full upkeep now (a missing seed group comes back), marker set again.
    db.exec("DELETE FROM tblAccountGroup WHERE AccountGroupID = 13");
    run("KOTRU", "Successfully Updated.");
    EXPECT_FALSE(groupName(db, 13).isEmpty());
    EXPECT_TRUE(schema::updateInfoDone(dbName));
    EXPECT_TRUE(db.dialect().columnExists(db, "tblNotes", "DrCr"));
}

TEST_P(AdminConsoleTest, ModelDatabaseMissingStillRepairsTheCompany) {
    db.exec("UPDATE tblAccountGroup SET AccountGroup = 'Other Income' WHERE AccountGroupID = 1");
    planConsole("WEP", "Successfully Updated 'InDirect Income'.");
    company::runAdminConsole([] { return db::Database(); });
    prompts->verifyAllShown();
    EXPECT_EQ(groupName(db, 7), "InDirect Income");
}

// Sales bill 1: item 1 batch A (two lines), item 2 batch B; purchase bill 5:
// item 1 in batches A and C with different free quantities.
class StockChecksTest : public AdminConsoleTest {
protected:
    void SetUp() override {
        AdminConsoleTest::SetUp();
        if (IsSkipped()) return;
        addItem(1);
        addItem(2);
        addPurchaseLine(5, 1, 1, "A", 20, 2);
        addPurchaseLine(5, 2, 1, "C", 10, 1);
        postStock("Purchase", mdlStock::StockIn, 5, 1, "A", 20, 2);
        postStock("Purchase", mdlStock::StockIn, 5, 1, "C", 10, 1);
        addSalesLine(1, 1, 1, "A", 3, 1, 24);
        addSalesLine(1, 2, 1, "A", 5, 0, 40);
        addSalesLine(1, 3, 2, "B", 2, 0, 16);
        postStock("Sales", mdlStock::StockOut, 1, 1, "A", 3, 1, 8);
        postStock("Sales", mdlStock::StockOut, 1, 1, "A", 5, 0, 8);
        postStock("Sales", mdlStock::StockOut, 1, 2, "B", 2, 0, 8);
        snapshot = ledgerRows();
    }
    QString ledgerRows() {
        QStringList out;
        for (const db::Row& r : db.rows("SELECT StockHisId, QtyIN, QtyOut, FreeQtyIn, FreeQtyOut, SValueOut, MrpValueOut "
                                        "FROM tblStockHistory ORDER BY StockHisId")) {
            QStringList f;
            for (int i = 0; i < r.count(); ++i) f << QString::number(db::toDouble(r[i]));
            out << f.join(",");
        }
        return out.join("\n");
    }
    double field(const QString& column, const QString& kind, qint64 ref, qint64 item, const QString& batch, int nth = 0) {
        return db::toDouble(db.scalar("SELECT " + column + " FROM tblStockHistory WHERE VchType = ? AND RefId = ? "
                                      "AND ItemID = ? AND Batch = ? ORDER BY StockHisId LIMIT 1 OFFSET ?",
                                      {kind, ref, item, batch, nth}));
    }
    QString snapshot;
};

TEST_P(StockChecksTest, CorrectBooksAreLeftAsTheyAre) {
    EXPECT_EQ(company::verifySalesQty(db), 0);
    EXPECT_EQ(company::verifyFreeQty(db), 0);
    EXPECT_EQ(company::verifySalesValues(db), 0);
    EXPECT_EQ(ledgerRows(), snapshot);
}

TEST_P(StockChecksTest, QuantityCheckCorrectsEachLinesOwnRow) {
    // The second line of item 1 / batch A lost its quantity; item 2's row has a wrong one.
    db.exec("UPDATE tblStockHistory SET QtyOut = 99 WHERE StockHisId = (SELECT MAX(StockHisId) FROM tblStockHistory "
            "WHERE VchType = 'Sales' AND ItemID = 1)");
    db.exec("UPDATE tblStockHistory SET QtyOut = 7 WHERE VchType = 'Sales' AND ItemID = 2");
    EXPECT_EQ(company::verifySalesQty(db), 2);
    EXPECT_EQ(field("QtyOut", "Sales", 1, 1, "A", 0), 4);   // 3 + 1 free, untouched
    EXPECT_EQ(field("QtyOut", "Sales", 1, 1, "A", 1), 5);
    EXPECT_EQ(field("QtyOut", "Sales", 1, 2, "B"), 2);
    EXPECT_EQ(ledgerRows(), snapshot);
    EXPECT_EQ(company::verifySalesQty(db), 0);   // run again: nothing to do
}

TEST_P(StockChecksTest, FreeQuantityCheckMatchesBatchAndLine) {
    db.exec("UPDATE tblStockHistory SET FreeQtyIn = 0 WHERE VchType = 'Purchase'");
    db.exec("UPDATE tblStockHistory SET FreeQtyOut = 3 WHERE VchType = 'Sales' AND ItemID = 1");
    EXPECT_EQ(company::verifyFreeQty(db), 4);
    // Each purchase row takes the free quantity of its own batch's line.
    EXPECT_EQ(field("FreeQtyIn", "Purchase", 5, 1, "A"), 2);
    EXPECT_EQ(field("FreeQtyIn", "Purchase", 5, 1, "C"), 1);
    EXPECT_EQ(field("FreeQtyOut", "Sales", 1, 1, "A", 0), 1);
    EXPECT_EQ(field("FreeQtyOut", "Sales", 1, 1, "A", 1), 0);
    EXPECT_EQ(ledgerRows(), snapshot);
    EXPECT_EQ(company::verifyFreeQty(db), 0);
}

TEST_P(StockChecksTest, ValueCheckTakesTheLineAmountWhereTheMrpValueWasStored) {
    // Item 2's row carries its MRP value as sales value; a row without its bill line stays.
    db.exec("UPDATE tblStockHistory SET SValueOut = MrpValueOut WHERE VchType = 'Sales' AND ItemID = 2");
    postStock("Sales", mdlStock::StockOut, 9, 2, "B", 1, 0, 10, 10);   // SValueOut = MrpValueOut, no line
    const QString before = ledgerRows();
    ASSERT_NE(field("SValueOut", "Sales", 1, 2, "B"), 16);
    EXPECT_EQ(company::verifySalesValues(db), 1);
    EXPECT_EQ(field("SValueOut", "Sales", 1, 2, "B"), 16);
    EXPECT_EQ(field("SValueOut", "Sales", 9, 2, "B"), 10);
    EXPECT_EQ(company::verifySalesValues(db), 0);
    EXPECT_NE(ledgerRows(), before);
}

TEST_P(StockChecksTest, ConsoleRunsTheChecksThatAreAnsweredYes) {
    db.exec("UPDATE tblStockHistory SET QtyOut = 0, FreeQtyOut = 0 WHERE VchType = 'Sales' AND ItemID = 1");
    planConsole("WEP", "already exists", {kQtyCheck});
    company::runAdminConsole([] { return db::Database(); });
    prompts->verifyAllShown();
    EXPECT_EQ(field("QtyOut", "Sales", 1, 1, "A", 0), 4);
    EXPECT_EQ(field("FreeQtyOut", "Sales", 1, 1, "A", 0), 0);   // that check was answered No

    // A check that fails shows the error and ends the console.
    db.exec("ALTER TABLE tblSalesItem RENAME TO tblSalesItemGone");
    const QString before = ledgerRows();
    prompts->clear();
    prompts->expectInput("ENTER ADMIN PASSWORD", "WEP");
    prompts->expectInput(company::consolePasswordText(), kPassword);
    prompts->expect("already exists");
    prompts->expect(kQtyCheck, ui::Yes);
    company::runAdminConsole([] { return db::Database(); });
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Warning);
    EXPECT_FALSE(prompts->wasShown("Completed"));
    EXPECT_EQ(ledgerRows(), before);
}

VARNOK_DB_TEST(AdminConsoleTest);
VARNOK_DB_TEST(StockChecksTest);

} // namespace
