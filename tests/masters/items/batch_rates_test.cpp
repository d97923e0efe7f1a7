// The batch rate editor: the item from the picker, a batch's rates, the update
// of the item's batch rows, and batches without expiry.

#include "ItemFixture.h"
#include "core/Globals.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmBatchPriceUpdater.h"
#include "support/DbTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>

using namespace masters;

namespace {

// Gives each test a form that already holds item 1, with one dated and one undated batch. Item 2
// has a batch also called B1, to show that updates go by item and not by batch name alone.
class BatchRatesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it uses the database.
        if (IsSkipped()) return;
        // Fixes the two decimals that the tests expect in the text boxes, such as "4.00".
        gSettings().gAmtFormat = "#0.00";
        itemtest::addManufacturer(db, 1, "CIPLA", "CIP");
        itemtest::addItem(db, {1, "P1", "PARA 500"});
        itemtest::addItem(db, {2, "P2", "OTHER"});
        itemtest::addBatch(db, 1, 1, "B1", QDate(2026, 9, 30), 10);
        itemtest::addBatch(db, 2, 1, "NOEXP", QDate(), 5);
        itemtest::addBatch(db, 3, 2, "B1", QDate(2026, 9, 30), 10);
        w = new frmBatchPriceUpdater;
        // The selection is shared between tests, so leftovers are cleared before the picker's
        // values are put in; takeOverSelection then reads them into the form.
        gItemSelection().clear();
        for (auto [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"ItemID", "1"}, {"ItemName", "PARA 500"}, {"RateInclusive", "No"}, {"Conversion", "10"},
                 {"MRP", "10"}, {"PRate", "5"}})
            gItemSelection().add(k, v);
        w->takeOverSelection();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when w is still null and the delete does nothing. The
        // form goes before the base class tears down.
        delete w.data();
        gItemSelection().clear();
        DbTest::TearDown();
    }
    // Gives null for a wrong name or widget type, and the callers use the result unchecked.
    template <typename T = QLineEdit>
    T* c(const char* name) { return w->findChild<T*>(name); }
    void chooseBatch(const QString& batch)
    {
        auto* cb = c<QComboBox>("cbobatch");
        // An unknown batch gives index -1, which deselects instead of failing here.
        cb->setCurrentIndex(cb->findText(batch));
        w->batchChosen();
    }
    QPointer<frmBatchPriceUpdater> w;
};

TEST_P(BatchRatesTest, UpdatesTheBatchOfTheItem)
{
    EXPECT_TRUE(gItemSelection().isEmpty());   // released
    EXPECT_EQ(c("txtItemName")->text(), "PARA 500");
    EXPECT_EQ(c("txtPack")->text(), "10");
    EXPECT_EQ(c<QComboBox>("cbobatch")->count(), 2);
    EXPECT_EQ(c<QComboBox>("cbobatch")->itemText(0), "B1");   // soonest expiry first
    chooseBatch("B1");
    // 4.00 is the batch's own Prate from addBatch; the selection carried 5, so the rates come from
    // the stock row.
    EXPECT_EQ(c("txtPrate")->text(), "4.00");
    EXPECT_EQ(c("txtPTR")->text(), "8.00");
    EXPECT_EQ(c<QDateEdit>("dtpExpiryDate")->date(), QDate(2026, 9, 30));
    c("txtPrate")->setText("4.25");
    c("TXTMRP")->setText("11");
    c<QDateEdit>("dtpExpiryDate")->setDate(QDate(2027, 1, 31));
    // Stops the test on failure, since the checks below read what the update stored.
    ASSERT_TRUE(w->cmdUpdate_Click());
    EXPECT_EQ(prompts->last(), "batch Rates updated");
    EXPECT_TRUE(c("txtItemName")->text().isEmpty());
    const auto r = db.rows("SELECT Prate, Mrp, Expiry, SRate FROM tblStock WHERE StockId = 1").front();
    EXPECT_DOUBLE_EQ(db::toDouble(r[0]), 4.25);
    EXPECT_DOUBLE_EQ(db::toDouble(r[1]), 11);
    EXPECT_EQ(db::toDate(r[2]), QDate(2027, 1, 31));
    // SRate was not edited and keeps the 9 it was inserted with.
    EXPECT_DOUBLE_EQ(db::toDouble(r[3]), 9);
    // The other item's batch of the same name is not touched.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Prate FROM tblStock WHERE StockId = 3")), 4);
}

TEST_P(BatchRatesTest, BatchWithoutExpiryKeepsNone)
{
    chooseBatch("NOEXP");
    // A date edit cannot be empty, so a batch without expiry shows today.
    EXPECT_EQ(c<QDateEdit>("dtpExpiryDate")->date(), QDate::currentDate());
    c("txtSrate")->setText("9.5");
    ASSERT_TRUE(w->cmdUpdate_Click());
    // The date on display must not be saved: changing only the sale rate leaves the expiry NULL.
    EXPECT_TRUE(db.scalar("SELECT Expiry FROM tblStock WHERE StockId = 2").isNull());
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SRate FROM tblStock WHERE StockId = 2")), 9.5);
}

TEST_P(BatchRatesTest, NoBatchChangesNothing)
{
    // With no batch selected the update returns false without a prompt, and the typed 99 stays in
    // the form but reaches no stock row.
    c<QComboBox>("cbobatch")->setCurrentIndex(-1);
    c("txtPrate")->setText("99");
    EXPECT_FALSE(w->cmdUpdate_Click());
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_EQ(c("txtPrate")->text(), "99");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE Prate = 99")), 0);
}

VARNOK_DB_TEST(BatchRatesTest);

} // namespace
