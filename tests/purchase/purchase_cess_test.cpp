// The compensation cess on a purchase bill is part of what the supplier
// charges: in the bill amount and his credit, with the cess as input tax of
// its own; an unregistered supplier's bill claims no input tax. The books
// balance through save, re-save and delete.

#include "PurchaseFixture.h"

#include "purchase/PurchasePosting.h"

#include <cmath>

using namespace purchase;

class PurchaseCessTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "COLA");
        db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 14, SGSTTaxPer = 14, IGSTTaxPer = 28, CessPer = 12 WHERE ItemID = 1");
        addSupplier(5001, "SUPA", "32ABCDE1234F1Z5", 32);
        addSupplier(5002, "LOCAL", "", 32);
        addSupplier(5003, "ABROAD", "", 96);
    }
    // The bill's postings as "debit|credit|amount", in the order written.
    QStringList postings(qint64 invId)
    {
        QStringList out;
        for (const db::Row& r : db.rows("SELECT DrLID, CrLID, AmountD FROM tblVoucher WHERE RefNo = ? AND AmountD > 0 "
                                        "ORDER BY MainID",
                                        {invId}))
            out << QStringLiteral("%1|%2|%3").arg(db::toInt(r[0])).arg(db::toInt(r[1])).arg(db::toDouble(r[2]), 0, 'f', 2);
        return out;
    }
    double credited(qint64 lid)
    {
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountC - AmountD), 0) FROM tblVoucher WHERE DrLID = ?", {lid}));
    }
    bool balanced()
    {
        return std::abs(db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher"))) < 1e-6;
    }
};

TEST_P(PurchaseCessTest, CessIsInTheBillAndItsOwnInputTax)
{
    // 100 colas at 28.00, 14 % + 14 % and 12 % cess: 2800.00 + 784.00 + 336.00.
    PurchaseLine l = line(1, "C1", 100, 0, 28, 14, 14);
    l.cessPer = 12;
    PurchaseBill b = bill({l});
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(b.balance, 3920);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmount FROM tblPurchase WHERE InvId = ?", {b.invId})), 3920);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Tax FROM tblPurchase WHERE InvId = ?", {b.invId})), 784);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Amount FROM tblPurchaseItem WHERE InvID = ?", {b.invId})), 3920);
    const QStringList expected{"2|5001|2800.00", "38|5001|784.00", "38|5001|336.00"};
    EXPECT_EQ(postings(b.invId), expected);
    EXPECT_DOUBLE_EQ(credited(5001), 3920);
    EXPECT_TRUE(balanced());

    // Opened and saved again as it is: the same bill and books.
    std::optional<PurchaseBill> again = store().load(b.invId);
    ASSERT_TRUE(again.has_value());
    EXPECT_DOUBLE_EQ(again->balance, 3920);
    ASSERT_TRUE(store().save(*again).saved) << prompts->last().toStdString();
    EXPECT_EQ(postings(b.invId), expected);
    EXPECT_DOUBLE_EQ(credited(5001), 3920);

    // Half the colas: the cess follows.
    again = store().load(b.invId);
    ASSERT_TRUE(again.has_value());
    again->lines[0].qty = 50;
    ASSERT_TRUE(store().save(*again).saved) << prompts->last().toStdString();
    EXPECT_EQ(postings(b.invId), QStringList({"2|5001|1400.00", "38|5001|392.00", "38|5001|168.00"}));
    EXPECT_DOUBLE_EQ(credited(5001), 1960);
    EXPECT_TRUE(balanced());
}

// A bill an older version stored showed its cess outside the bill amount: its
// books, written again (as the purchase verification does), stay as they were.
TEST_P(PurchaseCessTest, AnOlderBillKeepsItsCessOutOfTheBooks)
{
    PurchaseLine l = line(1, "C1", 100, 0, 28, 14, 14);
    l.cessPer = 12;
    PurchaseBill b = bill({l});
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    db.exec("UPDATE tblPurchaseItem SET Amount = Amount - icessAmt WHERE InvID = ?", {b.invId});
    db.exec("UPDATE tblPurchase SET BillAmount = 3584 WHERE InvId = ?", {b.invId});
    db::Transaction t(db);
    postPurchaseVouchers(db, b.invId);
    t.commit();
    EXPECT_EQ(postings(b.invId), QStringList({"2|5001|2800.00", "38|5001|784.00"}));
    EXPECT_DOUBLE_EQ(credited(5001), 3584);
    EXPECT_TRUE(balanced());
}

// An unregistered supplier charges no GST: tax keyed on a bill saved with his
// empty GSTIN is the goods' cost, not input tax. An import's IGST, paid at
// customs, is input tax; so is a bill of an older version saved without any
// GSTIN (as it was).
TEST_P(PurchaseCessTest, AnUnregisteredSupplierGivesNoInputTax)
{
    PurchaseBill local = bill({line(1, "L1", 100, 0, 30, 6, 6)});
    local.ledgerId = 5002;
    local.party = "Supplier LOCAL";
    local.partyGstin = "";
    ASSERT_TRUE(store().save(local).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(local.balance, 3360);
    EXPECT_EQ(postings(local.invId), QStringList({"2|5002|3360.00"}));
    EXPECT_DOUBLE_EQ(credited(5002), 3360);

    PurchaseLine imported = line(1, "I1", 10, 0, 100);
    imported.igstPer = 12;
    PurchaseBill import = bill({imported});
    import.ledgerId = 5003;
    import.party = "Supplier ABROAD";
    import.partyGstin = "";
    import.stateId = 96;
    import.billType = "Import";
    ASSERT_TRUE(store().save(import).saved) << prompts->last().toStdString();
    EXPECT_EQ(postings(import.invId), QStringList({"2|5003|1000.00", "38|5003|120.00"}));

    db.exec("UPDATE tblPurchase SET PARTYGSTIN = NULL WHERE InvId = ?", {local.invId});
    db::Transaction t(db);
    postPurchaseVouchers(db, local.invId);
    t.commit();
    EXPECT_EQ(postings(local.invId), QStringList({"2|5002|3000.00", "38|5002|360.00"}));
    EXPECT_TRUE(balanced());
}

VARNOK_DB_TEST(PurchaseCessTest);
