// The compensation cess on a purchase bill is part of what the supplier
// charges: in the bill amount and his credit, with the cess as input tax of
// its own; an unregistered supplier's bill claims no input tax. The books
// balance through save, re-save and delete.

#include "PurchaseFixture.h"

#include "purchase/PurchasePosting.h"
#include "returns/Gstr2.h"
#include "stock/ReturnBills.h"
#include "stock/StockFixture.h"
#include "stock/StockJournalFills.h"

#include <cmath>
#include <functional>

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
    stock::StockJournalStore returns() { return stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}); }
    // The input tax and cess GSTR-2's credit notes of April 2025 give back, in paise.
    qint64 notesAvailed()
    {
        returns::Gstr2 r(db, {QDate(2025, 4, 1), QDate(2025, 4, 30), returns::Gstr2::offeredKinds(), 32});
        const returns::Section s = r.cdnr();
        qint64 total = 0;
        for (const char* h : {"Availed ITC Integrated Tax", "Availed ITC Central Tax", "Availed ITC State/UT Tax",
                              "Availed ITC Cess"})
            for (int row = 0; row < s.rows.size(); ++row) total += returns::textPaise(s.text(row, s.columnOf(h)));
        return total;
    }
    // A purchase return of `qty` of item 1 from `batch` at `rate`, with CGST and
    // SGST of `halfGst` each and `cess`.
    static stock::Voucher purchaseReturn(qint64 supplier, const QString& gstin, const QString& batch, double qty,
                                         double rate, double halfGst, double cess)
    {
        stock::JournalLine l = stockLine(1, batch, 0, qty, 0, rate);
        l.set(stock::ColCgstPer, QString::number(halfGst));
        l.set(stock::ColSgstPer, QString::number(halfGst));
        l.set(stock::ColCessPer, QString::number(cess));
        return gstReturn(stock::PurchaseReturn, supplier, gstin, QDate(2025, 4, 20), l);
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
// empty GSTIN, or without any (as the supplier-invoice import stores one whose
// invoice shows none), is the goods' cost, not input tax. An import's IGST,
// paid at customs, is input tax.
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
    EXPECT_EQ(postings(local.invId), QStringList({"2|5002|3360.00"}));
    EXPECT_TRUE(balanced());
}

// A stored bill reopens with the tax it was saved with: the item's cess
// raised in the item master later changes no figure of a bill saved again as
// it is (EK/3301: 1,632.00 of cess stays, the supplier is credited his
// invoice). A line an older version stored with its cess amount alone keeps
// that amount too.
TEST_P(PurchaseCessTest, ABillSavedAgainKeepsTheCessItWasSavedWith)
{
    PurchaseLine l = line(1, "C1", 400, 0, 34, 14, 14);   // 13,600.00 + 3,808.00 GST + 1,632.00 cess
    l.cessPer = 12;
    PurchaseBill b = bill({l});
    b.invNo = "EK/3301";
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    const QStringList expected{"2|5001|13600.00", "38|5001|3808.00", "38|5001|1632.00"};
    ASSERT_EQ(postings(b.invId), expected);
    db.exec("UPDATE tblItemMaster SET CessPer = 15 WHERE ItemID = 1");

    struct Case { const char* name; const char* storedAs; };
    for (const Case& c : {Case{"saved now", nullptr}, Case{"saved by an older version", "UPDATE tblPurchaseItem SET IcessPer = NULL"}}) {
        SCOPED_TRACE(c.name);
        if (c.storedAs) db.exec(c.storedAs);
        std::optional<PurchaseBill> again = store().load(b.invId);
        ASSERT_TRUE(again.has_value());
        EXPECT_DOUBLE_EQ(again->lines[0].cessPer, 12);
        EXPECT_DOUBLE_EQ(again->balance, 19040);
        ASSERT_TRUE(store().save(*again).saved) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmount FROM tblPurchase WHERE InvId = ?", {b.invId})), 19040);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT icessAmt FROM tblPurchaseItem WHERE InvID = ?", {b.invId})), 1632);
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT IcessPer FROM tblPurchaseItem WHERE InvID = ?", {b.invId})), 12);
        EXPECT_EQ(postings(b.invId), expected);
        EXPECT_DOUBLE_EQ(credited(5001), 19040);
        EXPECT_TRUE(balanced());
    }
    // A line picked now takes the item's cess as it now stands.
    PurchaseLine fresh = line(1, "C2", 10, 0, 34, 14, 14);
    fresh.cessPer = 15;
    PurchaseBill next = bill({fresh});
    ASSERT_TRUE(store().save(next).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT icessAmt FROM tblPurchaseItem WHERE InvID = ?", {next.invId})), 51);
}

