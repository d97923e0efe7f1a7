// Physical stock: counts by rack or item, the differences posted, racks moved.
#include "StockFixture.h"

#include "stock/PhysicalStock.h"
#include "core/document/Outcome.h"
#include "stock/StockJournal.h"
#include "support/ScriptedPrompter.h"
#include "support/WorkerProcess.h"

#include <QProcess>

using namespace stock;

class PhysicalStockTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gBlnAdmin = true;
        gLogin().gUserName = "ADMIN";
        addItem(1, "A1");
        addItem(2, "B2");
        addItem(3, "C3");
        db.exec("UPDATE tblItemMaster SET Rack = 'R1' WHERE ItemID IN (1, 2)");
        db.exec("UPDATE tblItemMaster SET Rack = 'R2' WHERE ItemID = 3");
        addBatch(1, 1, "X1", 10.24);
        addBatch(2, 1, "X2", 30);
        addBatch(3, 2, "", 5);
        addBatch(4, 3, "Z1", 8);
    }
    void TearDown() override
    {
        gLogin().gBlnAdmin = false;
        StockDbTest::TearDown();
    }
    // The store as the window drives it: its questions asked through the prompt layer.
    struct AskingStore : PhysicalStockStore {
        using PhysicalStockStore::PhysicalStockStore;
        SaveOutcome save(PhysicalVoucher& v)
        {
            return document::askThrough([&](const document::Answers& a) { return saveAsked(v, a); });
        }
    };
    AskingStore pstore() { return AskingStore(db); }
    PhysicalVoucher count(const QString& rack, std::initializer_list<std::pair<int, QString>> actuals)
    {
        PhysicalVoucher v;
        v.vchNo = "77";
        v.vchDate = QDate(2025, 4, 10);
        v.rack = rack;
        v.lines = pstore().rackLines(rack);
        for (size_t i = 0; i < v.lines.size(); ++i) v.lines[i].set(PColNo, QString::number(i + 1));
        for (const auto& a : actuals) physicalTyped(v.lines[size_t(a.first)], PColActual, a.second, "#0.00");
        return v;
    }
    QStringList logLines() { return rowsAsText("SELECT Action FROM tbluserLogs ORDER BY Action"); }
    using StockDbTest::count;
};
VARNOK_DB_TEST(PhysicalStockTest);

TEST_P(PhysicalStockTest, RackListsEveryBatchByItemThenLargestStock)
{
    const auto lines = pstore().rackLines("R1");
    QStringList got;
    for (const auto& l : lines) got << l.at(PColItem) + "|" + l.at(PColBatch) + "|" + l.at(PColQty);
    EXPECT_EQ(got, QStringList({"Item A1|X2|30", "Item A1|X1|10.24", "Item B2|-|5"}));
    EXPECT_EQ(pstore().itemLines(3).size(), 1u);
    EXPECT_EQ(pstore().itemRack(3), "R2");
    EXPECT_EQ(pstore().racks(), QStringList({"R1", "R2"}));
}

