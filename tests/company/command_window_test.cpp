// The command window: the query box's one-statement and read-only rules, and
// the item repairs behind the administrator's own password.
#include "CompanyFixture.h"

#include "company/ItemRepairs.h"
#include "company/QueryBox.h"
#include "company/StockRepairs.h"
#include "company/frmCommandWindow.h"
#include "support/ReaderRoleLock.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QElapsedTimer>
#include <optional>
#include <vector>

using namespace company;

// Checks the sorting of a text before it is run. A semicolon separates statements only outside
// quotes and comments, one at the end is allowed, and a comment in front does not hide the first
// word.
TEST(QueryBoxClassify, OneStatementAndItsKind)
{
    using K = querybox::Kind;
    // "with ... delete" counts as a Query here although it would change data. classify does not
    // stop it; the read-only run in execute does, as the next test shows, so neither rule is
    // enough without the other.
    const struct {
        const char* text;
        K kind;
    } cases[] = {
        {"select LastUpdated from t", K::Query},
        {"  SELECT 1 ;  ", K::Query},
        {"-- the count\nselect count(*) from t", K::Query},
        {"with x as (select 1) delete from t", K::Query},
        {"select 1; delete from t", K::Refused},
        {"select ';' from t /* ; */", K::Query},
        {"update t set a = 'x;y'", K::Change},
        {"delete from t", K::Change},
        {"DROP TABLE t", K::Structure},
        {"begin", K::Refused},
        {"PRAGMA query_only = OFF", K::Refused},
        {"  ;  ", K::Empty},
        {"", K::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(querybox::classify(QString::fromUtf8(c.text)).kind, c.kind);
    }
    // A refused text also carries the reason, which execute hands on as its message.
    EXPECT_EQ(querybox::classify("select 1; delete from t").refusal, querybox::oneStatementText());
}

// Adds a small table t to the company database. The query box tests read and change it, while the
// repair tests leave it alone and fill the item and stock tables themselves.
class CommandWindowTest : public CompanyTest {
protected:
    void SetUp() override
    {
        // Taken before the base SetUp makes the database and held by the optional member until the
        // fixture is destroyed, which is after TearDown. On the other backend the optional stays
        // empty.
        if (isPg())
            roleLock.emplace(testsupport::ReaderRoleLock::Shared);
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        // ddl replaces {INT} and {TEXT} with the backend's own types. The column name LastUpdated
        // holds the word "update", so a check that merely searched the text for it would mistake a
        // select for a change.
        db.exec(db.dialect().ddl("CREATE TABLE t (a {INT}, LastUpdated {TEXT})"));
        db.exec("INSERT INTO t (a, LastUpdated) VALUES (1, 'x'), (2, 'y'), (3, 'z')");
    }
    // The sum starts at 1 + 2 + 3 = 6, and each update that is kept adds 3 × 10.
    qint64 sumA() { return db::toInt(db.scalar("SELECT SUM(a) FROM t")); }
    std::optional<testsupport::ReaderRoleLock> roleLock;
};

TEST_P(CommandWindowTest, QueriesRunReadOnlyAndChangesAreConfirmed)
{
    // A query, whatever words it holds.
    auto out = querybox::execute(db, "select LastUpdated from t order by a");
    // An assertion that stops the test, because the next line reads the first row and must not do
    // so on an empty result.
    ASSERT_EQ(out.rows.size(), 3u);
    EXPECT_EQ(db::toText(out.rows[0][0]), "x");
    // A WITH that would delete: refused by the read-only run.
    out = querybox::execute(db, "with x as (select 1) delete from t");
    // The statement passes classify as a query and fails only when it is run. The error comes back
    // as a message, not as an exception, and the three rows are still there.
    EXPECT_FALSE(out.ran);
    EXPECT_FALSE(out.message.isEmpty());
    EXPECT_EQ(count("t"), 3);
    // Two statements: refused, nothing runs.
    out = querybox::execute(db, "select 1; delete from t");
    EXPECT_EQ(out.message, querybox::oneStatementText());
    EXPECT_EQ(count("t"), 3);

    // A 3-row update answered No: unchanged; Yes: kept and logged.
    const QString update = "update t set a = a + 10";
    // No comes first on purpose: had its change been kept, the second round would end at 66
    // instead of 36.
    for (int answer : {int(ui::No), int(ui::Yes)}) {
        prompts->expect(querybox::confirmText(update), ui::Yes);
        // The question names the number of rows, 3, so the statement has already run when it is
        // asked, and the answer decides whether it is committed.
        prompts->expect(querybox::affectText(3), answer);
        out = querybox::execute(db, update);
        EXPECT_EQ(out.committed, answer == ui::Yes);
    }
    EXPECT_EQ(sumA(), 36);
    // Two rounds but one log row: the update that was answered No leaves no entry.
    EXPECT_EQ(count("tbluserLogs", "Action LIKE ?", {"Command Window: update t%"}), 1);

    // No rows: rolled back and told.
    prompts->expect(querybox::confirmText("delete from t where a = 99"), ui::Yes);
    // With no row affected there is nothing to decide, so only the first question is queued and
    // the second is not expected.
    out = querybox::execute(db, "delete from t where a = 99");
    EXPECT_EQ(out.message, querybox::noChangesText());
    // A failing statement changes nothing.
    prompts->expect("update nosuch", ui::Yes);
    out = querybox::execute(db, "update nosuch set a = 1");
    EXPECT_FALSE(out.committed);
    EXPECT_FALSE(out.message.isEmpty());

    // A structure change is kept only after its own question.
    const QString create = db.dialect().ddl("CREATE TABLE t2 (b {INT})");
    // The No round must really remove t2, or the same CREATE TABLE would fail in the Yes round
    // because the table was already there.
    for (int answer : {int(ui::No), int(ui::Yes)}) {
        prompts->expect("CREATE TABLE t2", ui::Yes);
        prompts->expect(querybox::structureText(), answer);
        querybox::execute(db, create);
        EXPECT_EQ(db.dialect().tableExists(db, "t2"), answer == ui::Yes);
    }
    EXPECT_TRUE(prompts->wasShown(querybox::structureDoneText()));
}

TEST_P(CommandWindowTest, ItemRepairsSpareWhatIsInUse)
{
    for (qint64 i : {1, 2, 3, 4, 5, 6})
        addItem(i);
    db.exec("UPDATE tblItemMaster SET ROL = 7");
    // Each item from 1 to 4 is held by a different table: item 1 by a sale, 2 by a price list, 3
    // by an order and 4 by a purchase. Items 5 and 6 have no reference and are the two that go.
    addSalesLine(1, 1, 1, "B", 1, 0, 10);
    db.exec("INSERT INTO tblPriceList (PLID, PriceList, ItemID) VALUES (1, 'Retail', 2)");
    db.exec("INSERT INTO tblOrderItem (InvID, ItemId, Qty) VALUES (1, 3, 1)");
    addPurchaseLine(1, 1, 4, "P", 6, 3);
    EXPECT_EQ(itemrepairs::deleteUnusedItems(db), 2);   // items 5 and 6
    EXPECT_EQ(count("tblItemMaster", "ItemID IN (1, 2, 3, 4)"), 4);

    // Reorder levels: the purchased item only.
    EXPECT_EQ(itemrepairs::fixReorderLevels(db, 3), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT ROL FROM tblItemMaster WHERE ItemID = 4")), 3);
    // Item 1 was sold but never purchased, so it keeps the 7 that all items were given above.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT ROL FROM tblItemMaster WHERE ItemID = 1")), 7);
    EXPECT_EQ(itemrepairs::fixReorderLevels(db, 0), 0);

    // Flood cess by the GST rates.
    const struct {
        // Items 1 and 3 reach 12 percent, one through IGST and the other as 6 + 6, and get a cess
        // of 1. Items 2 and 4 come to 5 percent, as 5 and as 2.5 + 2.5, and get 0.
        qint64 item;
        double igst, cgst, sgst, cess;
    } rates[] = {{1, 12, 0, 0, 1}, {2, 5, 0, 0, 0}, {3, 0, 6, 6, 1}, {4, 0, 2.5, 2.5, 0}};
    // All items start with a cess of 5, so the expected 0 proves that the low rates are reset and
    // not just passed over.
    for (const auto& r : rates)
        db.exec("UPDATE tblItemMaster SET IgstTaxper = ?, cgstTaxper = ?, sgsttAXPER = ?, floodcessPer = 5 "
                "WHERE ItemID = ?",
                {r.igst, r.cgst, r.sgst, r.item});
    const auto f = itemrepairs::setFloodCess(db);
    // The two results count the items given the cess by each route, 1 and 3. The two set to 0 are
    // not in them.
    EXPECT_EQ(f.byIgst, 1);
    EXPECT_EQ(f.byCgstSgst, 1);
    for (const auto& r : rates)
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT floodcessPer FROM tblItemMaster WHERE ItemID = ?", {r.item})),
                         r.cess)
            << r.item;
}

TEST_P(CommandWindowTest, ZeroPurchaseRatesAreFilledOnlyWhereARateIsKnown)
{
    const auto batch = [&](qint64 id, qint64 item, const char* b, double prate, double srate) {
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Prate, SRate, Mrp) VALUES (?, ?, ?, ?, ?, 0)",
                {id, item, QString::fromLatin1(b), prate, srate});
    };
    // Batch 1 has no rate, but B2 of the same item has 5. Batches 3 and 4 are the only ones of
    // their items, so there is no rate to take over.
    batch(1, 1, "B1", 0, 0);
    batch(2, 1, "B2", 5, 9);
    batch(3, 2, "C1", 0, 4);
    batch(4, 3, "D1", 0, 4);
    const auto prate = [&](qint64 id) {
        return db.scalar("SELECT Prate FROM tblStock WHERE StockId = ?", {id});
    };
    EXPECT_EQ(stockrepairs::fillZeroPurchaseRates(db), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(prate(1)), 5);
    // Only the purchase rate is filled: the sales rate stays 0 although B2 has 9.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SRate FROM tblStock WHERE StockId = 1")), 0);

    addPurchaseLine(1, 1, 2, "C1", 1, 0);
    // There is no WHERE because the line just added is the only purchase line this test makes.
    db.exec("UPDATE tblPurchaseItem SET Prate = 7");
    EXPECT_EQ(stockrepairs::purchaseRatesFromPurchases(db), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(prate(3)), 7);
    // A subquery that finds no purchase gives null, so an update that took its result for every
    // batch would empty this rate.
    EXPECT_FALSE(prate(4).isNull());   // never purchased: kept, not emptied
    EXPECT_DOUBLE_EQ(db::toDouble(prate(4)), 0);

    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
            "PvalueIN, PvalueOut) VALUES (1, ?, 'Purchase', 1, 2, 'C1', 2, 0, 0, 0)",
            {QDate(2024, 5, 2)});
    stockrepairs::fillPurchaseValues(db);
    // Quantity in times the purchase rate: 2 × 7 = 14. Nothing went out, so the other value stays
    // 0.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PvalueIN FROM tblStockHistory WHERE StockHisId = 1")), 14);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PvalueOut FROM tblStockHistory WHERE StockHisId = 1")), 0);
}

