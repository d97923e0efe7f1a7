// The schema upkeep: nothing to do on a new database, re-seeding that keeps the
// user's data, the registry marker, and bringing an older layout up once.

#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "core/schema/Catalog.h"
#include "core/schema/LayoutStamp.h"
#include "core/schema/Upkeep.h"
#include "core/schema/Schema.h"
#include "core/schema/Seeds.h"
#include "core/shell/PasswordHash.h"
#include "core/ui/Registry.h"
#include "support/DbTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

namespace {

// Every row of every table, as sorted text: equal snapshots mean no row changed.
QStringList snapshot(const db::Database& d) {
    QStringList out;
    for (const QString& t : d.dialect().tables(d)) {
        if (t.startsWith("sqlite_")) continue;
        QStringList rows;
        for (const db::Row& r : d.rows("SELECT * FROM " + t)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.fieldName(i).toLower() + "=" + (r[i].isNull() ? "<null>" : r[i].toString());
            rows << cells.join("|");
        }
        rows.sort();
        out << t.toLower() + ":" + rows.join("\n");
    }
    return out;
}

// Tables and their columns, lower-case.
QMap<QString, QSet<QString>> layout(const db::Database& d) {
    QMap<QString, QSet<QString>> out;
    for (const QString& t : d.dialect().tables(d)) {
        if (t.startsWith("sqlite_")) continue;
        for (const QString& c : d.dialect().columns(d, t)) out[t.toLower()].insert(c.toLower());
    }
    return out;
}

class SchemaUpkeepTest : public DbTest {
protected:
    // A second database on the same server, dropped at the end of the test.
    // Its prefix must not be one the program takes for its own temporary
    // databases: a test clearing those at the same time would remove it.
    db::Database extraDb(const QString& prefix) {
        const QString name = testsupport::uniqueDbName(prefix);
        server->drop(name);
        server->create(name);
        m_extra << name;
        return server->open(name);
    }
    void TearDown() override {
        for (const QString& n : m_extra) try { server->drop(n); } catch (...) {}
        DbTest::TearDown();
    }
    QStringList m_extra;
};

TEST_P(SchemaUpkeepTest, NewDatabaseNeedsNothing) {
    const QStringList before = snapshot(db);
    const auto layoutBefore = layout(db);
    const QStringList viewsBefore = db.dialect().views(db);

    const schema::UpkeepResult longRun = schema::UpkeepLongStage(db);
    EXPECT_FALSE(longRun.changedAnything())
        << longRun.tablesCreated << " " << longRun.columnsAdded << " " << longRun.indexesCreated << " "
        << longRun.viewsCreated << " " << longRun.rowsChanged;
    const schema::UpkeepResult shortRun = schema::UpkeepShortStage(db);
    EXPECT_FALSE(shortRun.changedAnything());

    EXPECT_EQ(snapshot(db), before);
    EXPECT_EQ(layout(db), layoutBefore);
    EXPECT_EQ(db.dialect().views(db), viewsBefore);
}

TEST_P(SchemaUpkeepTest, EveryLayoutViewExists) {
    for (const char* v : {"VwStockQty", "tblStockView", "purchasehsn", "Sales", "Purchase",
                          "Accounts", "StockMovement", "Stock"}) {
        EXPECT_TRUE(db.dialect().viewExists(db, v)) << v;
        EXPECT_NO_THROW(db.rows(QStringLiteral("SELECT * FROM ") + v));
    }
    // the report designer re-creates its views from the same definitions
    EXPECT_NO_THROW(schema::recreateViews(db, {"Sales", "Purchase", "Accounts", "StockMovement", "Stock"}));
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());
}

TEST_P(SchemaUpkeepTest, MarkerLimitsTheLongStage) {
    const QString app = dbName;
    EXPECT_FALSE(schema::updateInfoDone(app));
    schema::UpkeepResult r = schema::databaseupdation(db, app);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(ui::Registry::get(app, "Settings", "UPDATEINFO"), schema::updateInfoMarker());

    // with the marker set only the short stage runs: a missing system ledger stays missing
    db.exec("DELETE FROM tblLedger WHERE LID = 3");
    schema::databaseupdation(db, app);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE LID = 3").toInt(), 0);

    // the maintenance commands clear the marker: the next run re-seeds
    schema::clearUpdateInfo(app);
    r = schema::databaseupdation(db, app);
    EXPECT_EQ(db::toText(db.scalar("SELECT LName FROM tblLedger WHERE LID = 3")), "CASH");
    EXPECT_EQ(r.rowsChanged, 1);
    EXPECT_FALSE(r.dataConverted);
    EXPECT_TRUE(schema::updateInfoDone(app));

    // stage 1 already run on the connection (when it was opened): only the
    // marker and stage 2 are looked at; a stage-1 object is left to the next
    // connection, a due stage 2 still runs
    db.dialect().dropViewIfExists(db, "purchasehsn");
    schema::UpkeepOptions done;
    done.shortStageDone = true;
    r = schema::databaseupdation(db, app, done);
    EXPECT_FALSE(r.changedAnything());
    EXPECT_FALSE(db.dialect().viewExists(db, "purchasehsn"));
    db.exec("DELETE FROM tblLedger WHERE LID = 3");
    schema::clearUpdateInfo(app);
    r = schema::databaseupdation(db, app, done);
    EXPECT_EQ(db::toText(db.scalar("SELECT LName FROM tblLedger WHERE LID = 3")), "CASH");
    EXPECT_TRUE(db.dialect().viewExists(db, "purchasehsn"));   // stage 2 makes every view
    EXPECT_TRUE(schema::updateInfoDone(app));
}