TEST_P(PhysicalStockTest, OnlyDifferencesAreSavedAndPostedExactly)
{
    gSettings().gQtyFormat = "#0";
    PhysicalVoucher v = count("R1", {{1, "10"}, {2, "7"}});   // X1 10.24 -> 10, "-" 5 -> 7
    EXPECT_EQ(v.lines[1].at(PColDiff), "-0.2");               // shown to one decimal
    const auto out = pstore().save(v);
    ASSERT_TRUE(out.saved) << prompts->last().toStdString();
    EXPECT_EQ(v.vchNo, "1");   // the kind's next number, not the one typed
    // Each count against the stock on hand at save: the "-" batch of the
    // fixture has a batch row of 5 but no stock-ledger rows, so it had none.
    EXPECT_EQ(rowsAsText("SELECT SlNo, Batch, QOH, Actual, QtyIN, QtyOut FROM tblStockJournalDetail ORDER BY SlNo"),
              QStringList({"2|X1|10.24|10|0|0.24", "3|-|0|7|7|0"}));
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 10);
    EXPECT_DOUBLE_EQ(batchQty(1, "X1"), 10);
    EXPECT_DOUBLE_EQ(qoh(2, "-"), 7);   // a batch without code is posted as "-"
    EXPECT_DOUBLE_EQ(qoh(1, "X2"), 30);
    EXPECT_EQ(rowsAsText("SELECT VchType, LedgerID, TaxType, Rack FROM tblStockJournal"),
              QStringList({"Physical Stock|101|<None>|R1"}));
    // the count leaves the batch's manufacturing date alone
    EXPECT_EQ(db::toDate(db.scalar("SELECT MfgDate FROM tblStock WHERE StockId = 1")), QDate(2024, 1, 1));
    EXPECT_EQ(logLines(), QStringList({"New Physical Stock with VoucherNo : 1  created"}));

    // re-save after the question, then delete
    auto r = pstore().load(v.vchId);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->lines.size(), 2u);
    EXPECT_EQ(r->lines[0].at(PColItem), "A1");   // reopened: item codes
    EXPECT_EQ(r->lines[0].at(PColNo), "2");
    physicalTyped(r->lines[1], PColActual, "9", "#0.00");
    prompts->expect("You are trying to update a Physical stock Voucher", ui::Yes);
    ASSERT_TRUE(pstore().save(*r).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(qoh(2, "-"), 9);
    EXPECT_DOUBLE_EQ(batchQty(2, "-"), 9);
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 10);
    EXPECT_TRUE(logLines().contains("Existing Physical Stock with VoucherNo : 1 Updated"));

    prompts->expect("You are trying to update a Physical stock Voucher", ui::No);
    auto again = *pstore().load(v.vchId);
    const QStringList before = snapshot();
    EXPECT_FALSE(pstore().save(again).saved);
    EXPECT_EQ(snapshot(), before);

    ASSERT_TRUE(pstore().deleteEntry(*pstore().load(v.vchId)));
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 10.24);
    EXPECT_DOUBLE_EQ(batchQty(1, "X1"), 10.24);
    EXPECT_DOUBLE_EQ(batchQty(2, "-"), 0);
    EXPECT_TRUE(logLines().contains("Deleted Physical Stock with VoucherNo : 1"));
}

TEST_P(PhysicalStockTest, RefusedCountsChangeNothing)
{
    const QStringList before = snapshot();
    PhysicalVoucher same = count("R1", {});
    auto o = pstore().save(same);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.refusal.message, "Please enter items to save the voucher");

    PhysicalVoucher blank = count("R1", {{2, "9"}});
    blank.lines[2].set(PColBatch, " ");
    o = pstore().save(blank);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.refusal.message, "Batch is not entered properly. Please enter '-' as batch. if no batch available.");

    gLogin().gBlnAdmin = false;
    PhysicalVoucher v = count("R1", {{0, "1"}});
    EXPECT_FALSE(pstore().save(v).saved);
    EXPECT_EQ(prompts->last(), "Permission Denied");
    EXPECT_EQ(snapshot(), before);

    gLogin().gBlnAdmin = true;
    ASSERT_TRUE(pstore().save(v).saved);
    const QStringList saved = snapshot();
    gLogin().gBlnAdmin = false;
    EXPECT_FALSE(pstore().deleteEntry(v));
    EXPECT_EQ(prompts->last(), "Permission Denied");
    gLogin().gBlnAdmin = true;
    gLogin().gAccessLevel = "ÜDELETEÜ";
    EXPECT_FALSE(pstore().deleteEntry(v));
    EXPECT_EQ(prompts->last(), "User Permission denied for Deletion.");
    EXPECT_EQ(snapshot(), saved);
}