TEST_P(CommandWindowTest, WindowAsksForTheOwnPasswordBeforeAChange)
{
    addItem(1);
    auto* w = new frmCommandWindow;
    EXPECT_EQ(w->windowTitle(), "Command Window");
    // Creating the window is enough to make it known to the shell; it has not been shown.
    ASSERT_TRUE(shell::hasWindow("frmCommandWindow"));
    // A wrong password: nothing deleted.
    prompts->expectInput("Unused Items", "wrong");
    EXPECT_FALSE(w->Command7_Click());
    EXPECT_EQ(count("tblItemMaster", "ItemID = 1"), 1);
    prompts->expectInput("Unused Items", kPassword);
    // Item 1 is in no other table, so it counts as unused. The wrong password above is what saved
    // it the first time.
    EXPECT_TRUE(w->Command7_Click());
    EXPECT_TRUE(prompts->wasShown("1 Items Deleted"));

    // The query box fills its grid from a query without asking anything.
    w->findChild<QPlainTextEdit*>("txtSql")->setPlainText("select a, LastUpdated from t order by a");
    EXPECT_TRUE(w->cmdSQL_Click());
    auto* grid = w->findChild<QTableWidget*>("lvwHistory");
    EXPECT_EQ(grid->rowCount(), 3);
    // Rows and columns count from 0, so this is LastUpdated of the third row, where a is 3.
    EXPECT_EQ(grid->item(2, 1)->text(), "z");
    // A change needs the password first.
    w->findChild<QPlainTextEdit*>("txtSql")->setPlainText("delete from t");
    // The password comes before the confirming question: a wrong one ends the click, so no further
    // prompt is queued.
    prompts->expectInput("changes the data", "wrong");
    EXPECT_FALSE(w->cmdSQL_Click());
    EXPECT_EQ(count("t"), 3);

    // Flood cess outside Kerala, answered No: refused, the settings' state kept.
    prompts->expect("update flood cess", ui::No);
    EXPECT_FALSE(w->cmdkeralafloodcess_Click());
    EXPECT_TRUE(prompts->wasShown("It is applicable for kerala only"));
    // The refusal must not leave another state in the global settings, which other code reads too.
    EXPECT_EQ(gSettings().gStateCode, 0);
    delete w;
}