// Goods returned to a supplier without a GSTIN, whose bill put its GST into
// their cost: the return gives back that cost and leaves the tax-paid ledger
// as the bill did, whether the return holds his GSTIN empty or none at all. A
// registered supplier's return takes back the input tax his bill claimed.
// The bill the goods came on decides, not the return's own GSTIN box.
TEST_P(PurchaseCessTest, AReturnToAnUnregisteredSupplierLeavesTheInputTaxAlone)
{
    PurchaseBill local = bill({line(1, "L1", 100, 0, 30, 6, 6)});
    local.ledgerId = 5002;
    local.party = "Supplier LOCAL";
    local.partyGstin = "";
    ASSERT_TRUE(store().save(local).saved) << prompts->last().toStdString();
    ASSERT_DOUBLE_EQ(credited(38), 0);
    PurchaseBill registered = bill({line(1, "R1", 100, 0, 30, 6, 6)});
    registered.partyGstin = "32ABCDE1234F1Z5";
    ASSERT_TRUE(store().save(registered).saved) << prompts->last().toStdString();
    ASSERT_DOUBLE_EQ(credited(38), -360);   // input tax claimed

    struct Case { const char* name; qint64 supplier; const char* batch; QString gstin; double taxBack; };
    // What the bill claimed decides, whatever the return's GSTIN box holds:
    // a box left empty, or a GSTIN the supplier took after his bill.
    for (const Case& c : {Case{"empty GSTIN", 5002, "L1", "", 0}, Case{"no GSTIN", 5002, "L1", QString(), 0},
                          Case{"registered", 5001, "R1", "32ABCDE1234F1Z5", 36},
                          Case{"registered bill, the return's GSTIN left empty", 5001, "R1", "", 36},
                          Case{"unregistered bill, a GSTIN taken since", 5002, "L1", "32AAACR5055K1ZG", 0}}) {
        SCOPED_TRACE(c.name);
        stock::Voucher v = purchaseReturn(c.supplier, c.gstin, c.batch, 10, 30, 6, 0);
        ASSERT_DOUBLE_EQ(v.amount, 336);   // 300.00 + 36.00 GST
        ASSERT_TRUE(returns().save(v).saved) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(credited(38), -360 + c.taxBack);
        EXPECT_DOUBLE_EQ(credited(7), 336 - c.taxBack);   // purchase returns
        EXPECT_EQ(notesAvailed(), returns::toPaise(c.taxBack));   // GSTR-2 gives back what the books do
        // Reopened and saved again: the same.
        std::optional<stock::Voucher> again = returns().load(v.vchId);
        ASSERT_TRUE(again.has_value());
        ASSERT_TRUE(returns().save(*again).saved) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(credited(38), -360 + c.taxBack);
        EXPECT_TRUE(balanced());
        ASSERT_TRUE(returns().deleteEntry(*again));
        EXPECT_DOUBLE_EQ(credited(38), -360);
    }
}

