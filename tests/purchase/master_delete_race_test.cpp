// A master deleted at one station while another saves a document naming it:
// the delete and the save meet on the record's lock, so that either the
// document is saved and the delete refused (the record is in use), or the
// record is gone and the save refused with a plain message. No document ever
// names a customer, supplier or item that is no longer stored.

#include "PurchaseFixture.h"
#include "purchase/OrderStore.h"
#include "core/posting/DocumentStamp.h"
#include "support/MasterRace.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"
#include "vouchers/RecordGuards.h"

#include <QProcess>
#include <QThread>

#include <random>

using namespace purchase;

namespace {

constexpr int kSupplierBase = 7000;
constexpr int kItemBase = 1000;

QString itemCode(int i) { return QStringLiteral("IT%1").arg(i); }
QString docNo(int i) { return QStringLiteral("R%1").arg(i); }

QString goneItemText(int i, int line = 1)
{
    return QStringLiteral("The item of line %1 (%2) is no longer in the item list. Remove the line or choose the item "
                          "again.")
        .arg(line)
        .arg(itemCode(i));
}

} // namespace

class MasterDeleteRaceTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "PARA");
        addSupplier(5001, "SUPA", "32ABCDE1234F1Z5", 32);
        for (int i = 1; i <= trials(); ++i) {
            addSupplier(kSupplierBase + i, QStringLiteral("SUP%1").arg(i), QString(), 32);
            addItem(kItemBase + i, itemCode(i));
        }
    }
    int trials() const { return 30; }
    qint64 scalarInt(const QString& sql, const db::Params& p = {}) { return db::toInt(db.scalar(sql, p)); }
    // Both stations, trial i in slot i; then every trial either saved the
    // document and kept the record, or deleted the record and saved nothing.
    void race(const QString& mode, const QString& masterSql, const QString& documentSql, int masterBase)
    {
        testsupport::MasterRace r{"MasterRaceWorker.Delete", "MasterRaceWorker.Save", "VARNOK_MASTER_RACE", mode,
                                  trials(), masterSql, documentSql,
                                  [masterBase](int i) { return QVariant(masterBase + i); },
                                  [](int i) { return QVariant(docNo(i)); }};
        testsupport::runMasterRace(db, dbName, isPg() ? QString() : server->config().sqliteFolder(), isPg(), r);
    }
};

TEST_P(MasterDeleteRaceTest, SupplierDeletedWhileAPurchaseIsSaved)
{
    race(QStringLiteral("supplier"), QStringLiteral("SELECT COUNT(*) FROM tblLedger WHERE LID = ?"),
         QStringLiteral("SELECT COUNT(*) FROM tblPurchase WHERE InvNo = ?"), kSupplierBase);
}

TEST_P(MasterDeleteRaceTest, ItemDeletedWhileAPurchaseIsSaved)
{
    race(QStringLiteral("item"), QStringLiteral("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID = ?"),
         QStringLiteral("SELECT COUNT(*) FROM tblPurchase WHERE InvNo = ?"), kItemBase);
}

TEST_P(MasterDeleteRaceTest, ItemDeletedWhileASalesOrderIsSaved)
{
    race(QStringLiteral("order"), QStringLiteral("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID = ?"),
         QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE InvNo = ?"), kItemBase);
}

// One station, one after the other: a save after the delete is refused with
// the plain message; a delete after the save is refused as the record is used.
TEST_P(MasterDeleteRaceTest, TheSecondOfTheTwoIsToldPlainly)
{
    vouchers::MasterDelete del(db);
    prompts->expect("Are you sure to delete this Ledger", ui::Yes);
    ASSERT_EQ(del.run("Supplier", kSupplierBase + 1, "SUP1"), vouchers::DeleteOutcome::Deleted);
    PurchaseBill b = bill({line(1, "B", 2, 0, 10)});
    b.ledgerId = kSupplierBase + 1;
    b.partyGstin.clear();
    SaveOutcome out = store().trySave(b);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.refusal.message,
              "The supplier of this document is no longer stored: another workstation deleted it.");
    EXPECT_EQ(count("tblPurchase"), 0);

    prompts->expect("Are you sure to delete the item", ui::Yes);
    ASSERT_EQ(del.run("Items", kItemBase + 2, itemCode(2)), vouchers::DeleteOutcome::Deleted);
    PurchaseBill c = bill({line(1, "B", 2, 0, 10), line(kItemBase + 2, "B", 1, 0, 10)});
    c.lines[1].nameText = itemCode(2);
    out = store().trySave(c);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.refusal.message, goneItemText(2, 2));
    EXPECT_EQ(out.refusal.focus, PurchaseFocus::GridCell);
    EXPECT_EQ(out.refusal.line, 1);
    Order o;
    o.kind = "SalesOrder";
    o.invNo = "1";
    o.date = QDate(2025, 4, 10);
    o.salesManId = 0;
    OrderLine l;
    l.itemId = kItemBase + 2;
    l.code = itemCode(2);
    l.qty = 2;
    l.rate = 5;
    l.amount = 10;
    o.lines.push_back(l);
    const OrderSaveOutcome refused = OrderStore(db).trySave(o);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.refusal.message, goneItemText(2));
    EXPECT_EQ(count("tblOrder"), 0);

    // Saved first: the delete finds the record in use.
    PurchaseBill d = bill({line(kItemBase + 3, "B", 2, 0, 10)});
    d.ledgerId = kSupplierBase + 3;
    d.partyGstin.clear();
    ASSERT_TRUE(store().trySave(d).saved);
    prompts->clear();
    EXPECT_EQ(del.run("Supplier", kSupplierBase + 3, "SUP3"), vouchers::DeleteOutcome::Refused);
    EXPECT_EQ(prompts->last(), "You have already assigned this ledger. You can't delete it now");
    prompts->expect("You can't Delete the this Item", ui::No);
    EXPECT_EQ(del.run("Items", kItemBase + 3, itemCode(3)), vouchers::DeleteOutcome::Refused);
    prompts->verifyAllShown();
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID = ?", {kItemBase + 3}), 1);
}

