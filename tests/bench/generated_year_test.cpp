// The benchmarks' generated year is a year the program itself would have
// stored: its bills, opened and saved again unchanged by the bills' own save
// classes, keep every amount (lines, totals, round-off, postings, stock), and
// it carries the planner statistics a shop's company has.
#include "bench/DataGenerator.h"
#include "company/DocumentRepairs.h"
#include "core/Globals.h"
#include "support/DbTest.h"

namespace {

// Every figure of the bills of one kind, line by line, with what they posted.
QStringList billFigures(const db::Database& db)
{
    QStringList out;
    const auto add = [&](const char* tag, const QString& sql) {
        for (const db::Row& r : db.rows(sql)) {
            QStringList f{QLatin1String(tag)};
            for (int i = 0; i < r.count(); ++i)
                f << (r[i].typeId() == QMetaType::QString ? db::toText(r[i])
                                                           : QString::number(db::toDouble(r[i]), 'f', 4));
            out << f.join('|');
        }
    };
    add("sale", "SELECT InvId, InvNo, COALESCE(Discount, 0), TaxAmt, GrossAmt, BillAmt, RoundOff, taxable, "
                "COALESCE(Nontaxable, 0), CGSTTotal, SGSTTotal, IGSTTotal, COALESCE(CashDiscount, 0), "
                "COALESCE(OtherExpense, 0), GSTType FROM tblSales");
    add("sale line", "SELECT InvID, slno, ItemId, Qty, FREE, Rate, TaxAmount, Amount, iTaxableAmt, CGSTTaxAmt, "
                     "SGSTTaxAmt, IGSTTaxAmt, COALESCE(Icessamt, 0), COALESCE(Discount, 0) FROM tblSalesItem");
    add("purchase", "SELECT InvId, InvNo, COALESCE(Discount, 0), Tax, BillAmount, RoundOff, CGSTTotal, SGSTTotal, "
                    "IGSTTotal, COALESCE(CASHDISC, 0), COALESCE(TaxForFree, 0) FROM tblPurchase");
    add("purchase line", "SELECT InvID, SlNo, ItemId, Qty, Free, Prate, TaxAmount, Amount, itaxableamt, "
                         "CGSTTaxAmt, SGSTTaxAmt, IGSTTaxAmt, COALESCE(icessAmt, 0) FROM tblPurchaseItem");
    add("posting", "SELECT TrType, RefNo, DrLID, CrLID, AmountD, AmountC FROM tblVoucher "
                   "WHERE TrType IN ('Sales', 'Purchase')");
    add("stock", "SELECT VchType, RefId, ItemID, Batch, QtyIN, QtyOut, COALESCE(FreeQtyIn, 0), "
                 "COALESCE(FreeQtyOut, 0) FROM tblStockHistory WHERE VchType IN ('Sales', 'Purchase')");
    out.sort();
    return out;
}

} // namespace

class GeneratedYearTest : public DbTest {};

TEST_P(GeneratedYearTest, ItsBillsSavedAgainUnchangedKeepEveryAmount)
{
    bench::GenSizes sizes;
    sizes.items = 40;
    sizes.batches = 80;
    sizes.stockRows = 1300;
    sizes.voucherRows = 4000;
    sizes.customers = 12;
    sizes.suppliers = 4;
    sizes.manufacturers = 6;
    sizes.categories = 3;
    sizes.busyPartyPostings = 40;
    bench::generate(db, sizes);
    gLogin().gBlnAdmin = true;
    gLogin().gUserName = "ADMIN";
    gSettings().gStateCode = 32;

    // The year holds what the check is about: free goods on both kinds of
    // bill, cash and credit sales, bills rounded off.
    const char* const kinds[] = {
        "SELECT COUNT(*) FROM tblSalesItem WHERE FREE > 0",
        "SELECT COUNT(*) FROM tblPurchaseItem WHERE Free > 0",
        "SELECT COUNT(*) FROM tblSales WHERE MOP = 'Cash' AND COALESCE(Cancelled, 0) = 0",
        "SELECT COUNT(*) FROM tblSales WHERE MOP = 'Credit' AND COALESCE(Cancelled, 0) = 0",
        "SELECT COUNT(*) FROM tblSales WHERE RoundOff <> 0",
    };
    for (const char* sql : kinds)
        EXPECT_GT(db::toInt(db.scalar(sql)), 0) << sql;

    const QStringList before = billFigures(db);
    const company::docrepairs::ResaveResult sales = company::docrepairs::resaveSales(db);
    const company::docrepairs::ResaveResult purchases = company::docrepairs::resavePurchases(db);
    EXPECT_TRUE(sales.refused.isEmpty()) << sales.refused.join(", ").toStdString();
    EXPECT_TRUE(purchases.refused.isEmpty()) << purchases.refused.join(", ").toStdString();
    EXPECT_GT(sales.resaved, 0);
    EXPECT_GT(purchases.resaved, 0);
    const QStringList after = billFigures(db);
    QStringList changed;
    for (const QString& row : before)
        if (!after.contains(row)) changed << "was " + row;
    for (const QString& row : after)
        if (!before.contains(row)) changed << "now " + row;
    EXPECT_TRUE(changed.isEmpty()) << changed.join('\n').toStdString();

    // Planner statistics: a server gathers them by itself; the program
    // gathers none of an SQLite company's tables.
    if (!isPg()) {
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'")), 0);
    }
}

VARNOK_DB_TEST(GeneratedYearTest);