// A month of purchases and returns with cess, from registered and
// unregistered suppliers: the tax-paid ledger holds exactly the input tax and
// cess GSTR-2 avails, less what its credit notes give back.
TEST_P(PurchaseCessTest, TheTaxPaidLedgerHoldsTheCreditGstr2Avails)
{
    PurchaseLine cola = line(1, "C1", 100, 0, 28, 14, 14);   // 2,800.00 + 784.00 + 336.00 cess
    cola.cessPer = 12;
    PurchaseBill registered = bill({cola, line(1, "C2", 10, 0, 100, 6, 6)});   // + 1,000.00 + 120.00
    registered.partyGstin = "32ABCDE1234F1Z5";
    ASSERT_TRUE(store().save(registered).saved) << prompts->last().toStdString();
    PurchaseBill local = bill({line(1, "L1", 100, 0, 30, 6, 6)});
    local.ledgerId = 5002;
    local.party = "Supplier LOCAL";
    local.partyGstin = "";
    ASSERT_TRUE(store().save(local).saved) << prompts->last().toStdString();
    stock::Voucher back = purchaseReturn(5001, "32ABCDE1234F1Z5", "C1", 10, 28, 14, 12);   // 280.00 + 78.40 + 33.60
    ASSERT_TRUE(returns().save(back).saved) << prompts->last().toStdString();
    stock::Voucher backLocal = purchaseReturn(5002, "", "L1", 10, 30, 6, 0);
    ASSERT_TRUE(returns().save(backLocal).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(credited(38), -(784 + 336 + 120 - 78.40 - 33.60));
    EXPECT_TRUE(balanced());

    returns::Gstr2 r(db, {QDate(2025, 4, 1), QDate(2025, 4, 30), returns::Gstr2::offeredKinds(), 32});
    auto availed = [](const returns::Section& s) {
        qint64 total = 0;
        for (const char* h : {"Availed ITC Integrated Tax", "Availed ITC Central Tax", "Availed ITC State/UT Tax",
                              "Availed ITC Cess"})
            for (int row = 0; row < s.rows.size(); ++row) total += returns::textPaise(s.text(row, s.columnOf(h)));
        return total;
    };
    EXPECT_EQ(availed(r.b2b()) + availed(r.b2bur()) - availed(r.cdnr()),
              -returns::toPaise(credited(38)));
    EXPECT_EQ(availed(r.b2bur()), 0);
}

// A return takes back the cess its bill charged: after the item's cess went
// from 12 % to 15 %, a return filled at 15 % is saved at the bill's 12 %, as
// is one filled at 12 %.
TEST_P(PurchaseCessTest, AReturnTakesBackTheCessItsBillCharged)
{
    PurchaseLine cola = line(1, "C1", 100, 0, 28, 14, 14);   // 2,800.00 + 784.00 + 336.00 cess
    cola.cessPer = 12;
    PurchaseBill registered = bill({cola});
    registered.partyGstin = "32ABCDE1234F1Z5";
    ASSERT_TRUE(store().save(registered).saved) << prompts->last().toStdString();
    db.exec("UPDATE tblItemMaster SET CessPer = 15 WHERE ItemID = 1");
    for (double cess : {15.0, 12.0}) {
        SCOPED_TRACE(cess);
        stock::Voucher back = purchaseReturn(5001, "32ABCDE1234F1Z5", "C1", 10, 28, 14, cess);
        const stock::SaveOutcome out = returns().save(back);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        // 280.00 + 78.40 + 33.60
        const db::Row r =
            db.rows("SELECT IcessPer, IcessAmt, CGSTTaxAmt FROM tblStockJournalDetail WHERE VchID = ?", {back.vchId})
                .at(0);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0]), 12);
        EXPECT_DOUBLE_EQ(db::toDouble(r[1]), 33.6);
        EXPECT_DOUBLE_EQ(db::toDouble(r[2]), 39.2);
    }
    EXPECT_NEAR(credited(38), -(784 + 336 - 2 * (78.40 + 33.60)), 1e-6);
    EXPECT_TRUE(balanced());
}

// Bought at 12 %, the item then cut to 5 %: a return of 10 filled at the
// item's rates of today, or as the window fills it from the bill, is saved
// at the bill's rates and price and gives back the tax the bill charged.
TEST_P(PurchaseCessTest, AReturnAfterTheRateCutIsSavedAtTheBillsRates)
{
    db.exec("UPDATE tblItemMaster SET CessPer = 0 WHERE ItemID = 1");
    PurchaseBill bought = bill({line(1, "P1", 50, 0, 28, 6, 6)});   // 1,400.00 + 84.00 + 84.00
    bought.partyGstin = "32ABCDE1234F1Z5";
    ASSERT_TRUE(store().save(bought).saved) << prompts->last().toStdString();
    db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 2.5, SGSTTaxPer = 2.5, IGSTTaxPer = 5 WHERE ItemID = 1");
    stock::StockJournalCalc calc(32);
    const struct {
        const char* what;
        std::function<void(stock::JournalLine&)> fill;
    } cases[] = {
        {"at the item's rates of today", [](stock::JournalLine&) {}},
        {"as the window fills it from the bill",
         [&](stock::JournalLine& l) {
             const auto billed = stock::returnedFromLine(db, stock::PurchaseReturn, 5001, 1, "P1");
             ASSERT_TRUE(billed.has_value());
             stock::priceAsBilled(l, *billed, calc, stock::PurchaseReturn);
             EXPECT_EQ(l.at(stock::ColCgstPer), "6.00");
             EXPECT_EQ(l.at(stock::ColPRate), "28.00");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stock::Voucher back = purchaseReturn(5001, "32ABCDE1234F1Z5", "P1", 10, 28, 2.5, 0);
        c.fill(back.lines[0]);
        calc.CalculateAmount(back);
        const stock::SaveOutcome out = returns().save(back);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        const db::Row r = db.rows("SELECT CGSTTaxPer, SGSTTaxPer, ItaxableAmt, CGSTTaxAmt, SGSTTaxAmt, Amount FROM "
                                  "tblStockJournalDetail WHERE VchID = ?",
                                  {back.vchId})
                              .at(0);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0]), 6);
        EXPECT_DOUBLE_EQ(db::toDouble(r[1]), 6);
        EXPECT_DOUBLE_EQ(db::toDouble(r[2]), 280);
        EXPECT_DOUBLE_EQ(db::toDouble(r[3]), 16.8);
        EXPECT_DOUBLE_EQ(db::toDouble(r[4]), 16.8);
        EXPECT_DOUBLE_EQ(db::toDouble(r[5]), 313.6);
        // The window shows the rates it was saved at.
        EXPECT_EQ(back.lines[0].at(stock::ColCgstPer), "6.00");
    }
    EXPECT_NEAR(credited(38), -(168 - 2 * 33.6), 1e-6);
    EXPECT_TRUE(balanced());
}

