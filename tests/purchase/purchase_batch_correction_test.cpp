// A purchase bill saved again with a line's batch text corrected: the batch
// is renamed (its row, and so its lasting identity, kept) when nothing else
// moved it and the item has no batch of the new text; otherwise the stock
// goes to the batch of the new text and the old one stays as it is.
#include "PurchaseFixture.h"

#include "core/posting/mdlStock.h"

using namespace purchase;

class PurchaseBatchCorrectionTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (IsSkipped()) return;
        addSupplier(5001, "Supplier A", "32AAACR5055K1ZG", 32);
    }
    QStringList batchesOf(qint64 item)
    {
        return rowsAsText("SELECT Batch, Qty FROM tblStock WHERE ItemID = ? ORDER BY StockId", {item});
    }
};
VARNOK_DB_TEST(PurchaseBatchCorrectionTest);

TEST_P(PurchaseBatchCorrectionTest, ACorrectedBatchIsRenamedOnlyWhenNothingElseHoldsEitherText)
{
    struct Case {
        const char* name;
        const char* before;        // what happens to the item before the correction
        QStringList batches;       // the item's batch rows after it (text | quantity)
        bool sameRow;              // the bill's first batch row carries the corrected text
    };
    const Case cases[] = {
        {"only the bill moved it", "", {"B1X|10"}, true},
        {"a sale took some of it", "sale", {"B1|-3", "B1X|10"}, false},
        {"the new text is another batch already", "other", {"B1|0", "B1X|14"}, false},
    };
    qint64 item = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++item;
        addItem(item, "C" + QString::number(item));
        PurchaseBill b = bill({line(item, "B1", 10, 0, 5)});
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
        const qint64 row = db::toInt(db.scalar("SELECT StockId FROM tblStock WHERE ItemID = ?", {item}));
        const QString identity = db::toText(db.scalar("SELECT RowGuid FROM tblStock WHERE StockId = ?", {row}));
        ASSERT_FALSE(identity.isEmpty());
        if (QString(c.before) == "sale") {
            db::Transaction t(db);
            mdlStock::StockLine l;
            l.ItemID = qint32(item);
            l.Batch = "B1";
            l.Qty = 3;
            ASSERT_TRUE(mdlStock::UpdateStock(db, "Sales", mdlStock::StockOut, 900 + item, {}, l, QDate(2025, 4, 9), true));
            t.commit();
        } else if (QString(c.before) == "other") {
            PurchaseBill o = bill({line(item, "B1X", 4, 0, 5)});
            ASSERT_TRUE(store().save(o).saved) << prompts->last().toStdString();
        }
        auto again = store().load(b.invId);
        ASSERT_TRUE(again.has_value());
        again->lines[0].batch = "B1X";
        ASSERT_TRUE(store().save(*again).saved) << prompts->last().toStdString();
        EXPECT_EQ(batchesOf(item), c.batches);
        EXPECT_EQ(db::toText(db.scalar("SELECT Batch FROM tblStock WHERE StockId = ?", {row})) == "B1X", c.sameRow);
        EXPECT_EQ(db::toText(db.scalar("SELECT RowGuid FROM tblStock WHERE StockId = ?", {row})), identity);
        // The stock ledger agrees with the batch rows.
        EXPECT_EQ(rowsAsText("SELECT s.Batch FROM tblStock s WHERE ABS(COALESCE(s.Qty, 0) - COALESCE((SELECT "
                             "SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h WHERE h.ItemID = s.ItemID AND h.Batch = "
                             "s.Batch), 0)) > 0.0001 AND s.ItemID = ?",
                             {item}),
                  QStringList{});
    }
}