// A database upkept by a program with another layout: its marker is stale, so
// the next connection brings the new column in once; then the marker holds.
TEST_P(SchemaUpkeepTest, MarkerOfAnotherLayoutRunsTheLongStageOnce) {
    const QString app = dbName;
    db.exec("ALTER TABLE tblNotes DROP COLUMN DrCr");   // a column the older program did not have
    struct Case { const char* name; QString marker; };
    for (const Case& c : {Case{"fixed marker of earlier programs", "VARN30_MAY_2009"},
                          Case{"marker of another layout", "VARN30_MAY_2009 schema-0123456789abcdef"}}) {
        SCOPED_TRACE(c.name);
        if (db.dialect().columnExists(db, "tblNotes", "DrCr")) db.exec("ALTER TABLE tblNotes DROP COLUMN DrCr");
        ui::Registry::set(app, "Settings", schema::kUpdateInfoKey, c.marker);
        EXPECT_FALSE(schema::updateInfoDone(app));

        const schema::UpkeepResult r = schema::databaseupdation(db, app);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.columnsAdded, 1);
        EXPECT_TRUE(db.dialect().columnExists(db, "tblNotes", "DrCr"));
        EXPECT_NO_THROW(db.exec("INSERT INTO tblNotes (VchId, DrCr) VALUES (1, 'Dr')"));
        EXPECT_TRUE(schema::updateInfoDone(app));
        EXPECT_EQ(ui::Registry::get(app, "Settings", schema::kUpdateInfoKey), schema::updateInfoMarker());

        // the next connection finds the marker current: the long stage does not run again
        EXPECT_FALSE(schema::databaseupdation(db, app).changedAnything());
        // unless a column of the layout is missing (dropped by hand): it is put back
        db.exec("ALTER TABLE tblNotes DROP COLUMN DrCr");
        const schema::UpkeepResult again = schema::databaseupdation(db, app);
        EXPECT_TRUE(again.layoutIncomplete);
        EXPECT_EQ(again.columnsAdded, 1);
        EXPECT_TRUE(db.dialect().columnExists(db, "tblNotes", "DrCr"));
    }
}

