// The compensation cess of sales in the books as in GSTR-1: bills saved,
// saved again, returned, cancelled and deleted through their stores, and the
// tax-collected ledger holds exactly the tax and cess the return reports. A
// company whose older version booked the cess as sales is put right by the
// schema upkeep.
#include "core/posting/YearSeam.h"
#include "Gstr1FilingFixture.h"

#include "core/schema/Schema.h"
#include "core/schema/Upkeep.h"
#include "sales/SalesBillReverse.h"
#include "stock/StockFixture.h"

using returns::Section;

namespace {

class CessBooksTest : public Gstr1FilingTest {
protected:
    static constexpr qint64 kTaxCollected = 35, kSales = 1;

    // What the ledger was credited with, in paise.
    qint64 credited(qint64 lid)
    {
        return paise("SELECT COALESCE(SUM(AmountC - AmountD), 0) FROM tblVoucher WHERE DrLID = ?", {lid});
    }
    bool balanced()
    {
        return std::abs(db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher"))) < 1e-6;
    }
    // The tax and cess of the month as the offline tool works them out from the
    // return: taxable × rate and the cess of each invoice row, less those of
    // each credit note.
    qint64 returnTaxAndCess()
    {
        returns::frmGSTReturns* w = showMonth();
        if (!w) return -1;
        const QVector<Section> shown = w->shownSections();
        qint64 total = 0;
        for (const char* name : {"b2b,sez,de", "b2cl", "b2cs", "cdnr", "cdnur"}) {
            const Section& s = section(shown, name);
            const int rate = s.columnOf("Rate"), taxable = s.columnOf("Taxable Value"), cess = s.columnOf("Cess Amount"),
                      type = s.columnOf("Note Type");
            for (int r = 0; r < s.rows.size(); ++r) {
                const qint64 tax =
                    std::llround(double(returns::textPaise(s.text(r, taxable))) *
                                 double(returns::textPaise(s.text(r, rate))) / 10000.0) +
                    (cess >= 0 ? returns::textPaise(s.text(r, cess)) : 0);
                total += type >= 0 && s.text(r, type).trimmed() == QLatin1String("C") ? -tax : tax;
            }
        }
        return total;
    }
    // A sales return through the stock voucher store: `qty` drinks at 40.00
    // (28 % and 12 % cess) taken back from the local firm against bill `billNo`.
    qint64 salesReturn(double qty, const QString& billNo)
    {
        stock::JournalLine l = stockLine(2, "B2", qty, 0, 0, 40);
        l.set(stock::ColCgstPer, "14");
        l.set(stock::ColSgstPer, "14");
        l.set(stock::ColCessPer, "12");
        stock::Voucher v = gstReturn(stock::SalesReturn, kLocalFirm, "32AAACR5055K1ZG", QDate(2025, 5, 20), l);
        v.retInvNo = billNo;
        v.retInvDate = QDate(2025, 5, 5);
        stock::StockJournalStore store(db, stock::StoreSettings{32, "#0.00", false});
        if (!store.save(v).saved) {
            ADD_FAILURE() << "return not saved: " << prompts->last().toStdString();
            return 0;
        }
        return v.vchId;
    }
    // Each bill's postings as "debit|credit|amount", in ledger order.
    QStringList postings()
    {
        QStringList out;
        for (const db::Row& r : db.rows("SELECT TrType, RefNo, DrLID, CrLID, AmountD FROM tblVoucher WHERE AmountD > 0 "
                                        "ORDER BY TrType, RefNo, DrLID, CrLID"))
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(db::toText(r[0]))
                       .arg(db::toInt(r[1]))
                       .arg(db::toInt(r[2]))
                       .arg(db::toInt(r[3]))
                       .arg(db::toDouble(r[4]), 0, 'f', 2);
        return out;
    }
};

} // namespace

// A month of bills with cess: the tax-collected ledger equals GSTR-1's tax and
// cess to the paisa through save, save again, return, cancel and delete, and
// no cess is counted as sales.
TEST_P(CessBooksTest, TheTaxLedgerHoldsTheReturnsTaxAndCess)
{
    // 24 drinks: 960.00 + 268.80 GST + 115.20 cess; 10 strips: 1000.00 + 120.00.
    const qint64 b1 = bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32,
                           {{.item = 2, .qty = 24, .rate = 40, .gst = 28, .cess = 12}, {.qty = 10, .rate = 100}});
    // 10 drinks at 50.00: 500.00 + 140.00 + 60.00; two bills of 5 at 40.00: 200.00 + 56.00 + 24.00 each.
    const qint64 b2 = bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 2, .qty = 10, .rate = 50, .gst = 28, .cess = 12}});
    const qint64 b3 = bill("Sales", QDate(2025, 5, 7), kGeneral, 32, {{.item = 2, .qty = 5, .rate = 40, .gst = 28, .cess = 12}});
    const qint64 b4 = bill("Sales", QDate(2025, 5, 8), kGeneral, 32, {{.item = 2, .qty = 5, .rate = 40, .gst = 28, .cess = 12}});
    ASSERT_TRUE(b1 > 0 && b2 > 0 && b3 > 0 && b4 > 0);
    // The sales ledger holds the goods alone.
    EXPECT_EQ(credited(kSales), 96000 + 100000 + 50000 + 2 * 20000);
    EXPECT_EQ(credited(kTaxCollected), 50400 + 20000 + 2 * 8000);
    EXPECT_EQ(credited(kTaxCollected), returnTaxAndCess());
    EXPECT_TRUE(balanced());

    // Saved again as it is: the same books.
    const QStringList before = postings();
    resave(b1, "Sales", [](sales::LineTable&) {});
    EXPECT_EQ(postings(), before);

    // Six drinks come back: 240.00 + 67.20 GST + 28.80 cess out of the tax ledger.
    const QString billNo = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {b1}));
    ASSERT_GT(salesReturn(6, billNo), 0);
    EXPECT_EQ(credited(kTaxCollected), 50400 + 20000 + 2 * 8000 - 9600);
    EXPECT_EQ(credited(kSales), 96000 + 100000 + 50000 + 2 * 20000);
    EXPECT_EQ(credited(kTaxCollected), returnTaxAndCess());

    // One bill cancelled, one deleted: their tax and cess go with them.
    ASSERT_TRUE(sales::DeleteEntry(db, b3, true));
    ASSERT_TRUE(sales::DeleteEntry(db, b4, false));
    EXPECT_EQ(credited(kTaxCollected), 50400 + 20000 - 9600);
    EXPECT_EQ(credited(kTaxCollected), returnTaxAndCess());
    EXPECT_EQ(credited(kSales), 96000 + 100000 + 50000);
    EXPECT_TRUE(balanced());
}