VARNOK_DB_TEST(MasterDeleteRaceTest);

// The two stations of a race, in worker processes.
class MasterRaceWorker : public ::testing::Test {
public:
    explicit MasterRaceWorker(bool deletes) : m_deletes(deletes) {}
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gLogin().gAppDate = QDate(2025, 4, 10);
        gSettings().gStateCode = 32;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gBlnMfgDate = false;
        const QString mode = qEnvironmentVariable("VARNOK_MASTER_RACE");
        std::mt19937 rng(m_deletes ? 17u : 29u);
        for (int i = 1; i <= testsupport::workerDocuments(); ++i) {
            testsupport::waitForSlot(i);
            QThread::msleep(rng() % 30);
            prompts->clear();
            if (m_deletes)
                deleteMaster(db, *prompts, mode, i);
            else
                saveDocument(db, *prompts, mode, i);
        }
        gLogin().gAdoConnection = db::Database();
    }

private:
    static void deleteMaster(const db::Database& db, ScriptedPrompter& prompts, const QString& mode, int i)
    {
        vouchers::MasterDelete del(db);
        if (mode == QLatin1String("supplier")) {
            prompts.expect("Are you sure to delete this Ledger", ui::Yes);
            // Refused as used: by the bill, or by its postings when the bill
            // was stored between the two looks of the first check.
            if (del.run("Supplier", kSupplierBase + i, QStringLiteral("SUP%1").arg(i)) != vouchers::DeleteOutcome::Deleted) {
                EXPECT_TRUE(prompts.last() == "You have already assigned this ledger. You can't delete it now" ||
                            prompts.last().startsWith("You have already Entered transactions for this ledger"))
                    << prompts.last().toStdString();
            }
            return;
        }
        // The question comes before the delete, or the offer to deactivate
        // the item instead when it is in use already: yes to the one, no to
        // the other.
        struct Answers : ui::Prompter {
            QStringList shown;
            int ask(const ui::PromptRequest& req) override
            {
                shown << req.text;
                if (req.text.startsWith(QLatin1String("Are you sure to delete the item"))) return ui::Yes;
                return (req.buttons & ui::No) ? int(ui::No) : int(ui::Ok);
            }
            QString input(const QString&, const QString&, const QString&, bool* ok) override
            {
                ADD_FAILURE() << "no input box expected";
                if (ok) *ok = false;
                return {};
            }
        } answers;
        ui::setPrompter(&answers);
        const vouchers::DeleteOutcome out = del.run("Items", kItemBase + i, itemCode(i));
        ui::setPrompter(&prompts);
        if (out != vouchers::DeleteOutcome::Deleted) {
            ASSERT_FALSE(answers.shown.isEmpty());
            // A purchase saved after the question changed the item (its
            // last rates): the delete is refused as for any changed record.
            EXPECT_TRUE(answers.shown.last().contains("as One or more vouchers are associated with this item") ||
                        answers.shown.last() == posting::changedElsewhereText("item"))
                << answers.shown.join(" | ").toStdString();
        }
    }
    static void saveDocument(const db::Database& db, ScriptedPrompter& prompts, const QString& mode, int i)
    {
        if (mode == QLatin1String("order")) {
            Order o;
            o.kind = "SalesOrder";
            o.invNo = docNo(i);
            o.date = QDate(2025, 4, 10);
            o.salesManId = 0;
            OrderLine l;
            l.itemId = kItemBase + i;
            l.code = itemCode(i);
            l.qty = 2;
            l.rate = 5;
            l.amount = 10;
            o.lines.push_back(l);
            OrderStore orders(db);
            if (!document::askThrough([&](const document::Answers&) { return orders.trySave(o); }).saved) {
                EXPECT_EQ(prompts.last(), goneItemText(i));
            }
            return;
        }
        PurchaseBill b;
        b.invNo = docNo(i);
        b.invDate = b.stockDate = QDate(2025, 4, 8);
        b.mop = "Credit";
        b.stateId = 32;
        const bool supplier = mode == QLatin1String("supplier");
        b.ledgerId = supplier ? kSupplierBase + i : 5001;
        b.party = supplier ? QStringLiteral("SUP%1").arg(i) : QStringLiteral("SUPA");
        PurchaseLine l;
        l.itemId = supplier ? 1 : kItemBase + i;
        l.nameText = supplier ? QStringLiteral("PARA") : itemCode(i);
        l.batch = "B";
        l.expiry = "30/Jun/27";
        l.qty = 2;
        l.prate = 10;
        l.mrp = 20;
        b.lines.push_back(l);
        if (PurchaseStore(db, CalcSettings{2, 32}).save(b).saved) return;
        EXPECT_EQ(prompts.last(), supplier ? QStringLiteral("The supplier of this document is no longer stored: "
                                                            "another workstation deleted it.")
                                           : goneItemText(i));
    }
    bool m_deletes;
};

[[maybe_unused]] const bool kMasterRaceDelete = [] {
    if (!testsupport::isWorkerProcess()) return false;
    ::testing::RegisterTest("MasterRaceWorker", "Delete", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new MasterRaceWorker(true); });
    ::testing::RegisterTest("MasterRaceWorker", "Save", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new MasterRaceWorker(false); });
    return true;
}();