TEST_P(SchemaUpkeepTest, ReseedKeepsTheUsersData) {
    // edits of system rows, and user rows beside them
    db.exec("UPDATE tblLedger SET LName = 'STATE BANK', LAliasName = 'STATE BANK', Address = 'MG Road', "
            "Phone = '0484 2345', OpBalance = 5000, Type = 'Dr', StateID = 32 WHERE LID = 4");
    db.exec("DELETE FROM tblLedger WHERE LID IN (3, 30)");
    db.exec("UPDATE tblAccountGroup SET AccountGroup = 'DEBTORS', Nature = 'Current Liability' WHERE AccountGroupID = 10");
    db.exec("DELETE FROM tblAccountGroup WHERE AccountGroupID = 12");
    db.exec("INSERT INTO tblAccountGroup (AccountGroupID, AccountGroup, Nature) VALUES (25, 'Staff Advances', 'Current Asset')");
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Address) "
            "VALUES (150, 'RAVI', 'RAVI', 'Staff Advances', 25, 'Kochi')");
    db.exec("DELETE FROM tblUserMaster WHERE UserName = 'SALES'");
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'ADMIN'", {PasswordHash::make("secret")});
    db.exec("DELETE FROM tblStates WHERE StateId = 32");

    const schema::UpkeepResult r = schema::UpkeepLongStage(db);
    EXPECT_FALSE(r.dataConverted);

    auto bank = db.rows("SELECT LName, LAliasName, Address, Phone, OpBalance, Type, StateID, AccountGroupID, GroupName "
                        "FROM tblLedger WHERE LID = 4");
    ASSERT_EQ(bank.size(), 1u);
    EXPECT_EQ(db::toText(bank[0][0]), "BANK");
    EXPECT_EQ(db::toText(bank[0][1]), "BANK");
    EXPECT_EQ(db::toText(bank[0][2]), "MG Road");
    EXPECT_EQ(db::toText(bank[0][3]), "0484 2345");
    EXPECT_DOUBLE_EQ(db::toDouble(bank[0][4]), 5000);
    EXPECT_EQ(db::toText(bank[0][5]), "Dr");
    EXPECT_EQ(db::toInt(bank[0][6]), 32);
    EXPECT_EQ(db::toInt(bank[0][7]), 16);
    EXPECT_EQ(db::toText(bank[0][8]), "BANK");

    EXPECT_EQ(db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = 3")), "CASH");
    EXPECT_EQ(db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = 30")), "P & L ACCOUNT");
    EXPECT_EQ(db::toText(db.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = 10")), "CUSTOMER");
    EXPECT_EQ(db::toText(db.scalar("SELECT Nature FROM tblAccountGroup WHERE AccountGroupID = 10")), "Current Asset");
    EXPECT_EQ(db::toText(db.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = 12")), "Purchase");
    // the user's group and ledger are untouched
    EXPECT_EQ(db::toText(db.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = 25")), "Staff Advances");
    auto ravi = db.rows("SELECT GroupName, AccountGroupID, Address FROM tblLedger WHERE LID = 150");
    ASSERT_EQ(ravi.size(), 1u);
    EXPECT_EQ(db::toText(ravi[0][0]), "Staff Advances");
    EXPECT_EQ(db::toInt(ravi[0][1]), 25);
    EXPECT_EQ(db::toText(ravi[0][2]), "Kochi");
    // users: a deleted SALES is not created again, ADMIN keeps its own password
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblUserMaster WHERE UserName = 'SALES'").toInt(), 0);
    const QString adminPwd = db::toText(db.scalar("SELECT Pwd FROM tblUserMaster WHERE UserName = 'ADMIN'"));
    EXPECT_TRUE(PasswordHash::verify(adminPwd, "secret"));
    EXPECT_EQ(db::toText(db.scalar("SELECT State FROM tblStates WHERE StateId = 32")), "Kerala");

    // a second run changes nothing
    EXPECT_FALSE(schema::UpkeepLongStage(db).changedAnything());
}

TEST_P(SchemaUpkeepTest, UserLedgerHoldingASystemNameIsKept) {
    db.exec("DELETE FROM tblLedger WHERE LID = 24");
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) "
            "VALUES (160, 'CAPITAL', 'CAPITAL', 'Capital', 24)");
    // the ledger window's rename of a system ledger onto a user's name is not forced back
    db.exec("UPDATE tblLedger SET LAliasName = 'MY CASH' WHERE LID = 3");
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) "
            "VALUES (161, 'CASH', 'CASH', 'CASH', 17)");
    EXPECT_NO_THROW(schema::UpkeepLongStage(db));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE LID = 24").toInt(), 0);
    EXPECT_EQ(db::toText(db.scalar("SELECT LName FROM tblLedger WHERE LID = 160")), "CAPITAL");
    EXPECT_EQ(db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = 3")), "MY CASH");
}

// An older layout: few columns, old spellings, values older versions did not keep.
void makeOlderLayout(const db::Database& o) {
    const auto& d = o.dialect();
    const char* ddl[] = {
        "CREATE TABLE tblAppSettings (ID {IDENTITY}, KeyName {TEXT}, ValueName {TEXT})",
        "CREATE TABLE tblItemMaster (ItemID {ID} NOT NULL PRIMARY KEY, ItemCode {TEXT}, ItemName {TEXT}, "
        "RateInclusive {INT}, GSTPER {FLOAT}, PgstPer {FLOAT}, CategoryID {ID}, Conversion {FLOAT})",
        "CREATE TABLE tblStock (StockId {ID}, ItemID {ID}, Batch {TEXT}, Expiry {DATE}, Qty {FLOAT}, "
        "Prate {FLOAT}, SRate {FLOAT}, Mrp {FLOAT})",
        "CREATE TABLE tblStockHistory (StockHisId {ID}, VchDate {DATE}, VchType {TEXT}, RefId {ID}, "
        "ItemID {ID}, Batch {TEXT}, Expiry {DATE}, QtyIN {FLOAT}, QtyOut {FLOAT}, PvalueIN {FLOAT}, PvalueOut {FLOAT})",
        "CREATE TABLE tblLedger (LID {ID} NOT NULL PRIMARY KEY, LName {TEXT}, LAliasName {TEXT}, "
        "GroupName {TEXT}, Type {TEXT}, OpBalance {FLOAT}, Address {TEXT}, AccountGroupID {ID})",
        "CREATE TABLE tblAccountGroup (AccountGroupID {INT}, AccountGroup {TEXT}, Nature {TEXT})",
        "CREATE TABLE tblNotes (VchId {ID}, VchNo {TEXT}, Vchdate {DATE}, DrLid {ID}, CrLid {ID}, "
        "amount {FLOAT}, VchType {TEXT}, narration {TEXT})",
        "CREATE TABLE tblVoucher (MainID {ID}, TrID {ID}, TrType {TEXT}, TrDate {DATE}, DrLID {ID}, "
        "CrLID {ID}, Particulars {TEXT}, Narration {TEXT}, AmountD {FLOAT}, AmountC {FLOAT}, VchNarration {TEXT})",
        "CREATE TABLE tblPOS (PosID {INT})",
    };
    for (const char* s : ddl) o.exec(d.ddl(s));
    o.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES ('INTIMPLEMENTINGSTATECODE', '29')");
    o.exec("INSERT INTO tblItemMaster VALUES (1, 'PCM', 'PARACETAMOL', 1, 5, 4, 1, 0)");
    o.exec("INSERT INTO tblItemMaster VALUES (2, 'ORS', 'ORS POWDER', 0, 12, 12, 1, 5)");
    o.exec("INSERT INTO tblStock VALUES (1, 1, 'B1', ?, 10, 5, 8, 10)", {QDate(2030, 6, 30)});
    o.exec("INSERT INTO tblStockHistory VALUES (1, ?, 'Purchase', 1, 1, 'b1', ?, 10, 0, NULL, NULL)",
           {QDate(2024, 4, 2), QDate(2030, 6, 15)});
    o.exec("INSERT INTO tblStockHistory VALUES (2, ?, 'Sales', 7, 2, 'GONE', ?, 0, 3, NULL, 12)",
           {QDate(2024, 4, 3), QDate(2029, 1, 31)});
    o.exec("INSERT INTO tblStockHistory VALUES (3, ?, 'Sales', 8, 1, 'B1', ?, 0, 2, NULL, 99)",
           {QDate(2024, 4, 4), QDate(2030, 6, 30)});
    o.exec("INSERT INTO tblAccountGroup VALUES (24, 'Staff', 'Current Asset')");
    o.exec("INSERT INTO tblAccountGroup VALUES (30, 'Creditors', 'Current Liablity')");
    o.exec("INSERT INTO tblLedger VALUES (3, 'CASH', 'CASH', 'CASH', 'Dr', 0, 'Shop', 17)");
    o.exec("INSERT INTO tblLedger VALUES (102, 'ABC TRADERS', 'ABC TRADERS', 'Supplier', 'Cr', 0, NULL, 0)");
    o.exec("INSERT INTO tblLedger VALUES (103, 'MY CAPITAL A/C', 'MY CAPITAL A/C', 'Current Liablity', 'Cr', 0, '', 30)");
    o.exec("INSERT INTO tblLedger VALUES (104, 'SUNIL', 'SUNIL', 'Staff', 'Dr', 0, '', 24)");
    o.exec("INSERT INTO tblNotes VALUES (5, '5', ?, 3, 102, 250, 'Receipt', 'rent')", {QDate(2024, 4, 5)});
    o.exec("INSERT INTO tblVoucher VALUES (1, 1, 'Receipt', ?, 3, 102, '5', '5', 250, 0, NULL)", {QDate(2024, 4, 5)});
    o.exec("INSERT INTO tblVoucher VALUES (1, 1, 'Receipt', ?, 102, 3, '5', '5', 0, 250, NULL)", {QDate(2024, 4, 5)});
}

TEST_P(SchemaUpkeepTest, OlderLayoutIsBroughtUpOnce) {
    db::Database o = extraDb("vktolder");
    makeOlderLayout(o);
    const QString app = o.name();

    const schema::UpkeepResult r = schema::databaseupdation(o, app);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_TRUE(r.dataConverted);
    EXPECT_GT(r.tablesCreated, 0);
    EXPECT_GT(r.columnsAdded, 0);
    EXPECT_EQ(r.tablesDropped, 1);
    EXPECT_FALSE(o.dialect().tableExists(o, "tblPOS"));

    // the layout now holds every table and column of a new database
    const auto want = layout(db), have = layout(o);
    for (auto it = want.begin(); it != want.end(); ++it) {
        ASSERT_TRUE(have.contains(it.key())) << it.key().toStdString();
        for (const QString& c : it.value())
            EXPECT_TRUE(have[it.key()].contains(c)) << (it.key() + "." + c).toStdString();
    }
    for (const QString& v : db.dialect().views(db)) EXPECT_TRUE(o.dialect().viewExists(o, v)) << v.toStdString();

    // stock ledger: expiry from the batch row, missing values at the batch's rates
    auto h = o.rows("SELECT StockHisId, Expiry, PvalueIN, SValueIN, PvalueOut, blnNonSaleable, SrateWOTax "
                    "FROM tblStockHistory ORDER BY StockHisId");
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(db::toDate(h[0][1]), QDate(2030, 6, 30));
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][2]), 50);
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][3]), 80);
    EXPECT_EQ(db::toInt(h[0][5]), 0);
    EXPECT_EQ(db::toInt(h[0][6]), 0);
    EXPECT_EQ(db::toDate(h[1][1]), QDate(2029, 1, 31));   // no batch row: kept
    EXPECT_DOUBLE_EQ(db::toDouble(h[1][4]), 12);          // stored value kept
    EXPECT_DOUBLE_EQ(db::toDouble(h[2][4]), 99);          // not revalued

    // items: pack 1 instead of 0, medicine flag from the old purchase tax
    EXPECT_DOUBLE_EQ(db::toDouble(o.scalar("SELECT Conversion FROM tblItemMaster WHERE ItemID = 1")), 1);
    EXPECT_EQ(db::toInt(o.scalar("SELECT BlnMedicine FROM tblItemMaster WHERE ItemID = 1")), 1);
    EXPECT_EQ(db::toInt(o.scalar("SELECT BlnMedicine FROM tblItemMaster WHERE ItemID = 2")), 0);
    EXPECT_EQ(db::toInt(o.scalar("SELECT ActiveStatus FROM tblItemMaster WHERE ItemID = 2")), 1);

    // ledgers: group by old group name, state from the company's setting, capital group
    auto l = o.rows("SELECT AccountGroupID, GroupName, Address, StateID, ActiveLedger FROM tblLedger WHERE LID = 102");
    EXPECT_EQ(db::toInt(l[0][0]), 11);
    EXPECT_EQ(db::toText(l[0][1]).toUpper(), "SUPPLIER");   // text compares without case
    EXPECT_EQ(db::toText(l[0][2]), "");
    EXPECT_EQ(db::toInt(l[0][3]), 29);
    EXPECT_EQ(db::toInt(l[0][4]), 1);
    EXPECT_EQ(db::toInt(o.scalar("SELECT AccountGroupID FROM tblLedger WHERE LID = 103")), 24);
    EXPECT_EQ(db::toText(o.scalar("SELECT GroupName FROM tblLedger WHERE LID = 103")), "Capital");
    EXPECT_EQ(db::toText(o.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = 24")), "Capital");
    EXPECT_EQ(db::toText(o.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = 1024")), "Staff");
    EXPECT_EQ(db::toInt(o.scalar("SELECT AccountGroupID FROM tblLedger WHERE LID = 104")), 1024);
    EXPECT_EQ(db::toText(o.scalar("SELECT Nature FROM tblAccountGroup WHERE AccountGroupID = 30")), "Current Liability");
    EXPECT_EQ(db::toText(o.scalar("SELECT Address FROM tblLedger WHERE LID = 3")), "Shop");
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM tblLedger WHERE LID < 102").toInt(), 25);

    // postings: narration from the voucher, document id as a number
    auto v = o.rows("SELECT UserNarration, RefNo, VchNo, Optional, SortOrder FROM tblVoucher");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(db::toText(v[0][0]), "rent");
    EXPECT_EQ(db::toInt(v[0][1]), 5);
    EXPECT_EQ(db::toText(v[0][2]), "5");
    EXPECT_EQ(db::toInt(v[0][3]), 0);

    // seeds and the database's own marker
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM tblStates").toInt(), 40);
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM tblUserMaster").toInt(), 2);
    EXPECT_TRUE(schema::updateInfoDone(app));

    // stored data is converted once per database: another workstation (or a
    // cleared marker) runs the long stage without rewriting it again
    o.exec("UPDATE tblStockHistory SET Expiry = ? WHERE StockHisId = 1", {QDate(2031, 1, 31)});
    o.exec("UPDATE tblLedger SET AccountGroupID = 0 WHERE LID = 102");
    schema::clearUpdateInfo(app);
    const QStringList before = snapshot(o);
    const schema::UpkeepResult again = schema::databaseupdation(o, app);
    EXPECT_FALSE(again.dataConverted);
    EXPECT_FALSE(again.changedAnything());
    EXPECT_EQ(snapshot(o), before);
    EXPECT_EQ(db::toDate(o.scalar("SELECT Expiry FROM tblStockHistory WHERE StockHisId = 1")), QDate(2031, 1, 31));
}

TEST_P(SchemaUpkeepTest, TwoWorkstationsAtOnce) {
    db::Database o = extraDb("vktolder");
    makeOlderLayout(o);
    const db::ServerConfig cfg = server->config();
    const QString name = o.name();
    o.close();

    std::atomic<int> converted{0}, failures{0}, tablesCreated{0};
    auto work = [&] {
        try {
            db::Database c = db::Database::open(cfg, name);
            const schema::UpkeepResult r = schema::UpkeepLongStage(c);
            if (r.dataConverted) ++converted;
            tablesCreated += r.tablesCreated;
            c.close();
        } catch (const db::DbError& e) {
            ++failures;
            ADD_FAILURE() << e.text().toStdString();
        }
    };
    QThread* a = QThread::create(work);
    QThread* b = QThread::create(work);
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(converted.load(), 1);
    EXPECT_EQ(tablesCreated.load(), int(layout(db).size()) - 8);  // the 8 older tables less tblPOS
    o = server->open(name);
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM tblLedger WHERE LID < 102").toInt(), 25);
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM tblAccountGroup WHERE AccountGroupID = 24").toInt(), 1);
    EXPECT_FALSE(schema::UpkeepLongStage(o).changedAnything());
}

// Indexes an older layout carried and no look-up needs any more are dropped
// once, at the next connection (the short stage) or by the long stage.
TEST_P(SchemaUpkeepTest, RetiredIndexesAreDropped) {
    db.exec("CREATE INDEX IX_tblStockHistory_ItemBatch ON tblStockHistory (ItemID, Batch)");
    db.exec("CREATE INDEX IX_tblStockHistory_RefId ON tblStockHistory (RefId)");
    schema::UpkeepResult r = schema::UpkeepShortStage(db);
    EXPECT_EQ(r.indexesDropped, 2);
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());

    db.exec("CREATE INDEX IX_tblStockHistory_RefId ON tblStockHistory (RefId)");
    r = schema::UpkeepLongStage(db);
    EXPECT_EQ(r.indexesDropped, 1);
    const schema::detail::Catalog cat = schema::detail::readCatalog(db);
    EXPECT_FALSE(cat.hasIndex("IX_tblStockHistory_ItemBatch"));
    EXPECT_FALSE(cat.hasIndex("IX_tblStockHistory_RefId"));
    EXPECT_TRUE(cat.hasIndex(isPg() ? "IX_tblStockHistory_ItemBatchQty" : "IX_tblStockHistory_ItemBatchQtyDateKind"));
    EXPECT_FALSE(schema::UpkeepLongStage(db).changedAnything());
}

// SQLite: two stock-ledger indexes merged into one. A database of the older
// layout gets the merged index at its next connection, before the two are
// dropped, and its look-ups of a batch's quantity keep working. PostgreSQL
// keeps the two.
TEST_P(SchemaUpkeepTest, MergedIndexesAreReplacedAtTheNextConnection) {
    if (isPg()) {
        const schema::detail::Catalog cat = schema::detail::readCatalog(db);
        EXPECT_TRUE(cat.hasIndex("IX_tblStockHistory_ItemBatchQty"));
        EXPECT_TRUE(cat.hasIndex("IX_tblStockHistory_ItemDate"));
        EXPECT_FALSE(cat.hasIndex("IX_tblStockHistory_ItemBatchQtyDateKind"));
        return;
    }
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
            "FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (1, ?, 'Purchase', 1, 7, 'B1', 10, 0, 0, 0, 0), "
            "(2, ?, 'Sales', 1, 7, 'B1', 0, 4, 0, 0, 0)",
            {QDate(2025, 4, 1), QDate(2025, 4, 2)});
    db.exec("DROP INDEX IX_tblStockHistory_ItemBatchQtyDateKind");
    db.exec("CREATE INDEX IX_tblStockHistory_ItemBatchQty ON tblStockHistory "
            "(ItemID, Batch, blnNonSaleable, QtyIN, QtyOut, FreeQtyIn, FreeQtyOut)");
    db.exec("CREATE INDEX IX_tblStockHistory_ItemDate ON tblStockHistory (ItemID, VchDate, QtyIN, QtyOut)");

    schema::UpkeepResult r = schema::UpkeepShortStage(db);
    EXPECT_EQ(r.indexesCreated, 1);
    EXPECT_EQ(r.indexesDropped, 2);
    schema::detail::Catalog cat = schema::detail::readCatalog(db);
    EXPECT_TRUE(cat.hasIndex("IX_tblStockHistory_ItemBatchQtyDateKind"));
    EXPECT_FALSE(cat.hasIndex("IX_tblStockHistory_ItemBatchQty"));
    EXPECT_FALSE(cat.hasIndex("IX_tblStockHistory_ItemDate"));
    const QString quantity = "SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE ItemID = 7 AND Batch = 'b1' "
                             "AND blnNonSaleable = 0";
    EXPECT_EQ(db.scalar(quantity).toDouble(), 6.0);
    QString plan;
    for (const db::Row& row : db.rows("EXPLAIN QUERY PLAN " + quantity)) plan += row["detail"].toString();
    EXPECT_TRUE(plan.contains("COVERING INDEX IX_tblStockHistory_ItemBatchQtyDateKind")) << plan.toStdString();
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());
    EXPECT_FALSE(schema::UpkeepLongStage(db).changedAnything());

    // the long stage builds it with the other indexes, then drops the older ones
    db.exec("DROP INDEX IX_tblStockHistory_ItemBatchQtyDateKind");
    db.exec("CREATE INDEX IX_tblStockHistory_ItemDate ON tblStockHistory (ItemID, VchDate, QtyIN, QtyOut)");
    r = schema::UpkeepLongStage(db);
    EXPECT_EQ(r.indexesCreated, 1);
    EXPECT_EQ(r.indexesDropped, 1);
    cat = schema::detail::readCatalog(db);
    EXPECT_TRUE(cat.hasIndex("IX_tblStockHistory_ItemBatchQtyDateKind"));
    EXPECT_FALSE(cat.hasIndex("IX_tblStockHistory_ItemDate"));
}