TEST_P(PhysicalStockTest, RackChangeGoesWithTheSaveOrAloneAfterTheQuestion)
{
    // with differences: written in the save's transaction
    PhysicalVoucher v;
    v.vchNo = "1";
    v.vchDate = QDate(2025, 4, 10);
    v.lines = pstore().itemLines(3);
    physicalTyped(v.lines[0], PColActual, "6", "#0.00");
    v.rackChange = RackChange{3, "Item C3", "R9"};
    // a failing save leaves the rack as it was
    PhysicalVoucher bad = v;
    bad.lines[0].set(PColPRate, "abc");
    EXPECT_FALSE(pstore().save(bad).saved);
    EXPECT_EQ(pstore().itemRack(3), "R2");
    ASSERT_TRUE(pstore().save(v).saved);
    EXPECT_EQ(pstore().itemRack(3), "R9");
    EXPECT_DOUBLE_EQ(qoh(3, "Z1"), 6);

    // without differences: asked, No leaves it, Yes saves the rack alone
    PhysicalVoucher none;
    none.vchNo = "2";
    none.vchDate = QDate(2025, 4, 10);
    none.lines = pstore().itemLines(3);
    none.rackChange = RackChange{3, "Item C3", "R5"};
    prompts->expect("Update the rack of Item C3 to R5?", ui::No);
    EXPECT_FALSE(pstore().save(none).saved);
    EXPECT_TRUE(none.rackChange);
    EXPECT_EQ(pstore().itemRack(3), "R9");
    prompts->expect("Update the rack of Item C3 to R5?", ui::Yes);
    const auto out = pstore().save(none);
    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(none.rackChange);
    EXPECT_EQ(pstore().itemRack(3), "R5");
    EXPECT_EQ(count("tblStockJournal"), 1);
}

TEST_P(PhysicalStockTest, TransferMovesEveryListedItem)
{
    std::vector<qint64> ids;
    for (const auto& l : pstore().rackLines("R1")) ids.push_back(l.itemId);
    ASSERT_TRUE(pstore().transfer(ids, " R7 "));
    EXPECT_EQ(rowsAsText("SELECT ItemID, Rack FROM tblItemMaster ORDER BY ItemID"),
              QStringList({"1|R7", "2|R7", "3|R2"}));
}

// Two workstations counting at once: every count is stored under an id and a
// number of its own, and each posts exactly its own difference.
TEST_P(PhysicalStockTest, TwoWorkstationsCountingAtOnceTakeNoIdOrNumberTwice)
{
    const int perWorker = isPg() ? 60 : 25;
    QList<QProcess*> workers;
    for (int w = 1; w <= 2; ++w)
        workers << testsupport::startWorker("PhysicalWorker.Count", dbName,
                                            isPg() ? QString() : server->config().sqliteFolder(), w, perWorker);
    testsupport::finishWorkers(workers, 600000);
    const int counts = 2 * perWorker;
    EXPECT_EQ(count("tblStockJournal"), counts);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT VchID) FROM tblStockJournal")), counts);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT VchNo) FROM tblStockJournal")), counts);
    EXPECT_EQ(count("tblStockJournalDetail"), counts);
    // Each count found one fewer of Z1 than on hand when it read the rack, and
    // is applied to the stock on hand at its save: the books move by the sum
    // of the differences posted and end at the count saved last.
    const double in = db::toDouble(db.scalar("SELECT SUM(QtyIN) FROM tblStockJournalDetail"));
    const double out = db::toDouble(db.scalar("SELECT SUM(QtyOut) FROM tblStockJournalDetail"));
    EXPECT_NEAR(qoh(3, "Z1"), 8 + in - out, 1e-6);
    EXPECT_NEAR(qoh(3, "Z1"),
                db::toDouble(db.scalar("SELECT Actual FROM tblStockJournalDetail WHERE VchID = "
                                       "(SELECT MAX(VchID) FROM tblStockJournal)")),
                1e-6);
    EXPECT_NEAR(batchQty(3, "Z1"), qoh(3, "Z1"), 1e-6);
}

