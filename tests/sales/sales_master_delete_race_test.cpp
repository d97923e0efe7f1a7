// A customer or an item deleted at one station while another saves a credit
// bill naming it: the delete and the bill's save meet on the record's lock, so
// that either the bill is saved and the delete refused (the record is in use),
// or the record is gone and the save refused with a plain message. No bill
// ever names a customer or an item that is no longer stored.

#include "core/ui/Prompt.h"
#include "sales/SalesSaveFixture.h"
#include "support/MasterRace.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"
#include "vouchers/RecordGuards.h"

#include <QProcess>
#include <QThread>

#include <iostream>
#include <random>

using namespace sales;

namespace {

constexpr int kRaceTrials = 30;
constexpr qint64 kRaceCustomerBase = 7000;
constexpr qint64 kRaceItemBase = 1000;
constexpr double kRaceStock = 100000;

QString raceCustomerName(int i) { return QStringLiteral("CUST%1").arg(i); }
QString raceItemCode(int i) { return QStringLiteral("IT%1").arg(i); }

QString raceGoneCustomerText()
{
    return QStringLiteral("The customer of this document is no longer stored: another workstation deleted it.");
}
QString raceGoneItemText(int i)
{
    return QStringLiteral("The item %1 of this document is no longer stored: another workstation deleted it.")
        .arg(raceItemCode(i));
}

// The bill of trial i: a credit bill of customer i for item 1 ("customer"), or
// of customer 200 for item i, which has no stock yet ("item").
SalesBillHeader raceHeader(const QString& mode, int i)
{
    SalesBillHeader h;
    h.vchType = QStringLiteral("Sales");
    h.mop = 1;
    const bool customer = mode == QLatin1String("customer");
    h.partyId = customer ? kRaceCustomerBase + i : 200;
    h.party = customer ? raceCustomerName(i) : QStringLiteral("RAM MEDICALS");
    h.vchNo = QStringLiteral("1");
    h.billDate = QDate(2025, 4, 10);
    h.stateId = 32;
    h.salesManId = 1;
    h.roundOff = 0;
    return h;
}
LineSpec raceLine(const QString& mode, int i)
{
    if (mode == QLatin1String("customer")) return {.qty = 2, .cgst = 6, .sgst = 6, .qoh = kRaceStock};
    return {.itemId = kRaceItemBase + i, .code = raceItemCode(i), .qty = 2, .cgst = 6, .sgst = 6};
}

} // namespace

class SalesMasterDeleteRaceTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), kRaceStock);
        for (int i = 1; i <= kRaceTrials; ++i) {
            db.exec("INSERT INTO tblLedger (LID, LName, Address) VALUES (?, ?, 'MG ROAD')",
                    {kRaceCustomerBase + i, raceCustomerName(i)});
            addItem(kRaceItemBase + i, raceItemCode(i));
        }
    }
public:
    // The grid of trial i's bill, as the window hands it over.
    static void fillRaceBill(MemoryLineTable& t, const QString& mode, int i) { addLine(t, raceLine(mode, i)); }

protected:
    bool billSaved(const QString& mode, int i)
    {
        sales::SalesBillHeader h = raceHeader(mode, i);
        MemoryLineTable t(1);
        fillRaceBill(t, mode, i);
        return saveBill(h, t);
    }
    // Both stations, trial i in slot i; then every trial either saved the
    // bill and kept the record, or deleted the record and saved nothing.
    void race(const QString& mode, const QString& masterSql, const QString& billSql, qint64 masterBase)
    {
        testsupport::MasterRace r{"SalesMasterRaceDelete.Run", "SalesMasterRaceSave.Run", "VARNOK_SALES_MASTER_RACE",
                                  mode, kRaceTrials, masterSql, billSql,
                                  [masterBase](int i) { return QVariant(masterBase + i); },
                                  [masterBase](int i) { return QVariant(masterBase + i); }};
        testsupport::runMasterRace(db, dbName, isPg() ? QString() : server->config().sqliteFolder(), isPg(), r);
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
    }
};

TEST_P(SalesMasterDeleteRaceTest, CustomerDeletedWhileACreditBillIsSaved)
{
    race(QStringLiteral("customer"), QStringLiteral("SELECT COUNT(*) FROM tblLedger WHERE LID = ?"),
         QStringLiteral("SELECT COUNT(*) FROM tblSales WHERE LedgerId = ?"), kRaceCustomerBase);
}

TEST_P(SalesMasterDeleteRaceTest, ItemDeletedWhileABillIsSaved)
{
    race(QStringLiteral("item"), QStringLiteral("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID = ?"),
         QStringLiteral("SELECT COUNT(*) FROM tblSalesItem WHERE ItemId = ?"), kRaceItemBase);
}