// SQLite: the merged stock-ledger index took the kind as its last column; a
// database with the index without it gets the wider one at its next
// connection, and a register's sums by kind read the index alone.
TEST_P(SchemaUpkeepTest, StockLedgerIndexWidenedByTheKind) {
    if (isPg()) return;
    db.exec("DROP INDEX IX_tblStockHistory_ItemBatchQtyDateKind");
    db.exec("CREATE INDEX IX_tblStockHistory_ItemBatchQtyDate ON tblStockHistory "
            "(ItemID, Batch, blnNonSaleable, QtyIN, QtyOut, FreeQtyIn, FreeQtyOut, VchDate)");
    const schema::UpkeepResult r = schema::UpkeepShortStage(db);
    EXPECT_EQ(r.indexesCreated, 1);
    EXPECT_EQ(r.indexesDropped, 1);
    const schema::detail::Catalog cat = schema::detail::readCatalog(db);
    EXPECT_TRUE(cat.hasIndex("IX_tblStockHistory_ItemBatchQtyDateKind"));
    EXPECT_FALSE(cat.hasIndex("IX_tblStockHistory_ItemBatchQtyDate"));
    QString plan;
    for (const db::Row& row : db.rows("EXPLAIN QUERY PLAN SELECT ItemID, SUM(CASE WHEN VchType IN ('Sales', 'Purchase') "
                                      "THEN QtyIN - QtyOut ELSE FreeQtyIn END) FROM tblStockHistory "
                                      "WHERE VchDate <= '2025-03-31' GROUP BY ItemID"))
        plan += row["detail"].toString();
    EXPECT_TRUE(plan.contains("COVERING INDEX IX_tblStockHistory_ItemBatchQtyDateKind")) << plan.toStdString();
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());
}