// A query of very wide values fills the grid at once: the rows stop at the
// byte limit (bytes counted as the text they are shown as), and a cell shows
// the start of its value and the size of the whole, not all of it.
TEST_P(CommandWindowTest, WideValuesAreShownAtOnceByTheirStart)
{
    // One query, the number of rows that fit within the byte limit, and the note expected at the
    // end of each wide cell.
    struct Case {
        QString sql;
        size_t rows;
        QString tail;
    };
    std::vector<Case> cases;
    // Each backend has its own way to make wide values. In full the results would be huge, 40 × 10
    // million characters here and 10,000 rows in the other branch, so reading must stop at the
    // limit and not after the last row.
    if (isPg()) {
        cases.push_back({"SELECT n, repeat('x', 10000000) AS v FROM generate_series(1, 40) AS n", 3,
                         "… (10,000,000 characters)"});
    } else {
        const QString many = "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 10000) ";
        // QString keeps two bytes for a character here, so a row takes about 20 MB: three make 60
        // MB, and a fourth would pass 64 MB. The blob below needs about 40 MB as text, so a second
        // row no longer fits.
        cases.push_back({many + "SELECT n, printf('%.*c', 10000000, 'x') AS v FROM k", 3, "… (10,000,000 characters)"});
        // 20 MB of bytes, shown as 20 million characters: one row within 64 MB.
        cases.push_back({many + "SELECT n, zeroblob(20000000) AS v FROM k", 1, "… (20,000,000 bytes)"});
    }
    auto* w = new frmCommandWindow;
    auto* grid = w->findChild<QTableWidget*>("lvwHistory");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // Clears the messages of the case before, so that last() below can only be one from this
        // query.
        prompts->clear();
        w->findChild<QPlainTextEdit*>("txtSql")->setPlainText(c.sql);
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(w->cmdSQL_Click());
        EXPECT_LT(took.elapsed(), 15000);
        ASSERT_EQ(size_t(grid->rowCount()), c.rows);
        EXPECT_EQ(prompts->last(), querybox::tooManyBytesText(db::QueryLimits{}.bytes, int(c.rows)));
        for (int r = 0; r < grid->rowCount(); ++r) {
            EXPECT_EQ(grid->item(r, 0)->text(), QString::number(r + 1));
            const QString v = grid->item(r, 1)->text();
            // The length does not depend on the value: a fixed number of characters, then the note
            // with the full size.
            EXPECT_EQ(v.size(), querybox::kShownCharacters + c.tail.size());
            EXPECT_TRUE(v.endsWith(c.tail)) << v.right(40).toStdString();
        }
        // A wide value must not stretch its column past half the visible grid, or past 200 pixels
        // where half the grid is less.
        EXPECT_LE(grid->columnWidth(1), std::max(200, grid->viewport()->width() / 2));
    }
    // A short value is shown whole.
    EXPECT_EQ(querybox::shownText(QString(querybox::kShownCharacters, 'y')), QString(querybox::kShownCharacters, 'y'));
    EXPECT_EQ(querybox::shownText(QByteArray("abc")), "abc");
    delete w;
}

VARNOK_DB_TEST(CommandWindowTest);