// One station, one after the other: a bill saved after the delete is refused
// with the plain message; a delete after the bill is refused as in use.
TEST_P(SalesMasterDeleteRaceTest, TheSecondOfTheTwoIsToldPlainly)
{
    vouchers::MasterDelete del(db);
    prompts->expect("Are you sure to delete this Customer", ui::Yes);
    ASSERT_EQ(del.run("Customer", kRaceCustomerBase + 1, raceCustomerName(1)), vouchers::DeleteOutcome::Deleted);
    prompts->clear();
    EXPECT_FALSE(billSaved("customer", 1));
    EXPECT_EQ(prompts->last(), raceGoneCustomerText());
    prompts->expect("Are you sure to delete the item", ui::Yes);
    ASSERT_EQ(del.run("Items", kRaceItemBase + 2, raceItemCode(2)), vouchers::DeleteOutcome::Deleted);
    prompts->clear();
    EXPECT_FALSE(billSaved("item", 2));
    EXPECT_EQ(prompts->last(), raceGoneItemText(2));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);

    // Saved first: the delete finds the record in use.
    ASSERT_TRUE(billSaved("customer", 3)) << prompts->last().toStdString();
    ASSERT_TRUE(billSaved("item", 4)) << prompts->last().toStdString();
    prompts->clear();
    EXPECT_EQ(del.run("Customer", kRaceCustomerBase + 3, raceCustomerName(3)), vouchers::DeleteOutcome::Refused);
    EXPECT_TRUE(prompts->last().startsWith("You can't Delete the this Customer <CUST3>"))
        << prompts->last().toStdString();
    prompts->expect("You can't Delete the this Item", ui::No);
    EXPECT_EQ(del.run("Items", kRaceItemBase + 4, raceItemCode(4)), vouchers::DeleteOutcome::Refused);
    prompts->verifyAllShown();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLedger WHERE LID = ?", {kRaceCustomerBase + 3}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID = ?", {kRaceItemBase + 4}), 1);
}

VARNOK_DB_TEST(SalesMasterDeleteRaceTest);

namespace {

// The two stations of a race, in worker processes: one deletes customer or
// item i, the other saves the bill naming it; the loser is told and goes on.
class SalesMasterRaceWorker : public ::testing::Test {
public:
    explicit SalesMasterRaceWorker(bool deletes) : m_deletes(deletes) {}
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gLogin().gAppDate = QDate(2025, 4, 10);
        gSettings().gStateCode = 32;
        CalcSettings calc;
        calc.companyStateCode = 32;
        calc.roundOffMode = 0;
        const QString mode = qEnvironmentVariable("VARNOK_SALES_MASTER_RACE");
        std::mt19937 rng(m_deletes ? 17u : 29u);
        for (int i = 1; i <= testsupport::workerDocuments(); ++i) {
            testsupport::waitForSlot(i);
            QThread::msleep(rng() % 30);
            prompts->clear();
            if (m_deletes)
                deleteMaster(db, *prompts, mode, i);
            else
                saveBill(db, *prompts, calc, mode, i);
        }
        gLogin().gAdoConnection = db::Database();
    }

private:
    static void deleteMaster(const db::Database& db, ScriptedPrompter& prompts, const QString& mode, int i)
    {
        // The question comes first; an item in use is offered for
        // deactivation instead: yes to the one, no to the other.
        struct Answers : ui::Prompter {
            QStringList shown;
            int ask(const ui::PromptRequest& req) override
            {
                shown << req.text;
                if (req.text.startsWith(QLatin1String("Are you sure to delete"))) return ui::Yes;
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
        vouchers::MasterDelete del(db);
        const bool customer = mode == QLatin1String("customer");
        const vouchers::DeleteOutcome out = customer ? del.run("Customer", kRaceCustomerBase + i, raceCustomerName(i))
                                                     : del.run("Items", kRaceItemBase + i, raceItemCode(i));
        ui::setPrompter(&prompts);
        if (out == vouchers::DeleteOutcome::Deleted) return;
        ASSERT_FALSE(answers.shown.isEmpty());
        const QString told = answers.shown.last();
        // Refused as used: by the bill, or by its postings when the bill was
        // stored between the two looks of the first check.
        if (customer)
            EXPECT_TRUE(told.startsWith("You can't Delete the this Customer <" + raceCustomerName(i) + ">") ||
                        told.startsWith("You have already Entered transactions for this ledger"))
                << told.toStdString();
        else
            EXPECT_TRUE(told.contains("as One or more vouchers are associated with this item")) << told.toStdString();
    }
    static void saveBill(const db::Database& db, ScriptedPrompter& prompts, const CalcSettings& calc,
                         const QString& mode, int i)
    {
        SalesBillHeader h = raceHeader(mode, i);
        MemoryLineTable t(1);
        SalesMasterDeleteRaceTest::fillRaceBill(t, mode, i);
        SalesBillSave s(db, h, t, calc);
        if (s.check() && s.save()) return;
        EXPECT_EQ(prompts.last(), mode == QLatin1String("customer") ? raceGoneCustomerText() : raceGoneItemText(i));
    }
    bool m_deletes;
};

class SalesMasterRaceDelete : public SalesMasterRaceWorker {
public:
    SalesMasterRaceDelete() : SalesMasterRaceWorker(true) {}
};
class SalesMasterRaceSave : public SalesMasterRaceWorker {
public:
    SalesMasterRaceSave() : SalesMasterRaceWorker(false) {}
};

[[maybe_unused]] const bool kMasterRaceDeleteRegistered =
    testsupport::registerWorker<SalesMasterRaceDelete>("SalesMasterRaceDelete", "Run");
[[maybe_unused]] const bool kMasterRaceSaveRegistered =
    testsupport::registerWorker<SalesMasterRaceSave>("SalesMasterRaceSave", "Run");

} // namespace