// Returns stored before each return line named its bill: at the next
// connection the column comes in, with its index, and the lines of a return
// that names its bill (a sales bill for a sales return, a purchase bill for
// a purchase return, of the party and holding the line's batch) name it; a
// return naming no bill keeps its lines unlinked.
TEST_P(SchemaUpkeepTest, StoredReturnLinesTakeTheBillTheirReturnNames) {
    db.exec("DROP INDEX IX_tblStockJournalDetail_RetInv");
    db.exec("ALTER TABLE tblStockJournalDetail DROP COLUMN RetInvID");
    // Sales bill 7 (No 12; bill 6 of that number cancelled) and purchase bill 8 (No 12 too).
    db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, LedgerId, Cancelled) VALUES "
            "(6, '12', ?, 'Sales', 300, 1), (7, '12', ?, 'Sales', 300, 0)",
            {QDate(2025, 4, 1), QDate(2025, 4, 2)});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Batch) VALUES (1, 6, 1, 5, 'B1'), (1, 7, 1, 5, 'B1')");
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (8, '12', ?, 'Purchase', 400)",
            {QDate(2025, 4, 1)});
    db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Batch) VALUES (1, 8, 1, 9, 'P1')");
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, LedgerID, RetInvNo) VALUES "
            "(1, '1', 'Sales Return', 300, '12'), (2, '2', 'Sales Return', 300, ''), "
            "(3, '1', 'Purchase Return', 400, '12')");
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, QtyOut) VALUES "
            "(1, 1, 1, 'b1', 2, 0), (2, 1, 1, 'B1', 1, 0), (3, 1, 1, 'P1', 0, 3)");
    const schema::UpkeepResult r = schema::UpkeepShortStage(db);
    EXPECT_EQ(r.columnsAdded, 1);
    EXPECT_EQ(r.indexesCreated, 1);
    EXPECT_TRUE(schema::detail::readCatalog(db).hasIndex("IX_tblStockJournalDetail_RetInv"));
    QStringList links;
    for (const db::Row& row : db.rows("SELECT VchID, RetInvID FROM tblStockJournalDetail ORDER BY VchID"))
        links << row[0].toString() + "|" + (row[1].isNull() ? QString("-") : row[1].toString());
    EXPECT_EQ(links, (QStringList{"1|7", "2|-", "3|8"}));
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());
}