// Bills an older version stored with their cess credited to the sales ledger
// (a bill of drinks taxed with cess alone had no tax posting at all): the
// upkeep moves each bill's cess to the tax ledger once, as a fresh save posts
// it.
TEST_P(CessBooksTest, TheUpkeepMovesAnOlderBillsCessToTheTaxLedger)
{
    const qint64 b1 = bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32,
                           {{.item = 2, .qty = 24, .rate = 40, .gst = 28, .cess = 12}, {.qty = 10, .rate = 100}});
    const qint64 b2 = bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 2, .qty = 10, .rate = 50, .gst = 0, .cess = 12}});
    ASSERT_TRUE(b1 > 0 && b2 > 0);
    const QStringList fresh = postings();
    const qint64 tax = credited(kTaxCollected), sales = credited(kSales);
    EXPECT_EQ(tax, 50400 + 6000);

    // As the older version posted them.
    auto moveCess = [&](qint64 id, double cess) {
        for (const char* side : {"AmountD", "AmountC"}) {
            db.exec(QString("UPDATE tblVoucher SET %1 = %1 + ? WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                            "(DrLID = 1 OR CrLID = 1)").arg(side),
                    {cess, id});
            db.exec(QString("UPDATE tblVoucher SET %1 = %1 - ? WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                            "(DrLID = 35 OR CrLID = 35)").arg(side),
                    {cess, id});
        }
    };
    moveCess(b1, 115.20);
    moveCess(b2, 60);
    db.exec("DELETE FROM tblVoucher WHERE RefNo = ? AND TrType = 'Sales' AND (DrLID = 35 OR CrLID = 35)", {b2});
    EXPECT_EQ(credited(kTaxCollected), 26880 + 12000);
    EXPECT_EQ(credited(kSales), sales + 11520 + 6000);

    // The year was carried into a newer company before the mend.
    posting::markRolledOver(db, "SHOP_2026", "shop2026");
    schema::UpkeepLongStage(db);
    EXPECT_EQ(credited(kTaxCollected), tax);
    EXPECT_EQ(credited(kSales), sales);
    EXPECT_EQ(postings(), fresh);
    EXPECT_TRUE(balanced());
    schema::UpkeepLongStage(db);   // nothing left to mend
    EXPECT_EQ(postings(), fresh);
    // The administrator is told once to carry the balances again.
    const QString told = "The compensation cess of 2 sales bills stored by an older version was moved from the sales "
                         "ledger to the tax ledger. This year was carried into the company SHOP_2026 before";
    EXPECT_TRUE(schema::upkeepNotice(db).contains(told)) << schema::upkeepNotice(db).toStdString();
    prompts->clear();
    schema::tellUpkeepNotice(db, QString(), true);
    EXPECT_TRUE(prompts->wasShown(told));
    prompts->clear();
    schema::tellUpkeepNotice(db, QString(), true);
    EXPECT_FALSE(prompts->wasShown(told));

    // The mended bill reopened and saved again: the same books.
    resave(b2, "Sales", [](sales::LineTable&) {});
    EXPECT_EQ(postings(), fresh);
    EXPECT_TRUE(balanced());
}

// A cess of a few thousandths (a company keeping amounts to three decimals)
// is mended once too: the upkeep run again leaves it where the first run put it.
TEST_P(CessBooksTest, TheUpkeepMendsATinyCessOnce)
{
    const qint64 b = bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 2, .qty = 5, .rate = 40, .gst = 28, .cess = 12}});
    ASSERT_GT(b, 0);
    // As the older version posted it, with a GST of 100.00 and a cess of
    // 0.005: 200.005 sales.
    db.exec("UPDATE tblSalesItem SET Icessamt = 0.005 WHERE InvID = ?", {b});
    db.exec("UPDATE tblSales SET TaxAmt = 100 WHERE InvId = ?", {b});
    for (const char* side : {"AmountD", "AmountC"}) {
        db.exec(QString("UPDATE tblVoucher SET %1 = 200.005 WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                        "(DrLID = 1 OR CrLID = 1)").arg(side),
                {b});
        db.exec(QString("UPDATE tblVoucher SET %1 = 100 WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                        "(DrLID = 35 OR CrLID = 35)").arg(side),
                {b});
        db.exec(QString("UPDATE tblVoucher SET %1 = 300.005 WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                        "(DrLID = ? OR CrLID = ?) AND DrLID <> 1 AND CrLID <> 1 AND DrLID <> 35 AND CrLID <> 35")
                    .arg(side),
                {b, kGeneral, kGeneral});
    }
    ASSERT_TRUE(balanced());
    auto amountOf = [&](qint64 lid) {
        return db::toDouble(db.scalar("SELECT SUM(AmountC) FROM tblVoucher WHERE RefNo = ? AND TrType = 'Sales' AND DrLID = ?",
                                      {b, lid}));
    };
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        schema::UpkeepLongStage(db);
        EXPECT_NEAR(amountOf(kSales), 200, 1e-6);
        EXPECT_NEAR(amountOf(kTaxCollected), 100.005, 1e-6);
        EXPECT_TRUE(balanced());
    }
}

VARNOK_DB_TEST(CessBooksTest);