// A purchase bill with a cash discount, returned whole in two returns: they
// debit the supplier its Bill Amount to the paisa, their lines the value and
// tax the bill's line charged.
TEST_P(PurchaseCessTest, ABillReturnedWholeDebitsItsBillAmount)
{
    db.exec("UPDATE tblItemMaster SET CessPer = 0 WHERE ItemID = 1");
    PurchaseBill bought = bill({line(1, "D1", 10, 0, 28.37, 6, 6)});
    bought.partyGstin = "32ABCDE1234F1Z5";
    bought.cashDisc = 12.5;
    ASSERT_TRUE(store().save(bought).saved) << prompts->last().toStdString();
    auto paise = [&](const QString& sql) { return std::llround(db::toDouble(db.scalar(sql)) * 100); };
    const qint64 billAmount = paise("SELECT BillAmount FROM tblPurchase");
    ASSERT_NE(billAmount, paise("SELECT SUM(itaxableamt + CGSTTaxAmt + SGSTTaxAmt) FROM tblPurchaseItem"));
    for (double qty : {4.0, 6.0}) {
        stock::Voucher back = purchaseReturn(5001, "32ABCDE1234F1Z5", "D1", qty, 28.37, 6, 0);
        const stock::SaveOutcome out = returns().save(back);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
    }
    EXPECT_EQ(paise("SELECT SUM(Amount) FROM tblStockJournal"), billAmount);
    EXPECT_EQ(paise("SELECT SUM(ItaxableAmt + CGSTTaxAmt + SGSTTaxAmt) FROM tblStockJournalDetail"),
              paise("SELECT SUM(itaxableamt + CGSTTaxAmt + SGSTTaxAmt) FROM tblPurchaseItem"));
    EXPECT_NEAR(credited(5001), 0, 1e-6);
    EXPECT_NEAR(credited(38), 0, 1e-6);
    EXPECT_TRUE(balanced());
}