TEST_P(SchemaUpkeepTest, ShortStageMendsItsOwnObjects) {
    db.dialect().dropViewIfExists(db, "purchasehsn");
    db.dialect().dropTableIfExists(db, "tblVoucherType");
    schema::UpkeepResult r = schema::UpkeepShortStage(db);
    EXPECT_EQ(r.tablesCreated, 1);
    EXPECT_EQ(r.viewsCreated, 8);
    EXPECT_TRUE(db.dialect().viewExists(db, "purchasehsn"));
    EXPECT_TRUE(db.dialect().tableExists(db, "tblVoucherType"));

    // a changed definition of the views (a newer program) is picked up at the next connection
    db.exec("UPDATE tblAppSettings SET ValueName = 'older' WHERE KeyName = ?", {schema::kViewsVersionKey});
    r = schema::UpkeepShortStage(db);
    EXPECT_EQ(r.viewsCreated, 8);
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());

    // a view a window builds on top of the layout's views does not stop the upkeep
    db.exec("CREATE VIEW VwOrder AS SELECT ItemID, SUM(QOH) AS QOH FROM VwStockQty GROUP BY ItemID");
    db.exec("UPDATE tblAppSettings SET ValueName = 'older' WHERE KeyName = ?", {schema::kViewsVersionKey});
    EXPECT_NO_THROW(r = schema::UpkeepShortStage(db));
    EXPECT_EQ(r.viewsCreated, 8);
    EXPECT_NO_THROW(db.rows("SELECT * FROM VwStockQty"));
}