namespace {

class PhysicalWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gLogin().gBlnAdmin = true;
        PhysicalStockStore store(db);
        // A count whose sheet the other workstation's save made right is
        // refused ("The stock moved since the sheet was loaded"); the counter
        // then loads the rack again and counts anew, as a user would.
        int moved = 0;
        for (int i = 1; i <= testsupport::workerDocuments();) {
            PhysicalVoucher v;
            v.vchNo = "1";
            v.vchDate = QDate(2025, 4, 10);
            v.rack = "R2";
            v.lines = store.rackLines("R2");
            ASSERT_EQ(v.lines.size(), 1u);
            v.lines[0].set(PColNo, "1");
            physicalTyped(v.lines[0], PColActual, plainNumber(v.lines[0].qoh - 0.01), "#0.00");
            const auto out = store.save(v);
            if (!out.saved && out.refusal.message.startsWith("The stock moved since the sheet was loaded") &&
                ++moved < 1000)
                continue;
            ASSERT_TRUE(out.saved) << "count " << i << ": " << out.refusal.message.toStdString() << " / "
                                   << prompts->last().toStdString();
            ++i;
        }
        gLogin().gBlnAdmin = false;
        gLogin().gAdoConnection = db::Database();
    }
};

[[maybe_unused]] const bool kPhysicalWorkerRegistered =
    testsupport::registerWorker<PhysicalWorker>("PhysicalWorker", "Count");

} // namespace

// A stored count of a batch typed on the sheet, saved again with the batch's
// text corrected: the batch row takes the new text and keeps its identity,
// unless the item already holds a batch of the new text. No two batch rows
// ever share an identity.
TEST_P(PhysicalStockTest, ACorrectedBatchTextKeepsTheBatchsIdentity)
{
    struct Case {
        const char* name;
        QString from, to;
        bool kept;
    };
    const Case cases[] = {
        {"a new text", "Z8", "Z8X", true},
        {"the text of a batch the item holds", "Z9", "Z1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicalVoucher v;
        v.vchNo = "77";
        v.vchDate = QDate(2025, 4, 10);
        v.rack = "R2";
        for (const PhysicalLine& l : pstore().itemLines(3))
            if (l.at(PColBatch) == "Z1") v.lines.push_back(l);
        ASSERT_EQ(v.lines.size(), 1u);
        v.lines[0].set(PColNo, "1");
        v.lines[0].set(PColBatch, c.from);
        physicalTyped(v.lines[0], PColActual, QString::number(8 + 4), "#0.00");
        ASSERT_TRUE(pstore().save(v).saved) << prompts->last().toStdString();
        const QString guid =
            db::toText(db.scalar("SELECT RowGuid FROM tblStock WHERE ItemID = 3 AND Batch = ?", {c.from}));
        ASSERT_FALSE(guid.isEmpty());
        EXPECT_DOUBLE_EQ(qoh(3, c.from), 12);
        const double before = qoh(3, c.to);

        auto r = pstore().load(v.vchId);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->lines.size(), 1u);
        r->lines[0].set(PColBatch, c.to);
        prompts->expect("You are trying to update a Physical stock Voucher", ui::Yes);
        ASSERT_TRUE(pstore().save(*r).saved) << prompts->last().toStdString();

        EXPECT_EQ(db::toText(db.scalar("SELECT Batch FROM tblStock WHERE RowGuid = ?", {guid})),
                  c.kept ? c.to : c.from);
        EXPECT_DOUBLE_EQ(qoh(3, c.to), 12);
        if (c.kept) {
            EXPECT_DOUBLE_EQ(before, 0);
        }
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE ItemID = 3 AND Batch = ?", {c.from})),
                  c.kept ? 0 : 1);
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) - COUNT(DISTINCT RowGuid) FROM tblStock")), 0);
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE RowGuid IS NULL")), 0);
    }
}