// A bill of a supplier in Kerala at 28 % and cess 12 %. Then the masters
// move on: the item's GST and cess are cut and it is renamed, the supplier
// loses his GSTIN and moves to Karnataka, the company's own state is set to
// Karnataka (a bill of 1,40,000.00 from an unregistered supplier stays one
// within the state, as its CGST and SGST say). The bill opened again has
// what it was saved with, and saved again as it stands writes nothing new:
// its row, lines, postings and stock are as they were, and GSTR-2 of its
// month lists it as before. So too when the bill stood open at this station
// while another saved the masters.
TEST_P(PurchaseCessTest, ABillSavedAgainAfterItsMastersMovedOnIsWrittenAsSaved)
{
    struct Case {
        const char* name;
        const char* masters;
        int companyState;
        qint64 supplier;
        double qty;
    };
    const Case cases[] = {
        {"the item", "UPDATE tblItemMaster SET CGSTTaxPer = 9, SGSTTaxPer = 9, IGSTTaxPer = 18, CessPer = 0, "
                     "HSNCODE = '22021010', ItemName = 'COLA RENAMED' WHERE ItemID = 1", 32, 5001, 100},
        {"the supplier", "UPDATE tblLedger SET Fax = NULL, StateID = 29 WHERE LID = 5001", 32, 5001, 100},
        {"the company's state", "", 29, 5001, 100},
        {"the company's state, an unregistered supplier's large bill", "", 29, 5002, 5000},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 14, SGSTTaxPer = 14, IGSTTaxPer = 28, CessPer = 12, "
                "ItemName = 'Item COLA' WHERE ItemID = 1");
        db.exec("UPDATE tblLedger SET Fax = '32ABCDE1234F1Z5', StateID = 32 WHERE LID = 5001");
        PurchaseLine l = line(1, QStringLiteral("M%1").arg(++n), c.qty, 0, 28, 14, 14);   // 28.00 + 14 % + 14 % + 12 %
        l.cessPer = 12;
        PurchaseBill b = bill({l});
        b.ledgerId = c.supplier;
        b.party = c.supplier == 5001 ? "Supplier SUPA" : "Supplier LOCAL";
        b.partyGstin = c.supplier == 5001 ? "32ABCDE1234F1Z5" : "";
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
        const auto written = [&] {
            QStringList out;
            for (const char* sql :
                 {"SELECT * FROM tblPurchase WHERE InvId = ?", "SELECT * FROM tblPurchaseItem WHERE InvID = ?",
                  "SELECT TrType, TrDate, DrLID, CrLID, AmountD, AmountC, VchNo FROM tblVoucher WHERE RefNo = ? "
                  "ORDER BY DrLID, CrLID, AmountD, AmountC",
                  "SELECT VchDate, VchType, ItemID, Batch, QtyIN, QtyOut, FreeQtyIn FROM tblStockHistory "
                  "WHERE RefId = ? AND VchType = 'Purchase'"})
                out << rowsAsText(QString::fromLatin1(sql), {b.invId});
            return out.join(QLatin1Char('\n'));
        };
        const QString saved = written();
        const auto listed = [&] {
            returns::Gstr2 r(db, {QDate(2025, 4, 1), QDate(2025, 4, 30), returns::Gstr2::offeredKinds(), 32});
            QStringList rows;
            for (const returns::Section& s : {r.b2b(), r.b2bur()})
                for (const QStringList& row : s.rows) rows << s.name + QStringLiteral(": ") + row.join(QLatin1Char('|'));
            return rows.join(QLatin1Char('\n'));
        };
        const QString filed = listed();
        ASSERT_TRUE(filed.contains(b.invNo)) << filed.toStdString();
        const QString section = db::toText(db.scalar("SELECT GSTType FROM tblPurchase WHERE InvId = ?", {b.invId}));

        // Open at this station while another saves the masters; opened again
        // after, it reads the same.
        std::optional<PurchaseBill> open = store().load(b.invId);
        ASSERT_TRUE(open.has_value());
        if (*c.masters) {
            db::Database other = db::Database::open(server->config(), dbName);
            other.exec(QString::fromLatin1(c.masters));
        }
        PurchaseStore now(db, CalcSettings{2, c.companyState});
        std::optional<PurchaseBill> again = now.load(b.invId);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->storedStamp, open->storedStamp);
        again = open;
        PurchaseCalc(CalcSettings{2, c.companyState}).CalcAmounts(*again);   // as its window works it out now
        EXPECT_EQ(again->partyGstin, b.partyGstin);
        EXPECT_EQ(again->stateId, 32);
        EXPECT_FALSE(again->interState);
        EXPECT_EQ(again->gstType, section);
        EXPECT_DOUBLE_EQ(again->lines[0].cgstPer, 14);
        EXPECT_DOUBLE_EQ(again->lines[0].cessPer, 12);
        EXPECT_DOUBLE_EQ(again->balance, 39.2 * c.qty);
        ASSERT_TRUE(now.save(*again).saved) << prompts->last().toStdString();
        EXPECT_EQ(written().toStdString(), saved.toStdString());
        EXPECT_EQ(listed().toStdString(), filed.toStdString());
        EXPECT_TRUE(balanced());
    }
    // A stored bill given a supplier of another state goes by its new place,
    // even before its lines are taxed again.
    std::optional<PurchaseBill> moved = store().load(db::toInt(db.scalar("SELECT MAX(InvId) FROM tblPurchase")));
    ASSERT_TRUE(moved.has_value());
    moved->stateId = 29;
    PurchaseCalc(CalcSettings{2, 32}).CalcAmounts(*moved);
    EXPECT_TRUE(moved->interState);
    EXPECT_EQ(moved->gstType, "GSTR1 B2CL");
}

VARNOK_DB_TEST(PurchaseCessTest);