// A server database this process has found in place is not read again at its
// next connection; a view dropped through the program, or the database made
// anew under its name (a restore of an older copy) without it, is mended at
// the next connection all the same.
TEST_P(SchemaUpkeepTest, ShortStageChecksAKnownDatabaseOnce) {
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());
    db::Database next = server->open(dbName);
    db::resetStatementCounts(next);
    EXPECT_FALSE(schema::UpkeepShortStage(next).changedAnything());
    if (isPg()) {
        EXPECT_LE(db::statementCounts(next).total(), 2);   // the database's identity, no catalog read
    }
    next.exec("DROP VIEW purchasehsn");
    next.close();
    db::Database third = server->open(dbName);
    EXPECT_EQ(schema::UpkeepShortStage(third).viewsCreated, 8);
    third.close();

    // An older copy without the view, restored under the name of a database
    // found in place before.
    const QString older = extraDb("vktolder").name();
    {
        db::Database o = testsupport::freshCompanyDb(*server, older);
        o.exec("DROP VIEW purchasehsn");
        o.close();
    }
    const QString name = extraDb("vktknown").name();
    {
        db::Database known = testsupport::freshCompanyDb(*server, name);
        EXPECT_FALSE(schema::UpkeepShortStage(known).changedAnything());
        known.close();
    }
    server->drop(name);
    server->copy(older, name);
    db::Database restored = server->open(name);
    EXPECT_EQ(schema::UpkeepShortStage(restored).viewsCreated, 8);
    EXPECT_TRUE(restored.dialect().viewExists(restored, "purchasehsn"));
    restored.close();
}

TEST_P(SchemaUpkeepTest, StartupDatabase) {
    db::Database s = extraDb("vkstart");
    schema::buildStartupSchema(s);
    const QStringList cols = s.dialect().columns(s, "tblCompany");
    for (const char* c : {"CompanyID", "CompanyCode", "CompanyName", "Application", "ApplicationID",
                          "FyStartDate", "FyEndDate", "ACTIVE", "clientID"})
        EXPECT_TRUE(cols.contains(c, Qt::CaseInsensitive)) << c;
    s.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, ACTIVE) "
           "VALUES (6, 'VarnokDemo', 'Demo Company', 'Varnok36', 6, '1')");
    EXPECT_NO_THROW(schema::buildStartupSchema(s));   // a second run keeps the rows
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM tblCompany").toInt(), 1);
    EXPECT_THROW(s.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName) VALUES (7, 'varnokdemo', 'Other')"),
                 db::DbError);
    EXPECT_THROW(s.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName) VALUES (6, 'X1', 'Other')"),
                 db::DbError);
}

// A column dropped by hand is found by the next stage 1 (a database this
// process knew before is checked in full once a statement met the missing
// object), and the upkeep's stage 2 puts it back though its registry marker
// says it has run. A database brought up to date is complete.
TEST_P(SchemaUpkeepTest, AColumnDroppedByHandIsPutBackThoughTheMarkerIsSet) {
    EXPECT_FALSE(schema::UpkeepShortStage(db).layoutIncomplete);
    const QString app = dbName;
    schema::databaseupdation(db, app);
    ASSERT_TRUE(schema::updateInfoDone(app));
    db::Database next = server->open(dbName);
    EXPECT_FALSE(schema::UpkeepShortStage(next).changedAnything());   // known now (on a server: not read again)
    QSqlQuery outside(db.qdb());
    ASSERT_TRUE(outside.exec("ALTER TABLE tblCategories DROP COLUMN CessPer")) << outside.lastError().text().toStdString();
    EXPECT_THROW(next.rows("SELECT CessPer FROM tblCategories"), db::MissingObject);
    const schema::UpkeepResult r = schema::databaseupdation(next, app);
    EXPECT_TRUE(r.layoutIncomplete);
    EXPECT_EQ(r.columnsAdded, 1);
    EXPECT_TRUE(db.dialect().columnExists(db, "tblCategories", "CessPer"));
    EXPECT_FALSE(schema::UpkeepShortStage(next).layoutIncomplete);
    next.close();
}

// A layout version written with a decimal part ("2.0", as another program may
// write it) is read by its number: a newer layout is refused and left as it
// is, never taken for none and overwritten; a part beyond a whole version
// counts as the next one.
TEST_P(SchemaUpkeepTest, ALayoutVersionWithADecimalPartIsReadByItsNumber) {
    const int v = schema::kLayoutVersion;
    const struct {
        QString stored;
        int read;
    } cases[] = {{QString::number(v + 1) + ".0", v + 1}, {" " + QString::number(v + 1) + " ", v + 1},
                 {QString::number(v) + ".5", v + 1},       {QString::number(v) + ".0", v},
                 {QString::number(v) + ".", v},            {"", 0},
                 {"none", 0},                              {"-3", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(schema::layoutStampOf(c.stored, "9.2.0").version, c.read) << c.stored.toStdString();
    for (const QString& newer : {QString::number(v + 1) + ".0", QString::number(v) + ".5"}) {
        SCOPED_TRACE(newer.toStdString());
        schema::detail::writeAppSetting(db, schema::kLayoutVersionKey, newer);
        db::forgetLayout(server->config(), dbName);
        EXPECT_THROW(schema::UpkeepShortStage(db), schema::NewerLayout);
        EXPECT_THROW(schema::databaseupdation(db, dbName), schema::NewerLayout);
        EXPECT_EQ(db::toText(db.scalar("SELECT ValueName FROM tblAppSettings WHERE KeyName = ?",
                                       {QLatin1String(schema::kLayoutVersionKey)})),
                  newer);
    }
    schema::detail::writeAppSetting(db, schema::kLayoutVersionKey, QString::number(v) + ".0");
    EXPECT_NO_THROW(schema::UpkeepShortStage(db));
}

VARNOK_DB_TEST(SchemaUpkeepTest);

} // namespace

// Batch rows kept by an older program left the free goods out of their
// quantity: the upkeep sets them once to the batch's stock-ledger balance and
// leaves the rows already right alone; later runs change nothing.
TEST_P(SchemaUpkeepTest, BatchQuantitiesTakeTheirFreeGoodsOnce) {
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Qty) VALUES (1, 1, 'B1', 100), (2, 1, 'B2', 7), "
            "(3, 2, 'B3', 4)");
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
            "FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES "
            "(1, ?, 'Purchase', 1, 1, 'B1', 110, 0, 10, 0, 0), (2, ?, 'Sales', 1, 1, 'B1', 0, 6, 0, 1, 0), "
            "(3, ?, 'Purchase', 2, 1, 'B2', 7, 0, 0, 0, 0)",
            {QDate(2025, 4, 1), QDate(2025, 4, 2), QDate(2025, 4, 1)});
    db.exec("UPDATE tblStock SET Qty = 95 WHERE StockId = 1");   // 100 in, 5 sold, free goods left out
    db.exec("DELETE FROM tblAppSettings WHERE KeyName = ?", {QStringLiteral("BATCHQTYWITHFREE")});

    EXPECT_TRUE(schema::UpkeepLongStage(db).changedAnything());
    const auto qty = [&](int id) { return db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE StockId = ?", {id})); };
    EXPECT_DOUBLE_EQ(qty(1), 104);   // the stock ledger's 110 - 6
    EXPECT_DOUBLE_EQ(qty(2), 7);
    EXPECT_DOUBLE_EQ(qty(3), 0);     // no stock-ledger row: nothing on hand

    // Once only: a later change of the batch row is not repaired again.
    db.exec("UPDATE tblStock SET Qty = 50 WHERE StockId = 2");
    EXPECT_FALSE(schema::UpkeepLongStage(db).changedAnything());
    EXPECT_DOUBLE_EQ(qty(2), 50);
}
